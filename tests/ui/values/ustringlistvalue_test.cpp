/*
 * Checks a list of strings whose integer value is the index of the selected entry, and its variant
 * that keeps recent entries with the newest first. Changes to the list drive the range: the
 * maximum follows the entry count, and the selection is kept within it. Most tests change a list
 * and then compare all its entries and its "min max value" text, so a list that is right with a
 * wrong range still fails. Attributes and archives are fed both good and damaged data.
 */
#include "sequencer/ui/values/ustringlistvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/uvalueclassids.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using UStringListValueTest = ValueTest;

// Reads only indices below the count. getString answers null beyond it, and a std::u16string can't
// be built from null.
std::vector<std::u16string> entriesOf(const UStringListValue& list) {
    std::vector<std::u16string> out;
    for (int32 i = 0; i < list.countStrings(); i++) out.push_back(list.getString(i));
    return out;
}

// The range and the selection as "min max value".
std::string rangeOf(const UValue& value) {
    return std::to_string(value.getMin()) + " " + std::to_string(value.getMax()) + " " +
           std::to_string(value.getValue());
}

// The closing null marks the end, since the list is handed over without a count.
const char16* kABC[] = {u"A", u"B", u"C", nullptr};

} // namespace

// An empty list has no valid index, so minimum, maximum and value are all -1; three entries give 0
// to 2 with the first one selected. The two ways of emptying a list differ: removeAll returns to
// -1 -1 -1, while removing the last entry by index keeps minimum 0 and gives 0 -1 -1.
TEST_F(UStringListValueTest, rangeFollowsTheList) {
    UStringListValue empty;
    EXPECT_EQ(rangeOf(empty), "-1 -1 -1");
    EXPECT_EQ(valueText16(empty), u"");
    EXPECT_EQ(empty.getFlags(), 0x203u);
    EXPECT_EQ(empty.getPlug()->getType(), IValuePlug::kInteger);

    UStringListValue list(kABC);
    EXPECT_EQ(rangeOf(list), "0 2 0");
    EXPECT_EQ(valueText16(list), u"A");
    // Text from the plug selects the entry that equals it, case included. "b" matches none, so the
    // selection stays at 1 and no entry is added.
    list.getPlug()->setText(u"B");
    EXPECT_EQ(list.getValue(), 1);
    list.getPlug()->setText(u"b");
    EXPECT_EQ(list.getValue(), 1) << "no match changes nothing";

    list.removeAll();
    EXPECT_EQ(rangeOf(list), "-1 -1 -1");
    UStringListValue one;
    one.append(u"x");
    EXPECT_TRUE(one.removeAt(0));
    EXPECT_EQ(rangeOf(one), "0 -1 -1");
}

