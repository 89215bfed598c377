// A fake mount table for the volume watcher (`FVolumeWatcher::setVolumeSource(&fakeMedia)`): it
// reports the media a test sets. The watcher's thread may read them at any time, hence the lock.
#pragma once

#include "sequencer/base/strings/fstring.h"

#include <mutex>
#include <utility>
#include <vector>

namespace fakemediastate {
inline std::mutex lock;
inline std::vector<String> present;
} // namespace fakemediastate

// The volume source: the media set last.
inline void fakeMedia(std::vector<String>& roots) {
    std::lock_guard<std::mutex> guard(fakemediastate::lock);
    roots = fakemediastate::present;
}

// Replaces the media the fake mount table reports.
inline void setMedia(std::vector<String> media) {
    std::lock_guard<std::mutex> guard(fakemediastate::lock);
    fakemediastate::present = std::move(media);
}
