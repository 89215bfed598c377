// The colour, bitmap, date, time and command values.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/values/gcommandvalue.h"
#include "sequencer/ui/values/graphic/ubitmapvalue.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/udatevalue.h"
#include "sequencer/ui/values/usecondsvalue.h"
#include "tests/support/scopedenv.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stores the value, restores a fresh one of the same class from attributes and from the binary
// archive, and answers the two copies (each with one reference).
struct RoundTrip {
    CmObject* fromAttributes = nullptr;
    CmObject* fromArchive = nullptr;
    // Releases whatever was made, so a round trip that stops halfway leaks nothing; copies never
    // reached stay null.
    ~RoundTrip() {
        if (fromAttributes) fromAttributes->release();
        if (fromArchive) fromArchive->release();
    }
};

// Fatal gtest assertions need a function returning void, so the copies go out through a parameter.
// A failed assertion leaves only this helper, which is why the caller checks both copies again.
void roundTrip(UValue& value, RoundTrip& out) {
    FAttributes attributes;
    ASSERT_TRUE(value.storeAttributes(attributes));
    // The instance is made from the value's runtime class name, so one helper serves every derived
    // kind.
    out.fromAttributes = castToCmObject(ClassFactory::instance()->createInstance(value.getClassName()));
    ASSERT_NE(out.fromAttributes, nullptr);
    ASSERT_TRUE(out.fromAttributes->restoreAttributes(attributes));

    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&value));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // Here the archive makes the object itself, unlike the attribute path, which fills an instance
    // made beforehand.
    out.fromArchive = reader.readObject(value.getClassName());
    ASSERT_NE(out.fromArchive, nullptr);
}

UValue* asValue(CmObject* object) {
    return UValue::cast(object);
}

// Global because the dispatch hook is a plain function with no context to carry a list. SetUp
// empties it, so no test sees commands of an earlier one.
std::vector<std::string> valueKindsDispatched;

// Records "category/name" only when execute is set, so a call that does not ask for execution
// leaves no entry. It answers 1 either way.
int32 valueKindsRecordDispatch(GCommand& command, int32, bool execute) {
    if (execute)
        valueKindsDispatched.push_back(std::string(command.category.text8()) + "/" + command.name.text8());
    return 1;
}

// Pins the program's language and the time zone for one test and puts both back.
class ValueKinds : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        valueKindsDispatched.clear();
        GCommandManager::setDispatchHook(&valueKindsRecordDispatch);
    }
    void TearDown() override {
        // The hook is process-wide and is removed first, so nothing later in the teardown or in
        // another fixture is recorded here.
        GCommandManager::setDispatchHook(nullptr);
        FLocale::instance()->setLanguageIndex(0);
        zone.restore();
        // Has to follow the restore: CmTime takes up the zone on a refresh, and doing it earlier
        // would leave the test's zone in force.
        CmTime::refreshTimeZone();
        ValueTest::TearDown();
    }
    void useZone(const char* name) {
        zone.set(name);
        CmTime::refreshTimeZone();
    }
    // getenv gives null when TZ is unset. gtest builds a new fixture for each test, so the setting
    // is captured afresh every time.
    ScopedEnv zone{"TZ", std::getenv("TZ")};
};

} // namespace

//------------------------------------------------------------------------------------------------
// Bitmap values

