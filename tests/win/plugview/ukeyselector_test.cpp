// Type-ahead selection over a list client: which item each key selects, when a prefix ends (a
// second without a key, an ending key) and the selector's place among the idle listeners. The
// controller runs on a test clock, so no case sleeps.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/plugview/ukeyselector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Time moves only when a test moves it. The members are static because UController::Clock takes
// plain function pointers, and sleep just advances now, so waiting code returns at once.
struct KeySelectorTestClock {
    static uint32 now;
    static uint32 tick() { return now; }
    static void sleep(int32 ms) { now += static_cast<uint32>(ms); }
};
uint32 KeySelectorTestClock::now = 0;
const UController::Clock keySelectorTestClock = {&KeySelectorTestClock::tick, &KeySelectorTestClock::sleep};

// A list of texts with a current row; select moves it and is journalled.
class ListClient : public IKeySelectorClient {
public:
    explicit ListClient(std::vector<std::u16string> items) : items(std::move(items)) {}

    bool getCurrent(int32& index, void*& context, String& text) override {
        // An empty list answers false and leaves the outputs unset; the selector must not read
        // them then.
        if (items.empty()) return false;
        index = current;
        context = this;
        text = String(items[static_cast<size_t>(current)].c_str());
        return true;
    }
    bool getNext(int32& index, void*& context, String& text) override {
        if (items.empty()) return false;
        // Counts only the calls that yield an item.
        ++nextCalls;
        // Wraps round: with three items, row 2 is followed by row 0. The list never reports an
        // end, so the selector itself has to stop once it has been round.
        index = (index + 1) % static_cast<int32>(items.size());
        context = this;
        text = String(items[static_cast<size_t>(index)].c_str());
        return true;
    }
    void select(int32 index, void* context) override {
        selects.push_back(index);
        // The context must be the one this list handed out, or null when it had no item to give.
        EXPECT_TRUE(context == this || (items.empty() && context == nullptr));
        // A select with -1 is recorded but leaves the current row where it is.
        if (index >= 0) current = index;
    }

    std::u16string currentText() const { return items.empty() ? u"" : items[static_cast<size_t>(current)]; }

    std::vector<std::u16string> items;
    int32 current = 0;
    int32 nextCalls = 0;
    std::vector<int32> selects;
};

// One step of typing: wait, optionally run an idle step, then press a key.
struct KeySelectorStep {
    // Added to the clock before the idle step and the key, so it is the pause since the previous
    // key.
    uint32 waitMs;
    bool idleFirst;
    UKeyCode key;
    bool handled;
    const char16* selected; // the current item afterwards
};

struct TypingCase {
    const char* name;
    std::vector<std::u16string> items;
    // The current row before the first key. It matters because a new prefix is searched from the
    // row after it.
    int32 start;
    std::vector<KeySelectorStep> steps;
};

constexpr UKeyCode ch(char16 c) {
    return UKeyCode(c, 0, 0);
}

// A new prefix starts its search after the current row, while a longer one may stay on it. From
// Banana, 'a' wraps round to Apple; 100 ms later 'b' makes "ab" and finds abacus, but after 1001
// ms it stands alone and finds Banana. With cat, cow, dog and crab, starting on cat, separate
// presses of 'c' visit cow, crab and cat. In the case with modifiers, the last 'c' would reach
// "ac" if the prefix "a" had survived; as a new prefix it matches nothing and "ab" stays.
const TypingCase kTypingCases[] = {
    {"quickLettersExtendThePrefix",
     {u"Apple", u"abacus", u"Banana"},
     2,
     {{0, false, ch('a'), true, u"Apple"}, {100, true, ch('b'), true, u"abacus"}}},
    {"aPauseOfMoreThanASecondStartsAgain",
     {u"Apple", u"abacus", u"Banana"},
     2,
     {{0, false, ch('a'), true, u"Apple"}, {1001, true, ch('b'), true, u"Banana"}}},
    {"exactlyOneSecondStillExtends",
     {u"Apple", u"abacus", u"Banana"},
     2,
     {{0, false, ch('a'), true, u"Apple"}, {1000, true, ch('b'), true, u"abacus"}}},
    // Even without an idle step in between (a modal loop held them back) the pause counts.
    {"aPauseWithoutIdleStepsStillStartsAgain",
     {u"Apple", u"abacus", u"Banana"},
     2,
     {{0, false, ch('a'), true, u"Apple"}, {5000, false, ch('b'), true, u"Banana"}}},
    {"upperCaseTypedMatchesLowerCaseText", {u"zero", u"one", u"two"}, 0, {{0, false, ch('T'), true, u"two"}}},
    {"repeatingTheFirstLetterWalksTheMatches",
     {u"cat", u"cow", u"dog", u"crab"},
     0,
     {{0, false, ch('c'), true, u"cow"},
      {2000, true, ch('c'), true, u"crab"},
      {2000, true, ch('c'), true, u"cat"}}},
    {"aFirstSpaceIsNotHandled", {u"a b", u"x"}, 1, {{0, false, ch(' '), false, u"x"}}},
    {"aSpaceInsideThePrefixIsPartOfIt",
     {u"a b", u"a c", u"ab"},
     2,
     {{0, false, ch('a'), true, u"a b"},
      {10, true, ch(' '), true, u"a b"},
      {10, true, ch('c'), true, u"a c"}}},
    {"keypadDigitsNeverSelect", {u"1st", u"2nd"}, 0, {{0, false, UKeyCode('2', 26, 0), false, u"1st"}}},
    {"aKeyWithModifiersEndsTheSequence",
     {u"ab", u"ac", u"b"},
     2,
     {{0, false, ch('a'), true, u"ab"},
      {10, true, UKeyCode('c', 0, UKeyCode::kControl), false, u"ab"},
      {10, true, ch('c'), true, u"ab"}}},
    {"aControlCharacterEndsTheSequence",
     {u"ba", u"bx", u"bb"},
     2,
     {{0, false, ch('b'), true, u"ba"},
      {10, true, ch(0x08), false, u"ba"},
      {10, true, ch('b'), true, u"bx"}}},
    {"noMatchKeepsTheSelectionAndIsHandled", {u"one", u"two"}, 0, {{0, false, ch('q'), true, u"one"}}},
    {"aSingleItemListFindsNothingForANewPrefix", {u"only"}, 0, {{0, false, ch('o'), true, u"only"}}},
    {"accentedLettersMatchThroughTheCodePage",
     {u"zebra", u"\u00e9t\u00e9", u"eau"},
     0,
     {{0, false, ch(0x00C9), true, u"\u00e9t\u00e9"}}},
    {"aCharacterOutsideTheCodePageMatchesNothing",
     {u"?x", u"\u4e2d"},
     1,
     {{0, false, ch(0x4E2D), true, u"\u4e2d"}}},
};

