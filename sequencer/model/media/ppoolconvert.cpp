// Converting the pool's audio clips to a format chosen in the convert options dialog.
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/iaudioservices.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolconversion.h"
#include "sequencer/model/project/mroot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace conversion = PoolConversion;

namespace {

// Only mono and stereo choices change the channels.
bool convertChangesChannels(int32 channels) {
    return channels == 1 || channels == 2;
}

// Whether the clip already has every attribute the options choose.
bool convertClipMatches(const PAudioClip& clip, const PConvertOptions& options, IAudioServices& services) {
    PClipAudio* audio = clip.getAudio();
    if (options.fileType) {
        AudioFileFacts facts;
        if (!clip.getFile(0) || !services.probeFile(*clip.getFile(0), facts)) return false;
        if (!(facts.fileTypeName == options.fileType->getDescription())) return false;
    }
    if (convertChangesChannels(options.channels) && audio->getChannelCount() != options.channels)
        return false;
    if (options.bitDepth > 0 && audio->getSampleSize() != options.bitDepth) return false;
    if (options.sampleRate > 0.0 && double(audio->getSampleRate()) != options.sampleRate) return false;
    return true;
}

// Whether path exists and may be written: the owner's write bit is set and the process may write.
bool convertIsWritable(const std::string& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0 &&
           ::access(native.c_str(), W_OK) == 0;
}

// A file that exists and may be written, in a folder that takes new files: it can be replaced by
// a file written beside it.
bool convertCanReplaceBeside(const FNPath& file) {
    std::string native;
    if (!FNFileSystem::toNativePath(&file, native) || !convertIsWritable(native)) return false;
    const std::string::size_type slash = native.rfind('/');
    return convertIsWritable(slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1));
}

// name (a file name) in folder, with the chosen type (null: its own), made unique; one reference.
FNPath* convertTargetIn(const FNPath& source, const FNPath& folder, const FFileType* type) {
    auto* target = new FNPath(source.getName().text16(), folder, FPath::kFile);
    if (type) {
        target->setFileType(*type);
        target->appendFileTypeExtension(true);
    }
    target->makeUniqueName();
    return target;
}

// The source's own folder as a path; one reference.
FNPath* convertFolderOf(const FNPath& file) {
    return new FNPath(file.getFolder().text16(), FPath::kFolder);
}

} // namespace

