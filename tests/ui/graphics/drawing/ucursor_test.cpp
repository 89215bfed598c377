/*
 * Checks how cursors are found by name, shared and read from cursor files. A name is looked up
 * among the registered skin cursors before the built-in table, and those registrations are static
 * state, so the tests that depend on them call releaseCursors first. File reading is a walk over
 * the images that hands each usable one to a callback, whose answer ends the walk or lets it go
 * on.
 */
#include "sequencer/ui/graphics/drawing/ucursor.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/win/plat/cursorfile.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/window/platformcursor.h"
#include "tests/support/bytes.h"
#include "tests/support/cursorfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UCursor, namesOfTheBuiltInTableShareTheirStockCursors) {
    struct Case {
        const char8* name;
        int32 kind;
        uint32 stock;
    };
    // Lookup takes two steps, name to kind and kind to stock cursor, and several names may share a
    // kind: "size-horizontal" and "split-horizontal" are both 5. Names are case-sensitive, so
    // "Arrow" is unknown and gives -1, which stockIdOf turns into the arrow.
    const Case cases[] = {{"arrow", 0, plat::IDC_ARROW},
                          {"cross", 1, plat::IDC_CROSS},
                          {"no", 2, plat::IDC_NO},
                          {"help", 3, plat::IDC_HELP},
                          {"beam", 4, plat::IDC_IBEAM},
                          {"size-horizontal", 5, plat::IDC_SIZEWE},
                          {"size-vertical", 6, plat::IDC_SIZENS},
                          {"size-nw-se", 7, plat::IDC_SIZENWSE},
                          {"size-sw-ne", 8, plat::IDC_SIZENESW},
                          {"size-all", 9, plat::IDC_SIZEALL},
                          {"wait", 10, plat::IDC_WAIT},
                          {"copy", 11, plat::IDC_ARROW},
                          {"pointhand", 12, plat::IDC_HAND},
                          {"movehand", 13, plat::IDC_HAND},
                          {"split-horizontal", 5, plat::IDC_SIZEWE},
                          {"split-vertical", 6, plat::IDC_SIZENS},
                          {"pencil", 12, plat::IDC_HAND},
                          {"Arrow", -1, plat::IDC_ARROW},
                          {"hourglass", -1, plat::IDC_ARROW},
                          {"", -1, plat::IDC_ARROW}};
    for (const Case& c : cases) {
        EXPECT_EQ(UCursor::getStandardKind(c.name), c.kind) << c.name;
        EXPECT_EQ(PlatformCursor::stockIdOf(c.kind), c.stock) << c.name;
    }
}

TEST(UCursor, withoutStockCursorsNamesGiveNothingAndShowingDoesNothing) {
    plat::open(nullptr); // headless: no stock cursors
    // Drops entries an earlier test may have registered; one of them would answer here in place of
    // null.
    UCursor::releaseCursors();
    for (const char8* name : {"arrow", "wait", "hourglass"})
        EXPECT_EQ(UCursor::getNamedCursor(name), nullptr) << name;
    EXPECT_EQ(UCursor::getNamedCursor(nullptr), nullptr);
    // There is nothing to compare for the two show calls: they have to return without a cursor to
    // show.
    UCursor::showNamedCursor("wait");
    UCursor empty;
    empty.show();
    plat::close();
}

TEST(UCursor, skinCursorsWinOverTheTableUntilReplacedOrRemoved) {
    UCursor::releaseCursors();
    auto* own = new UCursor;
    auto* other = new UCursor;
    EXPECT_TRUE(UCursor::registerCursor(own, "wait"));
    EXPECT_TRUE(UCursor::registerCursor(own, "knob"));
    EXPECT_EQ(UCursor::getNamedCursor("wait"), own);
    EXPECT_EQ(UCursor::getNamedCursor("knob"), own);
    // One reference from new and one for each of the two names.
    EXPECT_EQ(own->getRefCount(), 3);
    EXPECT_TRUE(UCursor::registerCursor(other, "knob"));
    EXPECT_EQ(UCursor::getNamedCursor("knob"), other);
    EXPECT_EQ(own->getRefCount(), 2) << "the replaced entry let its cursor go";
    // Registering null under a known name removes the entry and still returns false, so the result
    // alone does not tell this from the null name refused below.
    EXPECT_FALSE(UCursor::registerCursor(nullptr, "knob"));
    EXPECT_EQ(UCursor::getNamedCursor("knob"), nullptr);
    EXPECT_FALSE(UCursor::registerCursor(own, nullptr));
    UCursor::releaseCursors();
    // Only the test's own references are left: "wait" held one on own until now, while the entry
    // for other went with the null registration.
    EXPECT_EQ(own->getRefCount(), 1);
    EXPECT_EQ(other->getRefCount(), 1);
    own->release();
    other->release();
}

TEST(UCursor, aCloneSharesThePlatformCursorAndOutlivesTheOriginal) {
    auto* first = new UCursor;
    auto* copy = static_cast<UCursor*>(first->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isTypeOf("UCursor"));
    EXPECT_TRUE(copy->isTypeOf("CmObject"));
    // The original gives up its only reference before the copy is used, so the copy has to hold
    // whatever it needs by itself.
    first->release();
    copy->show();
    copy->release();
}

