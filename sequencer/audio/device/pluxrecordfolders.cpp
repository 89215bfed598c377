// Record folders and the remaining record time: where new takes are written, the check of a
// folder a project names, the estimate of how long recording can go on, and the published
// values of the record panel.
#include "sequencer/audio/device/pluxrecordfolders.h"

#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdeckrecorder.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// A project's stored record folder passes through `checkProjectRecordFolder`, which resolves links
// and asks the installed prompt when the folder lies outside the project; an accepted folder ends
// up in `setRecordFolder`. That call marks the time estimate stale and renews the prepared files,
// so both follow the new folder. `updateRemainingRecordTime` later groups the recording channels
// by volume, turns each volume's free space into minutes and keeps the smallest. `findValue`
// creates the panel's values on first request, and the publish methods fill in those that exist.
// The prompt and the two volume sources are file-wide pointers shared by all callers.
CMOBJECT_REGISTER(PLUXDriveChannelAssoc, CmObject, 0)

namespace {

// The prompt until a dialog exists: a folder outside the project is never confirmed.
class RefusingPrompt : public IRecordFolderPrompt {
public:
    bool confirmRecordFolder(const FNPath&, const FNPath&) override { return false; }
};

// Stands in while no prompt is installed, so `recordFolderPrompt` never returns null and its
// callers need no check.
RefusingPrompt refusingPrompt;
IRecordFolderPrompt* installedPrompt = nullptr;

// While set, these two replace the file system in `volumeRoot` and `freeSpace`; null goes back to
// the real volumes.
PluxDeck::VolumeRootSource volumeRootSource = nullptr;
PluxDeck::FreeSpaceSource freeSpaceSource = nullptr;

// The folder a path names after resolving links, "." and ".."; false when it does not exist.
bool resolvedFolder(const FNPath& path, FNPath& out) {
    std::string native;
    if (!FNFileSystem::toNativePath(&path, native)) return false;
    // With a null buffer `realpath` allocates the result itself, hence the `free` below. It fails
    // for a path that does not exist, which is how a missing folder is detected.
    char* real = ::realpath(native.c_str(), nullptr);
    if (!real) return false;
    out.assign(FNPath(FNFileSystem::fromNativePath(real).text16(), FPath::kFolder));
    std::free(real);
    return true;
}

// The native text of a path as it is (no resolving).
std::string nativeText(const FNPath& path) {
    std::string native;
    FNFileSystem::toNativePath(&path, native);
    return native;
}

// The caller releases the returned root. Null means that no root could be found.
FNPath* volumeRoot(FNPath& folder) {
    if (volumeRootSource) return volumeRootSource(folder);
    FNFileSystem* files = FNFileSystem::instance();
    return files ? files->getRoot(&folder) : nullptr;
}

// `bytes` is only meaningful when this returns true.
bool freeSpace(FNPath& folder, uint64& bytes) {
    if (freeSpaceSource) return freeSpaceSource(folder, bytes);
    FNFileSystem* files = FNFileSystem::instance();
    return files && files->getFreeSpace(&folder, &bytes, nullptr);
}

bool folderExists(FNPath& folder) {
    FNFileSystem* files = FNFileSystem::instance();
    return files && files->exists(&folder);
}

bool makeFolder(FNPath& folder) {
    FNFileSystem* files = FNFileSystem::instance();
    return files && files->createFolder(&folder);
}

int32 roundFolderValue(double value) {
    return static_cast<int32>(std::lround(value));
}

} // namespace

// The pointer is stored without a reference, so the prompt must stay alive until another one or
// null is set. Null brings back the refusing prompt.
void setRecordFolderPrompt(IRecordFolderPrompt* prompt) {
    installedPrompt = prompt;
}

IRecordFolderPrompt* recordFolderPrompt() {
    return installedPrompt ? installedPrompt : &refusingPrompt;
}

// Both paths are resolved before they are compared, so a link inside `parent` that leads elsewhere
// does not count as inside. The same folder counts as inside; if either folder does not exist the
// answer is false.
bool isFolderInside(const FNPath& folder, const FNPath& parent) {
    FNPath child(FPath::kFolder), base(FPath::kFolder);
    return resolvedFolder(folder, child) && resolvedFolder(parent, base) && child.isInsideOrSame(base);
}

