// The patcher's stored connection tables: the attribute form round-trips, and what comes from a
// project file (attribute trees and the older binary record) can name only the patcher, its
// previous patcher and its inner operator, never allocates by a stored count, and leaves the
// tables as they were when the record does not read.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/audio/graph/patchertesting.h"
#include "tests/audio/graph/storedpatcherrecord.h"

#include <optional>

using namespace patchertesting;

namespace {

// The same stored id names a different end on each side of the chain. In the lists of the previous
// patcher's outputs kThis resolves to p, while in the lists of p's inputs it resolves to first.
// kInner is the insert inside p on both sides.
constexpr int32 kThis = PluxOpPatcher::kStoredIdPatcher;
constexpr int32 kInner = PluxOpPatcher::kStoredIdInner;
// Written straight behind a stored record and read back after the load, so that a reader which
// stops too early or runs too far gets another value.
constexpr int32 kMarker = 0x5A5A5A5A;

// first -> p on left, right and centre; p holds a stereo insert of fixed layout unless the test
// says otherwise.
class PatcherStorage : public ::testing::Test {
protected:
    // Must run before a test touches the tables or inner. An empty speaker list leaves p without
    // an insert, and withPrevious set to false leaves p without a patcher in front of it.
    void build(bool withInner = true, bool withPrevious = true) {
        chain.build({kLeft, kRight, kCenter},
                    withInner ? std::vector<int32>{kLeft, kRight} : std::vector<int32>{}, withPrevious);
        inner = chain.inner;
    }
    Names names() const { return chain.names(); }
    // Six lists, first's outputs and then p's inputs, returned by value. A result kept before an
    // edit is therefore a snapshot that later changes do not reach.
    std::vector<std::vector<Entry>> tables() const { return chain.tables(); }

