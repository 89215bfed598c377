/*
 * Runs small servers that the HTTP tests talk to. The canned server has one thread that accepts a
 * connection, reads the header block, records it, asks the test's responder for an answer and then
 * either ends the connection or relays it to another port. A pipe wakes that thread from each of
 * its polls when the object is destroyed. The tool server starts an outside program, collects its
 * output until a port number appears after a marker, and ends the program in its destructor. Both
 * leave their ok state false when setup fails, so a test has to check it before using the port.
 */
#include "tests/foundation/net/httptestservers.h"

#include "tests/support/outsidetool.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace {

// Applies separately to reading one request, one relay, a tool's start and a tool's end.
constexpr int kDeadlineMs = 20000;
// Ends the reading of a request whose blank line never comes. It is tested before each read, so
// the text can go over it by less than one 4096 byte buffer.
constexpr size_t kMaxRequest = 256 * 1024;

// Taken from the steady clock, so a change of the system time cannot shorten or stretch a
// deadline.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a closed
// connection into an error instead of a SIGPIPE that would end the test program; the rest of the
// bytes is then dropped.
void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// Copies bytes both ways until either side ends, the deadline passes or stop is signalled.
void relay(int a, int b, int stop) {
    const long long deadline = nowMs() + kDeadlineMs;
    char buffer[16384];
    while (nowMs() < deadline) {
        // Polls for 100 ms at a time so that the deadline is looked at even when neither side
        // sends.
        pollfd fds[3] = {{a, POLLIN, 0}, {b, POLLIN, 0}, {stop, POLLIN, 0}};
        if (::poll(fds, 3, 100) < 0) return;
        if (fds[2].revents) return;
        for (int i = 0; i < 2; i++) {
            // Also nonzero for a hang-up or an error, which the recv below then reports as 0 or
            // less.
            if (!fds[i].revents) continue;
            ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            sendAll(i == 0 ? b : a, std::string(buffer, size_t(n)));
        }
    }
}

} // namespace

// listener is set only after every call has succeeded, so an early return leaves ok() false and no
// thread running.
CannedHttpServer::CannedHttpServer(const char* address, Responder answer)
    : responder(std::move(answer)), boundAddress(address) {
    if (::pipe2(wake, O_CLOEXEC) != 0) return;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = 0;
    socklen_t length = sizeof where;
    if (::inet_pton(AF_INET, address, &where.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        ::close(fd);
        // The destructor closes listener, which is still -1 here, so the local descriptor has to
        // be closed on the spot.
        return;
    }
    boundPort = ntohs(where.sin_port);
    // Must be set before the thread starts, because run() polls it at once.
    listener = fd;
    thread = std::thread([this] { run(); });
}

// The lambda keeps its own copy of reply, so the caller's string may go away.
CannedHttpServer::CannedHttpServer(const char* address, const std::string& reply)
    : CannedHttpServer(address, [reply](int, const std::string&) {
          return Reply{reply, 0};
      }) {}

// The byte is never read, so the pipe stays readable and stops whichever poll the thread reaches
// next, in run, serve or relay. The descriptors are closed only after the join, when the thread
// can no longer use them.
CannedHttpServer::~CannedHttpServer() {
    if (wake[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wake[1], &c, 1);
    }
    if (thread.joinable()) thread.join();
    if (listener >= 0) ::close(listener);
    for (int fd : wake)
        if (fd >= 0) ::close(fd);
}

std::string CannedHttpServer::base() const {
    return "http://" + boundAddress + ":" + std::to_string(boundPort);
}

std::vector<std::string> CannedHttpServer::requests() const {
    // The server thread may be adding a request at this moment, so the list is copied under the
    // lock.
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

// Serves one connection at a time; while one is being relayed, the next waits in the listen
// backlog.
void CannedHttpServer::run() {
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) return;
        if (fds[1].revents) return;
        if (!fds[0].revents) continue;
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        serve(connection);
        ::close(connection);
    }
}

