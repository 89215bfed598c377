#include "sequencer/app/project/popendocumentoptions.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <memory>

namespace {

URect dialogFrame() {
    URect frame;
    frame.rect = FRect{0, 0, POpenDocumentOptions::kWidth, POpenDocumentOptions::kHeight};
    return frame;
}

String titleFor(GApplication* application) {
    return POpenDocumentOptions::makeTitle(application ? application->getName() : String());
}

} // namespace

String POpenDocumentOptions::makeTitle(const ConstString& productName) {
    String title(productName);
    title.append(u" Open Document Options");
    return title;
}

POpenDocumentOptions::POpenDocumentOptions(GApplication* application, FMessage** result)
    : UModalDialog(dialogFrame(), kWindowFlags, titleFor(application).text16()), application(application),
      result(result) {
    if (result) *result = nullptr;
    if (!application) return;
    GRecentDocumentPaths* recent = GApplication::getRecentDocuments();
    for (int32 i = 0; recent && i < recent->count(); ++i) {
        FNPath* path = recent->at(i);
        if (!path) continue;
        entries.push_back({new FNPath(*path), String(path->getName())});
    }
    for (size_t i = 0; i < entries.size() && !fullPaths; ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i].text.compare(entries[j].text) == 0) {
                fullPaths = true;
                break;
            }
    if (fullPaths)
        for (Entry& entry : entries) entry.path->getFullPath(entry.text);
}

POpenDocumentOptions::POpenDocumentOptions(const POpenDocumentOptions& other)
    : UModalDialog(other), application(other.application), result(other.result), selected(other.selected),
      fullPaths(other.fullPaths) {
    for (const Entry& entry : other.entries) entries.push_back({new FNPath(*entry.path), entry.text});
}

POpenDocumentOptions::~POpenDocumentOptions() {
    for (Entry& entry : entries) entry.path->release();
}

const String& POpenDocumentOptions::getEntryText(int32 index) const {
    static const String none;
    if (index < 0 || index >= countEntries()) return none;
    return entries[static_cast<size_t>(index)].text;
}

void POpenDocumentOptions::selectEntry(int32 index) {
    selected = index >= 0 && index < countEntries() ? index : -1;
}

const char16* POpenDocumentOptions::getLastButtonTitle() const {
    return application && application->getApplicationMode() == 1 ? u"Quit" : u"Cancel";
}

int32 POpenDocumentOptions::buttonWidth(int32 minButton, int32 openSelectionWidth, int32 openOtherWidth,
                                        int32 newProjectWidth) {
    return std::max({minButton, openSelectionWidth + kButtonPadding, openOtherWidth + kButtonPadding,
                     newProjectWidth + kButtonPadding});
}

POpenDocumentOptions::SizeLimits POpenDocumentOptions::getSizeLimits(int32 b, int32 c, int32 rowHeight,
                                                                     int32 w) const {
    SizeLimits limits{};
    limits.minWidth = w + 3 * b + 120;
    limits.minHeight = kMinHeight;
    limits.maxWidth = fullPaths ? kMaxWidthFullPaths : kMaxWidthNames;
    limits.maxHeight = 3 * b + rowHeight * (countEntries() + 1) + c;
    return limits;
}

bool POpenDocumentOptions::onButton(int32 tag) {
    FMessage* message = nullptr;
    switch (tag) {
    case kOpenSelectionTag:
        message = new FMessage("StartupAction");
        if (selected >= 0) {
            message->setInt("Type", 1);
            message->setObject("Path", new FNPath(*entries[static_cast<size_t>(selected)].path), 1);
        } else {
            message->setInt("Type", 0);
        }
        break;
    case kNewProjectTag:
        message = new FMessage("StartupAction");
        message->setInt("Type", 0);
        break;
    case kOpenOtherTag:
        message = new FMessage("StartupAction");
        message->setInt("Type", 1);
        break;
    case kQuitTag:
        break;
    default:
        return false;
    }
    if (result) {
        if (*result) (*result)->release();
        *result = message;
    } else if (message) {
        message->release();
    }
    closeDialog();
    return true;
}

bool POpenDocumentOptions::onKeyDown(const UKeyCode& key) {
    const bool ctrlQ =
        (key.character == u'q' || key.character == u'Q') && (key.modifiers & UKeyCode::kControl);
    if (ctrlQ && application && application->getApplicationMode() == 1) {
        if (UController* controller = UController::instance()) controller->quit();
        closeDialog();
        return true;
    }
    return UModalDialog::onKeyDown(key);
}

void POpenDocumentOptions::closeDialog() {
    // Only an open dialog closes: closing ends with the window's release, which belongs to the
    // window system once the dialog was opened.
    if (getPlatformWindow()) close();
}
