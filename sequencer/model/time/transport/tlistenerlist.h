// `TListenerList`, the listener list of the transports: listeners are called in the order they
// were added, and a listener may remove itself (or another one) while it is being called.
//
// Removing during a walk only empties the listener's slot, so that the walk neither skips the
// next listener nor calls one twice; the emptied slots are dropped once the outermost walk is
// over. The list holds no references. The owner guards it with its own lock, which must be
// recursive for the thread that walks (every `FLock` is).
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <algorithm>
#include <vector>

template <class Listener> class TListenerList {
public:
    void add(Listener* listener) { entries.push_back(listener); }

    // Removes the first entry equal to listener; false when absent.
    bool remove(Listener* listener) {
        auto found = std::find(entries.begin(), entries.end(), listener);
        if (!listener || found == entries.end()) return false;
        if (walking > 0)
            *found = nullptr;
        else
            entries.erase(found);
        return true;
    }

    // Calls call(listener) on every listener in order, also on those added during the walk.
    template <class Call> void forEach(Call call) {
        walking++;
        for (size_t index = 0; index < entries.size(); index++)
            if (Listener* listener = entries[index]) call(listener);
        if (--walking == 0) std::erase(entries, nullptr);
    }

private:
    std::vector<Listener*> entries;
    int32 walking = 0;
};
