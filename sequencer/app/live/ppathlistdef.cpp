/*
 * Keeps a vector of counted `FPath` entries, action entry first and recent paths after it, and
 * serves a matrix view from it. `fill` builds the vector and brings a bound view's row count into
 * line. `refresh` compares the stored change count and the size with the recent list and calls
 * `fill` only on a difference. Drawing and measuring both take their text from `getDisplayText`,
 * so the two agree on what a row shows. Input does not run the action here: it ends in
 * `postPerform`, which needs an owner and a messenger.
 */
#include "sequencer/app/live/ppathlistdef.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <string>

namespace {

// The list font is the scheme's font 8, the folder font its font 11.
constexpr int32 kListFont = 8;
constexpr int32 kFolderFont = 11;
constexpr int32 kTextInset = 3;
constexpr int32 kFolderGap = 10;
constexpr int32 kRowPadding = 8;

UScheme* activeScheme() {
    return UScheme::getActiveScheme(UScheme::getDefaultScheme());
}

// The caller owns the returned font and deletes it. Without a scheme it is a default-constructed
// font, so the result is never null.
UFont* copyListFont() {
    UScheme* scheme = activeScheme();
    return scheme ? new UFont(scheme->getFont(kListFont)) : new UFont;
}

// The folder the entry lies in, in the system's form, without a trailing separator.
String folderText(FPath* entry) {
    FNPath* path = castToFNPath(entry);
    std::string native;
    if (!path || !FNFileSystem::toNativePath(path, native)) return String();
    // "/music/demo/a.x" gives "/music/demo"; a path with no slash, or with its only slash at the
    // front, gives an empty text.
    const size_t slash = native.find_last_of('/');
    native = slash == std::string::npos ? std::string() : native.substr(0, slash);
    while (native.size() > 1 && (native.back() == '/' || native.back() == '\\')) native.pop_back();
    return String(native.c_str());
}

// text shortened in its middle until it fits width in the port's font.
String shortenToWidth(UDrawDevice& port, const String& text, int32 width) {
    if (port.getStringWidth(text.text16()) <= width) return text;
    std::u16string units(text.text16(), size_t(text.length()));
    while (!units.empty()) {
        // The dots are never stored in `units`, so each pass removes one more unit of the real
        // text. "abcdefgh" loses "e" and is tried as "abc...dfgh", then loses "d" and is tried as
        // "abc...fgh".
        const size_t middle = units.size() / 2;
        units.erase(middle, 1);
        std::u16string shown = units.substr(0, units.size() / 2) + u"..." + units.substr(units.size() / 2);
        if (port.getStringWidth(shown.c_str()) <= width) return String(shown.c_str());
    }
    // Reached when even the three dots alone are too wide; `drawCell` then draws no folder.
    return String();
}

} // namespace

// ---- SpecialPath ----

SpecialPath::SpecialPath(const char16* text, const char8* key) : FPath(text, nullptr, kFile), key(key) {}

// ---- PPathListDef ----

PPathListDef::PPathListDef(GApplication* application, CmObject* owner)
    : application(application), owner(owner), font(copyListFont()) {
    fill();
}

// The copy shares the entries and takes its own reference to each, but gets its own font, because
// each destructor deletes the font it holds. The owner is copied as a plain pointer.
PPathListDef::PPathListDef(const PPathListDef& other)
    : UMatrixDef(other), application(other.application), owner(other.owner), specialCount(other.specialCount),
      filledAtChange(other.filledAtChange), duplicateNames(other.duplicateNames),
      font(new UFont(*other.font)) {
    for (FPath* entry : other.entries) {
        entry->addRef();
        entries.push_back(entry);
    }
}

PPathListDef::~PPathListDef() {
    clearEntries();
    delete font;
}

// The vector holds one reference per entry, and this is where it is given back.
void PPathListDef::clearEntries() {
    for (FPath* entry : entries) entry->release();
    entries.clear();
}

FPath* PPathListDef::getEntry(int32 row) const {
    return row >= 0 && row < countEntries() ? entries[size_t(row)] : nullptr;
}

void PPathListDef::fill() {
    clearEntries();
    duplicateNames = false;
    static FTranslatedString newProjectText = {kNewProjectText, nullptr};
    // The reference from creation passes to the vector, so there is no `addRef` here, unlike for
    // the recent paths below.
    entries.push_back(new SpecialPath(FTranslatedString::get(newProjectText), kNewProjectKey));
    specialCount = 1;
    if (application) {
        GRecentDocumentPaths* recent = GApplication::getRecentDocuments();
        filledAtChange = recent ? recent->getChangeCount() : 0;
        const int32 shown = recent ? std::min(recent->count(), kMaxShownPaths) : 0;
        for (int32 i = 0; i < shown; ++i) {
            FNPath* path = recent->at(i);
            if (!path) continue;
            // The action entry takes part in the comparison too. One match is enough, as the flag
            // applies to the whole list, so later paths skip the scan.
            if (!duplicateNames)
                for (FPath* entry : entries)
                    if (entry->getName() == path->getName()) duplicateNames = true;
            path->addRef();
            entries.push_back(path);
        }
    }
    if (UMatrixView* view = getMatrixView()) {
        if (view->getRowCount() != countEntries()) view->setRowCount(countEntries());
        // The same number of rows may show other paths or another order.
        view->invalidate();
    }
}

