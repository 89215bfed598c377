#include "sequencer/audio/render/pluxofflinerendersource.h"

#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxpreloader.h"

#include <algorithm>
#include <cstring>

namespace {

// Every track operator below node that asks for its monitor signal.
void collectMonitoringTracks(PluxProcessNode* node, std::vector<PluxOpTrack*>& found) {
    if (!node) return;
    if (auto* track = dynamic_cast<PluxOpTrack*>(node); track && track->isMonitoringWanted())
        found.push_back(track);
    for (int32 i = 0; i < node->countChildren(); i++) collectMonitoringTracks(node->getChild(i), found);
}

} // namespace

PluxOfflineRenderSource::PluxOfflineRenderSource(PluxProcessRoot* root, PluxOperator* tap,
                                                 PluxPreloader* preloader)
    : root(root), tap(tap), preloader(preloader) {}

PluxOfflineRenderSource::~PluxOfflineRenderSource() {
    if (rendering) endRender();
}

double PluxOfflineRenderSource::getSampleRate() {
    return root ? root->getSampleRate() : 0.0;
}

int32 PluxOfflineRenderSource::getChannelCount() {
    return tap ? tap->getOutputChannelCount() : 0;
}

bool PluxOfflineRenderSource::beginRender(int64 startFrame, int64, String& error) {
    if (!root || !tap) {
        error = String(u"There is no output to render.");
        return false;
    }
    if (rendering) endRender();
    wasOffline = root->isOffline();
    // While no block runs: the root's restart hands the tracks their playback without a ramp,
    // so the render's first block already plays (a realtime block in between would fade them).
    root->suspend();
    playMonitoredTracks();
    root->setOffline(true);
    root->resume();
    root->applyPendingResumes();
    rendering = true;
    if (root->isSuspended() || root->getBlockSize() <= 0) {
        error = String(u"The audio engine is busy and cannot render now.");
        endRender();
        return false;
    }
    // The realtime clock lets go of its lock: a locked clock would silence the tracks (external
    // sync) or the frames before its start, which belong to realtime positions, not to the
    // offline ones. The transport is stopped for an export; the clock locks again when the
    // transport starts or its sync source gives a position.
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer(); timer && timer->isLocked())
        timer->clearLock();
    channelCount = getChannelCount();
    pending.assign(size_t(channelCount), std::vector<float>(size_t(root->getBlockSize()), 0.0f));
    pendingStart = 0;
    pendingFrames = 0;
    position = startFrame;
    blocks = 0;
    root->setOfflinePosition(position);
    // The preloader's own threads take no step while the render fills the caches itself: a
    // step of theirs would move the windows the blocks read under them.
    if (preloader) {
        preloader->lockProcessing(true);
        processingLocked = true;
        preloader->preloadAt(position);
    }
    return true;
}

void PluxOfflineRenderSource::playMonitoredTracks() {
    // Empty here: every render's end gave the tracks their monitoring back.
    collectMonitoringTracks(root, monitoredTracks);
    for (PluxOpTrack* track : monitoredTracks) {
        track->addRef();
        track->setMonitoring(false);
    }
}

void PluxOfflineRenderSource::restoreMonitoring() {
    for (PluxOpTrack* track : monitoredTracks) {
        track->setMonitoring(true);
        track->release();
    }
    monitoredTracks.clear();
}

bool PluxOfflineRenderSource::renderEngineBlock(String& error) {
    root->setOfflinePosition(position);
    if (preloader) preloader->preloadAt(position);
    if (!root->processOffline()) {
        error = String(u"The audio engine stopped rendering.");
        return false;
    }
    blocks++;
    const int32 frames = root->getBlockSize();
    float* const* outputs = tap->getOutputBuffers(0);
    for (int32 c = 0; c < channelCount; c++) {
        float* target = pending[size_t(c)].data();
        const float* source = outputs ? outputs[c] : nullptr;
        if (source)
            std::memcpy(target, source, sizeof(float) * size_t(frames));
        else
            std::fill(target, target + frames, 0.0f);
    }
    pendingStart = 0;
    pendingFrames = frames;
    position += frames;
    return true;
}

int32 PluxOfflineRenderSource::renderBlock(float* const* channels, int32 maxFrames, String& error) {
    if (!rendering) {
        error = String(u"The render was not begun.");
        return -1;
    }
    int32 done = 0;
    while (done < maxFrames) {
        if (pendingFrames == 0 && !renderEngineBlock(error)) return done > 0 ? done : -1;
        const int32 take = std::min(pendingFrames, maxFrames - done);
        for (int32 c = 0; c < channelCount; c++)
            std::memcpy(channels[c] + done, pending[size_t(c)].data() + pendingStart,
                        sizeof(float) * size_t(take));
        pendingStart += take;
        pendingFrames -= take;
        done += take;
    }
    return done;
}

void PluxOfflineRenderSource::endRender() {
    if (!rendering) return;
    rendering = false;
    if (processingLocked) {
        preloader->lockProcessing(false);
        processingLocked = false;
    }
    if (!wasOffline) {
        root->suspend();
        restoreMonitoring();
        root->setOffline(false);
        root->resume();
        root->applyPendingResumes();
    } else {
        restoreMonitoring();
    }
}
