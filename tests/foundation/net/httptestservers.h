// Servers for the HTTP client's tests, all on loopback addresses with ports the system picks:
// `CannedHttpServer` answers each connection with bytes the test chooses (and can relay the rest
// of a connection to another port, as a CONNECT proxy does); `ServerTool` runs an outside server
// program (python3's http.server, openssl s_server) and reads its port from its output.
//
// Every wait is bounded by a deadline. A server stops when its object goes away.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CannedHttpServer {
public:
    struct Reply {
        std::string bytes;  // sent as they are; empty: the connection is closed at once
        int tunnelPort = 0; // > 0: afterwards the connection is relayed to 127.0.0.1:tunnelPort
    };
    // index counts the connections from 0; request is the received header block.
    using Responder = std::function<Reply(int index, const std::string& request)>;

    CannedHttpServer(const char* address, Responder responder);
    // A server that always sends reply.
    CannedHttpServer(const char* address, const std::string& reply);
    ~CannedHttpServer();
    CannedHttpServer(const CannedHttpServer&) = delete;
    CannedHttpServer& operator=(const CannedHttpServer&) = delete;

    bool ok() const { return listener >= 0; }
    int port() const { return boundPort; }
    const std::string& address() const { return boundAddress; }
    // "http://address:port".
    std::string base() const;
    std::vector<std::string> requests() const;
    int connections() const { return accepted.load(); }

private:
    void run();
    void serve(int connection);

    Responder responder;
    std::string boundAddress;
    int listener = -1;
    int wake[2] = {-1, -1};
    int boundPort = 0;
    std::atomic<int> accepted{0};
    mutable std::mutex lock;
    std::vector<std::string> received;
    std::thread thread;
};

// The header line "name: value" of a received request, "" when it has none (name in any case).
std::string requestHeader(const std::string& request, const std::string& name);

class ServerTool {
public:
    // Starts argv in folder and reads its output until a line holds marker followed by the port
    // number (within 20 s).
    ServerTool(const std::vector<std::string>& argv, const std::string& folder, const std::string& marker);
    ~ServerTool();
    ServerTool(const ServerTool&) = delete;
    ServerTool& operator=(const ServerTool&) = delete;

    bool ok() const { return boundPort > 0; }
    int port() const { return boundPort; }
    // Everything read from the program so far.
    const std::string& output() const { return seen; }

private:
    int pid = -1;
    int input = -1;
    int out = -1;
    int boundPort = 0;
    std::string seen;
};
