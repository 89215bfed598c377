// One environment variable set (or unset) for the life of the object, then put back as it
// was: the tests that steer code through $XDG_*, $TZ or a library's own variable leave the
// process as they found it, also when an assertion ends the test early. Main thread only,
// and only while no other thread reads the environment.
#pragma once

#include <string>

class ScopedEnv {
public:
    // A null value unsets the variable.
    ScopedEnv(const char* name, const char* value);
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes the value again; restore() still brings back the one from before the first.
    void set(const char* value);
    // Puts the value from before back now (for code that must re-read it while the test runs);
    // the destructor does the same.
    void restore();

private:
    std::string name;
    std::string saved;
    bool wasSet = false;
};
