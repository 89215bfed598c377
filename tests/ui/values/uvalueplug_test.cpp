/*
 * Drives values through their plug interface and checks text, number, option, edit and target
 * behaviour, then the tables that register the value classes. The helper classes play the outside
 * parties: a converter that supplies text, a target that journals the calls it gets, and a value
 * whose range and default a test can choose. A typical test builds a value on the stack, acts
 * through getPlug() and reads the result back from the value, a recorder or a journal. Dependents
 * hear a change at once when immediate notification is on and otherwise when deliver() runs, so
 * the order of these calls matters. Converters and dependents are detached before the test ends.
 */
#include "sequencer/ui/values/ivalueplug.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/ui/values/controllers/uplugtarget.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueclassids.h"
#include "tests/support/ui/valuetest.h"

#include <string>
#include <vector>

namespace {

// The buffer has the plug's fixed size, so getText can be called without a length. The result is
// built from a pointer, not from the array, and so ends at the first zero unit.
std::u16string valuePlugTextOf(IValuePlug* plug) {
    char16 buffer[IValuePlug::kTextBufferSize];
    plug->getText(buffer);
    return buffer;
}

// A converter that writes a fixed text and takes texts starting with "#" (setting the value to 1).
class FixedConverter : public IValueTextConverter {
public:
    // Keeps the pointer and makes no copy, so the text must outlive the converter. The answer
    // given here governs toText alone; fromText decides by the text it receives.
    explicit FixedConverter(const char16* text, tresult answer = kResultOk) : text(text), answer(answer) {}
    // Refuses every id and clears the out pointer, so the converter is usable only through the
    // pointer a caller already holds.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Counts without deleting at zero, because the tests keep their converters on the stack. The
    // count is readable from outside, which lets a test check that a value takes one reference and
    // gives it back.
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    // With a failing answer the out string stays untouched, so the text a test then sees has to
    // come from the caller's own rule.
    tresult toText(IValuePlug*, IString* out) override {
        if (answer == kResultOk) out->setText16(text);
        return answer;
    }
    // The text must not be null. An empty one is refused, as its first unit is the terminator. For
    // "#any" the rest after the # is ignored and the value becomes 1 through setValueEdited, which
    // makes it an edit.
    tresult fromText(IValuePlug* value, const char16* in, int32) override {
        if (in[0] != u'#') return kResultFalse;
        value->setValueEdited(1);
        return kResultOk;
    }

    const char16* text;
    tresult answer;
    uint32 references = 0;
};

// An outside plug target; with brackets it also answers IValueEditNotify.
class OutsideTarget : public IValuePlugTarget, public IValueEditNotify {
public:
    explicit OutsideTarget(bool brackets) : brackets(brackets) {}
    // The cast selects the IValueEditNotify base. With two interface bases their addresses differ,
    // and a void pointer to the other base would lead to the wrong methods. The caller gets a
    // pointer into a stack object, so no reference is counted.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (brackets && iid == IValueEditNotify::iid) {
            *obj = static_cast<IValueEditNotify*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Both calls answer 1 and count nothing, so an adapter that releases its target cannot destroy
    // this stack object.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    // Journaled like the other calls, so an unexpected one breaks the exact journal comparisons.
    void reserved() override { journal.push_back("reserved"); }
    // The tag goes into the entry, so a test can tell under which registration the value reported.
    // The plug is kept uncounted and serves for an identity check while the value is alive.
    void valueEdited(IValuePlug* value, int32 tag) override {
        journal.push_back("edited " + std::to_string(tag));
        lastValue = value;
    }
    void beginEdit(IValuePlug*) override { journal.push_back("begin"); }
    void endEdit(IValuePlug*) override { journal.push_back("end"); }

    // With two interface bases the way to FUnknown has to be named; this one goes through
    // IValuePlugTarget.
    FUnknown* asTarget() { return static_cast<IValuePlugTarget*>(this); }

