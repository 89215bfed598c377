/*
 * Checks how a UValue stores its state, announces changes to dependents, reports edits to its
 * controller and to the application observer, and saves itself. Changes and edits travel
 * separately: setValue queues a change message that deliver() hands out, or sends it at once under
 * immediate notification, while an edit goes straight into the recorder's journal. The fixture
 * supplies deliver() and the observer, and both are shared by the tests of one concern after
 * another. Dependents on the stack are detached before they go out of scope, since a dying value
 * still sends a message.
 */
#include "sequencer/ui/values/uvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <climits>
#include <string>
#include <thread>

namespace {

// A value whose integer view is coarser than its state, as the float and fraction values are.
class FineValue : public UValue {
public:
    // Stores without broadcasting, so a message seen by a dependent has to come from the caller.
    void setValue(int32 v) override { state = v; }
    int32 getValue() const override { return static_cast<int32>(state); }
    int32 getMax() const override { return 10; }
    void toString(String& out) override { out.printf("%.2f", state); }
    // Saves the double itself. Saving through getValue would cut 0.75 to 0 and the fraction could
    // not come back.
    void saveState(State& saved) const override { saved.number = state; }
    void restoreState(const State& saved) override { state = saved.number; }

    // 0.75 is exact in binary, so the test can compare it with EXPECT_EQ after a restore.
    double state = 0.75;
};

using UValueBase = ValueTest;

} // namespace

TEST_F(UValueBase, newValueIsAnEnabledBooleanOfKindOne) {
    UValue value;
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), 1);
    // The low four bits of 0x201 are the kind, here 1; the 0x200 bit is separate and survives
    // setKind.
    EXPECT_EQ(value.getFlags(), 0x201u);
    EXPECT_EQ(value.getTag(), 0);
    EXPECT_EQ(value.getKind(), 1);
    EXPECT_TRUE(value.getPlug()->isEnabled());
    EXPECT_EQ(value.getRefCount(), 1);
    EXPECT_TRUE(value.isTypeOf("CmObject"));
    EXPECT_STREQ(value.getClassName(), "UValue");
}

// The rows share one value, so each starts from the state the row before left. From 0, setting 5
// stores 1 and broadcasts; setting 1 is then no change. -7 also becomes 1, because any nonzero
// number counts as on.
TEST_F(UValueBase, setValueStoresABooleanAndBroadcastsOnlyChanges) {
    UValue value;
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    struct Case {
        int32 set;
        int32 expected;
        int32 broadcasts;
    } cases[] = {{5, 1, 1}, {1, 1, 0}, {0, 0, 1}, {0, 0, 0}, {-7, 1, 1}};
    for (const Case& c : cases) {
        dependent.messages.clear();
        value.setValue(c.set);
        // The broadcast is deferred, so it has to be delivered before the messages are counted.
        deliver();
        EXPECT_EQ(value.getValue(), c.expected) << c.set;
        EXPECT_EQ(dependent.count(UValue::kChanged), c.broadcasts) << c.set;
    }
    // The recorder is declared after the value and is destroyed first. Detaching it keeps the
    // value's destruction message from going to an object that is gone.
    value.removeDependent(&dependent);
}

TEST_F(UValueBase, deferredBroadcastArrivesAtTheIdleStepAndImmediateOneAtOnce) {
    UValue value;
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    value.setValue(1);
    EXPECT_TRUE(dependent.messages.empty()) << "a deferred change waits for the idle step";
    deliver();
    EXPECT_EQ(dependent.messages, std::vector<int32>{1});

    dependent.messages.clear();
    // Switched on only after the first change was delivered, so the next message can have come
    // from the immediate path alone.
    value.setImmediateNotification(true);
    value.setValue(0);
    EXPECT_EQ(dependent.messages, std::vector<int32>{1})
        << "an immediate change arrives before setValue returns";
    value.removeDependent(&dependent);
}

