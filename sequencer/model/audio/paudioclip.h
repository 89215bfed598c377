// `PAudioClip`, the pool's entry for one piece of recorded or imported audio, and
// `MAudioClipAccessor`, the accessor over a clip's own events (regions, markers, hit points).
//
// A clip is a media descriptor whose medium is audio: it holds the audio (`PClipAudio`, one or
// more files played as one stream), keeps clip-level musical and edit settings as entries of the
// additional attribute list ("SyncPoint", "LoopLeft", "LoopRight", "RootKey", "TransposeLock",
// "CheckMusicalMode", "Quantization Grid", "Quantization Swing", "DirtyLeft", "DirtyRight", and
// "AUID" while a binary archive is written or read; the event that made the clip dirty is kept
// beside the list, never stored) and counts frames in its
// clip domain: samples at the project's rate when it belongs to a project, else at the audio's.
// Audio events that play the clip register themselves as its users; the clip tells them when its
// rate changes ("Clip Rate Changed" with "Factor") or its domain must be adjusted
// ("AdjustTimeDomain").
//
// Stored forms. Binary (class version 6): "AUID" (one "UID" string per file, when any file has an
// id) in the additional list, the descriptor's form, the audio's source object, then the edit
// history in its own form (paudioedithistory.h) and the overview file's path (a null object when
// there is none). Version 5, and this program's records of version 4 or lower, kept an int32
// history count there (always 0; a count that is not 0 fails the load with a clear error); the
// records of other platforms keep the history's own form at every version. Older versions are
// read: 0 has a dropped path after the
// audio, 2 a dropped float and a slice list. The clip's form is that of version 4 with the
// descriptor's part as the descriptor writes it now; this program wrote its clips at version 4
// with the descriptor's part in a layout of its own, so in a file of this program's platform
// (`CopyModeFlags::kEarlierLinuxLayout`) a record of version 4 or lower is read with that layout
// (the descriptor's class version tells its two forms apart). Files of other platforms hold the
// descriptor's part as the descriptor writes it. Attribute form: the descriptor's keys, "Cluster"
// (required when restoring), "UID" strings, "FNPath". After either restore: a clip whose own list
// holds exactly one "MMarkerEvent" takes that event's start as its sync point.
//
// The clip keeps the path of its overview file (a recording's overview is built live by the
// track's recording host, `startLiveOverview` of the audio). Not built here: the overview object
// that opens, rebuilds and draws that file, the edit history's entries, the info, format,
// description and date texts, the icon and the replace interface; the hooks they use answer
// neutral values. The clip makes and owns its edit history; it is emptied when the audio is
// replaced or its rate changes. Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

class FMessage;
class GAction;
class IMediaAttributes;
class PAudioEditHistory;
class PAudioSlices;
class PClipAudio;

class PAudioClip : public PMediaDescriptor {
public:
    CMOBJECT_CLASS(PAudioClip, PMediaDescriptor)

    // The keys of the clip's attribute form.
    static constexpr const char8* kSyncPointKey = "SyncPoint";
    static constexpr const char8* kLoopLeftKey = "LoopLeft";
    static constexpr const char8* kLoopRightKey = "LoopRight";
    static constexpr const char8* kRootKeyKey = "RootKey";
    static constexpr const char8* kTransposeLockKey = "TransposeLock";
    static constexpr const char8* kMusicalCheckKey = "CheckMusicalMode";
    static constexpr const char8* kSlicesKey = "RexAttribute";
    static constexpr const char8* kGridKey = "Quantization Grid";
    static constexpr const char8* kSwingKey = "Quantization Swing";
    static constexpr const char8* kDirtyLeftKey = "DirtyLeft";
    static constexpr const char8* kDirtyRightKey = "DirtyRight";
    static constexpr const char8* kUniqueIdsKey = "AUID";
    static constexpr const char8* kUidKey = "UID";
    static constexpr const char8* kClusterKey = "Cluster";
    static constexpr const char8* kOverviewKey = "FNPath";
    // The key of the sync point among the media attributes of the clip's file.
    static constexpr const char8* kFileSyncPointKey = "AudioSyncpoint";
    // The message the recording channel sends a take's clip once the take's file is finished.
    static constexpr const char8* kPostRecordMessage = "PostRecord";

