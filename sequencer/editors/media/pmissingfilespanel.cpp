/*
 * Keeps a list of missing paths beside a matching list of rows, and asks the pool to relink each
 * one to a file the user points at. A button reaches notify, which calls locate with a mode. One
 * chosen file or folder can settle many entries, because resolveWithMapper then tries it on the
 * rest of the list. An entry leaves the list only when its candidate opens and the pool accepts
 * it, and the panel closes itself once a relink has emptied the list. Rows and paths share their
 * indices, so each change to the paths must be followed by refreshRows.
 */
#include "sequencer/editors/media/pmissingfilespanel.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/ppoolbuttons.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/dialogs/ufileselector.h"
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/win/urect.h"

#include <string>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(PMissingFilesPanel, UModalDialog, 0)

namespace {

constexpr int32 kPanelMargin = UModalDialog::kButtonMargin;
constexpr int32 kPanelLabelHeight = 20;

// A file that opens for reading.
bool missingPanelCanOpen(FNPath& path) {
    // Opening the file catches one that exists but can't be read; the stream is given back at
    // once, as only the answer matters.
    FNFileSystem* system = FNFileSystem::instance();
    if (!system || !system->fileExists(&path)) return false;
    int32 error = 0;
    FStream* stream = system->openStream(&path, FFileSystem::kRead, &error);
    if (!stream) return false;
    stream->release();
    return true;
}

// The path a chooser starts in: the folder stored under the search key, or none.
FNPath* missingPanelStartPath() {
    auto* start = new FNPath(FPath::kFolder);
    // On success the caller gets the reference and must release it; null leaves the chooser
    // without a starting folder.
    if (start->restoreDefaultPath(PMissingFilesPanel::kSearchPathKey)) return start;
    start->release();
    return nullptr;
}

String missingPanelTitle(const char16* prefix, const FNPath& path) {
    return String(prefix) + path.getName();
}

} // namespace

URect PMissingFilesPanel::initialFrame() {
    // 500 pixels wide and 300 high.
    return URect(FRect(625, 225, 1125, 525));
}

PMissingFilesPanel::PMissingFilesPanel(const URect& frame, IMissingFilesPool* pool)
    : UModalDialog(frame, kWindowFlags, FTranslator::instance()->translate(kTitle)), pool(pool) {
    setHelpKey(kHelpAnchor);
    const int32 width = frame.rect.getWidth();
    const int32 height = frame.rect.getHeight();
    auto* label = new ULabel(
        URect(FRect(kPanelMargin, kPanelMargin, width - kPanelMargin, kPanelMargin + kPanelLabelHeight)),
        u"Missing Files:", 0, 0);
    label->setAttach(kAttachLeft | kAttachTop | kAttachRight);
    if (!addSubView(label)) label->release();

    // The buttons down the right edge, in the order Close, Search, Folder, Locate.
    const struct {
        int32 tag;
        const char16* text;
        const char8* name;
    } buttons[] = {{kCloseTag, u"Close", kCloseButtonName},
                   {kSearchTag, u"Search", kSearchButtonName},
                   {kFolderTag, u"Folder", kFolderButtonName},
                   {kLocateTag, u"Locate", kLocateButtonName}};
    // The buttons keep a fixed width at the right; the list below takes the width that remains to
    // the left of this edge.
    const int32 buttonLeft = width - kPanelMargin - kButtonWidth;
    int32 top = kPanelMargin * 2 + kPanelLabelHeight;
    for (const auto& button : buttons) {
        addButton(URect(FRect(buttonLeft, top, buttonLeft + kButtonWidth, top + kButtonHeight)), button.tag,
                  button.text, button.name);
        top += kButtonHeight + kPanelMargin;
    }
    rows = new UStringList(URect(FRect(kPanelMargin, kPanelMargin * 2 + kPanelLabelHeight,
                                       buttonLeft - kPanelMargin, height - kPanelMargin)),
                           UMatrixView::kMatrixSelect | UMatrixView::kMatrixExclusive);
    if (rows) {
        rows->setAttach(kAttachAll);
        rows->setName(String(kListName).text16());
    }
    // If the list is not taken in, rows becomes null. refreshRows and targetIndex test for that,
    // so the panel still works on its paths without showing them.
    if (!addSubView(rows)) {
        rows->release();
        rows = nullptr;
    }
    UScheme* scheme = getScheme();
    // Without a scheme this is 6 * 4 + 5 * 4 = 44.
    int32 minimumWidth = 6 * (scheme ? scheme->getMetric(1) : 4) + 5 * (scheme ? scheme->getMetric(3) : 4);
    if ((kWindowFlags & 0x800) && scheme) minimumWidth += scheme->getMetric(6);
    setSizeLimits(URect(FRect(minimumWidth, kMinimumHeight, kMaximumWidth, kMaximumHeight)));
}

