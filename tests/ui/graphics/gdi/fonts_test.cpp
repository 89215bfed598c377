// The "GDI" back end's fonts: the family list (each face name once, found ignoring case, no
// fallback family), faces made from families and from system descriptions, their metrics and
// measuring on the screen DC, and private font files.
#include "sequencer/ui/graphics/gdi/gdifonts.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>

using namespace Graphics;

namespace {

// Gives each test a fresh GDI factory. The fixture owns one reference to it, while the font
// collection is borrowed and valid until TearDown.
class GdiFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the factory is created, so that the test fonts are in place when its
        // collection is built.
        useTestFonts();
        factory = createGdiFactory();
        ASSERT_NE(factory, nullptr);
        fonts = factory->getFontCollection();
        ASSERT_NE(fonts, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT in SetUp, when there may be no factory to
        // release.
        if (factory) factory->release();
    }

    IFactory* factory = nullptr;
    IFontCollection* fonts = nullptr;
};

// A missing family becomes a readable text, so a failed lookup shows up as a mismatch with "Arial"
// and not as a crash on null.
std::string gdiFontNameOf(IFontFamily* family) {
    return family ? String(family->getName()).text8() : std::string("(none)");
}

TEST_F(GdiFontTest, eachFaceNameIsListedOnceAndFoundIgnoringCase) {
    ASSERT_GT(fonts->countFamilies(), 0);
    std::set<std::string> seen;
    for (int32 i = 0; i < fonts->countFamilies(); ++i) {
        std::string name = gdiFontNameOf(fonts->getFamily(i));
        // Names are folded to lower case so that two spellings of one name collide in the set. The
        // cast is needed because tolower is undefined for negative values, which UTF-8 bytes
        // beyond ASCII can be in a signed char.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
    }
    // A family reported again (another character set, a second enumeration) is not listed again.
    const int32 count = fonts->countFamilies();
    auto* collection = static_cast<GdiFontCollection*>(fonts);
    // Runs the system enumeration a second time on a filled list, so every family it reports is
    // already known.
    collection->enumerateFamilies();
    EXPECT_EQ(fonts->countFamilies(), count);
    EXPECT_EQ(fonts->getFamily(-1), nullptr);
    // Valid indexes run from 0 to count - 1; the first one past the end gives null, as does -1.
    EXPECT_EQ(fonts->getFamily(fonts->countFamilies()), nullptr);
    // The family answers with its own listed spelling, not with the spelling used to look it up.
    EXPECT_EQ(gdiFontNameOf(fonts->findFamily(u"arial")), "Arial");
    EXPECT_EQ(gdiFontNameOf(fonts->findFamily(u"ARIAL")), "Arial");
    // No fallback family, unlike GDI+.
    EXPECT_EQ(fonts->findFamily(u"default"), nullptr);
    EXPECT_EQ(fonts->findFamily(u"No Such Family"), nullptr);
    EXPECT_EQ(fonts->findFamily(nullptr), nullptr);
}