TEST_F(ValueKinds, bitmapValueIsOnExactlyWhileItHoldsABitmap) {
    UBitmapValue value;
    // Changes are sent at once, so the counts below need no deliver.
    value.setImmediateNotification(true);
    ChangeRecorder changes;
    value.addDependent(&changes);
    EXPECT_EQ(value.getValue(), 0);

    UBitmap* bitmap = new UBitmap(UPoint(4, 3), 0);
    value.setBitmap(bitmap);
    EXPECT_EQ(value.getBitmap(), bitmap);
    EXPECT_EQ(value.getValue(), 1);
    // One reference is the test's and one the value's. Setting the same bitmap again must not add
    // a third.
    EXPECT_EQ(bitmap->getRefCount(), 2);
    EXPECT_EQ(changes.count(UValue::kChanged), 1);

    value.setBitmap(bitmap);
    EXPECT_EQ(changes.count(UValue::kChanged), 1) << "the same bitmap changes nothing";
    EXPECT_EQ(bitmap->getRefCount(), 2);

    // Integers are ignored in both directions: 0 does not switch off a value with a bitmap, and 1
    // does not switch on an empty one.
    value.setValue(0);
    EXPECT_EQ(value.getValue(), 1) << "the state follows the bitmap alone";

    value.setBitmap(nullptr);
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(bitmap->getRefCount(), 1) << "the bitmap is released";
    EXPECT_EQ(changes.count(UValue::kChanged), 2);

    value.setValue(1);
    EXPECT_EQ(value.getValue(), 0) << "no integer turns the value on without a bitmap";
    // A stored "Value" of 1 is accepted as input but must not leave the value on with no bitmap
    // behind it.
    FAttributes forged;
    forged.setInt("Value", 1);
    ASSERT_TRUE(value.restoreAttributes(forged));
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(value.getBitmap(), nullptr);
    value.removeDependent(&changes);
    bitmap->release();
}

