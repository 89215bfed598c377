#include "sequencer/ui/script/uieventcollection.h"

#include "sequencer/ui/views/uview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A reaction that writes what it is asked to do into a shared journal.
class JournalHandler : public UIEventHandler {
public:
    JournalHandler(const char* label, std::vector<std::string>& journal) : label(label), journal(journal) {}
    ~JournalHandler() override { journal.push_back(label + " released"); }
    void execute() override { journal.push_back(label + " execute"); }
    void stop(bool immediately) override {
        journal.push_back(label + (immediately ? " stop now" : " stop later"));
    }

    std::string label;
    std::vector<std::string>& journal;
};

using Journal = std::vector<std::string>;

} // namespace

TEST(UIEventCollection, firingRunsOneReactionOfAViewAtATime) {
    struct Case {
        const char* name;
        std::vector<int32> fired;
        Journal journal;
    };
    const Case cases[] = {
        {"an event with a reaction", {UIEventCollection::kSwitchOn}, {"on execute"}},
        {"another stops the running one first",
         {UIEventCollection::kSwitchOn, UIEventCollection::kSwitchOff},
         {"on execute", "on stop now", "off execute"}},
        {"the same again runs it again",
         {UIEventCollection::kSwitchOn, UIEventCollection::kSwitchOn},
         {"on execute", "on execute"}},
        {"an event without a reaction lets the running one end its cycle",
         {UIEventCollection::kSwitchOn, UIEventCollection::kMouseOut},
         {"on execute", "on stop later"}},
        {"no event at all", {UIEventCollection::kSwitchOn, -1}, {"on execute", "on stop later"}},
        {"nothing runs yet", {UIEventCollection::kMouseOut}, {}},
        {"an event out of range", {UIEventCollection::kEventCount}, {}},
    };
    UIEventCollection& events = UIEventCollection::instance();
    for (const Case& c : cases) {
        Journal journal;
        {
            UView view(URect(FRect(0, 0, 10, 10)), u"v");
            events.setHandler(&view, UIEventCollection::kSwitchOn, new JournalHandler("on", journal));
            events.setHandler(&view, UIEventCollection::kSwitchOff, new JournalHandler("off", journal));
            EXPECT_TRUE(events.isEnabled());
            for (int32 event : c.fired) events.fire(&view, event);
            EXPECT_EQ(journal, c.journal) << c.name;
            journal.clear();
        }
        // The view's destructor drops its reactions.
        EXPECT_EQ(journal, (Journal{"on released", "off released"})) << c.name;
    }
}

TEST(UIEventCollection, aReplacedOrFinishedReactionIsNoLongerTheRunningOne) {
    UIEventCollection& events = UIEventCollection::instance();
    Journal journal;
    UView view(URect(FRect(0, 0, 10, 10)), u"v");
    UView other(URect(FRect(0, 0, 10, 10)), u"w");
    EXPECT_FALSE(events.hasHandlers(&view));
    EXPECT_EQ(events.getHandler(&view, UIEventCollection::kSwitchOn), nullptr);
    auto* first = new JournalHandler("first", journal);
    events.setHandler(&view, UIEventCollection::kSwitchOn, first);
    EXPECT_TRUE(events.hasHandlers(&view));
    EXPECT_FALSE(events.hasHandlers(&other)) << "handlers belong to their view";
    EXPECT_EQ(events.getHandler(&view, UIEventCollection::kSwitchOn), first);
    events.fire(&view, UIEventCollection::kSwitchOn);
    // A running reaction that is replaced is released and no longer stopped.
    events.setHandler(&view, UIEventCollection::kSwitchOn, new JournalHandler("second", journal));
    events.fire(&view, UIEventCollection::kMouseOut);
    EXPECT_EQ(journal, (Journal{"first execute", "first released"}));
    journal.clear();
    // One that ended on its own is not asked to stop.
    events.fire(&view, UIEventCollection::kSwitchOn);
    events.getHandler(&view, UIEventCollection::kSwitchOn)->finished();
    events.fire(&view, UIEventCollection::kMouseOut);
    EXPECT_EQ(journal, (Journal{"second execute"}));
    journal.clear();
    events.removeView(&view);
    EXPECT_FALSE(events.hasHandlers(&view));
    EXPECT_EQ(journal, (Journal{"second released"}));
    // A handler for an event out of range is released at once.
    events.setHandler(&view, 6, new JournalHandler("stray", journal));
    EXPECT_FALSE(events.hasHandlers(&view));
    EXPECT_EQ(journal, (Journal{"second released", "stray released"}));
}
