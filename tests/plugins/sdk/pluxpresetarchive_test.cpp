// The preset file as its reader and writer see it: the bytes a save writes (against a fixture
// written by hand from the format), forged headers and chunk lists, the restores into a plug-in
// and their answers, the MetaInfo update in place, program data, and the chunk window.
#include "sequencer/plugins/sdk/pluxpresetarchive.h"

#include "sequencer/plugins/sdk/component.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"
#include "tests/plugins/sdk/pluxpresetfixture.h"
#include "tests/support/plugins/fakeplughost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using fakeplughost::FakeStream;
using Archive = Plux::PresetArchive;

namespace {

// The class id held by the fixture's header. The other id differs from it in one digit of the
// first word, so a comparison has to cover that word exactly to tell them apart.
const TUID kPresetClass = makeTUID(0xABCDEF01, 0x23456789, 0x0A1B2C3D, 0x4E5F6071);
const TUID kOtherClass = makeTUID(0xABCDEF02, 0x23456789, 0x0A1B2C3D, 0x4E5F6071);

// Turns pairs of upper-case hex digits into bytes. Other characters, lower-case letters included,
// are skipped, so spaces may group the text freely; a single digit left at the end is dropped.
std::vector<uint8> fromHex(const char* text) {
    std::vector<uint8> bytes;
    int32 high = -1;
    for (const char* c = text; *c; c++) {
        int32 digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10 : -1;
        if (digit < 0) continue;
        // high holds the first digit of a pair, or -1 between pairs: for 6F it becomes 6, and then
        // 6 << 4 | 15 gives 0x6F.
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(uint8(high << 4 | digit));
            high = -1;
        }
    }
    return bytes;
}

// Takes the length from the vector, so zero bytes inside a preset do not end the text and one
// comparison covers both size and content.
std::string asText(const std::vector<uint8>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Everything the stream delivers from where it is.
std::string readAll(IPluxStream* stream) {
    std::string all;
    char block[7]; // small, so that reads end inside the window
    int32 got = 0;
    for (;;) {
        // A file stream answers 1 for its last, short block.
        const tresult result = stream->read(block, int32(sizeof(block)), &got);
        // The bytes are added before the result is examined, otherwise the last block of a file,
        // delivered together with answer 1, would be lost. The test for no bytes ends the loop on
        // streams that answer kResultOk at their end.
        if (got > 0) all.append(block, size_t(got));
        if (result != kResultOk || got <= 0) return all;
    }
}

// Writes the lowest byte first, as the format stores numbers: 57 becomes 39 followed by seven zero
// bytes. Shifting the unsigned value keeps forged negative numbers well defined. The vector must
// already reach past the eight bytes.
void putInt64(std::vector<uint8>& bytes, size_t at, int64 value) {
    for (int32 i = 0; i < 8; i++) bytes[at + size_t(i)] = uint8(uint64(value) >> (8 * i));
}

void putInt32(std::vector<uint8>& bytes, size_t at, int32 value) {
    for (int32 i = 0; i < 4; i++) bytes[at + size_t(i)] = uint8(uint32(value) >> (8 * i));
}

// A component whose state is a text; its setter keeps what it reads and gives the set answer.
class StateComponent : public Plux::Component {
public:
    tresult setState(IPluxStream* stream) override {
        setCalls++;
        // Reads until the stream ends, so the kept text shows whether the archive limited the
        // component to its own chunk; a missing limit would append the chunks that follow.
        restored = readAll(stream);
        return answer;
    }
    tresult getState(IPluxStream* stream) override {
        int32 written = 0;
        stream->write(state.data(), int32(state.size()), &written);
        // The state is written whatever the answer is, so a failing save leaves bytes behind as a
        // real plug-in might.
        return answer;
    }
    std::string state = "comp";
    std::string restored;
    int32 setCalls = 0;
    tresult answer = kResultOk;
};

// The counterpart for the controller. It has separate answers for its own state and for the
// component's, so a test can fail one of the two steps. Its text has five bytes against the
// component's four, which makes exchanged sizes visible.
class StateController : public Plux::EditControllerEx1 {
public:
    tresult setComponentState(IPluxStream* stream) override {
        componentSeen = readAll(stream);
        return componentAnswer;
    }
    tresult setState(IPluxStream* stream) override {
        restored = readAll(stream);
        return answer;
    }
    tresult getState(IPluxStream* stream) override {
        int32 written = 0;
        stream->write(state.data(), int32(state.size()), &written);
        return answer;
    }
    // Keeps the id and the index exactly as the archive passes them, including a negative index.
    tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IPluxStream* data) override {
        programId = listOrUnitId;
        program = programIndex;
        restored = readAll(data);
        return kResultOk;
    }
    std::string state = "ctrl!";
    std::string componentSeen, restored;
    tresult answer = kResultOk, componentAnswer = kResultOk;
    int32 programId = 0, program = 0;
};

