// The audio channel's recording: its record file from preparation to closing, the position of the
// file in the recorder bus's input stream, the writing of the recorded frames and the reports.
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobuffer.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/containers/fblockallocator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/mixerdevice/irecordfilepathservice.h"
#include "sequencer/model/audio/itrackchannellink.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <thread>

namespace {

// A notification popup stays this long.
constexpr int32 kPopupMilliseconds = 3000;
// One write or silence fill uses at most this many bytes of pool memory.
constexpr int64 kMaxChunkBytes = int64(1) << 30;
// The writes a stop or a ring change makes at most to catch up (each moves up to 65536 frames
// without a stop, more with one): bounded, whatever the input does meanwhile.
constexpr int32 kFinalWritePasses = 4096;
// A format that holds this many frames or more (centuries of audio) has no limit for a take.
constexpr int64 kUnlimitedFrames = int64(1) << 48;
// The sample size of a new file without an audio device.
constexpr int32 kNoDeviceBitDepth = 24;
// A write that more frames follow ends on a multiple of this in the file (the page size and the
// file system's block): every write then covers whole pages but for its first, and the disk is
// given whole blocks.
constexpr int64 kWriteAlignBytes = 4096;
// The file's writing to the disk is started once this much more of it reached the file.
constexpr int64 kWriteBackBytes = int64(256) << 10;

// The most frames, of at most frames and more than frames - kWriteAlignBytes, after which a
// file whose samples begin at offset and hold held frames of frameBytes each ends on an aligned
// byte; frames when none does.
int64 framesEndingAligned(int64 frames, int64 held, int64 offset, int64 frameBytes) {
    if (frames <= kWriteAlignBytes || frameBytes <= 0 || offset < 0) return frames;
    for (int64 n = frames; n > frames - kWriteAlignBytes; --n)
        if ((offset + (held + n) * frameBytes) % kWriteAlignBytes == 0) return n;
    return frames;
}

// The seconds the project's timeline begins at (its time offset), 0 without a transport.
double projectTimeOffset() {
    TransportDevice* transport = TransportDevice::getInstance();
    return transport ? transport->getProjectTimeOffset().convertTo(TTimeDomain()) : 0.0;
}

void showPopup(const char16* text) {
    if (IMainLoop* controller = IMainLoop::instance()) controller->postPopupMessage(text, kPopupMilliseconds);
}

// The take journal lists a record file from its creation until a finished take takes it over or
// it is deleted, so that the next run's repair deletes one a crash left without frames.
void listRecordFile(const String& path, bool listed) {
    if (PLUXRecorder* recorder = PLUXRecorder::instance()) recorder->listPreparedFile(path, listed);
}

// How far from a whole frame a product of seconds and rate may lie and still be that frame: far
// above the rounding noise of a double over hours of frames, far below any real fraction (a
// tolerance relative to the frame count would pass a whole frame after a million frames).
constexpr double kFrameNoise = 1e-4;

// Seconds as a frame position, truncated; a product within rounding noise of a whole frame is
// that frame (a split time made from a frame count gives that frame back, never the one before).
int64 framesAt(double seconds, double rate) {
    const double frames = seconds * rate;
    const double nearest = std::round(frames);
    if (std::fabs(frames - nearest) < kFrameNoise) return static_cast<int64>(nearest);
    return static_cast<int64>(frames);
}

// The frames needed to reach a stop lying frames (fractional) after the file's start: rounded up
// to the next frame, except that a product within rounding noise of a whole frame is that frame.
int64 framesUpTo(double frames) {
    const double nearest = std::round(frames);
    if (std::fabs(frames - nearest) < kFrameNoise) return static_cast<int64>(nearest);
    return static_cast<int64>(std::ceil(frames));
}

// The frames a file holds up to a stop lying frames (fractional) after its start: a split falls on
// the nearest frame, any other stop on the next frame it reaches.
int64 framesToStopAt(double frames, bool splitting) {
    return splitting ? static_cast<int64>(std::round(frames)) : framesUpTo(frames);
}

void sleepStep() {
    std::this_thread::sleep_for(std::chrono::milliseconds(PLUXAudioChannel::kWaitStepMs));
}

// The engine cannot deliver more: it is not suspended (a suspension ends with a resume) and yet
// the driver does not call back, so the ring keeps its last stamps for ever. A driver that
// restarts itself (a reset, a rate change behind the program) calls back again once it is done:
// it is not lost, and the take ends or splits at the change as on any engine change.
bool engineStopped() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    return root && !root->isSuspended() && !engineDeviceSide()->isDriverRunningOrResetting();
}

// The engine processes no blocks for now, so its rings take no frames: it is suspended, or it
// stopped for an overload and its blocks only advance the clock until it is restarted.
bool engineCapturesNothing() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    return root && (root->isSuspended() || root->isOverloadStopped());
}

// The audio device's pre-record time; none without a device.
double preRecordSeconds() {
    IMultitrackDeviceSide* device = multitrackDeviceSide();
    return device ? device->getPreRecordSeconds() : 0.0;
}

int32 recordBitDepth() {
    PluxDeck* deck = PluxDeck::instance();
    return deck ? deck->getRecordBitDepth() : kNoDeviceBitDepth;
}

// Frames of M rounded up to the pool's 65536-frame multiples, in bytes; 0 when that does not
// fit a buffer.
uint32 poolBytesFor(int64 frames, int32 frameSize) {
    const int64 chunk = PLUXAudioChannel::kWriteChunkFrames;
    const int64 rounded = (frames + chunk - 1) / chunk * chunk;
    const int64 bytes = rounded * frameSize;
    return bytes > 0 && bytes <= int64(UINT32_MAX) ? static_cast<uint32>(bytes) : 0u;
}

// A pool buffer of at least bytes, given back on every path.
class PoolBuffer {
public:
    explicit PoolBuffer(uint32 bytes) {
        try {
            if (bytes) AudioBufferPool::allocateFromGlobal(buffer, bytes);
        } catch (const FOutOfMemory&) {
            // Reported by the caller as a buffer that is too small.
        }
    }
    ~PoolBuffer() { AudioBufferPool::recycleToGlobal(buffer); }
    PoolBuffer(const PoolBuffer&) = delete;
    PoolBuffer& operator=(const PoolBuffer&) = delete;

