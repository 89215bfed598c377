/*
 * Holds port numbers by position and carries them through an attribute set. The count and the
 * entries are independent: reading and writing an entry checks only the 256 slots, while storing
 * and restoring go by the count. Raising the count therefore exposes whatever those slots already
 * hold.
 */
#include "sequencer/mixer/engine/routing/vportmap.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <cstdint>

CMOBJECT_REGISTER(VPortMap, CmObject, 0)

namespace {} // namespace

VPortMap::VPortMap() {
    ports[0] = 0;
    ports[1] = 1;
}

int32 VPortMap::getPort(int32 position) const {
    return position >= 0 && position < kMaxPorts ? ports[position] : 0;
}

void VPortMap::setNumPorts(int32 count) {
    numPorts = count < 0 ? 0 : (count > kMaxPorts ? kMaxPorts : count);
}

void VPortMap::setPort(int32 position, int32 port) {
    if (position >= 0 && position < kMaxPorts) ports[position] = port;
}

bool VPortMap::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kNumPortsKey, numPorts);
    for (int32 i = 0; i < numPorts && i < kMaxPorts; ++i) attributes.addToIntList(kPortsKey, ports[i]);
    return true;
}

bool VPortMap::restoreAttributes(FAttributes& attributes) {
    // The count is cleared first, so both early returns leave an empty map and still report
    // success.
    numPorts = 0;
    int64 stored = 0;
    if (!attributes.getInt(kNumPortsKey, stored)) return true;
    // Only a count the map can hold is taken (a negative one would claim entries that are not
    // there); the list is read no further than the count.
    if (stored < 1 || stored > kMaxPorts) return true;
    numPorts = int32(stored);
    attributes.rewindList(kPortsKey);
    bool listLeft = true;
    for (int32 i = 0; i < numPorts; ++i) {
        // The index goes in first as the fallback: a count of 4 with the list 5, 9 gives 5, 9, 2,
        // 3.
        ports[i] = i;
        int64 port = 0;
        if (listLeft && attributes.getNextFromIntList(kPortsKey, port))
            ports[i] = port < INT32_MIN ? INT32_MIN : (port > INT32_MAX ? INT32_MAX : int32(port));
        else
            listLeft = false;
    }
    return true;
}