// Program-list and unit data over one text, with the ids and indexes the archive passed.
class ProgramData : public IPluxProgramListData, public IPluxUnitData {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Fixed answers, because the tests keep this object on the stack.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult programDataSupported(Plux::ProgramListID) override { return kResultOk; }
    tresult getProgramData(Plux::ProgramListID listId, int32 programIndex, IPluxStream* data) override {
        id = listId;
        index = programIndex;
        int32 written = 0;
        return data->write(text.data(), int32(text.size()), &written);
    }
    tresult setProgramData(Plux::ProgramListID listId, int32 programIndex, IPluxStream* data) override {
        id = listId;
        index = programIndex;
        text = readAll(data);
        return kResultOk;
    }
    tresult unitDataSupported(Plux::UnitID) override { return kResultOk; }
    // Units have no program index, so the shared code records -2. After a call, index therefore
    // tells which of the two interfaces the archive used.
    tresult getUnitData(Plux::UnitID unitId, IPluxStream* data) override {
        return getProgramData(unitId, -2, data);
    }
    tresult setUnitData(Plux::UnitID unitId, IPluxStream* data) override {
        return setProgramData(unitId, -2, data);
    }
    std::string text;
    int32 id = 0, index = 0;
};

// A source of any length that holds no memory: byte i is i * 7 modulo 256.
class LongStream : public FakeStream {
public:
    explicit LongStream(int64 length) : length(length) {}
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        // Delivers the smaller of the request and what is left. seek does not limit the position,
        // so the rest can be negative and is raised to 0 next.
        int64 n = length - position < numBytes ? length - position : numBytes;
        if (n < 0) n = 0;
        for (int64 i = 0; i < n; i++) static_cast<uint8*>(buffer)[i] = uint8((position + i) * 7);
        position += n;
        if (numBytesRead) *numBytesRead = int32(n);
        return kResultOk;
    }
    tresult seek(int64 to, int32 mode, int64* result) override {
        // Mode 0 counts from the start, 1 from the current position, and 2 from the end.
        position = mode == 0 ? to : mode == 1 ? position + to : length + to;
        if (result) *result = position;
        return kResultOk;
    }
    int64 length;
};

// Saves the two standard states into memory and returns the bytes. A null xml leaves out the Info
// chunk. A failed save is recorded by the expectation but does not stop the helper.
std::vector<uint8> savedPreset(const char* xml) {
    FakeStream stream;
    auto* component = new StateComponent;
    auto* controller = new StateController;
    EXPECT_TRUE(Archive::savePreset(&stream, kPresetClass, component, controller, xml));
    component->release();
    controller->release();
    return stream.bytes;
}

} // namespace

// The fixture has a header of 48 bytes, Comp at 48, Cont at 52 and Info at 57, then the list at
// 61: its name, its count at 65 and three entries of 20 bytes from 69 on, 129 bytes in all.
TEST(PluxPresetArchive, savesTheHeaderTheChunksAndTheListExactlyAsTheHandWrittenFixture) {
    EXPECT_EQ(asText(savedPreset("<x/>")), asText(fromHex(pluxpresetfixture::kCompContInfo)));

    // Without a text: "Comp" at 48, "Cont" right after it, a list of two whose offset is at 40.
    const std::vector<uint8> bytes = savedPreset(nullptr);
    std::vector<uint8> expected = fromHex(pluxpresetfixture::kCompContInfo);
    // The text goes first, which moves the list from 61 to 57. The positions used in the following
    // lines count from that shorter file, so the order of these edits matters.
    expected.erase(expected.begin() + 57, expected.begin() + 61); // the "<x/>"
    expected.resize(expected.size() - 20);                        // the "Info" entry
    putInt64(expected, 40, 57);
    // The count follows the four bytes of the list's name, which now begins at 57, so it stands at
    // 61.
    putInt32(expected, 61 - 4 + 4, 2);
    EXPECT_EQ(asText(bytes), asText(expected));
}

