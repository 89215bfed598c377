// Media attribute sets: lookups, deleted markers, options, copies, merges, diffs, comparison,
// registration and the stored forms.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/model/media/pstringidmediaattribute.h"
#include "tests/support/mutation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using TolMedia::PAttributes;

namespace {

std::u16string wideOf(PAttributes& set, const char8* id) {
    FTaggedValue value;
    if (set.getAttribute(id, value) != kResultOk || value.getKind() != FTaggedValue::kString16)
        return u"<none>";
    return value.value.string16;
}

// A stored object whose references the tests watch.
CmObject* newObject() {
    return new CmObject;
}

// Every question to an empty set has a defined answer: null for positions, `kResultFalse` for IDs.
// Setting flags on an unknown ID fails as well and does not create an entry.
TEST(PAttributesTest, neverWrittenSetAnswersNothing) {
    PAttributes set;
    int32 flags = 0;
    FTaggedValue value;
    EXPECT_EQ(set.countAttributes(), 0);
    EXPECT_EQ(set.getAttributeID(0), nullptr);
    EXPECT_EQ(set.getAttributeAt(0, flags, &value), nullptr);
    EXPECT_FALSE(set.hasAttribute("A"));
    EXPECT_EQ(set.getAttribute("A", value), kResultFalse);
    EXPECT_EQ(set.removeAttribute("A"), kResultFalse);
    EXPECT_EQ(set.getAttributeFlags("A", flags), kResultFalse);
    EXPECT_EQ(set.setAttributeFlags("A", 1), kResultFalse);
}

TEST(PAttributesTest, removedEntryStaysAsDeletedMarkerUntilSetAgain) {
    PAttributes set;
    set.setAttribute("Key", FTaggedValue(int64(5)), 1);
    EXPECT_EQ(set.removeAttribute("Key"), kResultOk);
    // The marker still counts as an entry, so a loop up to `countAttributes` meets it even though
    // `hasAttribute` denies it.
    EXPECT_EQ(set.countAttributes(), 1);
    EXPECT_FALSE(set.hasAttribute("Key"));
    int32 flags = 0;
    EXPECT_EQ(set.getAttributeFlags("Key", flags), kResultOk);
    // Removal adds the deleted bit to the flags the entry had; the 1 from above is kept.
    EXPECT_EQ(flags, 1 | IMediaAttributes::kDeleted);
    FTaggedValue value;
    // Asking for the value at a marker's position gives null, since there is no value to hand out.
    // With a null value pointer the same position gives the ID, which is how a caller can list
    // markers.
    EXPECT_EQ(set.getAttributeAt(0, flags, &value), nullptr);
    EXPECT_STREQ(set.getAttributeAt(0, flags, nullptr), "Key");

    // Setting the ID again revives the same entry, so the count stays 1. The new flags replace the
    // old ones: 4 remains, without the former 1 and without the deleted bit.
    set.setAttribute("Key", FTaggedValue(u"text"), 4);
    EXPECT_EQ(set.countAttributes(), 1);
    EXPECT_TRUE(set.hasAttribute("Key"));
    EXPECT_EQ(wideOf(set, "Key"), u"text");
    EXPECT_EQ(set.getAttributeFlags("Key", flags), kResultOk);
    EXPECT_EQ(flags, 4);
}

TEST(PAttributesTest, emptyValuesRemoveUnlessKeptByOption) {
    struct Case {
        const char* name;
        int32 options;
        FTaggedValue value;
        int32 expectedCount;
        bool expectedPresent;
    };
    std::vector<Case> cases;
    cases.push_back({"empty value marks deleted", 0, FTaggedValue(), 1, false});
    // A null object pointer counts as an empty value, though the record has an object type.
    cases.push_back(
        {"null object marks deleted", 0, FTaggedValue(static_cast<FUnknown*>(nullptr)), 1, false});
    cases.push_back({"outright removal", PAttributes::kRemoveOutright, FTaggedValue(), 0, false});
    cases.push_back({"kept empty", PAttributes::kKeepEmpty, FTaggedValue(), 1, true});
    cases.push_back({"null object kept empty", PAttributes::kKeepEmpty,
                     FTaggedValue(static_cast<FUnknown*>(nullptr)), 1, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes set;
        set.setOptions(c.options);
        // A real value goes in first, so the second call acts on an existing entry and the row
        // shows what becomes of it.
        set.setAttribute("Key", FTaggedValue(2.5), 0);
        set.setAttribute("Key", c.value, 0);
        EXPECT_EQ(set.countAttributes(), c.expectedCount);
        EXPECT_EQ(set.hasAttribute("Key"), c.expectedPresent);
        FTaggedValue out;
        // No row gives a value back. With `kKeepEmpty` the entry is present and yet the read
        // returns `kResultFalse`, so a caller cannot take `hasAttribute` as a promise of a value.
        EXPECT_EQ(set.getAttribute("Key", out), kResultFalse);
    }
}

TEST(PAttributesTest, entriesAreSortedByCaseSensitiveID) {
    PAttributes set;
    // The IDs go in unsorted. Comparison is by character code, so both capitals come before the
    // small letters, and "A" and "a" are two separate entries.
    for (const char8* id : {"b", "B", "a", "c", "A"}) set.setAttribute(id, FTaggedValue(int64(1)), 0);
    std::vector<std::string> ids;
    for (int32 i = 0; i < set.countAttributes(); i++) ids.push_back(set.getAttributeID(i));
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "a", "b", "c"}));
}

