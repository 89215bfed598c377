#include "sequencer/ui/graphics/fonts/ufont.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/fakegraphics.h"

#include <gtest/gtest.h>

#include <limits>

TEST(UBrush, copiesNeverCarryTheAntialiasFlagButAssignmentDoes) {
    UBrush brush(UColor(0xFF336699u));
    brush.setAntialias(true);
    const UBrush copied(brush);
    auto* cloned = static_cast<UBrush*>(brush.clone());
    UBrush assigned;
    assigned = brush;
    EXPECT_FALSE(copied.isAntialias());
    EXPECT_FALSE(cloned->isAntialias());
    EXPECT_TRUE(assigned.isAntialias());
    EXPECT_EQ(copied.getColor().getARGB(), 0xFF336699u);
    EXPECT_TRUE(assigned == brush);
    EXPECT_FALSE(copied == brush);
    cloned->release();
    EXPECT_EQ(UBrush().getColor().getARGB(), UColor::getStandardColor(1));
}

TEST(UFont, standardFacesMapPortableNames) {
    struct Case {
        const char8* text;
        int32 index;
    };
    const Case cases[] = {{"helvetica", 2}, {"Helvetica", 2}, {"GENEVA", 1}, {"System", 0},
                          {"symbol", 5},    {"Arial", -1},    {"", -1},      {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(UFont::findStandardFont(c.text), c.index) << (c.text ? c.text : "(null)");
    EXPECT_TRUE(String(UFont::getStandardFace(3)) == u"Courier New");
    EXPECT_TRUE(String(UFont::getStandardFontName(4)) == u"Times");
    EXPECT_EQ(UFont::getStandardFace(6), nullptr);
}

TEST(UFont, standardIndexConstructorTakesThePlatformFaceAndAppliesOnlyAnExplicitAlpha) {
    struct Case {
        int32 index;
        float alpha;
        const char16* face;
        uint16 channel;
    };
    const Case cases[] = {{7, 1.0f, u"Arial", 0xFF00},
                          {1, 0.5f, u"Arial", 32767},
                          {3, 1.0f, u"Courier New", 0xFF00},
                          {-1, 0.0f, u"Arial", 0},
                          // Outside 0..1 the channel holds its nearest end instead of wrapping.
                          {2, 2.0f, u"Microsoft Sans Serif", 0xFFFF},
                          {5, 1.5f, u"Wingdings", 0xFFFF},
                          {4, -0.5f, u"Times New Roman", 0},
                          {4, std::numeric_limits<float>::quiet_NaN(), u"Times New Roman", 0}};
    for (const Case& c : cases) {
        const UFont font(c.index, 10, 0, 0, c.alpha);
        EXPECT_TRUE(font.getFaceName() == c.face) << c.index;
        EXPECT_EQ(font.getColor().alpha, c.channel) << c.index;
        EXPECT_EQ(font.getSize(), 10);
    }
}

TEST_F(FakeGraphicsTest, fontKeepsItsFaceUntilNameSizeOrStyleChange) {
    UFont font(u"Sans", 12, 0, 0, 1.0f);
    Graphics::IFontFace* first = font.getPlatformFont();
    ASSERT_NE(first, nullptr);
    font.setSize(12);
    font.setStyle(0);
    font.setMode(UFont::kOpaque);
    font.setColor(UColor(0xFFFF0000u));
    EXPECT_EQ(font.getPlatformFont(), first);
    const UFont copy(font);
    EXPECT_EQ(copy.getPlatformFont(), first);
    font.setSize(13);
    EXPECT_NE(font.getPlatformFont(), first);
    EXPECT_EQ(copy.getPlatformFont(), first);
}

TEST_F(FakeGraphicsTest, emptyFaceNameAsksTheDefaultFamily) {
    UFont font;
    ASSERT_NE(font.getPlatformFont(), nullptr);
    ASSERT_EQ(factory->fonts->asked.size(), 1u);
    EXPECT_TRUE(factory->fonts->asked[0] == u"default");
    EXPECT_TRUE(font.getFaceName().isEmpty());
}

TEST_F(FakeGraphicsTest, measuresThroughTheFaceRoundingUp) {
    UFont font(u"Sans", 12, 0, 0, 1.0f);
    EXPECT_EQ(font.getStringWidth(u"abc"), 23);
    UFontMetrics metrics;
    EXPECT_EQ(font.getFontMetrics(metrics), 0);
    EXPECT_EQ(metrics.ascent, 10);
    EXPECT_EQ(metrics.descent, 3);
    EXPECT_EQ(metrics.height, 13);
    EXPECT_EQ(metrics.leading, 2);
    URect extent;
    EXPECT_EQ(font.getStringExtent(u"ab", extent), 15);
    EXPECT_EQ(extent.rect, FRect(0, 0, 15, 13));
}

TEST_F(FakeGraphicsTest, withoutAFaceTheFixedMetricsAnswer) {
    struct Case {
        const char16* face;
        bool withFonts;
    };
    const Case cases[] = {{u"Missing", true}, {u"Sans", false}};
    for (const Case& c : cases) {
        factory->withFonts = c.withFonts;
        UFontFaceCache::clear();
        UFont font(c.face, 12, 0, 0, 1.0f);
        EXPECT_EQ(font.getPlatformFont(), nullptr);
        EXPECT_EQ(font.getStringWidth(u"abc"), 36);
        EXPECT_EQ(font.getStringWidth(nullptr), 0);
        UFontMetrics metrics;
        EXPECT_EQ(font.getFontMetrics(metrics), 0);
        EXPECT_EQ(metrics.height, 10);
        EXPECT_EQ(metrics.ascent, 7);
        EXPECT_EQ(metrics.descent, 3);
        EXPECT_EQ(metrics.leading, 3);
        URect extent;
        font.getStringExtent(u"ab", extent);
        EXPECT_EQ(extent.rect, FRect(0, 0, 24, 10));
        EXPECT_FALSE(font.setFont(c.face, 11, 0));
        EXPECT_EQ(font.getSize(), 12);
    }
}

TEST_F(FakeGraphicsTest, platformFontSetsNameTruncatedSizeAndOnlyBoldItalic) {
    UFont font(u"Other", 20, UFont::kBold | UFont::kUnderline, 0, 1.0f);
    auto* face = new FakeFontFace(static_cast<FakeFontFamily*>(factory->fonts->findFamily(u"Sans")), 11.7, 1);
    font.setPlatformFont(face);
    EXPECT_EQ(font.getSize(), 11);
    EXPECT_EQ(font.getStyle(), UFont::kBold);
    EXPECT_TRUE(font.getFaceName() == u"Sans");
    EXPECT_EQ(font.getPlatformFont(), face);
    face->release();
}

TEST_F(FakeGraphicsTest, faceCacheEmptiesAtItsLimit) {
    for (int32 size = 1; size <= UFontFaceCache::kMaxEntries; ++size)
        ASSERT_NE(UFontFaceCache::getFont(u"Sans", size, 0), nullptr);
    EXPECT_EQ(UFontFaceCache::countEntries(), UFontFaceCache::kMaxEntries);
    // The same key again is found, not made.
    Graphics::IFontFace* again = UFontFaceCache::getFont(u"Sans", 7, 0);
    EXPECT_EQ(factory->fonts->families[0]->facesMade, UFontFaceCache::kMaxEntries);
    EXPECT_EQ(again, UFontFaceCache::getFont(u"Sans", 7, 0));
    ASSERT_NE(UFontFaceCache::getFont(u"Sans", 999, 0), nullptr);
    EXPECT_EQ(UFontFaceCache::countEntries(), 1);
    // Style bits beyond bold and italic make their own key but the same face style.
    UFontFaceCache::getFont(u"Sans", 999, UFont::kBold | UFont::kUnderline);
    EXPECT_EQ(UFontFaceCache::countEntries(), 2);
}

TEST(UFont, templateConstructorTakesAllButTheSize) {
    UFont model(u"Liberation Sans", 20, UFont::kItalic, UFont::kOpaque, 0.5f);
    const UFont fromModel(&model, 9);
    EXPECT_TRUE(fromModel.getFaceName() == u"Liberation Sans");
    EXPECT_EQ(fromModel.getSize(), 9);
    EXPECT_EQ(fromModel.getStyle(), UFont::kItalic);
    EXPECT_EQ(fromModel.getMode(), UFont::kOpaque);
    EXPECT_EQ(fromModel.getColor().alpha, model.getColor().alpha);
    const UFont fromNothing(nullptr, 14);
    EXPECT_TRUE(fromNothing.getFaceName() == u"System");
    EXPECT_EQ(fromNothing.getSize(), 14);
    EXPECT_EQ(fromNothing.getStyle(), 0);
    EXPECT_EQ(fromNothing.getColor().getARGB(), 0xFF000000u);
}

TEST_F(FakeGraphicsTest, fontFamilyByIndexAndByExactName) {
    factory->fonts->findFamily(u"Liberation Sans");
    factory->fonts->findFamily(u"DejaVu Sans");
    factory->fonts->asked.clear();
    struct Case {
        const char16* name;
        int32 index;
    };
    const Case cases[] = {
        {u"Liberation Sans", 0}, {u"DejaVu Sans", 1}, {u"dejavu sans", -1}, {u"", -1}, {nullptr, -1}};
    for (const Case& c : cases) EXPECT_EQ(UFont::findFontFamily(c.name), c.index);

    UFont font(u"Other", 20, UFont::kUnderline, 0, 1.0f);
    const int32 refused[] = {-1, 2};
    for (int32 index : refused) {
        EXPECT_FALSE(font.setFontFamily(index, 11, UFont::kBold)) << index;
        EXPECT_TRUE(font.getFaceName() == u"Other");
        EXPECT_EQ(font.getSize(), 20);
    }
    ASSERT_TRUE(font.setFontFamily(1, 11, UFont::kBold | UFont::kUnderline));
    EXPECT_TRUE(font.getFaceName() == u"DejaVu Sans");
    EXPECT_EQ(font.getSize(), 11);
    EXPECT_EQ(font.getStyle(), UFont::kBold);
    // The family's face is kept under the family's name: asking by name finds it, not a new one.
    EXPECT_EQ(UFontFaceCache::getFont(u"DejaVu Sans", 11, UFont::kBold | UFont::kUnderline),
              font.getPlatformFont());
    EXPECT_TRUE(factory->fonts->asked.empty());
    EXPECT_EQ(factory->fonts->families[1]->facesMade, 1);

    factory->withFonts = false;
    EXPECT_FALSE(font.setFontFamily(0, 11, 0));
    EXPECT_EQ(UFont::findFontFamily(u"Liberation Sans"), -1);
}

namespace {

// Keeps what the program hands to the back end as its font files.
class FontFileCollection : public FakeFontCollection {
public:
    tresult addFontFiles(FUnknown* source) override {
        calls++;
        CmObject* object = castToCmObject(source);
        auto* files =
            object && object->isTypeOf("FFileIterator") ? static_cast<FFileIterator*>(object) : nullptr;
        if (files && files->getFolder()) files->getFolder()->getFullPath(folder);
        return answer;
    }
    int32 calls = 0;
    String folder;
    tresult answer = 0;
};

} // namespace

// The process keeps the loaded state for good, so the whole life of it is one test.
TEST_F(FakeGraphicsTest, loadFontsHandsTheFontsFolderToTheBackEndOnce) {
    auto* collection = new FontFileCollection;
    factory->fonts->release();
    factory->fonts = collection;
    ASSERT_EQ(UController::instance(), nullptr);
    EXPECT_FALSE(UFont::loadFonts()) << "no controller yet";
    EXPECT_EQ(collection->calls, 0);

    UController controller;
    factory->withFonts = false;
    EXPECT_FALSE(UFont::loadFonts());
    factory->withFonts = true;
    collection->answer = 1;
    EXPECT_FALSE(UFont::loadFonts()) << "the back end added nothing";
    collection->answer = 0;
    EXPECT_TRUE(UFont::loadFonts());
    EXPECT_EQ(collection->calls, 2);
    String expected;
    controller.getApplicationPath().getFullPath(expected);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_TRUE(collection->folder.startsWith(expected)) << collection->folder.text8();
    EXPECT_TRUE(collection->folder.endsWith(u"fonts") || collection->folder.endsWith(u"fonts\\"))
        << collection->folder.text8();
    EXPECT_TRUE(UFont::loadFonts());
    EXPECT_EQ(collection->calls, 2) << "loaded once";
}

TEST_F(FakeGraphicsTest, faceIsDroppedOnlyWhenFaceNameOrStyleReallyChange) {
    struct Case {
        const char* what;
        void (*change)(UFont&);
        bool kept;
    };
    const Case cases[] = {
        {"same face name", [](UFont& f) { f.setFaceName(u"Arial"); }, true},
        {"face name in other letter case", [](UFont& f) { f.setFaceName(u"arial"); }, false},
        {"standard face of the same name", [](UFont& f) { f.setStandardFace(1); }, true},
        {"standard index outside the table is index 1", [](UFont& f) { f.setStandardFace(9); }, true},
        {"other standard face", [](UFont& f) { f.setStandardFace(3); }, false},
        {"adding a bit already set", [](UFont& f) { f.addStyle(UFont::kBold); }, true},
        {"adding a new bit", [](UFont& f) { f.addStyle(UFont::kUnderline); }, false},
        {"removing a bit not set", [](UFont& f) { f.removeStyle(UFont::kItalic); }, true},
        {"removing a set bit", [](UFont& f) { f.removeStyle(UFont::kBold); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UFont font(1, 12, UFont::kBold, 0, 1.0f);
        Graphics::IFontFace* first = font.getPlatformFont();
        ASSERT_NE(first, nullptr);
        c.change(font);
        // The cache still holds the first face, so a new one is told apart by its address.
        EXPECT_EQ(font.getPlatformFont() == first, c.kept);
    }
}

TEST(UFont, equalityComparesFaceCaseModeSizeStyleAndColour) {
    const UFont model(u"Arial", 12, UFont::kBold, UFont::kOpaque, 1.0f);
    struct Case {
        const char* what;
        void (*change)(UFont&);
        bool equal;
    };
    const Case cases[] = {
        {"copy", [](UFont&) {}, true},
        {"face in other letter case", [](UFont& f) { f.setFaceName(u"ARIAL"); }, false},
        {"mode", [](UFont& f) { f.setMode(UFont::kTransparent); }, false},
        {"size", [](UFont& f) { f.setSize(13); }, false},
        {"style bit the back end never sees", [](UFont& f) { f.addStyle(UFont::kStrikeout); }, false},
        {"alpha channel only",
         [](UFont& f) {
             UColor colour = f.getColor();
             colour.alpha = 0xFFFF;
             f.setColor(colour);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UFont font(model);
        c.change(font);
        EXPECT_EQ(font == model, c.equal);
    }
}

namespace {

// A face whose metrics and measuring fail with the given codes.
class FailingFace : public FakeFontFace {
public:
    FailingFace(FakeFontFamily* family, tresult metricsResult, tresult measureResult)
        : FakeFontFace(family, 12, 0), metricsResult(metricsResult), measureResult(measureResult) {}
    tresult getMetrics(double out[4]) override {
        if (metricsResult != 0) return metricsResult;
        return FakeFontFace::getMetrics(out);
    }
    tresult measureText(const char16* text, double* width) override {
        if (measureResult != 0) return measureResult;
        return FakeFontFace::measureText(text, width);
    }
    tresult metricsResult;
    tresult measureResult;
};

} // namespace

TEST_F(FakeGraphicsTest, failingFaceGivesItsErrorOrTheFixedFallbacks) {
    auto* family = static_cast<FakeFontFamily*>(factory->fonts->findFamily(u"Sans"));
    struct Case {
        const char* what;
        tresult metrics;
        tresult measure;
        int32 width;
        int32 extentHeight;
    };
    const Case cases[] = {
        {"metrics fail", static_cast<tresult>(0x80004001), 0, 23, 10},
        {"measuring fails", 0, 1, 36, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* face = new FailingFace(family, c.metrics, c.measure);
        UFont font;
        font.setPlatformFont(face);
        face->release();
        ASSERT_EQ(font.getPlatformFont(), face);
        EXPECT_EQ(font.getStringWidth(u"abc"), c.width);
        EXPECT_EQ(font.getStringWidth(nullptr), 0);
        UFontMetrics metrics{-1, -2, -3, -4};
        EXPECT_EQ(font.getFontMetrics(metrics), c.metrics);
        if (c.metrics != 0) {
            EXPECT_EQ(metrics.height, -1) << "a failed call leaves the answer alone";
            EXPECT_EQ(metrics.ascent, -2);
            EXPECT_EQ(metrics.descent, -3);
            EXPECT_EQ(metrics.leading, -4);
        }
        URect extent;
        EXPECT_EQ(font.getStringExtent(u"abc", extent), c.width);
        EXPECT_EQ(extent.rect, FRect(0, 0, c.width, c.extentHeight));
    }
}

TEST_F(FakeGraphicsTest, faceCacheKeysCompareTheNameCaseSensitively) {
    Graphics::IFontFace* upper = UFontFaceCache::getFont(u"Sans", 12, 0);
    Graphics::IFontFace* lower = UFontFaceCache::getFont(u"sans", 12, 0);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    // The empty name asks the family "default" but keeps its own key.
    Graphics::IFontFace* empty = UFontFaceCache::getFont(u"", 12, 0);
    Graphics::IFontFace* named = UFontFaceCache::getFont(u"default", 12, 0);
    EXPECT_NE(empty, named);
    EXPECT_EQ(UFontFaceCache::getFont(nullptr, 12, 0), empty);
    EXPECT_EQ(UFontFaceCache::countEntries(), 4);
    // Faces are asked with bold and italic only, at the size as a double.
    auto* face = static_cast<FakeFontFace*>(UFontFaceCache::getFont(u"Sans", 9, 0x30F));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->style, 3);
    EXPECT_EQ(face->size, 9.0);
    EXPECT_TRUE(UFontFaceCache::clear());
    EXPECT_EQ(UFontFaceCache::countEntries(), 0);
}

TEST(UFont, registeredCreatorMakesTheDefaultFontWhichStoresNothing) {
    FUnknown* made = ClassFactory::instance()->createInstance("UFont");
    ASSERT_NE(made, nullptr);
    auto* font = static_cast<UFont*>(castToCmObject(made));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(*font == UFont());
    EXPECT_EQ(font->getSize(), 12);
    EXPECT_EQ(font->getColor().getARGB(), UColor::getStandardColor(0));
    FAttributes attributes;
    EXPECT_FALSE(font->storeAttributes(attributes));
    EXPECT_FALSE(font->restoreAttributes(attributes));
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(font->save(writer));
    }
    EXPECT_EQ(stream.getSize(), 0);
    font->release();
}
