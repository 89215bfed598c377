// The rules that tie a waveform overview file to its audio file: the overview's name and place
// (`makeImagePath`), whether a stored overview belongs to an audio file (`matchImageFile`),
// whether it can be used as it is (`open`) and whether it is complete (`needsUpdate`).
//
// The audio file is described by `AudioImageSource`, the few values these rules read of it, so
// that the rules stand alone; the overview object fills one from its audio file. Paths are the
// program's own paths ("\" separators) and compare as `FNPath` objects do. The functions read
// files through the native file system: disk threads or the main thread, never the audio thread.
#pragma once

#include "sequencer/audio/files/overview/audioimageheader.h"

class FNPath;

// What the overview rules need to know of an audio file.
struct AudioImageSource {
    // The audio file's current path; its last-write time is read from the file system.
    const FNPath* path = nullptr;
    int64 frameCount = 0;
    int32 channelCount = 0;
    // An audio file still being written never asks for its overview to be completed.
    bool writing = false;
};

// The outcome of `AudioImageValidation::open`; the counts are set only when error is kNone.
struct AudioImageOpening {
    AudioImageError error = AudioImageError::kMissing;
    uint32 dataOffset = AudioImageHeader::kHeaderSize;
    int32 framesPerPeak = AudioImageHeader::kFramesPerPeak;
    // Entries after the data offset, all channels counted.
    int64 entryCount = 0;
};

class AudioImageValidation {
public:
    // Whether the overview of the audio file at audioPath, kept in folder, carries a path hash in
    // its name and compares path fields: not when the audio file lies in folder; not when it lies
    // in a folder named "Audio" beside folder; otherwise yes.
    static bool needsPathHash(const FNPath& folder, const FNPath& audioPath);
    // The overview file's path inside folder for the audio file at audioPath (new reference): the
    // audio file's name without extension, the decimal magnitude of its path hash ("%02d") when
    // needsPathHash, then ".peak"; illegal characters replaced, at most 260 characters (removed
    // from the second character on).
    static FNPath* makeImagePath(const FNPath& folder, const FNPath& audioPath);

    // Whether the overview file at imagePath belongs to the audio file: its header passes the
    // check, and revision, channel count and frame count equal the header a writer would store for
    // the audio file's current path, with equal path fields when that path needs a path hash.
    // When this fails and previousPath is given, the comparison is repeated for the header made
    // from previousPath. The result of the first comparison is answered when both fail.
    static AudioImageError matchImageFile(const FNPath& imagePath, const AudioImageSource& source,
                                          const FNPath* previousPath);
    static bool isValidImageFile(const FNPath& imagePath, const AudioImageSource& source,
                                 const FNPath* previousPath) {
        return matchImageFile(imagePath, source, previousPath) == AudioImageError::kNone;
    }

    // The opening rules, in order: the file exists; the audio file was not written later (whole
    // seconds; skipped when either time cannot be read); the header passes the check; frame and
    // channel counts are the audio file's; the bytes after the data offset are exactly the
    // entries of the whole audio file.
    static AudioImageOpening open(const FNPath& imagePath, const AudioImageSource& source);

    // channels x ceil(frames / framesPerPeak); -1 when an argument is not positive where it must
    // be or the count would not fit.
    static int64 expectedEntryCount(int64 frames, int32 framesPerPeak, int32 channels);
    // True when fewer than the expected entries are there; never while the audio is written or
    // without frames per peak.
    static bool needsUpdate(int64 entryCount, int32 framesPerPeak, const AudioImageSource& source);
};
