// The stored port map (`VPortMap::restoreAttributes`): an attribute tree read in its binary form,
// or a tree built straight from the input (a count of any size and a list of any length, or list
// entries of the wrong kind).
//
// Properties: a restored map holds 0 to 256 positions, each the stored entry or its own index when
// the list ran out; nothing is read or allocated by the stored count; storing and restoring again
// gives the same map, and a clone copies every entry.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/engine/routing/vportmap.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstring>

namespace {

void check(VPortMap& map) {
    const int32 count = map.getNumPorts();
    if (count < 0 || count > VPortMap::kMaxPorts) fuzz::fail("a count outside 0..256");
    if (map.getPort(-1) != 0 || map.getPort(VPortMap::kMaxPorts) != 0) fuzz::fail("a port outside the map");

    auto* tree = new FAttributes;
    map.storeAttributes(*tree);
    if (tree->getListCount("Ports") != (count > 0 ? count : 0))
        fuzz::fail("the stored list differs from the count");
    auto* back = new VPortMap;
    back->restoreAttributes(*tree);
    if (back->getNumPorts() != count) fuzz::fail("the count changed on the way back");
    for (int32 i = 0; i < count; ++i)
        if (back->getPort(i) != map.getPort(i)) fuzz::fail("a port changed on the way back");
    tree->release();
    back->release();

    auto* copy = static_cast<VPortMap*>(map.clone());
    if (copy->getNumPorts() != count) fuzz::fail("the clone's count differs");
    for (int32 i = 0; i < VPortMap::kMaxPorts; ++i)
        if (copy->getPort(i) != map.getPort(i)) fuzz::fail("the clone's entries differ");
    copy->release();
}

// Each restored position holds its list entry or, past the list, its own index.
void checkAgainst(VPortMap& map, const int64* entries, int32 entryCount) {
    for (int32 i = 0; i < map.getNumPorts(); ++i) {
        const int64 expected = i < entryCount ? entries[i] : i;
        if (i < entryCount && (expected < INT32_MIN || expected > INT32_MAX)) continue;
        if (map.getPort(i) != expected) fuzz::fail("a position holds neither its entry nor its index");
    }
}

} // namespace

// The first byte's bit 0 chooses the form: clear, an attribute tree in its binary form (bit 1 the
// byte order); set, "NumPorts" from the next eight bytes and the rest as list entries of four
// bytes (bit 1: the entries stored as texts instead, bit 2: no count at all).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    auto* map = new VPortMap;
    if ((choice & 1) == 0) {
        FMemoryStream input;
        input.setByteOrder((choice & 2) ? 1 : 0);
        fuzz::fill(input, data, size);
        auto* tree = new FAttributes;
        {
            CmBinaryArchive reader(&input, false);
            if (tree->load(reader)) map->restoreAttributes(*tree);
        }
        tree->release();
        check(*map);
        map->release();
        return 0;
    }
    int64 count = 0;
    if (size >= sizeof count) {
        std::memcpy(&count, data, sizeof count);
        data += sizeof count;
        size -= sizeof count;
    }
    auto* tree = new FAttributes;
    if ((choice & 4) == 0) tree->setInt("NumPorts", count);
    // At most the whole map's worth of entries and one more: enough to run past any count.
    constexpr int32 kMaxEntries = VPortMap::kMaxPorts + 1;
    int64 entries[kMaxEntries];
    int32 entryCount = 0;
    for (; entryCount < kMaxEntries && size >= 4; ++entryCount, data += 4, size -= 4) {
        int32 entry = 0;
        std::memcpy(&entry, data, sizeof entry);
        entries[entryCount] = entry;
        if (choice & 2)
            tree->addToStringList("Ports", "7");
        else
            tree->addToIntList("Ports", entry);
    }
    map->restoreAttributes(*tree);
    tree->release();
    if ((choice & 4) && map->getNumPorts() != 0) fuzz::fail("a map without a stored count is not empty");
    if ((count < 1 || count > VPortMap::kMaxPorts) && map->getNumPorts() != 0)
        if ((choice & 4) == 0) fuzz::fail("a count outside 1..256 was taken");
    // Entries of another kind are no ports: every position keeps its index.
    checkAgainst(*map, entries, (choice & 2) ? 0 : entryCount);
    check(*map);
    map->release();
    return 0;
}
