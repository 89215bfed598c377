#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/ui/window/core/imainloop.h"

#include "sequencer/audio/device/irecorderhost.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/irecordchannel.h"
#include "sequencer/audio/record/pluxpreloader.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/trecorderpreload.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

CMOBJECT_REGISTER(PLUXRecorder, CmObject, 0)

namespace {

std::atomic<PLUXRecorder*> currentRecorder{nullptr};
// The pending requests of the process, changed under the recorder's lock; read by any thread.
std::atomic<uint32> pendingStarts{0};
std::atomic<uint32> pendingStops{0};

bool readPreloadTime(double& seconds) {
    PLUXRecorder* recorder = currentRecorder.load(std::memory_order_acquire);
    if (!recorder) return false;
    seconds = recorder->getPreloadSeconds();
    return true;
}

double engineSampleRate() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    const double rate = root ? root->getSampleRate() : 0.0;
    return rate > 0.0 ? rate : 44100.0;
}

// Walks the record channels of the engine in order, skipping empty places; stops at the first
// channel the visitor answers true for and says whether it did.
template <typename Visit> bool anyRecordChannel(Visit visit) {
    IEngineMixerSide* side = engineMixerSide();
    const int32 count = side->countAudioChannels();
    for (int32 i = 0; i < count; ++i) {
        IRecordChannel* channel = side->getRecordChannel(i);
        if (channel && visit(channel, i)) return true;
    }
    return false;
}

} // namespace

// One queued start or stop of one channel. Marks the channel when made: a start sets its
// start-pending bit, a stop lets the channel note its stop time.
class PLUXRecorder::RecordRequest {
public:
    RecordRequest(IRecordChannel* channel, double time, bool isStart)
        : channel(channel), time(time), isStart(isStart) {
        if (isStart) {
            pendingStarts.fetch_add(1, std::memory_order_acq_rel);
            channel->changeRecordFlags(IRecordChannel::kRecordStartPending, true);
        } else {
            pendingStops.fetch_add(1, std::memory_order_acq_rel);
            channel->requestStop(time);
        }
    }
    ~RecordRequest() { (isStart ? pendingStarts : pendingStops).fetch_sub(1, std::memory_order_acq_rel); }
    RecordRequest(const RecordRequest&) = delete;
    RecordRequest& operator=(const RecordRequest&) = delete;

    IRecordChannel* channel;
    double time;
    bool isStart;
};

// The transport's record start and stop, forwarded to the recorder.
class PLUXRecorder::RecordListener final : public IRecordListener {
public:
    explicit RecordListener(PLUXRecorder& recorder) : recorder(recorder) {}
    void recordStarted(double time) override { recorder.startRecording(time); }
    void recordStopped(double time) override { recorder.stopRecording(time); }

private:
    PLUXRecorder& recorder;
};

// The application's transport engine, when there is one.
class PLUXRecorder::DefaultTransport : public IRecorderTransport {
public:
    bool isRecordMode() override {
        TGTransport* t = TGTransport::getTransport();
        return t && t->isRecording();
    }
    bool isRunning() override {
        TGTransport* t = TGTransport::getTransport();
        return t && t->getState() == TGTransport::Running;
    }
    double getPosition() override {
        TGTransport* t = TGTransport::getTransport();
        return t ? t->getPositionSeconds() : 0.0;
    }
    // The time of a group edit under way, else the global time source's (the transport
    // device), else the engine's position.
    double getEditPosition() override {
        return ::isGroupEditActive() || getGroupEditTimeSource() ? getGroupEditTime() : getPosition();
    }
    bool isGroupEditActive() override { return ::isGroupEditActive(); }
    bool requestRecordOff() override {
        TGTransport* t = TGTransport::getTransport();
        return !t || t->requestRecordOff();
    }
    bool stop() override {
        TGTransport* t = TGTransport::getTransport();
        return !t || t->stop();
    }
    bool waitUntilIdle() override {
        TGTransport* t = TGTransport::getTransport();
        return !t || t->waitUntilIdle();
    }
    int32 getMode() override {
        TGTransport* t = TGTransport::getTransport();
        if (!t) return kModeNormal;
        // An externally driven transport plays like a normal one; scrubbing does not exist yet.
        return t->getMode() == ITransport::Offline ? kModeDirect : kModeNormal;
    }
    bool getScrubPosition(int64&) override { return false; }
    void addRecordListener(IRecordListener* listener) override {
        if (TGTransport* t = TGTransport::getTransport()) t->addListener(listener);
    }
    void removeRecordListener(IRecordListener* listener) override {
        if (TGTransport* t = TGTransport::getTransport()) t->removeListener(listener);
    }
    // A running take's stop comes at a tick's eternal time or at a punch-out not passed yet.
    // Not only while the record mode is on: the mode ends before the listeners hear the stop.
    bool getEarliestStopTime(double& time) override {
        TGTransport* t = TGTransport::getTransport();
        if (!t || t->getMode() != ITransport::Realtime || t->getState() != TGTransport::Running) return false;
        time = t->getSettledTime();
        return true;
    }
};