    bool brackets;
    std::vector<std::string> journal;
    IValuePlug* lastValue = nullptr;
};

// A value with an empty or wide range for the plug's integer and normalised forms.
class DefaultedRangeValue : public UValue {
public:
    // The value starts at min, not at 0, and the bounds are stored as given, so an empty range
    // such as 5..5 can be built.
    DefaultedRangeValue(int32 min, int32 max) : min(min), max(max), value(min) {}
    // Limits and stores, but announces nothing. Tests that need a certain start state write the
    // field directly and so bypass the limit.
    void setValue(int32 v) override { value = limitValue(v); }
    int32 getValue() const override { return value; }
    int32 getMin() const override { return min; }
    int32 getMax() const override { return max; }
    // The out argument is written even when the answer is false, so a caller has to go by the
    // return value.
    bool getDefault(int32& out) const override {
        out = defaultValue;
        return hasDefault;
    }
    // The default is not limited to min..max: a value with the range -4..9 can hold INT32_MAX as
    // its default, which the float test relies on.
    bool setDefault(int32 v) override {
        defaultValue = v;
        return hasDefault;
    }

    int32 min, max, value;
    bool hasDefault = true;
    int32 defaultValue = 0;
};

using IValuePlugTest = ValueTest;

} // namespace

// The plug is part of the value and has no count of its own. A reference taken on it raises the
// value's count from 1 to 2 and its release brings it back to 1. If one pass of the loop kept a
// reference, the next would see 3.
TEST_F(IValuePlugTest, everyPlugIdAnswersOnePartCountedOnTheValue) {
    UValue value;
    for (const TUID& id : {IValuePlug::iid, IValuePlug::iid2, IValuePlug::iid3}) {
        void* part = nullptr;
        ASSERT_EQ(value.queryInterface(id, &part), kResultOk);
        EXPECT_EQ(part, static_cast<void*>(value.getPlug()));
        EXPECT_EQ(value.getRefCount(), 2);
        static_cast<IValuePlug*>(part)->release();
    }
    void* holder = nullptr;
    ASSERT_EQ(value.getPlug()->queryInterface(IValueConverterHolder::iid, &holder), kResultOk);
    EXPECT_EQ(value.getRefCount(), 2);
    static_cast<IValueConverterHolder*>(holder)->release();
    // Starts out non-null, so the null check after the refused query proves that the pointer was
    // cleared.
    void* none = &value;
    EXPECT_EQ(value.queryInterface(IValueEditNotify::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(value.getRefCount(), 1);

    // Unlike getPlug(), this form takes a reference for the caller, who has to release it. Null in
    // gives null out.
    IValuePlug* counted = UValue::getPlugInterface(&value);
    EXPECT_EQ(value.getRefCount(), 2);
    counted->release();
    EXPECT_EQ(UValue::getPlugInterface(nullptr), nullptr);
}

// The size works in both directions. Going in, it is the number of units the buffer holds,
// terminator included; without a buffer it comes back as the number needed, which for "12345" is 5
// + 1 = 6. With size 4, three characters and the terminator are written.
TEST_F(IValuePlugTest, getTextIntoCopiesWhatTheBufferHolds) {
    FixedConverter converter(u"12345");
    UValue value;
    value.setConverter(&converter);
    struct Case {
        const char* name;
        bool buffer;
        int32 size; // -100: no size
        std::u16string text;
        int32 sizeAfter;
    } cases[] = {
        {"no buffer", false, 0, u"~~~~~~~~", 6},
        {"size 4", true, 4, std::u16string(u"123\0~~~~", 8), 4},
        {"size 1", true, 1, std::u16string(u"\0~~~~~~~", 8), 1},
        {"size 0 writes nothing", true, 0, u"~~~~~~~~", 0},
        {"negative size writes nothing", true, -3, u"~~~~~~~~", -3},
        {"no size", true, -100, std::u16string(u"12345\0~~", 8), -100},
    };
    for (const Case& c : cases) {
        // The buffer starts one unit into a larger array, so a write before it shows.
        char16 memory[9];
        // The filler makes each untouched unit recognisable, so a write beyond the terminator or
        // the given size shows as well.
        for (char16& unit : memory) unit = u'~';
        int32 size = c.size;
        // When the size pointer is null, the local size cannot change, so that case expects -100
        // afterwards too.
        value.getPlug()->getTextInto(c.buffer ? memory + 1 : nullptr, c.size == -100 ? nullptr : &size);
        EXPECT_EQ(memory[0], u'~') << c.name;
        // The length is given explicitly, because several expected texts have a zero in the middle
        // and a comparison up to the terminator would skip the filler behind it.
        EXPECT_EQ(std::u16string(memory + 1, 8), c.text) << c.name;
        EXPECT_EQ(size, c.sizeAfter) << c.name;
    }
    value.setConverter(nullptr);
}

// The converter offers 200 characters and 127 arrive, which together with the terminator take 128
// units. The long string is declared before the converter because the converter only points at it.
TEST_F(IValuePlugTest, getTextStopsAt127Characters) {
    std::u16string longText(200, u'x');
    FixedConverter converter(longText.c_str());
    UValue value;
    value.setConverter(&converter);
    EXPECT_EQ(valuePlugTextOf(value.getPlug()), std::u16string(127, u'x'));
    value.setConverter(nullptr);
}

// Takes one value through an accepting converter, a refusing one and none. In both directions the
// converter is asked first, and the value's own On/Off rule applies when it declines. The
// reference counts show that setConverter takes the new converter and gives back the old one.
TEST_F(IValuePlugTest, converterGoesFirstInBothDirectionsAndIsCounted) {
    FixedConverter converter(u"converted");
    FixedConverter refusing(u"unused", kResultFalse);
    UValue value;
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    // Makes the message arrive during setConverter, so it can be checked below without a call to
    // deliver().
    value.setImmediateNotification(true);
    IValueConverterHolder* holder = nullptr;
    value.queryInterface(IValueConverterHolder::iid, reinterpret_cast<void**>(&holder));
    holder->setConverter(&converter);
    EXPECT_EQ(converter.references, 1u);
    EXPECT_EQ(holder->getConverter(), &converter);
    EXPECT_EQ(dependent.messages, std::vector<int32>{1}) << "the text may have changed";
    EXPECT_EQ(valuePlugTextOf(value.getPlug()), u"converted");
    value.getPlug()->setText(u"#any");
    EXPECT_EQ(value.getValue(), 1) << "the converter set the value";
    // This text lacks the leading #, so fromText declines it without touching the value. The
    // value's own rule then sets 0, which is visible because the value stood at 1.
    value.getPlug()->setText(u"Off");
    EXPECT_EQ(value.getValue(), 0) << "a text the converter refuses falls back to the value's rule";

    // This converter fails in toText, and the text it holds must not appear. The value is 0 at
    // this point, hence "Off".
    holder->setConverter(&refusing);
    EXPECT_EQ(converter.references, 0u);
    EXPECT_EQ(valuePlugTextOf(value.getPlug()), u"Off") << "a converter that fails falls back";
    holder->setConverter(nullptr);
    EXPECT_EQ(refusing.references, 0u);
    holder->release();
    value.removeDependent(&dependent);
}

// Anything but the exact word gives 0, so an empty or unknown text switches the value off and is
// not rejected. The last case goes from 0 to 0 and still adds a journal entry, which is how five
// texts lead to five reports.
TEST_F(IValuePlugTest, setTextComparesWithTheTranslatedOnCaseSensitively) {
    UValue value;
    EditRecorder recorder;
    value.setController(&recorder, 1, false);
    struct Case {
        const char16* text;
        int32 expected;
    } cases[] = {{u"On", 1}, {u"on", 0}, {u"On", 1}, {u"", 0}, {u"yes", 0}};
    for (const Case& c : cases) {
        value.getPlug()->setText(c.text);
        EXPECT_EQ(value.getValue(), c.expected);
    }
    EXPECT_EQ(recorder.journal.size(), 5u) << "every text is set as an edit";
}

// An edit is reported because it was made, not because the number differs: here 0 is set on 0. The
// second argument of setValueWith decides whether the controller is told, so storing 1 with false
// leaves the journal at one entry, and storing 0 with true brings it to two.
TEST_F(IValuePlugTest, setValueEditedReportsEvenWithoutAChange) {
    UValue value;
    EditRecorder recorder;
    value.setController(&recorder, 6, false);
    value.getPlug()->setValueEdited(0);
    EXPECT_EQ(recorder.journal, std::vector<std::string>{"edit 6"});
    value.getPlug()->setValueWith(1, false);
    EXPECT_EQ(recorder.journal.size(), 1u);
    value.getPlug()->setValueWith(0, true);
    EXPECT_EQ(recorder.journal.size(), 2u);
    EXPECT_EQ(value.getPlug()->getController(), static_cast<FUnknown*>(&recorder));
}

// The fraction is dropped, so 2.9 gives 2 and -2.9 gives -2, and 1e20 ends at the maximum of 1000.
// Casting a NaN or a float beyond int32 to an integer is undefined in C++, so such inputs have to
// be dealt with before the cast.
TEST_F(IValuePlugTest, floatFormsCutTowardZeroWithinTheIntegerRange) {
    struct Case {
        float in;
        int32 expected;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {1e20f, 1000}, {-1e20f, -1000}, {__builtin_nanf(""), 0}};
    for (const Case& c : cases) {
        DefaultedRangeValue value(-1000, 1000);
        // 7 is none of the expected results, so a call that left the value alone would fail in
        // each case, the NaN one included.
        value.value = 7;
        value.getPlug()->setValueFloat(c.in, false);
        EXPECT_EQ(value.getValue(), c.expected) << c.in;
    }
    DefaultedRangeValue value(-4, 9);
    EXPECT_EQ(value.getPlug()->getMinFloat(), -4.f);
    EXPECT_EQ(value.getPlug()->getMaxFloat(), 9.f);
    // The default is rounded where the value is cut: 2.5 becomes 3, not 2. A float beyond int32,
    // such as 3e10, ends at INT32_MAX.
    value.getPlug()->setDefaultFloat(2.5f);
    EXPECT_EQ(value.defaultValue, 3);
    value.getPlug()->setDefaultFloat(3e10f);
    EXPECT_EQ(value.defaultValue, INT32_MAX);
    float out = 0;
    EXPECT_TRUE(value.getPlug()->getDefaultFloat(&out));
    // A float has 24 significant bits and cannot hold 2147483647; the conversion gives 2147483648.
    // The expected side goes through the same conversion for that reason.
    EXPECT_EQ(out, float(INT32_MAX));
}

// The position is (value - min) / (max - min): 1 in 0..4 gives 0.25, and 0 in -10..10 gives 10 /
// 20 = 0.5. For 5..5 the divisor would be 0, so the answer is set to 0. The full int32 range spans
// 4294967295, which does not fit in int32, so the differences need a wider type.
TEST_F(IValuePlugTest, normalizedPositionIsZeroForAnEmptyRange) {
    struct Case {
        int32 min, max, value;
        float expected;
    } cases[] = {
        {5, 5, 5, 0.f}, {0, 4, 1, 0.25f}, {INT32_MIN, INT32_MAX, INT32_MAX, 1.f}, {-10, 10, 0, 0.5f}};
    for (const Case& c : cases) {
        DefaultedRangeValue value(c.min, c.max);
        value.value = c.value;
        EXPECT_EQ(value.getPlug()->getNormalized(), c.expected) << c.min << ".." << c.max;
    }
}

// A reset is made as an edit, so the controller hears of it. Minimum 0, start 4 and default 2 all
// differ, so a reset to the minimum, or none at all, would be noticed.
TEST_F(IValuePlugTest, resetToDefaultFollowsTheBrackets) {
    UValue plain;
    EXPECT_FALSE(plain.getPlug()->resetToDefault()) << "the base value has no default";

    DefaultedRangeValue value(0, 9);
    value.value = 4;
    value.defaultValue = 2;
    EditRecorder recorder;
    value.setController(&recorder, 0, false);
    value.setBracketedEdits(true);
    EXPECT_TRUE(value.getPlug()->resetToDefault());
    EXPECT_EQ(value.getValue(), 2);
    EXPECT_EQ(recorder.journal.size(), 3u) << "begin, the edit and end are reported";
}

// Reading covers more options than writing. Options 1 and 2 can be set through the plug, while 4,
// 8 and 32 only show a flag that is set elsewhere. Option 64 has no flag and reads false.
TEST_F(IValuePlugTest, optionsReadAndWriteTheirFlagsOnly) {
    struct Case {
        int32 option;
        uint32 flag;
        bool writable;
    } cases[] = {
        {1, UValue::kBracketedEdits, true}, {2, UValue::kFlag4000, true},      {4, UValue::kFlag20000, false},
        {8, UValue::kFlag100000, false},    {32, UValue::kFlag2000000, false}, {64, 0, false},
    };
    for (const Case& c : cases) {
        UValue value;
        value.getPlug()->setOption(c.option, true);
        // A flag of 0 marks an option without a flag. The extra test of c.flag keeps the result
        // false there, whatever hasFlag answers for 0.
        EXPECT_EQ(value.hasFlag(c.flag) && c.flag, c.writable) << c.option;
        // Sets the flag on the value itself, so reading is also tested for the options that
        // setOption ignores.
        value.setFlag(c.flag, true);
        EXPECT_EQ(value.getPlug()->getOption(c.option), c.flag != 0) << c.option;
    }
    UValue value;
    value.setFlag(UValue::kWrap, true);
    EXPECT_TRUE(value.getPlug()->getOption(16));

    // Wrapping is written through setWrapping: a numeric value takes it, the base stores nothing.
    UIntValue number(0, 10);
    number.getPlug()->setOption(16, true);
    EXPECT_TRUE(number.isWrapping());
    // 11 is one past the maximum, so a wrapping value comes round to 0 where a limited one would
    // stop at 10.
    number.setValue(11);
    EXPECT_EQ(number.getValue(), 0);
    number.getPlug()->setOption(16, false);
    EXPECT_FALSE(number.getPlug()->getOption(16));
    UValue boolean;
    boolean.getPlug()->setOption(16, true);
    EXPECT_FALSE(boolean.getPlug()->getOption(16));
}

// The value is enabled from the start, so the first call changes nothing and only the second is
// announced. The message is queued, which is why deliver() comes before the check.
TEST_F(IValuePlugTest, enabledStateBroadcastsWhenItChanges) {
    UValue value;
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    value.getPlug()->setEnabled(true);
    value.getPlug()->setEnabled(false);
    deliver();
    EXPECT_FALSE(value.getPlug()->isEnabled());
    EXPECT_EQ(dependent.messages, std::vector<int32>{1});
    value.removeDependent(&dependent);
}

// setEditing(true) opens an edit and setEditing(false) closes it. Each bracket reaches this
// controller as a plain report with the tag 0, so there are two entries although no value is set
// in between.
TEST_F(IValuePlugTest, setEditingBracketsAnEdit) {
    UValue value;
    EditRecorder recorder;
    value.setController(&recorder, 0, false);
    value.setBracketedEdits(true);
    value.getPlug()->setEditing(true);
    EXPECT_TRUE(value.getPlug()->isEditing());
    value.getPlug()->setEditing(false);
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"edit 0", "edit 0"})) << "ended with true: no mark";
}

