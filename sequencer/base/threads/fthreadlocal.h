// A thread-local slot that holds one object reference per thread.
//
// Made with `create` and given back with `destroy` by its owner; any thread may set and get
// its own value. Each thread's values are released by `releaseThreadValues` when an `FThread`
// body returns; threads that are not `FThread`s release their values themselves.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <pthread.h>

class FUnknown;

class FThreadLocal {
public:
    // Null when the system has no slot left.
    static FThreadLocal* create();
    // Frees the slot and deletes this object. Values still held by other threads are not
    // released: their threads must have ended or released them.
    void destroy();

    // Keeps one reference on value (null allowed) and releases the calling thread's previous
    // value; false when the value could not be stored.
    bool set(FUnknown* value);
    // The calling thread's value, without an added reference.
    FUnknown* get() const;

    // Releases every value the calling thread holds in any slot and empties those slots.
    static void releaseThreadValues();

private:
    explicit FThreadLocal(pthread_key_t key) : key(key) {}
    ~FThreadLocal() = default;

    pthread_key_t key;
};
