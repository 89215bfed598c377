// Announcement and bye datagrams of the network messenger (`parseNetDatagram`), as any host on
// the network may send them. Each input is tried twice: as it came (it must be refused, having
// no valid tag), and as the payload of a datagram that carries a valid trailer, so that the text
// parser behind the authentication is reached. An accepted datagram is built again from its
// fields and must parse to the same fields.
#include "sequencer/foundation/net/nmessage.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/messengerfuzz.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NMessageAuth& auth = fuzz::messengerAuth();
    const int64 now = NMessageAuth::now();
    NDatagramFields fields;
    const char8* reason = nullptr;
    if (parseNetDatagram(data, size, auth, now, fields, reason))
        fuzz::fail("a datagram without a valid tag was taken");

    std::vector<uint8> signedData(data, data + std::min<size_t>(size, kNetMaxDatagram));
    if (!auth.appendTrailer(signedData, NMessageAuth::kDatagram, now)) fuzz::fail("no trailer made");
    if (!parseNetDatagram(signedData.data(), signedData.size(), auth, now, fields, reason)) return 0;
    if (fields.port < 1 || fields.port > 65535) fuzz::fail("port out of range taken");
    if (fields.addresses.size() > static_cast<size_t>(kNetMaxAddresses)) fuzz::fail("too many addresses");
    // Replaying the same datagram is refused.
    NDatagramFields again;
    if (parseNetDatagram(signedData.data(), signedData.size(), auth, now, again, reason))
        fuzz::fail("a replayed datagram was taken");

    std::vector<uint8> rebuilt;
    if (buildNetDatagram(fields, auth, rebuilt)) {
        if (rebuilt.size() > static_cast<size_t>(kNetMaxDatagram)) fuzz::fail("built datagram too long");
        if (!parseNetDatagram(rebuilt.data(), rebuilt.size(), auth, now, again, reason))
            fuzz::fail("a built datagram was refused");
        if (again.bye != fields.bye || again.port != fields.port || again.host != fields.host)
            fuzz::fail("fields changed on the way");
    }
    return 0;
}