void PPathListDef::refresh() {
    if (!application) return;
    // A full list keeps its size when a path comes in or moves to the front: the change count
    // tells every change.
    GRecentDocumentPaths* recent = GApplication::getRecentDocuments();
    const int32 shown = recent ? std::min(recent->count(), kMaxShownPaths) : 0;
    // Without a recent list both sides use 0, as `fill` does, so a missing list causes no repeated
    // filling. With ten paths shown and one special entry the expected size is 11.
    if ((recent ? recent->getChangeCount() : 0) != filledAtChange || shown + specialCount != countEntries())
        fill();
}

String PPathListDef::getDisplayText(int32 row) const {
    FPath* entry = getEntry(row);
    if (!entry) return String();
    // Action entries keep their full name. A document whose extension cannot be taken off falls
    // through to the full name as well.
    if (!entry->isTypeOf("SpecialPath") && application &&
        entry->getFileType().matches(application->getDocumentFileType())) {
        String name;
        if (entry->getNameWithoutExtension(name, false)) return name;
    }
    return entry->getName();
}

int32 PPathListDef::contentWidth() const {
    // A widest name of 140 pixels gives 160, or 240 when the folders are shown.
    const int32 allowance = duplicateNames ? kFolderAllowance : kNameAllowance;
    int32 widest = 0;
    for (int32 row = 0; row < countEntries(); ++row)
        widest = std::max(widest, font->getStringWidth(getDisplayText(row).text16()) + allowance);
    return widest;
}

bool PPathListDef::drawCell(UDrawDevice& port, const URect& rect, int32, int32 row) {
    const String text = getDisplayText(row);
    if (text.length() == 0) return true;
    // The style is changed on a copy because the member font also serves `contentWidth` and the
    // row height.
    UFont bold(*font);
    bold.setStyle(int16(bold.getStyle() | UFont::kBold));
    port.setFont(bold);
    URect box(rect.rect);
    box.rect.left += kTextInset;
    port.drawString(text.text16(), box, UDrawDevice::kLeft, 0);
    if (!duplicateNames) return true;
    // Measured while the port still has the bold font, so this must come before the folder font is
    // set. In a cell from 0 to 200 an 80 pixel name puts the folder at 3 + 80 + 10 = 93 and leaves
    // 107.
    box.rect.left += port.getStringWidth(text.text16()) + kFolderGap;
    const int32 room = box.rect.right - box.rect.left;
    if (room <= 0) return true;
    if (UScheme* scheme = activeScheme()) port.setFont(scheme->getFont(kFolderFont));
    const String folder = shortenToWidth(port, folderText(getEntry(row)), room);
    if (folder.length() > 0) port.drawString(folder.text16(), box, UDrawDevice::kLeft, 0);
    return true;
}

// The message carries no row, so the selection must be right before this is called; `cellClicked`
// sees to that.
void PPathListDef::postPerform() {
    if (!owner) return;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(static_cast<FObject*>(owner), new FMessage(kPerformMessage));
}

bool PPathListDef::cellClicked(UMatrixView* view, int32, int32 row, bool afterSelection) {
    // Only the call before the selection acts, so one double click does not post twice.
    if (afterSelection) return false;
    UController* ui = UController::instance();
    if (!ui || !ui->isDoubleClick()) return false;
    // The platform may tell a double click at its first press, before the view selected the row
    // (and a handled click selects nothing): the row double-clicked is the one that acts, never
    // the one selected before.
    if (view && getEntry(row)) view->selectRow(row, true);
    postPerform();
    return true;
}

bool PPathListDef::onKeyDown(const UKeyCode& key) {
    if (key.modifiers != 0 || (key.virtualKey != kReturnKey && key.virtualKey != kEnterKey)) return false;
    postPerform();
    return true;
}

void PPathListDef::updateColors() {
    setCellColorByName(kBackColor, "cwCommonMvBackColor");
    setCellColorByName(kForeColor, "cwCommonMvForeColor");
    setCellColorByName(kSelectColor, "cwResultMvSelectColor");
    setCellColorByName(kSelectTextColor, "cwCommonMvSelectTextColor");
    setCellColorByName(kSortedTextColor, "cwCommonMvSortedTextColor");
    setCellColorByName(kLineColor, "cwCommonMvLine1Color");
    setCellColorByName(kFocusColor, "cwResultMvFocusColor");
    // Shares its colour name with `kSelectColor`, so the two change together.
    setCellColorByName(kUnfocusedFocusColor, "cwResultMvSelectColor");
}

void PPathListDef::setMatrixView(UMatrixView* view) {
    UMatrixDef::setMatrixView(view);
    if (view) {
        // The height comes first because the scroll step is read back from it: a font size of 12
        // gives rows and vertical steps of 20. The row count is set before row 0 is selected, and
        // `fill` ensures that row exists.
        view->setRowHeight(font->getSize() + kRowPadding);
        view->setScrollSteps(0, view->getRowHeight());
        view->setRowCount(countEntries());
        view->selectRow(0, true);
        return;
    }
    // The owner is cleared before it is told, so a second unbinding tells nobody. No member is
    // used after the call, which lets the owner drop the definition while handling it.
    CmObject* told = owner;
    owner = nullptr;
    if (told) told->notify(this, kUnboundMessage);
}

void PPathListDef::attached(bool state) {
    UMatrixView* view = getMatrixView();
    // The focus is requested only when the client view does not have it already.
    if (state && view && !view->getClientView()->hasFocus())
        if (UDesktop* desktop = UDesktop::instance()) desktop->focusView(view->getClientView());
}