namespace {

// A memory stream of the bytes with the file type of that extension.
FMemoryStream* streamOf(const std::string& bytes, const char16* extension) {
    auto* stream = new FMemoryStream;
    fillStream(*stream, bytes);
    stream->setFileType(FFileType(u"", u"", extension, extension));
    return stream;
}

// The hot spots of the images the walk offers, in order.
std::vector<int32> offeredHotX(FStream* stream, bool& accepted) {
    std::vector<int32> hot;
    accepted = UCursor::readCursorFile(stream, [&hot](const plat::MonoCursor& image) {
        hot.push_back(image.hotX);
        // Refusing every image keeps the walk going to the end, so the list shows all it offers
        // and the walk itself reports false.
        return false;
    });
    return hot;
}

} // namespace

TEST(UCursor, cursorFilesAreReadOnlyWithTheirTypeAndOnlyForTheirOneBitImages) {
    // The third value is the hot spot x, different for each image, so the offered lists name the
    // images: 3 is big, 20 is later. The fifth is the bits per pixel, where 32 makes the walk pass
    // over an entry.
    const CursorFileImage small{16, 16, 16, 0, 1, 40, 1};
    const CursorFileImage big{32, 32, 3, 7, 1, 40, 2};
    const CursorFileImage colour{32, 32, 9, 0, 32, 40, 3};
    const CursorFileImage pastEnd{32, 32, 11, 0, 1, 40, 4, 1u << 24};
    const CursorFileImage later{32, 32, 20, 0, 1, 40, 5};
    struct Case {
        const char* name;
        std::string bytes;
        const char16* extension;
        std::vector<int32> offered; // hot spot x of each image offered
    };
    // A single unusable entry is skipped and the walk goes on to the next, while a wrong file type
    // or header leaves nothing offered. The last cut keeps the 6-byte header, the 16-byte entry
    // and 100 bytes of the image, too few for its planes.
    const Case cases[] = {
        {"16 x 16 and 32 x 32: the second", cursorFileBytes({small, big}), u"cur", {3}},
        {"another file type", cursorFileBytes({big}), u"png", {}},
        {"a colour entry skipped", cursorFileBytes({colour, later}), u"cur", {20}},
        {"colour only", cursorFileBytes({colour}), u"cur", {}},
        {"an offset past the end skipped", cursorFileBytes({pastEnd, later}), u"cur", {20}},
        {"reserved 1", cursorFileBytes({big}, 1), u"cur", {}},
        {"an icon", cursorFileBytes({big}, 0, 1), u"cur", {}},
        {"cut in the header", cursorFileBytes({big}).substr(0, 3), u"cur", {}},
        {"cut in the image", cursorFileBytes({big}).substr(0, 6 + 16 + 100), u"cur", {}},
        {"empty", std::string(), u"cur", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMemoryStream* stream = streamOf(c.bytes, c.extension);
        // Starts as true so that the check below proves the walk set it to false.
        bool accepted = true;
        EXPECT_EQ(offeredHotX(stream, accepted), c.offered);
        EXPECT_FALSE(accepted);
        // Headless no image becomes a cursor: null, whatever the file.
        EXPECT_EQ(UCursor::loadCursorFile(stream), nullptr);
        stream->release();
    }
    EXPECT_EQ(UCursor::loadCursorFile(nullptr), nullptr);
    EXPECT_TRUE(UCursor::cursorFileType().matches(FFileType(u"", u"", u"cur")));
    EXPECT_EQ(UCursor::cursorFileType().getTypeCode(), FFileType::makeTypeCode(u"curs"));
}

TEST(UCursor, theWalkHandsOverThePlanesTopDownAndStopsAtTheTakenImage) {
    const CursorFileImage first{32, 32, 1, 2, 1, 40, 6};
    const CursorFileImage second{32, 32, 3, 4, 1, 40, 7};
    FMemoryStream* stream = streamOf(cursorFileBytes({first, second}), u"cur");
    int32 calls = 0;
    std::vector<uint8> andPlane, xorPlane;
    EXPECT_TRUE(UCursor::readCursorFile(stream, [&](const plat::MonoCursor& image) {
        ++calls;
        andPlane.assign(image.andPlane, image.andPlane + plat::kMonoCursorPlaneBytes);
        xorPlane.assign(image.xorPlane, image.xorPlane + plat::kMonoCursorPlaneBytes);
        EXPECT_EQ(image.hotY, 2);
        // Taking the first image ends the walk: calls stays 1 although a second image follows.
        return true;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(andPlane, cursorFilePlane(first, true));
    EXPECT_EQ(xorPlane, cursorFilePlane(first, false));
    stream->release();
}

TEST(UCursor, bitmapsWithoutPixelsOrTooLargeGiveNoCursor) {
    EXPECT_EQ(UCursor::createFromBitmap(nullptr, UPoint(0, 0)), nullptr);
    EXPECT_EQ(PlatformCursor::createFromPixels(300, 1, nullptr, 0, 0), nullptr);
    // Exactly the 257 pixels a 257 x 1 image needs, so missing data cannot explain the null.
    const std::vector<uint32> pixels(257, 0xFF000000u);
    EXPECT_EQ(PlatformCursor::createFromPixels(257, 1, pixels.data(), 0, 0), nullptr);
}