// The UI without a UI controller: nothing to show, nobody to call on idle steps.
class PLUXRecorder::HeadlessUI : public IRecorderUI {
public:
    void postNotification(const String&) override {}
    void showPopup(const String&) override {}
    void closePopup() override {}
    void addIdleListener(CmObject*) override {}
    void removeIdleListener(CmObject*) override {}
};

namespace {

PLUXRecorder::UIFactory recorderUIFactory = nullptr;

} // namespace

void PLUXRecorder::setDefaultUIFactory(UIFactory factory) {
    recorderUIFactory = factory;
}

PLUXRecorder::PLUXRecorder(IRecorderHost* host)
    : host(host), defaultTransport(new DefaultTransport),
      defaultUI(recorderUIFactory ? recorderUIFactory() : nullptr), recordListener(new RecordListener(*this)),
      ownJournal(new PluxTakeJournal) {
    if (!defaultUI) defaultUI = new HeadlessUI;
    journal = ownJournal;
    pending.reserve(10);
    currentRecorder.store(this, std::memory_order_release);
    TRecorderPreload::setReader(&readPreloadTime);
}

PLUXRecorder::~PLUXRecorder() {
    if (streaming) stopStreaming();
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    {
        FLockGuard guard(lock);
        for (RecordRequest* request : pending) delete request;
        pending.clear();
    }
    PLUXRecorder* self = this;
    if (currentRecorder.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel))
        TRecorderPreload::setReader(nullptr);
    delete recordListener;
    delete defaultUI;
    delete defaultTransport;
    delete ownJournal;
}

PLUXRecorder* PLUXRecorder::instance() {
    return currentRecorder.load(std::memory_order_acquire);
}

void PLUXRecorder::setTransport(IRecorderTransport* value) {
    // While streaming, the record listener moves along: the new transport's takes reach the
    // recorder, and the old one keeps no listener behind.
    if (streaming) getTransport().removeRecordListener(recordListener);
    transport.store(value, std::memory_order_release);
    if (streaming) getTransport().addRecordListener(recordListener);
}

void PLUXRecorder::setUI(IRecorderUI* value) {
    ui = value;
}

void PLUXRecorder::setHost(IRecorderHost* value) {
    host = value;
}

IRecorderTransport& PLUXRecorder::getTransport() {
    IRecorderTransport* current = transport.load(std::memory_order_acquire);
    return current ? *current : *defaultTransport;
}

bool PLUXRecorder::getEarliestStopTime(double& time) {
    return getTransport().getEarliestStopTime(time);
}

IRecorderUI& PLUXRecorder::getUI() {
    return ui ? *ui : *defaultUI;
}

int32 PLUXRecorder::findChannelIndex(IRecordChannel* channel) {
    IEngineMixerSide* side = engineMixerSide();
    const int32 count = side->countAudioChannels();
    for (int32 i = 0; i < count; ++i)
        if (side->getRecordChannel(i) == channel) return i;
    return -1;
}

void PLUXRecorder::queueRequest(IRecordChannel* channel, int32 index, double time, bool isStart) {
    pending.push_back(new RecordRequest(channel, time, isStart));
    if (host) host->onRecordStateChanged(index, isStart, time);
}

