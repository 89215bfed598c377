// What the tests of the skin's resource elements share: a skin pack folder in a temporary folder
// (beside it, files the pack must not reach), its images written as PNG files by the "GDI+" back
// end, fixture files copied in from tests/data/ui/skins, the pack's virtual file system, and
// attribute lists made from a fixture's tags. Main (test) thread only.
#pragma once

#include "sequencer/ui/skin/uiattributelist.h"
#include "tests/support/tempfolder.h"
#include "tests/support/xmltags.h"
#include "tests/ui/graphics/imagefilefixture.h"

#include <memory>
#include <string>
#include <vector>

class FVFileSystem;
class String;
class UBitmap;
class UIElement;

namespace skintest {

// The attribute list of one fixture tag.
std::unique_ptr<UIAttributeList> attributesOf(const XmlTag& tag);
// A new element of the tag's kind that read the tag's attributes; null for a tag without class.
std::unique_ptr<UIElement> readElement(const XmlTag& tag);
// A program text as UTF-8.
std::string utf8Of(const String& text);
// The tags of a fixture below tests/data/ui/skins ("elements/bitmaps.xml").
std::vector<XmlTag> fixtureTags(const std::string& relative);
// The first tag of that name whose "name" attribute (or, with key, that attribute) is value.
const XmlTag* findTag(const std::vector<XmlTag>& tags, const char* tag, const char* value,
                      const char* key = "name");

class SkinPackTest : public imagetest::ImageFileTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the pack ("images/knob.png"), its folders made as needed.
    void writePackFile(const std::string& relative, const std::string& bytes) const;
    // A PNG file of the pack holding bitmap's image.
    void writePackImage(const std::string& relative, UBitmap& bitmap) const;
    // A PNG file of the pack holding a patterned, opaque width x height image.
    void writePatternedImage(const std::string& relative, int32 width, int32 height) const;
    // A symbolic link in the pack pointing at target (a native path or a relative one).
    void linkInPack(const std::string& relative, const std::string& target) const;
    // The pack's virtual file system (borrowed, made once).
    FVFileSystem* files();

    TempFolder temp{"skinpack"};
    // The pack's folder below temp.
    static constexpr const char* kPack = "pack";

private:
    FVFileSystem* fileSystem = nullptr;
};

} // namespace skintest