class Typing : public ::testing::TestWithParam<TypingCase> {
protected:
    void SetUp() override {
        // The clock is static, so it is reset here; otherwise the waits of an earlier test would
        // carry over.
        KeySelectorTestClock::now = 500000;
        // The clock is in place before the controller is built and goes back only after the
        // controller is deleted, so the controller never sees two clocks.
        previous = UController::setClock(&keySelectorTestClock);
        controller = new UController;
    }
    void TearDown() override {
        delete controller;
        UController::setClock(previous);
    }
    const UController::Clock* previous = nullptr;
    UController* controller = nullptr;
};

// Each case checks two things per key: whether the selector claims it and which text is current
// afterwards. A key can be handled without moving anything, as when nothing matches. In the last
// case the item "?x" is a trap: a character that the code page lacks must not turn into '?' and
// select it.
TEST_P(Typing, selectsTheItemThePrefixNames) {
    const TypingCase& c = GetParam();
    ListClient list(c.items);
    list.current = c.start;
    UKeySelector selector(&list);
    int32 stepNumber = 0;
    for (const KeySelectorStep& step : c.steps) {
        // Adds the step number to a failure message, since all the steps share the same two
        // checks.
        SCOPED_TRACE(stepNumber++);
        KeySelectorTestClock::now += step.waitMs;
        // The time has already moved on, so this idle step sees the whole pause. Without it the
        // selector has to notice the pause when the key arrives.
        if (step.idleFirst) controller->idle();
        EXPECT_EQ(selector.onKey(step.key), step.handled);
        EXPECT_EQ(list.currentText(), std::u16string(step.selected));
    }
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Typing, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the "Idle" messages it gets.
class IdleCounter : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UController::kIdleMessage)) ++count;
        return 1;
    }
    int32 count = 0;
};

// Borrows only the clock and the controller. These are TEST_F tests without a parameter, so
// GetParam must not be called in them.
class SelectorLifecycle : public Typing {};

TEST_F(SelectorLifecycle, joinsTheIdleListenersWhileTypingAndLeavesAfterASecond) {
    ListClient list({u"alpha", u"beta"});
    UKeySelector* selector = new UKeySelector(&list);
    EXPECT_TRUE(selector->onKey(ch('b')));
    EXPECT_TRUE(selector->isTyping());
    EXPECT_EQ(selector->getPrefix(), "b");
    // Since the count stays at 1, the release below really destroys the selector, and it has to be
    // off the idle list by then.
    EXPECT_EQ(selector->getRefCount(), 1) << "the idle list holds no reference";

    KeySelectorTestClock::now += 1000;
    controller->idle();
    EXPECT_TRUE(selector->isTyping()) << "a second exactly is still inside the sequence";
    // 1001 ms after the key: the sequence ends at the first idle step past the full second.
    KeySelectorTestClock::now += 1;
    controller->idle();
    EXPECT_FALSE(selector->isTyping());
    EXPECT_EQ(selector->getPrefix(), "");

    // Gone from the idle list: destroying it must not leave a dangling listener behind.
    selector->release();
    controller->idle();
}

