/*
 * Renders a span of a source into one audio file that gets its final name only once it is
 * complete. A run checks its settings, picks a writer by the file type's extension, then pulls
 * planar blocks from the source, interleaves them, converts the rate where source and export
 * differ, and hands them on. The loop sees one small writer interface: open first, then the
 * writes, then close or abort. Once open has been tried, every ending but success goes through
 * abort and leaves a text saying why.
 */
#include "sequencer/audio/render/paudioexport.h"

#include "sequencer/audio/files/amp3writer.h"
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/streams/alsamplerateconverter.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The windowed-sinc converter with 64 zero crossings.
constexpr int32 kConverterQuality = 3;
// The most channels one file of this form takes.
constexpr int32 kMaxChannels = 32;

bool sameExtension(const FFileType& type, const char16* extension) {
    return extension &&
           type.getExtension().compare(ConstString(extension), ConstString::kCaseInsensitive) == 0;
}

// A name the file can take inside the destination folder: no separator of any platform form, not
// "." or "..", no control character.
bool isPlainFileName(const String& name) {
    const char16* text = name.text16();
    if (!text || !*text) return false;
    const std::u16string units(text);
    if (units == u"." || units == u"..") return false;
    for (char16 c : units)
        if (c == u'/' || c == u'\\' || c < 0x20) return false;
    return true;
}

} // namespace

// The file of one export: opened before the first block, fed interleaved floats at the export's
// rate, closed (header complete) or aborted (file removed).
class PAudioExport::Writer {
public:
    virtual ~Writer() = default;
    virtual bool open(FNPath& path, double rate, int32 channels, int32 bits, String& error) = 0;
    virtual bool write(const float* interleaved, int32 frames, String& error) = 0;
    virtual bool close(String& error) = 0;
    virtual void abort() = 0;
};

// Borrows the path, which must outlive the writer, and holds one reference each to the file, its
// stream and the accessor. The accessor goes before the stream it works on, and the file goes
// last, in the destructor.
class PAudioExport::WaveWriter : public PAudioExport::Writer {
public:
    ~WaveWriter() override {
        // A stream still open here means neither close nor abort was reached, so the unfinished
        // file is deleted as well.
        if (stream) abort();
        if (file) file->release();
    }

    bool open(FNPath& target, double rate, int32 channels, int32 bits, String& error) override {
        path = &target;
        file = new AudioFile(&target, true);
        file->setChannelCount(channels);
        file->setSampleSize(bits);
        file->setSampleRate(rate);
        // Depth 32 is stored as float, 16 and 24 as signed integers.
        file->setSampleFormat(bits == 32 ? kSampleFormatFloat : kSampleFormatSigned);
        stream = file->createDataStream(AudioFile::kWriterOpenMode);
        if (!stream) {
            error = String(u"The Wave file could not be created.");
            return false;
        }
        // The accessor is told the layout of the caller's buffers, interleaved 32-bit floats,
        // which is independent of the format set on the file above.
        accessor = new AudioAccessor(stream, true, false);
        accessor->setFrameFormat(kFrameFormatInterleaved);
        accessor->setSampleFormat(kSampleFormatFloat);
        accessor->setSampleSize(32);
        return true;
    }

    bool write(const float* interleaved, int32 frames, String& error) override {
        // No frames counts as success, so a block for which the converter returns nothing doesn't
        // end the run.
        if (frames <= 0) return true;
        // Fewer frames taken than offered is a failure; the rest is not retried.
        if (accessor->write(uint32(frames), interleaved, false) == frames) return true;
        error = String(u"The Wave file could not be written. The disk may be full.");
        return false;
    }

    bool close(String& error) override {
        releaseAccessor();
        const bool closed = stream->close();
        stream->release();
        // Cleared even when closing failed, so that a following abort doesn't close or release the
        // stream again and only deletes the file.
        stream = nullptr;
        if (!closed) error = String(u"The Wave file could not be completed. The disk may be full.");
        return closed;
    }

    // Works in each state: after a failed open (no stream), during writing, and after close, when
    // run still has to remove a file it could not complete or rename.
    void abort() override {
        releaseAccessor();
        if (stream) {
            stream->close();
            stream->release();
            stream = nullptr;
        }
        if (path) FNFileSystem::instance()->deleteFile(path);
    }

private:
    void releaseAccessor() {
        if (accessor) accessor->release();
        accessor = nullptr;
    }

