// `StandInChannel`: what the engine tests route signal through between an input channel and an
// output channel while the mixer has no audio-track channel of its own. It is a channel of kind 1
// (audio) with the installed audio setup, whose chain starts at a track operator "Track". Its
// input routing (kind 10001) chooses a recorder bus, which the track operator monitors; its output
// routing (kind 10004) chooses the bus it feeds. It plays no track and records nothing.
//
// `addTo` puts it into the mixer's audio list, so that the graph's audio-channel queries see it.
//
// Main thread only, like every channel; every change of the graph suspends the process root once
// and schedules one resume.
#pragma once

#include "sequencer/mixer/engine/channels/pluxchannel.h"

class ASpeakerArrangement;
class PLUXMixerDevice;
class PluxOpRecorder;
class PluxOpTrack;

class StandInChannel : public PLUXChannel {
public:
    // Built (the installed audio setup, else the edition's), with its track operator at the head
    // of the chain and the routing kinds set; no bus chosen. In no list.
    StandInChannel(const char8* name, int32 channelNumber);
    StandInChannel(const StandInChannel&) = delete;
    StandInChannel& operator=(const StandInChannel&) = delete;
    // Monitoring off, the recorder bus dropped, then the base.
    ~StandInChannel() override;

    // A stand-in adopted into mixer's audio list (the list change bracketed by a suspension and
    // one resume); null when the mixer refused it.
    static StandInChannel* addTo(PLUXMixerDevice& mixer, const char8* name, int32 channelNumber);

    // The track operator "Track".
    PluxOperator* createSourceOperator() override;
    // A recorder bus (or none, for any other bus): the track operator takes its arrangement and
    // monitors it, and the base installs it.
    void setInputBusOperator(PluxOpBus* bus) override;
    // The track operator passes the recorder bus's signal (on) or plays (off): true.
    bool setMonitoring(bool on) override;
    // The track operator's input arrangement.
    const ASpeakerArrangement& getInputArrangement() const override;

    PluxOpTrack* getTrack() const;
    // The monitored recorder bus, or null.
    PluxOpRecorder* getRecorderBus() const;
};
