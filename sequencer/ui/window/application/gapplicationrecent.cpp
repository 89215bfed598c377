// The recent documents menus and the application preferences of `GApplication`.
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fpathtext.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/preferences/ipreferenceviews.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/gmaxundovalue.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <algorithm>
#include <string>

namespace {

// Filled in by `checkRecentDocument`, which puts the name of the missing file into the text with
// `withText`.
FTranslatedString missingRecentText = {GApplication::kMissingRecentText, nullptr};
FTranslatedString& kRemoveRecentText = FStandardTexts::kRemove;
TRANSLATED(kKeepRecentText, "Keep");
TRANSLATED(kKnobModeTitle, "Knob Mode");
TRANSLATED(kSliderModeTitle, "Slider Mode");
TRANSLATED(kShowTipsTitle, "Show Tips");
TRANSLATED(kDragDelayTitle, "Drag Delay");
TRANSLATED(kMaximumUndoTitle, "Maximum Undo Steps");
TRANSLATED(kUndoBranchesTitle, "Use Undo Branches");
TRANSLATED(kGeneralPage, "General");
TRANSLATED(kEditingPage, "Editing");
TRANSLATED(kControlsPage, "Controls");
TRANSLATED(kCircularText, "Circular");
TRANSLATED(kRelativeCircularText, "Relative Circular");
TRANSLATED(kLinearText, "Linear");
TRANSLATED(kJumpText, "Jump (Control)");
TRANSLATED(kTouchText, "Touch (Control)");
TRANSLATED(kRampText, "Ramp");
TRANSLATED(kRelativeText, "Relative");

// The menu flag that keeps the clean-up away from the recent documents menus and their place.
constexpr uint32 kRecentMenuFlag = UMenuItem::kMenuNoTidy;

// The tag is how the shared callback tells the settings apart: `registerPreferences` gives one to
// each row and `applicationPreferenceHandler` switches on it. A new preference needs a tag here, a
// row there and a case in the switch.
enum ApplicationPreferenceTag : int32 {
    kShowTipsTag = 1000,
    kMaximumUndoTag = 1001,
    kUndoBranchesTag = 1002,
    kKnobModeTag = 1003,
    kDragDelayTag = 1004,
    kSliderModeTag = 1005
};

// The list goes to the "Defaults" file at every change once that file was read, so that a program
// that never ends normally still leaves the paths it opened there.
void keepRecentDocuments() {
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (pool->isLoaded()) pool->save(false);
}

// The recent documents menu: the application rebuilds it with the list while it lives, and
// forgets it when it goes.
class GRecentDocumentsMenu : public UMenu {
public:
    FOBJECT_TYPE(GRecentDocumentsMenu, UMenu)

