// `PAudioExport`: renders audio into one file, and `IAudioExportSource`, what it renders.
//
// The source gives blocks of its channels at its own rate (the engine's offline render of a
// mixer channel, or any other producer); the export takes the range from start for the length
// asked, converts it to the export's rate (`ALSampleRateConverter`, windowed sinc) and writes
// it as a Wave file of the chosen bit depth or as an MP3 file (`AMp3Writer`), by the first file
// type of its list. Progress goes to the notifier in frames of the source, scaled into its
// range; the notifier's cancel flag is read after every block.
//
// Every run ends with a result. Done: the whole range is in the file, its header complete.
// Cancelled or failed: the partial file is removed, and the reason is kept (`getErrorText`). An
// existing file is never overwritten, also one that takes the name while the export runs: the
// file is written under a hidden name of its own beside the target (".<name>-partial.<ext>") and
// renamed to the target only when whole, by a rename that refuses an existing target. A taken
// name fails the run, or, with unique names on, the next free name ("-01", "-02"...) is taken.
//
// Main thread (the source may render on it, as the engine's offline render does). The source
// and the notifier are not owned.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmContainer;
class FFileType;
class FNPath;
class UProgressNotifier;

class IAudioExportSource {
public:
    virtual ~IAudioExportSource() = default;
    virtual double getSampleRate() = 0;
    virtual int32 getChannelCount() = 0;
    // Prepares rendering frameCount frames from startFrame on (frames at the source's rate);
    // false with the reason in error.
    virtual bool beginRender(int64 startFrame, int64 frameCount, String& error) = 0;
    // Renders the next block into channels (one buffer of maxFrames floats per channel): the
    // frames written (at most maxFrames, 0 only when nothing more can come), or below 0 on
    // failure with the reason in error.
    virtual int32 renderBlock(float* const* channels, int32 maxFrames, String& error) = 0;
    // Ends the rendering begun; called after every successful beginRender.
    virtual void endRender() = 0;
};

class PAudioExport : public FObject {
public:
    FOBJECT_TYPE(PAudioExport, FObject)

    enum Result : int32 { kExportDone = 0, kExportCancelled = 1, kExportFailed = 2 };

    // Frames of one rendered block.
    static constexpr int32 kBlockFrames = 1024;
    // The bit depths and sample rates an export may take.
    static constexpr int32 kBitDepths[] = {16, 24, 32};
    static constexpr double kSampleRates[] = {22050.0, 32000.0, 44100.0,  48000.0,
                                              88200.0, 96000.0, 176400.0, 192000.0};

    static constexpr const char16* kCancelledText = u"The export was cancelled.";
    static constexpr const char16* kExistsText = u"The file \"%s\" exists already.";
    // What the hidden name of a file being written ends in, before its extension.
    static constexpr const char16* kPartialSuffix = u"-partial";
    // The names tried when the target's name is taken, with unique names on.
    static constexpr int32 kMaxNameTries = 100;

    // Defaults: 24 bit, 44100 Hz, one file of the type "wav", no source. The notifier may be null.
    explicit PAudioExport(UProgressNotifier* progress, int32 flags = 0);
    PAudioExport(const PAudioExport&) = delete;
    PAudioExport& operator=(const PAudioExport&) = delete;
    ~PAudioExport() override;

    // One file of all channels (off), or a file per channel (on: not offered by this form,
    // which then fails the run).
    void setMultipleChannelSelection(bool on) { multipleChannels = on; }
    void setDestinationFolder(const FNPath& folder);
    // `FFileType` objects (copied); the first is the type written. An empty list keeps "wav".
    void setFileTypes(const CmContainer& types);
    void setFileType(const FFileType& type);
    // False, changing nothing, for a value not in kBitDepths or kSampleRates.
    bool setBitDepth(int32 bits);
    bool setSampleRate(double rate);
    // The file's name inside the destination folder; the file type's extension is appended unless
    // the name already ends in it. A name with a separator, "." or ".." fails the run.
    void setFileName(const char16* name);
    // With on, a taken name moves on to the next free one instead of failing the run (off by
    // default); getExportedPath then names the file written.
    void setUniqueNames(bool on) { uniqueNames = on; }
    // The channels to export (not owned).
    void setSource(IAudioExportSource* newSource) { source = newSource; }
    // Seconds of the source's timeline.
    void setRange(double startSeconds, double lengthSeconds);

    int32 getBitDepth() const { return bitDepth; }
    double getSampleRate() const { return sampleRate; }
    const FFileType& getFileType() const { return *fileType; }

    // Renders and writes the file; see the class comment.
    Result run();

    // After run: the reason of a failure or cancel, empty after success.
    const String& getErrorText() const { return errorText; }
    // The file's path (set by run once the name is known, moved on when the name was taken;
    // also after a failure). No reference.
    FNPath* getExportedPath() const { return exportedPath; }
    // Frames written at the export's rate.
    int64 getWrittenFrames() const { return writtenFrames; }

    // The file type "wav" of the Wave handler.
    static const FFileType& waveFileType();
    // The writable file types, in registry order (the audio file handlers with kCanWrite), as
    // `FFileType` objects added to list (not owned by it).
    static bool collectWritableFileTypes(CmContainer& list);
    // Whether a writable file type has extension (compared ignoring case).
    static bool isWritableFileType(const char16* extension);

private:
    class Writer;
    class WaveWriter;
    class Mp3Writer;

    Result fail(const char16* text);
    Result failWith(const String& text);
    // The hidden, free name the file is written under beside target; one reference.
    FNPath* makePartialPath(const FNPath& target);
    // Gives the whole file at partial the target's name, never replacing a file; with unique
    // names a taken target moves on to the next free name.
    Result publish(FNPath& partial, FNPath& target);

    UProgressNotifier* progress;
    IAudioExportSource* source = nullptr;
    FNPath* folder = nullptr;
    FFileType* fileType = nullptr;
    String fileName;
    FNPath* exportedPath = nullptr;
    String errorText;
    double startSeconds = 0.0;
    double lengthSeconds = 0.0;
    double sampleRate = 44100.0;
    int64 writtenFrames = 0;
    int32 bitDepth = 24;
    bool multipleChannels = false;
    bool uniqueNames = false;
};
