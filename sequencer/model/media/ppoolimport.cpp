// The pool's import: media and file paths brought into the pool, duplicates found by their file
// or by the source they were copied from ("OrigPath"), media of other projects cloned or adopted,
// and clips copied or converted into the "Audio" folder of the working directory after the
// disk-space check.
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/iaudioservices.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolbuttons.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtransfermatrix.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Shared by every pool. prepareMedium resets it for each medium it starts on, and importFiles and
// adoptTransferMedia read it after a failure to decide whether the rest of the batch still runs. A
// failure may leave it at kImportOk, as a refused duplicate does.
int32 importLastResult = PPool::kImportOk;

// Holds back posted messages while it lives.
class ImportMessageHold {
public:
    ImportMessageHold() : messenger(FMessenger::instance()) {
        // The state found here is put back by the destructor, so a hold inside another one does
        // not end the outer hold early.
        if (messenger) previous = messenger->setSuspended(true);
    }
    ~ImportMessageHold() {
        if (messenger) messenger->setSuspended(previous);
    }
    // A copy would restore the messenger's state a second time, so copying is ruled out.
    ImportMessageHold(const ImportMessageHold&) = delete;
    ImportMessageHold& operator=(const ImportMessageHold&) = delete;

private:
    FMessenger* messenger;
    bool previous = false;
};

// A progress link of the pool's windows for its lifetime; null without windows.
class ImportProgress {
public:
    ImportProgress(const char16* title, const char16* text, bool withCancel, int32 range) {
        // A null title means no progress is wanted; the link then stays null and the destructor
        // does nothing.
        IPoolWindows* windows = title ? IPoolWindows::instance() : nullptr;
        if (windows) link = windows->createProgress(title, text, withCancel);
        if (!link) return;
        link->begin();
        link->setRange(0, range);
    }
    ~ImportProgress() {
        if (!link) return;
        link->end();
        link->release();
    }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // May be null. The pointer is borrowed and ends with this object, so callers must not release
    // it.
    UProgressNotifier* get() const { return link; }

private:
    UProgressNotifier* link = nullptr;
};

// The pools of the open projects.
std::vector<PPool*> importOpenPools() {
    std::vector<PPool*> pools;
    MProject* projects = MProject::instance();
    if (!projects) return pools;
    // The container only lists the pools; it must not delete them when it goes out of scope.
    CmArray found(CmContainer::kNotOwning);
    projects->collectPools(found);
    for (int32 i = 0, n = found.count(); i < n; i++)
        if (CmObject* object = found.at(i); object && object->isTypeOf("PPool"))
            pools.push_back(static_cast<PPool*>(object));
    return pools;
}

String importFullPath(const FNPath& path) {
    String full;
    path.getFullPath(full);
    return full;
}

// The "OrigPath" of a medium, empty without one.
String importOrigPath(const PMediaDescriptor& medium) {
    String text;
    if (FAttributes* additional = medium.findAdditional()) additional->getString(PPool::kOrigPathKey, text);
    return text;
}

// Takes a reference for the list, which whoever empties the list has to release. Freshly made
// media are pushed directly instead, because their creation reference already serves as the
// list's.
void importAppend(std::vector<PMediaDescriptor*>& out, PMediaDescriptor* medium, bool atFront = false) {
    medium->addRef();
    if (atFront)
        out.insert(out.begin(), medium);
    else
        out.push_back(medium);
}

} // namespace

int32 PPool::getLastImportResult() {
    return importLastResult;
}

// Preparing one medium

PMediaDescriptor* PPool::attachMedium(PMediaDescriptor* medium) {
    if (!medium) return nullptr;
    // Only links the medium to this pool and its project. Entering it into the pool is left to
    // insertMedium, which the callers run afterwards.
    if (root) medium->setRoot(root);
    medium->setPool(this);
    return medium;
}

