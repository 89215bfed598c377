// The scale of items of their own sizes and its zoom value: the square law both ways, the range,
// item starts and the item at a position with and without zoom, and the zoom edits relayed to the
// client as one bracket.
#include "sequencer/ui/controls/displays/uscale.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "tests/support/changerecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the edit messages it is handed and whether they name the zoom value and the scale.
class ZoomClient : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        // Builds one string per message, such as "BeginEdit value scale". A missing attribute
        // shortens the string, so a single comparison checks the id, both attributes and the order
        // of messages.
        seen.push_back(std::string(message->getID()) +
                       (message->getObject(UValue::kValueAttribute) ? " value" : "") +
                       (message->getObject(UScale::kScaleAttribute) ? " scale" : ""));
        return 1;
    }
    std::vector<std::string> seen;
};

// Records at each change of the scale whether it was a zoom change.
class ZoomWatcher : public FObject {
public:
    explicit ZoomWatcher(UScale* scale) : scale(scale) {}
    void update(FUnknown*, int32 message) override {
        // The zoom flag has to be read inside the notification, because the scale clears it once
        // the change has been delivered.
        heard.push_back(message == 1 && scale->isZoomChanged());
    }
    UScale* scale;
    std::vector<bool> heard;
};

} // namespace

TEST(Scale, dependentsTellAZoomChangeFromAListChange) {
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    UScale scale(1, 1, 100);
    ZoomWatcher watcher(&scale);
    scale.addDependent(&watcher);
    scale.getZoomValue()->setValue(4000);
    // The zoom value's change is deferred, so it is delivered by hand before the item is added.
    // The list change then arrives as a separate notification, without the zoom flag.
    UpdateHandler::instance(true)->deliverDeferedChanges(scale.getZoomValue());
    scale.addItem(12);
    EXPECT_EQ(watcher.heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(scale.isZoomChanged()) << "cleared once delivered";
    // The watcher was declared after the scale and is destroyed before it, so it must be taken off
    // first.
    scale.removeDependent(&watcher);
}

// The factor is min + (max - min) * (value / 10000) squared. For 1..100, value 2500 gives 1 + 99 *
// 0.0625 = 7.1875 and 5000 gives 25.75; the other direction takes the square root. Factors outside
// the range end at 0 or 10000.
TEST(ZoomValue, squareLawBothWays) {
    struct Case {
        double factor;
        int32 value;
    };
    const Case toValue[] = {{1, 0}, {100, 10000}, {25.75, 5000}, {0.5, 0}, {200, 10000}};
    for (const Case& c : toValue) {
        UZoomValue zoom(1, 100);
        // Moves the zoom away from its starting point, so that the cases expecting 0 also need a
        // real change.
        zoom.setFactor(50, false);
        zoom.setFactor(c.factor, false);
        EXPECT_EQ(zoom.getValue(), c.value) << c.factor;
    }
    const Case toFactor[] = {{7.1875, 2500}, {1, 0}, {100, 10000}, {25.75, 5000}};
    for (const Case& c : toFactor) {
        UZoomValue zoom(1, 100);
        zoom.setValue(1);
        zoom.setValue(c.value);
        EXPECT_DOUBLE_EQ(zoom.getFactor(), c.factor) << c.value;
    }
}

TEST(ZoomValue, rangeNeedsMinBelowMaxAndClampsTheFactor) {
    UZoomValue zoom(1, 100);
    zoom.setFactor(50, false);
    // An empty range and a reversed one are both ignored, which leaves 1..100 and the factor 50 as
    // they were.
    zoom.setRange(10, 10, false);
    zoom.setRange(20, 5, false);
    EXPECT_EQ(zoom.getMinFactor(), 1);
    EXPECT_EQ(zoom.getMaxFactor(), 100);
    // The factor 50 no longer fits and is cut to 25. As that is the new maximum, the value moves
    // to the top, 10000.
    zoom.setRange(1, 25, false);
    EXPECT_EQ(zoom.getFactor(), 25);
    EXPECT_EQ(zoom.getValue(), 10000);
    auto* copy = static_cast<UZoomValue*>(zoom.clone());
    EXPECT_EQ(copy->getFactor(), 25);
    EXPECT_EQ(copy->getMaxFactor(), 25);
    EXPECT_EQ(copy->getValue(), 10000);
    copy->release();
}

// Past the last item the scale goes on with items of the default size, 20. Start 5 is therefore 60
// + 2 * 20 = 100, and position 100 gives index 5. Such positions return false but still set the
// index, and a negative position counts as item 0.
TEST(Scale, itemStartsAndItemsAtPositions) {
    UScale scale(1, 1, 100);
    for (int32 size : {10, 20, 30}) scale.addItem(size);
    struct Start {
        int32 n;
        int32 start;
    };
    for (const Start& s : {Start{0, 0}, Start{1, 10}, Start{2, 30}, Start{3, 60}, Start{5, 100}}) {
        int32 start = -1;
        EXPECT_TRUE(scale.getItemStart(s.n, start));
        EXPECT_EQ(start, s.start) << s.n;
    }
    struct At {
        int32 position;
        int32 index;
        bool inList;
    };
    // An item includes its start and excludes its end: 9 is still in item 0, while 10 opens item
    // 1.
    for (const At& a : {At{0, 0, true}, At{9, 0, true}, At{10, 1, true}, At{59, 2, true}, At{60, 3, false},
                        At{100, 5, false}, At{-5, 0, true}}) {
        int32 index = -1;
        EXPECT_EQ(scale.getItemAt(a.position, index), a.inList) << a.position;
        EXPECT_EQ(index, a.index) << a.position;
    }
    scale.removeItem(2);
    int32 start = -1;
    scale.getItemStart(2, start);
    EXPECT_EQ(start, 40) << "the second item (20) is gone";
    // Neither 0 nor 9 names an item here, and both calls leave the list alone. Note that getItemAt
    // and getItemSize count from 0, unlike removeItem.
    scale.removeItem(0);
    scale.removeItem(9);
    EXPECT_EQ(scale.getCount(), 2) << "items count from 1";
}

TEST(Scale, zoomedPositionsScaleByTheFactor) {
    UScale scale(1, 1, 100);
    for (int32 size : {10, 20, 30}) scale.addItem(size);
    // The factor takes part in positions and sizes once zoomed mode is on; switching the mode off
    // below brings back the plain start of 30.
    scale.setFactor(2);
    scale.setZoomed(true);
    int32 start = -1;
    scale.getItemStart(2, start);
    EXPECT_EQ(start, 60);
    int32 index = -1;
    EXPECT_TRUE(scale.getItemAt(60, index));
    EXPECT_EQ(index, 2) << "60 / 2 is the end of item 1";
    EXPECT_EQ(scale.getItemSize(1), 40);
    EXPECT_EQ(scale.getDefaultSize(), 40);
    EXPECT_EQ(scale.scale(7), 14);
    // Half of 7 is 3.5 and the fraction is dropped, so unscaling and then scaling again may give a
    // smaller number: 7 becomes 3 and then 6.
    EXPECT_EQ(scale.unscale(7), 3);
    scale.setZoomed(false);
    scale.getItemStart(2, start);
    EXPECT_EQ(start, 30);
}

TEST(Scale, equalityAndCloneShareTheZoomValue) {
    UScale a(1, 1, 100);
    UScale b(1, 1, 100);
    for (UScale* s : {&a, &b}) s->addItem(10);
    EXPECT_TRUE(a.isEqual(&b));
    b.addItem(5);
    EXPECT_FALSE(a.isEqual(&b));
    auto* copy = static_cast<UScale*>(a.clone());
    EXPECT_EQ(copy->getZoomValue(), a.getZoomValue());
    EXPECT_TRUE(copy->isEqual(&a));
    copy->release();
    // Checked after the copy is gone, so neither cloning nor releasing the copy may take the
    // shared zoom value away from the first scale.
    EXPECT_EQ(a.getZoomValue()->getController(), &a) << "the copied scale stays the controller";
    a.setFactor(3);
    EXPECT_FALSE(a.isEqual(&b));
}

TEST(Scale, aZoomGestureReachesTheClientAsOneBracket) {
    UScale scale(1, 1, 100);
    ZoomClient client;
    scale.setClient(&client);
    // The scale needs both a client and this switch before it relays the edits of its zoom value.
    scale.enableEditMessages(true);
    EXPECT_TRUE(scale.editMessagesEnabled());
    UZoomValue* zoom = scale.getZoomValue();
    zoom->beginEdit();
    // The two changes inside the bracket send nothing to the client, which hears of the begin and
    // the end alone.
    zoom->setValue(5000);
    zoom->setValue(6000);
    zoom->endEdit(true);
    EXPECT_EQ(client.seen, (std::vector<std::string>{"BeginEdit value scale", "EndEdit value scale"}));
    // This message carries the right id but no value object, so the scale cannot match it to its
    // zoom value and returns 0.
    FMessage other("BeginEdit");
    EXPECT_EQ(scale.handleMessage(&other), 0) << "an edit of another value is not relayed";
    scale.enableEditMessages(false);
    EXPECT_FALSE(scale.editMessagesEnabled());
}