TEST(PluxPresetArchive, readsTheFixturesChunksAndClassId) {
    FakeStream stream(fromHex(pluxpresetfixture::kCompContInfo));
    Archive archive(&stream);
    ASSERT_TRUE(archive.readChunkList());
    EXPECT_EQ(archive.getClassId(), kPresetClass);
    ASSERT_EQ(archive.getEntryCount(), 3);
    const struct {
        Archive::ChunkType type;
        int64 offset, size;
    } chunks[] = {
        {Archive::kComponentState, 48, 4}, {Archive::kControllerState, 52, 5}, {Archive::kMetaInfo, 57, 4}};
    for (const auto& chunk : chunks) {
        const Archive::Entry* entry = archive.getEntry(chunk.type);
        ASSERT_NE(entry, nullptr) << chunk.type;
        EXPECT_EQ(entry->offset, chunk.offset) << chunk.type;
        EXPECT_EQ(entry->size, chunk.size) << chunk.type;
    }
    EXPECT_EQ(archive.getLastEntry(), archive.getEntry(Archive::kMetaInfo));
    EXPECT_EQ(archive.getEntry(Archive::kProgramData), nullptr);

    // A first call without a buffer asks for the size alone. In the second call size goes in as
    // the room available, 16, and comes back as the length, 4.
    int32 size = 0;
    ASSERT_TRUE(archive.readMetaInfo(nullptr, size));
    EXPECT_EQ(size, 4);
    char xml[16] = {};
    size = 16;
    ASSERT_TRUE(archive.readMetaInfo(xml, size));
    EXPECT_EQ(std::string(xml, size_t(size)), "<x/>");

    int64 at = 0;
    // Afterwards the underlying stream itself stands at the chunk, so a caller may read the
    // controller state straight from it.
    ASSERT_TRUE(archive.seekToControllerState());
    stream.tell(&at);
    EXPECT_EQ(at, 52);
}

// Damage to the header or to the start of the list fails the whole read. Damage to an entry costs
// just that entry: a list cut in its third entry still reads as true with two entries.
TEST(PluxPresetArchive, readsForgedHeadersAndChunkListsAsFarAsTheyHold) {
    // The fixture's list is at 61, its entries at 69, 89 and 109; the file is 129 bytes.
    const struct Case {
        const char* name;
        std::function<void(std::vector<uint8>&)> forge;
        bool reads;
        int32 entries;
    } cases[] = {
        {"as written", [](std::vector<uint8>&) {}, true, 3},
        {"another magic", [](std::vector<uint8>& b) { b[3] = '2'; }, false, 0},
        {"any version", [](std::vector<uint8>& b) { putInt32(b, 4, -77); }, true, 3},
        {"cut in the header", [](std::vector<uint8>& b) { b.resize(44); }, false, 0},
        {"list offset 0", [](std::vector<uint8>& b) { putInt64(b, 40, 0); }, false, 0},
        {"list offset negative", [](std::vector<uint8>& b) { putInt64(b, 40, -61); }, false, 0},
        {"list offset past the end", [](std::vector<uint8>& b) { putInt64(b, 40, 4000); }, false, 0},
        {"no \"List\" there", [](std::vector<uint8>& b) { putInt64(b, 40, 60); }, false, 0},
        {"no entries", [](std::vector<uint8>& b) { putInt32(b, 65, 0), b.resize(69); }, false, 0},
        {"cut in the third entry", [](std::vector<uint8>& b) { b.resize(109 + 9); }, true, 2},
        {"a count above what follows", [](std::vector<uint8>& b) { putInt32(b, 65, 200); }, true, 3},
        // Entries outside the stream are not recorded, whatever their arithmetic.
        {"a negative size", [](std::vector<uint8>& b) { putInt64(b, 89 + 12, -5); }, true, 2},
        {"a negative offset", [](std::vector<uint8>& b) { putInt64(b, 89 + 4, -52); }, true, 2},
        {"a chunk past the end", [](std::vector<uint8>& b) { putInt64(b, 89 + 12, 78); }, true, 2},
        {"a chunk above 2 GiB", [](std::vector<uint8>& b) { putInt64(b, 89 + 12, int64(3) << 30); }, true, 2},
        {"an offset past the end", [](std::vector<uint8>& b) { putInt64(b, 89 + 4, 130); }, true, 2},
        {"an end that wraps around",
         [](std::vector<uint8>& b) {
             // 100 plus a size of INT64_MAX - 50 exceeds the 64-bit range by 50. A check that adds
             // first could wrap to a negative end and accept the entry, so the bounds have to be
             // compared without that sum.
             putInt64(b, 89 + 4, 100);
             putInt64(b, 89 + 12, INT64_MAX - 50);
         },
         true, 2},
        {"a chunk up to the end", [](std::vector<uint8>& b) { putInt64(b, 89 + 12, 129 - 52); }, true, 3},
    };
    for (const Case& c : cases) {
        // Each case forges a fresh copy, so no damage carries over to the next one.
        std::vector<uint8> bytes = fromHex(pluxpresetfixture::kCompContInfo);
        c.forge(bytes);
        FakeStream stream(bytes);
        Archive archive(&stream);
        EXPECT_EQ(archive.readChunkList(), c.reads) << c.name;
        EXPECT_EQ(archive.getEntryCount(), c.entries) << c.name;
        const int64 size = int64(bytes.size());
        for (int32 i = 0; i < archive.getEntryCount(); i++) {
            // Entries lie next to each other in memory, so stepping back from the last by the
            // count less one reaches the first.
            const Archive::Entry* first = archive.getLastEntry() - (archive.getEntryCount() - 1);
            const Archive::Entry& entry = first[i];
            // Whatever was recorded must lie inside the forged file. The limit is exact: from
            // offset 52 a size of 77 ends at 129 and is kept, while 78 ends at 130 and is dropped.
            EXPECT_TRUE(entry.offset >= 0 && entry.size >= 0 && entry.offset + entry.size <= size) << c.name;
        }
    }
}

