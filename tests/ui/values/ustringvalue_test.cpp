/*
 * Checks a value that holds a text and offers an integer view which only tells whether there is
 * any. Texts arrive through setString, the plug, assignment, attributes or an archive. The tests
 * keep two kinds of listener apart: dependents hear broadcasts after deliver(), while the
 * controller's journal counts edits.
 */
#include "sequencer/ui/values/ustringvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalueclassids.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <string>

namespace {

using UStringValueTest = ValueTest;

} // namespace

// A null text counts as empty and gives 0, any other text gives 1. The view works in one direction
// only, so setting 0 doesn't clear "Bass".
TEST_F(UStringValueTest, textDecidesTheIntegerView) {
    UStringValue empty(nullptr), named(u"Bass");
    EXPECT_EQ(empty.getValue(), 0);
    EXPECT_EQ(named.getValue(), 1);
    EXPECT_EQ(named.getFlags(), 0x201u);
    EXPECT_EQ(named.getPlug()->getType(), IValuePlug::kText);
    named.setValue(0);
    EXPECT_EQ(valueText16(named), u"Bass") << "setValue of the base leaves the text";
}

// setString with an equal text does nothing, but "take" differs from "Take" and sends message 1.
// The plug's setText splits the two listeners: the same text sends no message to dependents, yet
// the controller gets an edit with tag 2.
TEST_F(UStringValueTest, setStringBroadcastsChangesAndSetTextAlwaysReports) {
    UStringValue value(u"Take");
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    EditRecorder recorder;
    value.setController(&recorder, 2, false);
    value.setString(u"Take");
    value.setString(u"take");
    // Broadcasts wait until they are delivered, so the messages can't be checked before this call.
    deliver();
    EXPECT_EQ(dependent.messages, std::vector<int32>{1}) << "case counts";
    value.getPlug()->setText(u"take");
    deliver();
    EXPECT_EQ(dependent.messages.size(), 1u);
    EXPECT_EQ(recorder.journal, std::vector<std::string>{"edit 2"}) << "the same text still reports an edit";
    value.setString(nullptr);
    EXPECT_EQ(valueText16(value), u"");
    value.removeDependent(&dependent);
}

// An integer value has no text to give and leaves "b" in place, and assigning the value to itself
// must not lose its text. The three calls leave two journal entries, so not every assign counts as
// an edit.
TEST_F(UStringValueTest, assignTakesOnlyTexts) {
    UStringValue value(u"a"), other(u"b");
    EditRecorder recorder;
    value.setController(&recorder, 0, false);
    value.assign(&other);
    EXPECT_EQ(valueText16(value), u"b");
    UIntValue number(0, 5);
    number.setValue(3);
    value.assign(&number);
    EXPECT_EQ(valueText16(value), u"b");
    value.assign(&value);
    EXPECT_EQ(valueText16(value), u"b");
    EXPECT_EQ(recorder.journal.size(), 2u);
}

TEST_F(UStringValueTest, attributesHoldTheTextAsString) {
    UStringValue value(u"Gain \u00e9");
    FAttributes attributes;
    ASSERT_TRUE(value.storeAttributes(attributes));
    UStringValue back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(valueText16(back), u"Gain \u00e9");

    // A failed restore still broadcasts, so dependents can't take a message as proof that the text
    // has changed.
    ChangeRecorder dependent;
    back.addDependent(&dependent);
    FAttributes empty;
    EXPECT_FALSE(back.restoreAttributes(empty));
    deliver();
    EXPECT_EQ(valueText16(back), u"Gain \u00e9") << "a missing attribute keeps the text";
    EXPECT_EQ(dependent.messages, std::vector<int32>{1}) << "and still broadcasts";
    back.removeDependent(&dependent);
}

// The text mixes characters below and above U+00FF, so a record that kept one byte for each
// character would not bring it back.
TEST_F(UStringValueTest, archiveRoundTripsAndACutRecordKeepsTheText) {
    UStringValue value(u"\u00c5ngstr\u00f6m \u266b");
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(value.save(writer));
    }
    stream.rewind();
    UStringValue back(u"old");
    EditRecorder recorder;
    back.setController(&recorder, 0, false);
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(back.load(reader));
    }
    EXPECT_EQ(valueText16(back), u"\u00c5ngstr\u00f6m \u266b");
    EXPECT_EQ(recorder.journal.size(), 1u) << "a load counts as an edit";

    // Tries every incomplete length, down to no bytes at all. The text may be replaced only after
    // the whole record was read, or some length would leave a partial text instead of "kept".
    for (int64 size = 0; size < stream.getSize(); size++) {
        FMemoryStream cut(stream.getData(), int32(size));
        CmBinaryArchive reader(&cut, false);
        UStringValue kept(u"kept");
        EXPECT_FALSE(kept.load(reader)) << size;
        EXPECT_EQ(valueText16(kept), u"kept") << size;
    }
}

TEST_F(UStringValueTest, madeByNameAndByClassId) {
    UValue* named = castToUValue(ClassFactory::instance()->createInstance("UStringValue"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(valueText16(*named), u"");
    named->release();
    // The class id leads to the plug, so the reference is given back through it and not through
    // the value.
    FUnknown* plug = ClassFactory::instance()->createInstance(UValueClassIds::kStringValue);
    UValue* value = castToUValue(plug);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isA("UStringValue"));
    plug->release();
}
