// `AMp3Writer`: writes an MP3 file from interleaved float frames through libmp3lame, and the
// registration of the file type "MP3 File" (extension "mp3") as a writable, encoded audio file
// type, so that the export dialogs offer it.
//
// The writer encodes constant-bit-rate MPEG-1 Layer III (320 kbit/s by default) at the rate and
// channel count it is opened with (1 or 2 channels; the rates MP3 knows). At `close` the encoder
// is flushed and the LAME information frame, which players read the exact length from, is
// written over the empty frame the encoder put first. No ID3 tag is written. Reading MP3 files
// is not offered: the registered handler refuses every header.
//
// One owner and one thread at a time; the encoder allocates when the writer is opened and per
// call to `write` never more than its output buffer needs.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FFileType;
class FNPath;
class FStream;

class AMp3Writer {
public:
    static constexpr int32 kDefaultBitRate = 320;

    AMp3Writer() = default;
    AMp3Writer(const AMp3Writer&) = delete;
    AMp3Writer& operator=(const AMp3Writer&) = delete;
    // Closes an open file as abort does.
    ~AMp3Writer();

    // Creates the file (an existing file is refused) and sets up the encoder; false with a
    // reason in getErrorText.
    bool open(const FNPath& path, double sampleRate, int32 channels, int32 bitRate = kDefaultBitRate);
    // Encodes frames interleaved frames of samples in -1 .. 1 (louder ones are clipped); false on a
    // failed encode or write.
    bool write(const float* interleaved, int32 frames);
    // Flushes the encoder, writes the information frame and closes the file; false on failure
    // (the file is then left for the caller to remove).
    bool close();
    // Closes and deletes the file.
    void abort();

    bool isOpen() const { return stream != nullptr; }
    const String& getErrorText() const { return errorText; }

    // The registered file type "MP3 File" (extension "mp3", MIME type "audio/mpeg"); lives as
    // long as the process.
    static FFileType* getMp3FileType();
    // Registers the file type with the audio file handlers (writable, encoded); once. True.
    static bool registerMp3Files();

private:
    bool writeBytes(const unsigned char* bytes, int32 count);
    bool fail(const char16* text);
    void closeStream();

    void* encoder = nullptr;
    FStream* stream = nullptr;
    FNPath* filePath = nullptr;
    int32 channelCount = 0;
    std::vector<unsigned char> buffer;
    std::vector<float> clipped;
    String errorText;
};