    // Node flag set by every constructor.
    static constexpr uint32 kClipNodeFlag = 0x80;
    // Node flag that makes setRoot adjust the events' domains.
    static constexpr uint32 kAdjustDomainFlag = 0x100000;
    // {CB1EE990-BC4F-40C7-A0E0-1D1EE7551F55}
    static constexpr TUID clipIid = makeTUID(0xCB1EE990, 0xBC4F40C7, 0xA0E01D1E, 0xE7551F55);

    // Update flags the clip raises.
    enum ClipUpdates : uint32 {
        kUpdateEventChanged = 0x802,
        kUpdateEvents = 0x800,
        kUpdatePath = 0x10003,
        kUpdateRate = 0x100,
        kUpdateCluster = 0x1400,
        kUpdateShift = 0x4400,
        kUpdateReplace = 0x400,
        kUpdateSlices = 0x8,
        kUpdateState = 0x3,
        kUpdateFormat = 0x100000,
        // The clip's overview grew or was completed.
        kUpdateOverview = 0x10002,
        // A replace command changed the audio, and the clip's length.
        kUpdateAudio = 0x403,
        kUpdateLength = 0x4000,
    };
    // Keys of the action an offline process sends each clip it changed with "TestConstraints"
    // (paudioclipconstraints.cpp): the cache of whether it holds audio process commands (1 yes,
    // -1 no, missing or 0 not known yet) and the mark of a time stretch.
    static constexpr const char8* kHasAudioCommandsKey = "HasAudioCommands";
    static constexpr const char8* kTimeStretchedKey = "Time Stretched";

    // The class version the binary form is written with, the last one whose edit history was
    // only a count (always 0), and the last one this program wrote its records at with the
    // descriptor's part in its earlier layout.
    static constexpr int16 kClassVersion = 6;
    static constexpr int16 kLastCountedHistoryVersion = 5;
    static constexpr int16 kLastEarlierLayoutVersion = 4;

    // The largest count of unique ids or history entries a stored clip may carry.
    static constexpr int32 kMaxStoredEntries = 1 << 16;

    // An empty clip: no audio, samples at 44100.
    PAudioClip();
    // Over the audio of source (a stream of the stream layer, wrapped by `PClipAudio::wrap`): the
    // descriptor takes the audio's path, the clip domain the audio's rate, then the file
    // attributes are read. A source that gives no audio makes an empty clip.
    explicit PAudioClip(FObject* source);
    // Over audio already wrapped (a reference is taken).
    explicit PAudioClip(PClipAudio* audio);
    // Copies the descriptor and the clip domain and clones the audio; an empty edit history.
    PAudioClip(const PAudioClip& other);
    PAudioClip& operator=(const PAudioClip&) = delete;
    ~PAudioClip() override;

    CmObject* clone() const override { return new PAudioClip(*this); }
    // The clip interface id answers the clip itself.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // Descriptor equality, and the other clip's audio equals this audio.
    bool isEqual(const CmObject* other) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // `kPostRecordMessage` and "TestConstraints" with an action; others go to the base.
    int32 handleMessage(FMessage* message) override;

    MAccessor* newAccessor(int32 mode) override;
    // Marks the clip changed and notes which event changed it (several once a second event did).
    void eventChanged(MEvent* event, bool contentChanged) override;
    // Samples at the project's rate within a project, else at the audio's; a musical domain is
    // kept.
    const TTimeDomain& getTimeDomain() const override;
    TTimeDomain& getTimeDomain() override;
    // The clip domain, re-set to samples at the project's (or audio's) rate when that differs.
    const TTimeDomain& getClipDomain() const;
    // Removes "CheckMusicalMode" and, with kAdjustDomainFlag, sends "AdjustTimeDomain" to every
    // event that plays the clip.
    void setRoot(MRoot* root) override;
    void setPool(PPool* pool) override;
    bool isOnline() override;
    // Also into the first file (at its rate, its header brought up to date) when the file can be
    // changed; the clip keeps the time in every case.
    void setOriginTime(double seconds) override;
    void clearDirty() override;
    // The descriptor's medium queries over the clip's files.
    FNPath* getPath(int32 index = 0) const override { return getFile(index); }
    int32 getPathCount() const override { return countFiles(); }
    bool deleteFile(bool toRecycleBin) override { return deleteFiles(toRecycleBin); }
    using PMediaDescriptor::setFilePath;

