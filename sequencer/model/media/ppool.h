// `PPool`, the media pool of a project: every medium the project knows, kept in a tree of
// folders (`GTree`) whose leaves are media descriptors. It belongs to one root, knows whether it
// changed since the project was last saved (the tree's modified flag), and offers its media to
// whoever gathers the pools of the open projects. `IMediaPool` (imediapool.h) is its interface
// for the audio layer.
//
// Folders. The root entry is "Media"; two top folders have fixed IDs: kAudioFolderID "Audio"
// (media go there by default) and kTrashFolderID "Trash". Neither can be dragged (the entries'
// editable flag is cleared). A folder may carry an `FNPath` naming a disk folder. After every
// restore the folders are set up again: older trees get their IDs by position, a folder with ID
// -1 (an old package folder) is removed, and a missing Trash is added.
//
// Media. Each medium is the data object of one entry (the entry holds one reference). The media
// the project's events play join the pool whenever the pool looks at its media (`collectMediaUse`
// and the operations built on it), so the pool never misses a medium in use; recordings go to the
// record folder entry or "Audio". A recorded medium no event plays goes to the Trash at that
// walk, and comes back when an event plays it again.
//
// Files. The pool's folder is its root's working directory (the project folder; a pool without
// root keeps its own). Deleting media files (`deleteMedia` with kDeleteFiles) touches only files
// that lie inside that folder (both paths resolved through the file system first) and of media no
// event plays; every other medium only leaves the pool. With the live flag set (the live
// application sets it at start) deleted files go to the freedesktop trash, else they are deleted.
//
// Record folder: the physical record folder (an element of the record folder list), else the
// folder "Audio" inside the pool's folder. Changes tell the dependents kRecordFolderChanged; a
// move of the pool's folder under a physical record folder tells them kProjectFolderMoved.
//
// Stored forms (class version 3). Attributes: "Media Tree", "Working Directory" and "Document
// Path" (when set), "Record Folder" (the record folder entry, an entry of that very tree),
// "Physical Record Folder Index" (when a physical record folder is set; -1 when it is not in the
// list), "Record Folders" (an array of `FNPath`), "Pool ID" and "User Attributes" (when set).
// Binary: the tree, the working directory, the document path, the record folder entry (from
// version 1), int32 pool ID (from 2) and the user attributes (from 3); each object may be none.
// A record of the form before the tree (attribute "Count" 0, or binary one int32 0 at version 0)
// reads as a new default pool. Stored objects are type-tested: the tree must be a "GTree" whose
// entries hold only media and `FNPath` folders; "Record Folder" only counts as an entry of that
// tree; "Record Folders" keeps only `FNPath` elements.
//
// Registered as "PPool". Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/media/imediapool.h"
#include "sequencer/model/media/ppoolconversion.h"

#include <unordered_set>
#include <vector>

class CmObject;
class FNPath;
class FNPathMapper;
class GTree;
class GTreeEntry;
class MDataNode;
class MRoot;
class MTransferMatrix;
class FFileType;
class GAction;
class PMediaDescriptor;
class PUserAttributes;
template <class T> class TArray;

class PPool : public CmObject {
public:
    CMOBJECT_CLASS(PPool, CmObject)

    // The class version of the binary form.
    static constexpr int16 kClassVersion = 3;
    // Stored keys.
    static constexpr const char8* kMediaTreeKey = "Media Tree";
    static constexpr const char8* kWorkingDirectoryKey = "Working Directory";
    static constexpr const char8* kDocumentPathKey = "Document Path";
    static constexpr const char8* kRecordFolderKey = "Record Folder";
    static constexpr const char8* kPhysicalRecordFolderIndexKey = "Physical Record Folder Index";
    static constexpr const char8* kRecordFoldersKey = "Record Folders";
    static constexpr const char8* kPoolIDKey = "Pool ID";
    static constexpr const char8* kUserAttributesKey = "User Attributes";
    // The key of the form before the tree.
    static constexpr const char8* kFormerCountKey = "Count";

