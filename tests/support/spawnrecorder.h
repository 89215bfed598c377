// Stands in for the shell's program start while it lives: every argument vector the shell
// actions (`FShellActions`) would start is kept instead, and the start answers as the recorder is
// told (true: the program started). One recorder at a time; when it goes, the real start is back.
// Main thread, as the shell actions.
#pragma once

#include <string>
#include <vector>

class SpawnRecorder {
public:
    explicit SpawnRecorder(bool answer = true);
    ~SpawnRecorder();
    SpawnRecorder(const SpawnRecorder&) = delete;
    SpawnRecorder& operator=(const SpawnRecorder&) = delete;

    // The argument vectors in the order they were started.
    std::vector<std::vector<std::string>> spawned;
    bool answer;
};