bool PLUXRecorder::hasPendingStart(IRecordChannel* channel) const {
    for (const RecordRequest* request : pending)
        if (request->isStart && request->channel == channel) return true;
    return false;
}

bool PLUXRecorder::startRecording(double time) {
    const char16* refusal = nullptr;
    {
        FLockGuard guard(lock);
        aborting.store(kNotAborting, std::memory_order_release);
        abortStopPending.store(false, std::memory_order_release);
        // Without the preloader thread no take would reach its file.
        if (streamingRefused.load(std::memory_order_acquire)) {
            refusal = kDiskWriteErrorText;
        } else if (host && host->isDiskNearlyFull()) {
            refusal = kDiskFullText;
        } else {
            anyRecordChannel([&](IRecordChannel* channel, int32 i) {
                if (channel->getRecordEnable() <= 0) return false;
                const int32 flags = channel->getRecordFlags();
                if (flags & IRecordChannel::kRecordRunning) return false;
                // A channel whose start is queued already gets no second one.
                if ((flags & IRecordChannel::kRecordStartPending) && hasPendingStart(channel)) return false;
                queueRequest(channel, i, time, true);
                return false;
            });
            return true;
        }
    }
    abortRecording(refusal, false);
    return false;
}

bool PLUXRecorder::stopRecording(double time) {
    FLockGuard guard(lock);
    anyRecordChannel([&](IRecordChannel* channel, int32 i) {
        const int32 flags = channel->getRecordFlags();
        if (flags & IRecordChannel::kRecordStopPending) return false;
        // A take whose start is still queued is stopped too: the start and the stop are then
        // carried out in order, so that no take is left running without a stop.
        if ((flags & IRecordChannel::kRecordRunning) || hasPendingStart(channel))
            queueRequest(channel, i, time, false);
        return false;
    });
    return true;
}

bool PLUXRecorder::onRecordEnableChanged(IRecordChannel* channel) {
    if (!channel) return false;
    const int32 index = findChannelIndex(channel);
    bool diskFull = false;
    {
        FLockGuard guard(lock);
        const int32 flags = channel->getRecordFlags();
        const bool recording = (flags & IRecordChannel::kRecordRunning) != 0;
        if (channel->getRecordEnable() <= 0) {
            if (recording && !(flags & IRecordChannel::kRecordStopPending))
                queueRequest(channel, index, getTransport().getEditPosition(), false);
        } else if (!recording) {
            if (!channel->prepareRecordFile()) {
                channel->setRecordEnable(false);
                return false;
            }
            if (getTransport().isRecordMode() && !hasPendingStart(channel)) {
                if (host && host->isDiskNearlyFull()) {
                    channel->setRecordEnable(false);
                    diskFull = true;
                } else {
                    queueRequest(channel, index, getTransport().getEditPosition(), true);
                }
            }
        }
    }
    if (diskFull) {
        abortRecording(kDiskFullText, true);
        return false;
    }
    if (host) host->onRecordEnableChanged(index);
    if (!getTransport().isGroupEditActive()) processRecordRequests();
    return true;
}

bool PLUXRecorder::isAnyChannelRecording() {
    FLockGuard guard(lock);
    return anyChannelRecording();
}

bool PLUXRecorder::anyChannelRecording() {
    return anyRecordChannel([](IRecordChannel* channel, int32) {
        return IRecordChannel::isRecordingOrStarting(channel->getRecordFlags());
    });
}