    // Folder IDs of the fixed top folders.
    static constexpr int32 kAudioFolderID = 1;
    static constexpr int32 kTrashFolderID = 3;
    // Names of the root and the fixed folders.
    static constexpr const char16* kRootName = u"Media";
    static constexpr const char16* kAudioFolderName = u"Audio";
    static constexpr const char16* kTrashFolderName = u"Trash";

    // The message the dependents get when the record folder changed.
    static constexpr int32 kRecordFolderChanged = 100;
    // The message the dependents get when the media tree changed.
    static constexpr int32 kMediaTreeChanged = 101;
    // The message the dependents get when the pool's folder moved (a project saved into another
    // folder) while a physical record folder is set: that folder stays as it was set, and
    // whoever set it decides whether it follows.
    static constexpr int32 kProjectFolderMoved = 102;

    // An empty pool without a tree (as made by class name before a restore).
    PPool() = default;
    // A pool of root (not counted: the root owns the pool) with the default tree.
    explicit PPool(MRoot* root);
    // A free-standing pool working in folder, with the default tree.
    explicit PPool(const FNPath* workingDirectory);
    PPool(const PPool&) = delete;
    PPool& operator=(const PPool&) = delete;
    ~PPool() override;

    // Stores the root and passes it to every medium.
    void setRoot(MRoot* newRoot);
    MRoot* getRoot() const { return root; }

    // The tree's modified flag.
    bool isModified() const;
    void setModified();
    void clearModified();
    // The pool ID: 0 until first asked for, then a non-zero number that never changes.
    int32 getPoolID();
    int32 getStoredPoolID() const { return poolID; }

    // --- the tree ---

    // Null only for a pool made by class name that was not restored. No reference.
    GTree* getMediaTree() const { return mediaTree; }
    GTreeEntry* getAudioFolder() const { return audioFolder; }
    GTreeEntry* getTrashFolder() const { return trashFolder; }
    // The pool folder that receives recordings; null: the audio folder.
    GTreeEntry* getRecordFolderEntry() const { return recordFolderEntry; }
    // The user attribute columns of the media, or null. No reference.
    PUserAttributes* getUserAttributes() const { return userAttributes; }
    // Takes a copy of the program defaults' columns (none when they hold none).
    void loadUserAttributes();

    // --- the cache file beside the project file ---

    // Writes the cache data of the media beside path (its extension replaced by type's); no
    // file is left when no medium has data. True.
    bool writeCacheFile(const FNPath& path, const FFileType& type);
    // Reads the cache file beside path into the media; true when there is none or it belongs to
    // another state of the pool, false when a block or the file was damaged.
    bool readCacheFile(const FNPath& path, const FFileType& type);

    // Builds the tree "Media" with "Audio" (kAudioFolderID) and "Trash" (kTrashFolderID).
    void createDefaultTree();
    // The folder setup after a restore (IDs of older trees, the fixed folders).
    void setupFolders();
    // The folder entry with that ID, or null.
    GTreeEntry* findFolder(int32 id) const;
    // The folder entry that holds medium, or null.
    GTreeEntry* getFolderForMedium(const PMediaDescriptor* medium) const;

    // Appends the pool's media descriptors that are data nodes; true when it appended any.
    bool collectDataNodes(TArray<MDataNode*>& list) const;
    // Appends the media whose first file is path, in tree order (no references).
    void collectMediaForPath(const FNPath* path, std::vector<PMediaDescriptor*>& list) const;
    // Appends the media whose time domain is musical (ticks through the tempo map), in tree
    // order (no references); true when it appended any.
    bool collectMusicalDomainMedia(std::vector<PMediaDescriptor*>& list) const;

    // --- media ---

    // Option bits of deleteMedia: kDeleteFiles deletes the media files too (without it the media
    // only leave the pool).
    enum DeleteBits : int32 { kKeepFiles = 0, kDeleteFiles = 7 };
    // The live flag: deleted files go to the trash. Set once at start by the live application.
    static void setLiveFlag(bool on);
    static bool getLiveFlag();

    // One medium of the walk: how many of the project's events play it.
    struct MediaUse {
        PMediaDescriptor* medium = nullptr;
        int32 eventCount = 0;
    };