// Decides which medium stands for the given one: itself, a clone, a duplicate already here or a
// new clip over a copied file. Null means refused. Each entry put in out carries a reference, and
// out should arrive empty, since several paths answer with out.front(). Nothing is inserted here.
PMediaDescriptor* PPool::prepareMedium(PMediaDescriptor* medium, int32 mode,
                                       std::vector<PMediaDescriptor*>& out, std::vector<String>* errors) {
    if (!medium) return nullptr;
    importLastResult = kImportOk;
    PPool* owner = medium->getPool();
    // A recorded medium that is unowned or already this pool's skips the duplicate and file
    // checks. One owned by another pool goes on through the normal path.
    if (medium->hasStateFlag(PMediaDescriptor::kRecorded)) {
        if (!owner) medium->setPool(owner = this);
        if (owner == this) {
            importAppend(out, medium);
            return out.front();
        }
    }
    bool fromOtherPool = false;
    if (owner && owner != this) {
        // The owner is only compared as a pointer until it is found among the open pools; after
        // its project has closed it must not be followed.
        const std::vector<PPool*> open = importOpenPools();
        if (std::find(open.begin(), open.end(), owner) == open.end()) {
            // Its project is closed: the pool takes a copy of its own.
            auto* copy = static_cast<PMediaDescriptor*>(medium->clone());
            // This copy leaves at once, so neither the duplicate search nor the file check below
            // applies to it.
            if (!copy) return nullptr;
            copy->setPool(nullptr);
            attachMedium(copy);
            out.push_back(copy);
            return out.front();
        }
        // Refused without a message, and the result stays kImportOk, so a batch carries on with
        // its next item.
        if (owner->isMediumInTrash(medium)) return nullptr;
        fromOtherPool = true;
    }
    FNPath* file = medium->getPath(0);
    const bool isClip = medium->isTypeOf("PAudioClip");

    // A duplicate: a medium of this pool over the same file, or copied from it.
    PMediaDescriptor* duplicate = nullptr;
    if (file) {
        const String wanted = importFullPath(*file);
        std::vector<PMediaDescriptor*> media;
        collectMedia(media);
        for (size_t i = 0; i < media.size() && !duplicate; i++) {
            PMediaDescriptor* candidate = media[i];
            if (!candidate || candidate == medium) continue;
            // Only the first path is compared, so a match on a clip made of several files would
            // not prove that it is the same medium.
            if (candidate->isTypeOf("PAudioClip") && static_cast<PAudioClip*>(candidate)->countFiles() != 1)
                continue;
            FNPath* own = candidate->getPath(0);
            // The second test finds earlier copies: a clip copied from /music/a.wav into the audio
            // folder has another path now, but its "OrigPath" still names /music/a.wav.
            if ((own && own->isEqual(file)) || importOrigPath(*candidate) == wanted) duplicate = candidate;
        }
    }
    if (duplicate) {
        if (fromOtherPool || !isClip) {
            importAppend(out, duplicate);
            return duplicate;
        }
        // For a clip that is unowned or this pool's, either of the two low bits allows reuse of
        // the duplicate: mode 5 & 3 = 1 reuses it, mode 4 & 3 = 0 falls through to the refusal.
        if (mode & 0x3) {
            importAppend(out, duplicate);
            return out.front();
        }
        return nullptr;
    }
    FNFileSystem* system = FNFileSystem::instance();
    if (!file || !system->fileExists(file)) {
        String text(file ? file->getName().text16() : u"");
        text.append(u"  ");
        text.append(kUnsupportedMediumText);
        // With a list the caller gathers the failures for one message, as importFiles does;
        // without one the user is told right away.
        if (errors)
            errors->push_back(text);
        else
            askUser(text.text16(), AlertKinds::kWarning, nullptr);
        importLastResult = kImportUnsupported;
        return nullptr;
    }

    AudioFileFacts facts;
    IAudioServices* services = IAudioServices::instance();
    // The facts count only when the probe succeeded. An unprobed clip is treated as not needing
    // decoding, and its bit depth is passed on as 0.
    const bool known = isClip && services && services->probeFile(*file, facts);
    const bool needsDecoding = known && !facts.directlyUsable;
    const bool bring = isClip && medium->hasStateFlag(kBringIntoPool);
    FNPath* working = getWorkingDirectory();
    // Without a working directory there is nowhere to copy to, so the clip skips this block and is
    // taken over with its present file.
    if (isClip && (bring || needsDecoding) && working) {
        auto* clip = static_cast<PAudioClip*>(medium);
        const FNPath audioFolder(kAudioFolderName, *working, FPath::kFolder);
        if (!system->folderExists(const_cast<FNPath*>(&audioFolder)))
            system->createFolder(const_cast<FNPath*>(&audioFolder));
        const double clipRate = double(clip->getSampleRate());
        // Without a project rate the clip's own rate is the target, so no rate conversion arises.
        // A 44100 clip in a 48000 project is converted; a 48000 one is copied unless it needs
        // decoding.
        const double targetRate = root && root->getSampleRate() > 0.0 ? root->getSampleRate() : clipRate;
        const int32 targetBits = known ? facts.bitDepth : 0;
        const bool rateDiffers = targetRate > 0.0 && clipRate != targetRate;
        const bool copyFile = !needsDecoding && !rateDiffers;
        // Asked before any audio is written. A plain copy passes 0 for rate and bits, a conversion
        // passes the format it is heading for.
        if (!checkDiskSpace({clip}, copyFile ? 0.0 : targetRate, copyFile ? 0 : targetBits, false)) {
            askUser(kImportDiskSpaceMessage, AlertKinds::kWarning, PoolButtons::kCancel);
            importLastResult = kImportNoDiskSpace;
            return nullptr;
        }
        FNPath target(file->getName().text16(), audioFolder, FPath::kFile);
        if (needsDecoding) {
            const FFileType* type = services->getRecordFileType();
            if (!type) type = services->getDefaultFileType();
            if (type) {
                target.setFileType(*type);
                target.appendFileTypeExtension(true);
            }
        }
        // Has to follow the type and extension, because they change the name that must not collide
        // with a file in the folder.
        target.makeUniqueName();
        bool made = false;
        if (copyFile) {
            ImportMessageHold hold;
            ImportProgress progress(kCopyingTitle, clip->getName().text16(), false, 0);
            int32 error = 0;
            FPath* copy = system->copy(file, &target, progress.get(), &error);
            // The copy may come back as a path object of its own, which is released here; target
            // lives on the stack and must not be.
            if (copy && copy != &target) copy->release();
            made = copy != nullptr;
            // This result ends the batch in importFiles and makes adoptTransferMedia return false.
            if (!made) importLastResult = kImportCopyFailed;
        } else {
            AudioWriteFormat format;
            if (needsDecoding) {
                format.fileType = services->getRecordFileType();
                format.sampleRate = targetRate;
                format.bitDepth = targetBits;
            } else {
                // Only the rate is set; the other fields keep the defaults of AudioWriteFormat.
                format.sampleRate = targetRate;
            }
            // The range is 32 bits wide, so longer clips are capped at 2147483647 frames, about
            // 12.4 hours at 48000 frames per second.
            ImportProgress progress(kConvertingTitle, clip->getName().text16(), true,
                                    int32(std::min<int64>(clip->getFrameCount(), INT32_MAX)));
            const int32 result =
                clip->getAudio() ? services->convertAudio(*clip->getAudio(), target, format, progress.get())
                                 : IAudioServices::kCopyFailed;
            made = result == IAudioServices::kCopyDone;
            if (result == IAudioServices::kCopyOpenFailed)
                askUser(kCannotConvertMessage, AlertKinds::kWarning, PoolButtons::kCancel);
            // Cancelling counts as a failed copy, so it stops the whole batch and not just this
            // clip.
            if (result == IAudioServices::kCopyCancelled) importLastResult = kImportCopyFailed;
        }
        if (!made) return nullptr;
        // A new clip stands for the new file; the medium passed in keeps its own path and pool.
        auto* taken = new PAudioClip();
        taken->setFilePath(target, 0);
        if (medium->hasStateFlag(PMediaDescriptor::kArchived) || fromOtherPool) {
            taken->setName(clip->getName().text16());
            taken->setQuantization(clip->getQuantizationGrid(), clip->getQuantizationSwing());
            // The origin time is dropped only when a clip brought into the pool also changes its
            // rate.
            if (!bring || !rateDiffers) taken->setOriginTime(clip->getOriginTime());
        }
        taken->setStateFlag(PMediaDescriptor::kNewFile, true);
        // Stores the source path that the duplicate search compares, so a later import of the same
        // source finds this clip.
        taken->getAdditional().setString(kOrigPathKey, importFullPath(*file).text16());
        attachMedium(taken);
        out.push_back(taken);
        return out.front();
    }

    PMediaDescriptor* taken = medium;
    bool cloned = false;
    // A medium of another open project is cloned, so that project keeps its own; an unowned one is
    // attached itself.
    if (fromOtherPool) {
        taken = static_cast<PMediaDescriptor*>(medium->clone());
        if (!taken) return nullptr;
        cloned = true;
    }
    attachMedium(taken);
    // The clone's creation reference passes to the list, while the caller's medium needs an extra
    // one. Both go to the front, which is what is returned.
    if (cloned)
        out.insert(out.begin(), taken);
    else
        importAppend(out, taken, true);
    return out.front();
}

