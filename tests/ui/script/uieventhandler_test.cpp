// The view event registry: running an event stops the view's running action before it starts the
// one registered for the event (an event without one only stops it), registering again replaces
// and releases the action before, and a view that goes stops and releases all of its actions.
#include "sequencer/ui/script/uieventhandler.h"

#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/recordingeventaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

TEST(UIEventHandlerTest, anEventStopsTheRunningActionAndStartsItsOwn) {
    Journal journal;
    UView view(URect(FRect(0, 0, 4, 4)), nullptr);
    for (int32 event : {UIEventHandler::kMouseOver, UIEventHandler::kSwitchOn, UIEventHandler::kSwitchOff}) {
        auto* action = new RecordingEventAction(std::to_string(event), journal);
        UIEventHandler::registerAction(&view, event, action);
        action->release();
    }
    UIEventHandler::registerAction(&view, UIEventHandler::kEventCount, nullptr);
    EXPECT_EQ(UIEventHandler::getAction(&view, UIEventHandler::kMouseOut), nullptr);
    EXPECT_NE(UIEventHandler::getAction(&view, UIEventHandler::kSwitchOn), nullptr);

    UIEventHandler::runEvent(&view, UIEventHandler::kSwitchOn);
    UIEventHandler::runEvent(&view, UIEventHandler::kSwitchOff);
    UIEventHandler::runEvent(&view, UIEventHandler::kMouseUp);
    UIEventHandler::runEvent(&view, UIEventHandler::kMouseUp);
    EXPECT_EQ(journal, (Journal{"4 run", "4 stop", "5 run", "5 stop"}));
    journal.clear();

    // A new action for an event releases the one before; a running one is stopped first.
    UIEventHandler::runEvent(&view, UIEventHandler::kMouseOver);
    auto* replacement = new RecordingEventAction("new", journal);
    UIEventHandler::registerAction(&view, UIEventHandler::kMouseOver, replacement);
    replacement->release();
    EXPECT_EQ(journal, (Journal{"0 run", "0 stop", "0 gone"}));
    journal.clear();

    UIEventHandler::runEvent(&view, UIEventHandler::kMouseOver);
    UIEventHandler::forgetView(&view);
    EXPECT_EQ(journal, (Journal{"new run", "new stop", "new gone", "4 gone", "5 gone"}));
    journal.clear();
    UIEventHandler::runEvent(&view, UIEventHandler::kSwitchOn);
    EXPECT_TRUE(journal.empty()) << "a forgotten view runs nothing";
}

} // namespace