    float* data() const { return static_cast<float*>(buffer.getData()); }
    uint32 size() const { return buffer.getSize(); }

private:
    AudioBuffer buffer;
};

} // namespace

//------------------------------------------------------------------------------------------------
// The ring's take reader: a geometry change of the recorder bus's ring first lets the take write
// what it can still read and split there.

class PLUXAudioChannel::RingReaderPart : public PluxOpRecorder::ITakeReader {
public:
    explicit RingReaderPart(PLUXAudioChannel& owner) : owner(owner) {}
    void ringWillChange(PluxOpRecorder&) override { owner.prepareForRingChange(); }

private:
    PLUXAudioChannel& owner;
};

PLUXAudioChannel::RingReaderPart* PLUXAudioChannel::getRingReader() {
    if (!ringReader) ringReader = new RingReaderPart(*this);
    return ringReader;
}

void PLUXAudioChannel::joinRing() {
    if (recorderBus) recorderBus->addTakeReader(getRingReader());
}

void PLUXAudioChannel::leaveRing() {
    if (ringReader && recorderBus) recorderBus->removeTakeReader(ringReader);
}

void PLUXAudioChannel::deleteRingReader() {
    leaveRing();
    delete ringReader;
    ringReader = nullptr;
}

//------------------------------------------------------------------------------------------------
// Record flags and record enable

int32 PLUXAudioChannel::getRecordFlags() {
    return static_cast<int32>(getAudioFlags() &
                              (kInputMonitoring | kStopPending | kStartPending | kRecording));
}

void PLUXAudioChannel::changeRecordFlags(int32 bits, bool on) {
    const uint32 allowed = static_cast<uint32>(bits) & (kStartPending | kStopPending);
    if (on)
        setAudioFlags(allowed);
    else
        clearAudioFlags(allowed);
}

int32 PLUXAudioChannel::getRecordEnable() {
    UValue* value = getValueById(IMixerChannel::kRecordEnableTag);
    return value ? value->getValue() : 0;
}

void PLUXAudioChannel::setRecordEnable(bool on) {
    if (UValue* value = getValueById(IMixerChannel::kRecordEnableTag); value && (value->getValue() > 0) != on)
        value->setValue(on ? 1 : 0);
}

void PLUXAudioChannel::setRecordEnableLocked(bool locked) {
    if (!hasInput()) return;
    if (UValue* value = getValueById(IMixerChannel::kRecordEnableTag)) value->plugSetEnabled(!locked);
}

//------------------------------------------------------------------------------------------------
// The record file

bool PLUXAudioChannel::hasRecordFile() const {
    FLockGuard guard(recordLock);
    return recordFile != nullptr;
}

bool PLUXAudioChannel::prepareRecordFile() {
    discardRecordFile(false);
    FLockGuard guard(recordLock);
    if (recordFile) return true;

    PluxOperator* source = recorderBus;
    if (!source && getTrackOperator() && hasInput()) source = getTrackOperator();
    const ASpeakerArrangement* speakers = source ? source->getOutputArrangement(0) : nullptr;
    if (!speakers) return false;

    FNPath* path = recordFilePathService()->makeRecordFilePath(recordName, externalRecordFolder);
    if (!path) return false;
    auto* file = new AudioFile(path, true);
    path->release();
    file->setSampleRate(getSampleRate());
    if (speakers->getSpeakerCount() < 2)
        file->setChannelCount(1);
    else
        file->setSpeakerArrangement(*speakers);
    const int32 bits = recordBitDepth();
    file->setSampleSize(bits);
    if (bits == 32) file->setSampleFormat(kSampleFormatFloat);
    // The production data of the recording (description, author) as the live layer set them, and
    // the coding history of the file's format.
    applyDefaultRecordMetadata(*file);

    IAudioAccessor* writer = file->createWriter();
    if (writer && writer->isValid()) {
        recordFile = static_cast<AudioAccessor*>(writer);
        recordAudioFile = file;
        // Set while the file is recorded: readers know it still grows.
        file->setWriting(true);
        file->release();
        fileFrames = 0;
        String journaled;
        if (getRecordFilePath(journaled)) listRecordFile(journaled, true);
    } else {
        if (writer) writer->release();
        file->release();
        showPopup(kCannotCreateText);
    }
    return recordFile != nullptr;
}

bool PLUXAudioChannel::discardRecordFile(bool force) {
    FLockGuard guard(recordLock);
    if (!recordFile) return true;
    if (!force && isRecording()) return false;
    closeAndDeleteRecordFile();
    return true;
}

void PLUXAudioChannel::closeAndDeleteRecordFile() {
    String journaled;
    getRecordFilePath(journaled);
    AudioAccessor* accessor = recordFile;
    AudioFile* file = recordAudioFile;
    recordFile = nullptr;
    recordAudioFile = nullptr;
    fileFrames = 0;
    if (!accessor) return;
    // The file object outlives the accessor's stream: delete the file once nothing writes it.
    if (file) file->addRef();
    if (AudioStreamHandle* handle = accessor->getHandle()) handle->close();
    accessor->release();
    if (file) {
        file->setWriting(false);
        file->removeFile(false);
        file->release();
    }
    listRecordFile(journaled, false);
}

bool PLUXAudioChannel::renewRecordFile() {
    if (!hasRecordFile()) return false;
    discardRecordFile(false);
    return prepareRecordFile();
}

bool PLUXAudioChannel::getRecordFilePath(String& path) {
    FLockGuard guard(recordLock);
    FPath* file = recordAudioFile ? recordAudioFile->getFile() : nullptr;
    std::string native;
    if (!file || !FNFileSystem::toNativePath(file, native)) {
        path = String();
        return false;
    }
    path.assign(native.c_str());
    return true;
}