//------------------------------------------------------------------------------------------------
// Plug targets

TEST_F(IValuePlugTest, outsideTargetHearsEditsAndBracketsThroughTheAdapter) {
    // setTarget wraps the outside target in a UPlugTarget, which becomes the value's controller
    // and belongs to the value. Because this target answers IValueEditNotify, the value is also
    // switched to sending edit messages, so the brackets arrive as begin and end.
    OutsideTarget target(true);
    UValue value;
    value.setBracketedEdits(true);
    value.getPlug()->setTarget(target.asTarget(), 12);
    EXPECT_TRUE(value.hasFlag(UValue::kSendEditMessages));
    EXPECT_TRUE(value.hasFlag(UValue::kOwnsController));
    ASSERT_NE(value.getController(), nullptr);
    EXPECT_TRUE(value.getController()->isTypeOf("UPlugTarget"));
    EXPECT_EQ(value.getTag(), 12);

    value.beginEdit();
    value.getPlug()->setValueEdited(1);
    value.endEdit(true);
    EXPECT_EQ(target.journal, (std::vector<std::string>{"begin", "edited 12", "end"}))
        << "the brackets make no edit report of their own";
    EXPECT_EQ(target.lastValue, value.getPlug());
    // A null target takes the adapter away as well, leaving the value without a controller.
    value.getPlug()->setTarget(nullptr, 0);
    EXPECT_EQ(value.getController(), nullptr);
}

