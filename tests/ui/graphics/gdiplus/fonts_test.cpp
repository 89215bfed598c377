// The "GDI+" back end's fonts: finding families by name, the default family, faces of a size and
// style with their metrics and text widths, faces of system font descriptions, and the families
// of font files the program adds from a folder. The fonts are the tests' own set (Liberation and
// DejaVu), so the resolved families and metrics are known.
#include "sequencer/ui/graphics/gdiplus/gdiplusfonts.h"

#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"
#include "tests/support/text.h"

#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Graphics;

namespace {

// Before anything in the process can start fontconfig, also when every test runs in one process.
const bool kTestFonts = (useTestFonts(), true);

// A null family gives a text of its own, so a failed lookup shows up as a readable mismatch
// instead of a crash.
std::string gdiPlusFontNameOf(IFontFamily* family) {
    return family ? utf8(ConstString(family->getName())) : std::string("(none)");
}

// Liberation Sans, the face "Arial" draws with: its design metrics in units of its 2048 em.
constexpr double kEm = 2048, kAscent = 1854, kDescent = 434, kLineGap = 67;

// A started GDI+ factory and its font collection over the tests' fonts.
class GdiPlusFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTestFonts);
        // Leaves the factory made next as the only one, so a test that releases it can expect GDI+
        // to stop.
        gdiplustest::releaseProcessFactory();
        factory = createGdiPlusFactory();
        ASSERT_NE(factory, nullptr);
        // The collection is borrowed from the factory and never released here, so it may be used
        // only while the factory lives.
        fonts = factory->getFontCollection();
        ASSERT_NE(fonts, nullptr);
    }
    void TearDown() override {
        win32::core::setCallRecording(false);
        if (factory) factory->release();
    }

    // The caller releases the face. An unknown name does not give null, because findFamily then
    // answers with the default family.
    IFontFace* face(const char16* family, double size, int32 style = 0) {
        IFontFamily* found = fonts->findFamily(family);
        return found ? found->createFace(size, style) : nullptr;
    }

    IDeviceFactory* devices() {
        void* found = nullptr;
        if (factory->queryInterface(IDeviceFactory::iid, &found) != kResultOk) return nullptr;
        auto* answer = static_cast<IDeviceFactory*>(found);
        // The reference from the query is given back at once; the pointer stays good as long as
        // the fixture holds the factory.
        answer->release();
        return answer;
    }

    IFactory* factory = nullptr;
    IFontCollection* fonts = nullptr;
};