// Each case builds a list, runs one operation and compares entries and range. Prepending moves the
// selection along with its entry: with "c" selected at 2, a new first entry makes it 3. An insert
// at the selected index leaves the index alone, so 1 now means the new "b". Inserting at an index
// equal to the count appends, and anything beyond is refused. Removing the selected last entry
// pulls the selection back from 1 to 0.
TEST_F(UStringListValueTest, listOperationsTable) {
    struct Case {
        const char* name;
        std::vector<const char16*> start;
        // A negative number means that no selection is set before the operation, as the empty
        // lists need.
        int32 selected;
        // The lambdas capture nothing, which is what lets them convert to a plain function
        // pointer.
        void (*operation)(UStringListValue&);
        std::vector<std::u16string> entries;
        std::string range;
    } cases[] = {
        {"addSorted between",
         {u"a", u"c"},
         0,
         [](UStringListValue& l) { l.addSorted(u"b"); },
         {u"a", u"b", u"c"},
         "0 2 0"},
        {"addSorted into empty", {}, -1, [](UStringListValue& l) { l.addSorted(u"q"); }, {u"q"}, "0 0 0"},
        {"addSorted last", {u"a"}, 0, [](UStringListValue& l) { l.addSorted(u"z"); }, {u"a", u"z"}, "0 1 0"},
        {"prepend on empty", {}, -1, [](UStringListValue& l) { l.prependString(u"n"); }, {u"n"}, "0 0 0"},
        {"prepend keeps the entry selected",
         {u"a", u"b", u"c"},
         2,
         [](UStringListValue& l) { l.prependString(u"n"); },
         {u"n", u"a", u"b", u"c"},
         "0 3 3"},
        {"insert in the middle",
         {u"a", u"c"},
         1,
         [](UStringListValue& l) { l.insertString(1, u"b"); },
         {u"a", u"b", u"c"},
         "0 2 1"},
        {"insert at the end",
         {u"a"},
         0,
         [](UStringListValue& l) { l.insertString(1, u"b"); },
         {u"a", u"b"},
         "0 1 0"},
        {"insert beyond changes nothing",
         {},
         -1,
         [](UStringListValue& l) { EXPECT_FALSE(l.insertString(1, u"b")); },
         {},
         "-1 -1 -1"},
        {"insert before 0 changes nothing",
         {u"a"},
         0,
         [](UStringListValue& l) { EXPECT_FALSE(l.insertString(-1, u"b")); },
         {u"a"},
         "0 0 0"},
        {"remove the selected last",
         {u"a", u"b"},
         1,
         [](UStringListValue& l) { EXPECT_TRUE(l.removeAt(1)); },
         {u"a"},
         "0 0 0"},
        {"remove a bad index",
         {u"a"},
         0,
         [](UStringListValue& l) { EXPECT_FALSE(l.removeAt(3)); },
         {u"a"},
         "0 0 0"},
        {"setString replaces",
         {u"a", u"b"},
         0,
         [](UStringListValue& l) { EXPECT_TRUE(l.setString(1, u"x")); },
         {u"a", u"x"},
         "0 1 0"},
        {"setString refuses a bad index",
         {u"a"},
         0,
         [](UStringListValue& l) { EXPECT_FALSE(l.setString(1, u"x")); },
         {u"a"},
         "0 0 0"},
        {"select by text",
         {u"a", u"b"},
         0,
         [](UStringListValue& l) { l.selectByText(u"b"); },
         {u"a", u"b"},
         "0 1 1"},
    };
    for (const Case& c : cases) {
        UStringListValue list;
        for (const char16* text : c.start) list.append(text);
        // The selection is set after the entries are in, because the valid range depends on how
        // many there are.
        if (c.selected >= 0) list.setValue(c.selected);
        c.operation(list);
        // A refused operation is checked here too: entries and range have to equal the starting
        // state.
        EXPECT_EQ(entriesOf(list), c.entries) << c.name;
        EXPECT_EQ(rangeOf(list), c.range) << c.name;
    }
}

// The interface works on the list itself and keeps no entries of its own: after removeAt(0)
// through it, the list finds "C" at 1 instead of 2.
TEST_F(UStringListValueTest, interfacePartReachesTheList) {
    UStringListValue list;
    IValueStringList* strings = nullptr;
    ASSERT_EQ(list.queryInterface(IValueStringList::iid, reinterpret_cast<void**>(&strings)), kResultOk);
    strings->appendAll(kABC);
    EXPECT_EQ(strings->count(), 3);
    EXPECT_TRUE(strings->contains(u"B"));
    EXPECT_FALSE(strings->contains(u"b"));
    EXPECT_EQ(std::u16string(strings->getString(2)), u"C");
    // Indices just past either end are answered with null, so callers can probe without checking
    // the count first.
    EXPECT_EQ(strings->getString(3), nullptr);
    EXPECT_EQ(strings->getString(-1), nullptr);
    EXPECT_TRUE(strings->removeAt(0));
    EXPECT_EQ(list.indexOf(u"C"), 1);
    strings->removeAll();
    EXPECT_EQ(list.countStrings(), 0);
    // The query added a reference to the list. It has to be given back before the list, a local
    // object, goes out of scope, and the count of 1 proves that it was.
    strings->release();
    EXPECT_EQ(list.getRefCount(), 1);
}

