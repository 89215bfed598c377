/*
 * Builds an audio channel headed by a track operator and keeps that operator's monitor source
 * equal to the recorder held by the base as input bus operator. Methods that need the operator
 * look it up through getTrack on each call instead of storing it, and they cope with null. The two
 * graph changes here, adoption and input routing, suspend the root first and leave the resume to a
 * guard that ends with the scope.
 */
#include "tests/mixer/engine/standinchannel.h"

#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/resumeenginelater.h"

StandInChannel::StandInChannel(const char8* name, int32 channelNumber)
    : PLUXChannel(name, nullptr, nullptr, channelNumber) {
    setKind(kKindAudio);
    build(channelSetupFor(kKindAudio));
    setSourceOperator(createSourceOperator());
    getInputBusValue()->setKind(PLUXBusValue::kKindAudioInput, this);
    getOutputBusValue()->setKind(PLUXBusValue::kKindAudioOutput, this);
    // The kinds' defaults are the mixer's default busses; a stand-in starts unrouted.
    getInputBusValue()->setValue(PLUXBusValue::kNoBus);
    getOutputBusValue()->setValue(PLUXBusValue::kNoBus);
}

StandInChannel::~StandInChannel() {
    // Calls made from a destructor body still reach this class's overrides, so the track operator
    // lets go of its recorder here. The base's destructor would run only the base's version.
    setMonitoring(false);
    setInputBusOperator(nullptr);
    setOutputBusOperator(nullptr);
}

StandInChannel* StandInChannel::addTo(PLUXMixerDevice& mixer, const char8* name, int32 channelNumber) {
    auto* channel = new StandInChannel(name, channelNumber);
    PluxProcessRoot* root = PluxProcessRoot::instance();
    // The suspension comes before the guard is declared, and the return expression is evaluated
    // before the guard is destroyed, so the adoption happens while the engine is suspended.
    if (root) root->suspend();
    resumeEngineLater later;
    // The mixer takes the reference (and releases it when it refuses).
    return mixer.adoptChannel(channel) ? channel : nullptr;
}

PluxOperator* StandInChannel::createSourceOperator() {
    return new PluxOpTrack(String(PluxOpTrack::kTrackOperatorName), nullptr, nullptr);
}

void StandInChannel::setInputBusOperator(PluxOpBus* bus) {
    // The type check makes the downcast valid. Any other bus becomes null, and that null is also
    // what the base receives below.
    auto* recorder = bus && bus->isTypeOf("PluxOpRecorder") ? static_cast<PluxOpRecorder*>(bus) : nullptr;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    if (PluxOpTrack* track = getTrack()) {
        // The arrangement is copied before the recorder becomes the monitor source, and only for a
        // different recorder. Setting the same one again leaves the track's arrangements alone.
        if (recorder && recorder != track->getMonitorSource())
            if (const ASpeakerArrangement* speakers = recorder->getOutputArrangement(0))
                track->setArrangements(*speakers, *speakers);
        track->setMonitorSource(recorder);
    }
    PLUXChannel::setInputBusOperator(recorder);
}

bool StandInChannel::setMonitoring(bool on) {
    PluxOpTrack* track = getTrack();
    if (!track) return false;
    track->setMonitoring(on);
    return true;
}

const ASpeakerArrangement& StandInChannel::getInputArrangement() const {
    PluxOpTrack* track = getTrack();
    const ASpeakerArrangement* speakers = track ? track->getInputArrangement(0) : nullptr;
    return speakers ? *speakers : PLUXChannel::getInputArrangement();
}

PluxOpTrack* StandInChannel::getTrack() const {
    PluxOperator* source = getSourceOperator();
    return source && source->isTypeOf("PluxOpTrack") ? static_cast<PluxOpTrack*>(source) : nullptr;
}

PluxOpRecorder* StandInChannel::getRecorderBus() const {
    PluxOpTrack* track = getTrack();
    return track ? track->getMonitorSource() : nullptr;
}
