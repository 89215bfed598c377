#include "tests/halyx/jack/jackserver.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jack/jack.h>

namespace halyxtest {

namespace {
std::atomic<int> serial{0};

// What jackd says when JACK's registry of running servers is full.
constexpr const char* kRegistryFull = "Too many servers already active";
// The file of JACK's registry, which names each server as "jack-<uid>:<name>:".
constexpr const char* kRegistryFile = "/dev/shm/jack-shm-registry";
// The first part of the names the constructor picks; the test process's id follows it.
constexpr const char* kNamePrefix = "halyx-test-";

void silent(const char*) {}

// Whether the server of that name answers a client.
bool answers(const std::string& server) {
    jack_set_error_function(silent);
    jack_set_info_function(silent);
    const std::string client = ownClientName("halyx-test-probe");
    jack_status_t status{};
    jack_client_t* c = jack_client_open(client.c_str(), jack_options_t(JackNoStartServer | JackServerName),
                                        &status, server.c_str());
    if (!c) return false;
    jack_client_close(c);
    return true;
}

// Everything the file holds.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    for (off_t at = 0; (n = pread(fd, buffer, sizeof(buffer), at)) > 0; at += n)
        text.append(buffer, size_t(n));
    return text;
}
} // namespace

JackServer::JackServer(std::vector<std::string> serverOptions, std::vector<std::string> backendOptions,
                       std::string fixedName)
    : name(fixedName.empty() ? kNamePrefix + std::to_string(getpid()) + "-" + std::to_string(serial++)
                             : std::move(fixedName)),
      serverOptions(std::move(serverOptions)), backendOptions(std::move(backendOptions)) {}

JackServer::~JackServer() {
    // A killed server keeps its entry in JACK's server registry, which holds eight names per
    // machine: once it is full no server starts any more. A server started under the same name
    // takes the dead entry over and, ended cleanly, gives it back.
    if (killed && pid <= 0) start();
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        // A server that hangs in its own shutdown (a client died under it) is killed after a
        // generous while, so that a test's clean-up always ends.
        pid_t ended = 0;
        for (int i = 0; i < 400 && (ended = waitpid(pid, nullptr, WNOHANG)) == 0; ++i) usleep(50000);
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    removeFiles();
}

jack_client_t* JackServer::openClient(const char* clientName) {
    jack_set_error_function(silent);
    jack_set_info_function(silent);
    jack_status_t status{};
    jack_client_t* c = jack_client_open(clientName, JackNoStartServer, &status);
    // A starting server's hand-shake error (not a missing server's) passes.
    for (int attempt = 0; !c && (status & JackServerError) && !(status & JackServerFailed) && attempt < 25;
         ++attempt) {
        usleep(200000);
        c = jack_client_open(clientName, JackNoStartServer, &status);
    }
    return c;
}

bool JackServer::defaultServerAnswers() {
    jack_client_t* c = openClient(ownClientName("halyx-test-probe").c_str());
    if (!c) return false;
    jack_client_close(c);
    return true;
}

bool JackServer::connectPorts(const std::string& from, const std::string& to) {
    jack_client_t* c = openClient(ownClientName("halyx-test-patch").c_str());
    if (!c) return false;
    const bool ok = jack_connect(c, from.c_str(), to.c_str()) == 0;
    jack_client_close(c);
    return ok;
}

std::vector<std::string> JackServer::connectionsOf(const std::string& port) {
    std::vector<std::string> names;
    jack_client_t* c = openClient(ownClientName("halyx-test-patch").c_str());
    if (!c) return names;
    if (jack_port_t* p = jack_port_by_name(c, port.c_str())) {
        if (const char** list = jack_port_get_all_connections(c, p)) {
            for (const char** other = list; *other; ++other) names.emplace_back(*other);
            jack_free(list);
        }
    }
    jack_client_close(c);
    return names;
}

bool JackServer::start() {
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    // JACK's registry holds eight running servers per machine. When test cases beside this one
    // hold every place, jackd gives up at once; a place comes free when one of them ends, so the
    // server is started again until then, for a generous while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRegistryWaitSeconds);
    bool reclaimed = false;
    for (;;) {
        switch (launch()) {
        case Launch::kAnswers:
            return true;
        case Launch::kFailed:
            return false;
        case Launch::kRegistryFull:
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!reclaimed) reclaimEntriesOfEndedTests();
            reclaimed = true;
            // Apart from the other waiting cases' tries.
            usleep(useconds_t(100000 + 50000 * (getpid() % 8)));
            break;
        }
    }
}

JackServer::Launch JackServer::launch() {
    // A generous client time-out: the tests share the processors with many others.
    std::vector<std::string> args = {"jackd", "-n", name, "-r", "-t", "5000"};
    args.insert(args.end(), serverOptions.begin(), serverOptions.end());
    args.insert(args.end(), {"-d", "dummy"});
    args.insert(args.end(), backendOptions.begin(), backendOptions.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // jackd's messages go to an unnamed file, read when the server ends before it answers.
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && folder[0] ? folder : "/tmp") + "/halyx-jackd-XXXXXX";
    const int log = mkostemp(pattern.data(), O_CLOEXEC);
    if (log >= 0) unlink(pattern.c_str());
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        if (log >= 0) close(log);
        return Launch::kFailed;
    }
    if (pid == 0) {
        // The server goes with the test, even when the test dies without cleaning up.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        const int out = log >= 0 ? log : open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(out, 2);
        execvp("jackd", argv.data());
        _exit(127);
    }
    // On a loaded machine a server can take many seconds to come up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerWaitSeconds);
    Launch result = Launch::kFailed;
    for (;;) {
        if (answers(name)) {
            result = Launch::kAnswers;
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            const bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
            if (!missing && log >= 0 && readAll(log).find(kRegistryFull) != std::string::npos)
                result = Launch::kRegistryFull;
            break;
        }
        // A server that never answers is left running: the destructor ends it.
        if (std::chrono::steady_clock::now() > deadline) break;
        usleep(50000);
    }
    if (log >= 0) close(log);
    return result;
}

void JackServer::reclaimEntriesOfEndedTests() {
    std::ifstream file(kRegistryFile, std::ios::binary);
    const std::string registry((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string head = "jack-" + std::to_string(getuid()) + ":";
    const std::string prefix = kNamePrefix;
    for (size_t at = registry.find(head + prefix); at != std::string::npos;
         at = registry.find(head + prefix, at + 1)) {
        const size_t begin = at + head.size();
        const size_t end = registry.find(':', begin);
        if (end == std::string::npos || end - begin > 64) continue;
        const std::string server = registry.substr(begin, end - begin);
        // Only a name whose test process is gone: a running test may be about to start its
        // killed server again under the name.
        const pid_t owner = pid_t(std::atol(server.c_str() + prefix.size()));
        if (owner <= 0 || owner == getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        // Started under the dead server's name, a server takes its entry over; ended cleanly (by
        // the destructor), it gives the entry back.
        JackServer stale({}, {"-r", "48000", "-p", "256"}, server);
        stale.launch();
    }
}

void JackServer::kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    killed = true;
    removeFiles();
}

void JackServer::removeFiles() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/shm", ec)) {
        const std::string file = entry.path().filename().string();
        if (file.find(name) != std::string::npos) fs::remove_all(entry.path(), ec);
    }
}

} // namespace halyxtest