// `resolved` is written for `kUse` and `kKeepOnly` and stays untouched for `kMissing`, so a caller
// must look at the result before using it.
ProjectRecordFolder checkProjectRecordFolder(const FNPath& folder, const FNPath& projectFolder,
                                             FNPath* resolved) {
    FNPath candidate(folder);
    candidate.setKind(FPath::kFolder);
    if (!candidate.isAbsolute()) {
        // A relative entry is taken from the project folder, not from the process's working
        // directory. `resolveAgainst` returns a new path that is copied and then released.
        FNPath* absolute = candidate.resolveAgainst(projectFolder);
        if (!absolute) return ProjectRecordFolder::kMissing;
        candidate.assign(*absolute);
        absolute->release();
    }
    FNPath resolvedPath(FPath::kFolder);
    if (!resolvedFolder(candidate, resolvedPath)) return ProjectRecordFolder::kMissing;
    if (resolved) resolved->assign(resolvedPath);
    // resolvedPath is resolved already: only the project folder is.
    FNPath base(FPath::kFolder);
    // If the project folder itself cannot be resolved, nothing counts as inside it and the
    // decision falls to the prompt below.
    if (resolvedFolder(projectFolder, base) && resolvedPath.isInsideOrSame(base))
        return ProjectRecordFolder::kUse;
    return recordFolderPrompt()->confirmRecordFolder(resolvedPath, projectFolder)
               ? ProjectRecordFolder::kUse
               : ProjectRecordFolder::kKeepOnly;
}

PLUXDriveChannelAssoc::PLUXDriveChannelAssoc(FNPath* folder, int32 channels)
    : folder(folder), channels(channels) {
    if (folder) folder->addRef();
}

// The copy shares the same folder object and takes a reference of its own, which balances the
// release in its destructor.
PLUXDriveChannelAssoc::PLUXDriveChannelAssoc(const PLUXDriveChannelAssoc& other)
    : CmObject(other), folder(other.folder), channels(other.channels) {
    if (folder) folder->addRef();
}

PLUXDriveChannelAssoc::~PLUXDriveChannelAssoc() {
    if (folder) folder->release();
}

// Whole minutes that fit into the free space, rounded down. Two channels of 24 bits need 2 * (3 +
// 0.03125) = 6.0625 bytes per frame; 10,000,000,000 free bytes at 48000 Hz then give about 34364
// seconds, which is 572 minutes.
int32 recordMinutesForSpace(uint64 freeBytes, int32 channels, int32 bitDepth, double rate) {
    // Written as a negation so that a NaN rate is turned away together with zero and negative
    // ones.
    if (!(rate > 0.0)) return 0;
    // A channel count of 0 or less is taken as 1, which keeps the divisor above zero.
    const double bytesPerFrame = (channels > 0 ? channels : 1) * ((bitDepth / 8) + 8.0 / 256.0);
    const double samples = std::floor(static_cast<double>(freeBytes) / bytesPerFrame);
    const double minutes = std::floor(samples / rate / 60.0);
    // The limit is applied before the cast, because converting a double beyond the int32 range is
    // undefined.
    return minutes > INT32_MAX ? INT32_MAX : static_cast<int32>(minutes);
}

// A negative count gives an empty text. 572 minutes give "9 h  32 m", and 65 give "1 h  05 m" with
// the padded minutes.
void formatRemainingRecordTime(int32 minutes, String& out) {
    if (minutes < 0) {
        out.assign(u"");
        return;
    }
    out.printf("%d h  %02d m", minutes / 60, minutes % 60);
}

// ---- The deck's record folder ----

void PluxDeck::setVolumeSourcesForTesting(VolumeRootSource root, FreeSpaceSource freeSpace) {
    volumeRootSource = root;
    freeSpaceSource = freeSpace;
}

// Null is allowed and leaves the deck without a record folder. The new folder is in place before
// the RF64 permission and the prepared files are renewed.
bool PluxDeck::setRecordFolder(FNPath* folder) {
    setFlag(kEstimateStale, true);
    // The new reference is taken before the old one is dropped, so passing the folder that is
    // already set cannot destroy it in between.
    if (folder) folder->addRef();
    if (recordFolder) recordFolder->release();
    recordFolder = folder;
    updateRF64Permission();
    renewPreparedRecordFiles();
    notifyChanged(kChangedRecordFolder);
    return true;
}

