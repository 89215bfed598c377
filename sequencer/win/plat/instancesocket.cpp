/*
 * Lets the first instance of a program receive the documents of later ones through a Unix socket.
 * A starting instance connects: if one is listening, it asks whether the frame is ready, then
 * sends its activation token and document; if none is, it listens itself. The listening side runs
 * on the UI thread through event-loop watches, from accept to read to handle, which calls the
 * frame. Both ends check the other's user id before exchanging anything. Peers are looked up by
 * descriptor, since the list can change while the frame is being called.
 */
#include "sequencer/win/plat/instancesocket.h"

#include "sequencer/win/plat/atomtable.h"
#include "sequencer/win/plat/eventloop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace plat {
namespace {

// Every message: kind (uint32), payload length in bytes (uint32), payload; little endian.
enum : uint32 { kReadyQuery = 1, kActivate = 2, kOpen = 3 };
constexpr uint32 kMaxToken = 256;
constexpr uint32 kMaxDocumentUnits = 520; // what the frame reads of a handed-over path
constexpr uint32 kMaxPayload = kMaxDocumentUnits * 2;
constexpr size_t kMaxPeers = 8;
// Counts everything a connection ever sends, headers included. A full hand-over takes 8 + (8 +
// 256) + (8 + 1040) = 1320 bytes, so it fits.
constexpr size_t kMaxBytesPerPeer = 4096;
constexpr int kAnswerTimeoutMs = 2000;

void put32(std::vector<unsigned char>& out, uint32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

uint32 get32(const unsigned char* p) {
    return static_cast<uint32>(p[0]) | static_cast<uint32>(p[1]) << 8 | static_cast<uint32>(p[2]) << 16 |
           static_cast<uint32>(p[3]) << 24;
}

std::vector<unsigned char> frameOf(uint32 kind, const void* payload, uint32 length) {
    std::vector<unsigned char> out;
    put32(out, kind);
    put32(out, length);
    const auto* p = static_cast<const unsigned char*>(payload);
    out.insert(out.end(), p, p + length);
    return out;
}

bool writeAll(int fd, const std::vector<unsigned char>& data) {
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would end the
        // process. On the non-blocking accepted sockets a full buffer also counts as failure, so a
        // slow peer does not hold up the UI thread.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int64 monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads exactly `size` bytes before the deadline.
bool readAll(int fd, unsigned char* out, size_t size, int64 deadline) {
    size_t done = 0;
    while (done < size) {
        // The time left is worked out anew each round, so a peer sending one byte at a time cannot
        // stretch the total wait.
        const int64 left = deadline - monotonicMs();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::recv(fd, out + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero that the memset provides: with the 108
    // bytes Linux has, at most 107 characters. An empty path, as socketPath gives on failure, ends
    // here too.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

} // namespace

InstanceSocket::InstanceSocket(std::string path, uint32 readyAnswer, uint32 allowedUid)
    : path(std::move(path)), readyAnswer(readyAnswer), allowedUid(allowedUid) {
    // Both defaults read frame when called, so setFrame may come later; until then a send answers
    // 0 and a post answers false. They hold this, as do the watches, so the object must stay at
    // its address.
    sendToFrame = [this](uint32 message, uint64 wParam, int64 lParam) {
        return frame ? sendMessage(frame, message, wParam, lParam) : 0;
    };
    postToFrame = [this](uint32 message, uint64 wParam, int64 lParam) {
        return frame && postMessage(frame, message, wParam, lParam);
    };
}

InstanceSocket::~InstanceSocket() {
    while (!peers.empty()) drop(peers.back().fd);
    // Only the listening instance removes the socket file; one that handed over must leave the
    // first instance's socket in place.
    if (listenFd >= 0) {
        removeWatch(listenWatch);
        ::close(listenFd);
        ::unlink(path.c_str());
    }
}

std::string InstanceSocket::socketPath(const char* programName) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/' || !programName || !*programName || std::strchr(programName, '/'))
        return {};
    // Only a folder of our own that nobody else may enter keeps other users off the socket.
    struct stat st {};
    // Mode 0700 passes; 0750 leaves 050 under the mask and is refused.
    if (::stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
        return {};
    return std::string(runtime) + "/" + programName + ".sock";
}

void InstanceSocket::setFrame(HWnd hwnd) {
    frame = hwnd;
}

void InstanceSocket::setFrameMessages(SendToFrame send, PostToFrame post) {
    sendToFrame = std::move(send);
    postToFrame = std::move(post);
}

bool InstanceSocket::peerAllowed(int fd) const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, so the peer cannot claim another user id.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == allowedUid;
}

InstanceSocket::Outcome InstanceSocket::initialize(std::u16string_view document,
                                                   std::string_view activationToken) {
    sockaddr_un address;
    if (!fillAddress(path, address)) return Outcome::Separate;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return Outcome::Separate;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const Outcome outcome = handOver(fd, document, activationToken);
            ::close(fd);
            return outcome;
        }
        const int error = errno;
        ::close(fd);
        if (error == ECONNREFUSED) {
            // Nobody listens: a crashed instance left its socket. Only our own socket file
            // is removed; anything else at that path is left alone.
            struct stat st {};
            // lstat does not follow a symbolic link, so a link at the path fails the socket test
            // and stays.
            if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != allowedUid)
                return Outcome::Separate;
            ::unlink(path.c_str());
        } else if (error != ENOENT) {
            return Outcome::Separate;
        }
        if (listen()) return Outcome::First;
        if (errno != EADDRINUSE) return Outcome::Separate;
        // Another instance bound the path between our connect and bind: ask it instead.
    }
    return Outcome::Separate;
}

InstanceSocket::Outcome InstanceSocket::handOver(int fd, std::u16string_view document,
                                                 std::string_view activationToken) {
    // The document goes to no process of another user.
    if (!peerAllowed(fd)) return Outcome::Separate;
    if (!writeAll(fd, frameOf(kReadyQuery, nullptr, 0))) return Outcome::Separate;
    unsigned char answer[4];
    if (!readAll(fd, answer, sizeof answer, monotonicMs() + kAnswerTimeoutMs)) return Outcome::Separate;
    if (get32(answer) != readyAnswer) return Outcome::Separate;
    if (!activationToken.empty()) {
        // The token is cut to the most that read accepts, whereas an overlong document is refused,
        // since a cut path would name another file.
        const uint32 length = static_cast<uint32>(std::min<size_t>(activationToken.size(), kMaxToken));
        if (!writeAll(fd, frameOf(kActivate, activationToken.data(), length))) return Outcome::Separate;
    }
    if (!document.empty()) {
        if (document.size() > kMaxDocumentUnits) return Outcome::Separate;
        std::vector<unsigned char> units;
        for (char16 c : document) {
            units.push_back(static_cast<unsigned char>(c & 0xFF));
            units.push_back(static_cast<unsigned char>(c >> 8));
        }
        if (!writeAll(fd, frameOf(kOpen, units.data(), static_cast<uint32>(units.size()))))
            return Outcome::Separate;
    }
    // The listener replies only to the ready query, so this means the messages were written, not
    // that the document was opened.
    return Outcome::HandedOver;
}

bool InstanceSocket::listen() {
    sockaddr_un address;
    if (!fillAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // bind creates the socket file under the umask, so 077 denies it to group and others from the
    // first moment. The umask belongs to the whole process and is put back at once.
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // initialize looks for EADDRINUSE after a false answer, so bind's error is kept across umask
    // and close.
    const int error = errno;
    ::umask(old);
    if (bound != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        errno = error;
        return false;
    }
    listenFd = fd;
    listenWatch = addWatch(
        fd, POLLIN, [](int, uint32, void* self) { static_cast<InstanceSocket*>(self)->accept(); }, this);
    return true;
}

void InstanceSocket::accept() {
    // The listening socket does not block, so the loop takes the waiting connections and ends once
    // accept4 finds none.
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        if (!peerAllowed(fd) || peers.size() >= kMaxPeers) {
            ::close(fd);
            continue;
        }
        const uint32 watch = addWatch(
            fd, POLLIN,
            [](int peerFd, uint32, void* self) { static_cast<InstanceSocket*>(self)->read(peerFd); }, this);
        peers.push_back({fd, watch, {}, 0});
    }
}

void InstanceSocket::drop(int fd) {
    for (auto it = peers.begin(); it != peers.end(); ++it) {
        if (it->fd != fd) continue;
        // The watch goes first, so the loop does not poll a closed descriptor or one reused for
        // something else.
        removeWatch(it->watch);
        ::close(fd);
        peers.erase(it);
        return;
    }
}

void InstanceSocket::read(int fd) {
    Peer* peer = nullptr;
    for (Peer& p : peers) {
        if (p.fd == fd) peer = &p;
    }
    if (!peer) return;
    unsigned char chunk[1024];
    // One chunk per call is enough: poll reports the descriptor again while data remains. Zero
    // bytes means the peer closed, which drops it.
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0 || peer->received + static_cast<size_t>(n) > kMaxBytesPerPeer) {
        drop(fd);
        return;
    }
    peer->received += static_cast<size_t>(n);
    peer->buffer.insert(peer->buffer.end(), chunk, chunk + n);
    // A stream keeps no message borders: one read may bring half a message or several. A message
    // with length 10 stays in the buffer until 18 bytes are there.
    while (peer->buffer.size() >= 8) {
        const uint32 kind = get32(peer->buffer.data());
        const uint32 length = get32(peer->buffer.data() + 4);
        // The ready query and unknown kinds get limit 0; an odd kOpen length cannot be whole
        // UTF-16 units.
        const uint32 limit = kind == kOpen ? kMaxPayload : kind == kActivate ? kMaxToken : 0;
        if (kind < kReadyQuery || kind > kOpen || length > limit || (kind == kOpen && length % 2)) {
            drop(fd);
            return;
        }
        if (peer->buffer.size() < 8 + static_cast<size_t>(length)) return;
        std::vector<unsigned char> payload(peer->buffer.begin() + 8, peer->buffer.begin() + 8 + length);
        // Taken out before handle runs, because a nested loop may call read for this same peer and
        // would otherwise handle the message twice.
        peer->buffer.erase(peer->buffer.begin(), peer->buffer.begin() + 8 + length);
        // The frame's answer may run a nested loop that drops this peer: look it up again.
        if (!handle(fd, kind, payload.data(), length)) {
            drop(fd);
            return;
        }
        peer = nullptr;
        for (Peer& p : peers) {
            if (p.fd == fd) peer = &p;
        }
        if (!peer) return;
    }
}

