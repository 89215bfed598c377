// The program's mutual-exclusion lock and its scope guards.
//
// `FLock` is re-entrant: the owning thread may take it again and releases it as often as it
// took it. Locks are members of the objects they protect and live as long as those; none of
// these classes is reference counted. Any thread may use them.
#pragma once

#include <pthread.h>

// A lock that objects expose to callers that must hold it across several operations.
class ILock {
public:
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Takes the lock when it is free or already owned by the caller, without waiting.
    virtual bool tryLock() = 0;

protected:
    ~ILock() = default;
};

class FLock : public ILock {
public:
    // The name only documents the call site; it is not stored.
    explicit FLock(const char* name = "FLock");
    virtual ~FLock();

    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    void lock() override;
    void unlock() override;
    bool tryLock() override;

private:
    pthread_mutex_t mutex;
};

// Holds a lock for the lifetime of the scope, also when it is left by an exception.
class FLockGuard {
public:
    explicit FLockGuard(ILock& lock) : lock(&lock) { this->lock->lock(); }
    explicit FLockGuard(ILock* lock) : lock(lock) { this->lock->lock(); }
    ~FLockGuard() { lock->unlock(); }

    FLockGuard(const FLockGuard&) = delete;
    FLockGuard& operator=(const FLockGuard&) = delete;

private:
    ILock* lock;
};

// Marks an operation as running so that a nested call can return at once. The caller tests
// the flag before creating the guard; the guard sets it and clears it again on leaving.
// The flag belongs to one thread's use of the guarded object (for example the UI idle step).
class FReentrancyGuard {
public:
    explicit FReentrancyGuard(bool* flag) : flag(flag) { *flag = true; }
    ~FReentrancyGuard() { *flag = false; }

    FReentrancyGuard(const FReentrancyGuard&) = delete;
    FReentrancyGuard& operator=(const FReentrancyGuard&) = delete;

private:
    bool* flag;
};