void PLUXRecorder::abortRecording(const char16* message, bool waitForTransport, bool keepsCaptures) {
    int32 expected = kNotAborting;
    if (!aborting.compare_exchange_strong(expected,
                                          keepsCaptures ? kAbortKeepingCaptures : kAbortStoppingWriters,
                                          std::memory_order_acq_rel)) {
        // A failure of another kind while the abort runs stops the writers all the same.
        if (!keepsCaptures) aborting.store(kAbortStoppingWriters, std::memory_order_release);
        return;
    }
    IRecorderTransport& t = getTransport();
    // The transport's record-off stops the takes at its time; refused (a record lock), they are
    // stopped here at the position.
    const bool recordOff = t.isRecordMode() && t.requestRecordOff();
    if (!recordOff && anyChannelRecording()) {
        // A channel's writer reports while it holds its own lock, which comes after the
        // recorder's: the stops are then queued by the next idle step instead of waiting here.
        if (lock.tryLock()) {
            stopRecording(t.getPosition());
            lock.unlock();
        } else {
            deferredStop.store(t.getPosition(), std::memory_order_release);
            stopDeferred.store(true, std::memory_order_release);
        }
    }
    if (!t.stop()) abortStopPending.store(true, std::memory_order_release);
    if (waitForTransport) t.waitUntilIdle();
    if (message) getUI().postNotification(String(message));
}

int32 PLUXRecorder::countPendingRequests() {
    return int32(pendingStarts.load(std::memory_order_acquire) +
                 pendingStops.load(std::memory_order_acquire));
}

int32 PLUXRecorder::countPendingStops() {
    return int32(pendingStops.load(std::memory_order_acquire));
}

void PLUXRecorder::processRecordRequests() {
    FLockGuard guard(lock);
    if (pending.empty()) return;
    // The stops unlist their files and the next files are prepared: one journal write for all.
    JournalBatch batch(this);
    // The origins as they are before the takes end, which the finished takes keep.
    updateJournal();
    for (RecordRequest* request : pending)
        if (!request->isStart) request->channel->waitForRecordedData(request->time);
    for (size_t i = 0; i < pending.size(); ++i) {
        RecordRequest* request = pending[i];
        if (request->isStart) {
            request->channel->startRecording(request->time, nullptr);
            request->channel->changeRecordFlags(IRecordChannel::kRecordStartPending, false);
        } else {
            // A take begun in this same pass forgot the stop its start cleared: it is marked again.
            for (size_t j = 0; j < i; ++j)
                if (pending[j]->isStart && pending[j]->channel == request->channel) {
                    request->channel->requestStop(request->time);
                    break;
                }
            request->channel->stopRecording(request->time);
            request->channel->changeRecordFlags(IRecordChannel::kRecordStopPending, false);
        }
    }
    for (RecordRequest* request : pending)
        if (!request->isStart && !request->channel->prepareRecordFile())
            request->channel->setRecordEnable(false);
    std::vector<RecordRequest*> done;
    done.swap(pending);
    for (RecordRequest* request : done) delete request;
    updateJournal();
}

void PLUXRecorder::noteSplitCandidate(IRecordChannel* channel) {
    if (!channel || !channel->isRecordFileNearlyFull()) return;
    // The candidates have a short lock of their own: request processing holds the recorder's lock
    // while it waits for the preloader's writes, which must not wait for it in turn.
    FLockGuard guard(splitLock);
    if (channel->getRecordFlags() &
        (IRecordChannel::kRecordStopPending | IRecordChannel::kRecordStartPending))
        return;
    if (std::find(splitList.begin(), splitList.end(), channel) != splitList.end()) return;
    splitList.push_back(channel);
}

int32 PLUXRecorder::countSplitCandidates() {
    FLockGuard guard(splitLock);
    return int32(splitList.size());
}

void PLUXRecorder::forgetChannel(IRecordChannel* channel) {
    {
        FLockGuard guard(splitLock);
        splitList.erase(std::remove(splitList.begin(), splitList.end(), channel), splitList.end());
    }
    FLockGuard guard(lock);
    for (auto it = pending.begin(); it != pending.end();) {
        if ((*it)->channel == channel) {
            delete *it;
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
}

int32 PLUXRecorder::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(IMainLoop::kIdleMessage)) return 0;
    idle();
    return 1;
}