    // Media in tree order; className (e.g. "PAudioClip") restricts them to that class.
    int32 countMedia(const char8* className = nullptr) const;
    // Null out of range. No reference.
    PMediaDescriptor* getMediumAt(int32 index, const char8* className = nullptr) const;
    PMediaDescriptor* getMedia(int32 index) const { return getMediumAt(index); }
    bool containsMedia(const PMediaDescriptor* medium) const;
    // Registers medium in folder (null: by its kind; recordings to the record folder entry or
    // "Audio") and makes this its pool; the entry holds a reference. A medium already in the
    // tree is answered as it is. Null when there is no tree to add to.
    PMediaDescriptor* insertMedium(PMediaDescriptor* medium, GTreeEntry* folder = nullptr);
    // insertMedium in the default folder; false for null or a medium already listed.
    bool addMedia(PMediaDescriptor* medium);
    // Takes medium's entry out of the tree; its pool is cleared then. Always true.
    bool removeMedium(PMediaDescriptor* medium);
    // Raises medium's history number above those of the other media of its first file.
    void makeHistoryNumberUnique(PMediaDescriptor* medium);
    bool isMediumInTrash(const PMediaDescriptor* medium) const;
    // True when medium has no file or no other medium of the pool refers to its file.
    bool isOnlyMediumForFile(const PMediaDescriptor* medium) const;
    // Whether any file of any medium is path.
    bool usesPath(const FNPath* path) const;
    bool moveMediumToTrash(PMediaDescriptor* medium);
    bool restoreMediumFromTrash(PMediaDescriptor* medium);
    // The media walk: every medium of the pool in tree order with the number of events of the
    // root's tracks that play it (an event plays the media descriptor that is its data node).
    // Media of events that are not listed yet join the pool first; recorded media move to and
    // from the Trash by their use.
    void collectMediaUse(std::vector<MediaUse>& out);
    // What a deleteMedia with kDeleteFiles did with the files: how many were deleted (or went to
    // the trash), and the names of those that could not be.
    struct RemoveReport {
        int32 filesTrashed = 0;
        std::vector<String> failedNames;
    };
    // Takes the media of list out of the pool (media not listed are skipped). With
    // kDeleteFilesBit (ppoolcleanup.cpp) their files are deleted too, to the trash with the live
    // flag: a file another medium of the pool shares is kept, and files outside the working
    // directory go only after one question ("Delete"/"Skip"). A medium an event still plays, and
    // one whose file was skipped or could not be deleted, stays in the pool with its file, so that
    // the pool still names every file left. kReportFailuresBit tells the user of files that stayed,
    // kCancellableBit lets the progress window (from kDeleteProgressCount media) be cancelled. False for
    // other bits, and when a medium stayed. processor is not used; report (may be null) is filled.
    bool deleteMedia(CmObject* processor, const std::vector<PMediaDescriptor*>& list, int32 bits,
                     RemoveReport* report = nullptr);
    // Whether the medium's files lie inside the pool's folder (paths resolved by the file
    // system; false without folder or path).
    bool isInsidePoolFolder(const PMediaDescriptor& medium) const;

    // What hears each medium's constraint check after an offline process changed it ("Test
    // Constraints" of a clip, with the process's action), registered with the pool by whoever
    // keeps positions in the media. Not owned.
    class ConstraintChecker {
    public:
        virtual ~ConstraintChecker() = default;
        virtual void checkConstraints(PMediaDescriptor& medium, GAction& action) = 0;
    };
    void addConstraintChecker(ConstraintChecker* checker);
    void removeConstraintChecker(ConstraintChecker* checker);
    // Calls every registered checker with medium and action, in registration order.
    void checkConstraints(PMediaDescriptor& medium, GAction& action);