TEST_F(IValuePlugTest, targetWithoutEditNotifyStillHearsEveryEdit) {
    // This target does not answer IValueEditNotify, so the message flag stays off. Opening and
    // closing the edit then each arrive as an ordinary report with the tag 3, although the value
    // is not set.
    OutsideTarget target(false);
    UValue value;
    value.setBracketedEdits(true);
    value.getPlug()->setTarget(target.asTarget(), 3);
    EXPECT_FALSE(value.hasFlag(UValue::kSendEditMessages));
    value.beginEdit();
    value.endEdit(true);
    EXPECT_EQ(target.journal, (std::vector<std::string>{"edited 3", "edited 3"}));

    // A flag kept from an earlier target sends messages that the adapter swallows.
    OutsideTarget earlier(true);
    // Replacing the first target leaves the message flag on. The brackets therefore go out as
    // messages, and the new adapter has no IValueEditNotify to pass them to. The calls that gave
    // two entries above give none here.
    UValue kept;
    kept.getPlug()->setTarget(earlier.asTarget(), 0);
    kept.getPlug()->setTarget(target.asTarget(), 5);
    EXPECT_TRUE(kept.hasFlag(UValue::kSendEditMessages));
    // Removes the two entries of the first half, so the journal shows only what the second value
    // causes.
    target.journal.clear();
    kept.beginEdit();
    kept.endEdit(true);
    EXPECT_TRUE(target.journal.empty());
    EXPECT_TRUE(earlier.journal.empty());
}

