#include "sequencer/audio/files/audiofileservices.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audioconverter.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <cmath>
#include <vector>

// The seam names the registry's kind bits for the model; they must stay the registry's.
static_assert(int32(IAudioServices::kReadableKind) == AMetaHandler::kCanRead);
static_assert(int32(IAudioServices::kWritableKind) == AMetaHandler::kCanWrite);
static_assert(int32(IAudioServices::kEncodedKind) == AMetaHandler::kEncoded);
static_assert(AudioConverter::kSignedInteger == 1 && AudioConverter::kFloatingPoint == 2);

namespace {

const OneTimeProcedure installAudioFileServices(true, &AudioFileServices::install, "AudioFileServices", 50);

// Streams are opened for reading in this mode.
constexpr int32 kSourceReadMode = 5;

// The stream the clip's audio reads from: the wrapped stream, else a file object of its first
// path. Null when there is neither.
SharedPtr<AudioStream> sourceStreamOf(const PClipAudio& source) {
    FObject* wrapped = source.getSource();
    if (wrapped && wrapped->isTypeOf("AudioStream"))
        return SharedPtr<AudioStream>(static_cast<AudioStream*>(wrapped));
    FNPath* first = source.getFilePath(0);
    if (!first) return SharedPtr<AudioStream>();
    SharedPtr<FNPath> path = SharedPtr<FNPath>::adopt(new FNPath(*first));
    return SharedPtr<AudioStream>::adopt(new AudioFile(path.get(), false));
}

bool nativeFileExists(const FNPath& path) {
    FNFileSystem* system = FNFileSystem::instance();
    return system && system->exists(const_cast<FNPath*>(&path));
}

// The target file object in the source's format, then the format's changes.
SharedPtr<AudioFile> makeTargetFile(AudioStream& stream, const FNPath& target,
                                    const AudioWriteFormat& format) {
    SharedPtr<FNPath> path = SharedPtr<FNPath>::adopt(new FNPath(target));
    if (format.fileType) path->setFileType(*format.fileType);
    SharedPtr<AudioFile> file = SharedPtr<AudioFile>::adopt(new AudioFile(path.get(), true));
    file->copyFormatFrom(&stream, true);
    file->setFrameCount(0);
    // A file of the source's type keeps the source's "bext" chunk (whose switch is the source's
    // own and not copied): its origin stamp and descriptions go along.
    AudioFile* sourceFile = stream.getAudioFile();
    if (!format.fileType && sourceFile && sourceFile->hasAttribute(AudioFileAttributes::kChunkBroadast))
        file->getAttributeSet().setAttribute(AudioFileAttributes::kChunkBroadast, FTaggedValue(int64(1)),
                                             AudioFileAttributes::kFlagsChunkSwitch);

    const double oldRate = stream.getSampleRate();
    if (format.sampleRate > 0 && format.sampleRate != oldRate) {
        double origin = 0;
        const bool hasOrigin = file->getFloatAttribute(AudioFileAttributes::kAudioOriginTime, origin);
        file->setSampleRate(format.sampleRate);
        // The stamp keeps its sample count: its time follows the new rate.
        if (hasOrigin && format.keepOriginStamp && oldRate > 0)
            file->setOriginTime(std::round(origin * oldRate) / format.sampleRate);
    }
    if ((format.channels == 1 || format.channels == 2) && format.channels != stream.getChannelCount())
        file->setChannelCount(format.channels);
    if (format.bitDepth > 0) {
        int32 sampleFormat = format.sampleFormat;
        if (sampleFormat != AudioConverter::kSignedInteger && sampleFormat != AudioConverter::kFloatingPoint)
            sampleFormat =
                format.bitDepth == 32 ? AudioConverter::kFloatingPoint : AudioConverter::kSignedInteger;
        file->setSampleSize(format.bitDepth);
        file->setSampleFormat(sampleFormat);
    }
    return file;
}

// Copies every frame of reader into writer in blocks; the copy's result.
int32 copyFrames(AudioAccessor& reader, AudioAccessor& writer, UProgressNotifier* progress) {
    const int64 total = reader.getFrameCount();
    const int64 divisor = progressScale(total > 0 ? total : 1);
    if (progress) progress->setRange(0, int32((total > 0 ? total : 0) / divisor));
    std::vector<uint8> buffer(size_t(IAudioServices::kCopyBlockFrames) * size_t(reader.getFrameSize()));
    int64 done = 0;
    bool flushed = false;
    int32 result = IAudioServices::kCopyDone;
    for (;;) {
        if (progress) {
            progress->setValue(int32(done / divisor));
            if (progress->isCancelled()) {
                result = IAudioServices::kCopyCancelled;
                break;
            }
        }
        // Never past the stream's end: a read there may still deliver (silent) frames.
        int32 wanted = IAudioServices::kCopyBlockFrames;
        if (total > 0 && total - done < wanted) wanted = int32(total - done);
        const int32 got = reader.read(wanted, buffer.data());
        if (got < 0) {
            result = IAudioServices::kCopyFailed;
            break;
        }
        // The stream may deliver fewer frames than asked for before its end: only no frame at
        // all, or the last frame reached, ends the copy.
        const bool last = got == 0 || wanted == 0 || (total > 0 && done + got >= total);
        if (got > 0) {
            if (writer.write(uint32(got), buffer.data(), last) < 0) {
                result = IAudioServices::kCopyFailed;
                break;
            }
            flushed = last;
        }
        done += got;
        if (last) break;
    }
    // What the rate stage still holds, when the last block did not give it out.
    if (result == IAudioServices::kCopyDone && !flushed && writer.needsConversion() &&
        writer.write(0, nullptr, true) < 0)
        result = IAudioServices::kCopyFailed;
    if (progress && result == IAudioServices::kCopyDone) progress->setValue(int32(done / divisor));
    return result;
}

} // namespace