void CannedHttpServer::serve(int connection) {
    // Read before the increment below, so the first connection has index 0.
    const int index = accepted.load();
    std::string request;
    const long long deadline = nowMs() + kDeadlineMs;
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest &&
           nowMs() < deadline) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 2, 100) < 0 || fds[1].revents) break;
        if (!fds[0].revents) continue;
        char buffer[4096];
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
    }
    {
        // Recorded even when the request is incomplete, and before the answer goes out: a client
        // that has its reply can already find its request in requests().
        std::lock_guard<std::mutex> guard(lock);
        received.push_back(request);
    }
    // Called without the lock held, so a responder may itself call requests().
    Reply reply = responder(index, request);
    // Counted before the bytes are sent, so connections() includes a connection as soon as its
    // client sees the answer.
    accepted++;
    sendAll(connection, reply.bytes);
    if (reply.tunnelPort <= 0) {
        ::shutdown(connection, SHUT_WR);
        return;
    }
    int target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(reply.tunnelPort));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If the connect fails, nothing is relayed and the client just sees the connection end.
    if (target >= 0 && ::connect(target, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0)
        relay(connection, target, wake[0]);
    if (target >= 0) ::close(target);
}

// The name must be followed directly by the colon, so "Host" does not match "Hostname: x". The
// first match wins, and the spaces before its value are skipped.
std::string requestHeader(const std::string& request, const std::string& name) {
    size_t start = 0;
    while (start < request.size()) {
        size_t end = request.find("\r\n", start);
        if (end == std::string::npos) end = request.size();
        std::string line = request.substr(start, end - start);
        if (line.size() > name.size() && line[name.size()] == ':') {
            bool same = true;
            for (size_t i = 0; i < name.size() && same; i++)
                same = std::tolower(static_cast<unsigned char>(line[i])) ==
                       std::tolower(static_cast<unsigned char>(name[i]));
            if (same) {
                size_t value = name.size() + 1;
                while (value < line.size() && line[value] == ' ') value++;
                return line.substr(value);
            }
        }
        // After a last line without CRLF this goes past the end of the text, which ends the loop.
        start = end + 2;
    }
    return std::string();
}

ServerTool::ServerTool(const std::vector<std::string>& argv, const std::string& folder,
                       const std::string& marker) {
    StartedTool started;
    // When the program cannot be started, pid stays -1 and the destructor has nothing to end.
    if (!startTool(argv, started, true, folder.c_str())) return;
    pid = started.pid;
    input = started.input;
    out = started.output;
    const long long deadline = nowMs() + kDeadlineMs;
    while (nowMs() < deadline) {
        size_t at = seen.find(marker);
        if (at != std::string::npos) {
            size_t digits = at + marker.size();
            size_t end = digits;
            while (end < seen.size() && std::isdigit(static_cast<unsigned char>(seen[end]))) end++;
            if (end > digits && end < seen.size()) {
                boundPort = std::atoi(seen.substr(digits, end - digits).c_str());
                return;
            }
        }
        pollfd fds{out, POLLIN, 0};
        if (::poll(&fds, 1, 100) < 0) return;
        if (!fds.revents) continue;
        char buffer[1024];
        ssize_t n = ::read(out, buffer, sizeof buffer);
        // The program closed its output before naming a port: ok() stays false, and output() holds
        // what it said.
        if (n <= 0) return;
        seen.append(buffer, size_t(n));
    }
}

ServerTool::~ServerTool() {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        const long long deadline = nowMs() + kDeadlineMs;
        int status = 0;
        // 0 means the program is still running. It gets 20 s after SIGTERM and then SIGKILL;
        // either way it is waited for, so no zombie stays behind.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (nowMs() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            ::usleep(10000);
        }
    }
    if (input >= 0) ::close(input);
    if (out >= 0) ::close(out);
}
