/*
 * Supplies the building blocks a pool conversion runs in sequence: gather the clips, deal with
 * missing files, settle which files may be overwritten, then check and swap in each written file.
 * The functions keep nothing between calls, so the caller carries the clip lists from step to
 * step. Only the progress object has state, and it lives for one run over the clips. Texts pass
 * through the translator on their way to an alert or window, so callers hand over the untranslated
 * constants.
 */
#include "sequencer/model/media/ppoolconversion.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <climits>
#include <cstdlib>

namespace PoolConversion {

namespace {

// Null stays null, so a button that ask was not given reaches askUser as absent.
const char16* translated(const char16* text) {
    return text ? FTranslator::instance()->translate(text) : nullptr;
}

} // namespace

int32 inform(const char16* text) {
    return askUser(translated(text), AlertKinds::kInformation, nullptr);
}

int32 ask(const char16* text, const char16* button1, const char16* button2, const char16* button3) {
    return askUser(translated(text), AlertKinds::kQuestion, translated(button1), translated(button2),
                   translated(button3));
}

std::vector<PAudioClip*> collectOnlineClips(PPool& pool, const std::vector<PMediaDescriptor*>* list) {
    std::vector<PAudioClip*> clips;
    auto consider = [&clips](PMediaDescriptor* medium) {
        PAudioClip* clip = castToAudioClip(medium);
        // Clips without audio are dropped here, which is why convertFiles can use getAudio() on
        // the result without testing it.
        if (!clip || !clip->getAudio() || !clip->isOnline()) return;
        // A clip listed twice would otherwise be converted twice; the first occurrence fixes its
        // place in the order.
        for (PAudioClip* have : clips)
            if (have == clip) return;
        clips.push_back(clip);
    };
    if (list && !list->empty()) {
        for (PMediaDescriptor* medium : *list) consider(medium);
    } else {
        const int32 count = pool.countMedia();
        for (int32 i = 0; i < count; ++i) consider(pool.getMedia(i));
    }
    return clips;
}

bool anyFirstFileMissing(const std::vector<PAudioClip*>& clips) {
    for (PAudioClip* clip : clips)
        if (!clip->fileExists(0)) return true;
    return false;
}

int32 handleMissingFiles(PPool& pool, const std::vector<PAudioClip*>& clips) {
    if (!anyFirstFileMissing(clips)) return 0;
    // Cancel (2) and a closed alert (0) both end up as 1, stop with false.
    if (ask(kMissingFilesQuestion, kFindButton, kCancelButton) != 1) return 1;
    return pool.resolveMissingFiles(true, false) ? 2 : 1;
}

bool resolvedNative(const FPath& path, std::string& out) {
    std::string native;
    if (!FNFileSystem::toNativePath(&path, native)) return false;
    char buffer[PATH_MAX];
    // realpath needs a buffer of PATH_MAX bytes and fails for a path that does not exist; out is
    // then left untouched.
    if (!::realpath(native.c_str(), buffer)) return false;
    out = buffer;
    return true;
}

bool isInsideResolved(const std::string& file, const std::string& folder) {
    if (folder.empty() || file.size() <= folder.size()) return false;
    if (file.compare(0, folder.size(), folder) != 0) return false;
    // A matching prefix is not enough: "/p/Song 2/a.wav" begins with "/p/Song", but its character
    // 7 is a space, so it is not inside. Only a folder that ends in a slash itself, such as "/",
    // needs no separator after it.
    return folder.back() == '/' || file[folder.size()] == '/';
}

bool liesInside(const FNPath& file, const FNPath& folder) {
    std::string resolvedFile;
    std::string resolvedFolder;
    return resolvedNative(file, resolvedFile) && resolvedNative(folder, resolvedFolder) &&
           isInsideResolved(resolvedFile, resolvedFolder);
}

std::vector<PAudioClip*> confirmReplacements(PPool& pool, const std::vector<PAudioClip*>& replace) {
    std::vector<PAudioClip*> inside;
    std::vector<PAudioClip*> outside;
    FNPath* workingDirectory = pool.getWorkingDirectory();
    for (PAudioClip* clip : replace) {
        FNPath* file = clip->getFile(0);
        // Without a working directory, or when a path cannot be resolved, the file counts as
        // outside and the user is asked. A clip with no first file lands in neither list and so is
        // never returned.
        if (file && workingDirectory && liesInside(*file, *workingDirectory))
            inside.push_back(clip);
        else if (file)
            outside.push_back(clip);
    }
    if (outside.empty()) return inside;
    String listing;
    for (PAudioClip* clip : outside) {
        String full;
        clip->getFile(0)->getFullPath(full);
        listing.append(full);
        listing.append(u"\n");
    }
    // The listing takes the place of the question's "%s".
    String question;
    // The text is copied by hand in one pass, so a "%s" within a file name is not substituted
    // again.
    for (const char16* c = FTranslator::instance()->translate(kOutsideReplaceQuestion); *c; ++c) {
        if (c[0] == u'%' && c[1] == u's') {
            question.append(listing);
            ++c;
        } else {
            question.append(*c);
        }
    }
    const int32 answer =
        askUser(question.text16(), AlertKinds::kWarning, translated(kReplaceButton), translated(kSkipButton));
    // Agreed clips follow the inside ones, so the result may not keep the order of replace.
    if (answer == 1) inside.insert(inside.end(), outside.begin(), outside.end());
    return inside;
}

bool replaceInPlace(const FNPath& newFile, const FNPath& target) {
    return FNFileSystem::instance()->replaceFile(const_cast<FNPath*>(&newFile), const_cast<FNPath*>(&target));
}

bool givesAudio(const FNPath& file) {
    // The path is counted, so it is made on the heap and our reference is dropped once wrap has
    // run; the audio made from it serves only as a test.
    auto* path = new FNPath(file);
    PClipAudio* audio = PClipAudio::wrap(path);
    path->release();
    if (!audio) return false;
    audio->release();
    return true;
}

bool switchClipTo(PAudioClip& clip, const FNPath& newFile) {
    // The audio keeps a counted reference on the path it was made from.
    auto* path = new FNPath(newFile);
    const bool switched = clip.setCluster(path, true);
    path->release();
    return switched;
}

ConversionProgress::ConversionProgress(int32 clipCount, const char16* firstName) {
    IPoolWindows* windows = IPoolWindows::instance();
    if (!windows || clipCount <= 0) return;
    if (clipCount == 1) {
        String title(FTranslator::instance()->translate(kOneFileProgressTitle));
        title.append(firstName ? firstName : u"");
        link = windows->createProgress(title.text16(), nullptr, true);
    } else {
        steps = windows->createStepProgress(FTranslator::instance()->translate(kFilesProgressTitle), true);
        // Both pointers name one window, so only link is released.
        link = steps;
        if (steps) {
            steps->setStepCount(clipCount);
            steps->setStepPosition(0);
        }
    }
    if (link) {
        link->begin();
        open = true;
    }
}

ConversionProgress::~ConversionProgress() {
    // The window is ended before its reference goes; close does nothing the second time, so an
    // earlier explicit call does no harm.
    close();
    if (link) link->release();
}

// The link is lent: the caller must not release it, and it is valid only while this object lives.
UProgressNotifier* ConversionProgress::beginClip(const char16* name) {
    if (!link) return nullptr;
    link->setText(String(name ? name : u""));
    if (steps) steps->setStepText(String(name ? name : u""));
    return link;
}

// convertFiles also calls this for a failed clip, so the bar counts clips dealt with rather than
// successes.
void ConversionProgress::endClip() {
    ++done;
    if (steps) steps->setStepPosition(done);
}

bool ConversionProgress::isCancelled() const {
    return link && link->isCancelled();
}

void ConversionProgress::close() {
    if (open && link) link->end();
    open = false;
}

} // namespace PoolConversion