TEST_F(UValueBase, notifyOffAndNoDependentsStopTheBroadcast) {
    struct Case {
        const char* name;
        uint32 flag;
    } cases[] = {{"kNotifyOff", UValue::kNotifyOff}, {"kNoDependents", UValue::kNoDependents}};
    for (const Case& c : cases) {
        UValue value;
        ChangeRecorder dependent;
        value.addDependent(&dependent);
        // The flag is set after addDependent, because adding a dependent clears kNoDependents and
        // would undo that case.
        value.setFlag(c.flag, true);
        value.setValue(1);
        // The first change took the deferred path and the next two take the immediate one, so each
        // flag is tried against both. The sequence 1, 0, 1 ends on 1.
        value.setImmediateNotification(true);
        value.setValue(0);
        value.setValue(1);
        deliver();
        EXPECT_TRUE(dependent.messages.empty()) << c.name;
        EXPECT_EQ(value.getValue(), 1) << c.name << ": the change is stored";
        value.removeDependent(&dependent);
    }
}

TEST_F(UValueBase, addDependentClearsNoDependents) {
    UValue value;
    // Set before the dependent is added: a flag left standing would silence the value for its new
    // listener.
    value.setFlag(UValue::kNoDependents, true);
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    EXPECT_FALSE(value.hasFlag(UValue::kNoDependents));
    value.setValue(1);
    deliver();
    EXPECT_EQ(dependent.messages, std::vector<int32>{1});
    value.removeDependent(&dependent);
}

// Message 2 is sent from within release, before any idle step. The change queued by setValue has
// to leave the queue with the value, or the later deliver would work on a destroyed object.
TEST_F(UValueBase, destructionSendsMessageTwoAndDropsTheQueuedChange) {
    // Allocated on the heap so that release drops the last reference and runs the destructor at a
    // chosen point.
    auto* value = new UValue;
    ChangeRecorder dependent;
    value->addDependent(&dependent);
    value->setValue(1);
    value->release();
    EXPECT_EQ(dependent.messages, std::vector<int32>{2});
    deliver();
    EXPECT_EQ(dependent.messages, std::vector<int32>{2}) << "the queued change is never delivered";
}

TEST_F(UValueBase, flagSettersBroadcastOnlyWhereTheyShould) {
    UValue value;
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    // With immediate notification each setter's message would show up at once, so an empty list
    // needs no deliver first.
    value.setImmediateNotification(true);
    value.setBracketedEdits(true);
    value.setStepwise(true);
    value.setFlag40000(true);
    value.setFlag1000000(true);
    value.setWrapping(true);
    EXPECT_TRUE(dependent.messages.empty());
    EXPECT_TRUE(value.hasBracketedEdits() && value.isStepwise() && value.getFlag40000() &&
                value.getFlag1000000());
    EXPECT_FALSE(value.isWrapping()) << "only the numeric values store kWrap";

    // The first call sends message 5 and the repeated one sends nothing. Likewise setEditing sends
    // 4 on entering and 4 on leaving, but not for the second true, which gives 5, 4, 4.
    value.setFlag2000000(true);
    value.setFlag2000000(true);
    value.setEditing(true);
    value.setEditing(true);
    value.setEditing(false);
    EXPECT_EQ(dependent.messages, (std::vector<int32>{5, 4, 4}));
    value.removeDependent(&dependent);
}

