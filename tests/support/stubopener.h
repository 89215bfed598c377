// A stand-in for the desktop's opener for tests that let the program open a document or an
// address the way it does for a user: a script named "xdg-open" in a temporary folder that is put
// first on PATH while the object lives (the program starts "xdg-open" through posix_spawnp, which
// looks it up there). Each run writes down its argument vector, argv[0] as the name it was started
// by, and opens nothing. Main thread only, and only while no other thread reads the environment.
#pragma once

#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <string>
#include <vector>

class StubOpener {
public:
    StubOpener();
    StubOpener(const StubOpener&) = delete;
    StubOpener& operator=(const StubOpener&) = delete;

    // False when the script could not be written; every test using it should assert this first.
    bool ok() const { return installed; }
    // The argument vectors of the runs so far, in the order they ended ({"xdg-open", address}).
    std::vector<std::vector<std::string>> runs() const;

private:
    std::string install();

    TempFolder folder{"stubopener"};
    bool installed = false;
    ScopedEnv path;
};
