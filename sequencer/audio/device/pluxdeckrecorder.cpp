// The multitrack audio device's calls into the recorder and the audio channels' record side.
#include "sequencer/audio/device/pluxdeckrecorder.h"

#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/record/irecordchannel.h"
#include "sequencer/audio/record/pluxrecorder.h"

#include <algorithm>

namespace deckrecorder {

namespace {

// The recorder the deck made; the process's recorder may also be one a test made.
PLUXRecorder* owned = nullptr;

// Looked up afresh on each call instead of going through owned, so the calls below also reach a
// recorder that create did not make.
PLUXRecorder* recorder() {
    return PLUXRecorder::instance();
}

} // namespace

void create(IRecorderHost* host) {
    // With a recorder already present, whoever made it, the call changes nothing and host goes
    // unused.
    if (!owned && !recorder()) owned = new PLUXRecorder(host);
}

// Releases only what create made; a recorder from elsewhere stays, and a second call does nothing.
void destroy() {
    if (owned) {
        PLUXRecorder* gone = owned;
        // Cleared before the release, so a nested destroy during it finds nothing left to release.
        owned = nullptr;
        gone->release();
    }
}

bool exists() {
    return recorder() != nullptr;
}

void setPreloadSeconds(double seconds) {
    if (PLUXRecorder* r = recorder()) r->setPreloadSeconds(seconds);
}

// On false, seconds keeps the value the caller passed in.
bool getPreloadSeconds(double& seconds) {
    PLUXRecorder* r = recorder();
    if (!r) return false;
    seconds = r->getPreloadSeconds();
    return true;
}

void repairInterruptedTakes() {
    if (PLUXRecorder* r = recorder()) r->repairInterruptedTakes();
}

void startStreaming() {
    if (PLUXRecorder* r = recorder()) r->startStreaming();
}

void stopStreaming() {
    if (PLUXRecorder* r = recorder()) r->stopStreaming();
}

bool isAnyChannelRecording() {
    PLUXRecorder* r = recorder();
    return r && r->isAnyChannelRecording();
}

void stopRecordings(double transportTime) {
    PLUXRecorder* r = recorder();
    if (!r) return;
    r->stopRecording(transportTime);
    // The stops become takes on the main thread; carry them out now, so that every take has
    // ended before the caller changes the engine.
    r->processRecordRequests();
}

bool getCapturedEndTime(double& time) {
    bool known = false;
    const int32 channels = deckchannels::count();
    for (int32 i = 0; i < channels; ++i) {
        IRecordChannel* channel = deckchannels::at(i);
        double end = 0.0;
        // A channel that can't tell its end is skipped; counting its 0.0 would drag the minimum
        // down to zero.
        if (!channel || !channel->getCapturedEndTime(end)) continue;
        // The first end found replaces whatever the caller left in time; later ones can only lower
        // it. Ends of 12.5, 12.25 and 13.0 leave 12.5, 12.25 and 12.25 in turn.
        time = known ? std::min(time, end) : end;
        known = true;
    }
    return known;
}

void abortRecording(const char16* text) {
    if (PLUXRecorder* r = recorder()) r->abortRecording(text);
}

// Pair each call with one unlockProcessing, and keep create and destroy outside the pair: both
// calls look the recorder up anew and must find the same one.
void lockProcessing() {
    if (PLUXRecorder* r = recorder()) r->lockProcessing(true);
}

void unlockProcessing() {
    if (PLUXRecorder* r = recorder()) r->lockProcessing(false);
}

// The lock is still held on return, so every path of the caller has to reach unlockRecorder.
void lockRecorder() {
    if (PLUXRecorder* r = recorder()) r->getLock().lock();
}

void unlockRecorder() {
    if (PLUXRecorder* r = recorder()) r->getLock().unlock();
}

float getDiskLoad() {
    PLUXRecorder* r = recorder();
    return r ? r->getDiskLoad() : 0.f;
}

bool isDiskOverloaded() {
    PLUXRecorder* r = recorder();
    return r && r->isDiskOverloaded();
}

} // namespace deckrecorder

namespace deckchannels {

int32 count() {
    return engineMixerSide()->countAudioChannels();
}

IRecordChannel* at(int32 index) {
    // An index of -1, the mixer side's answer for an object that is no audio channel, gives null,
    // as does one equal to count().
    return index >= 0 && index < count() ? engineMixerSide()->getRecordChannel(index) : nullptr;
}

bool isRecordEnabled(int32 index) {
    IRecordChannel* channel = at(index);
    return channel && channel->getRecordEnable() > 0;
}

bool isRecordingOrStarting(int32 index) {
    IRecordChannel* channel = at(index);
    return channel && IRecordChannel::isRecordingOrStarting(channel->getRecordFlags());
}

void releaseRecordFile(int32 index, bool forced) {
    if (IRecordChannel* channel = at(index)) channel->discardRecordFile(forced);
}

void renewRecordFile(int32 index) {
    // Answers false for a channel without a prepared file: nothing to renew.
    if (IRecordChannel* channel = at(index)) channel->renewRecordFile();
}

void clearRecordEnable(int32 index) {
    IRecordChannel* channel = at(index);
    if (!channel) return;
    // Cleared before the recorder is told, so its handler finds the new state; without a recorder
    // the channel is still cleared.
    channel->setRecordEnable(false);
    if (PLUXRecorder* r = PLUXRecorder::instance()) r->onRecordEnableChanged(channel);
}

} // namespace deckchannels