TEST(PluxPresetArchive, recordsAtMost128EntriesOfALongerList) {
    std::vector<uint8> bytes = fromHex(pluxpresetfixture::kCompContInfo);
    // Keeps the header, the chunks, the list's name and the count, and cuts off the three original
    // entries.
    bytes.resize(69);
    putInt32(bytes, 65, 200);
    // A valid entry: Comp at offset 0x30, which is 48, with size 4. All 200 copies would pass the
    // bounds check, so the limit on entries is what stops the recording.
    std::vector<uint8> entry = fromHex("43 6F 6D 70  30 00 00 00 00 00 00 00  04 00 00 00 00 00 00 00");
    for (int32 i = 0; i < 200; i++) bytes.insert(bytes.end(), entry.begin(), entry.end());
    FakeStream stream(bytes);
    Archive archive(&stream);
    EXPECT_TRUE(archive.readChunkList());
    EXPECT_EQ(archive.getEntryCount(), Archive::kMaxEntries);
}

TEST(PluxPresetArchive, parsesTheClassIdTextInEitherCaseAndLeavesAMalformedOneZero) {
    const struct {
        const char* text;
        bool parsed;
    } cases[] = {
        {"ABCDEF01234567890A1B2C3D4E5F6071", true},   {"abcdef01234567890a1b2c3d4e5f6071", true},
        {"ABCDEF01234567890A1B2C3D4E5F607", false},   // 31 digits
        {"ABCDEF01234567890A1B2C3D4E5F60711", false}, // 33 digits
        {"ABCDEF01234567890A1B2C3D4E5F607G", false},  {"", false},
    };
    for (const auto& c : cases) {
        std::vector<uint8> bytes = fromHex(pluxpresetfixture::kCompContInfo);
        // The header's field for the id has 32 bytes at offset 8 and no terminator, so a longer
        // text is cut to fit.
        const size_t length = std::strlen(c.text) < 32 ? std::strlen(c.text) : 32;
        // The field is cleared first. Without this the 31-digit text would be completed by the
        // fixture's own last digit, 1, and would parse after all.
        std::memset(bytes.data() + 8, 0, 32);
        std::memcpy(bytes.data() + 8, c.text, length);
        FakeStream stream(bytes);
        Archive archive(&stream);
        // An id that cannot be parsed does not make the file unreadable; the chunk list is read
        // and the class id stays all zero.
        EXPECT_TRUE(archive.readChunkList()) << c.text;
        TUID id{};
        EXPECT_EQ(Archive::classIdFromText(c.text, id), c.parsed) << c.text;
        // A 33-digit text is cut to its first 32 in the file.
        const bool inFile = c.parsed || std::strlen(c.text) > 32;
        EXPECT_EQ(archive.getClassId(), inFile ? kPresetClass : TUID{}) << c.text;
    }
    // 32 digits and the terminator. The text is written in upper case, whichever case was read.
    char text[33];
    Archive::classIdToText(kPresetClass, text);
    EXPECT_STREQ(text, "ABCDEF01234567890A1B2C3D4E5F6071");
}