TEST(PAttributesTest, valuesComeBackInTheirKinds) {
    PAttributes set;
    set.setAttribute("I", FTaggedValue(int64(-7)), 0);
    set.setAttribute("F", FTaggedValue(0.25), 0);
    set.setAttribute("N", FTaggedValue("narrow"), 0);
    set.setAttribute("W", FTaggedValue(u"wide"), 0);
    // One record is reused for all the reads, so each read has to replace the type together with
    // the value.
    FTaggedValue value;
    ASSERT_EQ(set.getAttribute("I", value), kResultOk);
    EXPECT_EQ(value.type, FTaggedValue::kInteger);
    EXPECT_EQ(value.value.intValue, -7);
    ASSERT_EQ(set.getAttribute("F", value), kResultOk);
    EXPECT_EQ(value.type, FTaggedValue::kFloat);
    EXPECT_EQ(value.value.floatValue, 0.25);
    ASSERT_EQ(set.getAttribute("N", value), kResultOk);
    EXPECT_EQ(value.type, FTaggedValue::kString8);
    EXPECT_STREQ(value.value.string8, "narrow");
    EXPECT_EQ(wideOf(set, "W"), u"wide");
}

// Traces the count of one object. Creation gives 1 and the watch reference makes 2. With no
// options the set takes over the creation reference, so it stays 2; with `kRetainObjects` the set
// adds its own, giving 3, and the caller still owes a release.
TEST(PAttributesTest, storedObjectsEndWithOneReferenceOfTheSet) {
    struct Case {
        const char* name;
        int32 options;
        int32 callerReferences; // the caller's references after handing the object over
    } cases[] = {
        {"reference taken over", 0, 0},
        {"own reference added", PAttributes::kRetainObjects, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmObject* object = newObject();
        object->addRef(); // the test's watch reference
        {
            PAttributes set;
            set.setOptions(c.options);
            // The cast goes through `FObject` to name the base whose `FUnknown` is stored.
            set.setAttribute("O", FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(object))), 0);
            EXPECT_EQ(object->getRefCount(), 2 + c.callerReferences);
            FTaggedValue out;
            ASSERT_EQ(set.getAttribute("O", out), kResultOk);
            // A record read from the set owns a reference to a `CmObject`, so the count rises by
            // one for as long as `out` lives.
            EXPECT_TRUE(out.isOwned());
            EXPECT_EQ(object->getRefCount(), 3 + c.callerReferences);
        }
        // At the end of the block `out` goes first and then the set, each giving back one
        // reference. What is left is the watch reference plus any the caller kept.
        EXPECT_EQ(object->getRefCount(), 1 + c.callerReferences);
        for (int32 i = 0; i < c.callerReferences; i++) object->release();
        object->release();
    }
}

