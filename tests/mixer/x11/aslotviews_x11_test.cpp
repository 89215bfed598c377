// Slot views on a real X server with the program's own controller and drag loop, the user's hand
// driven by xdotool while the program's loop runs: the plug-in of slot 1 of a rack shown through
// its slot views is dragged onto occupied slot 3 (slot 5 free). The drop feedback of slot 3 shows
// that the plug-ins move down, and once the drag has ended the plug-in sits in slot 3 and those of
// slots 3 and 4 in 4 and 5. Screenshot slot-drag.png (in <build>/test-artefacts/mixer).
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/editors/mixer/aslotviews.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/windowpicture.h"

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32 kSlotRowHeight = 24;

// Keeps every frame a drag view's feedback shows.
class FrameRecorder : public FObject {
public:
    explicit FrameRecorder(UValue* value) : value(value) { value->addDependent(this); }
    ~FrameRecorder() override { value->removeDependent(this); }
    void update(FUnknown*, int32) override { frames.insert(value->getValue()); }
    UValue* value;
    std::set<int32> frames;
};

class SlotDragOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        UpdateHandler::instance(true);
        channel = new TestChannel;
        rack = makeInserts(5);
        channel->addRack(rack);
        const char* names[] = {"One", "", "Three", "Four", ""};
        for (int32 i = 0; i < 5; ++i)
            if (*names[i]) insertAt(rack, i)->setDevice(new PDevice(names[i], nullptr), true);
    }
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (channel) channel->release();
        delete controller;
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }
    std::vector<std::string> layout() {
        std::vector<std::string> names;
        for (int32 i = 0; i < rack->countSlots(); ++i) {
            PDevice* device = rack->getSlot(i)->getSlotDevice();
            names.push_back(device ? device->getName() : "");
        }
        return names;
    }
    UPoint centreOf(UView* view) {
        UPoint where(view->getClientRect().rect.getWidth() / 2, kSlotRowHeight / 2);
        view->clientToScreen(where);
        return where;
    }

    ScopedDefaultScheme scheme;
    UController* controller = nullptr;
    TestChannel* channel = nullptr;
    ASlotFolder* rack = nullptr;
    seamtest::TypedWindow* window = nullptr;
};

TEST_F(SlotDragOnX, aPluginDraggedFromSlotOneOntoOccupiedSlotThreeShiftsTheOthersDown) {
    window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 300, 100 + 5 * kSlotRowHeight));
    std::vector<ASlotDragView*> views;
    // Each slot's row shows what it holds, in a label under its drag view.
    std::vector<UTextView*> labels;
    for (int32 i = 0; i < 5; ++i) {
        auto* label =
            new UTextView(URect(FRect(0, i * kSlotRowHeight, 200, (i + 1) * kSlotRowHeight)), u"", 0, 0);
        labels.push_back(label);
        window->addSubView(label);
    }
    const auto showLayout = [&] {
        const std::vector<std::string> names = layout();
        for (int32 i = 0; i < 5; ++i) {
            std::string text = std::to_string(i + 1) + ": " + (names[i].empty() ? "-" : names[i]);
            String wide(text.c_str());
            wide.toWideString();
            labels[i]->setText(wide.text16());
        }
    };
    showLayout();
    for (int32 i = 0; i < 5; ++i) {
        auto* view = new ASlotDragView(URect(FRect(0, i * kSlotRowHeight, 200, (i + 1) * kSlotRowHeight)),
                                       rack, rack->getSlot(i));
        views.push_back(view);
        window->addSubView(view);
    }
    ASSERT_TRUE(window->open());
    window->addRef(); // the window system lets the open window go when it closes
    ASSERT_TRUE(seamtest::pumpProgramLoop([this] { return window->draws > 0; }, 5000));

    const UPoint from = centreOf(views[0]);
    const UPoint to = centreOf(views[2]);
    std::vector<std::string> argv;
    if (const char* name = displayName(); name && *name)
        argv.insert(argv.end(), {"env", std::string("DISPLAY=") + name});
    argv.insert(argv.end(), {"xdotool", "mousemove", "--sync", std::to_string(from.x), std::to_string(from.y),
                             "mousedown", "1", "sleep", "0.1"});
    for (int32 step = 1; step <= 4; ++step)
        argv.insert(argv.end(), {"mousemove", std::to_string(from.x),
                                 std::to_string(from.y + (to.y - from.y) * step / 4), "sleep", "0.1"});
    argv.insert(argv.end(), {"sleep", "0.2", "mouseup", "1"});
    // The feedback frames the target shows while the hand moves.
    FrameRecorder target(views[2]->getFeedbackValue());
    FrameRecorder source(views[0]->getFeedbackValue());
    std::string output;
    const int code = runPumping(
        argv, "", output,
        [](const std::function<bool()>& pred, uint32 ms) { return seamtest::pumpProgramLoop(pred, ms); },
        15000, true);
    ASSERT_EQ(code, 0) << output;
    EXPECT_TRUE(target.frames.count(ASlotFolder::kDragShiftDown))
        << "slot 3 did not show that the plug-ins move down";
    EXPECT_TRUE(source.frames.count(ASlotFolder::kDragOwnSlot))
        << "the dragged slot did not show it is dragged";
    ASSERT_TRUE(seamtest::pumpProgramLoop(
        [&] {
            return layout() == std::vector<std::string>{"", "", "One", "Three", "Four"};
        },
        5000))
        << "the drop did not move the plug-ins";
    EXPECT_EQ(views[2]->getFeedback(), ASlotFolder::kNoDragFeedback) << "the feedback stays after the drop";
    showLayout();
    seamtest::pumpProgramLoop([] { return false; }, 300);
    const std::string picture =
        saveWindowPicture(seamtest::handleOf(window), SEQ_MIXER_ARTEFACTS_DIR, "slot-drag");
    EXPECT_FALSE(picture.empty()) << "the window's picture is kept";
}

} // namespace
