// `PPool`, the media pool of a project in its least form: it belongs to one root, knows whether it
// changed since the project was last saved, and offers the media descriptors that are data nodes
// to whoever gathers the pools of the open projects.
//
// Media. The pool's tree is a flat list of media descriptors (one reference each). The media the
// project's events play join it whenever the pool looks at its media (`collectMediaUse`, and the
// operations built on it), so the list never misses a medium in use; a medium no event plays any
// more stays listed until it is removed. The list is not stored: a project read back holds the
// media its events play, which is what the pool keeps after a read anyway (its unused media are
// removed then). Its attribute form is "Count" 0, its binary form an int32 count of 0, which later
// forms extend (the binary form carries a class version for that).
//
// Files. The pool's folder is its root's working directory (the project folder). Deleting media
// files (`deleteMedia` with kDeleteFiles) touches only files that lie inside that folder (both
// paths resolved through the file system first) and of media no event plays; every other medium
// only leaves the pool. With the live flag set (the live application sets it at start) deleted
// files go to the freedesktop trash, else they are deleted.
//
// Record folder: an explicit folder, else the folder "Audio" inside the pool's folder. Changes
// tell the dependents kRecordFolderChanged; a move of the pool's folder under an explicit record
// folder tells them kProjectFolderMoved.
//
// Registered as "PPool". Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FNPath;
class MDataNode;
class MRoot;
class PMediaDescriptor;
template <class T> class TArray;

class PPool : public CmObject {
public:
    CMOBJECT_CLASS(PPool, CmObject)

    // An empty pool of no project (as made by class name before a restore).
    PPool() = default;
    // An empty pool of root (not counted: the root owns the pool).
    explicit PPool(MRoot* root) : root(root) {}
    PPool(const PPool&) = delete;
    PPool& operator=(const PPool&) = delete;
    ~PPool() override;

    void bindToRoot(MRoot* newRoot) { root = newRoot; }
    MRoot* getRoot() const { return root; }

    bool isModified() const { return modified; }
    void setModified() { modified = true; }
    void markSaved() { modified = false; }

    // Appends the pool's media descriptors that are data nodes; true when it appended any.
    bool collectDataNodes(TArray<MDataNode*>& list) const;

    // --- media ---

    // Option bits of deleteMedia: kDeleteFiles deletes the media files too (without it the media
    // only leave the pool).
    enum DeleteBits : int32 { kKeepFiles = 0, kDeleteFiles = 7 };
    // The live flag: deleted files go to the trash. Set once at start by the live application.
    static void setLiveFlag(bool on);
    static bool getLiveFlag();
    // The message the dependents get when the record folder changed.
    static constexpr int32 kRecordFolderChanged = 100;
    // The message the dependents get when the pool's folder moved (a project saved into another
    // folder) while an explicit record folder is set: that folder stays as it was set, and whoever
    // set it decides whether it follows.
    static constexpr int32 kProjectFolderMoved = 101;
    // The name of the record folder inside the pool's folder.
    static constexpr const char16* kAudioFolderName = u"Audio";

    // One medium of the walk: how many of the project's events play it.
    struct MediaUse {
        PMediaDescriptor* medium = nullptr;
        int32 eventCount = 0;
    };

    int32 countMedia() const { return int32(media.size()); }
    // Null out of range. No reference.
    PMediaDescriptor* getMedia(int32 index) const;
    bool containsMedia(const PMediaDescriptor* medium) const;
    // Lists medium (a reference is taken) and makes this its pool; false for null or a medium
    // already listed. Marks the pool changed.
    bool addMedia(PMediaDescriptor* medium);
    // The media walk: every medium of the pool in list order with the number of events of the
    // root's tracks that play it (an event plays the media descriptor that is its data node).
    // Media of events that are not listed yet join the pool first.
    void collectMediaUse(std::vector<MediaUse>& out);
    // What a deleteMedia with kDeleteFiles did with the files: how many were deleted (or went to
    // the trash), and the names of those that could not be.
    struct RemoveReport {
        int32 filesTrashed = 0;
        std::vector<String> failedNames;
    };
    // Takes the media of list out of the pool (media not listed are skipped). kDeleteFiles also
    // deletes the files of those media, but only for media no event plays and files inside the
    // pool's folder; the others only leave the pool. A medium with a file that could not be
    // deleted stays in the pool, so that the pool still names every file left in the folder.
    // False for other bits, or when a medium stayed because a file could not be deleted.
    // processor (an object of the project) is not used; report (may be null) is filled for
    // kDeleteFiles.
    bool deleteMedia(CmObject* processor, const std::vector<PMediaDescriptor*>& list, int32 bits,
                     RemoveReport* report = nullptr);
    // Whether the medium's files lie inside the pool's folder (paths resolved by the file
    // system; false without folder or path).
    bool isInsidePoolFolder(const PMediaDescriptor& medium) const;