    // Makes this the pool of every medium of the project's events and of every listed medium
    // without a pool, and checks every medium's files: its online flags are set from what
    // exists. True.
    bool checkAllMedia();
    // Takes the media whose files are missing out of the pool (as checkAllMedia found them).
    void removeMissingMedia();
    // The media no event plays leave the pool, or with toTrash go to the Trash (ppoolcleanup.cpp).
    // With a processor (a GActionProcessorBase) and toTrash the moves are one undoable step "Trash
    // Unused Media". includeTrashed also takes the media already in the Trash when removing; when
    // trashing they stay where they are. True when any medium was removed or moved (the pool is
    // then changed). After a project was opened the application passes none, false, true; the
    // "Remove Unused Media" command the chosen action processor, true, false.
    bool removeUnusedMedia(CmObject* processor = nullptr, bool toTrash = false, bool includeTrashed = true);
    // The project's file is now projectPath (saved under a new name or read from a moved or
    // copied folder): it becomes the document path, and the pool's folder, its root's working
    // directory, becomes the folder that holds that file, so the files it may erase, the "Audio"
    // folder and the project's mixdowns are those beside the project file, never those of the
    // folder the project came from. The dependents hear kRecordFolderChanged when the record
    // folder is the "Audio" folder, else kProjectFolderMoved. Null changes nothing.
    void setDocumentPath(const FNPath* projectPath);
    // The project file the pool belongs to, or null. No reference.
    FNPath* getDocumentPath() const { return documentPath; }
    // The root's working directory, or the pool's own without root. No reference.
    FNPath* getWorkingDirectory() const;

    // --- record folder ---

    // The position of the physical record folder in the list, -1 when none is set.
    int32 getPhysicalRecordFolderIndex() const { return recordFolderIndex; }
    int32 countRecordFolders() const { return int32(recordFolders.size()); }
    // Makes folder (an entry of the Audio folder or inside it; the Audio folder clears it) the
    // record folder entry; false for another entry.
    bool setRecordFolderEntry(GTreeEntry* folder);

    // --- working directory, record folders and connecting a read project (ppoolfolders.cpp) ---

    // Stores a copy of folder (null clears it) as the working directory: the root's when there is
    // one, else the pool's own. An equal folder keeps the object that is there.
    void setWorkingDirectory(const FNPath* folder);
    // The folder "Audio" inside the working directory, made on disk when missing; null without a
    // working directory, and after the alert kAudioFolderFailedText when it cannot be made. One
    // reference for the caller.
    FNPath* makeAudioFolderPath();
    static constexpr const char16* kAudioFolderFailedText = u"Could not create audio directory!";
    // The physical record folder when set; else the disk folder bound to the record folder entry
    // (to the Audio entry without one); else the folder "Audio" inside the working directory,
    // where recordings then go; null without any of them. No reference; valid until the next
    // change of the pool or its root.
    FNPath* getRecordFolder();
    // Clears the physical record folder; a folder that is not the one bound to the Audio entry
    // becomes it (an equal element of the record folder list, else a copy appended to it). The
    // record folder entry is cleared and the dependents hear kRecordFolderChanged. Null leaves
    // none.
    void setPhysicalRecordFolder(const FNPath* folder);
    // Whether the medium's first file lies inside the working directory (as the paths read).
    bool isInWorkingDirectory(const PMediaDescriptor* medium) const;
    // Appends a path mapper for folder (a file counts as its folder) that knows its sub-folders
    // down to four levels below it. True.
    bool addPathMapping(const FNPath* folder);
    // The path mappers in the order they are asked; they live as long as the pool and are not
    // stored. No reference.
    int32 countPathMappers() const;
    FNPathMapper* getPathMapper(int32 index) const;

    // The questions of connecting a read project.
    static constexpr const char16* kProjectMovedText =
        u"The project file has been moved!\nPlease confirm the project working directory!\n\n"
        u"Document path is: %s\n\nNew (1):\t%s\nOld (2):\t%s";
    static constexpr const char16* kNewFolderButton = u"New (1)";
    static constexpr const char16* kOldFolderButton = u"Old (2)";
    static constexpr const char16* kProjectFolderReadOnlyText =
        u"The project directory is read only!\n\nPlease make a new selection!";
    static constexpr const char16* kMovedToReadOnlyText =
        u"The project has been moved to a location that is read only!\nPlease select a new project "
        u"working directory!";
    static constexpr const char16* kConnectingMediaTitle = u"Connecting Media...";
    // From this many media on, connecting shows a progress window.
    static constexpr int32 kConnectProgressMedia = 41;
    // Connects the media after the project at documentPath was read. A project whose stored
    // document path differs was copied (its old file is still there) or moved: the pool learns the
    // old-to-new prefix, finds its working directory again (asking only when interactive), and
    // every missing file (every file of a copied project) is looked for through the path mappers.
    // A working directory of the project file is made writable only after the write-protection
    // question, and only when interactive. With setPool, media without a pool get this one. False
    // when the user cancelled (the project is then not opened), or when the working directory is
    // missing and no candidate was found without asking.
    bool connectMedia(const FNPath* documentPath, int32 interactive, int32 setPool);
    // Whether the last connectMedia took the working directory from the user: "Old (2)" kept the
    // original, or a folder was selected. The application keeps that folder when it then stores
    // the opened file as the document path (which otherwise works beside the opened file).
    bool isWorkingDirectoryChosenByUser() const { return workingDirectoryChosenByUser; }