    // The audio, null for an empty clip. No reference.
    PClipAudio* getAudio() const { return audio; }
    // index 0: the descriptor's path; n > 0: the audio's n-th file. No reference.
    FNPath* getFile(int32 index) const;
    // See the steps in the source; false with index != 0 and no audio.
    bool setFilePath(const FNPath& path, int32 index);
    // 1 without audio.
    int32 countFiles() const;
    // index -1: all files.
    bool fileExists(int32 index) const override;
    bool deleteFiles(bool toTrash);
    bool isBeingWritten() const;
    bool isComplete() const;
    int64 getFrameCount() const override;
    float getSampleRate() const override;
    int32 getChannelCount() const;
    void flush();
    // The media attributes of the first file, null without one.
    IMediaAttributes* getFileAttributes() const;
    // The overview file kept with the clip (stored as "FNPath"), null without one. No reference.
    FNPath* getOverviewPath() const { return overviewPath; }
    // Keeps a reference to path (null forgets the file).
    void setOverviewPath(FNPath* path);
    // The folder "Images" of the overview files, created when missing, inside folder when given,
    // else inside the pool's record folder (created when missing), else inside the project's
    // working directory. One reference for the caller; null without a base or when a folder
    // cannot be made.
    FNPath* getImagesFolder(const FNPath* folder) const;
    static constexpr const char16* kImagesFolderName = u"Images";
    // True without file; else whether the first file may be changed.
    bool isFileEditable() const;

    // Takes source (wrapped when it is not a `PClipAudio`) as the audio. With keepTimes and old
    // audio the events keep their times scaled by the rate ratio; otherwise the clip's own
    // events are removed. False when source is the current audio or gives none.
    bool setCluster(FObject* source, bool keepTimes);
    // Re-reads what the first file tells of the clip (sync point, asset id, origin time); the
    // clip's own events are removed first.
    void readFileAttributes();
    // A new clip over start .. start + length (length < 0: to the end), or over source when given;
    // the whole clip without source is a copy. Null on failure. One reference.
    PAudioClip* copyRange(int64 start, int64 length, FObject* source) const;
    // Marks the clip changed with the update flags and tells its dependents.
    void updateState(uint32 updates) { markChanged(updates); }
    // Notices of the replace commands after they changed the audio; false when count is 0.
    // Both mark the clip changed and bring its overview file up to date for the region.
    bool framesShifted(int64 position, int64 count);
    bool framesReplaced(int64 position, int64 count);
    // The same, with whether the audio was again its first file whole when that edit was made
    // (a command that tells of two edits once both succeeded).
    bool framesShifted(int64 position, int64 count, bool wasFirstFileWhole);
    // The offline processes in effect on the audio (never null). No reference.
    PAudioEditHistory* getEditHistory() const { return editHistory; }
    int32 getHistoryCount() const;
    // Empties the edit history (and takes its commands out of the undo history).
    void dropEditHistory();
    // Tells the project's rate provider the factor, sends "Clip Rate Changed" with "Factor" to
    // every event that plays the clip and scales the clip's own events.
    void clipRateChanged(double factor);

