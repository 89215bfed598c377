// Single-instance hand-over: a Unix socket in the user's runtime folder. The first
// instance listens on it; a second start asks it whether it is ready, hands over its
// document and activation token, and ends.
//
// Owned by the platform layer's event handler. The listening side runs on the UI thread
// inside the event loop (watches); `initialize` of a second instance blocks for at most
// two seconds and touches no seam state, so it may run on any thread.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class InstanceSocket {
public:
    enum class Outcome {
        First,      // no other instance: this one listens
        HandedOver, // a ready instance took the document: end this process
        Separate,   // another instance runs but is not ready or not ours: run without the socket
    };
    // Messages to the frame window. The default sends WM_USER+44 and posts WM_USER+42.
    using SendToFrame = std::function<int64(uint32 message, uint64 wParam, int64 lParam)>;
    using PostToFrame = std::function<bool(uint32 message, uint64 wParam, int64 lParam)>;

    // `path`: the socket file; `readyAnswer`: what a ready frame answers to WM_USER+44;
    // peers of any user but `allowedUid` are refused.
    InstanceSocket(std::string path, uint32 readyAnswer, uint32 allowedUid);
    ~InstanceSocket();
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    // $XDG_RUNTIME_DIR/<program>.sock; empty without a private runtime folder (then there
    // is no single-instance rule).
    static std::string socketPath(const char* programName);

    Outcome initialize(std::u16string_view document, std::string_view activationToken);
    // The frame that answers the readiness query; until it is set the answer is "not ready".
    void setFrame(HWnd frame);
    void setFrameMessages(SendToFrame send, PostToFrame post);
    // The token the last second instance brought, for the activation it asks for.
    const std::string& activationToken() const { return token; }
    bool listening() const { return listenFd >= 0; }

private:
    struct Peer {
        int fd;
        uint32 watch;
        std::vector<unsigned char> buffer;
        size_t received;
    };
    Outcome handOver(int fd, std::u16string_view document, std::string_view activationToken);
    bool listen();
    void accept();
    void read(int fd);
    bool handle(int fd, uint32 kind, const unsigned char* payload, uint32 length);
    void drop(int fd);
    bool peerAllowed(int fd) const;

    std::string path;
    uint32 readyAnswer;
    uint32 allowedUid;
    int listenFd = -1;
    uint32 listenWatch = 0;
    HWnd frame = 0;
    SendToFrame sendToFrame;
    PostToFrame postToFrame;
    std::vector<Peer> peers;
    std::string token;
};

} // namespace plat
