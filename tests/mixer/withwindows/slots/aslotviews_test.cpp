// The slot views: the rack's "SlotDragView<N>" placeholders become drag views of its slots, a slot
// dragged over another shows the feedback the rack gives, and the drop arrives later as
// "ASlotDragging" at the channel, which moves the plug-ins; the message keeps what it names alive
// until it is delivered. Plain devices stand for plug-ins (no host is needed to move them).
#include "sequencer/editors/mixer/aslotviews.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/window/gselecttool.h"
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

namespace {

// The keys of a slot drag: the "Drag & Drop" group's masks, Alt and Control when it names none.
// A copy wants the copy mask exactly; the replace feedback every key of the constraint mask.
TEST(SlotDragKeysTest, theDragAndDropGroupDecidesCopyAndReplace) {
    constexpr int32 shift = 1, alt = 2, control = 4;
    struct Case {
        const char* what;
        int32 copyMask;
        int32 constraintMask;
        int32 modifiers;
        bool copy;
        bool replace;
    };
    const Case cases[] = {
        {"no group masks: Alt copies", 0, 0, alt, true, false},
        {"no group masks: Alt with Shift is no copy", 0, 0, alt | shift, false, false},
        {"no group masks: Control replaces", 0, 0, control, false, true},
        {"no group masks: Control with Shift still replaces", 0, 0, control | shift, false, true},
        {"the group's copy mask", shift, 0, shift, true, false},
        {"the group's copy mask, Alt no more", shift, 0, alt, false, false},
        {"the group's two-key constraint, one key held", 0, control | shift, control, false, false},
        {"the group's two-key constraint, both held", 0, control | shift, control | shift, false, true},
    };
    GEditModifierPool* pool = GEditModifierPool::instance();
    ASSERT_NE(pool, nullptr);
    GEditModifiers* group = pool->getOrAddModifiers(GSelectTool::kDragAndDropGroup);
    ASSERT_NE(group, nullptr);
    const int32 copyBefore = group->getModifier(GSelectTool::kCopyFunction);
    const int32 constraintBefore = group->getModifier(GSelectTool::kConstraintFunction);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        group->setModifier(GSelectTool::kCopyFunction, c.copyMask);
        group->setModifier(GSelectTool::kConstraintFunction, c.constraintMask);
        EXPECT_EQ(ASlotDragView::isCopyKeys(c.modifiers), c.copy);
        EXPECT_EQ(ASlotDragView::isReplaceKeys(c.modifiers), c.replace);
    }
    group->setModifier(GSelectTool::kCopyFunction, copyBefore);
    group->setModifier(GSelectTool::kConstraintFunction, constraintBefore);
}

// The drag picture fits the device's title with a margin and hangs above the mouse, centred.
TEST(SlotDragImageTest, theTitleSizesThePictureAboveTheMouse) {
    const UFont font;
    for (const char16* title : {u"Echo", u"A much longer plug-in name"}) {
        UPoint offset(1, 1);
        UBitmap* image = ASlotDragView::makeDragImage(title, font, offset);
        ASSERT_NE(image, nullptr);
        UFontMetrics metrics;
        const int32 fontHeight = font.getFontMetrics(metrics) == kResultOk ? metrics.height : font.getSize();
        EXPECT_EQ(image->getWidth(), font.getStringWidth(title) + 20);
        EXPECT_EQ(image->getHeight(), fontHeight + 10);
        EXPECT_EQ(offset.x, -image->getWidth() / 2);
        EXPECT_EQ(offset.y, -(2 * image->getHeight()) / 3);
        image->release();
    }
}

} // namespace

namespace {

// A slot view and its copy both let go of a slot that goes away, so neither reaches it again
// (the copy is destroyed after the slot).
TEST(SlotViewCopyTest, aCopyLetsGoOfTheSlotWhenItGoesAway) {
    UpdateHandler::instance(true);
    auto* slot = new APluginSlot;
    auto* view = new ASlotView(URect(FRect(0, 0, 100, 18)), slot, "");
    auto* copy = static_cast<ASlotView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSlot(), slot);
    slot->release();
    EXPECT_EQ(view->getSlot(), nullptr);
    EXPECT_EQ(copy->getSlot(), nullptr) << "the copy still points at the slot that went away";
    view->release();
    copy->release();
}

} // namespace
