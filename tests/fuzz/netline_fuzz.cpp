// Lines of a text protocol as a peer sends them (`NStream::readLine` over a connection): each line
// is the bytes up to a line feed (without a carriage return right before it) or a NUL, a last
// line without an end still counts, the end of the connection then gives -1, and a line longer
// than NStream::kMaxLineLength fails the read instead of growing.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/net/nsocket.h"
#include "sequencer/foundation/net/nstream.h"
#include "tests/fuzz/fuzzsupport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The results readLine must give for bytes, up to and including the first -1.
std::vector<std::pair<int32, std::string>> expectedLines(const std::string& bytes) {
    std::vector<std::pair<int32, std::string>> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\n' || c == '\0') {
            if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
            lines.emplace_back(static_cast<int32>(line.size()), line);
            line.clear();
            continue;
        }
        if (static_cast<int32>(line.size()) >= NStream::kMaxLineLength) {
            lines.emplace_back(-1, "");
            return lines;
        }
        line.push_back(c);
    }
    if (!line.empty()) lines.emplace_back(static_cast<int32>(line.size()), line);
    lines.emplace_back(-1, "");
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Somewhat more than one longest line, so that the bound is reached.
    if (size > static_cast<size_t>(NStream::kMaxLineLength) * 2) return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The peer writes everything, then ends the connection; a reader that stops early closes its
    // end, which ends the writes too.
    std::thread peer([&] {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = send(ends[1], data + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(ends[1]);
    });
    auto* stream = new NStream(new NSocket(ends[0]));
    for (const auto& [length, text] : expectedLines(bytes)) {
        String line;
        if (stream->readLine(line) != length) fuzz::fail("readLine gave another length");
        if (length >= 0 && std::string(line.text8(), static_cast<size_t>(line.length())) != text)
            fuzz::fail("readLine gave another text");
    }
    if (stream->getByteCount() > static_cast<int64>(size)) fuzz::fail("more bytes counted than sent");
    stream->release();
    peer.join();
    return 0;
}