// Wrapping counts whole values: 0..10 holds 11 of them, so 11 becomes 0, 12 becomes 1 and -2
// becomes 9. In the last row the range holds 2147483659 values and INT32_MAX lies 4294967295 above
// the minimum; the remainder 2147483636 added to INT32_MIN gives -12. Both numbers exceed int32,
// so the distance and the size need 64 bits.
TEST_F(UValueBase, limitValueWrapsOrClampsInWholeValues) {
    struct Case {
        int32 min, max;
        bool wrap;
        int32 in, expected;
    } cases[] = {
        {0, 10, true, 11, 0},
        {0, 10, true, -1, 10},
        {0, 10, true, 12, 1},
        {0, 10, true, -2, 9},
        {0, 10, true, 5, 5},
        {0, 10, false, 11, 10},
        {0, 10, false, -1, 0},
        {5, 5, true, 9, 5},
        // The whole int32 range neither overflows nor wraps wrongly.
        {INT32_MIN, INT32_MAX, true, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MAX, false, INT32_MIN, INT32_MIN},
        {-10, INT32_MAX, true, -11, INT32_MAX},
        {INT32_MIN, 10, true, 11, INT32_MIN},
        {INT32_MIN, 10, true, INT32_MAX,
         INT32_MIN + int32((int64(INT32_MAX) - INT32_MIN) % (int64(10) - INT32_MIN + 1))},
    };
    for (const Case& c : cases) {
        RangeValue value(c.min, c.max);
        // kWrap is set as a plain flag, since setWrapping on the base class leaves it unset.
        value.setFlag(UValue::kWrap, c.wrap);
        EXPECT_EQ(value.limitValue(c.in), c.expected)
            << c.min << ".." << c.max << " wrap " << c.wrap << " " << c.in;
    }
}

// The fraction of the range is cut, not rounded: 0.257 of 0..100 is 25.7 and gives 25, and 0.99 of
// 0..1 gives 0. A position above 1 counts as 1, so 5.0 gives the maximum. The full int32 range
// spans 4294967295 steps, which neither int32 nor float holds exactly, so both of its ends are
// tried.
TEST_F(UValueBase, setNormalizedCutsTowardZero) {
    struct Case {
        int32 min, max;
        float x;
        int32 expected;
    } cases[] = {
        {0, 1, 0.99f, 0},
        {0, 1, 1.0f, 1},
        {-10, 10, 0.5f, 0},
        {0, 100, 0.257f, 25},
        {INT32_MIN, INT32_MAX, 1.0f, INT32_MAX},
        {INT32_MIN, INT32_MAX, 0.0f, INT32_MIN},
        {0, 10, 5.0f, 10},
    };
    for (const Case& c : cases) {
        RangeValue value(c.min, c.max);
        // Starting from the maximum makes a result below it proof that setNormalized wrote
        // something.
        value.value = c.max;
        value.setNormalized(c.x);
        EXPECT_EQ(value.getValue(), c.expected) << c.min << ".." << c.max << " at " << c.x;
    }
}

TEST_F(UValueBase, textForValueShowsAnotherStateAndLeavesTheValueAsItWas) {
    // Both settings are tried because notification has to return to what the caller had, not
    // simply to on.
    for (bool notificationsOn : {true, false}) {
        FineValue value;
        ChangeRecorder dependent;
        value.addDependent(&dependent);
        value.enableNotification(notificationsOn);
        String text;
        value.textForValue(3, text);
        EXPECT_STREQ(text.text8(), "3.00");
        // Half of the range 0..10 is 5. The minimum comes from the base class, as FineValue
        // overrides only the maximum.
        value.textForNormalized(0.5f, text);
        EXPECT_STREQ(text.text8(), "5.00");
        EXPECT_EQ(value.state, 0.75) << "the own state comes back, not its integer view";
        EXPECT_EQ(value.hasFlag(UValue::kNotifyOff), !notificationsOn);
        // Flushes the queue, so a change that was merely deferred while showing the text would be
        // seen too.
        deliver();
        EXPECT_TRUE(dependent.messages.empty());
        value.removeDependent(&dependent);
    }
}

TEST_F(UValueBase, textForValueOfTheBaseGivesOnAndOff) {
    UValue value;
    String text;
    value.textForValue(1, text);
    EXPECT_STREQ(text.text8(), "On");
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(valueText8(value), "Off");
    String cut;
    // The second argument limits the length, so "Off" is cut to two characters.
    value.toString(cut, 2);
    EXPECT_STREQ(cut.text8(), "Of");
}