// An interface that is no `CmObject`, counting its references.
class CountedUnknown : public FUnknown {
public:
    // Refuses every interface, so nobody can reach a `CmObject` through it, and clears the output
    // pointer as a failed query must.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return uint32(++references); }
    // Counts down without deleting, so the object can live on the stack and its count can be read
    // after the set is gone.
    uint32 release() override { return uint32(--references); }
    // Starts at 1 for the creator's reference, which a set without `kRetainObjects` takes over.
    int32 references = 1;
};

// The counterpart to the `CmObject` case: storing follows the same two ownership rules, but
// reading hands out the bare pointer without a reference. Such a record is valid only while the
// set still holds the object.
TEST(PAttributesTest, storedInterfacesEndWithOneReferenceOfTheSetAndAreLent) {
    struct Case {
        const char* name;
        int32 options;
        int32 whileStored; // references while the set holds it (the caller's first one included)
    } cases[] = {
        {"reference taken over", 0, 1},
        {"own reference added", PAttributes::kRetainObjects, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedUnknown unknown;
        {
            PAttributes set;
            set.setOptions(c.options);
            set.setAttribute("U", FTaggedValue(static_cast<FUnknown*>(&unknown)), 0);
            EXPECT_EQ(unknown.references, c.whileStored);
            FTaggedValue out;
            ASSERT_EQ(set.getAttribute("U", out), kResultOk);
            EXPECT_EQ(out.value.object, &unknown);
            EXPECT_FALSE(out.isOwned());
            // Reading left the count as it was: 1 when the reference was taken over, 2 when the
            // set added its own.
            EXPECT_EQ(unknown.references, c.whileStored);
            // An interface value is stored by kind only.
            FMemoryStream stream;
            {
                // The writer is confined to this block, so it is finished before the stream is
                // rewound for reading.
                CmBinaryArchive writer(&stream, true);
                ASSERT_TRUE(set.save(writer));
            }
            stream.rewind();
            PAttributes copy;
            CmBinaryArchive reader(&stream, false);
            ASSERT_TRUE(copy.load(reader));
            EXPECT_TRUE(copy.hasAttribute("U"));
            // The entry survives the round trip but its pointer does not, so the loaded set knows
            // the ID and has no value for it.
            EXPECT_EQ(copy.getAttribute("U", out), kResultFalse);
        }
        // The set gives back its one reference: the count ends at 0 if it had taken over the
        // caller's, or at 1 if the caller kept it.
        EXPECT_EQ(unknown.references, c.whileStored - 1);
    }
}

TEST(PAttributesTest, copyAttributesSkipsTransientEntriesUnlessAllAreAsked) {
    PAttributes source;
    source.setAttribute("Kept", FTaggedValue(int64(1)), 2);
    source.setAttribute("OneFile", FTaggedValue(int64(2)), IMediaAttributes::kTransient);
    source.setAttribute("Gone", FTaggedValue(int64(3)), 0);
    // Without options this leaves a deleted marker in the source, and the ID must not turn up as
    // present in either kind of copy.
    source.removeAttribute("Gone");
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "plain");
        PAttributes destination;
        EXPECT_TRUE(PAttributes::copyAttributes(destination, source, all));
        EXPECT_TRUE(destination.hasAttribute("Kept"));
        // The transient entry is the one whose outcome depends on `all`; the other expectations
        // hold for both rounds.
        EXPECT_EQ(destination.hasAttribute("OneFile"), all);
        EXPECT_FALSE(destination.hasAttribute("Gone"));
        int32 flags = 0;
        destination.getAttributeFlags("Kept", flags);
        // The flags travel with the value; the 2 given to the source arrives unchanged.
        EXPECT_EQ(flags, 2);
    }
}

