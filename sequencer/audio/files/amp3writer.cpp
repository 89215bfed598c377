/*
 * Turns interleaved float frames into a finished MP3 file on disk. A non-null stream is what marks
 * the writer as open: open sets up the encoder first and the file second, write clamps and encodes
 * one block at a time, and close drains the encoder and then goes back to the start of the file.
 * Each failure in these steps goes through fail, which keeps the text and gives the false to
 * return. The encoder and the path outlive the stream, until the next successful open or the
 * destructor replaces or frees them.
 */
#include "sequencer/audio/files/amp3writer.h"

#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char16* kMp3Description = u"MP3 File";
// What lame_encode_flush may write at most.
constexpr int32 kFlushBytes = 7200;

// The class keeps the encoder as an untyped pointer, so that its header does not need lame's.
lame_t lameOf(void* encoder) {
    return static_cast<lame_t>(encoder);
}

// The registry's handler of MP3 files: the format is written by `AMp3Writer`, never read or
// streamed, so every header operation answers failure.
class Mp3FileHandler : public AudioFileHandler {
public:
    explicit Mp3FileHandler(AudioFile* file) : AudioFileHandler(file) {}
    AudioStreamHandle* openDataStream(int32) override { return nullptr; }
    AudioStreamHandle* createDataStream(int32) override { return nullptr; }
    bool parseHeader(FStream&) override { return false; }
    bool canStoreMetadata() override { return false; }
    bool writeHeader(FStream&) override { return false; }
    bool finishHeader(FStream&) override { return false; }
    int64 getMaxFrameCount() override { return 0; }
};

AudioFileHandler* makeMp3Handler(AudioFile& file) {
    return new Mp3FileHandler(&file);
}

OneTimeProcedure mp3Registration(true, &AMp3Writer::registerMp3Files, "AMp3Writer", 50);

} // namespace

AMp3Writer::~AMp3Writer() {
    // Only a file still open is deleted here; after close the stream is null and the finished file
    // stays. This has to come before the path is released, as abort deletes by it.
    if (isOpen()) abort();
    if (encoder) lame_close(lameOf(encoder));
    if (filePath) filePath->release();
}

FFileType* AMp3Writer::getMp3FileType() {
    // Lives as long as the process: the registries keep pointers to it.
    static FFileType* type = [] {
        auto* made = new FFileType(kMp3Description, u"MPG3", u"mp3");
        made->setMimeType(u"audio/mpeg");
        made->setUniformTypeId(u"public.mp3");
        return made;
    }();
    return type;
}

bool AMp3Writer::registerMp3Files() {
    static bool registered = false;
    if (registered) return true;
    registered = true;
    AudioFileHandler::registerFileHandler(getMp3FileType(), &makeMp3Handler, nullptr,
                                          AMetaHandler::kCanWrite | AMetaHandler::kEncoded);
    return true;
}

bool AMp3Writer::fail(const char16* text) {
    errorText = String(text);
    return false;
}

bool AMp3Writer::open(const FNPath& path, double sampleRate, int32 channels, int32 bitRate) {
    if (isOpen()) return fail(u"The file is already open.");
    errorText = String();
    if (channels < 1 || channels > 2) return fail(u"MP3 files hold one or two channels.");
    // Lame takes whole rates: 44099.6 becomes 44100.
    const int rate = int(std::lround(sampleRate));
    // Close leaves the encoder in place, so one from an earlier file is freed here.
    if (encoder) lame_close(lameOf(encoder));
    encoder = lame_init();
    if (!encoder) return fail(u"The MP3 encoder could not be started.");
    lame_t lame = lameOf(encoder);
    lame_set_in_samplerate(lame, rate);
    // The same rate on both sides keeps lame from resampling.
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, bitRate);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 1);
    // An automatic ID3v2 tag would take the start of the file, where close writes the information
    // frame.
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        // Cleared so that the destructor does not close the same encoder again.
        encoder = nullptr;
        return fail(u"The MP3 encoder does not take this sample rate or bit rate.");
    }
    FNFileSystem* files = FNFileSystem::instance();
    // Reached only once the encoder has accepted the settings, so a refused rate leaves no empty
    // file behind.
    auto* target = new FNPath(path);
    if (files->fileExists(target)) {
        target->release();
        return fail(u"The file exists already.");
    }
    int32 error = 0;
    stream = files->createStream(target, FFileSystem::kRead | FFileSystem::kWrite, &error);
    if (!stream) {
        target->release();
        return fail(u"The file could not be created.");
    }
    if (filePath) filePath->release();
    // Takes over the reference that new gave.
    filePath = target;
    channelCount = channels;
    return true;
}

