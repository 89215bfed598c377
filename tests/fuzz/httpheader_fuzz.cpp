// The HTTP client's header reader (`HttpHeaderReader`), as a server's response brings it: the
// bytes are fed as a connection delivers them, going on after every event the client may pass
// over, until the block ends, the connection ends or a bound is passed. The reader must never
// keep more than its bounds allow, and whatever it reports must be consistent.
#include "sequencer/foundation/net/httpheaderreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HttpHeaderReader reader;
    const auto* bytes = reinterpret_cast<const char8*>(data);
    int32 left = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32>(size);
    HttpHeaderReader::Event event = HttpHeaderReader::kNeedMore;
    while (left > 0) {
        int32 used = 0;
        event = reader.addBytes(bytes, left, used);
        if (used <= 0 || used > left) __builtin_trap();
        bytes += used;
        left -= used;
        if (event == HttpHeaderReader::kEndOfBlock || event == HttpHeaderReader::kTooLarge) break;
        if (event == HttpHeaderReader::kRedirect && reader.getLocation().empty()) __builtin_trap();
    }
    if (left == 0 && event != HttpHeaderReader::kEndOfBlock && event != HttpHeaderReader::kTooLarge)
        event = reader.endOfInput();
    if (reader.getResponseText().size() > size_t(HttpHeaderReader::kMaxBlockSize) + 1) __builtin_trap();
    if (reader.getContentLength() < 0) __builtin_trap();
    if (event == HttpHeaderReader::kTooLarge && !reader.isTooLarge()) __builtin_trap();
    return 0;
}