// The path comes with one reference that the caller must release. Nothing is created on disk here.
FNPath* PluxDeck::makeAudioFolderPath(const FNPath& folder) {
    return new FNPath(PPool::kAudioFolderName, folder, FPath::kFolder);
}

void PluxDeck::setRecordFolderFromProject(IDeckDocument* document) {
    if (!document) return;
    FNPath documentFolder(FPath::kFolder);
    // Leaving here changes nothing: the record folder and the kept project folder both stay as
    // they were.
    if (!document->getFolder(documentFolder)) return;
    // The kept folder belongs to the project read before. If it stayed, `storeRecordFolder` could
    // skip updating the entry of this project on its account.
    if (keptProjectFolder) {
        keptProjectFolder->release();
        keptProjectFolder = nullptr;
    }
    FAttributes* attributes = document->getAttributes();
    if (attributes && attributes->contains(kDocumentEditLockKey)) {
        // With an edit lock there is no record folder at all, and `storeRecordFolder` and
        // `updateRemainingRecordTime` then return early.
        setRecordFolder(nullptr);
        return;
    }
    if (attributes)
        if (CmObject* object = attributes->getObject(kDocumentRecordDirKey)) {
            // The entry answers a reference of its own, whatever its type.
            FNPath resolved(FPath::kFolder);
            ProjectRecordFolder check = ProjectRecordFolder::kMissing;
            if (FNPath* stored = castToFNPath(object))
                check = checkProjectRecordFolder(*stored, documentFolder, &resolved);
            // Released only after the check, since `stored` is the same object; from here on the
            // copy in `resolved` is used.
            object->release();
            switch (check) {
            case ProjectRecordFolder::kUse: {
                auto* folder = new FNPath(resolved);
                setRecordFolder(folder);
                // `setRecordFolder` holds its own reference, so the one from `new` is given back.
                folder->release();
                return;
            }
            case ProjectRecordFolder::kKeepOnly:
                // Not recorded into without the user's yes; the project keeps naming it.
                keptProjectFolder = new FNPath(resolved);
                break;
            case ProjectRecordFolder::kMissing:
                break;
            }
        }
    // Reached without an entry as well as after `kKeepOnly` and `kMissing`. If the audio folder
    // neither exists nor can be made, the previous record folder remains set.
    FNPath* audio = makeAudioFolderPath(documentFolder);
    if (folderExists(*audio) || makeFolder(*audio)) setRecordFolder(audio);
    audio->release();
}

void PluxDeck::storeRecordFolder(IDeckDocument* document) {
    if (!document || document != deckProjectSide()->getCurrentDocument() || !recordFolder) return;
    FAttributes* attributes = document->getAttributes();
    FNPath documentFolder(FPath::kFolder);
    if (!attributes || !document->getFolder(documentFolder)) return;
    FNPath* audio = makeAudioFolderPath(documentFolder);
    // The paths are compared as text without resolving links, so a link to the audio folder counts
    // as a different folder.
    const bool isAudioFolder = nativeText(*audio) == nativeText(*recordFolder);
    audio->release();
    // A folder the project names but the user did not confirm stays as the project has it.
    if (isAudioFolder && keptProjectFolder) return;
    // The old entry goes first, so a project recording into its audio folder carries no entry, and
    // loading it falls back to that folder.
    attributes->remove(kDocumentRecordDirKey);
    if (isAudioFolder) return;
    // `makeRelative` works on a clone because the deck's own path must stay absolute.
    auto* relative = static_cast<FNPath*>(recordFolder->clone());
    // Only a folder inside the project is stored, relative to it.
    if (recordFolder->isInsideOrSame(documentFolder) && relative->makeRelative(documentFolder))
        attributes->setObject(kDocumentRecordDirKey, relative, true);
    else
        relative->release();
}

// The caller releases the result. It is null without a record folder, even when a document is
// open.
FNPath* PluxDeck::getProjectAudioFolder() const {
    if (!recordFolder) return nullptr;
    IDeckDocument* document = deckProjectSide()->getCurrentDocument();
    FNPath documentFolder(FPath::kFolder);
    if (!document || !document->getFolder(documentFolder)) return nullptr;
    return makeAudioFolderPath(documentFolder);
}