    explicit GRecentDocumentsMenu(const ConstString& title) : UMenu(title, kRecentMenuFlag) {}
    // `recentMenus` would otherwise keep a pointer to a deleted menu, and the next
    // `updateRecentDocumentsMenus(nullptr)` would call into it. The application may already be
    // gone at this point, hence the test.
    ~GRecentDocumentsMenu() override {
        if (GApplication* application = GApplication::instance()) application->forgetRecentMenu(this);
    }
};

// Moves one setting between the program and `value`: read true fills `value`, read false stores
// it. Returns false for an unknown tag and leaves `value` alone, which tells the callback to write
// nothing back.
bool applicationPreferenceHandler(bool read, int32 tag, int32& value) {
    switch (tag) {
    case kShowTipsTag: {
        UToolTipHandler* tips = UToolTipHandler::instance();
        // Without a tooltip handler the setting reads as on, and storing it does nothing.
        if (read)
            value = !tips || tips->isEnabled() ? 1 : 0;
        else if (tips)
            tips->setEnabled(value != 0);
        return true;
    }
    case kMaximumUndoTag:
        if (read)
            value = static_cast<int32>(GApplication::getUndoPreference(GApplication::kMaximumUndo));
        else
            GApplication::setUndoPreference(GApplication::kMaximumUndo, value);
        return true;
    case kUndoBranchesTag:
        if (read)
            value = GActionProcessor::isBranchingEnabled() ? 1 : 0;
        else
            GActionProcessor::setBranchingEnabled(value > 0);
        return true;
    case kKnobModeTag:
        if (read) {
            value = GApplication::knobMode;
        } else {
            // The range matches the three knob titles, 0 to 2. Clamping comes before the narrowing
            // cast, so 65537 ends as 2; cast first, it would wrap to 1.
            GApplication::knobMode = static_cast<int16>(std::clamp(value, 0, 2));
            // The mode is kept even when no application exists; an existing one is told the
            // clamped number, not the one passed in.
            if (GApplication* application = GApplication::instance())
                application->knobModeChanged(GApplication::knobMode);
        }
        return true;
    case kDragDelayTag: {
        // Without a controller the delay reads as 0 and a new one is dropped.
        UController* controller = UController::instance();
        if (read)
            value = controller ? controller->getDragDelay() : 0;
        else if (controller)
            controller->setDragDelay(value);
        return true;
    }
    // Four slider titles, so 0 to 3. Unlike the knob mode, a change is not announced to the
    // application.
    case kSliderModeTag:
        if (read)
            value = GApplication::sliderMode;
        else
            GApplication::sliderMode = static_cast<int16>(std::clamp(value, 0, 3));
        return true;
    default:
        return false;
    }
}

// The preferences' change callback: apply false reads the program's setting into value.
void applicationPreferenceCallback(UValue* value, bool apply) {
    // Starts from the number the value holds, which is what gets stored when applying. Only a read
    // writes back, so a number clamped while applying stays as it was in `value`.
    int32 state = value->getValue();
    if (applicationPreferenceHandler(!apply, value->getTag(), state) && !apply) value->setValue(state);
}

// The order of the titles is part of the setting: the value's number is used directly as the mode,
// so moving a title changes what a stored number selects. The texts are looked up once, when the
// list is built.
UStringListValue* choicesOf(std::initializer_list<FTranslatedString*> titles) {
    auto* list = new UStringListValue;
    for (FTranslatedString* title : titles) list->append(FTranslatedString::get(*title));
    return list;
}

// The page's folders, then the title: a null-ended path.
struct PagePath {
    // Room for two folders, the title and the closing null. The pointers are borrowed, so the
    // texts must outlive the path.
    const char16* elements[4];
};

// With untranslated texts, Editing, Controls and Knob Mode give {"Editing", "Controls", "Knob
// Mode", null}; without a second folder, General and Show Tips give {"General", "Show Tips", null,
// null}.
PagePath pagePath(FTranslatedString& first, FTranslatedString* second, const char16* title) {
    PagePath path = {{FTranslatedString::get(first), nullptr, nullptr, nullptr}};
    int32 next = 1;
    if (second) path.elements[next++] = FTranslatedString::get(*second);
    path.elements[next] = title;
    return path;
}

} // namespace

// Both modes are static, so the preference callback can read and set them without an application.
// The starting numbers pair with the titles Linear (2) and Jump (0).
int16 GApplication::knobMode = 2;
int16 GApplication::sliderMode = 0;

GRecentDocumentPaths* GApplication::getRecentDocuments() {
    return GRecentDocumentPaths::instance();
}

int32 GApplication::getMaxRecentDocuments() {
    GRecentDocumentPaths* list = getRecentDocuments();
    return list ? list->getMaximum() : GRecentDocumentPaths::kDefaultMaximum;
}

// Returns true in every case, also for a null path, so the result does not say whether the list
// changed. Menus and stored list are refreshed only when `add` reports success.
bool GApplication::addRecentDocument(const FNPath* path) {
    GRecentDocumentPaths* list = getRecentDocuments();
    if (path && list && list->add(path)) {
        updateRecentDocumentsMenus(nullptr);
        keepRecentDocuments();
    }
    return true;
}