    // Makes this the pool of every medium of the project's events and of every listed medium
    // without a pool, and checks every medium's files: its online flags are set from what
    // exists. True.
    bool checkAllMedia();
    // Takes the media whose files are missing out of the pool (as checkAllMedia found them).
    void removeMissingMedia();
    // Removes every medium no event plays; true when any was removed (the pool is then changed).
    bool removeUnusedMedia();
    // Connects the media to the project at projectPath (its file): the media of the project's
    // events join the pool, and every file of a medium that is missing (an audio clip's files
    // each) is looked for under its file name in the record folder, in the "Audio" folder beside
    // the project file and then in the project file's folder, taking the first that exists. The files are
    // checked afterwards. False only when asked (askMoved, askReadOnly) and the user cancelled; no question
    // is asked in this form.
    bool connectMedia(const FNPath* projectPath, int32 askMoved, int32 askReadOnly);
    // The project's file is now projectPath (saved under a new name or read from a moved or
    // copied folder): it becomes the document path, and the pool's folder, its root's working
    // directory, becomes the folder that holds that file, so the files it may erase, the "Audio" folder and
    // the project's mixdowns are those beside the project file, never those of the folder the project came
    // from. The dependents hear kRecordFolderChanged when the record folder is the "Audio" folder, else
    // kProjectFolderMoved. Null (or a pool of no root) changes nothing.
    void setDocumentPath(const FNPath* projectPath);
    // The project file the pool belongs to, or null. No reference.
    FNPath* getDocumentPath() const { return documentPath; }

    // --- record folder ---

    // The explicit record folder, else the folder "Audio" inside the pool's folder; null when
    // there is neither. No reference; valid until the next change of the pool or its root.
    FNPath* getRecordFolder();
    // Makes a copy of folder the explicit record folder (reusing an equal entry of the pool's
    // record-folder list, else adding it) and tells the dependents kRecordFolderChanged; null
    // goes back to the "Audio" folder.
    void setPhysicalRecordFolder(const FNPath* folder);
    int32 countRecordFolders() const { return int32(recordFolders.size()); }

    // --- conforming and converting audio files (ppoolconform.cpp, ppoolconvert.cpp) ---
    // The texts they show are named in ppoolconversion.h. Both write new files into the "Audio"
    // folder of the working directory through the audio services (`IAudioServices`), first check
    // the free space, and replace a file in place only by renaming the new file over the old name
    // and, without a question, only inside the working directory.

    // Brings the audio clips of clips (null or empty: every audio clip of the pool) that are
    // online in line with the project: a clip whose sample rate differs from the project's (and,
    // with includeBitDepth, one whose bit depth is below the project's record bit depth) is
    // converted into a new file, which the clip then plays, keeping its times. Unless silent the
    // user says whether the old files in the "Audio" folder stay or are replaced; silent shows
    // nothing and replaces them. The disk streaming is held back while the clips switch. False
    // without a root, when the user cancels, when files are missing or when the space is short;
    // a cancel leaves every clip on its old file and no new file behind.
    bool conformFiles(const std::vector<PMediaDescriptor*>* clips, bool includeBitDepth, bool silent);
    // Converts the audio clips of clips (null or empty: every audio clip of the pool) that are
    // online to the format, rate, bit depth and channels chosen in the convert options dialog
    // (reached through `IPoolWindows`), as new media, as replacements of their files, or as new
    // files the clips take. False when the dialog is cancelled, a question is answered "Cancel",
    // files are missing or the space is short; true otherwise.
    bool convertFiles(const std::vector<PMediaDescriptor*>* clips);

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // A pool belongs to one project: never cloned.
    CmObject* clone() const override { return nullptr; }

private:
    void joinEventMedia(std::vector<MediaUse>* uses);
    bool takeOut(PMediaDescriptor* medium);

    MRoot* root = nullptr;
    bool modified = false;
    std::vector<PMediaDescriptor*> media;
    std::vector<FNPath*> recordFolders;
    // Index into recordFolders, or -1 for the "Audio" folder.
    int32 recordFolderIndex = -1;
    FNPath* audioFolder = nullptr;
    FNPath* documentPath = nullptr;
};
