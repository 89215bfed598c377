// `ThreadsRefused`: while it lives, the system refuses every new thread of the process that takes
// the default attributes, as when the process has run out of threads or memory: their stack is
// made larger than any address space. For the tests of what code does when a thread cannot be
// made. Main (test) thread; nothing else may start a thread meanwhile.
#pragma once

#include <pthread.h>

#include <cstddef>

class ThreadsRefused {
public:
    ThreadsRefused() {
        saved = pthread_getattr_default_np(&previous) == 0;
        if (!saved) return;
        pthread_attr_t huge;
        if (pthread_getattr_default_np(&huge) != 0) return;
        held =
            pthread_attr_setstacksize(&huge, size_t(1) << 62) == 0 && pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~ThreadsRefused() {
        if (held) pthread_setattr_default_np(&previous);
        if (saved) pthread_attr_destroy(&previous);
    }
    ThreadsRefused(const ThreadsRefused&) = delete;
    ThreadsRefused& operator=(const ThreadsRefused&) = delete;

    // False when the default could not be changed; the test cannot show its case then.
    bool isHeld() const { return held; }

private:
    pthread_attr_t previous{};
    bool saved = false;
    bool held = false;
};