void PLUXRecorder::idle() {
    if (stopDeferred.exchange(false, std::memory_order_acq_rel))
        stopRecording(deferredStop.load(std::memory_order_acquire));
    if (abortStopPending.load(std::memory_order_acquire) && getTransport().stop())
        abortStopPending.store(false, std::memory_order_release);
    if (countPendingRequests() > 0) {
        FLockGuard guard(lock);
        const bool showPopup = int32(pendingStops.load(std::memory_order_acquire)) > kQuietStopCount;
        if (showPopup) getUI().showPopup(String(kFinishingRecordText));
        processRecordRequests();
        if (showPopup) getUI().closePopup();
    }
    splitCandidates();
    if (journalOriginChanged.exchange(false, std::memory_order_acq_rel)) {
        FLockGuard guard(lock);
        updateJournal();
    }
}

void PLUXRecorder::splitCandidates() {
    std::vector<IRecordChannel*> candidates;
    {
        FLockGuard guard(splitLock);
        candidates.swap(splitList);
    }
    if (candidates.empty()) return;
    FLockGuard guard(lock);
    JournalBatch batch(this);
    const double rate = engineSampleRate();
    const double position = std::floor(getTransport().getPosition() * rate) / rate;
    for (IRecordChannel* channel : candidates) {
        const int32 flags = channel->getRecordFlags();
        if (!(flags & IRecordChannel::kRecordRunning) ||
            (flags & (IRecordChannel::kRecordStopPending | IRecordChannel::kRecordStartPending)))
            continue;
        // The preloader may note a channel it found nearly full just before the last split gave
        // it a new file: that file is not split again.
        if (!channel->isRecordFileNearlyFull()) continue;
        // An idle step that comes late must not let the file pass its limit: the split falls at
        // the limit when that comes first (the frames after it wait in the ring for the new file).
        double at = position;
        double limit = 0.0;
        if (channel->getRecordFileLimitTime(limit) && limit < at) at = std::floor(limit * rate) / rate;
        channel->splitRecording(at);
    }
    updateJournal();
}