TEST_F(ValueKinds, bitmapValueCopiesHoldTheBitmapAndEditsAreReported) {
    EditRecorder controller;
    UBitmap* bitmap = new UBitmap(UPoint(2, 2), 1);
    UBitmapValue* value = new UBitmapValue;
    value->setController(&controller, 4, false);
    // Sets the bitmap and reports an edit to the controller and the observer, where setBitmap only
    // announces a change.
    value->setBitmapEdited(bitmap);
    EXPECT_EQ(controller.journal, (std::vector<std::string>{"edit 4"}));
    ASSERT_EQ(observer.values.size(), 1u);
    value->setBitmapEdited(bitmap);
    EXPECT_EQ(controller.journal.size(), 2u) << "an edit is reported even without a change";

    auto* copy = static_cast<UBitmapValue*>(value->clone());
    EXPECT_EQ(copy->getBitmap(), bitmap);
    EXPECT_EQ(copy->getValue(), 1);
    // The test, the value and the clone hold one reference each. The copy has its own, so it keeps
    // the bitmap after the original is released, and the count then falls 2, 1.
    EXPECT_EQ(bitmap->getRefCount(), 3);
    value->release();
    EXPECT_EQ(bitmap->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(bitmap->getRefCount(), 1);
    bitmap->release();
}

//------------------------------------------------------------------------------------------------
// Command values

TEST_F(ValueKinds, commandValueFindsItsCommandAndPerformsItOnAnEdit) {
    GCommandManager* manager = GCommandManager::instance();
    GCommand* command = manager->registerCommand("Transport", "Value Test Start");
    ASSERT_NE(command, nullptr);

    // The constructor looks the command up by category and name and makes it the value's
    // controller with tag 0. Edits therefore reach the command by the ordinary controller path.
    GCommandValue byName("Transport", "Value Test Start");
    EXPECT_EQ(byName.getCommand(), command);
    EXPECT_EQ(byName.getController(), command);
    EXPECT_EQ(byName.getTag(), 0);

    GCommandValue direct(command);
    EXPECT_EQ(direct.getCommand(), command);

    GCommandValue missing("Transport", "No Such Command");
    EXPECT_EQ(missing.getCommand(), nullptr);
    EXPECT_EQ(missing.getController(), nullptr);
    // With no command found there is no controller to perform anything, but the edit still takes
    // the observer's path.
    missing.getPlug()->setValueEdited(1);
    EXPECT_TRUE(valueKindsDispatched.empty());
    EXPECT_EQ(observer.values.size(), 1u) << "the application observer still hears the edit";

    // Only an edit to 1 performs the command, so setting the value back to 0 does not run it a
    // second time.
    byName.getPlug()->setValueEdited(0);
    EXPECT_TRUE(valueKindsDispatched.empty()) << "an edit to 0 performs nothing";
    byName.getPlug()->setValueEdited(1);
    EXPECT_EQ(valueKindsDispatched, (std::vector<std::string>{"Transport/Value Test Start"}));

    GCommandValue copy(byName);
    EXPECT_EQ(copy.getCommand(), command);
    EditRecorder notACommand;
    // getCommand looks at the current controller and answers null when it is of another class, so
    // replacing the controller also detaches the command.
    copy.setController(&notACommand, 0, false);
    EXPECT_EQ(copy.getCommand(), nullptr) << "only a command is answered";
    // The manager outlives the test, so the registration is taken back to keep it out of later
    // ones.
    manager->removeCommand("Transport", "Value Test Start");
}

//------------------------------------------------------------------------------------------------
// Colour values

TEST_F(ValueKinds, newColorValueIsOpaqueBlackOverTheWholeIntRange) {
    UColorValue value;
    // Opaque colours have the top bit set and are negative as int32; this one is -16777216. The
    // range therefore has to cover all integers, since a minimum of 0 would clamp every opaque
    // colour away.
    EXPECT_EQ(value.getValue(), int32(0xFF000000));
    EXPECT_EQ(valueText8(value), "black");
    // Only the low 16 bits are compared: kind 2 together with the 0x200 bit that a plain value has
    // as well.
    EXPECT_EQ(value.getFlags() & 0xFFFF, 0x202u);
    EXPECT_EQ(value.getKind(), 2);
    EXPECT_EQ(value.getPlug()->getType(), 0);
    EXPECT_EQ(value.getMin(), INT_MIN);
    EXPECT_EQ(value.getMax(), INT_MAX);
    value.setMin(0);
    value.setMax(10);
    EXPECT_EQ(value.getMin(), INT_MIN) << "the range is fixed";
    EXPECT_EQ(value.getMax(), INT_MAX);
    value.setValue(int32(0x80FF0000));
    EXPECT_EQ(value.getPackedColor(), 0x80FF0000u);

    UColor out;
    ASSERT_TRUE(value.getColor(out));
    // The packed form is alpha, red, green, blue from the top byte down. 0x80FF0000 gives alpha
    // 0x80 and red 0xFF, which become 0x8000 and 0xFF00.
    EXPECT_EQ(out, UColor(0xFF00, 0, 0, 0x8000)) << "each 8-bit channel times 256";

    // The way back divides by 256: 0x1200, 0x3400 and 0x5600 become the bytes 12, 34 and 56.
    UColorValue fromColor(UColor(0x1200, 0x3400, 0x5600, 0xFF00));
    EXPECT_EQ(fromColor.getPackedColor(), 0xFF123456u);
}

TEST_F(ValueKinds, colorChangesAreAnnouncedAndEditsReportedApart) {
    EditRecorder controller;
    UColorValue value;
    value.setController(&controller, 7, false);
    value.setImmediateNotification(true);
    ChangeRecorder changes;
    value.addDependent(&changes);

    // The second argument asks for an edit report. Black is already stored, so the report goes out
    // with no change message.
    value.setColor(UColor(uint32(0xFF000000)), true);
    EXPECT_TRUE(changes.messages.empty()) << "the stored colour changes nothing";
    EXPECT_EQ(controller.journal, (std::vector<std::string>{"edit 7"})) << "but the edit is reported";

    // The opposite case: a real change without the edit flag reaches the dependents but not the
    // controller, whose journal stays at one entry.
    value.setPackedColor(0xFF00FF00, false);
    EXPECT_EQ(changes.count(UValue::kChanged), 1);
    EXPECT_EQ(controller.journal.size(), 1u);

    value.getPlug()->setValueEdited(int32(0xFF00FF00));
    EXPECT_EQ(changes.count(UValue::kChanged), 1);
    EXPECT_EQ(controller.journal.size(), 2u) << "the plug's edit always reports";

    String shown;
    // Showing white must neither store it nor send anything, even though immediate notification is
    // on.
    value.textForValue(int32(0xFFFFFFFF), shown);
    EXPECT_EQ(value.getPackedColor(), 0xFF00FF00u) << "showing another colour leaves the value as it was";
    EXPECT_EQ(changes.count(UValue::kChanged), 1);
    value.removeDependent(&changes);
}

TEST_F(ValueKinds, colorTextsAreReadByTheColourReader) {
    struct Case {
        const char16* text;
        bool accepted;
        uint32 packed; // when accepted
        const char* shown;
    };
    // Text puts alpha last while the packed form puts it first, so "#12AB3480" is stored as
    // 0x8012AB34. Six digits mean full alpha, and printing writes it out, so "#12AB34" comes back
    // as "#12AB34FF". A known name is printed as the name.
    const Case cases[] = {
        {u"#12AB34", true, 0xFF12AB34, "#12AB34FF"},
        {u"#12AB3480", true, 0x8012AB34, "#12AB3480"},
        {u"red", true, UColor::getStandardColor(12), "red"},
        {u"black", true, 0xFF000000, "black"},
        {u"nonsense", false, 0, nullptr},
        {u"", false, 0, nullptr},
        {u"#12", false, 0, nullptr},
        {nullptr, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A null text is one of the rows, and the trace must not build a String from it.
        SCOPED_TRACE(c.text ? String(c.text).text8() : "null");
        EditRecorder controller;
        UColorValue value;
        // No row yields this colour, so both an accepted text and a wrongly stored refusal would
        // show. It is set before the controller is attached, which leaves the journal empty.
        value.setPackedColor(0xFF445566, false);
        value.setController(&controller, 1, false);
        value.getPlug()->setText(c.text);
        if (!c.accepted) {
            EXPECT_EQ(value.getPackedColor(), 0xFF445566u) << "a text that is no colour changes nothing";
            EXPECT_TRUE(controller.journal.empty()) << "and reports no edit";
            // Refused rows carry no shown text, so the comparisons below do not apply to them.
            continue;
        }
        EXPECT_EQ(value.getPackedColor(), c.packed);
        EXPECT_EQ(controller.journal.size(), 1u);
        EXPECT_EQ(valueText8(value), c.shown);
    }
}

//------------------------------------------------------------------------------------------------
// Date values

TEST_F(ValueKinds, newDateValueShowsTodayWithinItsRange) {
    UDateValue value;
    CmDate today;
    today.setToday();
    // The integer is the Julian day number, so stepping by one moves one day.
    EXPECT_EQ(value.getValue(), int32(today.getJulian()));
    String expected;
    ASSERT_TRUE(today.print(expected, 0));
    EXPECT_EQ(valueText8(value), expected.text8());
    EXPECT_TRUE(value.isStepwise());
    EXPECT_EQ(value.getMin(), int32(CmDate::julianDay(1, 1, 1601)));
    EXPECT_EQ(value.getMax(), int32(CmDate::julianDay(31, 12, 32767)));

    struct Case {
        int32 set;
        int32 expected;
    };
    // Numbers outside the calendar range are clamped to its nearer end: INT_MAX gives 31 December
    // 32767, while 0 and -5 give 1 January 1601. A day inside passes unchanged.
    const Case cases[] = {
        {INT_MAX, value.getMax()},
        {0, value.getMin()},
        {-5, value.getMin()},
        {int32(CmDate::julianDay(2, 3, 2004)), int32(CmDate::julianDay(2, 3, 2004))},
    };
    for (const Case& c : cases) {
        value.setValue(c.set);
        EXPECT_EQ(value.getValue(), c.expected) << c.set;
    }
    // Converted straight to int32 this day number would be -16 and clamp to the minimum. It has to
    // be limited while still unsigned to end at the maximum.
    value.setDate(CmDate(0xFFFFFFF0u));
    EXPECT_EQ(value.getValue(), value.getMax()) << "a day number beyond int32 counts as the largest";
    value.setDate(CmDate(24, 12, 2024));
    EXPECT_EQ(value.getValue(), int32(CmDate::julianDay(24, 12, 2024)));
}

TEST_F(ValueKinds, datesPrintAndReadInThePinnedLanguage) {
    struct Case {
        int32 language;
        int32 style;
        const char16* contains;
    };
    const Case cases[] = {
        {0, CmDate::kLongDate, u"December"}, {1, CmDate::kLongDate, u"Dezember"},
        {2, CmDate::kLongDate, u"décembre"}, {1, CmDate::kShortDate, u"24"},
        {0, CmDate::kShortDate, u"24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " style " + std::to_string(c.style));
        // Set before the value prints or reads, as month names and the order of the parts depend
        // on it.
        FLocale::instance()->setLanguageIndex(c.language);
        UDateValue value(c.style);
        value.setDate(CmDate(24, 12, 2024));
        String text;
        value.toString(text);
        String expected;
        ASSERT_TRUE(CmDate(24, 12, 2024).print(expected, c.style));
        // Copied into strings so that the characters are compared and not the two pointers; 16-bit
        // text keeps the accent of the French month.
        EXPECT_EQ(std::u16string(text.text16()), std::u16string(expected.text16()));
        // The expected text comes from the same date printer, so this separate check catches a
        // language that was not applied to either side.
        EXPECT_TRUE(text.contains(ConstString(c.contains))) << text.text8();

        EditRecorder controller;
        // A new value holds today's date, so reaching the printed day shows that the text was
        // really parsed in this language and style.
        UDateValue reader(c.style);
        reader.setController(&controller, 2, false);
        reader.getPlug()->setText(text.text16());
        EXPECT_EQ(reader.getValue(), value.getValue());
        EXPECT_EQ(controller.journal, (std::vector<std::string>{"edit 2"}));

        const int32 before = reader.getValue();
        // Both refused texts go through the plug, the route that reports edits, so the journal
        // would grow if either were taken.
        reader.getPlug()->setText(u"no date at all");
        reader.getPlug()->setText(u"");
        EXPECT_EQ(reader.getValue(), before) << "a text that is no date changes nothing";
        EXPECT_EQ(controller.journal.size(), 1u) << "and reports no edit";
    }
}

TEST_F(ValueKinds, aNewPrintStyleIsAnnouncedOnce) {
    UDateValue value(0);
    value.setImmediateNotification(true);
    ChangeRecorder changes;
    value.addDependent(&changes);
    value.setPrintStyle(0);
    EXPECT_TRUE(changes.messages.empty());
    // The day stays the same but its text does not, so dependents get the ordinary change message
    // and can redraw.
    value.setPrintStyle(CmDate::kLongDate);
    EXPECT_EQ(changes.count(UValue::kChanged), 1);
    EXPECT_EQ(value.getPrintStyle(), CmDate::kLongDate);
    // A copy takes the style along with the day; with the day alone it would print differently
    // from its source.
    UDateValue copy(value);
    EXPECT_EQ(copy.getPrintStyle(), CmDate::kLongDate);
    EXPECT_EQ(copy.getValue(), value.getValue());
    value.removeDependent(&changes);
}

//------------------------------------------------------------------------------------------------
// Seconds values

TEST_F(ValueKinds, secondsShowTheTimeOfDayWhateverTheZone) {
    struct Case {
        const char* zone;
        int32 language;
        int32 seconds;
        const char* shown; // null: the locale's form of 01:01:01 as the time object prints it
    };
    // 3661 is 1 hour, 1 minute and 1 second, and 90061 is one day more, so both show 01:01:01. The
    // count is no moment in local time: with the Kolkata offset of 5:30 added, 3661 would wrongly
    // read 06:31:01.
    const Case cases[] = {
        {"UTC", 1, 3661, "01:01:01"},
        {"Asia/Kolkata", 1, 3661, "01:01:01"},
        {"Asia/Kolkata", 1, 90061, "01:01:01"},
        {"America/New_York", 1, 86399, "23:59:59"},
        {"Europe/Berlin", 0, 3661, nullptr},
        {"Europe/Berlin", 0, 90061, nullptr},
        {"Europe/Berlin", 2, 90061, "01:01:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.language) + " " +
                     std::to_string(c.seconds));
        // Zone and language are set before the value is made and printed, so each row runs wholly
        // under its own settings.
        useZone(c.zone);
        FLocale::instance()->setLanguageIndex(c.language);
        USecondsValue value;
        value.setValue(c.seconds);
        String expected;
        if (c.shown)
            expected.assign(c.shown);
        else
            ASSERT_TRUE(CmTime(1, 1, 1).print(expected, true));
        String shown;
        value.toString(shown);
        EXPECT_EQ(std::u16string(shown.text16()), std::u16string(expected.text16()));
        // Rows that are 3661 seconds into a day must contain "1:01:01", written without the
        // leading zero so that either form matches. This checks the rows whose expected text comes
        // from CmTime; 86399 is exempt.
        EXPECT_TRUE(shown.contains(ConstString("1:01:01")) || c.seconds % 86400 != 3661) << shown.text8();
    }
}

TEST_F(ValueKinds, secondsReadATimeOfDay) {
    struct Case {
        const char16* text;
        bool reads;
        int32 seconds;
    };
    // A time is turned into seconds since midnight: 10:15:20 is 36000 + 900 + 20 = 36920. An hour
    // of 25 is refused, not wrapped to 1.
    const Case cases[] = {
        {u"10:15:20", true, 36920}, {u"0:00:00", true, 0},  {u"23:59:59", true, 86399},
        {u"25:00", false, 0},       {u"no time", false, 0}, {u"", false, 0},
    };
    // A zone far from UTC, so an offset slipping into the parsing would change the results.
    useZone("Asia/Kolkata");
    FLocale::instance()->setLanguageIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text).text8());
        EditRecorder controller;
        USecondsValue value(3);
        // No row reads as 1000, so a refused text can be told from one read as 0, such as
        // "0:00:00".
        value.setValue(1000);
        value.setController(&controller, 5, false);
        value.getPlug()->setText(c.text);
        EXPECT_EQ(value.getValue(), c.reads ? c.seconds : 1000);
        EXPECT_EQ(controller.journal.size(), c.reads ? 1u : 0u);
    }
    USecondsValue value(3);
    EXPECT_EQ(value.getPrintStyle(), 3);
    EXPECT_EQ(value.getMin(), 0);
    // The maximum is not one day: larger counts are kept whole and only their display is reduced
    // to a time of day.
    EXPECT_EQ(value.getMax(), INT_MAX);
    EXPECT_EQ(value.getValue(), 0);
}

