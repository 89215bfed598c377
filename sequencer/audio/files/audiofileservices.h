// `AudioFileServices`, the audio area's side of the pool's audio-services seam
// (model/media/iaudioservices.h): conversions of a clip's audio into a new file through converting
// accessors, the facts of a file, the registered file types by their kind bits, the deck's record
// file type, and the counted hold of the disk streaming, which takes the recorder's processing
// lock (no preload step, no loader task meanwhile; not while a take is recorded, whose writer must
// go on) and stops a running playback when asked (never a recording), starting it again at the
// last release.
//
// One object for the process, installed while the program starts (beside the clip audio's maker).
// Main thread only.
#pragma once

#include "sequencer/model/media/iaudioservices.h"

class AudioFileServices : public IAudioServices {
public:
    // The process's services (made on first use).
    static AudioFileServices& instance();
    // Installs the process's services into the seam; true.
    static bool install();

    int32 convertAudio(const PClipAudio& source, const FNPath& target, const AudioWriteFormat& format,
                       UProgressNotifier* progress) override;
    bool probeFile(const FNPath& path, AudioFileFacts& facts) override;
    bool collectFileTypes(CmContainer& list, int32 anyOf, int32 noneOf) override;
    const FFileType* getBroadcastWaveType() override;
    const FFileType* getDefaultFileType() override;
    const FFileType* getRecordFileType() override;
    bool isAudioFileType(const FNPath& path) override;
    void suspendDiskStreaming(bool stopPlayback) override;
    void resumeDiskStreaming() override;
    bool isDiskStreamingSuspended() override { return suspendDepth > 0; }

private:
    int32 suspendDepth = 0;
    // The first hold took the recorder's processing lock.
    bool lockedProcessing = false;
    // A hold stopped the playback, which the last release starts again.
    bool stoppedPlayback = false;
};