// kNotImplemented counts as success because a plug-in may have no state to set. kResultFalse and
// kResultFailed both make the restore fail.
TEST(PluxPresetArchive, restoresAcceptOkAndNotImplementedOnly) {
    const struct {
        tresult answer;
        bool restored;
    } cases[] = {{kResultOk, true}, {kNotImplemented, true}, {kResultFalse, false}, {kResultFailed, false}};
    for (const auto& c : cases) {
        FakeStream stream(fromHex(pluxpresetfixture::kCompContInfo));
        Archive archive(&stream);
        ASSERT_TRUE(archive.readChunkList());
        auto* component = new StateComponent;
        auto* controller = new StateController;
        component->answer = controller->answer = controller->componentAnswer = c.answer;
        // The overload for a component calls setState, the one for a controller setComponentState.
        // Both read the Comp chunk, so each restore has to seek to its chunk instead of going on
        // from where the last one stopped.
        EXPECT_EQ(archive.restoreComponentState(component), c.restored) << c.answer;
        EXPECT_EQ(archive.restoreComponentState(controller), c.restored) << c.answer;
        EXPECT_EQ(archive.restoreControllerState(controller), c.restored) << c.answer;
        // The full chunk reaches the plug-in in every case: the answer is judged after the data
        // was handed over, and a refusal does not undo it.
        EXPECT_EQ(component->restored, "comp");
        EXPECT_EQ(controller->componentSeen, "comp");
        EXPECT_EQ(controller->restored, "ctrl!");
        component->release();
        controller->release();
    }
}

TEST(PluxPresetArchive, loadsOnlyItsOwnClassAndAFileWithoutControllerState) {
    auto* component = new StateComponent;
    auto* controller = new StateController;
    {
        FakeStream stream(fromHex(pluxpresetfixture::kCompContInfo));
        EXPECT_FALSE(Archive::loadPreset(&stream, kOtherClass, component, controller));
        // The class id is compared before any state is handed over, so a preset of another class
        // leaves the plug-in untouched.
        EXPECT_EQ(component->setCalls, 0);
        // The same stream is loaded again after the refusal, so loadPreset must go back to the
        // start by itself.
        EXPECT_TRUE(Archive::loadPreset(&stream, kPresetClass, component, controller));
        EXPECT_EQ(controller->restored, "ctrl!");
    }
    {
        FakeStream stream;
        ASSERT_TRUE(Archive::savePreset(&stream, kPresetClass, component));
        // Both texts are left from the load above and have to be emptied, or the checks below
        // would pass without a new load.
        controller->restored.clear();
        controller->componentSeen.clear();
        EXPECT_TRUE(Archive::loadPreset(&stream, kPresetClass, component, controller));
        // The controller is given the component's state as well, even when the file has no state
        // of its own for it. That missing chunk is no failure.
        EXPECT_EQ(controller->componentSeen, "comp");
        EXPECT_EQ(controller->restored, "");
        // Refusing the component's state in the controller is a failure, although the component
        // itself accepted it.
        controller->componentAnswer = kResultFalse;
        EXPECT_FALSE(Archive::loadPreset(&stream, kPresetClass, component, controller));
    }
    component->release();
    controller->release();
}

TEST(PluxPresetArchive, aFailedStepWritesNoChunkList) {
    auto* component = new StateComponent;
    component->answer = kResultFalse;
    FakeStream stream;
    // getState has written its four bytes by the time it answers false. They stay in the stream,
    // but with no list after them the result is not accepted as a preset.
    EXPECT_FALSE(Archive::savePreset(&stream, kPresetClass, component));
    Archive archive(&stream);
    EXPECT_FALSE(archive.readChunkList());
    component->release();
}

TEST(PluxPresetArchive, replacesTheMetaInfoInPlaceOnlyWhenItIsTheLastChunk) {
    const std::vector<uint8> fixture = fromHex(pluxpresetfixture::kCompContInfo);
    {
        FakeStream stream(fixture);
        Archive archive(&stream);
        ASSERT_TRUE(archive.readChunkList());
        // The file already has an Info chunk, so without the replace flag a second one is refused.
        EXPECT_FALSE(archive.writeMetaInfo("<y/>"));
        // The length of -1 has the archive measure the text itself.
        EXPECT_TRUE(archive.writeMetaInfo("<longer/>", -1, true));
        // The list must be written again after the update: the new text has 9 bytes and ends at 57
        // + 9 = 66, which covers the start of the old list at 61.
        EXPECT_TRUE(archive.writeChunkList());
        // A second archive reads the result from the stream, so the checks do not rely on what the
        // first one remembers.
        Archive again(&stream);
        ASSERT_TRUE(again.readChunkList());
        EXPECT_EQ(again.getEntryCount(), 3);
        char xml[32] = {};
        int32 size = 32;
        ASSERT_TRUE(again.readMetaInfo(xml, size));
        EXPECT_EQ(std::string(xml, size_t(size)), "<longer/>");
        // The chunk kept its place and the list still has three entries: the text was replaced,
        // not appended.
        EXPECT_EQ(again.getEntry(Archive::kMetaInfo)->offset, 57);
    }
    {
        // "Info" before "Cont": the update would write over the controller state.
        std::vector<uint8> bytes = fixture;
        // Exchanges the 20-byte entries at 89 and 109, Cont and Info. The chunks stay where they
        // are; what changes is which entry comes last in the list.
        std::swap_ranges(bytes.begin() + 89, bytes.begin() + 109, bytes.begin() + 109);
        FakeStream stream(bytes);
        Archive archive(&stream);
        ASSERT_TRUE(archive.readChunkList());
        EXPECT_FALSE(archive.prepareMetaInfoUpdate());
        EXPECT_FALSE(archive.writeMetaInfo("<y/>", -1, true));
    }
}