// Keeping the controller uninformed for one call must not cost the value its adapter. Afterwards
// the same object has to be in place, still marked as owned and with one reference; otherwise
// later edits would miss the target, or the adapter would be leaked or released twice.
TEST_F(IValuePlugTest, setTextWithoutTellingKeepsTheOwnedAdapterAlive) {
    OutsideTarget target(false);
    UValue value;
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    value.getPlug()->setTarget(target.asTarget(), 9);
    CmObject* adapter = value.getController();
    value.getPlug()->setTextWithController(u"On", false);
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_TRUE(target.journal.empty()) << "the controller hears nothing";
    EXPECT_EQ(value.getController(), adapter);
    EXPECT_TRUE(value.hasFlag(UValue::kOwnsController));
    EXPECT_EQ(adapter->getRefCount(), 1);
    deliver();
    EXPECT_EQ(dependent.messages, std::vector<int32>{1}) << "the dependents hear the change";

    value.getPlug()->setTextWithController(u"Off", true);
    // A null text makes no report, so of these two calls only the one with "Off" adds an entry.
    value.getPlug()->setTextWithController(nullptr, true);
    EXPECT_EQ(target.journal, std::vector<std::string>{"edited 9"});
    value.removeDependent(&dependent);
}

// Sends messages straight to an adapter that no value owns, so the test has to release it at the
// end. The answer 1 means the message is known, not that it was passed on: an end message without
// a value still gets 1, but the target hears nothing.
TEST_F(IValuePlugTest, adapterAnswersTheMessagesItKnows) {
    OutsideTarget target(true);
    auto* adapter = new UPlugTarget(target.asTarget());
    UValue value;
    struct Case {
        const char* id;
        bool withValue;
        int32 answer;
        std::vector<std::string> journal;
    } cases[] = {
        {UValue::kBeginEditMessage, true, 1, {"begin"}},
        {UValue::kEndEditMessage, true, 1, {"end"}},
        {UValue::kEndEditMessage, false, 1, {}},
        {"Other", true, 0, {}},
    };
    for (const Case& c : cases) {
        target.journal.clear();
        auto* message = new FMessage(c.id);
        // The value travels as an object attribute of the message, and the adapter needs it to
        // have a plug to name to the target.
        if (c.withValue) message->setObject(UValue::kValueAttribute, &value, 0);
        EXPECT_EQ(adapter->handleMessage(message), c.answer) << c.id;
        EXPECT_EQ(target.journal, c.journal) << c.id;
        message->release();
    }

    IMessageReceiver* receiver = nullptr;
    ASSERT_EQ(adapter->queryInterface(IMessageReceiver::iid, reinterpret_cast<void**>(&receiver)), kResultOk);
    auto* ask = new FMessage(UPlugTarget::kIsPlugTarget);
    auto* other = new FMessage("Something");
    // Asked through IMessageReceiver, the adapter answers 1 to the kIsPlugTarget question and 0 to
    // an id it does not know, so a caller can recognise it without knowing its class.
    EXPECT_EQ(receiver->notify(ask->getMessageData()), 1);
    EXPECT_EQ(receiver->notify(other->getMessageData()), 0);
    ask->release();
    other->release();
    receiver->release();

    target.journal.clear();
    // The sender is the adapter itself, which is not a value, so the change goes no further.
    adapter->notify(adapter, 1);
    EXPECT_TRUE(target.journal.empty()) << "only values are passed on";
    // The copy shares the target but is an object of its own, with its own reference to release.
    CmObject* copy = adapter->clone();
    EXPECT_EQ(static_cast<UPlugTarget*>(copy)->getTarget(), target.asTarget());
    copy->release();
    adapter->release();
}