TEST_F(GdiFontTest, aFaceOfAFamilyTruncatesItsHeightAndTakesItsStyle) {
    IFontFamily* arial = fonts->findFamily(u"Arial");
    ASSERT_NE(arial, nullptr);
    struct Case {
        double size;
        int32 style;
        win32::LONG height;
        win32::LONG weight;
        win32::BYTE italic;
    };
    // The first row decides between truncating and rounding: 12.7 gives -12, where rounding would
    // give -13. The height is negative because Windows then takes it as character height, not cell
    // height. In the style, 1 is bold (weight 700) and 2 is italic, so 3 sets both.
    const Case cases[] = {
        {12.7, 3, -12, 700, 1}, {9, 0, -9, 400, 0}, {20.2, 1, -20, 700, 0}, {14, 2, -14, 400, 1}};
    for (const Case& c : cases) {
        IFontFace* face = arial->createFace(c.size, c.style);
        ASSERT_NE(face, nullptr);
        LOGFONTW description;
        EXPECT_EQ(face->getLOGFONT(&description), kResultOk);
        EXPECT_EQ(description.lfHeight, c.height) << c.size;
        EXPECT_EQ(description.lfWeight, c.weight) << c.style;
        EXPECT_EQ(description.lfItalic, c.italic) << c.style;
        EXPECT_EQ(description.lfWidth, 0);
        EXPECT_EQ(description.lfCharSet, win32::DEFAULT_CHARSET);
        EXPECT_EQ(description.lfQuality, win32::PROOF_QUALITY);
        EXPECT_EQ(String(description.lfFaceName), String(u"Arial"));
        // Only the description is truncated; the face still reports the size it was asked for,
        // such as 12.7.
        EXPECT_EQ(face->getFaceSize(), c.size);
        EXPECT_EQ(face->getFaceStyle(), c.style);
        // The face points back to the very family object that made it.
        EXPECT_EQ(face->getFaceFamily(), arial);
        EXPECT_NE(GdiFontFace::fromUnknown(face)->getFont(), nullptr);
        face->release();
    }
}

TEST_F(GdiFontTest, metricsAndWidthsComeFromTheScreenDc) {
    IFontFamily* arial = fonts->findFamily(u"Arial");
    ASSERT_NE(arial, nullptr);
    IFontFace* face = arial->createFace(20, 0);
    ASSERT_NE(face, nullptr);
    double metrics[4] = {};
    ASSERT_EQ(face->getMetrics(metrics), kResultOk);
    EXPECT_GT(metrics[0], 10);
    EXPECT_GT(metrics[1], 2);
    EXPECT_GE(metrics[2], metrics[0] + metrics[1]);
    EXPECT_EQ(metrics[3], metrics[0]);
    double width = 0;
    ASSERT_EQ(face->measureText(u"", &width), kResultOk);
    // Empty text measures 1, not 0, so code that adds up widths can't take the result as a plain
    // sum of characters.
    EXPECT_EQ(width, 1);
    double one = 0, two = 0;
    ASSERT_EQ(face->measureText(u"Marrick", &one), kResultOk);
    ASSERT_EQ(face->measureText(u"Marrick Marrick", &two), kResultOk);
    EXPECT_GT(one, 20);
    // The slack of 2 allows for that extra 1 in both single widths: if a word took 60 and measured
    // 61, the bound would be 2 * 61 - 2 = 120, which two words and a space must exceed.
    EXPECT_GT(two, 2 * one - 2);
    // Widths are whole numbers even though they are returned as double.
    EXPECT_EQ(one, std::floor(one));
    face->release();
}

TEST_F(GdiFontTest, aFaceFromADescriptionKeepsItAsItIs) {
    IDeviceFactory* devices = nullptr;
    // The query adds a reference, which this test keeps while it makes faces and gives back at its
    // end.
    ASSERT_EQ(factory->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices)), kResultOk);
    struct Case {
        win32::LONG height;
        win32::LONG weight;
        win32::BYTE italic;
        double size;
        int32 style;
    };
    // The size is the height without its sign, so -13 gives 13 and 16 gives 16. Weight 600 counts
    // as bold and 500 does not: 500 with italic is style 2, while 900 with italic is style 3.
    const Case cases[] = {
        {-13, 400, 0, 13, 0}, {16, 600, 0, 16, 1}, {-11, 500, 1, 11, 2}, {-15, 900, 1, 15, 3}};
    for (const Case& c : cases) {
        LOGFONTW given;
        given.lfHeight = c.height;
        given.lfWeight = c.weight;
        given.lfItalic = c.italic;
        // Differs from the DEFAULT_CHARSET that faces made from a family carry, so the check below
        // can tell a kept value from one filled in.
        given.lfCharSet = win32::BYTE(0);
        std::u16string(u"Arial").copy(given.lfFaceName, 5);
        IFontFace* face = devices->createFontFace(&given);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getFaceSize(), c.size);
        EXPECT_EQ(face->getFaceStyle(), c.style);
        LOGFONTW kept;
        face->getLOGFONT(&kept);
        EXPECT_EQ(kept.lfHeight, c.height);
        EXPECT_EQ(kept.lfCharSet, win32::BYTE(0));
        // The description names no family object, so the face has to find one through the face
        // name.
        ASSERT_NE(face->getFaceFamily(), nullptr);
        EXPECT_EQ(String(face->getFaceFamily()->getName()), String(u"Arial"));
        face->release();
    }
    // No description: a face without font, which cannot measure.
    IFontFace* none = devices->createFontFace(nullptr);
    // A null description still yields an object that must be released; the lack of a font shows
    // only when metrics or widths are asked for.
    ASSERT_NE(none, nullptr);
    double metrics[4];
    double width = 0;
    constexpr tresult kUnexpected = static_cast<tresult>(0x8000FFFF);
    EXPECT_EQ(none->getMetrics(metrics), kUnexpected);
    EXPECT_EQ(none->measureText(u"x", &width), kUnexpected);
    none->release();
    devices->release();
}