bool AMp3Writer::writeBytes(const unsigned char* bytes, int32 count) {
    // The encoder holds samples back until it can fill a frame, so a block that yields no bytes is
    // a success.
    if (count <= 0) return true;
    int32 written = 0;
    if (stream->write(bytes, count, &written) != kResultOk || written != count)
        return fail(u"The MP3 file could not be written.");
    return true;
}

bool AMp3Writer::write(const float* interleaved, int32 frames) {
    if (!isOpen()) return fail(u"The file is not open.");
    if (frames <= 0) return true;
    // lame's float input is taken as full scale at 1.0 and not clipped.
    const size_t samples = size_t(frames) * size_t(channelCount);
    clipped.resize(samples);
    for (size_t i = 0; i < samples; i++) {
        const float value = interleaved[i];
        // Clamping alone would let NaN through. 1.5 becomes 1.0, while NaN and both infinities
        // become silence.
        clipped[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    // The encoder's own bound for its output: 1.25 x samples + 7200 bytes.
    const int32 capacity = int32(frames + frames / 4 + kFlushBytes);
    buffer.resize(size_t(capacity));
    int result = 0;
    if (channelCount == 2) {
        result = lame_encode_buffer_interleaved_ieee_float(lameOf(encoder), clipped.data(), frames,
                                                           buffer.data(), capacity);
    } else {
        // Interleaved mono is simply the left channel, so the right one is null.
        result = lame_encode_buffer_ieee_float(lameOf(encoder), clipped.data(), nullptr, frames,
                                               buffer.data(), capacity);
    }
    if (result < 0) return fail(u"The MP3 encoder failed.");
    return writeBytes(buffer.data(), result);
}

bool AMp3Writer::close() {
    if (!isOpen()) return fail(u"The file is not open.");
    buffer.resize(size_t(kFlushBytes));
    const int flushed = lame_encode_flush(lameOf(encoder), buffer.data(), kFlushBytes);
    bool ok = flushed >= 0 ? writeBytes(buffer.data(), flushed) : fail(u"The MP3 encoder failed.");
    if (ok) {
        // The information frame replaces the empty first frame: the file starts with it, as no
        // ID3 tag comes before.
        const size_t needed = lame_get_lametag_frame(lameOf(encoder), nullptr, 0);
        if (needed > 0) {
            buffer.resize(needed);
            const size_t got = lame_get_lametag_frame(lameOf(encoder), buffer.data(), needed);
            int64 at = 0;
            if (got == needed && stream->seek(0, FStreamer::kSeekSet, &at) == kResultOk)
                ok = writeBytes(buffer.data(), int32(got));
        }
    }
    // Runs after a failure too. The path is kept, so the caller can still remove the file with
    // abort.
    closeStream();
    return ok;
}

void AMp3Writer::closeStream() {
    if (!stream) return;
    FNFileSystem::instance()->closeStream(stream);
    stream = nullptr;
}

void AMp3Writer::abort() {
    // The stream is closed before its file is deleted. As the path outlives the stream, a call
    // after close deletes that file as well.
    closeStream();
    if (filePath) FNFileSystem::instance()->deleteFile(filePath);
}
