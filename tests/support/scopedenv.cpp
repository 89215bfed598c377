/*
 * Copies a variable's old value once, at construction, so restore() can run early and again from
 * the destructor with the same result.
 */
#include "tests/support/scopedenv.h"

#include <cstdlib>

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
    // Copied before set(), since changing the environment may invalidate getenv's pointer.
    if (const char* previous = std::getenv(name)) {
        saved = previous;
        wasSet = true;
    }
    set(value);
}

ScopedEnv::~ScopedEnv() {
    restore();
}

void ScopedEnv::restore() {
    if (wasSet)
        ::setenv(name.c_str(), saved.c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

void ScopedEnv::set(const char* value) {
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}