bool InstanceSocket::handle(int fd, uint32 kind, const unsigned char* payload, uint32 length) {
    switch (kind) {
    case kReadyQuery: {
        // Sent, not posted, as the result is needed for the reply. The reply is a bare 4-byte
        // number without the 8-byte header, just as handOver reads it.
        const int64 answer = sendToFrame ? sendToFrame(WM_USER + 44, 0, 0) : 0;
        std::vector<unsigned char> reply;
        put32(reply, static_cast<uint32>(answer));
        return writeAll(fd, reply);
    }
    case kActivate:
        token.assign(reinterpret_cast<const char*>(payload), length);
        return true;
    case kOpen: {
        std::u16string document;
        for (uint32 i = 0; i + 1 < length; i += 2)
            document += static_cast<char16>(payload[i] | (static_cast<uint32>(payload[i + 1]) << 8));
        if (document.empty()) return true;
        const uint16 atom = globalAddAtom(document);
        if (!atom) return true;
        // A posted message leaves the atom to its receiver; if posting fails nobody would get it,
        // so it is deleted here. The peer is kept either way.
        if (!postToFrame || !postToFrame(WM_USER + 42, atom, 0)) globalDeleteAtom(atom);
        return true;
    }
    default:
        return false;
    }
}

} // namespace plat