    FNPath* path = nullptr;
    AudioFile* file = nullptr;
    AudioStreamHandle* stream = nullptr;
    AudioAccessor* accessor = nullptr;
};

class PAudioExport::Mp3Writer : public PAudioExport::Writer {
public:
    // The bit depth is ignored here, so the export's setting has no effect on an MP3 file.
    bool open(FNPath& target, double rate, int32 channels, int32, String& error) override {
        if (writer.open(target, rate, channels)) return true;
        error = writer.getErrorText();
        return false;
    }
    bool write(const float* interleaved, int32 frames, String& error) override {
        if (writer.write(interleaved, frames)) return true;
        error = writer.getErrorText();
        return false;
    }
    bool close(String& error) override {
        if (writer.close()) return true;
        error = writer.getErrorText();
        return false;
    }
    void abort() override { writer.abort(); }

private:
    AMp3Writer writer;
};

PAudioExport::PAudioExport(UProgressNotifier* progress, int32) : progress(progress) {
    // A copy of its own, so that setFileType can assign into it without changing the registered
    // type. It is never null from here on.
    fileType = new FFileType(waveFileType());
}

PAudioExport::~PAudioExport() {
    if (folder) folder->release();
    if (fileType) fileType->release();
    if (exportedPath) exportedPath->release();
}

const FFileType& PAudioExport::waveFileType() {
    // Registering comes first because the looked-up type is dereferenced without a test.
    WaveFileHandler::registerWaveFiles();
    return *WaveFileHandler::getWaveFileType(WaveFileHandler::kWaveFile);
}

bool PAudioExport::collectWritableFileTypes(CmContainer& list) {
    WaveFileHandler::registerWaveFiles();
    AMp3Writer::registerMp3Files();
    return AudioFileHandler::collectFileTypes(list, AMetaHandler::kCanWrite, 0);
}

bool PAudioExport::isWritableFileType(const char16* extension) {
    WaveFileHandler::registerWaveFiles();
    AMp3Writer::registerMp3Files();
    for (int32 i = 0;; i++) {
        AMetaHandler* entry = AMetaHandler::at(i);
        // The registry has no count here; the first null entry ends the search.
        if (!entry) return false;
        if ((entry->flags & AMetaHandler::kCanWrite) && entry->fileType &&
            sameExtension(*entry->fileType, extension))
            return true;
    }
}

void PAudioExport::setDestinationFolder(const FNPath& newFolder) {
    // Copied before the old folder is released, so passing the export's own current folder still
    // works.
    auto* copy = new FNPath(newFolder);
    if (folder) folder->release();
    folder = copy;
}

void PAudioExport::setFileTypes(const CmContainer& types) {
    // When the first object is missing or of another type, the current file type stays; later
    // objects are not looked at.
    if (types.count() > 0 && types.at(0) && types.at(0)->isTypeOf("FFileType"))
        setFileType(*static_cast<FFileType*>(types.at(0)));
}

void PAudioExport::setFileType(const FFileType& type) {
    fileType->assign(type);
}

bool PAudioExport::setBitDepth(int32 bits) {
    if (std::find(std::begin(kBitDepths), std::end(kBitDepths), bits) == std::end(kBitDepths)) return false;
    bitDepth = bits;
    return true;
}

bool PAudioExport::setSampleRate(double rate) {
    // The comparison is exact: 44100.0 is accepted, 44100.5 and NaN are not.
    if (std::find(std::begin(kSampleRates), std::end(kSampleRates), rate) == std::end(kSampleRates))
        return false;
    sampleRate = rate;
    return true;
}

void PAudioExport::setFileName(const char16* name) {
    // Null becomes an empty name, which run then refuses.
    fileName = String(name ? name : u"");
}

void PAudioExport::setRange(double start, double length) {
    startSeconds = start;
    lengthSeconds = length;
}

PAudioExport::Result PAudioExport::fail(const char16* text) {
    errorText = String(text);
    return kExportFailed;
}