//------------------------------------------------------------------------------------------------
// Persistence and registration

TEST_F(ValueKinds, everyKindRoundTripsIsMadeByNameAndRefusesBadInput) {
    struct Case {
        const char* className;
        const char* parentName;
        int32 value;
    };
    // The numbers are chosen to be lost by a careless store: a colour negative as int32, a leap
    // day, and seconds beyond one day. The bitmap row uses 0 because no integer switches that
    // value on.
    const Case cases[] = {
        {"UColorValue", "UIntValue", int32(0x8012AB34)},
        {"UBitmapValue", "UValue", 0},
        {"UDateValue", "UIntValue", int32(CmDate::julianDay(29, 2, 2000))},
        {"USecondsValue", "UIntValue", 90061},
        {"GCommandValue", "UValue", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const MetaClass* record = ClassFactory::instance()->findByName(c.className);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getClassName(), c.parentName);
        UValue* value = asValue(castToCmObject(ClassFactory::instance()->createInstance(c.className)));
        ASSERT_NE(value, nullptr);
        value->setValue(c.value);
        // Declared inside the loop, so the copies of one kind are released before the next is
        // made.
        RoundTrip copies;
        roundTrip(*value, copies);
        ASSERT_NE(asValue(copies.fromAttributes), nullptr);
        ASSERT_NE(asValue(copies.fromArchive), nullptr);
        // The archive must bring back the exact class, not merely a UValue with the same number.
        EXPECT_STREQ(copies.fromArchive->getClassName(), c.className);
        EXPECT_EQ(asValue(copies.fromAttributes)->getValue(), c.value);
        EXPECT_EQ(asValue(copies.fromArchive)->getValue(), c.value);

        // A cut archive and a "Value" of the wrong kind leave the value as it was.
        const int32 before = value->getValue();
        const char cutBytes[3] = {1, 2, 3};
        // The stream takes a pointer to writable memory, hence the cast; the array is only read
        // through it. Three bytes are too few for a 32-bit number.
        FMemoryStream cut(const_cast<char*>(cutBytes), 3);
        CmBinaryArchive reader(&cut, false);
        EXPECT_FALSE(value->load(reader));
        FAttributes forged;
        // Text under the key of a number must not be read as 0, which would overwrite the stored
        // value. Only the state is checked, not the answer of restoreAttributes.
        forged.setString8("Value", "not a number");
        value->restoreAttributes(forged);
        EXPECT_EQ(value->getValue(), before);
        value->release();
    }
}