TEST(PluxPresetArchive, programDataKeepsItsIdAndIsRestoredOnlyUnderIt) {
    ProgramData data;
    data.text = "program";
    FakeStream stream;
    {
        Archive archive(&stream);
        // The class id has to be set before program data is stored, because that step writes the
        // header.
        archive.setClassId(kPresetClass);
        ASSERT_TRUE(archive.storeProgramData(static_cast<IPluxProgramListData*>(&data), 77, 2));
        // A preset takes one program chunk. The index checked below is still 2 and not -2, so the
        // refusal came before the unit's data was asked for.
        EXPECT_FALSE(archive.storeProgramData(static_cast<IPluxUnitData*>(&data), 77));
        ASSERT_TRUE(archive.writeChunkList());
        EXPECT_EQ(data.index, 2);
        const Archive::Entry* entry = archive.getEntry(Archive::kProgramData);
        EXPECT_EQ(entry->offset, 48);
        // The chunk starts with the four bytes of the id, followed by the seven of the text.
        EXPECT_EQ(entry->size, 4 + 7);
    }
    Archive archive(&stream);
    ASSERT_TRUE(archive.readChunkList());
    const int32 wrong = 78, right = 77;
    // Emptied so that the next check can show that a wrong id stops the restore before any data is
    // handed over.
    data.text.clear();
    EXPECT_FALSE(archive.restoreProgramData(static_cast<IPluxProgramListData*>(&data), &wrong, 1));
    EXPECT_EQ(data.text, "");
    // A null id accepts whatever the file holds; the id passed on, 77, is then the one read from
    // the chunk.
    EXPECT_TRUE(archive.restoreProgramData(static_cast<IPluxProgramListData*>(&data), nullptr, 1));
    EXPECT_EQ(data.id, 77);
    EXPECT_EQ(data.index, 1);
    EXPECT_EQ(data.text, "program");
    EXPECT_TRUE(archive.restoreProgramData(static_cast<IPluxUnitData*>(&data), &right));

    auto* controller = new StateController;
    // This overload takes the id by value and hands the data to setUnitProgramData. The index -1
    // is passed through unchanged.
    EXPECT_FALSE(archive.restoreProgramData(static_cast<IPluxUnitInfo*>(controller), 78, -1));
    EXPECT_TRUE(archive.restoreProgramData(static_cast<IPluxUnitInfo*>(controller), 77, -1));
    EXPECT_EQ(controller->programId, 77);
    EXPECT_EQ(controller->program, -1);
    EXPECT_EQ(controller->restored, "program");
    controller->release();

    int32 listId = 0;
    EXPECT_TRUE(archive.prepareRestoreProgramData(listId));
    EXPECT_EQ(listId, 77);
}

// A source that answers 1 for a read that delivers fewer bytes than asked, as the archive's own
// file stream does at the end of a file; the bytes it delivered are still valid.
class ShortReadRefusingStream : public FakeStream {
public:
    using FakeStream::FakeStream;
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        // The count goes through a local variable because numBytesRead may be null, while the
        // comparison below needs it in any case.
        int32 got = 0;
        tresult result = FakeStream::read(buffer, numBytes, &got);
        if (numBytesRead) *numBytesRead = got;
        // Changes the answer just when the base read succeeded but came up short. An error from
        // the base passes through, and a read at the very end, with 0 bytes, also answers
        // kResultFalse.
        return result == kResultOk && got < numBytes ? kResultFalse : result;
    }
};

