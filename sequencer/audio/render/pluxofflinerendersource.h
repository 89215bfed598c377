// `PluxOfflineRenderSource`: the engine's offline render as an export source. For the time of an
// export it switches the process root to offline processing, starts the offline position at the
// range's first frame, lets the disk preloader fill the playback caches of the tracks before
// every block (a direct, synchronous step), runs one offline block after the other and hands on
// what the tapped operator put out in each (the main output channel's last meter tap for a
// mixdown: what the channel sends to its device bus, after its fader). The tracks play as they
// do in realtime: from their events, through their channels, into the busses. A track that
// monitors its input (an armed track under tape-machine monitoring while the transport stands)
// plays its events for the render: offline the input busses deliver silence, so its monitor
// signal would only silence the track; its monitoring is back at the end. While it renders it
// holds the preloader's processing lock, so the preloader's own threads take no step that moves
// the caches' windows under the offline blocks, and the realtime clock's lock is let go (a locked
// clock would silence the tracks under external sync, or the frames before its start). At the
// end the root goes back to realtime processing.
//
// Main thread; the realtime blocks of the driver are skipped while the root is offline. The
// root, the tapped operator and the preloader are not owned and must outlive the source.
#pragma once

#include "sequencer/audio/render/paudioexport.h"

#include <vector>

class PluxOpTrack;
class PluxOperator;
class PluxPreloader;
class PluxProcessRoot;

class PluxOfflineRenderSource : public IAudioExportSource {
public:
    // preloader null: no preload step (tracks without disk streams).
    PluxOfflineRenderSource(PluxProcessRoot* root, PluxOperator* tap, PluxPreloader* preloader);
    PluxOfflineRenderSource(const PluxOfflineRenderSource&) = delete;
    PluxOfflineRenderSource& operator=(const PluxOfflineRenderSource&) = delete;
    // Ends a render still under way.
    ~PluxOfflineRenderSource() override;

    // The root's rate; the tapped operator's output channel count.
    double getSampleRate() override;
    int32 getChannelCount() override;
    // False when the root stays suspended (another change holds it) or has no block size.
    bool beginRender(int64 startFrame, int64 frameCount, String& error) override;
    int32 renderBlock(float* const* channels, int32 maxFrames, String& error) override;
    void endRender() override;

    // Offline blocks run so far in this render.
    int64 countBlocks() const { return blocks; }

private:
    bool renderEngineBlock(String& error);
    // The track operators of the root's tree that monitor their input play instead; each is
    // held until restoreMonitoring gives it its monitoring back.
    void playMonitoredTracks();
    void restoreMonitoring();

    PluxProcessRoot* root;
    PluxOperator* tap;
    PluxPreloader* preloader;
    bool rendering = false;
    bool wasOffline = false;
    bool processingLocked = false;
    int64 position = 0;
    int64 blocks = 0;
    int32 channelCount = 0;
    // The tracks whose monitoring the render switched off (one reference each).
    std::vector<PluxOpTrack*> monitoredTracks;
    // Frames of the last engine block not handed on yet, per channel.
    std::vector<std::vector<float>> pending;
    int32 pendingStart = 0;
    int32 pendingFrames = 0;
};