// The factory answers the plug part, not the UValue object, so castToUValue is needed to get from
// one to the other. The cast result is not released separately: the single reference goes back
// through the pointer the factory gave.
TEST_F(IValuePlugTest, valueIsCreatedByItsClassIdAsAPlug) {
    FUnknown* made = ClassFactory::instance()->createInstance(UValueClassIds::kValue);
    ASSERT_NE(made, nullptr);
    UValue* value = castToUValue(made);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(made, static_cast<FUnknown*>(value->getPlug()));
    EXPECT_STREQ(value->getClassName(), "UValue");
    made->release();
}

// The by-name registrations of the value family: each name, its parent meta class and what the
// creator makes; and the by-class-id creators, which answer the new value's plug interface.
TEST_F(IValuePlugTest, registrationTablesMakeEveryValueClass) {
    // The type is what the plug reports and need not follow from the parent: UColorValue descends
    // from UIntValue, which reports kInteger, yet it reports kBoolean itself.
    struct ByName {
        const char8* name;
        const char8* parent;
        int32 type;
        int32 kind;
    } byName[] = {
        {"UValue", "CmObject", IValuePlug::kBoolean, 1},
        {"UIntValue", "UValue", IValuePlug::kInteger, 2},
        {"UIntDefValue", "UIntValue", IValuePlug::kInteger, 2},
        {"UStringListValue", "UIntDefValue", IValuePlug::kInteger, 3},
        {"URecentStringListValue", "UStringListValue", IValuePlug::kInteger, 3},
        {"UFloatValue", "UValue", IValuePlug::kFloat, 2},
        {"UFloatDefValue", "UFloatValue", IValuePlug::kFloat, 2},
        {"URationalValue", "UValue", IValuePlug::kBoolean, 2},
        {"UStringValue", "UValue", IValuePlug::kText, 1},
        {"UColorValue", "UIntValue", IValuePlug::kBoolean, 2},
        {"UBitmapValue", "UValue", IValuePlug::kBoolean, 1},
        {"UDateValue", "UIntValue", IValuePlug::kInteger, 2},
        {"USecondsValue", "UIntValue", IValuePlug::kInteger, 2},
        {"GCommandValue", "UValue", IValuePlug::kBoolean, 1},
        // Without a target a proxy answers kind 0 and not enabled.
        {"UValueProxy", "UValue", IValuePlug::kBoolean, 0},
        {"UAliasValue", "UValueProxy", IValuePlug::kBoolean, 0},
    };
    for (const ByName& c : byName) {
        // The checks on the record, its parent and the made value are assertions, because the
        // lines after them use these pointers.
        const MetaClass* record = ClassFactory::instance()->findByName(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        ASSERT_NE(record->getParent(), nullptr) << c.name;
        EXPECT_STREQ(record->getParent()->getClassName(), c.parent) << c.name;
        FUnknown* made = record->createInstance();
        UValue* value = castToUValue(made);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_STREQ(value->getClassName(), c.name);
        EXPECT_EQ(value->getPlug()->getType(), c.type) << c.name;
        EXPECT_EQ(value->getKind(), c.kind) << c.name;
        // In this table kind 0 occurs only for the proxies without a target, so the expected
        // enabled state can be derived from it.
        EXPECT_EQ(value->getPlug()->isEnabled(), c.kind != 0) << c.name;
        made->release();
    }
    // None of these can be found by name. UFloatTransformValue can still be made by its class id,
    // as the next table shows.
    for (const char8* unregistered : {"UFloatTransformValue", "UValueSelector", "UPlugTarget"})
        EXPECT_EQ(ClassFactory::instance()->findByName(unregistered), nullptr) << unregistered;

    // An id can stand for a variant and not just a class: kStepwiseIntDefValue makes a
    // UIntDefValue that is already step-wise. The records found by id carry no name, so the class
    // is checked on the value that was made.
    struct ById {
        const TUID* id;
        const char8* className;
        int32 type;
        bool stepwise, hasDefault;
        int32 value; // an empty string list selects nothing
    } byId[] = {
        {&UValueClassIds::kStepwiseIntDefValue, "UIntDefValue", IValuePlug::kInteger, true, true, 0},
        {&UValueClassIds::kValue, "UValue", IValuePlug::kBoolean, false, false, 0},
        {&UValueClassIds::kFloatDefValue, "UFloatDefValue", IValuePlug::kFloat, false, true, 0},
        {&UValueClassIds::kStringValue, "UStringValue", IValuePlug::kText, false, false, 0},
        {&UValueClassIds::kStringListValue, "UStringListValue", IValuePlug::kInteger, false, true, -1},
        {&UValueClassIds::kFloatTransformValue, "UFloatTransformValue", IValuePlug::kFloat, false, true, 0},
        // A proxy without a target answers step-wise.
        {&UValueClassIds::kAliasValue, "UAliasValue", IValuePlug::kBoolean, true, false, 0},
        {&UValueClassIds::kValueProxy, "UValueProxy", IValuePlug::kBoolean, true, false, 0},
    };
    for (const ById& c : byId) {
        const MetaClass* record = ClassFactory::instance()->findByClassId(*c.id);
        ASSERT_NE(record, nullptr) << c.className;
        EXPECT_EQ(record->getClassName(), nullptr) << c.className << " has no name of its own";
        FUnknown* made = ClassFactory::instance()->createInstance(*c.id);
        UValue* value = castToUValue(made);
        ASSERT_NE(value, nullptr) << c.className;
        EXPECT_EQ(made, static_cast<FUnknown*>(value->getPlug())) << c.className;
        EXPECT_STREQ(value->getClassName(), c.className);
        EXPECT_EQ(value->getPlug()->getType(), c.type) << c.className;
        EXPECT_EQ(value->isStepwise(), c.stepwise) << c.className;
        // Starts at -1, so a 0 afterwards shows that the default was really written. Without a
        // default only the answer counts.
        float d = -1;
        EXPECT_EQ(value->getPlug()->getDefaultFloat(&d), c.hasDefault) << c.className;
        if (c.hasDefault) {
            EXPECT_EQ(d, 0.f) << c.className;
        }
        EXPECT_EQ(value->getPlug()->getValue(), c.value) << c.className;
        made->release();
    }
}
