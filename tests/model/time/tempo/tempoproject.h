// A small project for the tempo edits: a root that is built (its edits go through its undo
// history, each its own step) with a tempo track holding given events and the default 4/4 signature track,
// its root context, and the map written as text.
#pragma once

#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace tempotest {

struct TempoPoint {
    double position;
    float bpm;
    int32 type;
};

// A clock for the history that moves a second on every reading, so that no two steps fall into
// its merge window.
inline int64 steppingClock() {
    static int64 now = 0;
    return now += 1000;
}

struct TempoProject {
    explicit TempoProject(std::initializer_list<TempoPoint> points) {
        GActionProcessor::setClock(&steppingClock);
        track = new MTempoTrackEvent;
        MAccessor* accessor = track->getTempoNode()->newAccessor(MAccessor::kUnlocked);
        for (const TempoPoint& e : points) accessor->insert(new MTempoEvent(e.position, e.bpm, e.type));
        accessor->release();
        root->setTempoTrack(track);
        MSignatureTrackEvent* signature = MSignatureTrackEvent::createWithDefault();
        root->setSignatureTrack(signature);
        if (signature) signature->release();
        root->setUpdatesSuspended(false);
        rootContext = new MContext(root);
    }
    ~TempoProject() {
        history()->clear();
        rootContext->release();
        root->setTempoTrack(nullptr);
        root->setSignatureTrack(nullptr);
        track->release();
        root->release();
        GActionProcessor::setClock(nullptr);
    }
    TempoProject(const TempoProject&) = delete;
    TempoProject& operator=(const TempoProject&) = delete;

    GActionProcessor* history() const { return root->getActionProcessor(); }
    MTempoEvent* event(int32 index) const {
        return castToMTempoEvent(track->getTempoNode()->getEvents().eventAt(index));
    }
    // "position:tempo" of every event in node order, an "r" after a ramp's end; tempos to a
    // hundredth.
    std::string map() const {
        std::string text;
        const MEventArray& events = track->getTempoNode()->getEvents();
        for (int32 i = 0; i < events.count(); i++) {
            MTempoEvent* e = castToMTempoEvent(events.eventAt(i));
            char item[64];
            std::snprintf(item, sizeof item, "%s%g:%g%s", text.empty() ? "" : " ", e->getStart(),
                          std::round(double(e->getTempo()) * 100.0) / 100.0,
                          e->getTempoType() == MTempoEvent::kRamp ? "r" : "");
            text += item;
        }
        return text;
    }

    MRoot* root = new MRoot;
    MTempoTrackEvent* track = nullptr;
    MContext* rootContext = nullptr;
};

} // namespace tempotest
