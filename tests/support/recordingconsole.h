// `RecordingConsole`: a console that keeps everything that reaches `write`, in order, and reads
// nothing. Thread of the writes.
#pragma once

#include "sequencer/foundation/console/fconsole.h"

#include <string>

class RecordingConsole : public FConsole {
public:
    int32 write(const char16* text) override {
        written += text;
        ++writes;
        return static_cast<int32>(std::u16string(text).size());
    }
    char16 readChar() override { return 0; }

    std::u16string written;
    // How many times write was called.
    int32 writes = 0;
};