void PLUXAudioChannel::refreshRecordOrigin() {
    std::string project;
    int32 trackId = 0;
    bool known = false;
    {
        // The project and the track are found once per take; the idle steps after it only follow
        // the file's start.
        FLockGuard guard(recordLock);
        known = originTrackId > 0 && originCollector == takeCollector && originStart == recordStartTime;
        if (known) {
            project = originProject;
            trackId = originTrackId;
        }
    }
    void* object = nullptr;
    if (!known && takeCollector && takeCollector->queryInterface(FObject::iid, &object) == kResultOk &&
        object) {
        auto* target = static_cast<FObject*>(object);
        auto* track = dynamic_cast<MAudioTrack*>(target);
        MAudioTrackEvent* owner = track ? track->getOwnerEvent() : nullptr;
        // The project: the root of the track's own events, else of the list that holds the track.
        MRoot* root = owner ? owner->getRoot() : nullptr;
        if (!root && owner && owner->getParentNode()) root = owner->getParentNode()->getRoot();
        if (root) {
            const FNPath* file = root->getDocumentPath();
            if (file && FNFileSystem::toNativePath(file, project)) trackId = root->registerEventID(owner);
        }
        target->release();
    }
    bool changed = false;
    {
        FLockGuard guard(recordLock);
        // Told once the first frames fixed the file's start (a file without frames is deleted by
        // the repair anyway), so that a take rewrites the journal once for its origin.
        if (trackId <= 0 || fileStartTime == kFileStartUnset) {
            project.clear();
            trackId = 0;
        }
        // The pre-record before the take's start.
        const double offset =
            fileStartTime == kFileStartUnset ? 0.0 : std::max(0.0, recordStartTime - fileStartTime);
        changed = project != originProject || trackId != originTrackId || offset != originOffset ||
                  recordStartTime != originStart;
        originProject = project;
        originTrackId = trackId;
        originStart = recordStartTime;
        originOffset = offset;
        originCollector = takeCollector;
    }
    // The journal is rewritten with it at the recorder's next idle step.
    if (changed)
        if (PLUXRecorder* recorder = PLUXRecorder::instance()) recorder->noteJournalOriginChanged();
}

bool PLUXAudioChannel::getRecordFileOrigin(PluxTakeEntry& entry) {
    // The model is read on the main thread only (the channel's idle step finds the origin).
    FLockGuard guard(recordLock);
    if (!isRecording() || originProject.empty() || originTrackId <= 0) return false;
    entry.project = originProject;
    entry.trackId = originTrackId;
    entry.start = originStart;
    entry.offset = originOffset;
    return true;
}

int64 PLUXAudioChannel::getRecordedFrames() {
    FLockGuard guard(recordLock);
    return recordFile ? fileFrames : 0;
}

double PLUXAudioChannel::getFileStartTime() const {
    return fileStartTime == kFileStartUnset ? 0.0 : fileStartTime;
}

String PLUXAudioChannel::getLastRecordError() {
    FLockGuard guard(recordLock);
    return lastRecordError;
}

//------------------------------------------------------------------------------------------------
// Start and stop

bool PLUXAudioChannel::startRecording(double time, AudioAccessor* supplied) {
    if (!recorderBus) return false;
    // Asked of the engine's channels and the device before the record lock is taken.
    const bool continuesTake = (getAudioFlags() & kNoPreRecord) != 0;
    const int32 latency = continuesTake ? 0 : getInputLatency();
    FLockGuard guard(recordLock);
    // A running take keeps its file: a supplied one never replaces (and deletes) it.
    if (take || isRecording()) return false;
    if (supplied) {
        closeAndDeleteRecordFile();
        supplied->addRef();
        recordFile = supplied;
        AudioStream* stream = supplied->getStream();
        recordAudioFile = stream ? stream->getAudioFile() : nullptr;
        fileFrames = 0;
        setAudioFlags(kSuppliedFile);
    } else {
        clearAudioFlags(kSuppliedFile);
    }
    if (take || !recordFile) return false;

    const ASpeakerArrangement* speakers = recorderBus->getOutputArrangement(0);
    const int32 busChannels = speakers ? speakers->getSpeakerCount() : 0;
    if (recordFile->getStream() && recordFile->getStream()->getChannelCount() != busChannels) {
        showPopup(kMismatchText);
        return false;
    }

    clearAudioFlags(kRecordError | kStopReached);
    lastRecordError = String();
    // Fixed for the whole take: the writer thread places the file with it and never walks the
    // engine's channels itself. The file a split begins continues the take on the frame after the
    // last one written, so it keeps the take's latency.
    if (!continuesTake) takeLatency = latency;
    recordStartTime = time;
    stopTime = -1.0;
    fileStartTime = kFileStartUnset;
    splitAtRingChange = false;
    ringBeginsAt = -1;
    toldRecordOffset = 0.0;
    overviewFrames.clear();
    overviewChannels = recordFile->getChannelCount();
    overviewSkipped = 0;
    recordFile->setSampleSize(32);
    recordFile->setSampleFormat(kSampleFormatFloat);
    recordFile->setFrameFormat(kFrameFormatInterleaved);
    setAudioFlags(kRecording);
    notifyChangedLater(kRecordingStarted);

    if (takeCollector && !(getAudioFlags() & kSuppliedFile)) {
        auto* newTake = new PAudioSegment(recordFile->getStream());
        newTake->setStart(recordStartTime);
        if (!takeCollector->startRecording(newTake)) {
            newTake->release();
            setAudioFlags(kRecordError);
            clearAudioFlags(kRecording);
            return false;
        }
        take = newTake;
    }
    if (recordAudioFile) {
        recordAudioFile->setIntAttribute(AudioFileAttributes::kChunkIXML, 1, false);
        // The file was made ahead of its take: the take's start dates it.
        stampRecordStart(*recordAudioFile);
    }
    // A change of the ring's geometry reaches the take before the frames go.
    joinRing();
    return true;
}

void PLUXAudioChannel::requestStop(double time) {
    FLockGuard guard(recordLock);
    // A take a failure or the recorder's abort cut short ends at its last written frame: a stop
    // heard after it (the record-off the abort asked the transport for) does not cut it again.
    if (!(getAudioFlags() & kRecordError) && !isRecorderAborting()) stopTime = time;
    setAudioFlags(kStopPending);
}