// Copying has to take the delivered bytes into account even when the answer is not kResultOk, and
// still stop. A size of whole blocks adds the case where the end shows up as an empty read.
TEST(PluxPresetArchive, copiesProgramDataFromAStreamInBlocks) {
    struct Case {
        const char* name;
        size_t size;
        bool shortReadAnswersFalse;
    };
    const Case cases[] = {
        {"blocks and a rest", 3 * Archive::kCopyBlockSize + 5, false},
        {"a rest delivered with result 1", 3 * Archive::kCopyBlockSize + 5, true},
        {"less than one block, result 1", 700, true},
        {"whole blocks, then an empty read answering 1", 2 * Archive::kCopyBlockSize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8> content(c.size);
        for (size_t i = 0; i < content.size(); i++) content[i] = uint8(i * 13);
        FakeStream plain(content);
        ShortReadRefusingStream refusing(content);
        // The casts bring both branches to one pointer type, which the conditional needs for two
        // different classes.
        IPluxStream* source = c.shortReadAnswersFalse ? static_cast<IPluxStream*>(&refusing) : &plain;
        FakeStream stream;
        Archive archive(&stream);
        // The id is stored with its lowest byte first, 4C 50 58 46, so the file shows the letters
        // in the reverse of the order in which the number is written.
        ASSERT_TRUE(archive.storeProgramData(source, 0x4658504C)); // "LPXF"
        ASSERT_TRUE(archive.writeChunkList());
        // Stops the test if the output is too short, since the iterators used below would then run
        // past its end. 52 is the header's 48 plus the id's 4.
        ASSERT_GE(stream.bytes.size(), size_t(52) + content.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.bytes.data()) + 48, 4), "LPXF");
        EXPECT_EQ(
            std::vector<uint8>(stream.bytes.begin() + 52, stream.bytes.begin() + 52 + long(content.size())),
            content);
        ASSERT_NE(archive.getEntry(Archive::kProgramData), nullptr);
        EXPECT_EQ(archive.getEntry(Archive::kProgramData)->size, int64(content.size()) + 4);
    }
}

TEST(PluxPresetArchive, programDataIsNotWrittenOverChunksAlreadyStored) {
    // Program data starts with a fresh header; after a "Comp" chunk it would land on it.
    auto* component = new StateComponent;
    ProgramData data;
    data.text = "program";
    FakeStream stream;
    Archive archive(&stream);
    ASSERT_TRUE(archive.writeHeader());
    ASSERT_TRUE(archive.storeComponentState(component));
    // The refusal must leave the archive usable: the list written next still describes the Comp
    // chunk, and its bytes can be restored.
    EXPECT_FALSE(archive.storeProgramData(static_cast<IPluxProgramListData*>(&data), 1, 0));
    ASSERT_TRUE(archive.writeChunkList());
    ASSERT_TRUE(archive.readChunkList());
    EXPECT_TRUE(archive.restoreComponentState(component));
    EXPECT_EQ(component->restored, "comp");
    component->release();
}

TEST(PluxPresetArchive, aShortProgramChunkIsNotRead) {
    // A "Prog" entry of 2 bytes would have its id read from the bytes after it.
    std::vector<uint8> bytes = fromHex(pluxpresetfixture::kCompContInfo);
    // Renames the second entry, which points at 52, and shrinks it to 2 bytes. It still lies
    // inside the file, so the list accepts it and the refusal has to come from the restore.
    std::memcpy(bytes.data() + 89, "Prog", 4);
    putInt64(bytes, 89 + 12, 2);
    FakeStream stream(bytes);
    Archive archive(&stream);
    ASSERT_TRUE(archive.readChunkList());
    ProgramData data;
    int32 listId = 0;
    // The null id rules out a mismatch as the reason; the chunk is refused because it cannot hold
    // the four bytes of an id.
    EXPECT_FALSE(archive.restoreProgramData(static_cast<IPluxProgramListData*>(&data), nullptr, 0));
    EXPECT_FALSE(archive.prepareRestoreProgramData(listId));
}

