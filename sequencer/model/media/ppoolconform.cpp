// Conforming the pool's audio clips to the project's sample rate and record bit depth.
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/iaudioservices.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolconversion.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"

#include <vector>

namespace conversion = PoolConversion;

namespace {

// One finished conversion: the clip and the file written for it.
struct ConformedFile {
    PAudioClip* clip = nullptr;
    FNPath* newFile = nullptr;
};

// The clip's file under its own name in the "Audio" folder, with the file's type, made unique;
// one reference.
FNPath* conformTargetFor(const PAudioClip& clip, const FNPath& audioFolder) {
    FNPath* source = clip.getFile(0);
    auto* target = new FNPath(source->getName().text16(), audioFolder, FPath::kFile);
    target->makeUniqueName();
    return target;
}

void conformDeleteFile(FNPath* file) {
    FNFileSystem::instance()->deleteFile(file);
}

} // namespace

bool PPool::conformFiles(const std::vector<PMediaDescriptor*>* list, bool includeBitDepth, bool silent) {
    if (!root) return false;

    // The online clips asked for.
    std::vector<PAudioClip*> candidates = conversion::collectOnlineClips(*this, list);
    if (candidates.empty()) {
        if (!silent) conversion::inform(conversion::kNoConformCandidatesMessage);
        return true;
    }
    // Files that went missing since they were last checked.
    if (conversion::anyFirstFileMissing(candidates)) {
        if (silent) return false;
        const int32 missing = conversion::handleMissingFiles(*this, candidates);
        if (missing != 0) return missing == 2;
    }

    // What the project asks for.
    const double projectRate = root->getSampleRate();
    const int32 projectBits = root->getRootInterface()->getSampleSize();
    FNPath* audioFolder = makeAudioFolderPath();
    if (!audioFolder) return false;
    struct FolderReleaser {
        FNPath* folder;
        ~FolderReleaser() { folder->release(); }
    } releaseFolder{audioFolder};

    std::vector<PAudioClip*> clips;
    bool anyInsideAudioFolder = false;
    for (PAudioClip* clip : candidates) {
        PClipAudio* audio = clip->getAudio();
        const bool otherRate = projectRate > 0.0 && double(audio->getSampleRate()) != projectRate;
        const bool lowerDepth = includeBitDepth && audio->getSampleSize() < projectBits;
        if (!otherRate && !lowerDepth) continue;
        clips.push_back(clip);
        if (conversion::liesInside(*clip->getFile(0), *audioFolder)) anyInsideAudioFolder = true;
    }
    if (clips.empty()) {
        if (!silent) conversion::inform(conversion::kFilesConformMessage);
        return true;
    }

    const int32 targetBits = includeBitDepth ? projectBits : -1;
    if (!checkDiskSpace(std::vector<PMediaDescriptor*>(clips.begin(), clips.end()), projectRate, targetBits,
                        false)) {
        if (!silent) conversion::inform(conversion::kNoSpaceMessage);
        return false;
    }
    // Clips keep no offline process history here, so there is none to freeze and no question
    // about it.

    // Whether the old files inside the "Audio" folder are replaced.
    bool replace = silent;
    if (!silent && anyInsideAudioFolder) {
        const int32 answer = conversion::ask(conversion::kKeepSourcesQuestion, conversion::kKeepButton,
                                             conversion::kReplaceButton, conversion::kCancelButton);
        if (answer != 1 && answer != 2) return false;
        if (answer == 2) {
            if (conversion::ask(conversion::kCannotUndoQuestion, conversion::kProceedButton,
                                conversion::kCancelButton) != 1)
                return false;
            replace = true;
        }
    }
    // The clips whose files would be replaced; those outside the project folder only when the
    // user agrees.
    std::vector<PAudioClip*> replaced;
    if (replace) {
        std::vector<PAudioClip*> wanted;
        for (PAudioClip* clip : clips)
            if (isOnlyMediumForFile(clip) && conversion::liesInside(*clip->getFile(0), *audioFolder))
                wanted.push_back(clip);
        if (!silent) {
            replaced = conversion::confirmReplacements(*this, wanted);
        } else if (FNPath* workingDirectory = getWorkingDirectory()) {
            // Silent replaces only what needs no question.
            for (PAudioClip* clip : wanted)
                if (conversion::liesInside(*clip->getFile(0), *workingDirectory)) replaced.push_back(clip);
        }
    }

    // The conversions.
    IAudioServices* services = IAudioServices::instance();
    std::vector<ConformedFile> done;
    int32 failures = 0;
    bool cancelled = false;
    {
        conversion::ConversionProgress progress(int32(clips.size()), clips.front()->getDisplayName());
        for (PAudioClip* clip : clips) {
            if (progress.isCancelled()) {
                cancelled = true;
                break;
            }
            PClipAudio* audio = clip->getAudio();
            AudioWriteFormat format;
            if (projectRate > 0.0) format.sampleRate = projectRate;
            if (includeBitDepth && audio->getSampleSize() < projectBits) {
                format.bitDepth = projectBits;
                format.sampleFormat = projectBits == 32 ? 2 : 1;
            }
            FNPath* target = conformTargetFor(*clip, *audioFolder);
            UProgressNotifier* link = progress.beginClip(clip->getDisplayName());
            int32 result = services ? services->convertAudio(*audio, *target, format, link)
                                    : IAudioServices::kCopyOpenFailed;
            // A file the clip could not play would leave the clip on its old audio while its
            // old file is replaced: it is a failure, and goes.
            if (result == IAudioServices::kCopyDone && !conversion::givesAudio(*target)) {
                conformDeleteFile(target);
                result = IAudioServices::kCopyFailed;
            }
            if (result == IAudioServices::kCopyDone) {
                done.push_back({clip, target});
            } else {
                target->release();
                if (result == IAudioServices::kCopyCancelled) {
                    cancelled = true;
                    break;
                }
                ++failures;
            }
            progress.endClip();
            if (progress.isCancelled()) {
                cancelled = true;
                break;
            }
        }
    }

    if (cancelled) {
        // Every clip stays on its old file, and no new file is left.
        for (ConformedFile& file : done) {
            conformDeleteFile(file.newFile);
            file.newFile->release();
        }
        return false;
    }
    if (failures > 0 && !silent)
        conversion::inform(done.empty() ? conversion::kAllFailedMessage : conversion::kSomeFailedMessage);

    // The clips switch to their new files while the disk streaming is held back.
    DiskStreamingSuspension suspension(int32(done.size()) > conversion::kStopPlaybackAbove);
    for (ConformedFile& file : done) {
        PAudioClip* clip = file.clip;
        bool inPlace = false;
        for (PAudioClip* allowed : replaced)
            if (allowed == clip) inPlace = true;
        const bool otherRate = projectRate > 0.0 && double(clip->getAudio()->getSampleRate()) != projectRate;
        if (inPlace) {
            auto* oldFile = new FNPath(*clip->getFile(0));
            if (conversion::replaceInPlace(*file.newFile, *oldFile) &&
                conversion::switchClipTo(*clip, *oldFile)) {
                // The overview drawn at the old rate no longer fits.
                if (otherRate) clip->setOverviewPath(nullptr);
                oldFile->release();
                file.newFile->release();
                continue;
            }
            oldFile->release();
        }
        // The new file beside the old one: it goes again if the project is closed unsaved.
        if (conversion::switchClipTo(*clip, *file.newFile)) {
            clip->setStateFlag(PMediaDescriptor::kNewFile, true);
            if (otherRate) clip->setOverviewPath(nullptr);
        }
        file.newFile->release();
    }
    if (!done.empty()) setModified();
    return true;
}
