#include "tests/halyx/jack/jackserver.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jack/jack.h>

namespace halyxtest {

namespace {
std::atomic<int> serial{0};

void silent(const char*) {}

bool answers() {
    jack_set_error_function(silent);
    jack_set_info_function(silent);
    jack_status_t status{};
    jack_client_t* c = jack_client_open("halyx-test-probe", JackNoStartServer, &status);
    if (!c) return false;
    jack_client_close(c);
    return true;
}
} // namespace

JackServer::JackServer(std::vector<std::string> serverOptions, std::vector<std::string> backendOptions,
                       std::string fixedName)
    : name(fixedName.empty() ? "halyx-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++)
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

bool JackServer::defaultServerAnswers() {
    return answers();
}

bool JackServer::connectPorts(const std::string& from, const std::string& to) {
    jack_status_t status{};
    jack_client_t* c = jack_client_open("halyx-test-patch", JackNoStartServer, &status);
    if (!c) return false;
    const bool ok = jack_connect(c, from.c_str(), to.c_str()) == 0;
    jack_client_close(c);
    return ok;
}

std::vector<std::string> JackServer::connectionsOf(const std::string& port) {
    std::vector<std::string> names;
    jack_status_t status{};
    jack_client_t* c = jack_client_open("halyx-test-patch", JackNoStartServer, &status);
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
    // A generous client time-out: the tests share the processors with many others.
    std::vector<std::string> args = {"jackd", "-n", name, "-r", "-t", "5000"};
    args.insert(args.end(), serverOptions.begin(), serverOptions.end());
    args.insert(args.end(), {"-d", "dummy"});
    args.insert(args.end(), backendOptions.begin(), backendOptions.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The server goes with the test, even when the test dies without cleaning up.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp("jackd", argv.data());
        _exit(127);
    }
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    for (int i = 0; i < 100; ++i) {
        if (answers()) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        usleep(50000);
    }
    return false;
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
