// The start tags of an XML file as a flat list, for tests that feed a fixture's attributes to the
// code under test without the whole document reader: each tag's name, its depth (0 for the root)
// and its attributes in document order. Read with the program's own XML reader, so attribute
// values arrive as the skin and settings readers see them. Any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct XmlTag {
    std::string name;
    int depth = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// The tags of the file at nativePath; empty when it does not open or does not read.
std::vector<XmlTag> readXmlTags(const std::string& nativePath);

// The source tree's file below tests/data ("ui/skins/elements/bitmaps.xml").
std::string testDataPath(const std::string& relative);