void PLUXAudioChannel::waitForRecordedData(double time) {
    auto failedOrAborting = [this] { return (getAudioFlags() & kRecordError) || isRecorderAborting(); };
    int64 target = 0;
    {
        FLockGuard guard(recordLock);
        if (fileStartTime == kFileStartUnset || failedOrAborting()) return;
        const double rate = getSampleRate();
        if (getAudioFlags() & kSuppliedFile) {
            int64 first = 0;
            int32 count = 0;
            const int64 position =
                recorderBus && recorderBus->getRecordedRange(first, count) ? first + count : 0;
            target = position + takeLatency - fileOrigin;
            setAudioFlags(kStopPending);
        } else {
            target = static_cast<int64>(rate * (time - fileStartTime));
            if (stopTime < 0) stopTime = time;
        }
    }
    // The lock is not held while waiting: the writer thread moves on meanwhile.
    for (int32 step = 0;; ++step) {
        PluxOpRecorder* bus = recorderBus;
        if (!bus) break;
        int64 first = 0;
        int32 count = 0;
        if (!bus->getRecordedRange(first, count)) break;
        int64 origin = 0;
        {
            // Only for the read: the writer moves the file's origin while it holds no frame.
            FLockGuard guard(recordLock);
            origin = fileOrigin;
        }
        if (first + count - origin > target) break;
        // A suspended engine, or one stopped for an overload (its blocks only advance the clock
        // until the main thread's idle restarts it), brings no frames while the stop waits here;
        // after an overload the stop writes what it did not capture as silence.
        if (engineCapturesNothing()) return;
        // A stopped engine never brings the frames: the writer reports it.
        if (engineStopped() || failedOrAborting()) break;
        if (step >= kRangeWaitSteps) return;
        sleepStep();
    }
    if (failedOrAborting() || (getAudioFlags() & kStopReached)) return;
    for (int32 step = 0; step < kStopWaitSteps; ++step) {
        if (failedOrAborting() || (getAudioFlags() & kStopReached)) return;
        sleepStep();
    }
}

void PLUXAudioChannel::stopRecording(double time) {
    FLockGuard guard(recordLock);
    // A stop nobody announced ends at its own time, so that the last writes below come to an
    // end while the input goes on.
    if (stopTime < 0 && isRecording() && !(getAudioFlags() & (kSuppliedFile | kRecordError)) &&
        !isRecorderAborting())
        stopTime = time;
    // The last frames up to the stop (a stop after a long wait may take several writes).
    for (int32 pass = 0; pass < kFinalWritePasses && writeRecordedAudio(); ++pass) {
    }
    fillUncapturedUpToStop();
    cutFileAtStop();
    leaveRing();
    clearAudioFlags(kRecording | kNoPreRecord);
    if (getAudioFlags() & kSuppliedFile) clearAudioFlags(kStopPending);
    const bool empty = fileFrames == 0;
    const double start = fileStartTime == kFileStartUnset ? 0.0 : fileStartTime;
    // What the writer found goes to the collector before it hears the take is finished.
    tellTakeCollector();
    const double rate = getSampleRate();

    if (take) {
        take->setOffset(take->getStart() - start);
        // A take cut short by a failure, or one without a stop time, ends at its last frame.
        double end = stopTime;
        if (!empty && ((getAudioFlags() & kRecordError) || end < 0))
            end = std::min(end < 0 ? INFINITY : end, start + static_cast<double>(fileFrames) / rate);
        take->setEnd(std::max(end, take->getStart()));
        if (empty) closeAndDeleteRecordFile();
        if (takeCollector) takeCollector->finishRecording(take);
    }
    if (recordFile) {
        if (!empty) {
            if (recordAudioFile) {
                recordAudioFile->setWriting(false);
                // The time of the file's first sample on the timeline, which closing writes.
                setRecordOrigin(*recordAudioFile, start + projectTimeOffset());
            }
            String journaled;
            getRecordFilePath(journaled);
            AudioAccessor* accessor = recordFile;
            recordFile = nullptr;
            recordAudioFile = nullptr;
            // Closing finishes the header (sizes, metadata chunks).
            accessor->release();
            // The finished take has the file now.
            listRecordFile(journaled, false);
        } else {
            closeAndDeleteRecordFile();
        }
    }
    recordFile = nullptr;
    recordAudioFile = nullptr;
    fileFrames = 0;
    if (PAudioSegment* finished = take) {
        take = nullptr;
        // The take's owner (the clip the collector made for it) brings itself up to date.
        void* object = nullptr;
        FUnknown* owner = finished->getOwner();
        if (owner && owner->queryInterface(FObject::iid, &object) == kResultOk && object) {
            auto* target = static_cast<FObject*>(object);
            if (auto* receiver = dynamic_cast<CmObject*>(target)) {
                FMessage message(PAudioClip::kPostRecordMessage);
                receiver->handleMessage(&message);
            }
            target->release();
        }
        finished->release();
    }
    notifyChangedLater(kRecordingStopped);
}

void PLUXAudioChannel::splitRecording(double time) {
    FLockGuard guard(recordLock);
    if (!isRecording()) return;
    // The split falls on a frame, and the next file begins on that same frame: no frame is
    // written twice, none left out.
    double at = time;
    if (fileStartTime != kFileStartUnset) {
        const double rate = getSampleRate();
        // The writer goes on while the recorder splits one channel after another: a split time
        // taken before this channel's turn may lie before frames already in the file. The split
        // then falls after the last of them, which the new file must not hold again.
        int64 frames = static_cast<int64>(std::llround((time - fileStartTime) * rate));
        // Nor may it lie past what the running engine has captured yet: the input latency places
        // the frames of a time that late in the stream, and the old file could not be written up
        // to a split there (the new file would begin after a hole). An engine stopped for an
        // overload captures nothing more: the old file's end up to the split goes in as silence.
        // File frame f is stream position fileOrigin + f.
        PluxProcessRoot* root = PluxProcessRoot::instance();
        int64 first = 0;
        int32 count = 0;
        if (recorderBus && !(getAudioFlags() & kSuppliedFile) && !(root && root->isOverloadStopped()) &&
            recorderBus->getRecordedRange(first, count))
            frames = std::min(frames, first + count - fileOrigin);
        frames = std::max(frames, fileFrames);
        at = fileStartTime + static_cast<double>(frames) / rate;
    }
    splitTakeAt(at);
}

