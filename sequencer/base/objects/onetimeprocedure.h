// Start-up and shut-down procedures that components declare without the application knowing them.
//
// Each source file that needs one declares a static `OneTimeProcedure` record; it registers itself
// while static data is initialised. The application runs the start-up procedures in ascending
// level order in three steps (levels up to 0, up to 99, up to 100) and the shut-down procedures
// once at exit. Registration, running and discarding happen on the main thread (or during static
// initialisation); nothing is locked.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class OneTimeProcedure {
public:
    // True means success.
    using Callback = bool (*)();

    // Inserts the record into the start-up list (isInit) or the shut-down list, behind every entry
    // of the same or a lower level. The level is compared as an unsigned number.
    OneTimeProcedure(bool isInit, Callback callback, const char8* name, int32 level);
    OneTimeProcedure(const OneTimeProcedure&) = delete;
    OneTimeProcedure& operator=(const OneTimeProcedure&) = delete;

    const char8* getName() const { return name; }
    uint32 getLevel() const { return static_cast<uint32>(level); }
    bool run() const { return callback(); }

private:
    const char8* name;
    int32 level;
    Callback callback;
};

// Runs the start-up procedures up to maxLevel and removes them from the list. The first that
// fails ends start-up: the result is false and the remaining procedures never run.
bool runInitProcedures(uint32 maxLevel);
// Runs the shut-down procedures once (only when start-up procedures began to run); always true.
bool runExitProcedures();
// Deletes both lists without running anything more.
void discardProcedures();
// How many start-up (isInit) or shut-down procedures of that name and level were registered,
// whether or not they ran since.
int32 countProcedures(bool isInit, const char8* name, uint32 level);
