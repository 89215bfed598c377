// Checks the kinds the event interface of an event and of its track answer: each case names a
// kind and whether the event and the track answer it. Takes over both references.
#pragma once

#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/events/mevent.h"

#include <gtest/gtest.h>

#include <initializer_list>

struct EventKindCase {
    const char8* kind;
    bool event;
    bool track;
};

inline void expectEventAndTrackKinds(MEvent* event, MEvent* track,
                                     std::initializer_list<EventKindCase> cases) {
    MEvent* events[] = {event, track};
    for (int i = 0; i < 2; i++) {
        IEventObject* object = nullptr;
        ASSERT_EQ(events[i]->queryInterface(IEventObject::iid, reinterpret_cast<void**>(&object)), kResultOk);
        for (const EventKindCase& c : cases)
            EXPECT_EQ(object->isKind(c.kind), i == 0 ? c.event : c.track) << c.kind << i;
        object->release();
    }
    event->release();
    track->release();
}