TEST_F(GdiPlusFontTest, familiesAreFoundInAnyLetterCaseAndUnknownNamesGiveTheDefault) {
    struct Case {
        const char16* asked;
        const char* found;
    };
    // "Arial Black" shows that a name merely starting with a known family does not match it. Empty
    // and null names are treated like unknown ones.
    const Case cases[] = {
        {u"Arial", "Arial"},
        {u"ARIAL", "Arial"},
        {u"times new roman", "Times New Roman"},
        {u"Liberation Sans", "Liberation Sans"},
        {u"dejavu sans", "DejaVu Sans"},
        {u"No Such Family", "default"},
        {u"Arial Black", "default"},
        {u"", "default"},
        {nullptr, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        EXPECT_EQ(gdiPlusFontNameOf(fonts->findFamily(c.asked)), c.found);
    }
}

TEST_F(GdiPlusFontTest, theListHoldsTheInstalledFamiliesButNotTheDefault) {
    int32 count = fonts->countFamilies();
    ASSERT_GT(count, 0);
    bool arialListed = false;
    for (int32 i = 0; i < count; ++i) {
        IFontFamily* family = fonts->getFamily(i);
        ASSERT_NE(family, nullptr);
        // The default family is what findFamily falls back on, but it must not show up in the
        // list.
        EXPECT_NE(gdiPlusFontNameOf(family), "default");
        arialListed = arialListed || gdiPlusFontNameOf(family) == "Arial";
    }
    EXPECT_TRUE(arialListed);
    // Valid indexes run from 0 to count - 1; one past the end and a negative one both answer null.
    EXPECT_EQ(fonts->getFamily(count), nullptr);
    EXPECT_EQ(fonts->getFamily(-1), nullptr);
    EXPECT_EQ(factory->getFontCollection(), fonts);
}

TEST_F(GdiPlusFontTest, facesKeepTheirPixelSizeAndOnlyTheBoldAndItalicBits) {
    struct Case {
        double size;
        int32 style, expectedStyle;
    };
    // Only the two lowest style bits survive: 7 becomes 3, 4 becomes 0 and 0x101 becomes 1. The
    // size 9.5 shows that fractions are kept.
    const Case cases[] = {{12, 7, 3}, {12, 0, 0}, {9.5, 1, 1}, {30, 2, 2}, {16, 4, 0}, {16, 0x101, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " px, style " << c.style);
        IFontFace* made = face(u"Arial", c.size, c.style);
        ASSERT_NE(made, nullptr);
        EXPECT_DOUBLE_EQ(made->getFaceSize(), c.size);
        EXPECT_EQ(made->getFaceStyle(), c.expectedStyle);
        EXPECT_EQ(gdiPlusFontNameOf(made->getFaceFamily()), "Arial");
        made->release();
    }
}

TEST_F(GdiPlusFontTest, metricsAreTheDesignMetricsAtThePixelSize) {
    for (double size : {10.0, 13.0, 20.0}) {
        SCOPED_TRACE(size);
        IFontFace* made = face(u"Arial", size);
        ASSERT_NE(made, nullptr);
        double out[4] = {};
        ASSERT_EQ(made->getMetrics(out), kDone);
        // At 20 pixels the ascent is 1854 * 20 / 2048, about 18.11, the descent about 4.24 and the
        // line gap about 0.65. The narrow tolerance rules out rounding to whole pixels.
        EXPECT_NEAR(out[0], kAscent * size / kEm, 1e-9);
        EXPECT_NEAR(out[1], kDescent * size / kEm, 1e-9);
        EXPECT_NEAR(out[2], kLineGap * size / kEm, 1e-9);
        // The fourth value repeats the ascent.
        EXPECT_EQ(out[3], out[0]);
        EXPECT_NEAR(out[0] + out[1] + out[2], (kAscent + kDescent + kLineGap) * size / kEm, 1e-9);
        EXPECT_DOUBLE_EQ(GdiPlusFontFace::fromUnknown(made)->getCellAscent(), out[0]);
        made->release();
    }
}

TEST_F(GdiPlusFontTest, aFaceWithoutAFamilyHasNoMetrics) {
    struct Case {
        const char* what;
        GdiPlusFontFamiliy* family;
    };
    auto* withoutGdiPlusFamily = new GdiPlusFontFamiliy(u"empty", nullptr);
    const Case cases[] = {{"no family", nullptr}, {"a family without a GDI+ family", withoutGdiPlusFamily}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* made = new GdiPlusFontFace(c.family, nullptr);
        // The starting values are markers: a failing call must leave them as they are, which is
        // checked on the first and last one.
        double out[4] = {1, 2, 3, 4};
        EXPECT_EQ(made->getMetrics(out), static_cast<tresult>(0x8000FFFF));
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(out[3], 4);
        // A face made without a GDI+ font reports size 0 and style 0.
        EXPECT_EQ(made->getFaceSize(), 0);
        EXPECT_EQ(made->getFaceStyle(), 0);
        win32::LOGFONTW description;
        EXPECT_EQ(made->getLOGFONT(&description), kFailed);
        made->release();
    }
    withoutGdiPlusFamily->release();
}

TEST_F(GdiPlusFontTest, textWidthIsTheTypographicWidthPlusOnePixel) {
    IFontFace* made = face(u"Arial", 20);
    ASSERT_NE(made, nullptr);
    double empty = -1, one = -1, longer = -1;
    ASSERT_EQ(made->measureText(u"", &empty), kDone);
    ASSERT_EQ(made->measureText(u"Marrick", &one), kDone);
    ASSERT_EQ(made->measureText(u"Marrick Live", &longer), kDone);
    // An empty text has no width of its own, so exactly the one added pixel is left.
    EXPECT_DOUBLE_EQ(empty, 1.0);
    EXPECT_GT(one, 20);
    EXPECT_GT(longer, one);
    // 42 is a marker showing that the failing call writes no width.
    double untouched = 42;
    EXPECT_EQ(made->measureText(nullptr, &untouched), kFailed);
    EXPECT_EQ(untouched, 42);
    EXPECT_EQ(made->measureText(u"x", nullptr), kFailed);
    made->release();
}

TEST_F(GdiPlusFontTest, aFaceDescribesItselfAsASystemFont) {
    IFontFace* made = face(u"Arial", 20, 1);
    ASSERT_NE(made, nullptr);
    win32::LOGFONTW description;
    ASSERT_EQ(made->getLOGFONT(&description), kDone);
    // The size comes back as a negative height, which means character height, so the description
    // can be turned into a face of 20 pixels again.
    EXPECT_EQ(description.lfHeight, -20);
    // Any weight from bold upwards is accepted, since only the bold style was asked for.
    EXPECT_GE(description.lfWeight, win32::FW_BOLD);
    EXPECT_EQ(utf8(ConstString(description.lfFaceName)), "Arial");
    EXPECT_EQ(made->getLOGFONT(nullptr), kFailed);
    made->release();
}

TEST_F(GdiPlusFontTest, systemFontDescriptionsGiveFacesOfTheirOwnFamily) {
    struct Case {
        int32 height;
        const char16* faceName;
        double expectedSize;
        const char* expectedFamily;
    };
    // For the cell height 16 the size is 16 * 2048 / (1854 + 434), about 14.32, so the face comes
    // out smaller than the number in the description.
    const Case cases[] = {
        {-13, u"Arial", 13, "Arial"},
        {-20, u"Courier New", 20, "Courier New"},
        // A positive height is the cell height, ascent plus descent.
        {16, u"Arial", 16 * kEm / (kAscent + kDescent), "Arial"},
    };
    IDeviceFactory* deviceFactory = devices();
    ASSERT_NE(deviceFactory, nullptr);
    int32 listed = fonts->countFamilies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedFamily);
        win32::LOGFONTW description;
        description.lfHeight = c.height;
        std::u16string name = c.faceName;
        // This copies the characters without a terminator, which the structure's initial contents
        // have to supply.
        name.copy(description.lfFaceName, name.size());
        IFontFace* made = deviceFactory->createFontFace(&description);
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(made->getFaceSize(), c.expectedSize, 1e-3);
        EXPECT_EQ(gdiPlusFontNameOf(made->getFaceFamily()), c.expectedFamily);
        // The face has a family object of its own with the same name, not the entry of the
        // collection; the count checked after the loop shows that none was added there either.
        EXPECT_NE(made->getFaceFamily(), fonts->findFamily(c.faceName));
        double out[4];
        EXPECT_EQ(made->getMetrics(out), kDone);
        made->release();
    }
    EXPECT_EQ(fonts->countFamilies(), listed);

    // Without a description: the screen's current font, System at 16 pixels.
    IFontFace* screenFont = deviceFactory->createFontFace(nullptr);
    ASSERT_NE(screenFont, nullptr);
    EXPECT_DOUBLE_EQ(screenFont->getFaceSize(), 16);
    screenFont->release();
}

