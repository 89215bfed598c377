#include "sequencer/app/project/popendocumentoptions.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

URect dialogFrame() {
    URect frame;
    frame.rect = FRect{0, 0, POpenDocumentOptions::kWidth, POpenDocumentOptions::kHeight};
    return frame;
}

String titleFor(GApplication* application) {
    return POpenDocumentOptions::makeTitle(application ? application->getName() : String());
}

constexpr const char16* kOpenSelectionTitle = u"Open Selection";
constexpr const char16* kOpenOtherTitle = u"Open Other...";
constexpr const char16* kNewProjectTitle = u"New Project";
// The scheme's list row height (metric 7).
constexpr const char8* kListRowHeightMetric = "listrowheight";

// One row at a time, chosen by a plain click; scrolling when the entries outgrow the list.
constexpr UMatrixView::StyleBits kRecentListStyle = UMatrixView::kMatrixVScroll | UMatrixView::kMatrixSelect |
                                                    UMatrixView::kMatrixExclusive |
                                                    UMatrixView::kMatrixClickSelect;

URect rectOf(int32 left, int32 top, int32 right, int32 bottom) {
    URect rect;
    rect.rect = FRect{left, top, right, bottom};
    return rect;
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
    // The full path as the user knows it: the platform's form of the path.
    if (fullPaths)
        for (Entry& entry : entries) {
            std::string native;
            if (FNFileSystem::toNativePath(entry.path, native))
                entry.text.fromUTF8(native.c_str());
            else
                entry.path->getFullPath(entry.text);
        }
    buildViews();
}

void POpenDocumentOptions::buildViews() {
    UScheme* scheme = getScheme();
    if (!scheme) return;
    const int32 b = scheme->getMetric(UScheme::kMargin);
    const int32 c = scheme->getMetric(UScheme::kButtonHeight);
    const int32 rowIndex = UScheme::getMetricIndex(kListRowHeightMetric);
    const int32 rowHeight = rowIndex >= 0 ? scheme->getMetric(rowIndex) : 0;
    const int32 minButton = scheme->getMetric(UScheme::kButtonWidth);
    // The buttons' titles as they are shown, measured in the font they are drawn in.
    FTranslator* translator = FTranslator::instance();
    const auto shown = [translator](const char16* title) { return translator->translate(title); };
    UScheme* dialogScheme = UScheme::getDialogScheme();
    const UFont& font = (dialogScheme ? dialogScheme : scheme)->getFont(UScheme::kLabelFont);
    const int32 w = buttonWidth(minButton, font.getStringWidth(shown(kOpenSelectionTitle)),
                                font.getStringWidth(shown(kOpenOtherTitle)),
                                font.getStringWidth(shown(kNewProjectTitle)));

    recentList = new UStringList(rectOf(b, b, kWidth - w - 2 * b, kHeight - 2 * b - c), kRecentListStyle);
    recentList->setAttach(kListAttach);
    for (const Entry& entry : entries) recentList->addString(entry.text.text16());
    if (!addSubView(recentList)) {
        recentList->release();
        recentList = nullptr;
    }

    // The rectangle (b, b, w, c) moved to the top left (kWidth - w - b, b), one row per button.
    const int32 buttonWidthShown = w - b;
    const int32 buttonHeightShown = c - b;
    const int32 left = kWidth - w - b;
    int32 top = b;
    const struct {
        int32 tag;
        const char16* title;
    } buttons[] = {{kOpenSelectionTag, kOpenSelectionTitle},
                   {kOpenOtherTag, kOpenOtherTitle},
                   {kNewProjectTag, kNewProjectTitle}};
    for (const auto& button : buttons) {
        addButton(rectOf(left, top, left + buttonWidthShown, top + buttonHeightShown), button.tag,
                  button.title);
        if (UControl* made = findControlByTag(this, button.tag)) made->setAttach(kButtonAttach);
        top += b + c;
    }
    if (entries.empty())
        if (UValue* open = findButtonValue(kOpenSelectionTag)) {
            // Disabling announces a change of the value, which is no press.
            building = true;
            open->plugSetEnabled(false);
            building = false;
        }
    setDefaultButton(findControlByTag(this, getDefaultButtonTag()));

    addHelpButton(kHelpId);

    const int32 lastTop = kHeight - c - b;
    addButton(rectOf(left, lastTop, left + buttonWidthShown, lastTop + buttonHeightShown), kQuitTag,
              getLastButtonTitle());
    if (UControl* made = findControlByTag(this, kQuitTag)) made->setAttach(kLastButtonAttach);

    const SizeLimits limits = getSizeLimits(b, c, rowHeight, w);
    setSizeLimits(rectOf(limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight));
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
    if (recentList) recentList->setSelection(selected);
}

int32 POpenDocumentOptions::getSelectedEntry() const {
    if (!recentList) return selected;
    const int32 row = recentList->getSelection();
    return row >= 0 && row < countEntries() ? row : -1;
}

void POpenDocumentOptions::notify(CmObject* sender, int32 message) {
    if (building || answered) return;
    if (message == UValue::kChanged && sender && sender->isTypeOf("UValue")) {
        auto* value = static_cast<UValue*>(sender);
        const int32 tag = value->getTag();
        if (findButtonValue(tag) == value) {
            onButton(tag);
            return;
        }
    }
    UModalDialog::notify(sender, message);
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
    case kOpenSelectionTag: {
        message = new FMessage("StartupAction");
        const int32 chosen = getSelectedEntry();
        if (chosen >= 0) {
            message->setInt("Type", 1);
            message->setObject("Path", new FNPath(*entries[static_cast<size_t>(chosen)].path), 1);
        } else {
            message->setInt("Type", 0);
        }
        break;
    }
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
    answered = true;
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