// Entries handed to an owning container must be independent of the list, or both would answer for
// the same strings. Changing entry 0 to "Z" afterwards therefore leaves "A" in the array.
TEST_F(UStringListValueTest, entriesCopyIntoOtherContainers) {
    UStringListValue list(kABC);
    CmArray owning(0, 10);
    // Ownership is chosen before the copying, since it decides whether the container gets copies.
    owning.setOwnership(CmContainer::kOwning);
    list.copyEntriesTo(owning);
    ASSERT_EQ(owning.count(), 3);
    list.setString(0, u"Z");
    EXPECT_EQ(static_cast<CmString*>(owning.at(0))->getString().compare(ConstString(u"A")), 0)
        << "an owning container gets copies";
    UStringListValue copy(list);
    EXPECT_EQ(entriesOf(copy), entriesOf(list));
}

// Each append goes to the front and drops what exceeds the limit. With limit 3, adding z, y, x, w
// leaves w, x, y, and z is gone. Adding y again moves it instead of doubling it: y, w, x. Limits
// of 0 and -4 act like 1, so the text just added is always kept.
TEST_F(UStringListValueTest, recentListKeepsTheNewestFirst) {
    struct Case {
        const char* name;
        int32 maxRecent;
        std::vector<const char16*> added;
        std::vector<std::u16string> entries;
    } cases[] = {
        {"limit 3", 3, {u"z", u"y", u"x", u"w"}, {u"w", u"x", u"y"}},
        {"known text moves to the front", 3, {u"z", u"y", u"x", u"w", u"y"}, {u"y", u"w", u"x"}},
        {"limit 0 keeps one", 0, {u"a", u"b", u"c"}, {u"c"}},
        {"negative limit keeps one", -4, {u"a", u"b"}, {u"b"}},
    };
    for (const Case& c : cases) {
        URecentStringListValue list(c.maxRecent);
        for (const char16* text : c.added) list.append(text);
        EXPECT_EQ(entriesOf(list), c.entries) << c.name;
    }

    URecentStringListValue list(5);
    // The entries are appended one after the other, each to the front, so A, B, C ends up
    // reversed.
    list.appendAll(kABC);
    EXPECT_EQ(entriesOf(list), (std::vector<std::u16string>{u"C", u"B", u"A"}));
    // Lowering the limit trims at once, without waiting for the next append.
    list.setMaxRecent(1);
    EXPECT_EQ(entriesOf(list), std::vector<std::u16string>{u"C"});
    EXPECT_EQ(list.getMaxRecent(), 1);
}

// A restored list can be longer than its limit, so the next append has to drop as many entries as
// needed and not just one: from six entries and a limit of 2 it must get to "new" and "6".
TEST_F(UStringListValueTest, recentListNeverGrowsPastItsLimitAfterARestore) {
    URecentStringListValue big(10);
    for (const char16* text : {u"1", u"2", u"3", u"4", u"5", u"6"}) big.append(text);
    FAttributes attributes;
    ASSERT_TRUE(big.storeAttributes(attributes));
    // Overwrites the stored limit of 10 so that it no longer fits the six stored strings.
    attributes.setInt("Max Recent", 2);
    URecentStringListValue list;
    ASSERT_TRUE(list.restoreAttributes(attributes));
    EXPECT_EQ(list.countStrings(), 6) << "a restore does not trim";
    EXPECT_EQ(list.getMaxRecent(), 2);
    list.append(u"new");
    EXPECT_EQ(entriesOf(list), (std::vector<std::u16string>{u"new", u"6"}));
}

TEST_F(UStringListValueTest, attributesRoundTripTheListAndTheSelection) {
    URecentStringListValue list(4);
    list.appendAll(kABC);
    // The list reads C, B, A, so this selects "B"; a selection other than 0 shows that the index
    // is really restored.
    list.setValue(1);
    FAttributes attributes;
    ASSERT_TRUE(list.storeAttributes(attributes));
    EXPECT_EQ(attributes.getIntValue("Max Recent"), 4);
    EXPECT_EQ(attributes.getListCount("Strings"), 3);
    // The target starts with another limit and an entry of its own. Both must be replaced: "old"
    // may not survive among the restored strings.
    URecentStringListValue back(9);
    back.append(u"old");
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(entriesOf(back), entriesOf(list));
    EXPECT_EQ(rangeOf(back), "0 2 1");
    EXPECT_EQ(back.getMaxRecent(), 4);

    // These numbers would fit a list of 101 entries, but only one string comes with them. The
    // restore has to work out the range from the entries and bring 50 down to 0.
    FAttributes forged;
    forged.setInt("Min", 0);
    forged.setInt("Max", 100);
    forged.setInt("Value", 50);
    forged.addToStringList("Strings", u"only", true);
    UStringListValue single;
    ASSERT_TRUE(single.restoreAttributes(forged));
    EXPECT_EQ(rangeOf(single), "0 0 0") << "the range follows the list, not the stored numbers";
    EXPECT_EQ(valueText16(single), u"only");
}

