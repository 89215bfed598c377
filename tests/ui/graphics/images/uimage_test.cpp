// Image views: the size an image view takes from its bitmap, the frame list, the bound value
// choosing the bitmap or the frame once the deferred change arrives, the mouse messages handed to
// a target, and the unscaled draw of the part of the bitmap under the update rect, in pieces and
// in pixels through the "GDI+" back end.
#include "sequencer/ui/graphics/images/uimage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapresource.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/images/uanimatedimage.h"
#include "sequencer/ui/graphics/images/urepeatedimage.h"
#include "sequencer/ui/graphics/images/uscaledimage.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/values/graphic/ubitmapvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/images/imageviewfixture.h"
#include "tests/ui/graphics/piecerecorder.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ImagePieces = std::vector<std::string>;

// Writes the messages it is handed as "id x,y" with the view it names.
class MessageTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        std::string line = message->getID();
        // The position is left out of the line when the message carries none.
        if (auto* where = static_cast<UPoint*>(message->getObject(UImage::kWhereAttribute)))
            line += " " + std::to_string(where->x) + "," + std::to_string(where->y);
        lines.push_back(line);
        views.push_back(message->getObject(UImage::kViewAttribute));
        return 1;
    }
    std::vector<std::string> lines;
    // Bare pointers without a reference, kept only to be compared with the sending view.
    std::vector<CmObject*> views;
};

// Holds three frames that differ in width (4, 5 and 6) and colour, each with one reference of the
// fixture's own. A count of 1 therefore means that no view holds the frame. The skin adds
// "picture", 40 x 20, whose pixels tell their position.
class UImageTest : public ImageViewTest {
protected:
    void SetUp() override {
        ImageViewTest::SetUp();
        for (int32 i = 0; i < 3; ++i) {
            frames[i] = makeFilledBitmap(4 + i, 2, 0xFF000000u | uint32(i + 1));
        }
        // The chained release drops the creation reference and leaves the skin as the holder.
        addSkinBitmap(u"picture", makeBitmap(40, 20, positionColour))->release();
    }
    void TearDown() override {
        for (UBitmap* b : frames) b->release();
        ImageViewTest::TearDown();
    }
    void addFrames(UImage& view) {
        for (UBitmap* b : frames) view.addFrame(b);
    }
    UBitmap* frames[3] = {};
};

} // namespace