    // The free space a list of media needs when written at sampleRate and bitDepth (0 or less:
    // as they are): charged to the volume of the Audio folder, or with perVolume to each medium's
    // own volume (its mount point). False as soon as one volume would keep less than
    // kMinimumFreeBytes.
    static constexpr int64 kMinimumFreeBytes = 1000;
    bool checkDiskSpace(const std::vector<PMediaDescriptor*>& media, double sampleRate, int32 bitDepth,
                        bool perVolume);
    // The bytes of medium written at sampleRate and bitDepth (0 or less: as they are); -1
    // without a file.
    int64 estimateConvertedSize(PMediaDescriptor* medium, double sampleRate, int32 bitDepth) const;

    // --- missing files (ppoolmissing.cpp) ---

    static constexpr const char16* kCollectingMissingTitle = u"Collecting missing files...";
    static constexpr const char16* kResolveMissingTitle = u"Resolve Missing Files";
    static constexpr const char16* kNoFileMissingText = u"No file is missing!";
    // Above this many media collecting shows a progress window, above this many paths resolving.
    static constexpr int32 kCollectProgressMedia = 40;
    static constexpr int32 kResolveProgressPaths = 100;
    // With list: appends the missing files of the media that stay offline after a new check
    // (each path once, a reference each, in path order) and answers whether list holds any.
    // Without: true as soon as one medium is offline.
    bool collectMissingFiles(std::vector<FNPath*>* list);
    // Points every file of every medium that is oldPath at newPath: 0 relinked, 1 no medium
    // refers to oldPath, 2 a file could not be set or newPath does not exist.
    int32 relinkMedia(const FNPath& oldPath, const FNPath& newPath);
    // Collects the missing files; offers each to the path mappers (useMappers) and the rest to
    // the "Resolve Missing Files" panel. showNone tells the user when nothing is missing. True
    // when no file is missing afterwards.
    bool resolveMissingFiles(bool showNone, bool useMappers);

    // --- commands of category "Media" ---

    static constexpr const char8* kCommandCategory = "Media";
    static constexpr const char8* kCheckFilesCommand = "Check Files";
    static constexpr const char8* kConformFilesCommand = "Conform Files";
    static constexpr const char8* kPrepareArchiveCommand = "Prepare Archive";
    static constexpr const char8* kEmptyTrashCommand = "Empty Trash";
    static constexpr const char8* kRemoveUnusedMediaCommand = "Remove Unused Media";
    static constexpr const char8* kImportMediumCommand = "Import Medium";
    // The question "Empty Trash" asks unless the live flag is set.
    static constexpr const char16* kEmptyTrashQuestion = u"Warning! Continuing will erase files!";
    // "CanInterpret" answers 1 (enabled) or -1 (disabled), "Interpret" 1; other messages and
    // commands 0. The commands whose operations this pool does not offer yet (importing, which
    // waits for its file dialogs) are disabled.
    int32 handleMessage(FMessage* message) override;
    // Deletes every medium below the Trash with deleteMedia and bits; the Trash keeps the
    // entries of media that stayed (a file that could not be deleted). False when one stayed.
    bool emptyTrash(CmObject* processor, int32 bits);
    // Whether a medium's file is missing (as its files are checked now).
    bool hasMissingFiles();

    // --- archive preparation, deletion and clean-up (ppoolcleanup.cpp) ---
    //
    // Files are deleted, sent to the trash or replaced without a question only when they lie
    // inside the working directory (both paths resolved through links first). For files outside
    // it, one question per operation lists them ("Delete"/"Skip"); the media of skipped files
    // stay in the pool with their files. The audio device's disk streaming is held back while
    // files are deleted or replaced.

