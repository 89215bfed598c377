// `resumeEngineLater`: the scope guard that ends a change of the engine's graph. Whoever
// suspends the process root before a change puts one of these behind the suspension; when the
// scope ends it schedules the matching resume (`PluxProcessRoot::scheduleResume`), which the
// mixer device's next idle pass carries out. Nothing happens when no root exists.
//
// Main thread, like every suspension of the root.
#pragma once

class resumeEngineLater {
public:
    resumeEngineLater() = default;
    resumeEngineLater(const resumeEngineLater&) = delete;
    resumeEngineLater& operator=(const resumeEngineLater&) = delete;
    ~resumeEngineLater();
};
