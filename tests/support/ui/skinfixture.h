// The skin fixtures of tests/data/ui/skins/, read by the skin description reader without a
// condition context and with the templates not yet prepared, for the tests of the element
// readers. A `Skin` holds the description's reference.
//
// Main thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiresourceelements.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace skinfixture {

inline std::string path(const char* name) {
    return std::string(MARRICK_SOURCE_DIR) + "/tests/data/ui/skins/" + name;
}

// A description read from a fixture; empty (and a test failure) when the file cannot be read.
class Skin {
public:
    explicit Skin(const char* name) {
        std::ifstream file(path(name), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string text = bytes.str();
        EXPECT_FALSE(text.empty()) << path(name);
        UIDescriptionReader reader(text.c_str(), static_cast<int32>(text.size()));
        const bool read = reader.parse(nullptr);
        EXPECT_TRUE(read) << path(name) << " line " << reader.getLine() + 1;
        if (read) description = reader.takeDescription(false);
    }
    ~Skin() {
        if (description) description->release();
    }
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    explicit operator bool() const { return description != nullptr; }
    UIDescription& getDescription() const { return *description; }
    UISkinElement& getRoot() const { return description->getRoot(); }

private:
    UIDescription* description = nullptr;
};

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