void PluxDeck::replaceRecordPath(const FNPath& oldFolder, const FNPath& newFolder) {
    deckMixerSide()->replaceRecordPath(oldFolder, newFolder);
}

tresult PluxDeck::setRecordFolderPolicy(FUnknown* policy) {
    // An installed policy has to be cleared with null before another is accepted; a second one is
    // refused, even if it is the same object.
    if (recordFolderPolicy && policy) return kInvalidArgument;
    if (policy) policy->addRef();
    if (recordFolderPolicy) recordFolderPolicy->release();
    recordFolderPolicy = policy;
    return kResultOk;
}

// No reference is taken, so the provider must live until it is cleared with null. The release
// store pairs with the acquire load, so a thread that sees the pointer also sees the provider's
// earlier writes.
tresult PluxDeck::setRecordNameProvider(IRecordNameProvider* provider) {
    if (provider && recordNameProvider.load(std::memory_order_acquire)) return kInvalidArgument;
    recordNameProvider.store(provider, std::memory_order_release);
    return kResultOk;
}

// ---- Remaining record time ----

void PluxDeck::updateRemainingRecordTime(bool warn) {
    if (!recordFolder) return;
    IDeckMixerSide* mixer = deckMixerSide();
    const int32 channelCount = deckchannels::count();
    bool everyChannel = false;
    // In live mode every channel is counted, but only while none is record enabled; a single
    // enabled channel switches back to counting the enabled ones.
    if (hasFlag(kLiveMode)) {
        everyChannel = true;
        for (int32 i = 0; i < channelCount; i++)
            if (deckchannels::isRecordEnabled(i)) everyChannel = false;
    }
    std::vector<PLUXDriveChannelAssoc*> volumes;
    // Tracks the widest channel that is not counted, at least 1, for the case that no volume is
    // collected. With widths 1, 2 and 6 and none enabled, the estimate is made for 6 channels.
    int32 fallbackWidth = 1;
    for (int32 i = 0; i < channelCount; i++) {
        const int32 width = mixer->getRecordChannelCount(i);
        if (!everyChannel && !deckchannels::isRecordEnabled(i)) {
            if (width > fallbackWidth) fallbackWidth = width;
            continue;
        }
        FNPath* folder = mixer->getRecordFolder(i);
        if (!folder) folder = recordFolder;
        PLUXDriveChannelAssoc* found = nullptr;
        // Channels on one volume share its free space, so their widths are added up: two stereo
        // channels on the same volume make one entry of 4, not two entries of 2.
        for (PLUXDriveChannelAssoc* volume : volumes)
            if (volume->getFolder() == folder || folder->isInsideOrSame(*volume->getFolder())) {
                found = volume;
                break;
            }
        if (!found) {
            FNPath* root = volumeRoot(*folder);
            // A channel whose volume cannot be found drops out of the estimate instead of ending
            // it.
            if (!root) continue;
            found = new PLUXDriveChannelAssoc(root, 0);
            root->release();
            volumes.push_back(found);
        }
        found->addChannels(width);
    }
    // Covers both no counted channel and no volume root found. The record folder itself then
    // stands for its volume.
    if (volumes.empty()) volumes.push_back(new PLUXDriveChannelAssoc(recordFolder, fallbackWidth));

    int32 estimate = kUnknownMinutes;
    const double rate = getEffectiveSampleRate();
    for (PLUXDriveChannelAssoc* volume : volumes) {
        uint64 bytes = 0;
        // The volume that fills up first limits the recording, so the smallest value wins: 572 and
        // 90 minutes give 90.
        if (freeSpace(*volume->getFolder(), bytes)) {
            const int32 minutes = recordMinutesForSpace(bytes, volume->getChannels(), recordBitDepth, rate);
            if (estimate == kUnknownMinutes || minutes < estimate) estimate = minutes;
        }
        volume->release();
    }

    setFlag(kEstimateStale, false);
    // No readable free space keeps the previous value; an unknown estimate never aborts.
    if (estimate != kUnknownMinutes) {
        if (estimate != getRemainingRecordMinutes()) {
            // Stored before the notification, because `publishRemainingTime` reads the number back
            // through `getRemainingRecordMinutes`.
            remainingRecordMinutes.store(estimate, std::memory_order_release);
            // Delivered at once: `onChangeDelivered` publishes the new text.
            notifyChanged(kChangedRemainingTime);
        }
        // The check stands outside the comparison above, so a low estimate that has not changed
        // still ends running recordings when `warn` is set.
        if (estimate < kNearlyFullMinutes && getActiveRecordings() > 0 && warn)
            deckrecorder::abortRecording(PLUXRecorder::kDiskFullText);
    }
    lastEstimateTick = currentTick();
}