TEST(PluxPresetChunkStream, neverDeliversBytesOutsideItsWindow) {
    FakeStream source(std::vector<uint8>(100, 0x55));
    // Each byte equals its own position, so a value read through the window tells where in the
    // source it came from.
    for (size_t i = 0; i < 100; i++) source.bytes[i] = uint8(i);
    auto* window = new Plux::PresetChunkStream(&source, 30, 20);
    uint8 buffer[100] = {};
    int32 got = -1;
    int64 at = -1;
    // Positions count from the start of the window: 10 in the window is 30 + 10 = 40 in the
    // source.
    EXPECT_EQ(window->seek(10, 0, &at), kResultOk);
    // 100 bytes are asked for, but the window ends at 50 in the source, so the bytes 40 to 49 are
    // delivered. A short read, and the empty one after it, still answer kResultOk.
    EXPECT_EQ(window->read(buffer, 100, &got), kResultOk);
    EXPECT_EQ(got, 10);
    EXPECT_EQ(buffer[0], 40);
    EXPECT_EQ(buffer[9], 49);
    EXPECT_EQ(window->read(buffer, 100, &got), kResultOk);
    EXPECT_EQ(got, 0);

    const struct {
        int64 to;
        int32 mode;
        int64 landed;
    } seeks[] = {{-5, 0, 0},   {27, 0, 20}, {5, 0, 5},  {3, 1, 8},
                 {-100, 1, 0}, {-4, 2, 16}, {7, 2, 20}, {INT64_MAX, 2, 20}};
    // Targets are limited to 0 and 20 instead of being refused. The rows depend on their order: 3
    // in mode 1 lands on 8 because the row before left the position at 5. INT64_MAX from the end
    // must be limited without the addition overflowing.
    for (const auto& s : seeks) {
        EXPECT_EQ(window->seek(s.to, s.mode, &at), kResultOk);
        EXPECT_EQ(at, s.landed) << s.to << " " << s.mode;
        window->tell(&at);
        EXPECT_EQ(at, s.landed);
    }
    int32 written = -1;
    EXPECT_EQ(window->write(buffer, 4, &written), kNotImplemented);
    // The count is set to 0 along with the refusal, so a caller that looks at it alone does not
    // take the bytes as written.
    EXPECT_EQ(written, 0);
    void* answer = nullptr;
    EXPECT_EQ(window->queryInterface(IPluxStream::iid, &answer), kResultOk);
    // The query is answered by the source, not by the window, so whoever uses the returned pointer
    // is no longer held to the window. It carries a reference to the source, which is given back
    // next.
    EXPECT_EQ(answer, static_cast<IPluxStream*>(&source));
    source.release();
    window->release();
    // With the query's reference returned and the window gone, a count of 1 shows that the window
    // left no reference of its own on the source.
    EXPECT_EQ(source.count(), 1);
}

TEST(PluxPresetChunkStream, readsAWindowAbove2GiBWhole) {
    // 3 GiB left in the window does not fit 32 bits.
    const int64 big = int64(3) << 30;
    LongStream source(big + 100);
    auto* window = new Plux::PresetChunkStream(&source, 100, big);
    uint8 buffer[16] = {};
    int32 got = 0;
    EXPECT_EQ(window->read(buffer, 16, &got), kResultOk);
    EXPECT_EQ(got, 16);
    // The window begins at 100 in the source, and 700 modulo 256 is 188.
    EXPECT_EQ(buffer[0], uint8(100 * 7));
    int64 at = 0;
    // Three bytes before the end, the request for 16 must be cut to 3; the limit holds at a
    // position that itself needs more than 32 bits.
    window->seek(-3, 2, &at);
    EXPECT_EQ(at, big - 3);
    EXPECT_EQ(window->read(buffer, 16, &got), kResultOk);
    EXPECT_EQ(got, 3);
    window->release();
}

TEST(PluxPresetFileStream, savesAndLoadsAPresetThroughAFile) {
    // The process id keeps test runs that share the temporary directory from using the same file.
    const std::string path = ::testing::TempDir() + "/preset-" + std::to_string(getpid()) + ".pluxpreset";
    // The folder in this path does not exist, so opening fails and gives null instead of a stream.
    EXPECT_EQ(Plux::PresetFileStream::open((path + ".missing/x").c_str(), "rb"), nullptr);
    auto* component = new StateComponent;
    auto* controller = new StateController;
    IPluxStream* file = Plux::PresetFileStream::open(path.c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Archive::savePreset(file, kPresetClass, component, controller, "<x/>"));
    // The stream is released before the path is opened again, so that the second one reads a
    // finished file.
    file->release();

    file = Plux::PresetFileStream::open(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    void* answer = nullptr;
    EXPECT_EQ(file->queryInterface(FakeStream::iid, &answer), kResultOk);
    // The successful query added a reference, which is returned here; the failing query below has
    // none to return.
    static_cast<IPluxStream*>(answer)->release();
    EXPECT_EQ(file->queryInterface(IPluxEditController::iid, &answer), kNoInterface);
    // The file has the same bytes as the save into memory. This read leaves the position at the
    // end, and loadPreset below still succeeds because it starts from the beginning itself.
    EXPECT_EQ(readAll(file), asText(fromHex(pluxpresetfixture::kCompContInfo)));
    int32 written = 0;
    // The file was opened for reading, so the write has to report a failure; the load after it
    // shows that the stream is still usable.
    EXPECT_NE(file->write("x", 1, &written), kResultOk);
    EXPECT_TRUE(Archive::loadPreset(file, kPresetClass, component, controller));
    EXPECT_EQ(controller->restored, "ctrl!");
    file->release();
    component->release();
    controller->release();
    std::remove(path.c_str());
}