TEST(PAttributesTest, copiesCloneStoredObjects) {
    PAttributes inner;
    inner.setAttribute("ChannelType", FTaggedValue(int64(3)), 0);
    PAttributes source;
    // `inner` lives on the stack and must not be handed over itself. The set takes over the
    // reference of a heap clone and releases that.
    source.setAttribute("List", FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(inner.clone()))),
                        2);
    PAttributes one;
    PAttributes all;
    ASSERT_TRUE(one.copyAttribute("List", source));
    // Copying an ID the source lacks reports false.
    EXPECT_FALSE(one.copyAttribute("Missing", source));
    PAttributes::copyAttributes(all, source, true);
    FTaggedValue original;
    source.getAttribute("List", original);
    for (PAttributes* copy : {&one, &all}) {
        FTaggedValue copied;
        ASSERT_EQ(copy->getAttribute("List", copied), kResultOk);
        // Both copying routes must give a different pointer with equal contents, so a later change
        // to the copy's object cannot reach the source's.
        EXPECT_NE(copied.value.object, original.value.object);
        EXPECT_EQ(castToCmObject(copied.value.object)->compare(castToCmObject(original.value.object)), 0);
    }
}

// Merging shares an object while copying clones it. The two need different reference handling, and
// the destination must end with exactly one reference under either option.
TEST(PAttributesTest, copiedAndMergedObjectsEndWithOneReferenceOfTheDestination) {
    for (int32 options : {0, int32(PAttributes::kRetainObjects)}) {
        SCOPED_TRACE(options);
        PAttributes source;
        CmObject* shared = newObject();
        // The source has no options, so it takes over the creation reference of `shared` and the
        // test has nothing to release.
        source.setAttribute("Shared", FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(shared))), 0);
        source.setAttribute("Cloned",
                            FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(new PAttributes))), 0);
        PAttributes destination;
        destination.setOptions(options);
        ASSERT_TRUE(destination.copyAttribute("Cloned", source));
        PAttributes::mergeAttributes(source, destination, PAttributes::kMergeAdd);
        FTaggedValue value;
        ASSERT_EQ(destination.getAttribute("Shared", value), kResultOk);
        // The merge passed on the same object, not a clone.
        EXPECT_EQ(value.value.object, static_cast<FUnknown*>(static_cast<FObject*>(shared)));
        // The source, the destination and the record just read.
        EXPECT_EQ(shared->getRefCount(), 3);
        PAttributes copy;
        copy.setOptions(options);
        PAttributes::copyAttributes(copy, destination, true);
        FTaggedValue cloned;
        ASSERT_EQ(copy.getAttribute("Cloned", cloned), kResultOk);
        // The copy and the record.
        EXPECT_EQ(castToCmObject(cloned.value.object)->getRefCount(), 2);
    }
}

TEST(PAttributesTest, setsWithEqualValuesAndOtherFlagsCompareEqual) {
    PAttributes a;
    PAttributes b;
    a.setAttribute("X", FTaggedValue(int64(1)), 0);
    // The flags 9 and 0 differ on purpose; comparison looks at IDs and values alone.
    b.setAttribute("X", FTaggedValue(int64(1)), 9);
    a.setAttribute("Y", FTaggedValue(u"t"), 0);
    b.setAttribute("Y", FTaggedValue(u"t"), 0);
    b.setAttribute("Z", FTaggedValue(2.0), 0);
    // The removed "Z" stays in `b` as a marker, which must not make the sets unequal.
    b.removeAttribute("Z");
    EXPECT_EQ(a.compare(&b), 0);
    b.setAttribute("Y", FTaggedValue(u"u"), 0);
    EXPECT_NE(a.compare(&b), 0);
    CmObject other;
    // An object of another class compares as 1, not as equal.
    EXPECT_EQ(a.compare(&other), 1);
}