TEST_F(UValueBase, setKindReplacesTheLowFourBits) {
    UValue value;
    // Only the low four bits of 0x13 are taken, giving 3; the 0x10 bit must not leak into the
    // flags. 0x201 therefore becomes 0x203.
    value.setKind(0x13);
    EXPECT_EQ(value.getKind(), 3);
    EXPECT_EQ(value.getFlags(), 0x203u);
}

//------------------------------------------------------------------------------------------------
// Edit reports

TEST_F(UValueBase, editsReachTheObserverAndTheController) {
    UValue value;
    EditRecorder recorder;
    // The last argument says whether the value takes over a reference. The recorder is on the
    // stack, so it has to be false.
    value.setController(&recorder, 7, false);
    value.valueEdited();
    EXPECT_EQ(recorder.journal, std::vector<std::string>{"edit 7"});
    ASSERT_EQ(observer.values.size(), 1u);
    // The observer is given the value's plug, not the value; castToUValue leads from one to the
    // other.
    EXPECT_EQ(observer.values[0], value.getPlug());
}

TEST_F(UValueBase, observerIsSkippedForNotListenedValuesAndUnderSuppression) {
    UValue value;
    EditRecorder recorder;
    value.setController(&recorder, 1, false);
    value.setFlag(UValue::kNotListened, true);
    value.valueEdited();
    value.setFlag(UValue::kNotListened, false);
    {
        // The guard works by scope, so the state returns when the block is left. An inner guard
        // that simply cleared it would end the outer suppression too early.
        UValueEditSuppression suppression;
        { UValueEditSuppression nested; }
        EXPECT_TRUE(UValue::isEditReportSuppressed()) << "the nested guard puts the outer state back";
        value.valueEdited();
    }
    EXPECT_FALSE(UValue::isEditReportSuppressed());
    EXPECT_TRUE(observer.values.empty());
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"edit 1", "edit 1"}))
        << "the controller still hears both";
}

// Brackets report an edit at both begin and end; without them only kAlwaysReportEditEnd yields
// one, at the end. Ending with false raises kEditEndMark for that last report, which the recorder
// writes as "+mark". With messages and brackets together, each message comes before the edit it
// belongs to.
TEST_F(UValueBase, bracketedEditsReportBeginAndEndWithTheEndMark) {
    struct Case {
        const char* name;
        uint32 flags;
        bool endFlag;
        std::vector<std::string> journal;
    } cases[] = {
        {"no brackets", 0, true, {}},
        {"brackets", UValue::kBracketedEdits, true, {"edit 3", "edit 3"}},
        {"brackets ended with false", UValue::kBracketedEdits, false, {"edit 3", "edit 3+mark"}},
        {"always report the end", UValue::kAlwaysReportEditEnd, false, {"edit 3+mark"}},
        {"messages", UValue::kSendEditMessages, true, {UValue::kBeginEditMessage, UValue::kEndEditMessage}},
        {"messages and brackets",
         UValue::kSendEditMessages | UValue::kBracketedEdits,
         true,
         {UValue::kBeginEditMessage, "edit 3", UValue::kEndEditMessage, "edit 3"}},
    };
    for (const Case& c : cases) {
        UValue value;
        EditRecorder recorder;
        value.setController(&recorder, 3, false);
        // A flags word of 0 sets nothing, so the first row runs the value with its defaults.
        value.setFlag(c.flags, true);
        value.beginEdit();
        EXPECT_TRUE(value.isEditing()) << c.name;
        value.endEdit(c.endFlag);
        EXPECT_FALSE(value.isEditing()) << c.name;
        EXPECT_EQ(recorder.journal, c.journal) << c.name;
        EXPECT_FALSE(value.hasFlag(UValue::kEditEndMark)) << c.name << ": the mark is put back";
        if (c.flags & UValue::kSendEditMessages) {
            EXPECT_EQ(recorder.messageValue, &value) << c.name;
        }
    }
}

TEST_F(UValueBase, secondBeginEditStaysEditingWithoutMessageFour) {
    UValue value;
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    value.setImmediateNotification(true);
    value.beginEdit();
    value.beginEdit();
    // Editing is a state and not a counter: one endEdit closes both begins. The first 4 is from
    // the first begin, the second from this call.
    value.endEdit(true);
    EXPECT_EQ(dependent.messages, (std::vector<int32>{4, 4}));
    value.removeDependent(&dependent);
}

