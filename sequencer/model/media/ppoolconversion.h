// The steps that conforming the pool's audio files to the project and converting them with chosen
// options share (`PPool::conformFiles`, `PPool::convertFiles`): the clips to look at, the check
// for files that went missing, the free space a conversion needs, where new files go, the
// progress window, the rule that a file is replaced in place only inside the project folder, and
// the replacing itself. The free space is the pool's own check (`PPool::checkDiskSpace`).
//
// Replacing never deletes the old file first: the new file is written under a name of its own and
// then renamed over the old name in one step (rename(2)), so the old name always holds a whole
// file. A file is replaced without a question only when it lies inside the project's working
// directory, both paths resolved through symbolic links first; the others are listed in one
// question, and the skipped ones keep their files.
//
// The texts of the questions and messages these operations show are named here. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/media/ppoolbuttons.h"

#include <string>
#include <vector>

class FNPath;
class FPath;
class PAudioClip;
class PMediaDescriptor;
class PPool;
class PStepProgress;
class UProgressNotifier;

namespace PoolConversion {

// Messages and questions of both operations.
inline constexpr const char16* kMissingFilesQuestion = u"There are missing files!";
inline constexpr const char16* kFindButton = PoolButtons::kFind;
inline constexpr const char16* kCancelButton = PoolButtons::kCancel;
inline constexpr const char16* kProceedButton = PoolButtons::kProceed;
inline constexpr const char16* kNoSpaceMessage = u"Not enough space on disk available for converting!";
inline constexpr const char16* kCannotUndoQuestion = u"Warning: You cannot undo this!";
inline constexpr const char16* kSomeFailedMessage = u"Error: Some files could not be converted!";
inline constexpr const char16* kAllFailedMessage = u"Conversion failed!";
inline constexpr const char16* kOneFileProgressTitle = u"Converting file: ";
inline constexpr const char16* kFilesProgressTitle = u"Converting files...";
// The one question that lists the files outside the project folder an operation would replace.
inline constexpr const char16* kOutsideReplaceQuestion =
    u"These files lie outside the project folder:\n%s\nReplace them with the converted files?";
inline constexpr const char16* kReplaceButton = u"Replace";
inline constexpr const char16* kSkipButton = PoolButtons::kSkip;

// Messages and questions of conforming.
inline constexpr const char16* kNoConformCandidatesMessage = u"There are no files for converting!";
inline constexpr const char16* kFilesConformMessage = u"Files conform";
inline constexpr const char16* kHistoryConformQuestion =
    u"This operation will remove offline process histories.\nAll edits will be frozen!";
inline constexpr const char16* kKeepSourcesQuestion =
    u"Do you want to keep the source files in the Pool directory?";
inline constexpr const char16* kKeepButton = u"Keep";

// Messages and questions of converting with options.
inline constexpr const char16* kNoConvertCandidatesMessage = u"There is no file to convert!";
inline constexpr const char16* kSharedFileQuestion =
    u"A file cannot be replaced if it has multiple edit versions!\nInstead, new files can be created and "
    u"replaced in the Pool!";
inline constexpr const char16* kCreateNewButton = u"Create New";
inline constexpr const char16* kNothingToConvertMessage = u"All files have the specified attributes!";
inline constexpr const char16* kHistoryConvertQuestion =
    u"Warning: You cannot undo this operation!\nOffline process histories will be removed.\nAll edits will "
    u"be frozen!";

// A clip's conversion stops playback for the time when more than this many files are switched.
inline constexpr int32 kStopPlaybackAbove = 10;

// Shows an information message (translated); answers the alert's result.
int32 inform(const char16* text);
// Asks a question (translated text and buttons); 1, 2 or 3 for the buttons, 0 when closed.
int32 ask(const char16* text, const char16* button1, const char16* button2, const char16* button3 = nullptr);

// The audio clips of list (null or empty: every medium of the pool) that are online, each once.
std::vector<PAudioClip*> collectOnlineClips(PPool& pool, const std::vector<PMediaDescriptor*>* list);
// Whether the first file of some clip is missing now (its online mark may be older).
bool anyFirstFileMissing(const std::vector<PAudioClip*>& clips);
// The missing-files step: when a first file is missing, asks kMissingFilesQuestion; "Find" looks
// for the files (the pool's resolveMissingFiles, telling when none is missing). Answers 0 to go
// on, 1 to stop with false (cancelled, or files still missing), 2 to stop with true (no file is
// missing any more).
int32 handleMissingFiles(PPool& pool, const std::vector<PAudioClip*>& clips);

// The operating system's resolved form of a path (links and ".." taken out); false when it does
// not exist or is not native.
bool resolvedNative(const FPath& path, std::string& out);
// Whether the resolved path file lies below the resolved folder (never the folder itself).
bool isInsideResolved(const std::string& file, const std::string& folder);
// Whether file lies below folder, both resolved; false when either cannot be resolved.
bool liesInside(const FNPath& file, const FNPath& folder);

// Of the clips the caller would replace in place, those whose files lie outside the project's
// working directory are listed in one kOutsideReplaceQuestion; the answer "Replace" keeps them
// all, anything else takes them out of replace. Answers the clips that may be replaced.
std::vector<PAudioClip*> confirmReplacements(PPool& pool, const std::vector<PAudioClip*>& replace);

// Moves the written file newFile over target in one step (the old file is never deleted first);
// false leaves both as they were.
bool replaceInPlace(const FNPath& newFile, const FNPath& target);
// Whether a clip could play file: a written file that gives no audio is a failed conversion, and
// never takes an old file's place.
bool givesAudio(const FNPath& file);
// The clip plays newFile from now on, its events keeping their times; false when the file gives no
// audio.
bool switchClipTo(PAudioClip& clip, const FNPath& newFile);

// The progress of a conversion over clips: one plain window titled kOneFileProgressTitle and the
// clip's name for one clip, a two-level window kFilesProgressTitle whose step bar counts the clips
// for several. Without the pool's windows there is no link and nothing can be cancelled.
class ConversionProgress {
public:
    ConversionProgress(int32 clipCount, const char16* firstName);
    ~ConversionProgress();
    ConversionProgress(const ConversionProgress&) = delete;
    ConversionProgress& operator=(const ConversionProgress&) = delete;

    // The link the conversion of clip index reports to (may be null).
    UProgressNotifier* beginClip(const char16* name);
    // The step bar counts one more clip.
    void endClip();
    bool isCancelled() const;
    // Closes the window.
    void close();

private:
    UProgressNotifier* link = nullptr;
    PStepProgress* steps = nullptr;
    int32 done = 0;
    bool open = false;
};

} // namespace PoolConversion
