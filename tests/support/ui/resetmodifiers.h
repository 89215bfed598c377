// `resetModifierPool`: the edit modifier pool with the reset group in it, as the start-up
// procedure "UControl" adds it, for tests where that procedure has not run. Null when there is no
// pool. Main (test) thread only.
#pragma once

#include "sequencer/ui/commands/geditmodifiers.h"
#include "sequencer/ui/views/ucontrol.h"

inline GEditModifierPool* resetModifierPool() {
    GEditModifierPool* pool = GEditModifierPool::instance();
    if (pool && !pool->getModifiers(UControl::kResetGroup)) {
        auto* group = new GEditModifiers(UControl::kResetGroup);
        group->setModifier(UControl::kResetFunction, UControl::kResetModifiers);
        pool->addModifiers(group);
        group->release();
    }
    return pool;
}