TEST_F(SelectorLifecycle, aSelectorDestroyedWhileTypingLeavesTheIdleListeners) {
    ListClient list({u"alpha", u"beta"});
    UKeySelector* selector = new UKeySelector(&list);
    ASSERT_TRUE(selector->onKey(ch('b')));
    // Drops the last reference while the selector is still listening, so its destruction has to
    // take it off the list.
    selector->release();
    KeySelectorTestClock::now += 5000;
    controller->idle(); // would reach the destroyed selector otherwise
    // There is no value to compare; the test passes if the idle step runs without reaching the
    // destroyed selector.
    SUCCEED();
}

TEST_F(SelectorLifecycle, anEndingKeyLeavesTheIdleListeners) {
    ListClient list({u"alpha", u"beta"});
    UKeySelector selector(&list);
    ASSERT_TRUE(selector.onKey(ch('b')));
    EXPECT_FALSE(selector.onKey(UKeyCode('x', 0, UKeyCode::kAlternate)));
    EXPECT_FALSE(selector.isTyping());
    IdleCounter counter;
    controller->addIdleListener(&counter);
    controller->idle();
    // The counter joined after the ending key, and its one message shows that the idle list still
    // works once the selector has left.
    EXPECT_EQ(counter.count, 1);
    controller->removeIdleListener(&counter);
}

TEST_F(SelectorLifecycle, leavingTheIdleListenersDoesNotMakeTheNextListenerMissAStep) {
    ListClient list({u"alpha", u"beta"});
    UKeySelector selector(&list);
    ASSERT_TRUE(selector.onKey(ch('b')));
    IdleCounter after; // told right after the selector, which leaves in the same step
    controller->addIdleListener(&after);
    KeySelectorTestClock::now += 2000;
    // The selector removes itself while the list is being walked. If the entries behind it moved
    // up under a running index, the next listener would be skipped and its count would be 0.
    controller->idle();
    EXPECT_FALSE(selector.isTyping());
    EXPECT_EQ(after.count, 1);
    controller->removeIdleListener(&after);
}

// A selector that counts the "Idle" messages it gets.
class CountingSelector : public UKeySelector {
public:
    explicit CountingSelector(IKeySelectorClient* client) : UKeySelector(client) {}
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UController::kIdleMessage)) ++idles;
        // Passed on so that the base class still does its own work on the idle step.
        return UKeySelector::handleMessage(message);
    }
    int32 idles = 0;
};

TEST_F(SelectorLifecycle, constructionRegistersNothingAndTeardownRemovesOnlyItsOwnEntry) {
    ListClient list({u"alpha", u"beta"});
    {
        // Destroyed at the end of the block without ever having typed, so teardown must also cope
        // with having no entry to remove.
        CountingSelector idle(&list);
        controller->idle();
        EXPECT_EQ(idle.idles, 0) << "a new selector is no idle listener";
        EXPECT_FALSE(idle.isTyping());
    }

    IdleCounter before;
    IdleCounter after;
    controller->addIdleListener(&before);
    auto* selector = new CountingSelector(&list);
    ASSERT_TRUE(selector->onKey(ch('b')));
    // Added after the key, which puts the selector's entry between the two counters; removing the
    // wrong neighbour would show on either side.
    controller->addIdleListener(&after);
    // The clock has not moved since the key, so the selector is still typing, and still listed,
    // when it is released.
    controller->idle();
    EXPECT_EQ(selector->idles, 1);
    selector->release();
    controller->idle();
    // The two other listeners stay: the selector took out its own entry and nothing else.
    EXPECT_EQ(before.count, 2);
    EXPECT_EQ(after.count, 2);
    controller->removeIdleListener(&before);
    controller->removeIdleListener(&after);
}

TEST_F(SelectorLifecycle, withoutAClientNoKeyIsHandled) {
    UKeySelector selector;
    EXPECT_FALSE(selector.onKey(ch('a')));
    EXPECT_FALSE(selector.isTyping());
}

TEST_F(SelectorLifecycle, anEmptyListIsAskedOnceAndTheKeyStillCounts) {
    ListClient list({});
    UKeySelector selector(&list);
    EXPECT_TRUE(selector.onKey(ch('a')));
    // With no item to start from, the selector reports -1 once with a null context. The key counts
    // as handled, yet no sequence begins.
    EXPECT_EQ(list.selects, std::vector<int32>({-1}));
    EXPECT_EQ(list.nextCalls, 0);
    EXPECT_FALSE(selector.isTyping());
}

TEST_F(SelectorLifecycle, theItemAlreadyCurrentIsSelectedAsMinusOne) {
    ListClient list({u"ab", u"b"});
    list.current = 1;
    UKeySelector selector(&list);
    ASSERT_TRUE(selector.onKey(ch('a'))); // moves to "ab"
    ASSERT_TRUE(selector.onKey(ch('b'))); // "ab" again: already current
    // From "b", the key 'a' wraps round to row 0. "ab" then matches that same row, which is
    // reported as -1 instead of 0, so a client can tell that nothing moved.
    EXPECT_EQ(list.selects, std::vector<int32>({0, -1}));
}

} // namespace
