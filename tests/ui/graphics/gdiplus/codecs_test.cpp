// The "GDI+" back end's codec list: one codec per image format, its name and extensions, which
// directions it offers, the rule that joins a format's decoder and encoder, and how the list is
// handed to containers of each ownership.
#include "sequencer/ui/graphics/gdiplus/gdipluscodecs.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "tests/support/text.h"
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Graphics;

namespace {

std::vector<std::string> patternsOf(IImageCodec* codec) {
    std::vector<std::string> out;
    for (int32 i = 0; i < codec->countPatterns(); ++i) out.push_back(utf8(ConstString(codec->getPattern(i))));
    return out;
}

// The query adds a reference, which is given back at once, so the returned pointer is borrowed and
// lasts only as long as the container keeps the entry. A null entry and one without the codec
// interface both give null.
IImageCodec* asCodec(CmObject* entry) {
    void* found = nullptr;
    if (!entry || entry->queryInterface(IImageCodec::iid, &found) != kResultOk) return nullptr;
    auto* codec = static_cast<IImageCodec*>(found);
    codec->release();
    return codec;
}

// A started GDI+ factory and its bitmap factory's codecs collected into a sharing list.
class GdiPlusCodecTest : public gdiplustest::GdiPlusBitmapsTest {
protected:
    void SetUp() override {
        gdiplustest::GdiPlusBitmapsTest::SetUp();
        if (HasFatalFailure()) return;
        list.setOwnership(CmContainer::kSharing);
    }
    void TearDown() override {
        // The codecs go first, while the base class's GDI+ set-up still stands. Test codecs are
        // removed after each test, whether or not it added one, since one left behind would upset
        // the counts other tests expect.
        list.removeAll();
        win32::core::removeTestCodecs();
        gdiplustest::GdiPlusBitmapsTest::TearDown();
    }

    // Returns the first match as a borrowed pointer, which is dead once the list is emptied, or
    // null when no entry has the name.
    IImageCodec* codecNamed(const char* name) {
        for (int32 i = 0; i < list.count(); ++i)
            if (IImageCodec* codec = asCodec(list.at(i));
                codec && utf8(ConstString(codec->getName())) == name)
                return codec;
        return nullptr;
    }