// On success each entry added to out carries a reference that the caller must release. A medium
// already in the pool is handed back without preparation, leaving the last result untouched.
bool PPool::addMedium(PMediaDescriptor* medium, int32 mode, GTreeEntry* folder,
                      std::vector<PMediaDescriptor*>& out, std::vector<String>* errors) {
    if (!medium) return false;
    if (containsMedia(medium)) {
        importAppend(out, medium);
        return true;
    }
    std::vector<PMediaDescriptor*> prepared;
    if (!prepareMedium(medium, mode, prepared, errors)) {
        for (PMediaDescriptor* made : prepared) made->release();
        return false;
    }
    // The references move from prepared to out, so nothing is released here.
    for (PMediaDescriptor* made : prepared) {
        insertMedium(made, folder);
        out.push_back(made);
    }
    return true;
}

// Like addMedium, but the answer is a plain pointer without a reference for the caller.
PMediaDescriptor* PPool::acquireMedium(PMediaDescriptor* medium, int32 mode, GTreeEntry* folder,
                                       std::vector<String>* errors) {
    if (!medium || containsMedia(medium)) return medium;
    std::vector<PMediaDescriptor*> prepared;
    PMediaDescriptor* answer = prepareMedium(medium, mode, prepared, errors);
    if (answer)
        insertMedium(answer, folder);
    else if (!prepared.empty())
        answer = prepared.front();
    // Must come after the insertion: a new copy has no other holder before that and would be gone
    // when insertMedium received it.
    for (PMediaDescriptor* made : prepared) made->release();
    return answer;
}

