// A fresh scheme installed as the default scheme for the life of a test (the size expressions'
// "scheme." metrics and the skin's colour names read it); the default goes back to none after.
// Main thread.
#pragma once

#include "sequencer/ui/graphics/colors/uscheme.h"

class ScopedDefaultScheme {
public:
    ScopedDefaultScheme() : scheme(new UScheme) { UScheme::setDefaultScheme(scheme); }
    ~ScopedDefaultScheme() {
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
    ScopedDefaultScheme(const ScopedDefaultScheme&) = delete;
    ScopedDefaultScheme& operator=(const ScopedDefaultScheme&) = delete;

    UScheme& get() const { return *scheme; }

private:
    UScheme* scheme;
};