AudioFileServices& AudioFileServices::instance() {
    static AudioFileServices services;
    return services;
}

bool AudioFileServices::install() {
    IAudioServices::install(&instance());
    return true;
}

int32 AudioFileServices::convertAudio(const PClipAudio& source, const FNPath& target,
                                      const AudioWriteFormat& format, UProgressNotifier* progress) {
    // Never over an existing file: the caller makes the name unique first.
    if (nativeFileExists(target)) return kCopyOpenFailed;
    SharedPtr<AudioStream> stream = sourceStreamOf(source);
    if (!stream) return kCopyFailed;
    SharedPtr<AudioFile> file = makeTargetFile(*stream, target, format);
    AudioStreamHandle* handle = file->createDataStream(AudioFile::kWriterOpenMode);
    if (!handle) {
        if (nativeFileExists(target)) file->removeFile(false);
        return kCopyOpenFailed;
    }

    if (progress) progress->begin();
    int32 result = kCopyFailed;
    {
        SharedPtr<AudioAccessor> reader =
            SharedPtr<AudioAccessor>::adopt(new AudioAccessor(stream.get(), kSourceReadMode, true));
        SharedPtr<AudioAccessor> writer =
            SharedPtr<AudioAccessor>::adopt(new AudioAccessor(handle, true, false));
        if (reader->isValid() && writer->isValid()) {
            // The writer takes the reader's frames and converts them into the file's format.
            writer->copyFormat(*reader);
            result = copyFrames(*reader, *writer, progress);
        }
    }
    const bool closed = handle->close();
    handle->release();
    if (progress) progress->end();
    if (result == kCopyDone && !closed) result = kCopyFailed;
    if (result != kCopyDone) file->removeFile(false);
    return result;
}

bool AudioFileServices::probeFile(const FNPath& path, AudioFileFacts& facts) {
    if (!nativeFileExists(path)) return false;
    SharedPtr<FNPath> copy = SharedPtr<FNPath>::adopt(new FNPath(path));
    SharedPtr<AudioFile> file = SharedPtr<AudioFile>::adopt(new AudioFile(copy.get(), false));
    if (!file->ensureHeaderRead() || file->getStatus() != IAudioFileStatus::kStatusOk) return false;
    facts.channels = file->getChannelCount();
    facts.sampleRate = file->getSampleRate();
    facts.bitDepth = file->getSampleSize();
    facts.sampleFormat = file->getSampleFormat();
    facts.frameCount = file->getFrameCount();
    facts.frameSize = file->getFrameSize();
    facts.directlyUsable = file->isPlainPcm();
    const FFileType* type = file->getFileType();
    facts.fileTypeName = type ? type->getDescription() : String();
    return true;
}

bool AudioFileServices::collectFileTypes(CmContainer& list, int32 anyOf, int32 noneOf) {
    return AudioFileHandler::collectFileTypes(list, anyOf, noneOf);
}

const FFileType* AudioFileServices::getBroadcastWaveType() {
    WaveFileHandler::registerWaveFiles();
    return WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile);
}

const FFileType* AudioFileServices::getDefaultFileType() {
    WaveFileHandler::registerWaveFiles();
    return WaveFileHandler::getWaveFileType(WaveFileHandler::kWaveFile);
}

const FFileType* AudioFileServices::getRecordFileType() {
    if (PluxDeck* deck = PluxDeck::instance())
        if (const FFileType* type = deck->getRecordFileType()) return type;
    return getDefaultFileType();
}

bool AudioFileServices::isAudioFileType(const FNPath& path) {
    SharedPtr<FNPath> copy = SharedPtr<FNPath>::adopt(new FNPath(path));
    return AudioFileHandler::isKnownAudioFile(copy.get(), false);
}

void AudioFileServices::suspendDiskStreaming(bool stopPlayback) {
    if (suspendDepth++ == 0) {
        // A take being recorded keeps its writer going: held back, it would lose audio. The files
        // the pool replaces meanwhile go by rename, which readers of the old file survive.
        PLUXRecorder* recorder = PLUXRecorder::instance();
        if (recorder && !recorder->isAnyChannelRecording()) {
            recorder->lockProcessing(true);
            lockedProcessing = true;
        }
    }
    if (stopPlayback && !stoppedPlayback) {
        TGTransport* transport = TGTransport::getTransport();
        // A recording is never stopped for a file operation.
        if (transport && transport->getState() != TGTransport::Stopped && !transport->isRecording()) {
            transport->stop();
            stoppedPlayback = true;
        }
    }
}

void AudioFileServices::resumeDiskStreaming() {
    if (suspendDepth == 0 || --suspendDepth > 0) return;
    if (lockedProcessing) {
        if (PLUXRecorder* recorder = PLUXRecorder::instance()) recorder->lockProcessing(false);
        lockedProcessing = false;
    }
    if (stoppedPlayback) {
        stoppedPlayback = false;
        if (TGTransport* transport = TGTransport::getTransport()) transport->start();
    }
}
