// The run the Wave and Wave64 harnesses share: the input is written as a file and opened; it must
// open as unreadable or with no more frames than its bytes hold (and whatever else the format
// bounds), opening must not write it, and every frame must read through a data stream. A
// readable file then gets an iXML document to place and its header repaired in place, and must
// open again with the same channel count and pass the same checks.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/fuzz/fuzzsupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace fuzz {

// What one harness checks beyond the shared run.
struct WaveHarness {
    // The input's name in the folder: its ending picks the handler.
    const char* fileName;
    // The most frames each data stream read asks for.
    int32 block;
    // Whether the frames the file claims (of frameSize bytes each) fit in its length bytes, with
    // whatever else the format bounds.
    bool (*fits)(AudioFile& file, int64 frames, int64 frameSize, int64 length);
    // Changes made before the repair besides the iXML document; may be null.
    void (*edit)(AudioFile& file);
    // A check of the repaired file's bytes; may be null.
    bool (*repairedOk)(const std::string& bytes);
};

// The file at the native path, opened as an existing file; the caller releases it.
inline AudioFile* openAudioFile(const std::string& native) {
    String text = FNFileSystem::fromNativePath(native.c_str());
    auto* path = new FNPath(text.text16(), FPath::kFile);
    auto* file = new AudioFile(path, false);
    path->release();
    return file;
}

// The file's bytes in one read (a missing file reads as empty).
inline std::string fileContents(const std::string& native) {
    std::ifstream in(native, std::ios::binary | std::ios::ate);
    if (!in) return std::string();
    const std::streamoff length = in.tellg();
    std::string bytes(size_t(length > 0 ? length : 0), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// The bytes one data stream read may fill: a format of enormous frames (thousands of channels)
// reads fewer frames at a time instead of filling megabytes on every input.
constexpr int64 kMaxReadBytes = 64 * 1024;

// Aborts when a readable file claims frames that do not fit, or a data stream reads more frames
// than it claims.
inline void checkFrames(const WaveHarness& harness, AudioFile& file, int64 length) {
    if (file.getStatus() != 0) return;
    const int64 frames = file.getFrameCount();
    const int64 frameSize = file.getFrameSize();
    if (frames < 0 || frameSize <= 0) std::abort();
    if (!harness.fits(file, frames, frameSize, length)) std::abort();
    AudioStreamHandle* stream = file.openDataStream(5);
    if (!stream) return;
    const int32 block = int32(std::max<int64>(1, std::min<int64>(harness.block, kMaxReadBytes / frameSize)));
    // Exactly the bytes a read may fill, so that the address checks catch a write past them; left
    // uncleared, since the frames read are counted, not judged.
    const std::unique_ptr<char[]> buffer(new char[size_t(frameSize) * size_t(block)]);
    int64 total = 0;
    if (stream->seek(0) == 0) {
        for (int32 got; (got = stream->read(block, buffer.get())) > 0;) total += got;
    }
    if (total > frames) std::abort();
    stream->close();
    stream->release();
}

// The shared run over one input (handlers registered by the caller); returns the harness's 0.
inline int runWaveInput(const WaveHarness& harness, const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    clearFolder();
    const std::string native = folder().nativeOf(harness.fileName);
    {
        std::ofstream out(native, std::ios::binary);
        out.write(input.data(), std::streamsize(input.size()));
    }
    AudioFile* file = openAudioFile(native);
    checkFrames(harness, *file, int64(size));
    // Opening never writes.
    if (fileContents(native) != input) std::abort();
    const bool readable = file->getStatus() == 0;
    const int32 channels = readable ? file->getChannelCount() : 0;
    if (readable) {
        file->getAttributeSet().setAttribute(AudioFileAttributes::kChunkIXML, FTaggedValue(int64(1)),
                                             AudioFileAttributes::kFlagsChunkSwitch);
        if (harness.edit) harness.edit(*file);
        file->saveChanges(true);
    }
    file->release();
    if (!readable) return 0;
    const std::string repaired = fileContents(native);
    if (harness.repairedOk && !harness.repairedOk(repaired)) std::abort();
    AudioFile* again = openAudioFile(native);
    if (again->getStatus() != 0 || again->getChannelCount() != channels) std::abort();
    checkFrames(harness, *again, int64(repaired.size()));
    again->release();
    return 0;
}

} // namespace fuzz
