// A private jackd (dummy backend) for one test: started under a unique name, reachable
// through JACK_DEFAULT_SERVER, killed and cleaned up (its shared-memory files too) at the end.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace halyxtest {

class JackServer {
public:
    // Extra server options go before "-d dummy", backend options after it.
    // An empty name picks a unique one.
    JackServer(std::vector<std::string> serverOptions, std::vector<std::string> backendOptions,
               std::string name = {});
    ~JackServer();

    // Starts the server and waits until a client can connect; false when jackd is missing or
    // does not come up.
    bool start();
    // SIGKILL, as a crash would; the files it leaves are removed, and the destructor frees the
    // server's entry in JACK's registry.
    void kill();
    const std::string& getName() const { return name; }
    pid_t getPid() const { return pid; }

    // Whether the server named by JACK_DEFAULT_SERVER (or the default one) answers.
    static bool defaultServerAnswers();
    // Connects two ports of the default server through a client of its own, as a patchbay
    // would; false when the server or a port is missing.
    static bool connectPorts(const std::string& from, const std::string& to);
    // The full names of the ports connected to the port, through a client of its own; empty when
    // the server or the port is missing.
    static std::vector<std::string> connectionsOf(const std::string& port);

private:
    void removeFiles();

    std::string name;
    std::vector<std::string> serverOptions;
    std::vector<std::string> backendOptions;
    pid_t pid = -1;
    bool killed = false;
};

} // namespace halyxtest