void PLUXAudioChannel::splitTakeAt(double at) {
    setAudioFlags(kSplitting);
    stopTime = at;
    stopRecording(at);
    clearAudioFlags(kSplitting);
    if (prepareRecordFile()) {
        setAudioFlags(kNoPreRecord);
        startRecording(at, nullptr);
    }
}

void PLUXAudioChannel::prepareForRingChange() {
    FLockGuard guard(recordLock);
    if (!isRecording() || !recordFile) return;
    for (int32 pass = 0; pass < kFinalWritePasses && writeRecordedAudio(); ++pass) {
    }
    if (fileStartTime == kFileStartUnset || (getAudioFlags() & kRecordError)) return;
    // The split falls on the frame after the last one the old ring held.
    const double at = fileStartTime + static_cast<double>(fileFrames) / getSampleRate();
    splitTakeAt(at);
    splitAtRingChange = isRecording();
}

//------------------------------------------------------------------------------------------------
// Writing

void PLUXAudioChannel::reportRecordError(const char16* text) {
    if (text) lastRecordError.assign(text);
    PLUXRecorder* recorder = PLUXRecorder::instance();
    if (!recorder) return;
    // A lost driver ends the take with what every channel captured; any other failure stops the
    // writers where they are.
    const bool driverLost = text && std::u16string_view(text) == PLUXRecorder::kDriverNotRunningText;
    recorder->abortRecording(text, false, driverLost);
}

bool PLUXAudioChannel::isRecorderAborting() {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    return recorder && recorder->isAborting();
}

bool PLUXAudioChannel::isRecorderKeepingCaptures() {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    return recorder && recorder->isAbortKeepingCaptures();
}

void PLUXAudioChannel::failRecording(const char16* text) {
    setAudioFlags(kRecordError);
    reportRecordError(text);
}

bool PLUXAudioChannel::fixFilePosition(int64 first, int32 count) {
    const int64 latency = takeLatency;
    const double rate = getSampleRate();
    if (getAudioFlags() & kSuppliedFile) {
        if (fileStartTime == kFileStartUnset) {
            fileStartTime = 0.0;
            fileOrigin = first + count - latency;
        }
        return true;
    }
    int64 origin = 0;
    if (!recorderBus->getClockOffset(origin)) return false;
    int64 start = latency + origin + framesAt(recordStartTime, rate);
    if (start >= first + count) return false;
    // Frames before the start that are still in the ring, never one written before.
    int64 available = start - first;
    if (available < 0 && splitAtRingChange) {
        // The new ring begins after the split frame (the blocks the engine did not run while it
        // was set up anew): the file still begins at the split, with silence up to the ring.
        ringBeginsAt = first;
        available = 0;
    }
    splitAtRingChange = false;
    if (writtenEnd > 0 && first < writtenEnd && writtenEnd < start)
        available = std::min(available, start - writtenEnd);
    // The pre-record is what was heard just before the start, without a hole: it begins after
    // the latest stretch the ring does not cover (blocks the engine did not run during a set-up
    // before the take, or lost ones) when that lies before the start.
    int64 gapStart = 0, gapEnd = 0;
    if (available > 0 && recorderBus->getRecordedGap(gapStart, gapEnd) && gapEnd <= start &&
        gapEnd > start - available)
        available = start - gapEnd;
    const int64 preRecord =
        (getAudioFlags() & kNoPreRecord) ? 0 : static_cast<int64>(preRecordSeconds() * rate);
    start -= std::min(available, preRecord);
    fileStartTime = static_cast<double>(start - latency - origin) / rate;
    fileOrigin = start;
    // The take's offset and the collector follow on the main thread (tellTakeCollector).
    return true;
}

void PLUXAudioChannel::keepForOverview(const float* samples, int64 frames, int32 channels) {
    if (!takeCollector || frames <= 0 || channels <= 0 || channels != overviewChannels) return;
    const int64 held = static_cast<int64>(overviewFrames.size()) / channels;
    int64 kept = overviewSkipped > 0 ? 0 : std::clamp<int64>(kMaxOverviewFrames - held, 0, frames);
    try {
        overviewFrames.insert(overviewFrames.end(), samples, samples + kept * channels);
    } catch (const std::bad_alloc&) {
        kept = 0;
    }
    overviewSkipped += frames - kept;
}

void PLUXAudioChannel::tellTakeCollector() {
    ITakeCollector* collector = nullptr;
    double shift = 0.0;
    std::vector<float> frames;
    int32 channels = 0;
    int64 skipped = 0;
    {
        FLockGuard guard(recordLock);
        if (take && fileStartTime != kFileStartUnset) {
            const double offset = recordStartTime - fileStartTime;
            take->setOffset(offset);
            // The collector adds what it is told: it hears only the change.
            shift = offset - toldRecordOffset;
            toldRecordOffset = offset;
        }
        frames.swap(overviewFrames);
        channels = overviewChannels;
        skipped = overviewSkipped;
        overviewSkipped = 0;
        if (!takeCollector || (shift == 0.0 && frames.empty() && skipped == 0)) return;
        collector = takeCollector;
        collector->addRef();
    }
    if (shift != 0.0) collector->shiftRecording(shift);
    if (channels > 0) {
        const int64 count = static_cast<int64>(frames.size()) / channels;
        if (count > 0) collector->recordedAudio(frames.data(), static_cast<int32>(count));
        if (skipped > 0) {
            // Frames the overview could not keep while the main thread was away: told as
            // silence, so that what follows lands at its place.
            const std::vector<float> silence(
                static_cast<size_t>(std::min<int64>(skipped, kWriteChunkFrames) * channels), 0.f);
            while (skipped > 0) {
                const int64 part = std::min<int64>(skipped, kWriteChunkFrames);
                collector->recordedAudio(silence.data(), static_cast<int32>(part));
                skipped -= part;
            }
        }
    }
    collector->release();
}

