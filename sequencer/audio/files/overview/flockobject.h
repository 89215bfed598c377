// `FLockObject`: a reference-counted object that owns one `FLock`, for a lock that several objects
// share and that must live as long as the last of them (the live overview builder and the readers
// of its data).
//
// The lock is re-entrant, like every `FLock`. Any thread may use it.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"

class FLockObject : public FObject, public ILock {
public:
    FOBJECT_TYPE(FLockObject, FObject)

    FLockObject() : flock("FLockObject") {}

    void lock() override { flock.lock(); }
    void unlock() override { flock.unlock(); }
    bool tryLock() override { return flock.tryLock(); }

private:
    FLock flock;
};