// Collects the IDs it is called with and ignores value and flags. The text is copied, so the list
// does not depend on the lifetime of `id`.
class RecordingHandler : public PAttributes::DiffHandler {
public:
    void handle(const char8* id, const FTaggedValue&, int32) override { ids.push_back(id); }
    std::vector<std::string> ids;
};

TEST(PAttributesTest, diffReportsEachDifferenceOncePerDirection) {
    PAttributes a;
    PAttributes b;
    a.setAttribute("Same", FTaggedValue(int64(1)), 0);
    b.setAttribute("Same", FTaggedValue(int64(1)), 0);
    a.setAttribute("OnlyA", FTaggedValue(int64(1)), 0);
    b.setAttribute("OnlyB", FTaggedValue(int64(1)), 0);
    a.setAttribute("Differs", FTaggedValue(int64(1)), 0);
    // The integer 1 against the float 1.0: a different kind makes a difference even when the
    // numbers are equal.
    b.setAttribute("Differs", FTaggedValue(1.0), 0);
    RecordingHandler missingInB, missingInA, differentInA, differentInB, equal;
    PAttributes::DiffHandlers handlers;
    handlers.missingInB = &missingInB;
    handlers.missingInA = &missingInA;
    handlers.differentInA = &differentInA;
    handlers.differentInB = &differentInB;
    handlers.equal = &equal;
    // The result is false as soon as anything differs. A differing ID is reported to both
    // `differentInA` and `differentInB`, a missing one only to the handler for the side that lacks
    // it.
    EXPECT_FALSE(PAttributes::diffAttributes(a, b, handlers));
    EXPECT_EQ(missingInB.ids, std::vector<std::string>{"OnlyA"});
    EXPECT_EQ(missingInA.ids, std::vector<std::string>{"OnlyB"});
    EXPECT_EQ(differentInA.ids, std::vector<std::string>{"Differs"});
    EXPECT_EQ(differentInB.ids, std::vector<std::string>{"Differs"});
    EXPECT_EQ(equal.ids, std::vector<std::string>{"Same"});

    // All handlers are left unset here, so the call serves as a plain equality question.
    PAttributes::DiffHandlers none;
    EXPECT_FALSE(PAttributes::diffAttributes(a, b, none));
    PAttributes c;
    c.setAttribute("Same", FTaggedValue(int64(1)), 7);
    PAttributes d;
    d.setAttribute("Same", FTaggedValue(int64(1)), 0);
    // True although the flags are 7 and 0, in line with `compare`.
    EXPECT_TRUE(PAttributes::diffAttributes(c, d, none));
}