int64 PLUXAudioChannel::getRecordFileFrameLimit() {
    const int64 limit = recordAudioFile ? recordAudioFile->getMaxFrameCount() : 0;
    // 64-bit sizes (RF64, Wave64) hold more than any take: no limit.
    return limit > 0 && limit < kUnlimitedFrames ? limit : INT64_MAX;
}

bool PLUXAudioChannel::writeFrames(const float* samples, int64 frames) {
    int32 written = recordFile->write(static_cast<uint32>(frames), samples, false);
    if (written < 0) written = 0;
    fileFrames += written;
    if (written != frames) {
        failRecording(PLUXRecorder::kDiskWriteErrorText);
        return false;
    }
    // The disk writes as the take goes: the periodic sync then waits for little, and the page
    // cache never holds seconds of every track at once.
    if (auto* stream = dynamic_cast<AudioFileDataStream*>(recordFile->getHandle()))
        stream->startWriteBack(kWriteBackBytes);
    return true;
}

bool PLUXAudioChannel::writeSilence(int64 frames, int32 channels) {
    const int32 frameSize = channels * static_cast<int32>(sizeof(float));
    while (frames > 0) {
        const int64 chunk = std::min<int64>(frames, kWriteChunkFrames);
        PoolBuffer buffer(poolBytesFor(chunk, frameSize));
        if (buffer.size() < static_cast<uint32>(chunk * frameSize)) {
            failRecording(nullptr);
            return false;
        }
        std::memset(buffer.data(), 0, static_cast<size_t>(chunk * frameSize));
        if (!writeFrames(buffer.data(), chunk)) return false;
        keepForOverview(buffer.data(), chunk, channels);
        frames -= chunk;
    }
    return true;
}

bool PLUXAudioChannel::writeRecordedAudio() {
    return writeRecorded(0);
}

bool PLUXAudioChannel::writeRecordedAudioInBatches() {
    return writeRecorded(batchWriteFramesAt(getSampleRate()));
}

bool PLUXAudioChannel::writeRecorded(int64 minimumFrames) {
    FLockGuard guard(recordLock);
    const uint32 flags = getAudioFlags();
    if (!(flags & kRecording) || !recordFile || !recorderBus || (flags & kRecordError)) return false;
    // After the driver is gone the rings hold their last blocks for good: every channel still
    // writes what it captured, also once the first one that reached its end aborted the take,
    // so that all files of the take end on the same last captured frame. An abort for another
    // reason (a disk error) stops them, the driver gone or not.
    if (isRecorderAborting() && !(engineStopped() && isRecorderKeepingCaptures())) return false;

    int64 first = 0;
    int32 count = 0;
    if (!recorderBus->getRecordedRange(first, count)) {
        if (engineStopped()) {
            failRecording(PLUXRecorder::kDriverNotRunningText);
            endAtLastCapturedFrame();
        }
        return false;
    }
    if (fileFrames == 0) fixFilePosition(first, count);
    if (fileStartTime == kFileStartUnset) return false;

    const double rate = getSampleRate();
    const int32 channels = recordFile->getChannelCount();
    const int32 frameSize = channels * static_cast<int32>(sizeof(float));
    if (channels <= 0) return false;
    int64 next = fileFrames + fileOrigin;
    const int64 end = first + count;

    // Frames the stop still allows (and the stop flag once they are all in).
    auto framesToStop = [&](int64 wanted) -> int64 {
        if (stopTime < 0 || ((getAudioFlags() & kSuppliedFile) && (getAudioFlags() & kStopPending)))
            return wanted;
        const bool splitting = (getAudioFlags() & kSplitting) != 0;
        const int64 frames = framesToStopAt((stopTime - fileStartTime) * rate, splitting);
        if (splitting) stopTime = static_cast<double>(frames) / rate + fileStartTime;
        const int64 before = frames - fileFrames;
        if (before <= wanted) setAudioFlags(kStopReached);
        return std::max<int64>(0, std::min(wanted, before));
    };

    // Without a stop yet, the frames a stop still to come may leave out wait in the ring: the
    // transport tells a stop after the engine passed its time, and a file never holds frames
    // past its take's end. A transport that does not move on holds back at most a second of
    // frames, so that the ring never overruns for it.
    auto framesBeforeLateStop = [&](int64 wanted) -> int64 {
        // A stopped driver brings no frames after these, and no stop can come that leaves
        // out any of them: holding them back would only lose them when the take ends.
        if (engineStopped()) return wanted;
        double earliest = 0.0;
        PLUXRecorder* recorder = PLUXRecorder::instance();
        if (!recorder || !recorder->getEarliestStopTime(earliest)) return wanted;
        const int64 safe = static_cast<int64>(std::floor((earliest - fileStartTime) * rate));
        const int64 heldAtMost = end - fileOrigin - static_cast<int64>(rate);
        return std::clamp<int64>(std::max(safe, heldAtMost) - fileFrames, 0, wanted);
    };

    if (next < first) {
        // Positions the ring never covered (the engine suspended while the driver ran on, lost
        // blocks) read as silence, so the file keeps its place on the timeline; anything else
        // before the ring's start was written over: an overrun.
        int64 gapStart = 0, gapEnd = 0;
        const bool beforeRing = first <= ringBeginsAt;
        if (!beforeRing &&
            (!recorderBus->getRecordedGap(gapStart, gapEnd) || next < gapStart || gapEnd < first)) {
            failRecording(PLUXRecorder::kTooManyTracksText);
            return false;
        }
        int64 silence = std::min(framesToStop(first - next), getRecordFileFrameLimit() - fileFrames);
        if (silence > 0 && !writeSilence(silence, channels)) return false;
        writtenEnd = next + silence;
        next = fileFrames + fileOrigin;
        if (next < first) return silence > 0;
    }

    if (next >= end) {
        // Nothing new. A driver that stopped leaves the ring's last stamps in place: once all
        // that was captured is in the file, the take ends there.
        if (engineStopped()) {
            failRecording(PLUXRecorder::kDriverNotRunningText);
            endAtLastCapturedFrame();
        }
        return false;
    }
    int64 frames = end - next;
    if (!((getAudioFlags() & kSuppliedFile) && (getAudioFlags() & kStopPending))) {
        if (stopTime < 0) {
            // A batch at least, while nothing asks for the rest and the ring still takes frames:
            // it holds seconds.
            if (frames < minimumFrames && !engineStopped() && !engineCapturesNothing() &&
                !isRecorderAborting())
                return false;
            frames = std::min<int64>(frames, kWriteChunkFrames);
            if (!(getAudioFlags() & kSuppliedFile)) frames = framesBeforeLateStop(frames);
        } else {
            frames = framesToStop(frames);
        }
    }
    // Never past the file's limit: the rest waits in the ring for the next file.
    frames = std::min(frames, getRecordFileFrameLimit() - fileFrames);
    frames = std::min(frames, std::max<int64>(kWriteChunkFrames, kMaxChunkBytes / frameSize /
                                                                     kWriteChunkFrames * kWriteChunkFrames));
    // A write that more frames follow (a chunk out of a longer stretch, no stop to reach) ends on
    // an aligned byte of the file; the few frames after it open the next write.
    if (next + frames < end && stopTime < 0 && recordAudioFile && recordAudioFile->getHandler()) {
        int64 fileFrameBytes = 0;
        recordAudioFile->getIntAttribute(AudioFileAttributes::kAudioFrameSize, fileFrameBytes);
        frames = framesEndingAligned(frames, fileFrames, recordAudioFile->getHandler()->getDataOffset(),
                                     fileFrameBytes);
    }
    if (frames <= 0) return false;

    bool whole = false;
    if (channels == 1 && writeFromRing(next, frames, whole)) return whole;
    PoolBuffer buffer(poolBytesFor(frames, frameSize));
    if (buffer.size() < static_cast<uint64>(frames) * frameSize) {
        failRecording(nullptr);
        return false;
    }
    if (!recorderBus->readRecorded(next, static_cast<int32>(frames), buffer.data())) {
        failRecording(PLUXRecorder::kTooManyTracksText);
        return false;
    }
    const int64 before = fileFrames;
    whole = writeFrames(buffer.data(), frames);
    const int64 written = fileFrames - before;
    keepForOverview(buffer.data(), written, channels);
    writtenEnd = next + written;
    return whole;
}

