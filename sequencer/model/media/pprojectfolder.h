// `selectProjectFolder`: the folder selector for a project folder. It runs the file selector in
// its folder mode (`FShellActions::selectFolder`) until the user settles on a folder:
// - a writable folder with less than ten minutes of recording time free asks whether to go on
//   ("Continue", "Select Other", "Cancel");
// - a write-protected folder has its protection lifted for the question whether to keep it so
//   ("Continue", "Select Other", "Cancel"); on any answer but "Continue" the protection is put
//   back as it was. When it cannot be lifted, the user is told and the selector opens again.
// Free space comes from the file system (statvfs) unless a test installed its own query.
// Main thread only (the selector and the alerts are modal).
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/model/media/ppoolbuttons.h"

class FNPath;
class FPath;

// The title the selector shows when none is given.
inline constexpr const char16* kSetProjectFolderTitle = u"Set Project Folder";
// The questions and messages of the selector.
inline constexpr const char16* kLittleRecordingTimeText =
    u"There is only very little recording time left on the disk you selected!\nDo you want to continue?";
inline constexpr const char16* kFolderReadOnlyText =
    u"The directory you specified is read only!\n\nPlease make a new selection!";
inline constexpr const char16* kFolderWriteProtectedText =
    u"The selected folder was write protected!\nDo you want to disable write protection and continue?";
inline constexpr const char16* kContinueButton = u"Continue";
inline constexpr const char16* kSelectOtherButton = u"Select Other";
inline constexpr const char16* kCancelButton = PoolButtons::kCancel;

// One minute of recording in bytes (44100 samples/s, two channels of two bytes, 60 s), and the
// free space below which a folder counts as nearly full (ten minutes).
inline constexpr int64 kRecordingMinuteBytes = 10584000;
inline constexpr int64 kLowRecordingSpaceBytes = 10 * kRecordingMinuteBytes;

// Whether freeBytes leave less than ten minutes of recording.
inline bool isRecordingSpaceLow(uint64 freeBytes) {
    return freeBytes < uint64(kLowRecordingSpaceBytes);
}

// The free bytes of the volume that holds path; false when they cannot be had.
using FreeSpaceQuery = bool (*)(FPath* path, uint64& freeBytes);
// Null restores the file system's answer. Answers the query it replaces.
FreeSpaceQuery setFreeSpaceQuery(FreeSpaceQuery query);
bool queryFreeSpace(FPath* path, uint64& freeBytes);

// What became of the write-protection question about folder.
enum class WriteProtectionAnswer : int32 {
    kKept,        // "Continue": the folder stays writable
    kSelectOther, // the protection is back; the user wants another folder
    kCancelled,   // the protection is back; cancelled or closed
    kNotLifted,   // the protection could not be lifted (nothing was asked)
};
// Lifts folder's write protection and asks whether to keep it so; on any answer but "Continue"
// the protection is put back.
WriteProtectionAnswer offerWriteProtectionLift(FNPath& folder);

// Starts at start (may be null); title null gives "Set Project Folder". The chosen folder is
// returned with one reference and written back into start; null when the selector or a question
// was cancelled.
FNPath* selectProjectFolder(FNPath* start, const char16* title);
