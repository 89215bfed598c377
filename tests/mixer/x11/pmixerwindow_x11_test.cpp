// The mixer window on a real X server, with the program's own controller, driven from a second
// connection with XTest: three channels show as three strips in mixer order (whatever order they
// were added in); the user selects the first and the third strip (a click, then a Control-click
// on each strip's selection switch) and chooses "Link Channels" from the window's context menu:
// the two selected channels share one link group and the middle one stays alone. Picture
// mixer-window-linked.png in <build>/test-artefacts/mixer.
#include "tests/win/x11/popupdriver.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/editors/mixer/pchannelstrip.h"
#include "sequencer/editors/mixer/pmixerwindow.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/windowpicture.h"

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32 kStripWidth = 90;
constexpr int32 kStripHeight = 40;

// A channel whose strip view is its selection switch, titled with the channel's name.
class StripChannel : public TestChannel {
public:
    StripChannel(int32 mixerIndex, const char8* name, const char16* title)
        : TestChannel(mixerIndex, name), title(title) {}
    FObject* createView(int32 viewId) override {
        if (viewId != PChannelStrip::kStripViewKind) return nullptr;
        return new UCustomCheckBox(URect(FRect(0, 0, kStripWidth, kStripHeight)), getSelectedValue(), title);
    }
    const char16* title;
};

// The window's frame around the mixer window: its context menu offers the mixer's link commands.
class MixerFrame : public UView {
public:
    explicit MixerFrame(const FRect& frame) : UView(URect(frame), nullptr) {}
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(kContextMenuMessage)) return UView::handleMessage(message);
        auto* menu = dynamic_cast<UMenu*>(message->getObject(kContextMenuKey));
        if (!menu) return 0;
        menu->insertCommandItem(PMixerWindow::kMixerCategory, PMixerWindow::kLinkChannels, nullptr);
        menu->insertCommandItem(PMixerWindow::kMixerCategory, PMixerWindow::kUnlinkChannels, nullptr);
        return kContextMenuComplete;
    }
};

// The window's command routing: a "Mixer" command goes to the mixer window the window shows.
PMixerWindow* shownMixerWindow = nullptr;
int32 toMixerWindow(GCommand& command, int32, bool execute) {
    if (!shownMixerWindow) return 0;
    GAction action(command.getCategory().text8(), command.getName().text8());
    FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
    message.setObject(GAction::kActionAttribute, &action, 0);
    return shownMixerWindow->handleMessage(&message);
}

class MixerWindowOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        UpdateHandler::instance(true);
        PMixerChannel::resetSelectionMode();
        mixer = new PMixerDevice("Mixer");
        popupTimers.start(8000);
    }
    void TearDown() override {
        popupTimers.stop();
        seamtest::popupActions = nullptr;
        GCommandManager::setDispatchHook(nullptr);
        shownMixerWindow = nullptr;
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (mixer) mixer->release();
        PMixerGroup::releaseAllGroups();
        PMixerChannel::resetSelectionMode();
        delete controller;
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms) { seamtest::settleProgramLoop(ms); }
    void clickOn(UView& view, bool withControl) {
        UPoint at(8, kStripHeight / 2);
        view.clientToScreen(at);
        moveMouse(at.x, at.y);
        settle(60);
        if (withControl) key(XK_Control_L, true);
        button(1, true);
        button(1, false);
        if (withControl) key(XK_Control_L, false);
        settle(150);
    }

    ScopedDefaultScheme scheme;
    UController* controller = nullptr;
    PMixerDevice* mixer = nullptr;
    seamtest::TypedWindow* window = nullptr;
    seamtest::PopupTimers popupTimers;
};

TEST_F(MixerWindowOnX, threeStripsInMixerOrderAndLinkChannelsLinksTheSelectedOnes) {
    // Added out of order: the strips still stand in mixer order.
    auto* third = new StripChannel(3, "Three", u"Three");
    auto* first = new StripChannel(1, "One", u"One");
    auto* second = new StripChannel(2, "Two", u"Two");
    for (StripChannel* channel : {third, first, second})
        ASSERT_TRUE(mixer->addChannel(channel, PMixerDevice::kOrdered));
    const int32 width = 3 * kStripWidth;
    window = new seamtest::TypedWindow(UWindow::kDocument, 0,
                                       FRect(100, 100, 100 + width, 100 + kStripHeight + 20));
    auto* frame = new MixerFrame(FRect(0, 0, width, kStripHeight + 20));
    auto* content = new PMixerWindow(URect(FRect(0, 0, width, kStripHeight)), 0, mixer, false);
    content->rebuild();
    frame->addSubView(content);
    window->addSubView(frame);
    shownMixerWindow = content;
    GCommandManager::setDispatchHook(&toMixerWindow);
    ASSERT_TRUE(window->open());
    window->addRef(); // the window system lets the open window go when it closes
    ASSERT_TRUE(pump([this] { return window->draws > 0; }));
    const plat::HWnd hwnd = seamtest::handleOf(window);
    ASSERT_TRUE(seamtest::focusInProgramLoop(tester, hwnd, 5000));

    std::vector<PChannelStrip*> strips;
    URowColumn* row = content->getStripRow();
    for (UView* view = row->getFirstSubView(); view; view = row->getNextSubView(view))
        strips.push_back(static_cast<PChannelStrip*>(view));
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_EQ(strips[0]->getChannel(), first);
    EXPECT_EQ(strips[1]->getChannel(), second);
    EXPECT_EQ(strips[2]->getChannel(), third);

    clickOn(*strips[0], false);
    clickOn(*strips[2], true);
    ASSERT_TRUE(pump([&] { return first->isSelected() && third->isSelected(); }))
        << "the clicks did not select the first and the third channel";
    EXPECT_FALSE(second->isSelected());

    bool shown = false;
    seamtest::popupActions = [this, &shown] {
        shown = true;
        // The first entry is "Link Channels".
        key(XK_Down, true);
        key(XK_Down, false);
        key(XK_Return, true);
        key(XK_Return, false);
    };
    UPoint at(width / 2, kStripHeight + 10);
    frame->clientToScreen(at);
    moveMouse(at.x, at.y);
    settle(60);
    button(3, true);
    button(3, false);
    ASSERT_TRUE(pump([&shown] {
        return shown && !seamtest::popupActions && UPopupWindow::getRunningPopup() == nullptr;
    })) << "the window's context menu never popped up or never closed";
    ASSERT_TRUE(pump([&] { return first->getLinkGroup() != nullptr; })) << "\"Link Channels\" linked nothing";
    EXPECT_EQ(third->getLinkGroup(), first->getLinkGroup());
    EXPECT_EQ(second->getLinkGroup(), nullptr) << "the unselected channel was linked";
    EXPECT_EQ(PMixerGroup::countGroups(), 1);
    settle(200);
    EXPECT_FALSE(saveWindowPicture(hwnd, SEQ_MIXER_ARTEFACTS_DIR, "mixer-window-linked").empty());
}

} // namespace