PAudioExport::Result PAudioExport::failWith(const String& text) {
    // A source or writer may fail without giving a reason; the general text keeps the error text
    // from being empty after a failure.
    errorText = text.isEmpty() ? String(u"The export failed.") : text;
    return kExportFailed;
}

// For the target "Mix.wav" this gives ".Mix-partial.wav". The name is made unique last, after the
// extension is in place, so a partial file left by an interrupted run is not written over.
FNPath* PAudioExport::makePartialPath(const FNPath& target) {
    String stem;
    target.getNameWithoutExtension(stem, false);
    String name(u".");
    name.append(stem);
    name.append(kPartialSuffix);
    name.append(u".");
    name.append(fileType->getExtension());
    auto* partial = new FNPath(target);
    partial->setName(name.text16());
    partial->setFileType(*fileType);
    partial->makeUniqueName();
    return partial;
}

// Tries the rename first and asks whether the target exists only after a refusal, so no gap opens
// between a check and the rename. Target is the object getExportedPath returns, so moving it on to
// a free name also updates what the caller sees.
PAudioExport::Result PAudioExport::publish(FNPath& partial, FNPath& target) {
    FNFileSystem* files = FNFileSystem::instance();
    for (int32 attempt = 0; attempt < kMaxNameTries; attempt++) {
        if (files->rename(&partial, target.getName().text16())) return kExportDone;
        // Only a name taken meanwhile moves on; any other refusal fails the run.
        if (!files->fileExists(&target)) return fail(u"The exported file could not be given its name.");
        if (!uniqueNames) return failWith(withText(kExistsText, target.getName()));
        target.makeUniqueName();
    }
    return failWith(withText(kExistsText, target.getName()));
}