    // Option bits of deleteMedia.
    enum DeleteOptionBits : int32 {
        // Delete the media files too (without it the media only leave the pool).
        kDeleteFilesBit = 0x1,
        // Tell the user when files could not be deleted.
        kReportFailuresBit = 0x2,
        // The progress window can be cancelled.
        kCancellableBit = 0x4,
    };
    // From this many media on, a deletion shows a progress window.
    static constexpr int32 kDeleteProgressCount = 101;
    // Messages and titles of these operations.
    static constexpr const char16* kArchiveReadyMessage = u"Pool is ready for archive!";
    // The same question as before a conversion: a file is missing; "Find" or "Cancel".
    static constexpr const char16* kArchiveMissingFilesQuestion = PoolConversion::kMissingFilesQuestion;
    static constexpr const char16* kArchiveEditsQuestion = u"Make edits permanent for archive?";
    static constexpr const char16* kArchiveVideoQuestion = u"Do you want to copy video files too?";
    static constexpr const char16* kArchiveEmbeddedQuestion =
        u"The project uses media from an embedded AAF file.\n Those media cannot be copied.";
    static constexpr const char16* kArchiveDiskSpaceMessage =
        u"Not enough disk space available for copying all files !\n\nAction cancelled!";
    static constexpr const char16* kArchiveCopyQuestion =
        u"External files will be copied into the working directory!";
    static constexpr const char16* kArchiveTitle = u"Prepare Archive";
    static constexpr const char16* kArchiveAssemblingText = u"Assembling media...";
    static constexpr const char16* kArchiveCopyFailedMessage = u"Error: Some files have not been copied!";
    static constexpr const char16* kDeletingFilesTitle = u"Deleting Files...";
    static constexpr const char16* kDeleteFailedMessage = u"Error: Some files were not deleted!";
    // The question for files outside the working directory; the file names follow, one a line.
    static constexpr const char16* kDeleteOutsideQuestion =
        u"These files lie outside the project folder. Delete them?\n";
    static constexpr const char16* kDeleteRecordedQuestion =
        u"You have recorded new files since the last time you saved the project.\nDo you want to delete "
        u"these?";
    static constexpr const char16* kDeleteCreatedQuestion =
        u"You have created new files since the last time you saved the project.\nDo you want to delete "
        u"these?";
    static constexpr const char16* kRenameMissingQuestion = u"The file is missing!";
    // "%s" is the new name.
    static constexpr const char16* kRenameExistsMessage = u"%s already exists!";
    static constexpr const char16* kRenameFailedMessage = u"Could not rename the file!";
    // The undo title of trashing the unused media.
    static constexpr const char16* kTrashUnusedMediaTitle = u"Trash Unused Media";

    // "Prepare Archive": copies the media outside the working directory into its "Audio" folder
    // (asking first), so that the project folder holds every file. False without a working
    // directory, when the user cancels, when space is short and when a file could not be copied.
    bool prepareArchive();
    // Deletes the files recorded (state flag 1) or created (4) since the last save that are not
    // archived and that no other open project uses; with ask, one question per group decides.
    // The media stay in the pool. False when a file that should go stayed.
    bool deleteNewFiles(bool ask);
    // Renames the medium's file to newName (a plain file name; the old extension is kept) in its
    // own folder, and points every medium of the open projects that uses the file at the new
    // name. False for a medium in the Trash, without a file, for a name that is not plain, when
    // the name is taken and when the file system refuses.
    bool renameMediumFile(PMediaDescriptor* medium, const char16* newName, bool showMessages);
    // Every history number above 0 becomes 0 and is then made unique again.
    void resetHistoryNumbers();
    // For a disk folder renamed to newName in its own parent: every file path of the pool's media
    // inside folder moves onto the renamed folder. Nothing is renamed on disk. False, changing
    // nothing, for a name that is not a plain file name.
    bool rebaseMediaPaths(const FNPath& folder, const char16* newName);
    // Counted hold of the audio device's disk streaming (nothing without audio services).
    void suspendAudioEngine(bool stopPlayback);
    void resumeAudioEngine();

