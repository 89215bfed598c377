/*
 * Turns parsed fixture tags into attribute lists and skin elements, and lays out a skin pack in a
 * temporary folder for elements to read. SetUp makes the pack folder that the write and link
 * helpers work below. The first call of files() opens a virtual file system on that folder, later
 * calls return the same one, and TearDown releases it before the base fixture ends.
 */
#include "tests/ui/skin/skinpackfixture.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uielement.h"

#include <unistd.h>

namespace skintest {

std::unique_ptr<UIAttributeList> attributesOf(const XmlTag& tag) {
    auto list = std::make_unique<UIAttributeList>();
    for (const auto& attribute : tag.attributes)
        list->setValue(attribute.first.c_str(), attribute.second.c_str());
    return list;
}

std::unique_ptr<UIElement> readElement(const XmlTag& tag) {
    std::unique_ptr<UIElement> element(UIElement::createForKind(UISkinTags::findKind(tag.name.c_str())));
    if (element) element->readAttributes(*attributesOf(tag));
    return element;
}

std::string utf8Of(const String& text) {
    // toMultiByte converts the string in place, so it works on a copy and the caller's text keeps
    // its form.
    String copy(text);
    copy.toMultiByte(kCodePageUtf8);
    return copy.text8();
}

std::vector<XmlTag> fixtureTags(const std::string& relative) {
    return readXmlTags(testDataPath("ui/skins/" + relative));
}

const XmlTag* findTag(const std::vector<XmlTag>& tags, const char* tag, const char* value, const char* key) {
    for (const XmlTag& candidate : tags) {
        if (candidate.name != tag) continue;
        for (const auto& attribute : candidate.attributes)
            if (attribute.first == key && attribute.second == value) return &candidate;
    }
    return nullptr;
}

void SkinPackTest::SetUp() {
    imagetest::ImageFileTest::SetUp();
    ASSERT_TRUE(temp.ok());
    temp.makeFolder(kPack);
}

void SkinPackTest::TearDown() {
    if (fileSystem) fileSystem->release();
    fileSystem = nullptr;
    imagetest::ImageFileTest::TearDown();
}

void SkinPackTest::writePackFile(const std::string& relative, const std::string& bytes) const {
    std::string folder = std::string(kPack);
    // Each slash ends one folder name, and parents come first: "images/a/knob.png" makes
    // pack/images, then pack/images/a. A name without a slash makes no folder.
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        temp.makeFolder(folder + "/" + relative.substr(0, slash));
    temp.writeFile(folder + "/" + relative, bytes);
}

void SkinPackTest::writePackImage(const std::string& relative, UBitmap& bitmap) const {
    const std::string bytes = encodedBitmap("PNG", bitmap);
    // A fatal assertion leaves this helper but not the test that called it, so after a failed
    // encoding the test runs on without the file.
    ASSERT_FALSE(bytes.empty());
    writePackFile(relative, bytes);
}

void SkinPackTest::writePatternedImage(const std::string& relative, int32 width, int32 height) const {
    const std::string bytes = encoded("PNG", width, height);
    ASSERT_FALSE(bytes.empty());
    writePackFile(relative, bytes);
}

void SkinPackTest::linkInPack(const std::string& relative, const std::string& target) const {
    // The link stores target as given, so a relative one is resolved from the link's own folder:
    // "inside.png" in images means images/inside.png.
    ASSERT_EQ(symlink(target.c_str(), temp.nativeOf(std::string(kPack) + "/" + relative).c_str()), 0);
}

FVFileSystem* SkinPackTest::files() {
    if (!fileSystem) {
        FNPath root = temp.path(kPack, FPath::kFolder);
        fileSystem = new FVFileSystem(&root, true);
    }
    return fileSystem;
}

} // namespace skintest
