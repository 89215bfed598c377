// Record folders: the safety check for a folder that a project names, the drive-channel
// association of the remaining-time estimate, and the estimate's arithmetic and text.
//
// A project file comes from outside, so a record folder it names ("recordDir", or a channel's
// "RecordDir") may point anywhere. `checkProjectRecordFolder` is the one check every reader of
// such a folder uses: the folder is used only when, after resolving links (realpath), it lies
// inside the project's folder; any other folder is kept in the project but used only once the
// user confirms it through the record-folder prompt (irecordfolderprompt.h).
#pragma once

#include "sequencer/base/objects/fobject.h"

class FNPath;
class String;

// The active document's attributes the deck reads its record folder from: the folder, and the
// edit lock under which the deck keeps none.
inline constexpr const char8* kDocumentRecordDirKey = "recordDir";
inline constexpr const char8* kDocumentEditLockKey = "editLock";

enum class ProjectRecordFolder : int32 {
    kUse = 0,      // inside the project's folder, or confirmed by the user: record into it
    kKeepOnly = 1, // outside and not confirmed: keep it in the project, do not record into it
    kMissing = 2   // it does not exist (or cannot be resolved)
};

// Resolves folder (a relative one against projectFolder), follows links on both and decides how
// it may be used. resolved (may be null) gets the resolved folder for kUse and kKeepOnly. Main
// thread: it may ask the user.
ProjectRecordFolder checkProjectRecordFolder(const FNPath& folder, const FNPath& projectFolder,
                                             FNPath* resolved);
// True when folder lies inside parent (or is it) after both were resolved with realpath; false
// when either does not exist.
bool isFolderInside(const FNPath& folder, const FNPath& parent);

// One volume that receives takes during an estimate: its folder (normally the volume's root) and
// the sum of the channels that record onto it.
class PLUXDriveChannelAssoc : public CmObject {
public:
    CMOBJECT_CLASS(PLUXDriveChannelAssoc, CmObject)

    PLUXDriveChannelAssoc() = default;
    PLUXDriveChannelAssoc(FNPath* folder, int32 channels);
    PLUXDriveChannelAssoc(const PLUXDriveChannelAssoc& other);
    PLUXDriveChannelAssoc& operator=(const PLUXDriveChannelAssoc&) = delete;
    ~PLUXDriveChannelAssoc() override;
    CmObject* clone() const override { return new PLUXDriveChannelAssoc(*this); }

    // No reference added.
    FNPath* getFolder() const { return folder; }
    int32 getChannels() const { return channels; }
    void addChannels(int32 count) { channels += count; }

private:
    FNPath* folder = nullptr;
    int32 channels = 0;
};

// Whole minutes of recording that freeBytes hold for channels channels (1 when 0) at bitDepth
// bits per sample and rate frames per second, with the waveform overview's 8/256 bytes per
// sample and channel. 0 for a rate not above zero.
int32 recordMinutesForSpace(uint64 freeBytes, int32 channels, int32 bitDepth, double rate);
// "%d h  %02d m"; the empty text for an unknown (negative) estimate.
void formatRemainingRecordTime(int32 minutes, String& out);
