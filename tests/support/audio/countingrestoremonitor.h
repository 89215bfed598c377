// `CountingRestoreMonitor`: a restore monitor that counts the files restored, keeps the last text
// shown and reports a cancel once the test sets `cancelled`. Main thread.
#pragma once

#include "sequencer/audio/files/irestoremonitor.h"
#include "sequencer/base/strings/fstring.h"

class CountingRestoreMonitor : public IRestoreMonitor {
public:
    void advance() override { ++steps; }
    bool isCancelled() const override { return cancelled; }
    void setText(const ConstString& text) override { lastText = String(text); }

    int steps = 0;
    bool cancelled = false;
    String lastText;
};