TEST_F(GdiPlusFontTest, facesAnswerTheirSecondIdAndOnlyTheirOwnClassPassesTheTypeTest) {
    IFontFace* made = face(u"Arial", 12);
    ASSERT_NE(made, nullptr);
    void* found = nullptr;
    // The query adds a reference, which the release two lines below gives back.
    ASSERT_EQ(made->queryInterface(GdiPlusFontFace::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<void*>(made));
    made->release();
    // fromUnknown adds no reference, so a single release at the end is enough.
    EXPECT_NE(GdiPlusFontFace::fromUnknown(made), nullptr);
    // An object of another class gives null in either direction, face as family and family as
    // face, instead of a wrong cast.
    EXPECT_EQ(GdiPlusFontFace::fromUnknown(made->getFaceFamily()), nullptr);
    EXPECT_EQ(GdiPlusFontFamiliy::fromUnknown(made), nullptr);
    EXPECT_EQ(GdiPlusFontFace::fromUnknown(fonts), nullptr);
    made->release();
}

// A "fonts" folder as the application ships it, listed by the native file iterator.
class GdiPlusFontFilesTest : public GdiPlusFontTest {
protected:
    void SetUp() override {
        GdiPlusFontTest::SetUp();
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("fonts");
    }

    // Each call makes a new iterator, so files added since the last call are seen. The iterator
    // lives on the stack and is gone when this returns.
    tresult addFolder() {
        FNPath path = folder.path("fonts", FPath::kFolder);
        FNFileIterator iterator(&path, 0, false);
        return fonts->addFontFiles(static_cast<FObject*>(&iterator));
    }

    TempFolder folder{"gdiplusfonts"};
};

TEST_F(GdiPlusFontFilesTest, onlyTrueTypeFilesAddTheirFamilyFoundInAnyLetterCase) {
    // Both files come from the same private test font, so only their names differ: the upper-case
    // .TTF counts and .otf does not.
    ASSERT_FALSE(copyPrivateTestFont(folder.nativeOf("fonts"), "A.TTF").empty());
    ASSERT_FALSE(copyPrivateTestFont(folder.nativeOf("fonts"), "b.otf").empty());
    // The family must be unknown beforehand, or finding it later would prove nothing.
    ASSERT_EQ(gdiPlusFontNameOf(fonts->findFamily(u"FreeSans")), "default");
    int32 before = fonts->countFamilies();

    EXPECT_EQ(addFolder(), kDone);
    EXPECT_EQ(fonts->countFamilies(), before + 1);
    // New families go to the end of the list, so the first one added has the old count as its
    // index.
    EXPECT_EQ(gdiPlusFontNameOf(fonts->getFamily(before)), "FreeSans");
    EXPECT_EQ(gdiPlusFontNameOf(fonts->findFamily(u"freesans")), "FreeSans");
    IFontFace* made = fonts->findFamily(u"FREESANS")->createFace(14, 0);
    ASSERT_NE(made, nullptr);
    double width = 0;
    EXPECT_EQ(made->measureText(u"private", &width), kDone);
    // An empty text already measures 1, so only a larger width shows that the added font really
    // measures.
    EXPECT_GT(width, 1);
    made->release();
}

TEST_F(GdiPlusFontFilesTest, aFolderWithoutTrueTypeFilesChangesNothing) {
    struct Case {
        const char* what;
        const char* file; // null: the folder stays empty
        const char* content;
    };
    const Case cases[] = {
        {"empty folder", nullptr, nullptr},
        {"only an OpenType name", "b.otf", nullptr},
        {"a .ttf that is no font", "broken.ttf", "not a font at all"},
        {"a text file", "readme.txt", "fonts go here"},
    };
    int32 before = fonts->countFamilies();
    // The files pile up from case to case, and still none of them may add a family.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file && c.content) folder.writeFile(std::string("fonts/") + c.file, c.content);
        // A name without content stands for a real font copied under that name, so only the name
        // can be the reason it is passed over.
        if (c.file && !c.content) {
            ASSERT_FALSE(copyPrivateTestFont(folder.nativeOf("fonts"), c.file).empty());
        }
        // A .ttf file that holds no font adds no family, so the result is a failure just as for an
        // empty folder.
        EXPECT_EQ(addFolder(), kFailed);
        EXPECT_EQ(fonts->countFamilies(), before);
    }
    EXPECT_EQ(fonts->addFontFiles(nullptr), kFailed);
    // The collection is a valid object but no file iterator, so it is refused like null.
    EXPECT_EQ(fonts->addFontFiles(fonts), kFailed);
    EXPECT_EQ(fonts->countFamilies(), before);
}