//------------------------------------------------------------------------------------------------
// Writing straight from the ring: the parts the recorder bus gives go to the file as they lie.

class PLUXAudioChannel::RingWriterPart : public PluxOpRecorder::IRingSink {
public:
    explicit RingWriterPart(PLUXAudioChannel& owner) : owner(owner) {}

    bool take(const float* samples, int32 frames) override {
        const int64 before = owner.fileFrames;
        const bool whole = owner.writeFrames(samples, frames);
        owner.keepRingForOverview(samples, owner.fileFrames - before);
        return whole;
    }

private:
    PLUXAudioChannel& owner;
};

bool PLUXAudioChannel::writeFromRing(int64 position, int64 frames, bool& whole) {
    // Only a file that stores the samples as the ring holds them: another format converts them
    // into memory of its own first anyway.
    if (frames > INT32_MAX || recordFile->needsConversion()) return false;
    auto* stream = dynamic_cast<AudioFileDataStream*>(recordFile->getHandle());
    if (!stream) return false;
    const int64 before = fileFrames;
    const size_t overviewHeld = overviewFrames.size();
    const int64 overviewSkippedBefore = overviewSkipped;
    RingWriterPart part(*this);
    const PluxOpRecorder::InPlace result =
        recorderBus->giveRecordedInPlace(position, static_cast<int32>(frames), part);
    if (result == PluxOpRecorder::InPlace::kNotInPlace) return false;
    if (result == PluxOpRecorder::InPlace::kWrittenOver) {
        // The file must not keep samples of a later block: back to where it stood, as a copy that
        // found the overrun would have left it.
        if (stream->cutBackTo(before)) {
            fileFrames = before;
            recordFile->seek(before);
        } else if (recordAudioFile) {
            fileFrames = std::clamp<int64>(recordAudioFile->getFrameCount(), 0, fileFrames);
        }
        overviewFrames.resize(std::min(overviewHeld, overviewFrames.size()));
        overviewSkipped = overviewSkippedBefore;
        writtenEnd = fileOrigin + fileFrames;
        failRecording(PLUXRecorder::kTooManyTracksText);
        whole = false;
        return true;
    }
    writtenEnd = position + (fileFrames - before);
    whole = result == PluxOpRecorder::InPlace::kGiven;
    return true;
}

void PLUXAudioChannel::keepRingForOverview(const float* ring, int64 frames) {
    if (!takeCollector || frames <= 0 || overviewChannels != 1) return;
    const int64 held = static_cast<int64>(overviewFrames.size());
    int64 kept = overviewSkipped > 0 ? 0 : std::clamp<int64>(kMaxOverviewFrames - held, 0, frames);
    try {
        overviewFrames.reserve(static_cast<size_t>(held + kept));
        // The audio thread writes the ring's samples as atomics: they are read as such.
        for (int64 i = 0; i < kept; ++i)
            overviewFrames.push_back(
                std::atomic_ref<float>(const_cast<float&>(ring[i])).load(std::memory_order_acquire));
    } catch (const std::bad_alloc&) {
        kept = static_cast<int64>(overviewFrames.size()) - held;
    }
    overviewSkipped += frames - kept;
}

void PLUXAudioChannel::endRunningTake() {
    if (!isRecording()) return;
    double at = -1.0;
    {
        FLockGuard guard(recordLock);
        for (int32 pass = 0; pass < kFinalWritePasses && writeRecordedAudio(); ++pass) {
        }
        endAtLastCapturedFrame();
        at = stopTime;
    }
    stopRecording(at);
}