TEST_F(GdiFontTest, privateFontFilesAddTheirFamiliesAndOtherFilesAddNothing) {
    // One copy for the whole run: the font core keeps every file it was given.
    static TempFolder folder("gdifonts");
    ASSERT_TRUE(folder.ok());
    static const std::string file = copyPrivateTestFont(folder.native);
    ASSERT_FALSE(file.empty());
    // Lies beside the real font to show that an unsuitable file is passed over without making the
    // whole call fail.
    folder.writeFile("notes.txt", "not a font");
    const int32 before = fonts->countFamilies();
    // Private fonts belong to the process, as on Windows: a collection made after another one
    // (of this or the other back end) took the face lists its family from the start.
    const bool listedBefore = fonts->findFamily(kPrivateTestFamily) != nullptr;
    {
        FNPath where = folder.path("", FPath::kFolder);
        FNFileIterator iterator(&where, 0, false);
        EXPECT_EQ(fonts->addFontFiles(static_cast<FObject*>(&iterator)), kDone);
    }
    if (listedBefore) {
        // With the family already listed, adding the file again still succeeds but must not list
        // it twice.
        EXPECT_EQ(fonts->countFamilies(), before);
    } else {
        EXPECT_GT(fonts->countFamilies(), before);
    }
    IFontFamily* privateFamily = fonts->findFamily(kPrivateTestFamily);
    ASSERT_NE(privateFamily, nullptr);
    // Looking the family up by its own reported name must lead to the same object, not to a second
    // entry.
    EXPECT_EQ(fonts->findFamily(privateFamily->getName()), privateFamily);
    // GDI+ was handed the same files: the text fallback finds the family there too.
    IFactory* inner = GdiFactory::getProcessInnerFactory();
    ASSERT_NE(inner, nullptr);
    // The twin belongs to the inner factory's collection and is a different object, so names are
    // compared here and not pointers.
    IFontFamily* twin = inner->getFontCollection()->findFamily(privateFamily->getName());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(String(twin->getName()), String(privateFamily->getName()));

    // A folder without ".ttf" files changes nothing.
    TempFolder empty("gdifontsempty");
    empty.writeFile("a.otf", "x");
    FNPath where = empty.path("", FPath::kFolder);
    FNFileIterator iterator(&where, 0, false);
    const int32 now = fonts->countFamilies();
    // Adding nothing counts as failure, unlike the folder above, where one usable font among other
    // files was enough for kDone.
    EXPECT_EQ(fonts->addFontFiles(static_cast<FObject*>(&iterator)), kFailed);
    EXPECT_EQ(fonts->countFamilies(), now);
    EXPECT_EQ(fonts->addFontFiles(nullptr), kFailed);
    // The collection is a valid object but not a file iterator, so the argument's type has to be
    // checked before it is used as one.
    EXPECT_EQ(fonts->addFontFiles(fonts), kFailed);
}

} // namespace