    // --- import and insertion (ppoolimport.cpp) ---
    //
    // Media come into the pool as they are, or as new clips over copies or conversions in the
    // "Audio" folder of the working directory (those carry the source path as "OrigPath"). A
    // medium already in the pool under its file or its "OrigPath" is found instead of added.

    // The outcome of the last prepareMedium, for the whole process.
    enum ImportResult : int32 {
        kImportOk = 0,
        kImportNoDiskSpace = 1,
        // Copying failed or a conversion was cancelled.
        kImportCopyFailed = 2,
        // Not supported, or its file does not exist.
        kImportUnsupported = 3,
    };
    static int32 getLastImportResult();
    // The state flag that makes an import copy or convert an audio clip into the pool (nothing in
    // the program sets it).
    static constexpr int32 kBringIntoPool = 0x40;
    // The attribute that names the source of a copied or converted medium.
    static constexpr const char8* kOrigPathKey = "OrigPath";
    // From this many items on, an import shows its analysis progress.
    static constexpr int32 kImportProgressCount = 11;
    static constexpr const char16* kImportErrorsMessage = u"Errors on importing media:\n";
    static constexpr const char16* kUnsupportedMediumText =
        u"Error: Medium type not supported or invalid medium!";
    static constexpr const char16* kImportDiskSpaceMessage =
        u"Not enough space on disk available for import!";
    static constexpr const char16* kCannotConvertMessage = u"Cannot convert this type of file!";
    static constexpr const char16* kAnalyzingTitle = u"Analyzing files...";
    static constexpr const char16* kCopyingTitle = u"Copying file...";
    static constexpr const char16* kConvertingTitle = u"Converting file...";
    // Preparation modes of the callers.
    static constexpr int32 kClipOperationMode = 2;
    static constexpr int32 kFileImportMode = 5;
    static constexpr int32 kTransferMode = 6;

    // Imports items (media, or file paths made into media of className, "PMediaDescriptor" by
    // default); markNew marks them new files and inserts them as they are. out (may be null)
    // gets the pool's media for them, each with a reference. True when any medium came in.
    bool importFiles(const std::vector<CmObject*>& items, bool markNew, std::vector<PMediaDescriptor*>* out,
                     const char8* className, int32 mode);
    // What the pool should hold for medium (not yet in this pool): medium itself, a duplicate the
    // pool holds, a clone (a medium of a closed project) or new clips over a copy or conversion.
    // They are appended to out with a reference each; the first is answered (no reference).
    // errors (may be null) collects error texts. Null when refused.
    PMediaDescriptor* prepareMedium(PMediaDescriptor* medium, int32 mode, std::vector<PMediaDescriptor*>& out,
                                    std::vector<String>* errors);
    // prepareMedium, then inserts what it gave into folder (null: the default one); out as there.
    bool addMedium(PMediaDescriptor* medium, int32 mode, GTreeEntry* folder,
                   std::vector<PMediaDescriptor*>& out, std::vector<String>* errors);
    // For the clip operations: the pool's medium for medium, inserted; no reference added.
    PMediaDescriptor* acquireMedium(PMediaDescriptor* medium, int32 mode, GTreeEntry* folder,
                                    std::vector<String>* errors);
    // Gives medium the pool's root and makes this its pool; answers medium.
    PMediaDescriptor* attachMedium(PMediaDescriptor* medium);
    // Brings the media of a transfer from another project into this pool, replacing the items'
    // media by the pool's. False when a copy failed or a conversion was cancelled.
    bool adoptTransferMedia(MTransferMatrix* transfer);
    // The origin of a medium in seconds; false for anything else.
    static bool getMediumOriginTime(CmObject* object, double& seconds);
    // The project window's "Insert" is not built: answers 0 (not possible).
    int32 insertMediaIntoProject(PPool* pool, const char8* category, const char8* name,
                                 const std::vector<PMediaDescriptor*>& media, bool onlyCheck);