UMenu* GApplication::createRecentDocumentsMenu(const char16* title) {
    auto* menu = new GRecentDocumentsMenu(String(title ? title : u""));
    // No reference is taken here; the menu's destructor removes the entry through
    // `forgetRecentMenu`.
    recentMenus.push_back(menu);
    UMenu* file = getApplicationMode() == 0 ? getFileMenu() : nullptr;
    if (!file) {
        // Each window has its own menu bar: the caller places the menu.
        updateRecentDocumentsMenus(menu);
        return menu;
    }
    // The File menu ends with a separator, the recent menu, a separator and Quit.
    const int32 quit = file->indexOf(file->findItemByTag(kQuitTag));
    auto separator = [] { return new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr); };
    // A separator is passed on with just the reference it was created with. The menu gets one more
    // because it goes into the File menu and is also returned to the caller.
    menu->addRef();
    // Both insertions use the same index, so the second pushes the first down. With a separator at
    // 5 and Quit at 6, the menu goes in at 5, then the new separator at 5, giving separator 5,
    // menu 6, old separator 7, Quit 8. Without an item before Quit to insert at, both are
    // appended, and there the separator has to go first.
    if (quit > 0) {
        file->insertItem(menu, quit - 1);
        file->insertItem(separator(), quit - 1);
    } else {
        file->insertItem(separator(), -1);
        file->insertItem(menu, -1);
    }
    updateRecentDocumentsMenus(menu);
    return menu;
}

// Runs from the menu's destructor, so the pointer may only be compared here, not used. A menu that
// is not in the list changes nothing.
void GApplication::forgetRecentMenu(UMenu* menu) {
    recentMenus.erase(std::remove(recentMenus.begin(), recentMenus.end(), menu), recentMenus.end());
}

String GApplication::recentMenuTitle(int32 index, const FNPath& path) {
    String full = displayTextOf(path);
    // Keeps the beginning and the end of a long path and drops the middle, so the folder root and
    // the file name both stay readable. With a half of 20, a path of 100 characters would keep 0
    // to 19 and 80 to 99, joined by three dots.
    if (full.length() > kMaxRecentTitleLength) {
        String head;
        String tail;
        full.extract(head, 0, kRecentTitleHalf);
        full.extract(tail, static_cast<uint32>(full.length() - kRecentTitleHalf), kRecentTitleHalf);
        full = head;
        full.append(u"...");
        full.append(tail);
    }
    String title;
    // Entries count from 1 for the user, so index 0 starts with "1 ". The path is appended rather
    // than formatted, so a percent sign in a file name is not taken for a format code.
    title.printf(u"%d ", index + 1);
    title.append(full);
    return title;
}

// Null rebuilds every registered menu by calling this method again for each. `recentMenus` must
// therefore hold no null pointer, which would start the same loop again without end.
void GApplication::updateRecentDocumentsMenus(UMenu* menu) {
    if (!menu) {
        for (UMenu* each : recentMenus) updateRecentDocumentsMenus(each);
        return;
    }
    menu->removeAllItems();
    GRecentDocumentPaths* list = getRecentDocuments();
    const int32 shown = list ? std::min(list->count(), kMaxRecentMenuEntries) : 0;
    // Each item is given its position in the list and the list itself. A null entry is skipped
    // without renumbering, so the shown number still matches the position.
    for (int32 i = 0; i < shown; ++i)
        if (FNPath* path = list->at(i)) menu->addItem(recentMenuTitle(i, *path), i, list);
    // A menu left without entries is greyed out instead of opening empty.
    menu->setEnabled(menu->countItems() > 0);
}

// True only when the file exists, so the caller may go on to open it. Otherwise the result is
// false whatever the user answers, and the question appears only for a path that is in the list.
bool GApplication::checkRecentDocument(FNPath* path) {
    if (!path) return false;
    FNFileSystem* files = FNFileSystem::instance();
    if (files && files->fileExists(path)) return true;
    GRecentDocumentPaths* list = getRecentDocuments();
    bool listed = false;
    // Compares by content, since the caller's path object need not be the one the list holds.
    for (int32 i = 0; list && i < list->count() && !listed; ++i) listed = list->at(i)->isEqual(path);
    if (!listed) return false;
    const String question = withText(FTranslatedString::get(missingRecentText), path->getName());
    const int32 answer = UAlertController::alert(question.text16(), UAlertController::kQuestion,
                                                 FTranslatedString::get(kRemoveRecentText),
                                                 FTranslatedString::get(kKeepRecentText));
    // Answer 1 belongs to the Remove text, the first of the two. `path` is not used after the
    // removal.
    if (answer == 1 && list->remove(path)) {
        updateRecentDocumentsMenus(nullptr);
        keepRecentDocuments();
    }
    return false;
}

