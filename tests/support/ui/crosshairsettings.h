// `CrossHairSettings`: sets the cross-hair's two switches ("Show Cursor V", "Show Cursor H") in
// the defaults pool for a test (-1 leaves a switch absent) and takes the section away afterwards.
// Main (test) thread only.
#pragma once

#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/standard/crosshaircursor.h"

class CrossHairSettings {
public:
    CrossHairSettings(int32 vertical, int32 horizontal) {
        FDefaultPool* pool = FDefaultPool::instance();
        pool->removeDefaults(CrossHairCursor::kSettingsSection);
        if (vertical >= 0)
            pool->setInt(CrossHairCursor::kSettingsSection, CrossHairCursor::kShowVertical, vertical);
        if (horizontal >= 0)
            pool->setInt(CrossHairCursor::kSettingsSection, CrossHairCursor::kShowHorizontal, horizontal);
    }
    ~CrossHairSettings() { FDefaultPool::instance()->removeDefaults(CrossHairCursor::kSettingsSection); }
    CrossHairSettings(const CrossHairSettings&) = delete;
    CrossHairSettings& operator=(const CrossHairSettings&) = delete;
};
