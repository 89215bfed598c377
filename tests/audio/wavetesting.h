// Helpers of the Wave handler's tests: files written through an `AudioFile` and its data stream,
// frames read back the same way, hand-made RIFF bytes, and sox's own decoding of a file.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/base/objects/sharedptr.h"

#include <cstdint>
#include <string>

class TempFolder;

// How a test file is written.
struct WaveSpec {
    int channels = 2;
    int bits = 16;
    bool isFloat = false;
    double rate = 48000;
    bool bext = false;         // "ChunkBroadast"
    bool ixml = false;         // "ChunkIXML"
    bool noRF64 = false;       // "NoWaveRF64Format"
    bool noExtensible = false; // "NoWaveExtensibleFormat"
    bool forceRF64 = false;    // the path's type is "RF64 Wave File"
};

// Registers the Wave handler (once) for the tests.
void useWaveFiles();

// Deterministic sample bytes for frames frames (floats within -1..1 for float specs).
std::string sampleBytes(const WaveSpec& spec, int64_t frames, uint32_t seed = 1);

// A new file object for the native path (newFile: about to be written).
SharedPtr<AudioFile> waveFileAt(const std::string& nativePath, bool newFile);
// Gives a new file object the format and options the description names.
void applySpec(AudioFile& file, const WaveSpec& spec);
// Writes the file through a data stream: the header, then samples in blocks, then close.
bool writeWave(const std::string& nativePath, const WaveSpec& spec, const std::string& samples);
// Writes the samples to a new file's data stream in blocks of 1000 frames (stopping at the first
// short write), then closes and releases the stream; false when a write or the close failed.
bool writeAndClose(AudioStreamHandle* stream, const WaveSpec& spec, const std::string& samples);

// Every frame of the file through a new object's data stream; empty when it does not open.
std::string readFrames(const std::string& nativePath);

// Little-endian bytes, RIFF chunks (padded when asked) and a RIFF file around chunks, whose size
// field is off by sizeError (for files with a wrong RIFF size).
std::string le(uint64_t value, int bytes);
std::string riffChunk(const char* id, const std::string& payload, bool pad = true);
std::string pcmFormat(int tag, int channels, int rate, int bits);
std::string riffFile(const std::string& chunks, int64_t sizeError = 0);

// The file's samples as sox decodes them, in the file's own encoding; failure text in error.
std::string soxDecoding(const std::string& nativePath, std::string& error);

// The file's bytes, at most limit of them.
std::string readNative(const std::string& nativePath, size_t limit = std::string::npos);
void writeNative(const std::string& nativePath, const std::string& bytes);
