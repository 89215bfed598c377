// The slot views: the rack's "SlotDragView<N>" placeholders become drag views of its slots, a slot
// dragged over another shows the feedback the rack gives, and the drop arrives later as
// "ASlotDragging" at the channel, which moves the plug-ins; the message keeps what it names alive
// until it is delivered. Plain devices stand for plug-ins (no host is needed to move them).
#include "sequencer/editors/mixer/aslotviews.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"

#include <string>
#include <vector>

namespace {

class SlotViewTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        ASlotDragView::installMaker();
        channel = new TestChannel;
        rack = makeInserts(5);
        channel->addRack(rack);
        const char* names[] = {"One", "", "Three", "Four", ""};
        for (int32 i = 0; i < 5; ++i)
            if (*names[i]) insertAt(rack, i)->setDevice(new PDevice(names[i], nullptr), true);
        for (int32 i = 0; i < 5; ++i)
            views.push_back(new ASlotDragView(URect(FRect(0, 0, 100, 18)), rack, rack->getSlot(i)));
    }
    void TearDown() override {
        for (ASlotDragView* view : views) view->release();
        channel->release();
        ASlotFolder::setSlotViewMaker(nullptr);
        SlotTest::TearDown();
    }
    std::vector<std::string> layout() {
        std::vector<std::string> names;
        for (int32 i = 0; i < rack->countSlots(); ++i) {
            PDevice* device = rack->getSlot(i)->getSlotDevice();
            names.push_back(device ? device->getName() : "");
        }
        return names;
    }
    static void dispatch() {
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
    }

    TestChannel* channel = nullptr;
    ASlotFolder* rack = nullptr;
    std::vector<ASlotDragView*> views;
};

TEST_F(SlotViewTest, theRacksPlaceholdersBecomeDragViewsOfItsSlots) {
    UView* made = rack->createView("SlotDragView3", nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isTypeOf("ASlotDragView"));
    EXPECT_EQ(static_cast<ASlotDragView*>(made)->getSlot(), rack->getSlot(2));
    EXPECT_EQ(static_cast<ASlotDragView*>(made)->getRack(), rack);
    made->release();
    EXPECT_EQ(rack->createView("SlotDragView6", nullptr), nullptr) << "a view for a slot the rack lacks";
}

// Slot 1's plug-in dragged onto occupied slot 3 (slot 5 free): the feedback says the plug-ins move
// down, and once delivered the drop puts it in slot 3 and moves slots 3 and 4 down by one.
TEST_F(SlotViewTest, aPluginDraggedFromSlotOneOntoOccupiedSlotThreeShiftsTheOthersDown) {
    int32 dropped = 0;
    {
        UDragPack pack(static_cast<FObject*>(views[0]), views[0], UDragPack::kAllowCopy);
        EXPECT_FALSE(views[0]->onDragEnter(UPoint(), &pack)) << "the dragged view took its own drag";
        ASSERT_TRUE(views[1]->onDragEnter(UPoint(), &pack));
        EXPECT_EQ(views[1]->getFeedback(), ASlotFolder::kDragOntoEmpty);
        views[1]->onDragLeave(UPoint(), &pack);
        EXPECT_EQ(views[1]->getFeedback(), ASlotFolder::kNoDragFeedback);
        ASSERT_TRUE(views[2]->onDragEnter(UPoint(), &pack));
        EXPECT_EQ(views[2]->getFeedback(), ASlotFolder::kDragShiftDown);
        EXPECT_TRUE(views[2]->onDragInside(UPoint(), &pack));
        dropped = views[2]->onDrop(UPoint(), &pack);
        EXPECT_EQ(views[2]->getFeedback(), ASlotFolder::kNoDragFeedback);
    }
    EXPECT_EQ(dropped, UDragPack::kCopied) << "nothing was posted";
    EXPECT_EQ(layout(), (std::vector<std::string>{"One", "", "Three", "Four", ""}))
        << "the drop ran inside the drag";
    dispatch();
    EXPECT_EQ(layout(), (std::vector<std::string>{"", "", "One", "Three", "Four"}));
}

// A drag from an insert rack over a send rack's slot view is refused and shows nothing.
TEST_F(SlotViewTest, anInsertSlotDraggedOverASendRackIsRefused) {
    auto* sends = new ASlotFolder("Sends");
    sends->addChild(new APluginSlot(0));
    auto* sendView = new ASlotDragView(URect(FRect(0, 0, 100, 18)), sends, sends->getSlot(0));
    {
        UDragPack pack(static_cast<FObject*>(views[0]), views[0], 0);
        EXPECT_FALSE(sendView->onDragEnter(UPoint(), &pack));
        EXPECT_EQ(sendView->getFeedback(), ASlotFolder::kNoDragFeedback);
        EXPECT_EQ(sendView->onDrop(UPoint(), &pack), UDragPack::kNothingDropped);
    }
    sendView->release();
    sends->release();
}

// The posted drop holds the rack and slots it names: a channel closed before delivery frees
// nothing that the message still reaches.
TEST_F(SlotViewTest, aDropPostedBeforeItsRackGoesAwayReachesNoFreedSlot) {
    rack->addRef();
    ASlot* target = rack->getSlot(1);
    target->addRef();
    const int32 before = target->getRefCount();
    {
        UDragPack pack(static_cast<FObject*>(views[0]), views[0], 0);
        ASSERT_TRUE(views[1]->onDragEnter(UPoint(), &pack));
        EXPECT_EQ(views[1]->onDrop(UPoint(), &pack), UDragPack::kCopied);
    }
    EXPECT_GT(target->getRefCount(), before) << "the posted message holds no reference on the slot";
    dispatch();
    EXPECT_EQ(target->getRefCount(), before);
    target->release();
    rack->release();
}

} // namespace
