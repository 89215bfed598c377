// `IAudioServices`: what the media pool needs of the audio file layer, which lies above the model.
// The pool converts and copies media files (conforming, converting, importing), offers file types
// by what their formats can do, asks which type new recordings use, tells audio files from others
// by their names and holds back the audio device's disk streaming while it replaces files that
// playback may read.
//
// The audio area installs its implementation while the program starts (beside the clip audio's
// maker); tests install their own stand-in. Without one `instance` answers null and the pool does
// without: it converts nothing and offers no file type. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"

class CmContainer;
class FFileType;
class FNPath;
class PClipAudio;
class UProgressNotifier;

// What a file tells when it is opened for reading.
struct AudioFileFacts {
    int32 channels = 0;
    double sampleRate = 0.0;
    // Bits per sample.
    int32 bitDepth = 0;
    // 1 integer samples, 2 floating point.
    int32 sampleFormat = 1;
    int64 frameCount = 0;
    // Bytes per frame.
    int32 frameSize = 0;
    // The samples are stored plainly (no decoding needed).
    bool directlyUsable = true;
    // The description of the file's type ("Wave File", "Broadcast Wave File", ...).
    String fileTypeName;
};

// The format of a file to write; every field left at its "unchanged" value takes the source's.
struct AudioWriteFormat {
    // The type of the new file (a registered type, not owned); null: the source's type.
    const FFileType* fileType = nullptr;
    // 0 or less: the source's rate.
    double sampleRate = -1.0;
    // 0 or less: the source's bits per sample.
    int32 bitDepth = -1;
    // 1 integer, 2 floating point; other values: 2 for 32 bits, else 1 (with a new bit depth).
    int32 sampleFormat = -1;
    // 1 or 2 channels; other values: the source's channels.
    int32 channels = -1;
    // With a new rate, the origin stamp keeps its sample count, so its time follows the new rate
    // (round(origin x old rate) / new rate); otherwise the origin keeps its time in seconds.
    bool keepOriginStamp = false;
};

class IAudioServices {
public:
    // Kind bits of the registered file types: what a format's handler can do.
    enum FileKinds : int32 {
        // Offered when files are opened or imported.
        kReadableKind = 0x02,
        // Offered for recording, export and conversion.
        kWritableKind = 0x04,
        // Encoded (compressed) audio: no conversion target.
        kEncodedKind = 0x08,
    };

    // How a conversion went.
    enum CopyResult : int32 {
        kCopyDone = 0,
        // The new file could not be created in the format (nothing is left on disk).
        kCopyOpenFailed = 1,
        // Reading or writing failed (the partly written file is deleted).
        kCopyFailed = 2,
        // The progress link's cancel flag ended the copy (the partly written file is deleted).
        kCopyCancelled = 3,
    };

    // The frames copied per block.
    static constexpr int32 kCopyBlockFrames = 32768;

    // The installed services, or null.
    static IAudioServices* instance() { return installed; }
    // Not owned; null takes it away. Answers the services it replaces, for a caller that puts
    // them back.
    static IAudioServices* install(IAudioServices* services) {
        IAudioServices* previous = installed;
        installed = services;
        return previous;
    }

    // Writes the audio of source into a new file target in format: the new file takes the source
    // file's format and attributes, then the fields format changes; the frames go through converting readers
    // and writers in blocks of kCopyBlockFrames. progress (may be null) gets the frame count as range, the
    // frames done before each block and is polled for a cancel. An existing target is refused
    // (kCopyOpenFailed): the caller makes the name unique first.
    virtual int32 convertAudio(const PClipAudio& source, const FNPath& target, const AudioWriteFormat& format,
                               UProgressNotifier* progress) = 0;
    // Opens path for reading; false when it is no readable audio file.
    virtual bool probeFile(const FNPath& path, AudioFileFacts& facts) = 0;
    // Adds the registered file types whose kind bits hold any of anyOf (every type for 0) and none
    // of noneOf (an owning list gets copies, any other the registered types themselves); true when
    // list is not empty afterwards.
    virtual bool collectFileTypes(CmContainer& list, int32 anyOf, int32 noneOf) = 0;
    // The "Broadcast Wave File" type; null without one. Not owned.
    virtual const FFileType* getBroadcastWaveType() = 0;
    // The type new audio files get when nothing else is asked for. Not owned.
    virtual const FFileType* getDefaultFileType() = 0;
    // The type the audio device records into, else the default type. Not owned.
    virtual const FFileType* getRecordFileType() = 0;
    // The path's type (from its name) is one of the registered audio file types.
    virtual bool isAudioFileType(const FNPath& path) = 0;

    // Counted suspension of the audio device's disk streaming: while suspended, no loader reads
    // and no playback stream is refilled. stopPlayback also stops a running playback for the
    // time; the last matching resume starts it again.
    virtual void suspendDiskStreaming(bool stopPlayback) = 0;
    virtual void resumeDiskStreaming() = 0;
    virtual bool isDiskStreamingSuspended() = 0;

protected:
    ~IAudioServices() = default;

private:
    static inline IAudioServices* installed = nullptr;
};

// Holds the disk streaming back while it lives, when services are installed.
class DiskStreamingSuspension {
public:
    explicit DiskStreamingSuspension(bool stopPlayback) : services(IAudioServices::instance()) {
        if (services) services->suspendDiskStreaming(stopPlayback);
    }
    ~DiskStreamingSuspension() {
        if (services) services->resumeDiskStreaming();
    }
    DiskStreamingSuspension(const DiskStreamingSuspension&) = delete;
    DiskStreamingSuspension& operator=(const DiskStreamingSuspension&) = delete;

private:
    IAudioServices* services;
};
