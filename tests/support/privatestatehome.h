#pragma once

#include <string>

// Points $XDG_STATE_HOME at a fresh folder of the test program's own for as long as the object
// lives, and removes the folder afterwards. A test program that starts the multitrack device
// defines one at namespace scope, so that no test reads, repairs or rewrites the user's own
// journal of take files.
class PrivateStateHome {
public:
    PrivateStateHome();
    ~PrivateStateHome();
    PrivateStateHome(const PrivateStateHome&) = delete;
    PrivateStateHome& operator=(const PrivateStateHome&) = delete;

    const std::string& folder() const { return path; }

private:
    std::string path;
};