    void notify(CmObject* sender, int32 message) override;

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
    // IMediaPool under both of its ids.
    tresult queryInterface(const TUID& iid, void** obj) override;

private:
    // The pool's IMediaPool: forwards its references to the pool.
    class MediaPoolInterface final : public IMediaPool {
    public:
        explicit MediaPoolInterface(PPool& pool) : pool(pool) {}
        tresult queryInterface(const TUID& iid, void** obj) override { return pool.queryInterface(iid, obj); }
        uint32 addRef() override { return pool.addRef(); }
        uint32 release() override { return pool.release(); }
        int32 countMedia(const char8* kind) override;
        FUnknown* getMediumAt(int32 index, const char8* kind) override;
        FUnknown* findMediumByPath(FUnknown* path) override;
        tresult moveMediumToTrash(FUnknown* medium) override;
        tresult insertMediumInFolder(FUnknown* medium, int32 folderID) override;
        tresult isMediumSelected(FUnknown* medium) override;
        tresult showMediumInPoolWindow(FUnknown* medium) override;
        tresult getFolderID(const char8* name, int32& id) override;
        tresult findFolderByName(int32 parentID, const char16* name, int32& id) override;
        tresult getFolderAt(int32 parentID, int32 index, int32& id) override;
        tresult checkFolder(int32 folderID) override;
        const char16* getFolderName(int32 folderID) override;
        tresult renameFolder(int32 folderID, const char16* name) override;
        tresult addFolder(int32 parentID, const char16* name, int32& id) override;
        tresult setRecordFolder(int32 folderID) override;
        tresult setFolderExpanded(int32 folderID, bool expanded) override;
        tresult reserved() override { return kResultOk; }
        tresult getAudioFolderPath(FUnknown*& path) override;
        int32 getUserAttributeCount() override;
        const char16* getUserAttributeTitle(int32 index) override;
        tresult getUserAttributeKey(int32 index, char8* buffer, int32 size) override;
        tresult setAudioEngineSuspended(bool suspended) override;
        tresult isMediumInTrash(FUnknown* medium) override;
        tresult deleteMedium(FUnknown* medium) override;
        tresult findMediumFolderID(FUnknown* medium, int32& id) override;
        tresult moveMediumToFolder(FUnknown* medium, int32 folderID) override;

    private:
        PPool& pool;
    };

    void joinEventMedia(std::vector<MediaUse>* uses);
    bool takeOut(PMediaDescriptor* medium);
    void collectMedia(std::vector<PMediaDescriptor*>& out, const char8* className = nullptr) const;
    GTreeEntry* findMediumEntry(const PMediaDescriptor* medium) const;
    void dropTree();
    void adoptTree(GTree* tree);
    void replaceRecordFolders(const std::vector<FNPath*>& folders);
    // The set of listed media again from the tree.
    void relistMedia();

    MRoot* root = nullptr;
    std::vector<ConstraintChecker*> constraintCheckers;
    GTree* mediaTree = nullptr;
    GTreeEntry* audioFolder = nullptr;
    GTreeEntry* recordFolderEntry = nullptr;
    GTreeEntry* trashFolder = nullptr;
    std::vector<FNPath*> recordFolders;
    // Index into recordFolders of the physical record folder, or -1 for the "Audio" folder.
    int32 recordFolderIndex = -1;
    // The "Audio" folder inside the pool's folder, made when asked for.
    FNPath* audioFolderPath = nullptr;
    FNPath* workingDirectory = nullptr;
    FNPath* documentPath = nullptr;
    PUserAttributes* userAttributes = nullptr;
    int32 poolID = 0;
    MediaPoolInterface mediaPoolInterface{*this};
    // The media of the tree, for lookups that do not walk it; the pool keeps it with every entry
    // it adds or removes, and reads it again after the tree was replaced or set up.
    std::unordered_set<const PMediaDescriptor*> listed;
    // The path mappers (one reference each), released with the pool.
    struct PathMappers {
        std::vector<FNPathMapper*> list;
        PathMappers() = default;
        PathMappers(const PathMappers&) = delete;
        PathMappers& operator=(const PathMappers&) = delete;
        ~PathMappers();
    };
    PathMappers pathMappers;
    // The last connectMedia took its working directory from the user (see
    // isWorkingDirectoryChosenByUser).
    bool workingDirectoryChosenByUser = false;
};
