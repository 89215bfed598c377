// Collects the diagnostic log's lines while it lives, so a test can check that a refusal was
// logged (and what was not). Lines may come from any thread.
#pragma once

#include "sequencer/base/objects/diaglog.h"

#include <mutex>
#include <string>
#include <vector>

class DiagLogCapture {
public:
    DiagLogCapture() { setDiagLogSink(&DiagLogCapture::receive, this); }
    ~DiagLogCapture() { setDiagLogSink(nullptr, nullptr); }
    DiagLogCapture(const DiagLogCapture&) = delete;
    DiagLogCapture& operator=(const DiagLogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> guard(lock);
        return collected;
    }
    // The number of lines that hold part.
    size_t count(const std::string& part) const {
        std::lock_guard<std::mutex> guard(lock);
        size_t found = 0;
        for (const std::string& line : collected)
            if (line.find(part) != std::string::npos) found++;
        return found;
    }
    bool contains(const std::string& part) const { return count(part) > 0; }
    void clear() {
        std::lock_guard<std::mutex> guard(lock);
        collected.clear();
    }

private:
    static void receive(void* context, const char8* line) {
        auto* self = static_cast<DiagLogCapture*>(context);
        std::lock_guard<std::mutex> guard(self->lock);
        self->collected.emplace_back(line);
    }

    mutable std::mutex lock;
    std::vector<std::string> collected;
};