TEST_F(UValueBase, withoutControllerEditsReachOnlyTheObserver) {
    UValue value;
    value.setFlag(UValue::kSendEditMessages | UValue::kBracketedEdits, true);
    value.beginEdit();
    value.endEdit(true);
    // The two entries are the bracket reports at begin and end. The edit messages are addressed to
    // a controller, and there is none.
    EXPECT_EQ(observer.values.size(), 2u);
}

TEST_F(UValueBase, incrementAndDecrementAreEditsWithinTheRange) {
    RangeValue value(0, 2);
    EditRecorder recorder;
    value.setController(&recorder, 0, false);
    value.increment();
    value.increment();
    value.increment();
    EXPECT_EQ(value.getValue(), 2);
    value.decrement();
    EXPECT_EQ(value.getValue(), 1);
    // The value goes 0, 1, 2, stays at 2 for the third increment, then drops to 1. That is three
    // changes and three reports from four calls.
    EXPECT_EQ(recorder.journal.size(), 3u) << "at the end nothing is set and nothing reported";
}

TEST_F(UValueBase, assignSetsTheOtherValueAsAnEdit) {
    UValue value, other;
    EditRecorder recorder;
    value.setController(&recorder, 2, false);
    // Plain setValue is no edit, so the one journal entry has to come from assign on the receiving
    // value.
    other.setValue(1);
    value.assign(&other);
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(recorder.journal, std::vector<std::string>{"edit 2"});
}

//------------------------------------------------------------------------------------------------
// Ownership

TEST_F(UValueBase, ownedControllerIsReleasedAndCopiesCountIt) {
    auto* recorder = new EditRecorder;
    auto* value = new UValue;
    // Hands the recorder's only reference to the value, which gives it back when it is destroyed.
    value->setController(recorder, 4, true);
    EXPECT_TRUE(value->hasFlag(UValue::kOwnsController));
    CmObject* copy = value->clone();
    EXPECT_EQ(recorder->getRefCount(), 2);
    EXPECT_EQ(static_cast<UValue*>(copy)->getTag(), 4);
    copy->release();
    // Keeps the recorder alive past the value so that its count can still be read. The count runs
    // 1, 2 with the clone, 1 without it, 2 here, then 1 once the value has gone.
    recorder->addRef();
    value->release();
    EXPECT_EQ(recorder->getRefCount(), 1);
    recorder->release();

    UValue plain;
    auto* replaced = new EditRecorder;
    // One reference stays with the test and the other is handed over, so a correct replacement
    // leaves exactly 1.
    replaced->addRef();
    plain.setController(replaced, 0, true);
    plain.setController(nullptr, 0, true);
    EXPECT_EQ(replaced->getRefCount(), 1) << "replacing an owned controller releases it";
    replaced->release();
    EXPECT_FALSE(plain.hasFlag(UValue::kOwnsController)) << "a null controller is never owned";
}

// Setting the controller a value already has once more: every reference handed over is given back
// once, so only the test's own reference is left when the value goes.
TEST_F(UValueBase, settingTheSameControllerAgainKeepsOneReference) {
    struct Case {
        const char* name;
        bool firstOwned, againOwned, ownedAfter;
    } cases[] = {
        {"owned, handed over again", true, true, true},
        {"owned, set again without ownership", true, false, true},
        {"not owned, then handed over", false, true, true},
        {"not owned either time", false, false, false},
    };
    for (const Case& c : cases) {
        auto* recorder = new EditRecorder; // the test's own reference
        auto* value = new UValue;
        // Ownership passes an existing reference, so one is added first for the value to give
        // back. Owned twice, the count goes 1, 2, 3; the second set returns one and the value's
        // end another, leaving 1.
        if (c.firstOwned) recorder->addRef();
        value->setController(recorder, 1, c.firstOwned);
        if (c.againOwned) recorder->addRef();
        value->setController(recorder, 2, c.againOwned);
        EXPECT_EQ(value->getTag(), 2) << c.name;
        // Setting the same controller without ownership does not cancel the earlier handover: the
        // value still holds that reference and has to stay marked as owner to release it.
        EXPECT_EQ(value->hasFlag(UValue::kOwnsController), c.ownedAfter) << c.name;
        EXPECT_GE(recorder->getRefCount(), 1) << c.name;
        value->release();
        EXPECT_EQ(recorder->getRefCount(), 1) << c.name;
        recorder->release();
    }
}

