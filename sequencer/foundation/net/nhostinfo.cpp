/*
 * Collects the host name and the IPv4 addresses from the system and hands them out as C strings.
 * `getLocalHost` gathers into the containers it is given; `getAddresses` runs it on the object's
 * own members, so the returned pointers lead into those members.
 */
#include "sequencer/foundation/net/nhostinfo.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/net/nresolver.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <vector>

namespace {
FUnknown* newHostInfo() {
    // The cast selects the `IHostInfo` base, whose `FUnknown` is the one handed out.
    return static_cast<IHostInfo*>(new NHostInfo);
}

const MetaClass hostInfoRecord("", &newHostInfo, &IHostInfo::iid, &CmObject::metaClass);
} // namespace

NHostInfo::NHostInfo() : started(socketsReady()), addresses(new CmArray) {
    addresses->setOwnership(CmContainer::kOwning);
}

NHostInfo::~NHostInfo() {
    addresses->release();
}

tresult NHostInfo::queryInterface(const TUID& id, void** obj) {
    if (id == IHostInfo::iid) {
        addRef();
        *obj = static_cast<IHostInfo*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

bool NHostInfo::getLocalHost(CmArray& list, String& name) {
    char8 buffer[128] = {};
    // The last byte stays zero, so even a cut-off name is terminated.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0) return false;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return false;
    // Non-loopback interfaces first: those are the addresses a peer can reach.
    std::vector<uint32> found;
    // Pass 0 takes the non-loopback interfaces, pass 1 the loopback ones.
    for (int32 pass = 0; pass < 2; pass++)
        for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
                continue;
            const bool loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            if (loopback != (pass == 1)) continue;
            const uint32 address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
            bool known = false;
            // An address found on several interfaces is listed once, at its first place.
            for (uint32 other : found) known = known || other == address;
            if (!known) found.push_back(address);
        }
    freeifaddrs(interfaces);
    name.assign(buffer);
    list.setOwnership(CmContainer::kOwning);
    for (uint32 address : found) {
        char8 text[16];
        list.add(new CmString(formatAddress(address, text)));
    }
    return true;
}

tresult NHostInfo::getAddresses(char8** list, char8** name) {
    // `getLocalHost` only adds, so the old texts must go first. Pointers from an earlier call are
    // therefore invalid even when this call fails.
    addresses->removeAll();
    if (!started || !socketsReady() || !list || !getLocalHost(*addresses, hostName)) {
        if (list) list[0] = nullptr;
        if (name) *name = nullptr;
        return kResultFalse;
    }
    int32 n = 0;
    // Stopping at 16 puts the closing null at index 16 at the latest, the last of the caller's 17
    // slots.
    for (; n < addresses->count() && n < kMaxAddresses; n++)
        list[n] = const_cast<char8*>(static_cast<CmString*>(addresses->at(n))->getString().text8());
    list[n] = nullptr;
    if (name) *name = const_cast<char8*>(hostName.text8());
    return kResultOk;
}
