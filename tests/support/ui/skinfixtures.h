// The skin fixtures under tests/data/ui/skins/: a fixture's bytes, and the children of a
// description element as "tag:name" texts for table checks.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "tests/support/text.h"
#include "tests/support/xmltags.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bytes of tests/data/ui/skins/<name>; empty when it cannot be read.
inline std::string readSkinFixture(const std::string& name) {
    std::ifstream file(testDataPath("ui/skins/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// "tag:name" of each child of the element, in order ("bitmap:knob").
inline std::vector<std::string> skinChildList(const UIElement& element) {
    std::vector<std::string> out;
    for (int32 i = 0; i < element.countChildren(); i++) {
        const UIElement* child = element.getChild(i);
        const char8* tag = UISkinTags::getTag(child->getKind());
        out.push_back(std::string(tag ? tag : "?") + ":" + text8(child->getName()));
    }
    return out;
}
