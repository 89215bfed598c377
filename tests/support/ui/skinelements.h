// Skin elements for tests of the element classes' attribute reading:
// - `readElement`: a new element of a kind that has read an attribute list, the way the
//   description reader makes one for a start tag;
// - `SkinElementFixture`: a fixture under tests/data/ui/skins/elements/ read by the description
//   reader and prepared, with the elements of one of its templates found by name and kind;
// - `expectSkinKeywords`: a table of keyword cases, each read into a new element of its kind
//   and checked through a field of it (`skinStyleBits` reads a class's style word).
// Main thread.
#pragma once

#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "tests/support/ui/skinfixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <type_traits>

using ReadElement = std::unique_ptr<UIElement>;

// A new element of the kind after readAttributes; null for a kind without a class.
inline ReadElement readElement(int32 kind, const UIAttributeList& attributes) {
    ReadElement element(UISkinTags::create(kind));
    if (element) element->readAttributes(attributes);
    return element;
}

class SkinElementFixture {
public:
    // Reads elements/<file>, prepares it and keeps the template of that name.
    SkinElementFixture(const char8* file, const char8* templateName) {
        const std::string text = readSkinFixture(std::string("elements/") + file);
        UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
        if (text.empty() || !reader.parse(nullptr)) {
            error = std::string("elements/") + file + " does not read";
            return;
        }
        description = reader.takeDescription(true);
        if (description) found = description->findTemplate(templateName);
        if (!found) error = std::string("no template ") + templateName;
    }
    ~SkinElementFixture() {
        if (description) description->release();
    }
    SkinElementFixture(const SkinElementFixture&) = delete;
    SkinElementFixture& operator=(const SkinElementFixture&) = delete;

    bool isRead() const { return found != nullptr; }
    const std::string& getError() const { return error; }
    UIViewElement* getTemplate() const { return found; }

    // The first element below the template (depth first) with that name and exactly that kind,
    // or of any kind for UIElement::kUnknown; null when there is none.
    template <class Element> const Element* find(const char8* name, int32 kind) const {
        const UIElement* element = UIElement::findElement(found, name, kind, true);
        if (!element || (kind != UISkinTags::kUnknown && element->getKind() != kind)) return nullptr;
        return static_cast<const Element*>(element);
    }

private:
    UIDescription* description = nullptr;
    UIViewElement* found = nullptr;
    std::string error;
};

// What a keyword case reads of the element it made.
using SkinElementField = int64 (*)(const UIElement&);

// The style word of an element of that class as unsigned bits: a set top bit reads as a
// positive value.
template <class Element> int64 skinStyleBits(const UIElement& element) {
    const auto style = static_cast<const Element&>(element).getStyle();
    return static_cast<int64>(static_cast<std::make_unsigned_t<decltype(style)>>(style));
}

// One keyword of an element table: a new element of the kind reads attribute="text", after
// which the field of it is the expected value.
struct SkinKeywordCase {
    int32 kind;
    const char8* attribute;
    const char8* text;
    int64 expected;
    SkinElementField field;
};

// Checks every case on an element of its own; beforeEach (when given) runs before each element
// is read, to put process-wide state an element reads or writes into a known state.
inline void expectSkinKeywords(std::span<const SkinKeywordCase> cases, void (*beforeEach)() = nullptr) {
    for (const SkinKeywordCase& c : cases) {
        if (beforeEach) beforeEach();
        UIAttributeList attributes;
        attributes.setValue(c.attribute, c.text);
        const ReadElement element = readElement(c.kind, attributes);
        ASSERT_TRUE(element) << UISkinTags::getTag(c.kind);
        EXPECT_EQ(c.field(*element), c.expected)
            << UISkinTags::getTag(c.kind) << " " << c.attribute << "=" << c.text;
    }
}
