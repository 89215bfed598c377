// A private jackd (dummy backend) for one test: started under a unique name, reachable
// through JACK_DEFAULT_SERVER, killed and cleaned up (its shared-memory files too) at the end.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

// libjack's client handle (jack_client_t), so that this header needs no JACK headers.
struct _jack_client;

namespace halyxtest {

// A JACK client name of this process alone: base followed by the process id. libjack keeps each
// client's notification socket in one folder for the whole machine, named after the client but not
// after its server, so clients of one name opened at the same moment by test cases running side by
// side, each on a server of its own, take each other's sockets: an open then fails, or a client
// hears another server's notifications and never its own server's shutdown. Every client a test
// opens takes such a name.
inline std::string ownClientName(const std::string& base) {
    return base + "-" + std::to_string(getpid());
}

class JackServer {
public:
    // Extra server options go before "-d dummy", backend options after it.
    // An empty name picks a unique one.
    JackServer(std::vector<std::string> serverOptions, std::vector<std::string> backendOptions,
               std::string name = {});
    ~JackServer();

    // Starts the server and waits until a client can connect; false when jackd is missing or
    // does not come up. While the servers of other test cases fill JACK's registry (eight per
    // machine), it waits for a free place.
    bool start();
    // SIGKILL, as a crash would; the files it leaves are removed, and the destructor frees the
    // server's entry in JACK's registry.
    void kill();
    const std::string& getName() const { return name; }
    pid_t getPid() const { return pid; }

    // Opens a client of the server named by JACK_DEFAULT_SERVER (or of the default one), never
    // starting a server; null when none answers. A server that is just starting may fail the
    // hand-shake (a server error, not a missing server): the open is tried again for a few
    // seconds then, as the driver does.
    static _jack_client* openClient(const char* clientName);
    // Whether the server named by JACK_DEFAULT_SERVER (or the default one) answers.
    static bool defaultServerAnswers();
    // Connects two ports of the default server through a client of its own, as a patchbay
    // would; false when the server or a port is missing.
    static bool connectPorts(const std::string& from, const std::string& to);
    // The full names of the ports connected to the port, through a client of its own; empty when
    // the server or the port is missing.
    static std::vector<std::string> connectionsOf(const std::string& port);

private:
    enum class Launch { kAnswers, kRegistryFull, kFailed };
    // How long start waits for a place in the registry, and for one started server to answer.
    static constexpr int kRegistryWaitSeconds = 300;
    static constexpr int kAnswerWaitSeconds = 60;

    // One jackd: it answers, it ended because the registry was full, or it failed otherwise.
    Launch launch();
    // Frees the registry's entries of servers whose test process ended without giving them back
    // (it crashed after killing its server): nobody else ever starts a server under their names.
    static void reclaimEntriesOfEndedTests();
    void removeFiles();

    std::string name;
    std::vector<std::string> serverOptions;
    std::vector<std::string> backendOptions;
    pid_t pid = -1;
    bool killed = false;
};

} // namespace halyxtest
