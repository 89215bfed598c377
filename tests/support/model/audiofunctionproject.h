// The project the audio edit function tests work on: a seconds track whose audio events play
// samples of one 44.1 kHz clip (30 s long), shown by a test viewer whose active context is the
// track's. Events are added by start and length in seconds. For test programs that link the
// model's audio test helpers. Main thread.
#pragma once

#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/model/edit/onetrackproject.h"
#include "tests/support/model/testviewer.h"

#include <gtest/gtest.h>

class AudioFunctionProject : public testing::Test, protected OneTrackProject {
protected:
    static constexpr double kRate = 44100.0;

    AudioFunctionProject() {
        auto* audio = new FakeClipAudio(int64(30 * kRate), float(kRate), u"/takes/take.wav");
        clip = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        viewer = new TestViewer(root, trackContext);
    }
    ~AudioFunctionProject() override {
        viewer->release();
        clip->release();
    }

    // An event from start for length seconds, playing the clip from offset seconds on; selected
    // in the viewer unless told otherwise.
    MAudioEvent* add(double start, double length, double offset = 0.0, bool selected = true) {
        auto* event = new MAudioEvent(clip);
        event->setStart(start);
        event->setLength(length * kRate);
        event->setOffset(offset * kRate);
        trackNode->addEvent(event);
        if (selected) {
            event->setSelected(true);
            viewer->select(event);
        }
        return event;
    }
    double startOf(MEvent* event) const { return trackContext->getEventStart(event); }
    double endOf(MEvent* event) const { return trackContext->getEventEnd(event); }
    // The audio events of the track in the node's order.
    std::vector<MAudioEvent*> events() const {
        std::vector<MAudioEvent*> found;
        for (int32 i = 0; i < trackNode->getEventCount(); ++i)
            if (MAudioEvent* event = castToMAudioEvent(trackNode->getEventAt(i))) found.push_back(event);
        return found;
    }

    FakeClipAudioScope audioScope;
    PAudioClip* clip = nullptr;
    TestViewer* viewer = nullptr;
};
