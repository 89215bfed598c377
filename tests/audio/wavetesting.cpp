/*
 * Makes sample data, writes and reads it through AudioFile streams, and assembles RIFF bytes
 * without any handler. A WaveSpec carries the format through the writing side: sampleBytes
 * generates for it, applySpec puts it on a new AudioFile, and writeAndClose derives the frame size
 * from it. readFrames goes back through a fresh AudioFile, while readNative and soxDecoding look
 * at the stored file from outside. The stream helpers need the handler registered by useWaveFiles
 * before they open a path.
 */
#include "tests/audio/wavetesting.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/support/outsidetool.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace AudioFileAttributes;

void useWaveFiles() {
    WaveFileHandler::registerWaveFiles();
}

std::string sampleBytes(const WaveSpec& spec, int64_t frames, uint32_t seed) {
    // Rounds up to whole bytes: 12 bits take 2, 24 take 3.
    const int bytes = (spec.bits + 7) / 8;
    std::string out;
    out.reserve(size_t(frames * spec.channels * bytes));
    uint32_t state = seed * 2654435761u + 12345u;
    for (int64_t i = 0; i < frames * spec.channels; i++) {
        // One step for each sample, not for each frame, so the channels differ. Unsigned
        // arithmetic wraps at 32 bits, which makes a seed give the same bytes on any machine.
        state = state * 1664525u + 1013904223u;
        if (spec.isFloat) {
            // The upper 24 bits run from 0 to 2^24 - 1. Taking away 2^23 and dividing by it gives
            // -1 up to just below 1, and the factor keeps the value within 0.9 of zero.
            const float value = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23) * 0.9f;
            char raw[4];
            std::memcpy(raw, &value, 4);
            out.append(raw, 4);
        } else {
            // Lowest byte first. The remainder keeps the shift below 32 for samples wider than
            // four bytes, which repeat the state's bytes.
            for (int b = 0; b < bytes; b++) out.push_back(char((state >> (8 * (b % 4))) & 0xFF));
        }
    }
    return out;
}

SharedPtr<AudioFile> waveFileAt(const std::string& nativePath, bool newFile) {
    String text = FNFileSystem::fromNativePath(nativePath.c_str());
    auto path = SharedPtr<FNPath>::adopt(new FNPath(text.text16(), FPath::kFile));
    return SharedPtr<AudioFile>::adopt(new AudioFile(path, newFile));
}