    // Clip keys.
    int64 getSyncPoint() const;
    void setSyncPoint(int64 frames);
    bool writeSyncPointToFile();
    // The first file's loop while it reads and keeps loops (none there: 0..frame count), else
    // "LoopLeft" (0 when missing) and "LoopRight" (the frame count when missing). Setting goes
    // into such a file (its header brought up to date), else into the two keys.
    void getLoopPoints(int64& left, int64& right) const;
    void setLoopPoints(int64 left, int64 right);
    // The first file's "MusicalRootKey", else "RootKey"; -1 when neither.
    int32 getRootKey() const;
    void setRootKey(int32 key);
    bool isTransposeLocked() const;
    void setTransposeLock(bool on);
    bool needsMusicalModeCheck() const;
    void setMusicalModeCheck(bool on);
    // grid 0..7 (missing: 2), swing (missing: 0).
    int32 getQuantizationGrid() const;
    double getQuantizationSwing() const;
    void setQuantization(int32 grid, double swing);
    // The slice list of sliced audio ("RexAttribute"); when the clip keeps none, the first file's
    // list, kept from then on; null when neither has one. No reference.
    PAudioSlices* getSlices() const;
    // Takes over the caller's reference: the file's "AudioREXSliceList" is dropped, and a list with
    // at least one slice replaces the clip's and is written into the file; null or an empty list
    // removes it.
    void setSlices(PAudioSlices* slices);
    void addDirtyRange(int64 left, int64 right);
    bool getDirtyRange(int64& left, int64& right) const;
    // The event that made the clip dirty, null when none or several.
    MEvent* getDirtyEvent() const;
    // The clip's tempo as the clip interface answers it.
    double getTempo() const { return 120.0; }
    void getBeats(int32& first, int32& second) const {
        first = 0;
        second = 0;
    }
    void setBeats(int32, int32) {}
    // The clip's time signature as the clip interface answers it: 4/4; the setter keeps nothing.
    void getSignature(int32& numerator, int32& denominator) const {
        numerator = 4;
        denominator = 4;
    }
    void setSignature(int32, int32) {}

    // An audio event joins or leaves the events that play the clip.
    void attachEvent(MEvent* event);
    void detachEvent(MEvent* event);
    // The events that play this clip (its users), in registration order.
    int32 countPlayingEvents() const;
    MEvent* getPlayingEvent(int32 index) const;
    // Sends message to every event that plays the clip.
    void sendToPlayingEvents(FMessage& message);

protected:
    // A record of kLastEarlierLayoutVersion or lower in a file of this program's platform, and
    // whatever the descriptor answers for its own records.
    bool isEarlierLayoutRecord(CmArchive& archive) const override;

private:
    // "TestConstraints": the events, regions and sync point follow the process of action.
    bool testConstraints(GAction* action);
    void markChanged(uint32 updates);
    bool isPlayingEvent(const MEvent* event) const;
    void removeOwnEvents(uint32 updates);
    void applyLegacySyncPoint();
    void takeAudio(PClipAudio* newAudio);
    bool anyUniqueId() const;
    double rateForDomain() const;

    PClipAudio* audio = nullptr;
    // The event that made the clip dirty (not counted: forgotten when it leaves the clip's list
    // or stops playing the clip), or several when more than one did.
    MEvent* dirtyEvent = nullptr;
    bool severalDirtyEvents = false;
    mutable TTimeDomain clipDomain{TTimeDomain::kSamples, 44100.0};
    mutable TTimeDomain nodeDomain{TTimeDomain::kSamples, 44100.0};
    FNPath* overviewPath = nullptr;
    PAudioEditHistory* editHistory = nullptr;
};

// The filter a clip's accessors may use: events whose class is, or derives from, a class name.
class MEventClassFilter : public MEventFilter {
public:
    // name is not copied: a literal or a text that outlives the filter.
    explicit MEventClassFilter(const char8* className) : className(className) {}
    bool accepts(MEvent* event) override;

private:
    const char8* className;
};

// An accessor over the events of one clip (clones keep the clip, mode and filter).
class MAudioClipAccessor : public MListAccessor {
public:
    FOBJECT_TYPE(MAudioClipAccessor, MListAccessor)

    MAudioClipAccessor(PAudioClip* clip, int32 mode);
    CmObject* clone() const override;

    PAudioClip* getClip() const { return clip; }

private:
    PAudioClip* clip;
};

// object as a clip when its class chain holds "PAudioClip", else null (also for null).
PAudioClip* castToAudioClip(FObject* object);