void PluxDeck::updateRunningTakeLength() {
    const double elapsed = deckTransportSide()->getPositionSeconds() - recordStartTime.load();
    // At or before the start position, the stored length is left alone.
    if (!(elapsed > 0.0)) return;
    const double take = getCurrentTakeSeconds();
    const double total = getTotalRecordedSeconds();
    // Listeners hear of it when a whole second is passed, not on each call. From 3.0 to 3.3 the
    // take stays in second 3, but with a total of 10.8 the sum goes from 13.8 to 14.1 and is
    // reported.
    const bool sameTake = std::floor(take) == std::floor(elapsed);
    const bool sameTotal = std::floor(take + total) == std::floor(elapsed + total);
    // The new length is stored first, so a listener that reads it back gets the current one.
    currentTakeSeconds.store(elapsed);
    if (!sameTake || !sameTotal) notifyChangedLater(kChangedRecordingTimes);
}

// Looks among the values already made, then the device's own, then makes a published one by name.
// Other names and null give null.
UValue* PluxDeck::findValue(const char8* name) {
    if (!name) return nullptr;
    if (!values) values = new UValueContainer;
    if (UValue* found = values->findValue(name)) return found;
    // The device's own values ("deviceName", the automation switches, tagged parameters) come
    // before the published ones are made.
    if (UValue* own = PDeviceNode::findValue(name)) return own;
    struct Published {
        const char8* name;
        int32 tag;
        bool text;
    };
    static constexpr Published published[] = {{PluxDeck::kRemainingRecordTimeName, 0, true},
                                              {PluxDeck::kRecordingTimeName, 1, true},
                                              {PluxDeck::kRecordingTimeTotalName, 2, true},
                                              {PluxDeck::kRecordLockedName, 3, false}};
    for (const Published& entry : published) {
        // Building a `std::string` makes this compare the characters, not the two pointers.
        if (std::string(entry.name) != name) continue;
        if (!entry.text) return values->addBoolValue(this, entry.tag, entry.name);
        // The value must be in the container before publishing, because the publish methods look
        // it up by name. This way its first reader already gets a filled text.
        values->addStringValue(this, entry.tag, entry.name);
        if (entry.tag == 0)
            publishRemainingTime();
        else
            publishRecordingTimes();
        return values->findValue(name);
    }
    return nullptr;
}

// Does nothing until `findValue` has made the value; a null lookup passes through `dynamic_cast`
// as null.
void PluxDeck::publishRemainingTime() {
    if (!values) return;
    auto* value = dynamic_cast<UStringValue*>(values->findValue(PluxDeck::kRemainingRecordTimeName));
    if (!value) return;
    String text;
    formatRemainingRecordTime(getRemainingRecordMinutes(), text);
    value->setString(text.text16());
}

void PluxDeck::publishRecordingTimes() {
    if (!values) return;
    String text;
    if (auto* take = dynamic_cast<UStringValue*>(values->findValue(PluxDeck::kRecordingTimeName))) {
        text.printf("%d", roundFolderValue(getCurrentTakeSeconds()));
        take->setString(text.text16());
    }
    if (auto* total = dynamic_cast<UStringValue*>(values->findValue(PluxDeck::kRecordingTimeTotalName))) {
        // The running take is added to the total, so the figure grows during recording: 75.6 plus
        // 100 seconds shows "176".
        text.printf("%d", roundFolderValue(getCurrentTakeSeconds() + getTotalRecordedSeconds()));
        total->setString(text.text16());
    }
}