TEST(PAttributesTest, mergeFollowsItsOptions) {
    struct Case {
        const char* name;
        int32 options;
        int64 expectedShared;
        bool expectedOnlyTarget;
        bool expectedOnlySource;
    } cases[] = {
        {"nothing", 0, 1, true, false},
        {"add", PAttributes::kMergeAdd, 2, true, true},
        {"overwrite", PAttributes::kMergeOverwrite, 2, true, false},
        {"remove", PAttributes::kMergeRemove, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes source;
        PAttributes target;
        source.setAttribute("Shared", FTaggedValue(int64(2)), 0);
        source.setAttribute("OnlySource", FTaggedValue(int64(3)), 0);
        target.setAttribute("Shared", FTaggedValue(int64(1)), 0);
        target.setAttribute("OnlyTarget", FTaggedValue(int64(4)), 0);
        PAttributes::mergeAttributes(source, target, c.options);
        FTaggedValue value;
        target.getAttribute("Shared", value);
        EXPECT_EQ(value.value.intValue, c.expectedShared);
        EXPECT_EQ(target.hasAttribute("OnlyTarget"), c.expectedOnlyTarget);
        EXPECT_EQ(target.hasAttribute("OnlySource"), c.expectedOnlySource);
    }
}

// A set with one value of each stored kind, a transient entry and a deleted marker.
void fill(PAttributes& set) {
    // Larger than 32 bits can hold, so a form that narrowed the integer would be noticed.
    set.setAttribute("Int", FTaggedValue(int64(123456789012)), 2);
    set.setAttribute("Float", FTaggedValue(44100.0), 2);
    set.setAttribute("Wide", FTaggedValue(u"Take \u00e9"), 0x40);
    set.setAttribute("Narrow", FTaggedValue("ABC"), 6);
    // The set takes over this creation reference, so there is no release here. That relies on the
    // caller not having set `kRetainObjects`.
    auto* inner = new PAttributes;
    inner->setAttribute("ChannelType", FTaggedValue(int64(2)), 0);
    set.setAttribute("Object", FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(inner))), 2);
    set.setAttribute("Transient", FTaggedValue(int64(9)), IMediaAttributes::kTransient);
    set.setAttribute("Gone", FTaggedValue(int64(1)), 1);
    // Leaves a marker with flags 1 plus the deleted bit. A set with `kRemoveOutright` drops the
    // entry instead.
    set.removeAttribute("Gone");
}

// Texts come back wide when the tree went through an archive.
void expectRestored(PAttributes& copy, bool archived) {
    EXPECT_FALSE(copy.hasAttribute("Transient"));
    // `fill` makes seven entries; the transient one is not stored, which leaves six.
    EXPECT_EQ(copy.countAttributes(), 6); // the deleted marker survives
    int32 flags = 0;
    EXPECT_EQ(copy.getAttributeFlags("Gone", flags), kResultOk);
    EXPECT_EQ(flags, 1 | IMediaAttributes::kDeleted);
    FTaggedValue value;
    ASSERT_EQ(copy.getAttribute("Int", value), kResultOk);
    EXPECT_EQ(value.value.intValue, 123456789012);
    ASSERT_EQ(copy.getAttribute("Float", value), kResultOk);
    EXPECT_EQ(value.value.floatValue, 44100.0);
    EXPECT_EQ(wideOf(copy, "Wide"), u"Take \u00e9");
    if (archived) {
        EXPECT_EQ(wideOf(copy, "Narrow"), u"ABC");
    }
    copy.getAttributeFlags("Wide", flags);
    EXPECT_EQ(flags, 0x40);
    copy.getAttributeFlags("Narrow", flags);
    EXPECT_EQ(flags, 6);
    ASSERT_EQ(copy.getAttribute("Object", value), kResultOk);
    // The pointer stays valid through the reference held by `value`, so the inner read below uses
    // a record of its own.
    CmObject* inner = castToCmObject(value.value.object);
    ASSERT_NE(inner, nullptr);
    // The class is checked before the cast to `PAttributes` below, which checks nothing itself.
    ASSERT_TRUE(inner->isTypeOf("TolMedia::PAttributes"));
    FTaggedValue type;
    ASSERT_EQ(static_cast<PAttributes*>(inner)->getAttribute("ChannelType", type), kResultOk);
    EXPECT_EQ(type.value.intValue, 2);
}

TEST(PAttributesTest, attributeFormRestoresValuesFlagsAndMarkers) {
    PAttributes set;
    fill(set);
    auto* tree = new FAttributes;
    ASSERT_TRUE(set.storeAttributes(*tree));
    // One list item for each stored entry, the deleted marker included and the transient one left
    // out.
    EXPECT_EQ(tree->getListCount("PAttr"), 6);
    PAttributes copy;
    // An entry from before the restore has to disappear: restoring replaces the contents and does
    // not merge into them.
    copy.setAttribute("Stale", FTaggedValue(int64(1)), 0);
    ASSERT_TRUE(copy.restoreAttributes(*tree));
    EXPECT_FALSE(copy.hasAttribute("Stale"));
    expectRestored(copy, false);
    // Changing the copy must not reach back through the tree to the set it came from.
    copy.removeAttribute("Int");
    EXPECT_TRUE(set.hasAttribute("Int"));
    tree->release();
}