TEST_F(UValueBase, createdByNameAndCastFromItsPlug) {
    FUnknown* made = ClassFactory::instance()->createInstance("UValue");
    UValue* value = castToUValue(made);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(castToUValue(value->getPlug()), value);
    EXPECT_EQ(UValue::cast(value), value);
    EditRecorder other;
    EXPECT_EQ(UValue::cast(&other), nullptr);
    EXPECT_EQ(castToUValue(nullptr), nullptr);
    // The factory returned the object with one reference, and the casts added none, so one release
    // ends it.
    value->release();
}

//------------------------------------------------------------------------------------------------
// Persistence

TEST_F(UValueBase, attributesRestoreTheRangeBeforeTheValue) {
    UValue value;
    value.setValue(1);
    FAttributes attributes;
    ASSERT_TRUE(value.storeAttributes(attributes));
    EXPECT_EQ(attributes.getIntValue("Value"), 1);
    EXPECT_EQ(attributes.getIntValue("Min"), 0);
    EXPECT_EQ(attributes.getIntValue("Max"), 1);
    UValue back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(back.getValue(), 1);

    // A set without "Value", "Min" and "Max" still restores successfully, so reading older or
    // partial data is no failure.
    FAttributes empty;
    EXPECT_TRUE(back.restoreAttributes(empty));
    EXPECT_EQ(back.getValue(), 1) << "missing attributes change nothing";
}

TEST_F(UValueBase, archiveRoundTripsAndACutArchiveChangesNothing) {
    FMemoryStream stream;
    UValue value;
    value.setValue(1);
    {
        // The inner block ends the writer before the stream is measured and read.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(value.save(writer));
    }
    // The archive holds one 32-bit number, the value; the range is stored only in attributes.
    EXPECT_EQ(stream.getSize(), 4);
    // Writing left the position at the end, so the reader has to start over from the first byte.
    stream.rewind();
    UValue back;
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(back.load(reader));
    }
    EXPECT_EQ(back.getValue(), 1);

    // Three of the four bytes are kept, so the read stops inside the number. load has to report
    // that and store no partial result.
    FMemoryStream cut(stream.getData(), 3);
    CmBinaryArchive reader(&cut, false);
    EXPECT_FALSE(value.load(reader));
    EXPECT_EQ(value.getValue(), 1);
}

//------------------------------------------------------------------------------------------------
// Neighbours

TEST_F(UValueBase, firstPublishedObserverWins) {
    // The fixture's observer is already published, so the second is refused. As it never took the
    // place, withdrawing it fails too and leaves the first where it was.
    ObserverRecorder second;
    EXPECT_FALSE(publishApplicationObserver(&second));
    EXPECT_FALSE(withdrawApplicationObserver(&second));
    EXPECT_EQ(getApplicationObserver(), &observer);
    EXPECT_FALSE(publishApplicationObserver(nullptr));
}

TEST_F(UValueBase, mainThreadIsTheThreadThatOpenedTheSeam) {
    EXPECT_TRUE(UController::isMainThread());
    // Starts as true, so a false result can only have been written by the other thread.
    bool elsewhere = true;
    std::thread other([&] { elsewhere = UController::isMainThread(); });
    // The join has to come before the read of elsewhere; without it the two threads would race on
    // the variable.
    other.join();
    EXPECT_FALSE(elsewhere);
}
