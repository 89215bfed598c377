// `PMissingFilesPanel` ("Resolve Missing Files"): lists the files of a pool's media that are
// missing and lets the user find them: "Locate" picks one file, "Folder" a folder whose files (or
// those of its sub-folders) of the missing names are taken, "Close" ends the panel. A file found
// is relinked through the pool (`IMissingFilesPool::relinkMedia`): every reference to the old path
// then points at the new one, and the path leaves the list. When the list becomes empty after a
// folder or a locate, the panel closes itself.
//
// After a located file, every other listed file whose name (ignoring case) lies in the same
// folder, or which the old and new locations' common prefix maps to, is relinked as well.
// "Search" (a search of the disks by name) has no dialog in this program yet and finds nothing.
//
// Rows: each missing path's native text (else its full text, else its name), in the order added.
// The selected row's path is the one located (the first row when none is selected).
//
// The panel holds a reference on each listed path and points at the pool without one (the pool
// outlives its modal run). The file choosers and the progress are virtual, so that tests answer
// them. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

#include <vector>

class FNPath;
class FNPathMapper;
class IMissingFilesPool;
class UProgressNotifier;
class UStringList;

class PMissingFilesPanel : public UModalDialog {
public:
    CMOBJECT_CLASS(PMissingFilesPanel, UModalDialog)

    // The buttons' tags.
    enum Tag : int32 { kCloseTag = 1999, kLocateTag = 2000, kFolderTag = 2001, kSearchTag = 2002 };
    // The modes of `locate`.
    enum Mode : int32 { kSearchMode = 0, kLocateMode = 1, kFolderMode = 2 };

    static constexpr uint32 kWindowFlags = 0xD1;
    static constexpr const char16* kTitle = u"Resolve Missing Files";
    // The buttons' view names, for outside drivers (the desktop's view map).
    static constexpr const char8* kCloseButtonName = "missingFiles.close";
    static constexpr const char8* kSearchButtonName = "missingFiles.search";
    static constexpr const char8* kFolderButtonName = "missingFiles.folder";
    static constexpr const char8* kLocateButtonName = "missingFiles.locate";
    static constexpr const char8* kListName = "missingFiles.list";
    static constexpr const char8* kHelpAnchor = "pool/missing files";
    // The default-paths key of the folder the choosers start in.
    static constexpr const char8* kSearchPathKey = "Search Default Path";
    static constexpr const char16* kCannotOpenText = u"Error: Cannot open file!";
    static constexpr const char16* kInvalidFileText = u"Error: Invalid or unsupported file!";
    static constexpr const char16* kScanningText = u"Scanning Subdirectories";
    // From this many listed paths on, relinking through a mapper shows a progress.
    static constexpr int32 kProgressFromCount = 31;
    // The size limits (the minimum width follows the scheme's spacings).
    static constexpr int32 kMinimumHeight = 200;
    static constexpr int32 kMaximumWidth = 5000;
    static constexpr int32 kMaximumHeight = 8000;

    // The panel's place when the pool opens it.
    static URect initialFrame();

    PMissingFilesPanel(const URect& frame, IMissingFilesPool* pool);
    PMissingFilesPanel(const PMissingFilesPanel&) = delete;
    PMissingFilesPanel& operator=(const PMissingFilesPanel&) = delete;
    ~PMissingFilesPanel() override;

    CmObject* clone() const override { return nullptr; }

    // Appends the path (a reference of its own) and its row.
    void addMissingFile(FNPath* path);
    // Empties the list and the rows.
    void removeAll();
    int32 countMissing() const { return int32(missing.size()); }
    // No reference added; null out of range.
    FNPath* getMissingAt(int32 index) const;
    UStringList* getRows() const { return rows; }

    // A button's value: Close ends the panel, Search, Locate and Folder run `locate`.
    void notify(CmObject* sender, int32 message) override;
    // Return ends the panel as "Close" does.
    bool onKeyDown(const UKeyCode& key) override;
    void locate(int32 mode);
    // Offers every listed path (last to first) to the mapper; with matchNames a path the mapper
    // does not find is looked for by its name (ignoring case) in the mapper's first folder. True
    // when any path was relinked.
    bool resolveWithMapper(FNPathMapper& mapper, bool matchNames);

protected:
    // The user's choice of a file or a folder (one reference for the caller), or null.
    virtual FNPath* chooseFile(const char16* title, FNPath* start);
    virtual FNPath* chooseFolder(const char16* title, FNPath* start);
    // A progress with one reference for the caller, or null for none.
    virtual UProgressNotifier* createProgress(const char16* title, const char16* text);
    // Tells the user of a failure.
    virtual void showError(const char16* text);

private:
    // The path a locate starts from: the selected row's, else the first.
    int32 targetIndex() const;
    void removeAt(int32 index);
    void refreshRows();
    // Relinks path to candidate; the pool's answer (2 when there is no pool).
    int32 relink(FNPath& path, FNPath& candidate);
    void locateFolder(FNPath& target);

    IMissingFilesPool* pool;
    std::vector<FNPath*> missing;
    UStringList* rows = nullptr;
};