TEST(PAttributesTest, restoreKeepsTheLastOfRepeatedIDsAndSkipsForeignItems) {
    auto* tree = new FAttributes;
    TolMedia::PStringIDMediaAttribute first("Same", 1);
    first.setInt(1);
    TolMedia::PStringIDMediaAttribute second("Same", 2);
    second.setInt(2);
    TolMedia::PStringIDMediaAttribute other("Other", 0);
    other.setInt(3);
    CmObject foreign;
    // The two "Same" items are kept apart by others, so the repeat is recognised without being
    // adjacent. The plain `CmObject` has no ID or value and is passed over.
    for (CmObject* item : std::initializer_list<CmObject*>{&first, &foreign, &other, &second})
        tree->addToObjectList("PAttr", item, false);
    PAttributes set;
    ASSERT_TRUE(set.restoreAttributes(*tree));
    // The tree goes while its stack items still exist, and the checks below read the set without
    // it.
    tree->release();
    // Four items give two entries: one is foreign, and the later "Same" with value 2 replaces the
    // one with value 1.
    EXPECT_EQ(set.countAttributes(), 2);
    FTaggedValue value;
    ASSERT_EQ(set.getAttribute("Same", value), kResultOk);
    EXPECT_EQ(value.value.intValue, 2);
    EXPECT_TRUE(set.hasAttribute("Other"));
}

TEST(PAttributesTest, binaryFormRestoresValuesFlagsAndMarkers) {
    auto* set = new PAttributes;
    fill(*set);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        // Writes the set as an object of the archive, so the reader creates the instance itself;
        // the other archive tests call `save` and `load` on sets they made.
        ASSERT_TRUE(writer.writeObject(set, false));
    }
    // The original is gone before reading starts, so the result can only come from the stream.
    set->release();
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* read = reader.readObject("TolMedia::PAttributes", false);
    ASSERT_NE(read, nullptr);
    expectRestored(*static_cast<PAttributes*>(read), true);
    read->release();
}

// Seeded byte flips, cuts and copies of a stored set: whatever loads keeps its entries sorted by
// ID with each ID once, so that lookups find them.
TEST(PAttributesTest, mutatedArchivesLoadIntoSortedUniqueEntries) {
    auto* set = new PAttributes;
    fill(*set);
    // More IDs, given out of order, so that damaged bytes have more neighbours to put in the wrong
    // order.
    for (const char8* id : {"Zeta", "Alpha", "Mid"}) set->setAttribute(id, FTaggedValue(int64(1)), 0);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(set->save(writer));
    }
    set->release();
    // The length is passed along because the stored form is binary and may contain zero bytes.
    const std::string original(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));

    MutationPlan plan;
    // The fixed seed makes a failing mutant come back on the next run.
    plan.seed = 22101;
    plan.mutants = 300;
    plan.cutsAndCopies = true;
    forEachMutant(original, {}, plan, [](const Mutant& mutant) {
        const std::string& mutated = mutant.bytes;
        SCOPED_TRACE(mutant.description);
        FMemoryStream input;
        // A cut may leave no bytes at all; then the stream simply stays empty.
        if (!mutated.empty()) input.writeRaw(mutated.data(), int64(mutated.size()));
        input.rewind();
        auto* loaded = new PAttributes;
        {
            CmBinaryArchive reader(&input, false);
            // The result is ignored, since a damaged archive may fail to load. Whatever entries
            // are in the set afterwards must still be in order.
            loaded->load(reader);
        }
        // Written as `i + 1 < count`, so sets with no entry or one entry compare nothing. Strictly
        // less also rules out a repeated ID.
        for (int32 i = 0; i + 1 < loaded->countAttributes(); i++)
            EXPECT_LT(std::strcmp(loaded->getAttributeID(i), loaded->getAttributeID(i + 1)), 0);
        for (int32 i = 0; i < loaded->countAttributes(); i++) {
            int32 flags = 0;
            // Asks for the flags instead of using `hasAttribute`, because a deleted marker is a
            // valid entry that `hasAttribute` would deny.
            EXPECT_EQ(loaded->getAttributeFlags(loaded->getAttributeID(i), flags), kResultOk);
        }
        loaded->release();
        return true;
    });
}