bool PMissingFilesPanel::onKeyDown(const UKeyCode& key) {
    // "Close" is the default button.
    if ((key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter) && key.modifiers == 0) {
        endDialog(kCloseTag);
        return true;
    }
    return UModalDialog::onKeyDown(key);
}

PMissingFilesPanel::~PMissingFilesPanel() {
    // Each entry holds the one reference taken in addMissingFile.
    for (FNPath* path : missing) path->release();
}

void PMissingFilesPanel::addMissingFile(FNPath* path) {
    if (!path) return;
    // The panel takes a reference of its own, so the caller keeps and releases its own. Equal
    // paths are not merged: a path added twice gets two rows.
    path->addRef();
    missing.push_back(path);
    refreshRows();
}

void PMissingFilesPanel::removeAll() {
    for (FNPath* path : missing) path->release();
    missing.clear();
    refreshRows();
}

FNPath* PMissingFilesPanel::getMissingAt(int32 index) const {
    return index >= 0 && index < countMissing() ? missing[size_t(index)] : nullptr;
}

void PMissingFilesPanel::removeAt(int32 index) {
    if (index < 0 || index >= countMissing()) return;
    // This may be the last reference, so a caller that still needs the path must hold one. The
    // rows are left as they are, which lets a loop remove several entries and call refreshRows
    // once.
    missing[size_t(index)]->release();
    missing.erase(missing.begin() + index);
}

void PMissingFilesPanel::refreshRows() {
    if (!rows) return;
    // Read before removeAll, which empties the list that the selection refers to.
    const int32 selected = rows->getSelection();
    rows->removeAll();
    for (FNPath* path : missing) {
        // The path as the user's system writes it; the internal form only when it has none.
        String text;
        std::string native;
        // Three forms are tried in turn: the native path, the full internal path, then the bare
        // name, so that a row has some text even for a path that can't be converted.
        if (!FNFileSystem::toNativePath(path, native) || !text.fromUTF8(native.c_str()) || text.isEmpty())
            if (!path->getFullPath(text) || text.isEmpty()) text = path->getName();
        rows->addString(text.text16());
    }
    // The selection is kept by index, not by path: if row 2 of 3 was selected and one entry went,
    // 2 is no longer below the count and nothing is selected.
    rows->setSelection(selected < countMissing() ? selected : -1);
}

int32 PMissingFilesPanel::targetIndex() const {
    const int32 selected = rows ? rows->getSelection() : -1;
    // With no valid selection the first entry is the target. An empty list also gives 0, so the
    // list must be tested for entries before the result is used as an index.
    return selected >= 0 && selected < countMissing() ? selected : 0;
}

int32 PMissingFilesPanel::relink(FNPath& path, FNPath& candidate) {
    // A result of 2 means refused, and the callers treat any other as success. Without a pool each
    // relink is therefore refused and the entry stays listed.
    return pool ? pool->relinkMedia(path, candidate) : 2;
}

void PMissingFilesPanel::notify(CmObject* sender, int32 message) {
    // The cast below relies on this type test; messages other than a change are ignored.
    if (!sender || message != UValue::kChanged || !sender->isTypeOf("UValue")) return;
    switch (static_cast<UValue*>(sender)->getTag()) {
    case kCloseTag:
        endDialog(kCloseTag);
        break;
    case kSearchTag:
        locate(kSearchMode);
        break;
    case kLocateTag:
        locate(kLocateMode);
        break;
    case kFolderTag:
        locate(kFolderMode);
        break;
    default:
        break;
    }
}

void PMissingFilesPanel::locate(int32 mode) {
    // targetIndex gives 0 even for an empty list, so this test has to come first.
    if (missing.empty()) return;
    // The path stays ours while the list changes under it.
    FNPath* target = missing[size_t(targetIndex())];
    target->addRef();
    FNPath* candidate = nullptr;
    if (mode == kFolderMode) {
        locateFolder(*target);
    } else if (mode == kLocateMode) {
        FNPath* start = missingPanelStartPath();
        candidate = chooseFile(missingPanelTitle(u"Locate File: ", *target).text16(), start);
        if (start) start->release();
        if (candidate) {
            // Works on a copy, because goToParent changes the path and the candidate must still
            // name the file. The folder is stored before the file is tested, so the next chooser
            // starts there even if this file is refused.
            FNPath folder(*candidate);
            folder.goToParent();
            folder.storeAsDefaultPath(kSearchPathKey);
        }
    }
    // A search of the disks has no dialog yet: Search finds nothing.
    if (candidate) {
        if (!missingPanelCanOpen(*candidate)) {
            showError(kCannotOpenText);
        } else {
            // A type the candidate already carries is kept; otherwise it takes over that of the
            // missing file before the pool sees it.
            if (!candidate->peekFileType().isSet()) candidate->setFileType(target->getFileType());
            if (relink(*target, *candidate) == 2) {
                showError(kInvalidFileText);
            } else {
                // Finds the entry by its pointer, as the index taken before the chooser ran may no
                // longer fit.
                for (int32 i = 0; i < countMissing(); ++i)
                    if (missing[size_t(i)] == target) {
                        removeAt(i);
                        break;
                    }
                // The other listed files, by the moved prefix or by name in the new folder (the
                // mapper's first folder).
                FNPathMapper mapper(target, candidate);
                resolveWithMapper(mapper, true);
                // Needed even when the mapper finds nothing: resolveWithMapper refreshes only
                // after a relink of its own, and the target's row would otherwise stay.
                refreshRows();
                if (missing.empty()) endDialog(kCloseTag);
            }
        }
        candidate->release();
    }
    // Balances the reference taken at the start, which kept the target alive after removeAt gave
    // up the list's own.
    target->release();
}

