// A receiver of narrow text for the calls that hand text back through `IStringResult`. It lives
// on the stack, so it counts no references. `text` starts as `initial`, so a test can tell "not
// called" from "called with empty text".
#pragma once

#include "sequencer/base/strings/istring.h"

#include <string>

class TextReceiver : public IStringResult {
public:
    explicit TextReceiver(const char* initial = "") : text(initial) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void setText(const char8* value) override { text = value ? value : ""; }

    std::string text;
};
