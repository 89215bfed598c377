/*
 * Keeps one process-wide flag and list of lines behind free functions; switching recording off
 * leaves the lines in place until clearRecordedCalls.
 */
#include "sequencer/win/draw/core/callrecorder.h"

#include <charconv>

namespace win32::core {

namespace {

struct Recorder {
    bool on = false;
    std::vector<std::string> lines;
};

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

} // namespace

void setCallRecording(bool on) {
    recorder().on = on;
}

bool callRecording() {
    return recorder().on;
}

void recordCall(std::string line) {
    Recorder& r = recorder();
    if (r.on) r.lines.push_back(std::move(line));
}

void recordCall(const char* name, std::initializer_list<std::string> args) {
    // Tested before any text is joined; the other overload tests the flag again before it appends.
    if (!recorder().on) return;
    std::string line = name;
    line += '(';
    bool first = true;
    for (const std::string& arg : args) {
        if (!first) line += ',';
        line += arg;
        first = false;
    }
    line += ')';
    recordCall(std::move(line));
}

const std::vector<std::string>& recordedCalls() {
    return recorder().lines;
}

void clearRecordedCalls() {
    recorder().lines.clear();
}

std::string callArg(double value) {
    if (value == 0) return "0"; // also -0
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so to_chars always has room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace win32::core