    CmLinkedList list;
};

TEST(GdiPlusCodecPatterns, extensionListsAreCutAtSemicolonsAndKeptWithoutStarsAndDots) {
    struct Case {
        const char16* extensions;
        std::vector<std::string> patterns;
    };
    // Case is folded, and stars and dots go wherever they stand, not just in front: "*.A.B"
    // becomes "ab". A piece with nothing left, such as "*.", still counts as a pattern, while a
    // null list gives none.
    const Case cases[] = {
        {u"*.JPG;*.JPEG;*.JPE;*.JFIF", {"jpg", "jpeg", "jpe", "jfif"}},
        {u"*.PNG", {"png"}},
        {u"*.BMP;*.DIB", {"bmp", "dib"}},
        {u"*.Tif;*.tiff", {"tif", "tiff"}},
        {u"*.A.B;*.", {"ab", ""}},
        {u"", {""}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const String& pattern : GdiPlusImageCodec::splitPatterns(c.extensions))
            got.push_back(utf8(pattern));
        EXPECT_EQ(got, c.patterns);
    }
}

TEST_F(GdiPlusCodecTest, everyFormatIsOneCodecWithItsNameExtensionsAndDirections) {
    struct Case {
        const char* name;
        std::vector<std::string> patterns;
        bool decodes, encodes;
    };
    const Case cases[] = {
        {"PNG", {"png"}, true, true},
        {"JPEG", {"jpg", "jpeg", "jpe", "jfif"}, true, true},
        {"BMP", {"bmp", "dib"}, true, true},
        {"GIF", {"gif"}, true, false},
    };
    ASSERT_EQ(bitmaps->collectCodecs(static_cast<FObject*>(&list)), kDone);
    // Decoder and encoder of one format must have been joined: PNG listed once for reading and
    // once for writing would push the count past the four rows.
    EXPECT_EQ(list.count(), int32(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IImageCodec* codec = codecNamed(c.name);
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(patternsOf(codec), c.patterns);
        // Valid indexes run from 0 to countPatterns() - 1; one past the end and one below zero
        // both answer null.
        EXPECT_EQ(codec->getPattern(codec->countPatterns()), nullptr);
        EXPECT_EQ(codec->getPattern(-1), nullptr);
        EXPECT_EQ(codec->getTypeIdentifier(), nullptr);
        EXPECT_EQ(codec->canDecode(), c.decodes);
        EXPECT_EQ(codec->canEncode(), c.encodes);
        // createEncoder() has to agree with canEncode(): GIF only decodes, so it gives null. An
        // encoder that is returned belongs to the caller.
        IImageEncoder* encoder = codec->createEncoder();
        EXPECT_EQ(encoder != nullptr, c.encodes);
        if (encoder) encoder->release();
    }
}

TEST_F(GdiPlusCodecTest, aFormatWithOnlyAnEncoderStillAppearsAfterTheDecoders) {
    win32::core::ImageCodec writeOnly;
    // None of the four usual formats has this name, so there is no decoder to join and the encoder
    // must get an entry of its own.
    writeOnly.name = u"Test Writer";
    writeOnly.extensions = {u"tw", u"twr"};
    writeOnly.canEncode = true;
    writeOnly.encode = [](const win32::core::DecodedImage&, std::vector<uint8_t>& out) {
        out.push_back('T');
        return true;
    };
    win32::core::addTestCodec(writeOnly);

    ASSERT_EQ(bitmaps->collectCodecs(static_cast<FObject*>(&list)), kDone);
    // Four usual formats plus the added writer make 5, which puts the writer at index 4. Stopping
    // here on a wrong count also protects that index.
    ASSERT_EQ(list.count(), 5);
    IImageCodec* last = asCodec(list.at(4));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(utf8(ConstString(last->getName())), "Test Writer");
    EXPECT_EQ(patternsOf(last), (std::vector<std::string>{"tw", "twr"}));
    EXPECT_FALSE(last->canDecode());
    EXPECT_TRUE(last->canEncode());
    IImageEncoder* encoder = last->createEncoder();
    EXPECT_NE(encoder, nullptr);
    if (encoder) encoder->release();
}

TEST_F(GdiPlusCodecTest, containersOfEveryOwnershipEndWithTheOnlyReferences) {
    struct Case {
        const char* what;
        int16 ownership;
    };
    const Case cases[] = {{"sharing", CmContainer::kSharing}, {"owning", CmContainer::kOwning}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmLinkedList target;
        target.setOwnership(c.ownership);
        ASSERT_EQ(bitmaps->collectCodecs(static_cast<FObject*>(&target)), kDone);
        ASSERT_GT(target.count(), 0);
        // A count of 2 would mean that the collecting code kept a reference of its own, and the
        // codec would outlive removeAll().
        for (int32 i = 0; i < target.count(); ++i) EXPECT_EQ(target.at(i)->getRefCount(), 1);
        target.removeAll();
    }
}

TEST_F(GdiPlusCodecTest, collectingNeedsAContainer) {
    EXPECT_EQ(bitmaps->collectCodecs(nullptr), Graphics::kInvalidArgument);
    // The bitmap factory is a valid object but no container, so it is refused just as null is.
    EXPECT_EQ(bitmaps->collectCodecs(bitmaps), Graphics::kInvalidArgument);
}

TEST_F(GdiPlusCodecTest, codecsAreTheirOwnClassAndAnswerOnlyTheirInterface) {
    ASSERT_EQ(bitmaps->collectCodecs(static_cast<FObject*>(&list)), kDone);
    IImageCodec* codec = codecNamed("PNG");
    ASSERT_NE(codec, nullptr);
    EXPECT_NE(gdiplusObjectOf(codec, "GdiPlusImageCodec"), nullptr);
    void* found = nullptr;
    // Encoders come from createEncoder(); the codec is not one itself. The refused query leaves
    // the pointer null, so there is nothing to release.
    EXPECT_EQ(codec->queryInterface(IImageEncoder::iid, &found), kNoInterface);
    EXPECT_EQ(found, nullptr);
}

} // namespace
