// The replay driver of the ordinary build: a `main` for the fuzz harnesses that feeds every
// file named on the command line, and every file inside the folders named (recursively, in name
// order), once to `LLVMFuzzerTestOneInput`, and looks for leaks after each input, as the fuzzer
// does. CTest runs it over a harness's stored corpus and its regression inputs, so every stored
// input is replayed without clang's fuzzing engine. A crash, a sanitizer report or a leak ends
// the process with an error; a run that finds no input at all fails too, so that a mistyped
// folder cannot pass silently. Folders that do not exist are only noted: the regression folder
// of a harness appears with its first regression input.
#include "tests/support/testdisplay.h"

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

bool replayFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so that a read past its end meets the sanitizer.
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), input.size());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    // Leaks are looked for after each input, as the fuzzer does, not only at exit: by then the
    // program's own caches are gone, and what a library keeps for them (or loses) with them.
    if (__lsan_do_recoverable_leak_check() != 0) {
        std::fprintf(stderr, "replay: %s leaves memory unreachable\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A harness that reads a display runs on the one CTest handed it (tests/support/testdisplay.h).
    testdisplay::takeAssignedDisplay();
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    size_t replayed = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path named(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(named, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(named, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                ok = replayFile(file) && ok;
                ++replayed;
            }
        } else if (std::filesystem::is_regular_file(named, error)) {
            ok = replayFile(named) && ok;
            ++replayed;
        } else {
            std::fprintf(stderr, "replay: %s does not exist, left out\n", argv[i]);
        }
    }
    std::fprintf(stderr, "replay: %zu inputs replayed\n", replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "replay: no input found\n");
        return 1;
    }
    return ok ? 0 : 1;
}