PAudioExport::Result PAudioExport::run() {
    errorText = String();
    writtenFrames = 0;
    if (multipleChannels) return fail(u"Exporting a file per channel is not offered.");
    if (!source) return fail(u"There is nothing to export.");
    if (!folder) return fail(u"No destination folder is set.");
    if (fileName.isEmpty()) return fail(u"No file name is set.");
    if (!isPlainFileName(fileName))
        return fail(u"The file name must name a file inside the destination folder.");
    // Written as a negated comparison so that a NaN length fails too.
    if (!(lengthSeconds > 0.0) || !std::isfinite(lengthSeconds) || !std::isfinite(startSeconds) ||
        startSeconds < 0.0)
        return fail(u"The export range is empty.");
    const int32 channels = source->getChannelCount();
    const double sourceRate = source->getSampleRate();
    if (channels < 1 || channels > kMaxChannels) return fail(u"The source has no channels to export.");
    if (!(sourceRate > 0.0)) return fail(u"The source has no sample rate.");

    // The name keeps what it holds; the type's extension is appended unless the name ends in it.
    String name(fileName);
    {
        FNPath plain(name.text16(), *folder, FPath::kFile);
        String extension;
        // With the type "wav", "Mix.v2" becomes "Mix.v2.wav", while "Mix.WAV" stays as it is.
        if (!plain.getExtension(extension) ||
            extension.compare(fileType->getExtension(), ConstString::kCaseInsensitive) != 0) {
            name.append(u".");
            name.append(fileType->getExtension());
        }
    }
    auto* path = new FNPath(name.text16(), *folder, FPath::kFile);
    path->setFileType(*fileType);
    if (exportedPath) exportedPath->release();
    exportedPath = path;
    FNFileSystem* files = FNFileSystem::instance();
    // Checked before rendering so that a taken name fails at once instead of after a long render.
    // publish deals with a name taken later.
    if (files->fileExists(path)) {
        if (!uniqueNames) return failWith(withText(kExistsText, path->getName()));
        path->makeUniqueName();
    }
    // The file is written under a hidden name of its own and takes its name only when it is
    // whole, by a rename that never replaces a file: a file that took the name meanwhile stays.
    // The folder is made when it is missing, as the stream is created.
    const SharedPtr<FNPath> partialHolder = SharedPtr<FNPath>::adopt(makePartialPath(*path));
    FNPath* partial = partialHolder.get();

    std::unique_ptr<Writer> writer;
    if (sameExtension(*fileType, u"mp3"))
        writer = std::make_unique<Mp3Writer>();
    else if (sameExtension(*fileType, u"wav"))
        writer = std::make_unique<WaveWriter>();
    else
        return fail(u"The file type cannot be written.");
    String error;
    if (!writer->open(*partial, sampleRate, channels, bitDepth, error)) {
        writer->abort();
        return failWith(error);
    }

    // Seconds become frames at the source's rate, not the export's: a start of 1.5 s at 48000 Hz
    // is frame 72000.
    const int64 startFrame = std::llround(startSeconds * sourceRate);
    const int64 frameCount = std::llround(lengthSeconds * sourceRate);
    // A positive length can still round to nothing: 0.00001 s at 48000 Hz is 0.48 frames, so 0.
    if (frameCount <= 0) {
        writer->abort();
        return fail(u"The export range is empty.");
    }
    if (!source->beginRender(startFrame, frameCount, error)) {
        writer->abort();
        return failWith(error);
    }

    std::unique_ptr<ALSampleRateConverter> converter;
    if (sourceRate != sampleRate)
        converter =
            std::make_unique<ALSampleRateConverter>(channels, sourceRate, sampleRate, kConverterQuality);
    // One buffer holds all channels one after the other; channel 1 starts at float 1024.
    std::vector<float> planes(size_t(kBlockFrames) * size_t(channels));
    std::vector<float*> planePointers(static_cast<size_t>(channels));
    for (int32 c = 0; c < channels; c++) planePointers[size_t(c)] = planes.data() + size_t(c) * kBlockFrames;
    std::vector<float> interleaved(size_t(kBlockFrames) * size_t(channels));
    std::vector<float> converted;
    if (converter)
        converted.resize(size_t(ALSampleRateConverter::maxOutputFrameCount(kBlockFrames, sourceRate,
                                                                           sampleRate, kConverterQuality)) *
                         size_t(channels));

    std::atomic<bool> fallbackCancel{false};
    std::atomic<bool>* previousFlag = nullptr;
    int64 divisor = 1;
    if (progress) divisor = beginScaledProgress(*progress, frameCount, &fallbackCancel, previousFlag);

    Result result = kExportDone;
    int64 done = 0;
    // From here errors leave by break, not return, so that endRender and endScaledProgress below
    // are reached on every path. A range of 2500 frames asks for 1024, 1024 and 452 when the
    // source fills each block.
    while (done < frameCount) {
        const int32 want = int32(std::min<int64>(kBlockFrames, frameCount - done));
        const int32 got = source->renderBlock(planePointers.data(), want, error);
        // A count above the request is treated as a failure, because the copy below would read
        // past the channel's buffer.
        if (got < 0 || got > want) {
            result = failWith(error);
            break;
        }
        if (got == 0) {
            result = fail(u"The audio to export ended before the end of the range.");
            break;
        }
        // Planar to interleaved: with two channels, frame 3 of channel 1 lands at index 7.
        for (int32 f = 0; f < got; f++)
            for (int32 c = 0; c < channels; c++)
                interleaved[size_t(f) * size_t(channels) + size_t(c)] = planePointers[size_t(c)][f];
        done += got;
        // Tells the converter that no more input follows this block.
        const bool last = done >= frameCount;
        const float* out = interleaved.data();
        int32 outFrames = got;
        if (converter) {
            outFrames = converter->processFloat(interleaved.data(), converted.data(), got, channels, last);
            out = converted.data();
        }
        if (!writer->write(out, outFrames, error)) {
            result = failWith(error);
            break;
        }
        // Counts frames after conversion, whereas done counts source frames; the two differ when
        // the rates do.
        writtenFrames += outFrames;
        if (progress) {
            progress->setValue(int32(done / divisor));
            // Also read after the last block, so a cancel arriving then still discards the file.
            if (progress->isCancelled()) {
                result = kExportCancelled;
                errorText = String(kCancelledText);
                break;
            }
        }
    }
    source->endRender();
    if (progress) endScaledProgress(*progress, previousFlag);

    // The file must be closed before it is renamed, so that its header is complete when it appears
    // under the final name.
    if (result == kExportDone && !writer->close(error)) result = failWith(error);
    if (result == kExportDone) result = publish(*partial, *path);
    if (result != kExportDone) {
        writer->abort();
        writtenFrames = 0;
    }
    return result;
}