TEST_F(GdiPlusFontFilesTest, addingTheSameFolderTwiceListsItsFamiliesTwice) {
    ASSERT_FALSE(copyPrivateTestFont(folder.nativeOf("fonts"), "A.TTF").empty());
    int32 before = fonts->countFamilies();
    EXPECT_EQ(addFolder(), kDone);
    EXPECT_EQ(addFolder(), kDone);
    // A second pass does not look for families already present, so the same name takes two
    // neighbouring places.
    EXPECT_EQ(fonts->countFamilies(), before + 2);
    EXPECT_EQ(gdiPlusFontNameOf(fonts->getFamily(before)), "FreeSans");
    EXPECT_EQ(gdiPlusFontNameOf(fonts->getFamily(before + 1)), "FreeSans");
}

TEST_F(GdiPlusFontTest, familiesAndFacesReleasedAfterGdiPlusStoppedAreFreedWithoutCallingIt) {
    IFontFace* made = face(u"Arial", 12);
    ASSERT_NE(made, nullptr);
    auto* family = new GdiPlusFontFamiliy(u"Kept", nullptr);
    IFontFace* ofKept = fonts->findFamily(u"Arial")->createFace(10, 0);
    ASSERT_NE(ofKept, nullptr);
    factory->release();
    // Cleared so that TearDown does not release the factory a second time.
    factory = nullptr;
    ASSERT_FALSE(gdiplusRunning());
    // Recording begins only after the factory is gone, so its own shutdown calls do not count
    // here.
    win32::core::clearRecordedCalls();
    win32::core::setCallRecording(true);
    made->release();
    ofKept->release();
    family->release();
    win32::core::setCallRecording(false);
    // With GDI+ stopped, the faces and the family may free only their own memory, so the list must
    // stay empty.
    EXPECT_TRUE(win32::core::recordedCalls().empty());
}

} // namespace