// Loading fills the list and then stands at entry 0. The whole load reports a single edit, not one
// for each entry.
TEST_F(UStringListValueTest, archiveLoadFillsAFreshListAndSelectsItsFirstEntry) {
    UStringListValue list(kABC);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(list.save(writer));
    }
    stream.rewind();
    UStringListValue back;
    EditRecorder recorder;
    back.setController(&recorder, 0, false);
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(back.load(reader));
    }
    EXPECT_EQ(entriesOf(back), entriesOf(list));
    EXPECT_EQ(rangeOf(back), "0 2 0") << "min 0 and max count - 1";
    EXPECT_EQ(valueText16(back), u"A");
    EXPECT_EQ(recorder.journal.size(), 1u);
}

// A load that fails must leave the list as it was, so nothing may be replaced until the whole
// record has been read. Every shorter length is tried, from no bytes to one byte too few, which
// cuts the record inside the count as well as inside the strings.
TEST_F(UStringListValueTest, cutOrForgedArchiveChangesNothing) {
    UStringListValue list(kABC);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(list.save(writer));
    }
    // A copy of the complete record, from which the cut and the altered versions are made.
    std::vector<uint8> bytes(static_cast<const uint8*>(stream.getData()),
                             static_cast<const uint8*>(stream.getData()) + stream.getSize());
    for (size_t size = 0; size < bytes.size(); size++) {
        FMemoryStream cut(bytes.data(), int32(size));
        CmBinaryArchive reader(&cut, false);
        UStringListValue kept;
        kept.append(u"kept");
        EXPECT_FALSE(kept.load(reader)) << size;
        EXPECT_EQ(entriesOf(kept), std::vector<std::u16string>{u"kept"}) << size;
        EXPECT_EQ(rangeOf(kept), "0 0 0") << size;
    }
    // The count comes first in the record. 0x7FFFFFFF promises far more strings than follow, and
    // -1 is no count at all; both have to be refused with the three entries kept.
    for (int32 forgedCount : {0x7FFFFFFF, -1}) {
        std::vector<uint8> forged = bytes;
        std::memcpy(forged.data(), &forgedCount, 4);
        FMemoryStream in(forged.data(), int32(forged.size()));
        CmBinaryArchive reader(&in, false);
        UStringListValue kept(kABC);
        EXPECT_FALSE(kept.load(reader)) << forgedCount;
        EXPECT_EQ(kept.countStrings(), 3) << forgedCount;
    }
}

TEST_F(UStringListValueTest, madeByNameAndByClassId) {
    struct Case {
        const char* name;
        const char* parent;
    } cases[] = {{"UStringListValue", "UIntDefValue"}, {"URecentStringListValue", "UStringListValue"}};
    for (const Case& c : cases) {
        UValue* value = castToUValue(ClassFactory::instance()->createInstance(c.name));
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(rangeOf(*value), "-1 -1 -1");
        EXPECT_STREQ(value->getMetaClass()->getParent()->getClassName(), c.parent);
        value->release();
    }
    // The downcast holds because the object was made under exactly this class name. A recent list
    // made this way has a limit of 5.
    auto* recent = static_cast<URecentStringListValue*>(
        castToUValue(ClassFactory::instance()->createInstance("URecentStringListValue")));
    EXPECT_EQ(recent->getMaxRecent(), 5);
    recent->release();
    // Creation by class id answers a plug, from which the value is reached by a cast. Only the
    // plug is released at the end: creation gave out one reference, and the cast gives none that
    // the caller must return.
    FUnknown* plug = ClassFactory::instance()->createInstance(UValueClassIds::kStringListValue);
    UValue* value = castToUValue(plug);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isA("UStringListValue"));
    plug->release();
}