TEST(PAttributesTest, cloneCopiesEntriesAndOptions) {
    PAttributes set;
    // Set before filling, so "Gone" is removed outright and the set holds six entries, the
    // transient one included.
    set.setOptions(PAttributes::kRemoveOutright);
    fill(set);
    CmObject* copy = set.clone();
    auto* clone = static_cast<PAttributes*>(copy);
    EXPECT_EQ(clone->getOptions(), PAttributes::kRemoveOutright);
    // Unlike the stored forms, a clone keeps the transient entry, so the counts must match in
    // full.
    EXPECT_EQ(clone->countAttributes(), set.countAttributes());
    EXPECT_EQ(clone->compare(&set), 0);
    clone->removeAttribute("Int");
    // The clone has entries of its own; removing one there leaves the original alone.
    EXPECT_TRUE(set.hasAttribute("Int"));
    copy->release();
}

TEST(PAttributesTest, setsAreMadeByClassNameAndByInterfaceId) {
    ClassFactory* factory = ClassFactory::instance();
    FUnknown* byName = factory->createInstance("TolMedia::PAttributes");
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(castToCmObject(byName)->isTypeOf("TolMedia::PAttributes"));
    byName->release();
    FUnknown* entry = factory->createInstance("TolMedia::PStringIDMediaAttribute");
    ASSERT_NE(entry, nullptr);
    // The entry class is also known by the type it derives from.
    EXPECT_TRUE(castToCmObject(entry)->isTypeOf("FStringIDAttribute"));
    entry->release();

    FUnknown* byId = factory->createInstance(IMediaAttributes::iid);
    ASSERT_NE(byId, nullptr);
    // Made by interface id, the pointer already is that interface and can be cast directly.
    auto* set = static_cast<IMediaAttributes*>(byId);
    set->setAttribute("A", FTaggedValue(int64(1)), 0);
    EXPECT_TRUE(set->hasAttribute("A"));
    void* face = nullptr;
    ASSERT_EQ(castToCmObject(byId)->queryInterface(IMediaAttributes::iid, &face), kResultOk);
    // The query gives the same address as the factory did and adds a reference, so `face` and
    // `set` are released separately.
    EXPECT_EQ(face, byId);
    static_cast<IMediaAttributes*>(face)->release();
    set->release();
}

TEST(PAttributesTest, settingAnIDFromItsOwnTextIsSafe) {
    PAttributes set;
    set.setAttribute("Key", FTaggedValue("value"), 0);
    set.removeAttribute("Key");
    // The ID passed in is text held by the set, from the very entry being replaced. It has to be
    // read before that entry's storage is given up.
    set.setAttribute(set.getAttributeID(0), FTaggedValue(int64(1)), 0);
    EXPECT_TRUE(set.hasAttribute("Key"));
    set.setAttribute("Text", FTaggedValue("abc"), 0);
    FTaggedValue lent;
    set.getAttribute("Text", lent);
    // The same for a value: `lent` was read from "Text" and is written back to it, so the new text
    // has to be taken before the old one goes.
    set.setAttribute("Text", lent, 0);
    FTaggedValue value;
    set.getAttribute("Text", value);
    EXPECT_STREQ(value.value.string8, "abc");
}

} // namespace
