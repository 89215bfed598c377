// Property replies of the X server as the window finder reads them: the input is one reply
// (header and values) laid out as the client library hands it over, its length field matching
// the bytes that really follow. Whatever count the header names, the reader takes only values
// that lie inside the reply.
#include "sequencer/win/plat/processwindows.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t header = sizeof(xcb_get_property_reply_t);
    if (size < header + 8) return 0;
    // The first eight bytes choose the type and the cap the caller asks for; the rest is the
    // reply, allocated to its exact size so that any read beyond it is seen.
    uint32_t type = 0;
    uint32_t cap = 0;
    std::memcpy(&type, data, 4);
    std::memcpy(&cap, data + 4, 4);
    cap %= 8192;
    data += 8;
    size -= 8;
    size_t words = (size - header) / 4;
    size_t bytes = header + words * 4;
    auto* reply = static_cast<xcb_get_property_reply_t*>(std::malloc(bytes));
    if (!reply) return 0;
    std::memcpy(reply, data, bytes);
    reply->length = static_cast<uint32_t>(words);
    std::vector<uint32> values = plat::detail::propertyValues32(reply, type, cap);
    if (values.size() > words || values.size() > cap) {
        std::fprintf(stderr, "%zu values read from a reply of %zu words\n", values.size(), words);
        std::abort();
    }
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t expected = 0;
        std::memcpy(&expected, reinterpret_cast<const uint8_t*>(reply) + header + i * 4, 4);
        if (values[i] != expected) {
            std::fprintf(stderr, "value %zu is not the reply's\n", i);
            std::abort();
        }
    }
    std::free(reply);
    return 0;
}
