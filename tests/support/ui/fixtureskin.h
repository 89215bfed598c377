// A skin fixture of tests/data/ui/skins/ read by the skin description reader, without a
// condition context and with the templates not yet prepared, for the tests of the element
// readers; and a one-attribute list for the tests of single attributes.
//
// Main thread.
#pragma once

#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "tests/support/ui/skinfixtures.h"

#include <gtest/gtest.h>

#include <string>

// Holds the description's reference; empty (and a test failure) when the file cannot be read.
class FixtureSkin {
public:
    explicit FixtureSkin(const char* name) {
        const std::string text = readSkinFixture(name);
        EXPECT_FALSE(text.empty()) << name;
        UIDescriptionReader reader(text.c_str(), static_cast<int32>(text.size()));
        const bool read = reader.parse(nullptr);
        EXPECT_TRUE(read) << name << " line " << reader.getLine() + 1;
        if (read) description = reader.takeDescription(false);
    }
    ~FixtureSkin() {
        if (description) description->release();
    }
    FixtureSkin(const FixtureSkin&) = delete;
    FixtureSkin& operator=(const FixtureSkin&) = delete;

    explicit operator bool() const { return description != nullptr; }
    UIDescription& getDescription() const { return *description; }
    UISkinElement& getRoot() const { return description->getRoot(); }

private:
    UIDescription* description = nullptr;
};

// An attribute list holding one attribute.
inline UIAttributeList oneSkinAttribute(const char8* name, const char8* value) {
    UIAttributeList list;
    list.setValue(name, value);
    return list;
}