    // Has to stay declared above first and p, because members are initialised in declaration order
    // and both initialisers read it.
    TwoPatchers chain;
    PluxOpPatcher* first = chain.first;
    PluxOpPatcher* p = chain.p;
    // Null until build has run, unlike first and p, which are taken from the chain at
    // construction.
    PluxOperator* inner = nullptr;
};

TEST_F(PatcherStorage, storedTablesComeBackThroughTheBinaryTreeForm) {
    build();
    // A routing of the user's own: centre through nothing, right also straight into p's left.
    ASSERT_TRUE(p->toggleConnection(ASpeakerProperty(kCenter)));
    // Each end keeps its own table, so one connection takes two calls, one on first's output and
    // one on p's input. The stored routing then holds an empty list for centre as well as the
    // added left pair, and both have to survive the round trip.
    first->addOutputConnection(ASpeakerProperty(kLeft), p, 0, ASpeakerProperty(kLeft));
    p->addInputConnection(ASpeakerProperty(kLeft), first, 0, ASpeakerProperty(kLeft));
    const auto stored = tables();

    FMemoryStream stream;
    {
        // The inner scope ends the writer before the stream is read again. The tree is released
        // there too, so what is restored later can come only from the bytes in the stream.
        auto* tree = new FAttributes;
        ASSERT_TRUE(p->storeAttributes(*tree));
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(tree->save(writer));
        tree->release();
    }
    // Goes back to the matched tables. The check after it matters: if the reset left the edited
    // routing in place, a restore that did nothing would pass the final comparison.
    p->resetConnections(false);
    ASSERT_NE(tables(), stored);

    // Writing left the position at the end of the data, so without the rewind the reader would
    // find nothing to load.
    stream.rewind();
    auto* tree = new FAttributes;
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(tree->load(reader));
    EXPECT_TRUE(p->restoreAttributes(*tree));
    tree->release();
    EXPECT_EQ(tables(), stored);
}

// Half of what is stored belongs to the previous patcher's outputs. Without that patcher both
// directions answer false, even with a valid tree to work on.
TEST_F(PatcherStorage, storeAndRestoreNeedAPreviousPatcher) {
    build(false, false);
    auto* tree = new FAttributes;
    EXPECT_FALSE(p->storeAttributes(*tree));
    EXPECT_FALSE(p->restoreAttributes(*tree));
    tree->release();
}

// --- restoring attribute trees from outside -----------------------------------------------------

struct StoredConnectionValues {
    // An unset value leaves its attribute out of the tree altogether, which differs from storing
    // 0. The fields are 64 bits wide so that cases can hold numbers an int32 cannot.
    std::optional<int64> id;
    std::optional<int64> bus;
    std::optional<int64> speaker;
};

// One channel's entry. It counts as an entry even when its speaker is unset or unknown to the
// patchers.
struct StoredList {
    std::optional<int64> speaker;
    std::vector<StoredConnectionValues> connections;
};

struct StorageRestoreCase {
    const char* name;
    bool withInner;
    std::vector<StoredList> previousOutputs;
    std::vector<StoredList> inputs;
    // Expected lists (first's outputs L R C, then p's inputs L R C); empty: the tables as the
    // matching left them.
    std::vector<std::vector<Entry>> after;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failure messages, instead of a dump of the struct's bytes.
void PrintTo(const StorageRestoreCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds the tree by hand, so it can hold what storeAttributes would not write. Children are
// handed over through addToSubList and not released here; the caller releases the returned root.
// The attribute names have to be those restoreAttributes reads.
FAttributes* treeOf(const StorageRestoreCase& c) {
    auto* tree = new FAttributes;
    const auto addLists = [tree](const std::vector<StoredList>& lists, const char8* listName,
                                 const char8* speakerName, const char8* connectionName) {
        for (const StoredList& list : lists) {
            auto* entry = new FAttributes;
            if (list.speaker) entry->setInt(speakerName, *list.speaker);
            for (const StoredConnectionValues& values : list.connections) {
                auto* connection = new FAttributes;
                if (values.id) connection->setInt("ID", *values.id);
                if (values.bus) connection->setInt("Arrangement Index", *values.bus);
                if (values.speaker) connection->setInt("Speaker Type", *values.speaker);
                entry->addToSubList(connectionName, connection);
            }
            tree->addToSubList(listName, entry);
        }
    };
    addLists(c.previousOutputs, "Prev Output Connections", "Prev Output Speaker Type",
             "Prev Output Connection");
    addLists(c.inputs, "Input Connections", "Input Speaker Type", "Input Connection");
    return tree;
}

class PatcherRestore : public PatcherStorage, public ::testing::WithParamInterface<StorageRestoreCase> {};

// The restore answers true in each case, also when it keeps the old tables, so only the comparison
// of the tables tells whether the lists were taken.
TEST_P(PatcherRestore, takesOnlyWhatNamesTheChain) {
    const StorageRestoreCase& c = GetParam();
    build(c.withInner);
    const auto matched = tables();
    FAttributes* tree = treeOf(c);
    EXPECT_TRUE(p->restoreAttributes(*tree));
    tree->release();
    // An empty outer vector means the matched tables are expected. Six empty lists are something
    // else: they say that the restore replaced everything and left no connection.
    EXPECT_EQ(tables(), c.after.empty() ? matched : c.after);
}

// Fills up the entry count. The tables are replaced only when both sides have an entry for each of
// the three channels, so two kNothing entries beside one real entry let that one take effect and
// leave the other channels empty.
const StoredList kNothing{};

// In the case of lacking buses, first's left names the insert at buses 5, -1 and 0, and only bus 0
// remains. In the case beyond int32, the speaker 2^32 | kRight has the low 32 bits of kRight, so a
// cut value would pass for right and bring a connection back.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatcherRestore,
    ::testing::Values(
        StorageRestoreCase{"fewerInputEntriesThanChannelsKeepTheTables",
                           true,
                           {{kLeft, {}}, {kRight, {}}, {kCenter, {}}},
                           {{kLeft, {}}, {kRight, {}}},
                           {}},
        StorageRestoreCase{"fewerPreviousEntriesThanChannelsKeepTheTables",
                           true,
                           {{kLeft, {}}},
                           {{kLeft, {}}, {kRight, {}}, {kCenter, {}}},
                           {}},
        StorageRestoreCase{"theInnerOperatorIsDroppedWithoutOne",
                           false,
                           {{kLeft, {{kInner, 0, kLeft}, {kThis, 0, kLeft}}}, {kRight, {}}, {kCenter, {}}},
                           {{kLeft, {{kInner, 0, kLeft}}}, {kRight, {}}, {kCenter, {}}},
                           {{{"p", 0, kLeft}}, {}, {}, {}, {}, {}}},
        StorageRestoreCase{
            "otherIdsAndMissingIdsNameNothing",
            true,
            {{kLeft, {{-1, 0, kLeft}, {std::nullopt, 0, kLeft}, {7, 0, kLeft}}}, {kRight, {}}, {kCenter, {}}},
            {kNothing, kNothing, kNothing},
            {{}, {}, {}, {}, {}, {}}},
        StorageRestoreCase{"busesTheTargetLacksAreDropped",
                           true,
                           {{kLeft, {{kInner, 5, kLeft}, {kInner, -1, kLeft}, {kInner, 0, kLeft}}},
                            {kRight, {}},
                            {kCenter, {}}},
                           {{kLeft, {{kThis, 3, kLeft}, {kInner, 0, kLeft}}}, {kRight, {}}, {kCenter, {}}},
                           {{{"inner", 0, kLeft}}, {}, {}, {{"inner", 0, kLeft}}, {}, {}}},
        // An id of 2^32 would read as 0 (the inner operator) if it were cut to 32 bits.
        StorageRestoreCase{"valuesBeyondInt32NameNothing",
                           true,
                           {{kLeft, {{int64(1) << 32, 0, kLeft}, {kInner, int64(1) << 32, kLeft}}},
                            {int64(1) << 32 | kRight, {{kInner, 0, kRight}}},
                            {kCenter, {}}},
                           {kNothing, kNothing, kNothing},
                           {{}, {}, {}, {}, {}, {}}},
        StorageRestoreCase{
            "speakersThePatchersLackAreSkipped",
            true,
            {{kLfe, {{kThis, 0, kLfe}}}, {kRight, {{kThis, 0, kRight}}}, {std::nullopt, {{kThis, 0, kLeft}}}},
            {{kLfe, {{kThis, 0, kLfe}}}, {kRight, {{kThis, 0, kRight}}}, kNothing},
            {{}, {{"p", 0, kRight}}, {}, {}, {{"first", 0, kRight}}, {}}},
        StorageRestoreCase{"aRepeatedConnectionIsKeptOnce",
                           true,
                           {{kCenter, {{kThis, 0, kCenter}, {kThis, 0, kCenter}}},
                            {kCenter, {{kThis, 0, kCenter}}},
                            kNothing},
                           {{kCenter, {{kThis, 0, kCenter}, {kThis, 0, kCenter}}}, kNothing, kNothing},
                           {{}, {}, {{"p", 0, kCenter}}, {}, {}, {{"first", 0, kCenter}}}}),
    [](const ::testing::TestParamInfo<StorageRestoreCase>& info) { return std::string(info.param.name); });

// --- the older binary record ------------------------------------------------------------------

struct LoadCase {
    const char* name;
    // When false, the load answers false but still moves past the record, so that whatever follows
    // in the archive can be read.
    bool withPrevious;
    StoredPatcherRecord record;
    bool loaded;
    // The archive continues right after the record.
    bool continuesAfter;
    // Expected lists after a load (empty: the tables as before).
    std::vector<std::vector<Entry>> after;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class PatcherLoad : public PatcherStorage, public ::testing::WithParamInterface<LoadCase> {};

// A failed load must leave both tables as they were, including lists the record had described
// correctly before the faulty count or length.
TEST_P(PatcherLoad, readsOnlyWhatTheRecordHolds) {
    const LoadCase& c = GetParam();
    build(true, c.withPrevious);
    const auto before = tables();

    FMemoryStream stream;
    writeStoredPatcherRecord(stream, c.record, kMarker);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    EXPECT_EQ(p->load(reader), c.loaded);
    EXPECT_EQ(tables(), c.after.empty() ? before : c.after);
    // Checked only where the stored length still leads to the end of the record. With a length of
    // 0, -8 or 20, or with bytes cut off, the position after the load is left open.
    if (c.continuesAfter) {
        int32 next = 0;
        EXPECT_TRUE(stream.readInt32(next));
        EXPECT_EQ(next, kMarker);
    }
}

// Sets the entries alone. Lengths, counts and padding keep their defaults, which describe a
// well-formed record, as the load of kGood shows.
StoredPatcherRecord storageRecordOf(std::vector<StoredPatcherEntry> previousOutputs,
                                    std::vector<StoredPatcherEntry> inputs) {
    StoredPatcherRecord record;
    record.previousOutputs = std::move(previousOutputs);
    record.inputs = std::move(inputs);
    return record;
}

// Centre through the insert's left on both sides, left straight on.
const StoredPatcherRecord kGood = storageRecordOf({{kCenter, {{kInner, kLeft}}}, {kLeft, {{kThis, kLeft}}}},
                                                  {{kCenter, {{kInner, kLeft}}}, {kLeft, {{kThis, kLeft}}}});

// Takes the record by value, so changing it leaves kGood intact for the other cases. The plain
// function pointer accepts only lambdas without captures.
StoredPatcherRecord with(StoredPatcherRecord record, void (*change)(StoredPatcherRecord&)) {
    change(record);
    return record;
}

// The record names centre and left, so right keeps its matched path through the insert's right.
// The attribute form behaves differently: there a channel that no entry names ends up empty.
const std::vector<std::vector<Entry>> kGoodTables = {{{"p", 0, kLeft}},      {{"inner", 0, kRight}},
                                                     {{"inner", 0, kLeft}},  {{"first", 0, kLeft}},
                                                     {{"inner", 0, kRight}}, {{"inner", 0, kLeft}}};

// In the last case, first's left is named with ids -1 and 9 only, so its list is replaced by an
// empty one. Right is not named there and keeps its match, and the lfe entry is skipped. On p's
// side the doubled insert connection is kept once, right is named without connections and is
// emptied, and centre stays matched.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatcherLoad,
    ::testing::Values(
        LoadCase{"aWholeRecordReplacesTheListsItNames", true, kGood, true, true, kGoodTables},
        LoadCase{"bytesOfALaterVersionAreSkipped", true,
                 with(kGood, [](StoredPatcherRecord& r) { r.paddingBytes = 12; }), true, true, kGoodTables},
        LoadCase{"withoutAPreviousPatcherNothingIsReadButTheRecordIsPassed", false, kGood, false, true, {}},
        LoadCase{"anEmptyRecordReadsNothing",
                 true,
                 with(kGood, [](StoredPatcherRecord& r) { r.storedLength = 0; }),
                 false,
                 false,
                 {}},
        LoadCase{"aNegativeLengthReadsNothing",
                 true,
                 with(kGood, [](StoredPatcherRecord& r) { r.storedLength = -8; }),
                 false,
                 false,
                 {}},
        LoadCase{"aCountBeyondTheRecordFailsBeforeAnythingIsTaken",
                 true,
                 with(kGood, [](StoredPatcherRecord& r) { r.storedInputCount = 0x7FFFFFFF; }),
                 false,
                 true,
                 {}},
        LoadCase{"aConnectionCountBeyondTheRecordFails",
                 true,
                 with(kGood, [](StoredPatcherRecord& r) { r.previousOutputs[0].storedCount = 100000000; }),
                 false,
                 true,
                 {}},
        LoadCase{"aNegativeCountFails",
                 true,
                 with(kGood, [](StoredPatcherRecord& r) { r.storedPreviousCount = -1; }),
                 false,
                 true,
                 {}},
        LoadCase{"aLengthShorterThanTheEntriesFails",
                 true,
                 with(kGood, [](StoredPatcherRecord& r) { r.storedLength = 20; }),
                 false,
                 false,
                 {}},
        LoadCase{"aCutRecordFails",
                 true,
                 with(kGood, [](StoredPatcherRecord& r) { r.cutBytes = 6; }),
                 false,
                 false,
                 {}},
        LoadCase{"unknownIdsAndSpeakersAreDropped",
                 true,
                 storageRecordOf({{kLeft, {{-1, kLeft}, {9, kLeft}}}, {kLfe, {{kThis, kLfe}}}},
                                 {{kLeft, {{kInner, kLeft}, {kInner, kLeft}}}, {kRight, {}}}),
                 true,
                 true,
                 {{},
                  {{"inner", 0, kRight}},
                  {{"p", 0, kCenter}},
                  {{"inner", 0, kLeft}},
                  {},
                  {{"first", 0, kCenter}}}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

} // namespace