// Importing items

bool PPool::importFiles(const std::vector<CmObject*>& items, bool markNew,
                        std::vector<PMediaDescriptor*>* out, const char8* className, int32 mode) {
    const bool asClips = className && std::string(className) == "PAudioClip";
    // Holds one reference per medium: an added one for descriptors passed in, the creation
    // reference for those built from paths. Both exits release them.
    std::vector<PMediaDescriptor*> media;
    bool cancelled = false;
    {
        ImportMessageHold hold;
        // Progress appears only for larger batches, and never when the items are marked as new.
        const bool showProgress = !markNew && int32(items.size()) >= kImportProgressCount;
        ImportProgress progress(showProgress ? kAnalyzingTitle : nullptr, u"", true, int32(items.size()));
        UProgressNotifier* link = showProgress ? progress.get() : nullptr;
        int32 position = 0;
        for (CmObject* item : items) {
            if (link) {
                link->setValue(++position);
                if (link->isCancelled()) {
                    cancelled = true;
                    break;
                }
            }
            if (!item) continue;
            PMediaDescriptor* medium = nullptr;
            if (item->isTypeOf("PMediaDescriptor")) {
                medium = static_cast<PMediaDescriptor*>(item);
                medium->addRef();
            } else if (item->isTypeOf("FNPath")) {
                const auto* path = static_cast<const FNPath*>(item);
                if (asClips) {
                    auto* clip = new PAudioClip();
                    clip->setFilePath(*path, 0);
                    medium = clip;
                } else {
                    medium = new PMediaDescriptor(path);
                }
            }
            if (medium) media.push_back(medium);
        }
    }
    if (cancelled) {
        // The pool has not been touched up to here, so releasing the gathered media undoes the
        // whole import.
        for (PMediaDescriptor* medium : media) medium->release();
        return false;
    }
    std::vector<String> errors;
    bool imported = false;
    for (PMediaDescriptor* medium : media) {
        if (markNew) medium->setStateFlag(PMediaDescriptor::kNewFile, true);
        std::vector<PMediaDescriptor*> taken;
        bool ok = false;
        // Media flagged as new files go straight in, without duplicate search, copying or
        // conversion. The flag may come from markNew or have been set before.
        if (medium->hasStateFlag(PMediaDescriptor::kNewFile)) {
            ok = insertMedium(medium) != nullptr;
            if (ok) importAppend(taken, medium);
        } else {
            ok = addMedium(medium, mode, nullptr, taken, &errors);
        }
        // Media that were already in the pool count too, since addMedium reports them as taken.
        imported = imported || !taken.empty();
        for (PMediaDescriptor* made : taken) {
            if (out)
                out->push_back(made);
            else
                made->release();
        }
        // A full disk or a failed copy ends the batch, and media added before stay. An unsupported
        // file or a refused duplicate lets the loop go on.
        if (!ok && (importLastResult == kImportNoDiskSpace || importLastResult == kImportCopyFailed)) break;
    }
    for (PMediaDescriptor* medium : media) medium->release();
    if (!errors.empty()) {
        String text(kImportErrorsMessage);
        for (const String& error : errors) {
            text.append(u"\n");
            text.append(error.text16());
        }
        askUser(text.text16(), AlertKinds::kWarning, nullptr);
    }
    return imported;
}