void PLUXAudioChannel::endAtLastCapturedFrame() {
    if (fileStartTime == kFileStartUnset) return;
    const double last = fileStartTime + static_cast<double>(fileFrames) / getSampleRate();
    if (stopTime < 0 || stopTime > last) stopTime = last;
}

void PLUXAudioChannel::fillUncapturedUpToStop() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    const uint32 flags = getAudioFlags();
    if (!root || !root->isOverloadStopped() || !recordFile || !recorderBus || stopTime < 0 ||
        fileStartTime == kFileStartUnset || !(flags & kRecording) ||
        (flags & (kSuppliedFile | kRecordError)) || isRecorderAborting())
        return;
    // Only once every captured frame is in the file: the silence follows the last of them.
    int64 first = 0;
    int32 count = 0;
    if (!recorderBus->getRecordedRange(first, count) || fileOrigin + fileFrames < first + count) return;
    const int32 channels = recordFile->getChannelCount();
    const int64 stopFrames =
        framesToStopAt((stopTime - fileStartTime) * getSampleRate(), (flags & kSplitting) != 0);
    const int64 silence = std::min(stopFrames, getRecordFileFrameLimit()) - fileFrames;
    if (silence <= 0 || channels <= 0) return;
    if (writeSilence(silence, channels)) setAudioFlags(kStopReached);
    writtenEnd = fileOrigin + fileFrames;
}

void PLUXAudioChannel::cutFileAtStop() {
    // A supplied file's user ends it where its frames end; without a stop time the take ends at
    // its last frame.
    if (!recordFile || stopTime < 0 || fileStartTime == kFileStartUnset || (getAudioFlags() & kSuppliedFile))
        return;
    // The stop is told after the engine passed it (a stop "now" at the transport's position):
    // the writer may hold frames past it, by a different count in every channel.
    const int64 keep = std::max<int64>(
        0, framesToStopAt((stopTime - fileStartTime) * getSampleRate(), (getAudioFlags() & kSplitting) != 0));
    if (keep >= fileFrames) return;
    // The writer waits on the record lock meanwhile: no frame goes in during the cut.
    auto* stream = dynamic_cast<AudioFileDataStream*>(recordFile->getHandle());
    const bool cut = stream && stream->cutBackTo(keep);
    // A cut that failed on a full disk still leaves the file on its whole frames: the take ends
    // where they end.
    const int64 kept =
        cut ? keep
            : (stream && recordAudioFile ? std::clamp<int64>(recordAudioFile->getFrameCount(), 0, fileFrames)
                                         : fileFrames);
    // The overview not told yet loses the cut frames from its end: the frames only counted come
    // after the samples held.
    int64 dropped = fileFrames - kept;
    const int64 uncounted = std::min(dropped, overviewSkipped);
    overviewSkipped -= uncounted;
    dropped -= uncounted;
    if (overviewChannels > 0) {
        const int64 held = static_cast<int64>(overviewFrames.size()) / overviewChannels;
        overviewFrames.resize(static_cast<size_t>((held - std::min(dropped, held)) * overviewChannels));
    }
    fileFrames = kept;
    writtenEnd = fileOrigin + kept;
    if (!cut) {
        failRecording(PLUXRecorder::kDiskWriteErrorText);
        return;
    }
    recordFile->seek(keep);
}

//------------------------------------------------------------------------------------------------
// Health, limits and the header

bool PLUXAudioChannel::isRecordingHealthy() {
    FLockGuard guard(recordLock);
    if (!isRecording() || !recordFile || (getAudioFlags() & kRecordError) || isRecorderAborting())
        return false;
    if (fileFrames < 1) return false;
    const int64 header = recordAudioFile ? recordAudioFile->getFrameCount() : fileFrames;
    return fileFrames - header <= kHealthyLagFrames;
}

bool PLUXAudioChannel::isRecordFileNearlyFull() {
    FLockGuard guard(recordLock);
    if (!recordFile) return false;
    const int64 limit = getRecordFileFrameLimit();
    return limit != INT64_MAX && fileFrames >= limit - kNearlyFullFrames;
}

bool PLUXAudioChannel::getRecordFileLimitTime(double& time) {
    FLockGuard guard(recordLock);
    if (!recordFile || fileStartTime == kFileStartUnset) return false;
    const int64 limit = getRecordFileFrameLimit();
    if (limit == INT64_MAX) return false;
    time = fileStartTime + static_cast<double>(limit) / getSampleRate();
    return true;
}

bool PLUXAudioChannel::getCapturedEndTime(double& time) {
    FLockGuard guard(recordLock);
    if (!isRecording() || !recorderBus || (getAudioFlags() & kSuppliedFile)) return false;
    int64 first = 0, origin = 0;
    int32 count = 0;
    if (!recorderBus->getRecordedRange(first, count) || !recorderBus->getClockOffset(origin)) return false;
    // The input stream's position of a time t is latency + clock offset + t x rate (as the file's
    // start is placed).
    time = static_cast<double>(first + count - takeLatency - origin) / getSampleRate();
    return true;
}

bool PLUXAudioChannel::syncRecordFile() {
    FLockGuard guard(recordLock);
    if (!recordFile || !isRecording()) return true;
    auto* stream = dynamic_cast<AudioFileDataStream*>(recordFile->getHandle());
    return !stream || stream->syncSizes();
}

bool PLUXAudioChannel::beginRecordFileSync() {
    FLockGuard guard(recordLock);
    if (!recordFile || !isRecording()) return true;
    auto* stream = dynamic_cast<AudioFileDataStream*>(recordFile->getHandle());
    return !stream || stream->beginSync();
}

bool PLUXAudioChannel::finishRecordFileSync() {
    FLockGuard guard(recordLock);
    // As syncRecordFile: only a file still being recorded.
    if (!recordFile || !isRecording()) return true;
    auto* stream = dynamic_cast<AudioFileDataStream*>(recordFile->getHandle());
    return !stream || stream->finishSync();
}