namespace {
// A finished take's file is still there to be brought back: a regular file with bytes.
bool isFileOnDisk(const std::string& file) {
    struct stat info;
    return lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// The project's time offset now, seconds.
double journalTimeOffset() {
    const double offset = ITransportDevice::projectTimeOffset().convertTo(TTimeDomain());
    return std::isfinite(offset) ? offset : 0.0;
}
} // namespace

void PLUXRecorder::updateJournal() {
    if (!journal) return;
    std::vector<PluxTakeEntry> files;
    anyRecordChannel([&](IRecordChannel* channel, int32) {
        if (!(channel->getRecordFlags() & IRecordChannel::kRecordRunning)) return false;
        String path;
        if (channel->getRecordFilePath(path) && path.length() > 0) {
            PluxTakeEntry entry{utf16ToUtf8(path.text16(), path.length())};
            // Where the take belongs, so that a take a crash cut can be put back into its project.
            channel->getRecordFileOrigin(entry);
            files.push_back(std::move(entry));
        }
        return false;
    });
    FLockGuard journalGuard(journalLock);
    for (PluxTakeEntry& entry : files) {
        // The take's date is the one it was first listed with (its start), the time offset the
        // project's then.
        auto before = std::find_if(runningFiles.begin(), runningFiles.end(),
                                   [&](const PluxTakeEntry& e) { return e.file == entry.file; });
        if (before != runningFiles.end() && before->recordDate > 0) {
            entry.recordDate = before->recordDate;
            entry.timeOffset = before->timeOffset;
        } else {
            entry.recordDate = recordDateNow();
            entry.timeOffset = journalTimeOffset();
        }
    }
    // A take that ended keeps its entry until a saved project holds it; one that left no file
    // (a take without frames) is gone.
    for (const PluxTakeEntry& entry : runningFiles) {
        const bool running = std::any_of(files.begin(), files.end(),
                                         [&](const PluxTakeEntry& e) { return e.file == entry.file; });
        if (running || !entry.hasOrigin() || !isFileOnDisk(entry.file)) continue;
        auto kept = std::find_if(finishedFiles.begin(), finishedFiles.end(),
                                 [&](const PluxTakeEntry& e) { return e.file == entry.file; });
        if (kept != finishedFiles.end())
            *kept = entry;
        else
            finishedFiles.push_back(entry);
    }
    // A finished file that records again (a name reused by a new take) is running, not finished.
    finishedFiles.erase(std::remove_if(finishedFiles.begin(), finishedFiles.end(),
                                       [&](const PluxTakeEntry& e) {
                                           return std::any_of(
                                               files.begin(), files.end(),
                                               [&](const PluxTakeEntry& r) { return r.file == e.file; });
                                       }),
                        finishedFiles.end());
    runningFiles = files;
    writeJournal();
}

std::vector<PluxTakeEntry> PLUXRecorder::journalEntries() const {
    std::vector<PluxTakeEntry> files = runningFiles;
    auto listed = [&](const std::string& file) {
        return std::any_of(files.begin(), files.end(),
                           [&](const PluxTakeEntry& e) { return e.file == file; });
    };
    for (const PluxTakeEntry& entry : finishedFiles)
        if (!listed(entry.file)) files.push_back(entry);
    for (const std::string& file : preparedFiles)
        if (!listed(file)) files.push_back(PluxTakeEntry{file});
    for (const PluxTakeEntry& entry : inheritedFiles)
        if (!listed(entry.file)) files.push_back(entry);
    return files;
}

namespace {

// Drops the ended takes that match; true when any went.
template <typename Match> bool recorderDropFinishedTakes(std::vector<PluxTakeEntry>& finished, Match match) {
    const size_t before = finished.size();
    finished.erase(std::remove_if(finished.begin(), finished.end(), match), finished.end());
    return finished.size() != before;
}

} // namespace

void PLUXRecorder::releaseSavedTakes(const std::vector<std::string>& held) {
    FLockGuard journalGuard(journalLock);
    if (recorderDropFinishedTakes(finishedFiles, [&](const PluxTakeEntry& e) {
            return std::find(held.begin(), held.end(), e.file) != held.end();
        }))
        writeJournal();
}

void PLUXRecorder::releaseTakesOfProject(const std::string& project) {
    FLockGuard journalGuard(journalLock);
    if (recorderDropFinishedTakes(finishedFiles,
                                  [&](const PluxTakeEntry& e) { return e.project == project; }))
        writeJournal();
}

std::vector<PluxTakeEntry> PLUXRecorder::getFinishedTakes() {
    FLockGuard journalGuard(journalLock);
    return finishedFiles;
}

void PLUXRecorder::writeJournal() {
    if (!journal) return;
    if (journalBatchDepth > 0) {
        journalBatchChanged = true;
        return;
    }
    // What an earlier run left listed stays listed until the repair has seen it.
    if (!journalInherited) {
        journalInherited = true;
        journal->readEntries(inheritedFiles);
        journaledFiles = inheritedFiles;
    }
    const std::vector<PluxTakeEntry> files = journalEntries();
    if (files == journaledFiles) return;
    if (journal->writeEntries(files)) journaledFiles = files;
}

void PLUXRecorder::beginJournalBatch() {
    FLockGuard guard(journalLock);
    ++journalBatchDepth;
}

void PLUXRecorder::endJournalBatch() {
    FLockGuard guard(journalLock);
    if (journalBatchDepth == 0 || --journalBatchDepth > 0 || !journalBatchChanged) return;
    journalBatchChanged = false;
    writeJournal();
}

void PLUXRecorder::listPreparedFile(const String& path, bool listed) {
    if (path.length() == 0) return;
    const std::string file = utf16ToUtf8(path.text16(), path.length());
    FLockGuard guard(journalLock);
    const auto at = std::find(preparedFiles.begin(), preparedFiles.end(), file);
    if (listed == (at != preparedFiles.end())) return;
    if (listed)
        preparedFiles.push_back(file);
    else
        preparedFiles.erase(at);
    writeJournal();
}

void PLUXRecorder::setPreloadSeconds(double seconds) {
    if (seconds == preloadSeconds.load(std::memory_order_acquire)) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    // One resume is scheduled on leaving, also when resizing throws.
    struct ResumeLater {
        PluxProcessRoot* root;
        ~ResumeLater() {
            if (root) root->scheduleResume();
        }
    } resumeLater{root};
    preloadSeconds.store(seconds, std::memory_order_release);
    anyRecordChannel([seconds](IRecordChannel* channel, int32) {
        channel->resizePlaybackStream(seconds);
        return false;
    });
}

bool PLUXRecorder::addExtraStream(PluxStreamCache* stream) {
    if (!stream) return false;
    lockProcessing(true);
    if (std::find(extraStreams.begin(), extraStreams.end(), stream) == extraStreams.end())
        extraStreams.push_back(stream);
    lockProcessing(false);
    return true;
}

bool PLUXRecorder::removeExtraStream(PluxStreamCache* stream) {
    lockProcessing(true);
    auto it = std::find(extraStreams.begin(), extraStreams.end(), stream);
    const bool found = it != extraStreams.end();
    if (found) extraStreams.erase(it);
    lockProcessing(false);
    return found;
}

int32 PLUXRecorder::countExtraStreams() const {
    return int32(extraStreams.size());
}

PluxStreamCache* PLUXRecorder::getExtraStream(int32 index) const {
    return index >= 0 && index < int32(extraStreams.size()) ? extraStreams[size_t(index)] : nullptr;
}

int32 PLUXRecorder::lockProcessing(bool take) {
    return PluxPreloader::instance().lockProcessing(take);
}

bool PLUXRecorder::isProcessingLocked() const {
    return PluxPreloader::instance().isProcessingLocked();
}

bool PLUXRecorder::startStreaming() {
    if (streaming) stopStreaming();
    PluxPreloader& preloader = PluxPreloader::instance();
    // Without loaders the preloader works its batches alone; without the preloader thread no
    // take would reach its file, so record starts are refused until streaming starts again.
    preloader.startThreads();
    const bool running = preloader.isRunning();
    streamingRefused.store(!running, std::memory_order_release);
    // The listeners are registered all the same: a record start must be heard to be refused.
    getTransport().addRecordListener(recordListener);
    getUI().addIdleListener(this);
    streaming = true;
    return running;
}

void PLUXRecorder::stopStreaming() {
    streamingRefused.store(false, std::memory_order_release);
    PluxPreloader::instance().stopThreads();
    getTransport().removeRecordListener(recordListener);
    getUI().removeIdleListener(this);
    streaming = false;
}

float PLUXRecorder::getDiskLoad() const {
    return PluxPreloader::instance().getDiskLoad();
}

bool PLUXRecorder::isDiskOverloaded() const {
    return PluxPreloader::instance().isDiskOverloaded();
}

PluxPreloader& PLUXRecorder::getPreloader() {
    return PluxPreloader::instance();
}

void PLUXRecorder::setTakeJournal(PluxTakeJournal* value) {
    FLockGuard guard(lock);
    FLockGuard journalGuard(journalLock);
    journal = value;
    journaledFiles.clear();
    finishedFiles.clear();
    inheritedFiles.clear();
    journalInherited = false;
}

int32 PLUXRecorder::repairInterruptedTakes() {
    FLockGuard guard(lock);
    FLockGuard journalGuard(journalLock);
    if (!journal) return 0;
    // The files this run prepares, records or finished (and no saved project holds yet) are
    // this run's: only the others are repaired, and the journal is left listing ours (or removed
    // when there are none). A file whose writer has not finished stays listed for the next repair.
    inheritedFiles.clear();
    journalInherited = true;
    std::vector<std::string> current;
    for (const PluxTakeEntry& entry : journalEntries()) current.push_back(entry.file);
    std::vector<PluxTakeEntry> files;
    journal->readEntries(files);
    // The repaired takes whose project is known wait in the recovered list for that project.
    std::vector<PluxTakeEntry> inUse;
    const int32 done = journal->repairEntries(files, current, &inUse);
    inheritedFiles = inUse;
    journaledFiles = files;
    if (current.empty() && inUse.empty()) {
        journal->remove();
        journaledFiles.clear();
    } else {
        writeJournal();
    }
    return done;
}

ProcessingLockGuard::ProcessingLockGuard() : recorder(PLUXRecorder::instance()) {
    if (recorder) recorder->lockProcessing(true);
}

ProcessingLockGuard::~ProcessingLockGuard() {
    if (recorder) recorder->lockProcessing(false);
}
