#include "tests/support/stubopener.h"

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr const char* kRunsFile = "runs";

} // namespace

StubOpener::StubOpener() : path("PATH", install()) {}

std::string StubOpener::install() {
    const char* old = std::getenv("PATH");
    const std::string rest = old && *old ? old : "/usr/bin:/bin";
    if (!folder.ok()) return rest;
    // One run is its arguments one a line and an empty line; it is written beside the record and
    // appended in one piece, so a reader never sees half a run.
    const std::string record = folder.nativeOf(kRunsFile);
    folder.makeFolder("bin");
    folder.writeFile("bin/xdg-open", "#!/bin/sh\n"
                                     "run='" +
                                         record +
                                         ".'$$\n"
                                         "{ printf '%s\\n' \"${0##*/}\" \"$@\"; printf '\\n'; } > \"$run\"\n"
                                         "cat \"$run\" >> '" +
                                         record +
                                         "'\n"
                                         "rm -f \"$run\"\n");
    installed = ::chmod(folder.nativeOf("bin/xdg-open").c_str(), 0755) == 0;
    return folder.nativeOf("bin") + ":" + rest;
}

std::vector<std::vector<std::string>> StubOpener::runs() const {
    std::vector<std::vector<std::string>> all;
    if (!folder.exists(kRunsFile)) return all;
    std::istringstream in(folder.readFile(kRunsFile));
    std::vector<std::string> run;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            run.push_back(line);
            continue;
        }
        all.push_back(run);
        run.clear();
    }
    return all;
}