void applySpec(AudioFile& file, const WaveSpec& spec) {
    file.setChannelCount(spec.channels);
    file.setSampleSize(spec.bits);
    file.setSampleRate(spec.rate);
    // Float is decided before the width, so a float spec gives 2 whatever its bits; integer
    // samples give 0 up to 8 bits and 1 above.
    file.setSampleFormat(spec.isFloat ? 2 : (spec.bits <= 8 ? 0 : 1));
    IMediaAttributes& set = file.getAttributeSet();
    if (spec.bext) set.setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    if (spec.ixml) set.setAttribute(kChunkIXML, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    if (spec.noRF64)
        set.setAttribute(WaveFileHandler::kNoWaveRF64Format, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    if (spec.noExtensible)
        set.setAttribute(WaveFileHandler::kNoWaveExtensibleFormat, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    // The type belongs to the path, not to the AudioFile, so a file object without a path is left
    // as it is.
    if (spec.forceRF64 && file.getFile())
        file.getFile()->setFileType(*WaveFileHandler::getWaveFileType(WaveFileHandler::kRF64WaveFile));
}

bool writeWave(const std::string& nativePath, const WaveSpec& spec, const std::string& samples) {
    auto file = waveFileAt(nativePath, true);
    applySpec(*file, spec);
    AudioStreamHandle* stream = file->createDataStream(3);
    if (!stream) return false;
    return writeAndClose(stream, spec, samples);
}

bool writeAndClose(AudioStreamHandle* stream, const WaveSpec& spec, const std::string& samples) {
    const int frameSize = spec.channels * ((spec.bits + 7) / 8);
    // The division drops a trailing partial frame: 10 bytes of 4-byte frames write 2 frames.
    const int64_t frames = int64_t(samples.size()) / frameSize;
    bool ok = true;
    for (int64_t at = 0; at < frames && ok;) {
        // 2500 frames go out as 1000, 1000 and 500.
        const int32 block = int32(frames - at < 1000 ? frames - at : 1000);
        // The stream counts in frames, the sample pointer in bytes. A short write clears ok, which
        // ends the loop.
        ok = stream->write(block, samples.data() + at * frameSize) == block;
        at += block;
    }
    // close comes first in the expression, so the stream is closed after a failed write too.
    ok = stream->close() && ok;
    stream->release();
    return ok;
}

std::string readFrames(const std::string& nativePath) {
    auto file = waveFileAt(nativePath, false);
    const int64_t frames = file->getFrameCount();
    const int frameSize = file->getFrameSize();
    AudioStreamHandle* stream = file->openDataStream(5);
    if (!stream) return std::string();
    std::string out;
    if (frames > 0 && frameSize > 0 && stream->seek(0) == 0) {
        out.resize(size_t(frames * frameSize));
        int64_t done = 0;
        while (done < frames) {
            const int32 block = int32(frames - done < 4096 ? frames - done : 4096);
            const int32 got = stream->read(block, &out[size_t(done * frameSize)]);
            // A read of nothing or an error ends the loop, which would otherwise spin forever on a
            // file holding fewer frames than it announces.
            if (got <= 0) break;
            done += got;
        }
        // Cuts off the zeros of frames that were not delivered, so the length shows how much was
        // really read.
        out.resize(size_t(done * frameSize));
    }
    stream->close();
    stream->release();
    return out;
}

std::string le(uint64_t value, int bytes) {
    std::string out;
    // le(0x1234, 2) gives 0x34, 0x12. At most 8 bytes can be asked for, as a shift by 64 is
    // undefined.
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
    return out;
}

std::string riffChunk(const char* id, const std::string& payload, bool pad) {
    std::string chunk = std::string(id, 4) + le(payload.size(), 4) + payload;
    // The pad byte is not in the size field: a 3-byte payload stores 3 and takes up 4.
    if (pad && (payload.size() & 1)) chunk.push_back('\0');
    return chunk;
}

std::string pcmFormat(int tag, int channels, int rate, int bits) {
    const int align = channels * ((bits + 7) / 8);
    // The byte rate is multiplied in 64 bits before its low four bytes are stored; 48000 Hz in
    // 16-bit stereo gives 48000 * 4 = 192000.
    std::string fmt = le(tag, 2) + le(channels, 2) + le(rate, 4) + le(uint64_t(rate) * align, 4) +
                      le(align, 2) + le(bits, 2);
    // Tags other than 1 get a zero extension length, making the format 18 bytes instead of 16.
    if (tag != 1) fmt += le(0, 2);
    return fmt;
}

std::string riffFile(const std::string& chunks, int64_t sizeError) {
    // The 4 counts the "WAVE" that follows the size. The sum is signed, so a negative sizeError
    // can understate the length.
    return "RIFF" + le(uint64_t(int64_t(chunks.size()) + 4 + sizeError), 4) + "WAVE" + chunks;
}

std::string readNative(const std::string& nativePath, size_t limit) {
    std::ifstream in(nativePath, std::ios::binary);
    if (limit != std::string::npos) {
        std::string head(limit, '\0');
        in.read(head.data(), std::streamsize(limit));
        // gcount is what was really read: a file shorter than limit gives its own length, one that
        // does not open an empty string.
        head.resize(size_t(in.gcount()));
        return head;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeNative(const std::string& nativePath, const std::string& bytes) {
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string soxDecoding(const std::string& nativePath, std::string& error) {
    const std::string raw = nativePath + ".sox.raw";
    ToolRun run = runTool({"sox", "-V1", nativePath, "-t", "raw", raw});
    if (!run.started) {
        error = "sox is not installed: run scripts/setup";
        return std::string();
    }
    if (run.exitCode != 0) {
        error = "sox failed: " + run.output;
        return std::string();
    }
    std::string bytes = readNative(raw);
    // The decoded copy lies beside the tested file and is removed once its bytes are in memory.
    std::remove(raw.c_str());
    return bytes;
}
