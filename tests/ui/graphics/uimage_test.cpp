// Image views: the size an image view takes from its bitmap, the frame list, the bound value
// choosing the bitmap or the frame once the deferred change arrives, the mouse messages handed to
// a target, and the unscaled draw of the part of the bitmap under the update rect, in pieces and
// in pixels through the "GDI+" back end.
#include "sequencer/ui/graphics/uimage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/ubitmap.h"
#include "sequencer/ui/values/ubitmapvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/imageviewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Writes the messages it is handed as "id x,y" with the view it names.
class MessageTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        std::string line = message->getID();
        // The position is optional, but the view is recorded for each message, even when it is
        // null, so both lists keep the same length.
        if (auto* where = static_cast<UPoint*>(message->getObject("Where")))
            line += " " + std::to_string(where->x) + "," + std::to_string(where->y);
        lines.push_back(line);
        views.push_back(message->getObject("View"));
        return 1;
    }
    std::vector<std::string> lines;
    std::vector<CmObject*> views;
};

class UImageTest : public ImageViewTest {
protected:
    void SetUp() override {
        ImageViewTest::SetUp();
        // Width and colour both depend on the index (frame 0 is 4 wide, frame 2 is 6), so no two
        // frames are alike. The fixture keeps one reference to each until TearDown, and the
        // reference counts in the tests start from that 1.
        for (int32 i = 0; i < 3; ++i) {
            frames[i] = makeFilledBitmap(4 + i, 2, 0xFF000000u | uint32(i + 1));
        }
        // The reference is given back at once because the skin keeps the bitmap; the tests fetch
        // it again by name.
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
    // Width and height are filled in separately, starting from the rect's own corner: {5, 6, 5, 6}
    // becomes 5 + 40 = 45 on the right and 6 + 20 = 26 at the bottom, while {0, 0, 100, 0} keeps
    // its width of 100 and takes just the height of 20.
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
        // A bitmap given to the constructor goes into the frame list like one added later.
        EXPECT_EQ(view.countFrames(), c.withBitmap ? 1 : 0) << c.name;
    }
}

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
    // An index outside the list still reports success and shows nothing. The list itself survives
    // this, as the return to frame 0 at the end proves.
    const Step steps[] = {
        {"frame 2", 2, frames[2]}, {"frame 1", 1, frames[1]}, {"outside the list", 7, nullptr},
        {"negative", -1, nullptr}, {"frame 0", 0, frames[0]},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(view.selectFrame(s.select)) << s.name;
        EXPECT_EQ(view.getBitmap(), s.shown) << s.name;
    }

    // Removing the bitmap shown leaves the other frames and shows nothing.
    view.selectFrame(1);
    view.setBitmap(nullptr);
    EXPECT_EQ(view.getBitmap(), nullptr);
    EXPECT_EQ(view.countFrames(), 2);
    // With frame 1 gone, frames[2] moves down from index 2 to 1, and the view has given back its
    // reference to the removed bitmap.
    EXPECT_EQ(view.getFrame(1), frames[2]);
    EXPECT_EQ(frames[1]->getRefCount(), 1);
    // A new bitmap is appended and shown.
    view.setBitmap(frames[1]);
    // The order is now frames 0, 2, 1: the bitmap comes back at the end, not at its old index.
    EXPECT_EQ(view.getFrame(2), frames[1]);
    EXPECT_EQ(view.getBitmap(), frames[1]);

    {
        UImage* copy = static_cast<UImage*>(view.clone());
        EXPECT_EQ(copy->countFrames(), 3);
        EXPECT_EQ(copy->getBitmap(), frames[1]);
        // The clone shares the bitmaps instead of duplicating them: fixture, view and clone hold
        // one reference each.
        EXPECT_EQ(frames[1]->getRefCount(), 3);
        copy->release();
    }
    view.removeAllFrames();
    EXPECT_EQ(view.countFrames(), 0);
    EXPECT_EQ(view.getBitmap(), nullptr);
    for (UBitmap* b : frames) EXPECT_EQ(b->getRefCount(), 1);
}

