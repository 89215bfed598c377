#include "tests/support/privatestatehome.h"

#include "tests/support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

PrivateStateHome::PrivateStateHome() {
    path = makeTempFolder("marrick-state");
    // Without a folder of its own the program still must not touch the user's: a path that
    // cannot be made keeps every journal write failing instead.
    ::setenv("XDG_STATE_HOME", path.empty() ? "/nonexistent/marrick-test-state" : path.c_str(), 1);
}

PrivateStateHome::~PrivateStateHome() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
