// Skin elements for tests of the element classes' attribute reading:
// - `readElement`: a new element of a kind that has read an attribute list, the way the
//   description reader makes one for a start tag;
// - `SkinElementFixture`: a fixture under tests/data/ui/skins/elements/ read by the description
//   reader and prepared, with the elements of one of its templates found by name and kind.
// Main thread.
#pragma once

#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "tests/support/ui/skinfixtures.h"

#include <memory>
#include <string>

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