TEST_F(UImageTest, aBoundIntegerChoosesTheFrameOnceTheChangeArrives) {
    struct Case {
        int32 value;
        int32 frame; // -1: nothing shown
    };
    // The view has three frames, so 7 chooses none of them and leaves the view empty. The other
    // values are used directly as frame indices.
    const Case cases[] = {{2, 2}, {0, 0}, {7, -1}, {1, 1}};
    for (const Case& c : cases) {
        UImage view;
        addFrames(view);
        auto* value = new UIntValue(0, 10);
        value->setValue(c.value);
        // The value's own change is delivered before binding, so that whatever arrives after
        // setValue comes from the binding itself.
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
        // Unbinding gives back the view's reference and leaves the one from new, which the test
        // releases at the end of the round.
        EXPECT_EQ(value->getRefCount(), 1);
        value->setValue(2);
        deliverChanges();
        // The value now says 2, but the view keeps showing the frame chosen while it was bound.
        EXPECT_EQ(view.getBitmap(), frames[1]) << c.value << ": unbound";
        value->release();
    }
}

TEST_F(UImageTest, aBoundBitmapValueSuppliesTheOnlyFrame) {
    UImage view;
    addFrames(view);
    auto* value = new UBitmapValue;
    view.setValue(value);
    // No changes are delivered before this check: unlike a bound integer, a bound bitmap value
    // replaces the frames at once. Later changes of the value do wait for delivery.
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

TEST_F(UImageTest, mouseEventsReachTheTargetAsMessages) {
    UImage view(URect(FRect(0, 0, 10, 10)), nullptr);
    // Without a target the view asks for no mouse moves, yet a move that reaches it anyway is
    // still answered with true.
    EXPECT_FALSE(view.wantsMouseMoves());
    EXPECT_TRUE(view.onMouseMove(UPoint(1, 1)));
    auto* target = new MessageTarget;
    view.setMessageTarget(target);
    EXPECT_TRUE(view.wantsMouseMoves());
    view.onMouseDown(UPoint(3, 4));
    EXPECT_TRUE(view.onMouseMove(UPoint(5, 6)));
    view.onMouseUp(UPoint(7, 8));
    EXPECT_EQ(target->lines, (std::vector<std::string>{"MouseDown 3,4", "MouseMove 5,6", "MouseUp 7,8"}));
    // Each message names the view itself, so one target can serve several views and tell them
    // apart.
    for (CmObject* v : target->views) EXPECT_EQ(v, &view);
    view.setMessageTarget(nullptr);
    view.onMouseDown(UPoint(1, 1));
    // Still the three messages from before: the mouse down after the target was removed went
    // nowhere.
    EXPECT_EQ(target->lines.size(), 3u);
    target->release();
}

TEST_F(UImageTest, drawsThePartOfTheBitmapUnderTheUpdateUnscaled) {
    struct Case {
        const char* name;
        FRect update;
        // Each piece reads as source rect, then destination rect, both as left, top, right,
        // bottom. They are equal because the bitmap is drawn unscaled from the view's origin. The
        // source is the update cut to the bitmap: {30, 10, 60, 40} within 40 x 20 leaves {30, 10,
        // 40, 20}, and an update that misses the bitmap leaves no piece.
        Pieces pieces;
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
    EXPECT_EQ(piecesOf(view, FRect(0, 0, 10, 10)), (Pieces{"0,0,10,10 -> 0,0,10,10 mode 5"}));
    // Starts as true, so that the false checked below has to come from the draw call.
    bool drew = true;
    UImage empty(URect(FRect(0, 0, 10, 10)), nullptr);
    EXPECT_TRUE(piecesOf(empty, FRect(0, 0, 10, 10), &drew).empty());
    EXPECT_FALSE(drew) << "without a bitmap nothing draws";
}

TEST_F(UImageTest, theBitmapsPixelsLandAtTheTopLeftAndTheRestStaysUndrawn) {
    UImage view(URect(FRect(0, 0, 50, 30)), skinBitmap("picture"));
    UBitmap* drawn = drawnInto(view);
    struct Probe {
        int32 x, y;
        uint32 colour;
    };
    // The probes sit on both sides of the bitmap's edge: 39,19 is its last pixel, while 40,0 and
    // 0,20 are the first ones beyond it, where the 50 x 30 view leaves the target at 0.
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

TEST(UImage, isRegisteredAsAView) {
    EXPECT_STREQ(UImage::metaClass.getClassName(), "UImage");
    EXPECT_TRUE(UImage().isTypeOf("UView"));
}
