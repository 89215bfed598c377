// The skin fixtures of tests/data/ui/skins/ read as plain element trees, for the tests of the
// element readers: every tag of the file becomes an element of its kind (the tag table), reads
// the tag's attributes and is appended to the element it stands in, with no placement into
// sections and no validity test, so each element is seen as it read itself. Tags without a
// class are skipped with their content. The root is the file's "skin" element, so size
// expressions find the file's "definitions" and templates find their views.
//
// Main thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uielement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace skinfixture {

inline std::string path(const char* name) {
    return std::string(MARRICK_SOURCE_DIR) + "/tests/data/ui/skins/" + name;
}

class TreeReader : public FXmlReader {
public:
    explicit TreeReader(FStream* stream) : FXmlReader(stream) {}

    bool startElement(const char8* tag, CmContainer* attributes, bool empty, void* context) override {
        auto* container = static_cast<UIElement*>(context);
        const int32 kind = UISkinTags::findKind(tag);
        UIElement* element = kind == UISkinTags::kNoKind ? nullptr : UIElement::createForKind(kind);
        if (!element) return empty || skipElement();
        UIAttributeList list;
        for (int32 i = 0; attributes && i < attributes->count(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
            list.add(new FXmlAttribute(attribute->name.text8(), attribute->value.text8()));
        }
        element->readAttributes(list);
        if (!container) {
            root.reset(element);
        } else if (!container->addChild(element)) {
            delete element;
            return false;
        }
        return empty || parse(element);
    }

    std::unique_ptr<UIElement> root;
};

// The whole file as a tree under its root element; null (and a test failure) when it cannot be
// read.
inline std::unique_ptr<UIElement> readTree(const char* name) {
    std::ifstream file(path(name), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string text = bytes.str();
    EXPECT_FALSE(text.empty()) << path(name);
    auto* stream = new FMemoryStream(text.data(), static_cast<int32>(text.size()));
    TreeReader reader(stream);
    stream->release();
    const bool read = reader.parse(nullptr);
    EXPECT_TRUE(read) << path(name);
    return read ? std::move(reader.root) : nullptr;
}

// A skin text as narrow text, for comparisons.
inline std::string narrow(const String& text) {
    String copy(text);
    return copy.text8();
}

// An attribute list holding one attribute.
inline UIAttributeList oneAttribute(const char8* name, const char8* value) {
    UIAttributeList list;
    list.setValue(name, value);
    return list;
}

} // namespace skinfixture