TEST_F(UImageTest, anEmptyRectTakesTheBitmapsSize) {
    struct Case {
        const char* name;
        FRect rect;
        bool withBitmap;
        FRect frame;
    };
    // Width and height are filled in separately, each only when it is 0, and the origin stays: {5,
    // 6, 5, 6} becomes 5 + 40 = 45 and 6 + 20 = 26, while {0, 0, 100, 0} keeps its 100 and gains
    // only the 20.
    const Case cases[] = {
        {"empty rect", {0, 0, 0, 0}, true, {0, 0, 40, 20}},
        {"empty rect moved", {5, 6, 5, 6}, true, {5, 6, 45, 26}},
        {"only the height missing", {0, 0, 100, 0}, true, {0, 0, 100, 20}},
        {"a rect of its own", {0, 0, 100, 50}, true, {0, 0, 100, 50}},
        {"no bitmap", {0, 0, 0, 0}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        UImage view(URect(c.rect), c.withBitmap ? skinBitmap("picture") : nullptr);
        EXPECT_EQ(view.getFrameRect().rect, c.frame) << c.name;
        EXPECT_EQ(view.getClientWidth(), c.frame.getWidth()) << c.name;
        EXPECT_EQ(view.getBitmap(), c.withBitmap ? skinBitmap("picture") : nullptr) << c.name;
        EXPECT_EQ(view.countFrames(), c.withBitmap ? 1 : 0) << c.name;
    }
}

// Follows one view's list through selecting, removing, appending, cloning and clearing. Each block
// starts from the list the one before left behind, so their order matters.
TEST_F(UImageTest, framesAreShownByIndexAndHeldWhileListed) {
    UImage view;
    EXPECT_FALSE(view.addFrame(nullptr));
    addFrames(view);
    EXPECT_EQ(view.getBitmap(), frames[0]) << "the first frame added is shown";
    // One reference is the fixture's, the other the view's.
    EXPECT_EQ(frames[1]->getRefCount(), 2);

    struct Step {
        const char* name;
        int16 select;
        UBitmap* shown;
    };
    const Step steps[] = {
        {"frame 2", 2, frames[2]}, {"frame 1", 1, frames[1]}, {"outside the list", 7, nullptr},
        {"negative", -1, nullptr}, {"frame 0", 0, frames[0]},
    };
    for (const Step& s : steps) {
        // The answer is true even for 7 and -1, so it does not tell whether the index was in the
        // list; a null bitmap does.
        EXPECT_TRUE(view.selectFrame(s.select)) << s.name;
        EXPECT_EQ(view.getBitmap(), s.shown) << s.name;
    }

    // Removing the bitmap shown leaves the other frames and shows nothing.
    view.selectFrame(1);
    // Takes frame 1 out of the list 0, 1, 2. The rest closes up, so index 1 now finds frames[2],
    // and no other frame moves into view.
    view.setBitmap(nullptr);
    EXPECT_EQ(view.getBitmap(), nullptr);
    EXPECT_EQ(view.countFrames(), 2);
    EXPECT_EQ(view.getFrame(1), frames[2]);
    EXPECT_EQ(frames[1]->getRefCount(), 1);
    // A new bitmap is appended and shown.
    view.setBitmap(frames[1]);
    // The list now reads 0, 2, 1: the bitmap that came back stands at the end, not at its old
    // index.
    EXPECT_EQ(view.getFrame(2), frames[1]);
    EXPECT_EQ(view.getBitmap(), frames[1]);

    {
        UImage* copy = static_cast<UImage*>(view.clone());
        EXPECT_EQ(copy->countFrames(), 3);
        EXPECT_EQ(copy->getBitmap(), frames[1]);
        // The copy lists the same bitmap objects instead of duplicating them: fixture, view and
        // copy hold one reference each.
        EXPECT_EQ(frames[1]->getRefCount(), 3);
        copy->release();
    }
    view.removeAllFrames();
    EXPECT_EQ(view.countFrames(), 0);
    EXPECT_EQ(view.getBitmap(), nullptr);
    for (UBitmap* b : frames) EXPECT_EQ(b->getRefCount(), 1);
}

// Builds the list from a first resource id and a count, so 300 and 3 give the ids 300, 301 and
// 302. Unlike the constructor that takes a bitmap, this one leaves an empty rect empty.
TEST_F(UImageTest, resourceFramesAreNumberedFromTheFirst) {
    UImage view(URect(FRect(0, 0, 0, 0)), 300, 3, nullptr);
    ASSERT_EQ(view.countFrames(), 3);
    EXPECT_EQ(view.getBitmap(), view.getFrame(0));
    EXPECT_EQ(view.getFrameRect().rect, FRect(0, 0, 0, 0)) << "the rect is kept as given";
    for (int32 i = 0; i < 3; ++i) {
        auto* frame = static_cast<UBitmapResource*>(view.getFrame(i));
        // Checks the type before the id is read, since the cast above does not.
        ASSERT_TRUE(frame->isTypeOf("UBitmapResource"));
        EXPECT_EQ(frame->getResource().id, 300 + i) << i;
    }
    UImage empty;
    empty.addResourceFrame(42, nullptr);
    ASSERT_EQ(empty.countFrames(), 1);
    EXPECT_EQ(empty.getBitmap(), empty.getFrame(0)) << "the first frame added is shown";
}

// Binds an integer to a view with three frames and follows it through binding, a later change and
// unbinding. Neither the binding nor a new value acts until the queued changes are delivered.
TEST_F(UImageTest, aBoundIntegerChoosesTheFrameOnceTheChangeArrives) {
    struct Case {
        int32 value;
        int32 frame; // -1: nothing shown
    };
    // Values beyond the frame indexes show nothing, not the frame of their low 16 bits.
    const Case cases[] = {{2, 2}, {0, 0}, {7, -1}, {1, 1}, {65538, -1}, {-65535, -1}};
    // 65538 is 65536 + 2 and would end up as 2 in the int16 that selectFrame takes; -65535 would
    // end up as 1. The range check therefore has to come before the value is narrowed.
    for (const Case& c : cases) {
        UImage view;
        addFrames(view);
        // The range must take in every value of the table, 65538 and -65535 included.
        auto* value = new UIntValue(-100000, 100000);
        value->setValue(c.value);
        // Clears the change queued by setValue, so the delivery further down tests the binding
        // alone.
        deliverChanges();
        view.setValue(value);
        EXPECT_EQ(view.getBitmap(), frames[0]) << c.value << ": nothing before the deferred change";
        deliverChanges();
        EXPECT_EQ(view.getBitmap(), c.frame < 0 ? nullptr : frames[c.frame]) << c.value;
        // Later changes follow.
        value->setValue(1);
        deliverChanges();
        EXPECT_EQ(view.getBitmap(), frames[1]) << c.value;
        view.setValue(nullptr);
        EXPECT_EQ(value->getRefCount(), 1);
        // Frame 2 exists, so a view that still listened would switch to it.
        value->setValue(2);
        deliverChanges();
        EXPECT_EQ(view.getBitmap(), frames[1]) << c.value << ": unbound";
        value->release();
    }
}

// A bitmap value replaces the frames instead of choosing among them. Binding it acts at once,
// unlike an integer, which is why the three frames are gone before anything is delivered; its
// later changes do wait for delivery.
TEST_F(UImageTest, aBoundBitmapValueSuppliesTheOnlyFrame) {
    UImage view;
    addFrames(view);
    auto* value = new UBitmapValue;
    view.setValue(value);
    EXPECT_EQ(view.countFrames(), 0) << "a value without bitmap empties the frames";
    EXPECT_EQ(view.getBitmap(), nullptr);
    value->setBitmap(frames[2]);
    deliverChanges();
    EXPECT_EQ(view.countFrames(), 1);
    EXPECT_EQ(view.getBitmap(), frames[2]);
    value->setBitmap(nullptr);
    deliverChanges();
    EXPECT_EQ(view.getBitmap(), nullptr);
    view.setValue(nullptr);
    value->release();
}

// Reaches the same end, nothing shown, in three ways. Each must also invalidate the window, or the
// old picture would stay on the screen.
TEST_F(UImageTest, aShownBitmapThatGoesIsRedrawnAway) {
    struct Case {
        const char* name;
        std::function<void(UImage&, UBitmapValue&)> change;
    };
    const Case cases[] = {
        {"every frame removed", [](UImage& view, UBitmapValue&) { view.removeAllFrames(); }},
        {"the bound value's bitmap removed",
         [](UImage&, UBitmapValue& value) {
             value.setBitmap(nullptr);
             // The value's change is deferred, so this case has to deliver it itself before the
             // checks run.
             deliverChanges();
         }},
        {"the shown bitmap removed", [](UImage& view, UBitmapValue&) { view.setBitmap(nullptr); }},
    };
    for (const Case& c : cases) {
        auto* window = new TestWindow(FRect(0, 0, 100, 100));
        ASSERT_TRUE(window->open());
        // The window takes over this reference, so the view goes with the window at the end of the
        // case.
        auto* view = new UImage(URect(FRect(10, 10, 30, 20)), nullptr);
        window->addSubView(view);
        auto* value = new UBitmapValue;
        value->setBitmap(frames[1]);
        view->setValue(value);
        deliverChanges();
        ASSERT_EQ(view->getBitmap(), frames[1]) << c.name;
        // Showing the bitmap may have invalidated the window already; clearing the record leaves
        // only what the change causes.
        window->invalidated.clear();
        c.change(*view, *value);
        EXPECT_EQ(view->getBitmap(), nullptr) << c.name;
        EXPECT_FALSE(window->invalidated.empty()) << c.name;
        // The view outlives the test's reference to the value, so it is unbound first.
        view->setValue(nullptr);
        value->release();
        window->release();
    }
}

// The target decides whether the view asks for mouse moves. onMouseMove answers true with or
// without one, so its result does not tell whether a message was sent.
TEST_F(UImageTest, mouseEventsReachTheTargetAsMessages) {
    UImage view(URect(FRect(0, 0, 10, 10)), nullptr);
    EXPECT_FALSE(view.wantsMouseMoves());
    EXPECT_TRUE(view.onMouseMove(UPoint(1, 1)));
    auto* target = new MessageTarget;
    view.setMessageTarget(target);
    EXPECT_TRUE(view.wantsMouseMoves());
    view.onMouseDown(UPoint(3, 4));
    EXPECT_TRUE(view.onMouseMove(UPoint(5, 6)));
    view.onMouseUp(UPoint(7, 8));
    EXPECT_EQ(target->lines, (std::vector<std::string>{"MouseDown 3,4", "MouseMove 5,6", "MouseUp 7,8"}));
    for (CmObject* v : target->views) EXPECT_EQ(v, &view);
    // Detaching comes before the release, because the view on the stack lives longer than the
    // target. The click that follows must leave the list at three lines.
    view.setMessageTarget(nullptr);
    view.onMouseDown(UPoint(1, 1));
    EXPECT_EQ(target->lines.size(), 3u);
    target->release();
}

// A piece reads "source -> destination". The bitmap sits unscaled at the view's origin, so both
// rects are the same: the update cut to 0,0,40,20. For {30, 10, 60, 40} that is 30,10,40,20; an
// update that misses the bitmap gives no piece at all.
TEST_F(UImageTest, drawsThePartOfTheBitmapUnderTheUpdateUnscaled) {
    struct Case {
        const char* name;
        FRect update;
        ImagePieces pieces;
    };
    // A 40 x 20 bitmap in a 100 x 50 view.
    const Case cases[] = {
        {"the whole view", {0, 0, 100, 50}, {"0,0,40,20 -> 0,0,40,20"}},
        {"inside the bitmap", {5, 6, 15, 16}, {"5,6,15,16 -> 5,6,15,16"}},
        {"across its corner", {30, 10, 60, 40}, {"30,10,40,20 -> 30,10,40,20"}},
        {"beside the bitmap", {50, 0, 100, 50}, {}},
        {"below the bitmap", {0, 30, 40, 50}, {}},
    };
    UImage view(URect(FRect(0, 0, 100, 50)), skinBitmap("picture"));
    for (const Case& c : cases) EXPECT_EQ(piecesOf(view, c.update), c.pieces) << c.name;

    view.setDrawMode(UBitmap::kDisabled);
    // The recorder adds the draw mode to the piece here; the pieces above, drawn in the view's
    // initial mode, carry none.
    EXPECT_EQ(piecesOf(view, FRect(0, 0, 10, 10)), (ImagePieces{"0,0,10,10 -> 0,0,10,10 mode 5"}));
    // Starts as true so that the check below fails unless the draw reports false.
    bool drew = true;
    UImage empty(URect(FRect(0, 0, 10, 10)), nullptr);
    EXPECT_TRUE(piecesOf(empty, FRect(0, 0, 10, 10), &drew).empty());
    EXPECT_FALSE(drew) << "without a bitmap nothing draws";
}

// Probes both sides of the edge: (39, 19) is the bitmap's last pixel, (40, 0) and (0, 20) are the
// first ones past it. The 0 expected there is the transparent black that drawnInto fills the
// target with.
TEST_F(UImageTest, theBitmapsPixelsLandAtTheTopLeftAndTheRestStaysUndrawn) {
    UImage view(URect(FRect(0, 0, 50, 30)), skinBitmap("picture"));
    UBitmap* drawn = drawnInto(view);
    struct Probe {
        int32 x, y;
        uint32 colour;
    };
    const Probe probes[] = {
        {0, 0, positionColour(0, 0)},
        {39, 19, positionColour(39, 19)},
        {17, 3, positionColour(17, 3)},
        {40, 0, 0},
        {0, 20, 0},
        {49, 29, 0},
    };
    for (const Probe& p : probes) EXPECT_EQ(pixelAt(drawn, p.x, p.y), p.colour) << p.x << "," << p.y;
    drawn->release();
}

// Needs neither skin nor back end, so it runs without the fixture.
TEST(UImage, isRegisteredAsAView) {
    EXPECT_STREQ(UImage::metaClass.getClassName(), "UImage");
    EXPECT_TRUE(UImage().isTypeOf("UView"));
}

namespace {

// The skin of the style tests: "tile" 10 x 5, "frame" 9 x 9, "strip" a film strip of four 4 x 4
// frames.
class ImageStyleTest : public ImageViewTest {
protected:
    void SetUp() override {
        ImageViewTest::SetUp();
        addSkinBitmap(u"tile", makeBitmap(10, 5, positionColour))->release();
        addSkinBitmap(u"frame", makeBitmap(9, 9, positionColour))->release();
        UBitmap* image = makeBitmap(4, 16, positionColour);
        // Stored as a film strip under its name, so the animate styles get frames to play, while
        // other styles draw from the same object as a plain bitmap.
        auto* strip = new UFilmStrip(image, 4, UFilmStrip::kVertical, 40, 0);
        image->release();
        addSkinBitmap(u"strip", strip)->release();
    }
};

} // namespace

// Creates a view for each style, then checks its class and the pieces it draws. Expected pieces
// are written out where they can be worked out by hand; for the tiled margin and border styles
// they come from calling the device directly.
TEST_F(ImageStyleTest, theStyleChoosesTheViewAndEveryViewDrawsItsBitmap) {
    using Fill = std::function<void(UDrawDevice&, UBitmap*, const URect& view, const URect& margins)>;
    struct Case {
        const char* name;
        int32 style;
        const char8* bitmap;
        FRect margins;
        const char8* className;
        // Drawn into a 25 x 12 view for its whole frame: these pieces, or those of the fill.
        ImagePieces pieces;
        // Left empty when the pieces are listed; when set, it takes their place.
        Fill fill;
    };
    // Draws straight to a recorder with the rects the view ought to pass. Comparing the two proves
    // the view's arguments, not how the device tiles.
    const Fill tiledMargins = [](UDrawDevice& d, UBitmap* b, const URect& v, const URect& m) {
        d.drawBitmapTiledMargins(b, v, v, m);
    };
    const Fill tiledBorder = [](UDrawDevice& d, UBitmap* b, const URect& v, const URect& m) {
        d.drawBitmapTiledBorder(b, v, v, m);
    };
    // A width of 25 holds two whole tiles and a cut one of 5. The source is 12 high although the
    // tile has only 5 rows, as repeating across does not repeat down; the rows past the tile stay
    // undrawn.
    const ImagePieces across = {"0,0,10,12 -> 0,0,10,12", "0,0,10,12 -> 10,0,20,12",
                                "0,0,5,12 -> 20,0,25,12"};
    // With margins 3 and 2, hrepeatmargin repeats source columns 3 to 8 over the 25 - 3 - 2 = 20
    // between them, four whole copies. With 2 and 1, vrepeatmargin has 12 - 2 - 1 = 9 rows for a
    // middle 2 high: four copies and one cut to a single row. Keepaspect centres the 10 x 5 tile
    // at (25 - 10) / 2 = 7 and (12 - 5) / 2 = 3, rounded down. Combinations without a class of
    // their own, such as 0x3, 0x12 and 0x2A, fall back to UImage.
    const Case cases[] = {
        {"plain", 0, "tile", {}, "UImage", {"0,0,10,5 -> 0,0,10,5"}, {}},
        {"scale", 0x1, "tile", {}, "UScaledImage", {"0,0,10,5 -> 0,0,25,12"}, {}},
        {"scale and keepaspect: centred, as it fits", 0x10001, "tile", {}, "UScaledImage", {"at 7,3"}, {}},
        {"scale and hrepeat", 0x3, "tile", {}, "UImage", {"0,0,10,5 -> 0,0,10,5"}, {}},
        {"hrepeat", 0x2, "tile", {}, "URepeatedImage", across, {}},
        {"vrepeat",
         0x4,
         "tile",
         {},
         "URepeatedImage",
         {"0,0,25,5 -> 0,0,25,5", "0,0,25,5 -> 0,5,25,10", "0,0,25,2 -> 0,10,25,12"},
         {}},
        {"both repeats",
         0x6,
         "tile",
         {},
         "URepeatedImage",
         {"0,0,10,5 -> 0,0,10,5", "0,0,10,5 -> 10,0,20,5", "0,0,5,5 -> 20,0,25,5", "0,0,10,5 -> 0,5,10,10",
          "0,0,10,5 -> 10,5,20,10", "0,0,5,5 -> 20,5,25,10", "0,0,10,2 -> 0,10,10,12",
          "0,0,10,2 -> 10,10,20,12", "0,0,5,2 -> 20,10,25,12"},
         {}},
        {"hrepeatmargin",
         0x8,
         "tile",
         {3, 0, 2, 0},
         "URepeatedHorizontalMarginImage",
         {"0,0,3,5 -> 0,0,3,5", "3,0,8,5 -> 3,0,8,5", "3,0,8,5 -> 8,0,13,5", "3,0,8,5 -> 13,0,18,5",
          "3,0,8,5 -> 18,0,23,5", "8,0,10,5 -> 23,0,25,5"},
         {}},
        {"vrepeatmargin",
         0x10,
         "tile",
         {0, 2, 0, 1},
         "URepeatedVerticalMarginImage",
         {"0,0,10,2 -> 0,0,10,2", "0,2,10,4 -> 0,2,10,4", "0,2,10,4 -> 0,4,10,6", "0,2,10,4 -> 0,6,10,8",
          "0,2,10,4 -> 0,8,10,10", "0,2,10,3 -> 0,10,10,11", "0,4,10,5 -> 0,11,10,12"},
         {}},
        {"animate: the animation draws its frame",
         0x28,
         "strip",
         {},
         "UAnimatedImage",
         {"0,0,4,4 -> 0,0,4,4"},
         {}},
        {"animate and scale", 0x29, "strip", {}, "UAnimatedImage", {"0,0,4,4 -> 0,0,4,4"}, {}},
        {"animate and hrepeat: the strip as a plain bitmap",
         0x2A,
         "strip",
         {},
         "UImage",
         {"0,0,4,4 -> 0,0,4,4"},
         {}},
        {"tiledmargin", 0x80, "frame", {3, 3, 3, 3}, "UTiledMarginImage", {}, tiledMargins},
        {"tiledmargin and scale: sections stretched between unscaled corners",
         0x81,
         "frame",
         {3, 3, 3, 3},
         "UScaledMarginImage",
         {"0,0,3,3 -> 0,0,3,3", "0,0,3,3 -> 3,0,22,3", "6,0,9,3 -> 22,0,25,3", "0,0,3,3 -> 0,3,3,9",
          "0,0,3,3 -> 3,3,22,9", "0,0,3,3 -> 22,3,25,9", "0,6,3,9 -> 0,9,3,12", "0,0,3,3 -> 3,9,22,12",
          "6,6,9,9 -> 22,9,25,12"},
         {}},
        {"tiledborder", 0x100, "frame", {3, 3, 3, 3}, "UTiledBorderImage", {}, tiledBorder},
        {"hcachescale: scaled to 32 x 5 and repeated",
         0x200,
         "tile",
         {},
         "USnapScaledImage",
         {"0,0,25,12 -> 0,0,25,12"},
         {}},
        {"vcachescale: scaled to 10 x 32 and repeated", 0x400, "tile", {}, "USnapScaledImage", across, {}},
        {"no class of its own", 0x12, "tile", {}, "UImage", {"0,0,10,5 -> 0,0,10,5"}, {}},
    };
    const URect whole(FRect(0, 0, 25, 12));
    for (const Case& c : cases) {
        UBitmap* bitmap = skinBitmap(c.bitmap);
        UImage* view = UImage::create(whole, bitmap, c.style, URect(c.margins));
        EXPECT_STREQ(view->getClassName(), c.className) << c.name;
        ImagePieces expected = c.pieces;
        if (c.fill) {
            PieceRecorder direct;
            c.fill(direct, bitmap, whole, URect(c.margins));
            expected = direct.pieces;
            // Without this, a fill that draws nothing would match a view that draws nothing.
            EXPECT_FALSE(expected.empty()) << c.name;
        }
        bool drew = false;
        EXPECT_EQ(piecesOf(*view, whole.rect, &drew), expected) << c.name;
        EXPECT_TRUE(drew) << c.name;
        // create hands out a reference that the caller must release.
        view->release();
    }
}

// Covers the styles with a null bitmap and margins of 3, so a view that computes sections or tiles
// from the bitmap's size has to notice first that there is none.
TEST_F(ImageStyleTest, withoutABitmapNoStyleDraws) {
    const int32 styles[] = {0, 0x1, 0x10001, 0x2, 0x6, 0x8, 0x10, 0x28, 0x80, 0x81, 0x100, 0x200, 0x400};
    for (int32 style : styles) {
        UImage* view = UImage::create(URect(FRect(0, 0, 25, 12)), nullptr, style, URect(FRect(3, 3, 3, 3)));
        bool drew = true;
        EXPECT_TRUE(piecesOf(*view, FRect(0, 0, 25, 12), &drew).empty()) << style;
        EXPECT_FALSE(drew) << style;
        view->release();
    }
}

TEST_F(ImageStyleTest, theFramesOwnMembersFollowTheStyle) {
    struct Case {
        const char* name;
        int32 style;
        FRect margins, kept;
    };
    // The 18 replaces the margins only when all four are 0: a single 4 is enough to keep {0, 0, 4,
    // 0} with its zeros. The repeated margin style has no such default.
    const Case cases[] = {
        {"tiled margins of 0 take 18", 0x80, {0, 0, 0, 0}, {18, 18, 18, 18}},
        {"tiled margins kept", 0x80, {0, 0, 4, 0}, {0, 0, 4, 0}},
        {"tiled border margins of 0 take 18", 0x100, {0, 0, 0, 0}, {18, 18, 18, 18}},
        {"stretched margins of 0 take 18", 0x81, {0, 0, 0, 0}, {18, 18, 18, 18}},
        {"repeated margins of 0 stay", 0x8, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        UImage* view =
            UImage::create(URect(FRect(0, 0, 40, 40)), skinBitmap("frame"), c.style, URect(c.margins));
        FRect kept;
        // The margin classes each offer their own getMargins, so the casts find the one that
        // create chose.
        if (auto* v = dynamic_cast<UTiledMarginImage*>(view)) kept = v->getMargins().rect;
        if (auto* v = dynamic_cast<UTiledBorderImage*>(view)) kept = v->getMargins().rect;
        if (auto* v = dynamic_cast<UScaledMarginImage*>(view)) kept = v->getMargins().rect;
        if (auto* v = dynamic_cast<URepeatedHorizontalMarginImage*>(view)) kept = v->getMargins().rect;
        EXPECT_EQ(kept, c.kept) << c.name;
        view->release();
    }

    auto* scaled = static_cast<UScaledImage*>(UImage::create(URect(), skinBitmap("tile"), 0x10001, URect()));
    // Bit 0x1 has done its work once it has chosen the class; 0x10000 still has to steer the
    // drawing.
    EXPECT_EQ(scaled->getStyle(), 0x10000) << "only the bits above the low 16 stay";
    scaled->release();
    auto* once = static_cast<UAnimatedImage*>(UImage::create(URect(), skinBitmap("strip"), 0x28, URect()));
    // Bit 0x1 means scale for a still image, but auto-start once the animate bits 0x28 are set.
    auto* auto_ = static_cast<UAnimatedImage*>(UImage::create(URect(), skinBitmap("strip"), 0x29, URect()));
    EXPECT_FALSE(once->isAutoStart());
    EXPECT_TRUE(auto_->isAutoStart());
    ASSERT_NE(auto_->getAnimation(), nullptr);
    // create takes no play mode, so the one checked here is its own choice for every animated
    // view.
    EXPECT_EQ(auto_->getAnimation()->getMode() & UFilmStripAnimation::kRepeatMask, 1) << "play mode 17";
    once->release();
    auto_->release();
}

// Checks in real pixels what the piece test checks as rects. Each probe names a view pixel and the
// bitmap pixel due there: for hrepeat, x = 23 lies 3 into the third tile. For hrepeatmargin, x = 9
// lies 1 into the copy that starts at 8, so it shows column 3 + 1 = 4. For tiledmargin, x = 7
// gives (7 - 3) % 3 = 1 and so column 4 again, while tiledborder leaves the centre at (7, 7)
// undrawn.
TEST_F(ImageStyleTest, theUnscaledStylesPutEachBitmapPixelWhereTheirPiecesSay) {
    struct Probe {
        int32 x, y;   // in the view
        int32 sx, sy; // the bitmap pixel seen there; -1: undrawn
    };
    struct Case {
        const char* name;
        int32 style;
        const char8* bitmap;
        FRect margins;
        std::vector<Probe> probes;
    };
    // 25 x 12 views; "tile" is 10 x 5, "frame" 9 x 9.
    const Case cases[] = {
        {"plain", 0, "tile", {}, {{0, 0, 0, 0}, {9, 4, 9, 4}, {10, 0, -1, -1}, {0, 5, -1, -1}}},
        {"hrepeat", 0x2, "tile", {}, {{12, 2, 2, 2}, {23, 4, 3, 4}, {3, 7, -1, -1}}},
        {"vrepeat", 0x4, "tile", {}, {{3, 7, 3, 2}, {9, 11, 9, 1}, {12, 0, -1, -1}}},
        {"both repeats", 0x6, "tile", {}, {{12, 7, 2, 2}, {24, 11, 4, 1}}},
        {"hrepeatmargin",
         0x8,
         "tile",
         {3, 0, 2, 0},
         {{1, 1, 1, 1}, {9, 1, 4, 1}, {24, 1, 9, 1}, {23, 4, 8, 4}}},
        {"tiledmargin",
         0x80,
         "frame",
         {3, 3, 3, 3},
         {{0, 0, 0, 0}, {24, 0, 8, 0}, {24, 11, 8, 8}, {0, 11, 0, 8}, {7, 1, 4, 1}, {7, 7, 4, 4}}},
        {"tiledborder", 0x100, "frame", {3, 3, 3, 3}, {{24, 11, 8, 8}, {7, 1, 4, 1}, {7, 7, -1, -1}}},
    };
    for (const Case& c : cases) {
        UImage* view =
            UImage::create(URect(FRect(0, 0, 25, 12)), skinBitmap(c.bitmap), c.style, URect(c.margins));
        // A new bitmap for each case, so nothing drawn by an earlier style can satisfy a probe.
        UBitmap* drawn = drawnInto(*view);
        for (const Probe& p : c.probes)
            EXPECT_EQ(pixelAt(drawn, p.x, p.y), p.sx < 0 ? 0u : positionColour(p.sx, p.sy))
                << c.name << " at " << p.x << "," << p.y;
        drawn->release();
        view->release();
    }
}