// Does nothing here; the preference handler calls it after each knob mode change.
void GApplication::knobModeChanged(int32) {}

void GApplication::openPreferences() {
    if (GPreferenceManager* manager = GPreferenceManager::instance()) manager->showEditor(nullptr);
}

bool GApplication::opensPreferences() const {
    return IPreferenceViews::instance() != nullptr;
}

// `flags` is a bit mask that picks the rows to add. Repeated calls with overlapping flags are
// fine, since a preference already found under its path is skipped.
void GApplication::registerPreferences(int32 flags) {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return;
    struct Row {
        int32 flag;
        FTranslatedString& title;
        int32 kind;
        int32 tag;
        const char8* key;
        const char8* sortKey;
        FTranslatedString& page;
        FTranslatedString* subPage;
    };
    // The keys are plain, untranslated texts, so they stay the same when the titles change with
    // the language. `kMaximumUndo` is also the name the handler passes to `getUndoPreference`, so
    // both must stay in step.
    const Row rows[] = {
        {kKnobModePreference, kKnobModeTitle, GPreferenceValue::kOptionMenu, kKnobModeTag, "Knob Mode",
         "z Controls", kEditingPage, &kControlsPage},
        {kSliderModePreference, kSliderModeTitle, GPreferenceValue::kOptionMenu, kSliderModeTag,
         "Slider Mode", "z Controls", kEditingPage, &kControlsPage},
        {kShowTipsPreference, kShowTipsTitle, GPreferenceValue::kCheckBox, kShowTipsTag, "Show Tips", "edit",
         kGeneralPage, nullptr},
        {kDragDelayPreference, kDragDelayTitle, GPreferenceValue::kValueBox, kDragDelayTag, "Drag Delay",
         "edit", kEditingPage, nullptr},
        {kMaximumUndoPreference, kMaximumUndoTitle, GPreferenceValue::kValueBox, kMaximumUndoTag,
         kMaximumUndo, "edit undo", kGeneralPage, nullptr},
        {kUndoBranchesPreference, kUndoBranchesTitle, GPreferenceValue::kCheckBox, kUndoBranchesTag,
         kUndoBranches, "edit undo", kGeneralPage, nullptr},
    };
    for (const Row& row : rows) {
        if (!(flags & row.flag)) continue;
        const char16* title = FTranslatedString::get(row.title);
        PagePath path = pagePath(row.page, row.subPage, title);
        if (manager->findPreference(path.elements)) continue;
        // Stays null for the two check boxes, which need no range or choices. The undo limit takes
        // a `GMaxUndoValue`, whose top number `kUnlimitedUndo` is shown as a text.
        UValue* value = nullptr;
        if (row.tag == kKnobModeTag)
            value = choicesOf({&kCircularText, &kRelativeCircularText, &kLinearText});
        else if (row.tag == kSliderModeTag)
            value = choicesOf({&kJumpText, &kTouchText, &kRampText, &kRelativeText});
        else if (row.tag == kDragDelayTag)
            value = new UIntValue(0, 500);
        else if (row.tag == kMaximumUndoTag)
            value = new GMaxUndoValue(1, kUnlimitedUndo);
        auto* preference =
            new GPreferenceValue(row.kind, title, &applicationPreferenceCallback, row.tag, value);
        preference->setSettingsKey(kPreferenceGroup, row.key);
        if (row.tag == kDragDelayTag) preference->setUnit(u"ms");
        // The folder path alone: the title ends the lookup path only.
        path.elements[row.subPage ? 2 : 1] = nullptr;
        // For the knob mode the path is now {"Editing", "Controls", null}, for the drag delay
        // {"Editing", null}.
        manager->addPreference(preference, path.elements, row.sortKey);
    }
}