// Transfers and insertion

bool PPool::adoptTransferMedia(MTransferMatrix* transfer) {
    if (!transfer) return true;
    struct Added {
        MediaMapEntry* after;
        PMediaDescriptor* medium;
    };
    // Extra media wait here until the loop is over; inserting them at once would shift the indexes
    // it is walking.
    std::vector<Added> added;
    bool ok = true;
    for (int32 i = 0; i < transfer->countItems(); i++) {
        MediaMapEntry* item = transfer->getItem(i);
        CmObject* object = item ? item->getMedium() : nullptr;
        if (!object || !object->isTypeOf("PMediaDescriptor")) continue;
        auto* medium = static_cast<PMediaDescriptor*>(object);
        // Media without a pool and those already in this one stay in the transfer as they are.
        if (!medium->getPool() || medium->getPool() == this) continue;
        std::vector<PMediaDescriptor*> taken;
        if (!addMedium(medium, kTransferMode, nullptr, taken, nullptr)) {
            if (importLastResult == kImportCopyFailed) {
                ok = false;
                break;
            }
            // With five media items and a failure at index 2, items 4, 3 and 2 are removed and 0
            // and 1 stay. Going backwards keeps the lower indexes valid. The call still succeeds
            // with what was adopted.
            if (importLastResult == kImportNoDiskSpace) {
                // The media items from this one on leave; items without a medium stay, they
                // are the rest of what is pasted.
                if (i > 0)
                    for (int32 k = transfer->countItems() - 1; k >= i; k--)
                        if (MediaMapEntry* rest = transfer->getItem(k); rest && rest->getMedium())
                            transfer->removeItem(rest);
                break;
            }
            continue;
        }
        // The entry is pointed at the clone, copy or duplicate before the local references are
        // released below.
        if (!taken.empty() && taken.front() != medium) item->setMedium(taken.front());
        for (size_t k = 1; k < taken.size(); k++) added.push_back({item, taken[k]});
        for (PMediaDescriptor* made : taken) made->release();
    }
    if (!ok) return false;
    // Each insertion lands directly behind its item, so walking backwards keeps the order: for
    // extras A and B, B goes in first and A then pushes it back, giving item, A, B.
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        auto* item = new MediaMapEntry(it->medium, it->after->getPosition());
        transfer->insertItemAfter(item, it->after);
    }
    return true;
}

// When the object is no medium, seconds keeps the value the caller gave it.
bool PPool::getMediumOriginTime(CmObject* object, double& seconds) {
    if (!object || !object->isTypeOf("PMediaDescriptor")) return false;
    seconds = static_cast<PMediaDescriptor*>(object)->getOriginTime();
    return true;
}

int32 PPool::insertMediaIntoProject(PPool*, const char8*, const char8*, const std::vector<PMediaDescriptor*>&,
                                    bool) {
    return 0;
}
