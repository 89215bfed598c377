// Shift and Alt reach the mixer's value synchroniser through the event handler registry, with the
// modifier state after the stroke: Alt alone suspends linking while held, Shift with Alt links
// the selected channels; other keys pass untouched, and no key is consumed.
#include "sequencer/app/application/pchannellinkkeys.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"

#include <gtest/gtest.h>

namespace {

using S = PMixerValueSynchronizer;

TEST(ChannelLinkKeys, shiftAndAltSwitchTheLinkModeThroughTheRegistry) {
    S* synchronizer = S::instance();
    ASSERT_NE(synchronizer, nullptr);
    const int32 before = synchronizer->getLinkMode();
    ASSERT_TRUE(S::setLinkMode(S::kLinkGroups));
    ASSERT_TRUE(PChannelLinkKeys::install());
    UEventHandler* current = UEventHandlerRegistry::getCurrent();
    ASSERT_NE(current, nullptr);

    struct Stroke {
        bool down;
        uint8 key;
        uint8 modifiersBefore; // as the window system reports them
        int32 modeAfter;
    } strokes[] = {
        {true, UKeyCode::kAlt, 0, S::kLinkSuspended},
        {false, UKeyCode::kAlt, UKeyCode::kAlternate, S::kLinkGroups},
        {true, UKeyCode::kShiftKey, 0, S::kLinkGroups},
        {true, UKeyCode::kAlt, UKeyCode::kShift, S::kLinkSelected},
        {false, UKeyCode::kAlt, UKeyCode::kShift | UKeyCode::kAlternate, S::kLinkSelected},
        {false, UKeyCode::kShiftKey, UKeyCode::kShift, S::kLinkGroups},
        {true, UKeyCode::kTab, UKeyCode::kAlternate, S::kLinkGroups},
    };
    for (const Stroke& stroke : strokes) {
        SCOPED_TRACE(testing::Message() << (stroke.down ? "down " : "up ") << int(stroke.key));
        const UKeyCode key(0, stroke.key, stroke.modifiersBefore);
        EXPECT_FALSE(stroke.down ? current->onKeyDown(key) : current->onKeyUp(key)) << "never consumed";
        EXPECT_EQ(synchronizer->getLinkMode(), stroke.modeAfter);
    }
    PChannelLinkKeys::uninstall();
    S::setLinkMode(before);
}

} // namespace
