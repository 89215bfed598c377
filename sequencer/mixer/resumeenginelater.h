// `resumeEngineLater`: the scope guard that ends a change of the engine's graph. Whoever
// suspends the process root before a change puts one of these behind the suspension; when the
// scope ends it schedules the matching resume (`PluxProcessRoot::scheduleResume`), which the
// mixer device's next idle pass carries out. Nothing happens when no root exists.
//
// `EngineChangeScope`: suspends the root and schedules its resume for one change; scopes nest,
// and only the outermost one suspends and resumes, so a change made inside another change (a
// plug-in loaded into an insert slot) costs the engine one suspension and one resume.
//
// Main thread, like every suspension of the root.
#pragma once

class PluxProcessRoot;

class resumeEngineLater {
public:
    resumeEngineLater() = default;
    resumeEngineLater(const resumeEngineLater&) = delete;
    resumeEngineLater& operator=(const resumeEngineLater&) = delete;
    ~resumeEngineLater();
};

class EngineChangeScope {
public:
    EngineChangeScope();
    ~EngineChangeScope();
    EngineChangeScope(const EngineChangeScope&) = delete;
    EngineChangeScope& operator=(const EngineChangeScope&) = delete;

    // True while a change scope is open.
    static bool isOpen();

private:
    PluxProcessRoot* root = nullptr;
};