bool PPool::convertFiles(const std::vector<PMediaDescriptor*>* list) {
    std::vector<PAudioClip*> clips = conversion::collectOnlineClips(*this, list);
    if (clips.empty()) {
        conversion::inform(conversion::kNoConvertCandidatesMessage);
        return true;
    }
    if (conversion::anyFirstFileMissing(clips)) {
        const int32 missing = conversion::handleMissingFiles(*this, clips);
        if (missing != 0) return missing == 2;
    }

    IPoolWindows* windows = IPoolWindows::instance();
    IAudioServices* services = IAudioServices::instance();
    if (!windows || !services) return false;
    PConvertOptions options;
    if (!windows->runConvertOptions(options) || !options.valid) return false;
    const int32 option = options.replaceOption;
    const bool replacing =
        option == PConvertOptions::kReplaceFiles || option == PConvertOptions::kNewAndReplaceInPool;

    // What still needs converting.
    std::vector<PAudioClip*> remaining;
    bool sharedAsked = false;
    for (PAudioClip* clip : clips) {
        if (convertClipMatches(*clip, options, *services)) continue;
        if (option == PConvertOptions::kReplaceFiles && !sharedAsked && !isOnlyMediumForFile(clip)) {
            sharedAsked = true;
            if (conversion::ask(conversion::kSharedFileQuestion, conversion::kCancelButton,
                                conversion::kCreateNewButton) != 2)
                return false;
        }
        remaining.push_back(clip);
    }
    if (remaining.empty()) {
        conversion::inform(conversion::kNothingToConvertMessage);
        return true;
    }

    FNPath* audioFolder = makeAudioFolderPath();
    if (!audioFolder) return false;
    struct FolderReleaser {
        FNPath* folder;
        ~FolderReleaser() { folder->release(); }
    } releaseFolder{audioFolder};
    if (!checkDiskSpace(std::vector<PMediaDescriptor*>(remaining.begin(), remaining.end()),
                        options.sampleRate, options.bitDepth, option == PConvertOptions::kReplaceFiles)) {
        conversion::inform(conversion::kNoSpaceMessage);
        return false;
    }
    // Clips keep no offline process history here, so the plain warning is asked.
    if (replacing && conversion::ask(conversion::kCannotUndoQuestion, conversion::kProceedButton,
                                     conversion::kCancelButton) != 1)
        return false;

    // The files "Replace Files" may write over: only of clips alone on their files, and outside
    // the project folder only when the user agrees.
    std::vector<PAudioClip*> inPlace;
    if (option == PConvertOptions::kReplaceFiles) {
        std::vector<PAudioClip*> wanted;
        for (PAudioClip* clip : remaining)
            if (isOnlyMediumForFile(clip)) wanted.push_back(clip);
        inPlace = conversion::confirmReplacements(*this, wanted);
    }

    int32 converted = 0;
    int32 failures = 0;
    bool cancelled = false;
    {
        conversion::ConversionProgress progress(int32(remaining.size()), remaining.front()->getDisplayName());
        // The replacing options hold the disk streaming back, playback stopped, until the end.
        std::optional<DiskStreamingSuspension> suspension;
        if (replacing) suspension.emplace(true);
        for (PAudioClip* clip : remaining) {
            if (progress.isCancelled()) {
                cancelled = true;
                break;
            }
            PClipAudio* audio = clip->getAudio();
            FNPath* source = clip->getFile(0);
            bool replaceHere = false;
            for (PAudioClip* allowed : inPlace)
                if (allowed == clip) replaceHere = convertCanReplaceBeside(*source);

            // Beside the source for a replacement in place, else in the "Audio" folder.
            FNPath* folder = replaceHere ? convertFolderOf(*source) : nullptr;
            FNPath* target = convertTargetIn(*source, folder ? *folder : *audioFolder, options.fileType);
            if (folder) folder->release();

            AudioWriteFormat format;
            format.fileType = options.fileType;
            if (options.sampleRate > 0.0 && double(audio->getSampleRate()) != options.sampleRate) {
                format.sampleRate = options.sampleRate;
                // The origin stamp keeps its sample count.
                format.keepOriginStamp = true;
            }
            if (convertChangesChannels(options.channels) && audio->getChannelCount() != options.channels)
                format.channels = options.channels;
            if (options.bitDepth > 0 && audio->getSampleSize() != options.bitDepth) {
                format.bitDepth = options.bitDepth;
                format.sampleFormat = options.sampleFormat;
            }

            int32 result =
                services->convertAudio(*audio, *target, format, progress.beginClip(clip->getDisplayName()));
            // A file no clip could play is a failure, and goes: it never replaces the old file
            // and no medium is made over it.
            if (result == IAudioServices::kCopyDone && !conversion::givesAudio(*target)) {
                FNFileSystem::instance()->deleteFile(target);
                result = IAudioServices::kCopyFailed;
            }
            if (result != IAudioServices::kCopyDone) {
                target->release();
                if (result == IAudioServices::kCopyCancelled) {
                    cancelled = true;
                    break;
                }
                ++failures;
                progress.endClip();
                continue;
            }
            ++converted;

            if (option == PConvertOptions::kNewFiles) {
                // A new medium beside the source, which stays as it is.
                // The new clip reads what the new file tells (its origin among it).
                auto* path = new FNPath(*target);
                auto* medium = new PAudioClip(static_cast<FObject*>(path));
                path->release();
                if (medium->getAudio()) {
                    medium->setStateFlag(PMediaDescriptor::kNewFile, true);
                    if (root) medium->setRoot(root);
                    addMedia(medium);
                }
                medium->release();
            } else {
                bool placed = false;
                if (replaceHere) {
                    // The old name, with the new type's extension, takes the new file in one step;
                    // an old file of another name goes only once the new one is in place.
                    auto* finalName = new FNPath(*source);
                    if (options.fileType) {
                        finalName->setFileType(*options.fileType);
                        finalName->appendFileTypeExtension(true);
                    }
                    const bool sameName = finalName->isEqual(source);
                    FNFileSystem* files = FNFileSystem::instance();
                    if (sameName || !files->fileExists(finalName)) {
                        auto* oldFile = new FNPath(*source);
                        if (conversion::replaceInPlace(*target, *finalName) &&
                            conversion::switchClipTo(*clip, *finalName)) {
                            placed = true;
                            if (!sameName) files->deleteFile(oldFile);
                        }
                        oldFile->release();
                    }
                    finalName->release();
                }
                if (!placed && conversion::switchClipTo(*clip, *target)) {
                    // The new file goes again if the project is closed unsaved.
                    clip->setStateFlag(PMediaDescriptor::kNewFile, true);
                    placed = true;
                }
                if (placed) {
                    // The origin the new file carries.
                    double origin = 0.0;
                    if (clip->getAudio() && clip->getAudio()->getOriginTime(origin))
                        clip->PMediaDescriptor::setOriginTime(origin);
                    clip->setHistoryNumber(0);
                    setModified();
                }
            }
            target->release();
            progress.endClip();
        }
    }
    if (!cancelled && failures > 0)
        conversion::inform(converted > 0 ? conversion::kSomeFailedMessage : conversion::kAllFailedMessage);
    return true;
}