void PMissingFilesPanel::locateFolder(FNPath& target) {
    FNPath* start = missingPanelStartPath();
    // The target only supplies the name in the title; the folder is tried on the whole list.
    FNPath* folder = chooseFolder(missingPanelTitle(u"Select folder with file: ", target).text16(), start);
    if (start) start->release();
    if (!folder) return;
    folder->storeAsDefaultPath(kSearchPathKey);
    FNPathMapper mapper(folder);
    // The folder is first tried as it stands, and the scan for search folders runs only if that
    // relinked nothing. If one of five files is found at once, the other four stay listed without
    // a scan.
    if (!resolveWithMapper(mapper, false)) {
        UProgressNotifier* progress = createProgress(kScanningText, kScanningText);
        mapper.addSearchFolders(nullptr, progress);
        // Read before the release, which may destroy the notifier.
        const bool cancelled = progress && progress->isCancelled();
        if (progress) progress->release();
        // Cancelling skips the second pass, so the list stays as it was and the panel stays open.
        if (cancelled) {
            folder->release();
            return;
        }
        resolveWithMapper(mapper, false);
    }
    folder->release();
    if (missing.empty()) endDialog(kCloseTag);
}

bool PMissingFilesPanel::resolveWithMapper(FNPathMapper& mapper, bool matchNames) {
    UProgressNotifier* progress = nullptr;
    // Shorter lists run without a progress display, so progress may be null in all that follows.
    if (countMissing() >= kProgressFromCount) {
        progress = createProgress(kTitle, u"");
        if (progress) {
            progress->setRange(0, countMissing());
            progress->begin();
        }
    }
    // The folder is listed at most once, and only when the mapper fails to find some path, so a
    // run that the mapper settles alone never reads it.
    bool listedNames = false;
    std::vector<String> names;
    bool relinked = false;
    int32 step = 0;
    // Runs from the end because removeAt shifts the entries behind the one removed: taking out
    // index 2 leaves 0 and 1, still to be visited, in place.
    for (int32 i = countMissing() - 1; i >= 0; --i) {
        if (progress) progress->setValue(++step);
        FNPath* path = missing[size_t(i)];
        FNPath* candidate = mapper.find(path, true);
        // With matchNames, a file the mapper can't find is looked up by bare name among the files
        // of the first root. The first equal name wins.
        if (!candidate && matchNames && mapper.countRoots() > 0) {
            FNPath* folder = mapper.getRoot(0);
            if (!listedNames) {
                listedNames = true;
                FNFileIterator iterator(folder, 0, true);
                for (FPath* entry = iterator.next(); entry; entry = iterator.next())
                    if (entry->isFile()) names.push_back(entry->getName());
            }
            for (const String& name : names)
                if (FPath::comparePaths(name, path->getName(), false) == 0) {
                    candidate = new FNPath(name.text16(), *folder, FPath::kFile);
                    break;
                }
        }
        if (!candidate) continue;
        // Opening is tested first, so the pool is not asked about an unreadable file. A refused
        // entry stays listed, and no error is shown for it.
        if (missingPanelCanOpen(*candidate) && relink(*path, *candidate) != 2) {
            removeAt(i);
            relinked = true;
        }
        candidate->release();
    }
    if (progress) {
        progress->end();
        progress->release();
    }
    // Skipped when nothing was relinked, since the rows then still match the list.
    if (relinked) refreshRows();
    return relinked;
}

FNPath* PMissingFilesPanel::chooseFile(const char16* title, FNPath* start) {
    // A null result means no file was chosen; otherwise the caller releases the path.
    return UFileSelector::selectFile(title, nullptr, 0, start);
}

FNPath* PMissingFilesPanel::chooseFolder(const char16* title, FNPath* start) {
    return UFileSelector::selectFolder(nullptr, title, start);
}

UProgressNotifier* PMissingFilesPanel::createProgress(const char16* title, const char16* text) {
    auto* progress = new UProgressDialogNotifier(title, text, 0);
    // The caller owns the notifier returned and must release it.
    progress->useOwnCancelFlag();
    return progress;
}

void PMissingFilesPanel::showError(const char16* text) {
    askUser(text, AlertKinds::kWarning, PoolButtons::kOK);
}
