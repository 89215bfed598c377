// `POpenDocumentOptions`: the "open options" dialog of the start-up: the recent projects on the
// left, "Open Selection", "Open Other..." and "New Project" on the right and "Quit" (for the
// standalone application, else "Cancel") at the bottom. A chosen button leaves a "StartupAction"
// message in the caller's result slot: "Type" 1 with the selected recent "Path" ("Open
// Selection"), "Type" 1 without a path ("Open Other..."), "Type" 0 ("New Project", and "Open
// Selection" with nothing selected); "Quit"/"Cancel" leaves the slot null.
//
// Laid out from the dialog's scheme (margin b, button height c, list row height, button width):
// the recent list (`UStringList`, following all four edges) at the left, the three buttons
// (following the top right corner) at the right, each as wide as the widest title + 20, the
// last button at the bottom right and the Help button ("open options", once the online help
// exists) at the bottom left. Return presses the default button: "Open Selection", or with an
// empty list "New Project" ("Open Selection" is disabled then). The size limits let the dialog
// grow to show every entry, up to 800 wide with full paths (else 500). Without a scheme the
// dialog has no controls (its logic still answers).
//
// Made, run modally and released by the application's showOpenOptions. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

#include <vector>

class FMessage;
class FNPath;
class GApplication;
class UKeyCode;
class UStringList;

class POpenDocumentOptions : public UModalDialog {
public:
    FOBJECT_TYPE(POpenDocumentOptions, UModalDialog)

    // Button tags.
    enum Tag : int32 { kOpenSelectionTag = 1, kNewProjectTag = 100, kOpenOtherTag = 101, kQuitTag = -1 };

    static constexpr int32 kWidth = 400;
    static constexpr int32 kHeight = 200;
    static constexpr uint32 kWindowFlags = 0x3001;
    // The widths the dialog may grow to: with full paths shown, and with names only.
    static constexpr int32 kMaxWidthFullPaths = 800;
    static constexpr int32 kMaxWidthNames = 500;
    static constexpr int32 kMinHeight = 150;
    static constexpr int32 kButtonPadding = 20;
    // The help id of its Help button.
    static constexpr const char8* kHelpId = "open options";
    // The attach flags of the list, the three buttons and the last button.
    static constexpr uint32 kListAttach = 0xF00;       // all edges
    static constexpr uint32 kButtonAttach = 0x600;     // top and right
    static constexpr uint32 kLastButtonAttach = 0xC00; // right and bottom

    // application: its recent documents fill the list, its kind chooses "Quit" or "Cancel";
    // result: where a chosen button's message goes (owned by the caller afterwards; may be null).
    POpenDocumentOptions(GApplication* application, FMessage** result);
    POpenDocumentOptions(const POpenDocumentOptions& other);
    ~POpenDocumentOptions() override;
    CmObject* clone() const override { return new POpenDocumentOptions(*this); }

    // "<product> Open Document Options".
    static String makeTitle(const ConstString& productName);

    // The recent entries in their order, and the text each shows: the name, or the full path
    // (in the platform's form) of every entry as soon as two entries have the same name.
    int32 countEntries() const { return static_cast<int32>(entries.size()); }
    const String& getEntryText(int32 index) const;
    bool showsFullPaths() const { return fullPaths; }
    // -1 selects nothing; an index out of range too. The list's selection is the dialog's.
    void selectEntry(int32 index);
    int32 getSelectedEntry() const;
    // The list view; null without a scheme.
    UStringList* getRecentList() const { return recentList; }

    // "Open Selection" is disabled and "New Project" the default button while the list is empty.
    bool isOpenSelectionEnabled() const { return !entries.empty(); }
    int32 getDefaultButtonTag() const { return entries.empty() ? kNewProjectTag : kOpenSelectionTag; }
    // "Quit" for the standalone application (kind 1), else "Cancel".
    const char16* getLastButtonTitle() const;

    // The button width: the largest of minButton and each title width + 20.
    static int32 buttonWidth(int32 minButton, int32 openSelectionWidth, int32 openOtherWidth,
                             int32 newProjectWidth);
    // Size limits for the scheme metrics b (border), c (button height), rowHeight and the
    // button width w.
    struct SizeLimits {
        int32 minWidth;
        int32 minHeight;
        int32 maxWidth;
        int32 maxHeight;
    };
    SizeLimits getSizeLimits(int32 b, int32 c, int32 rowHeight, int32 w) const;
    // The window's limits as set (minimum width and height, maximum width and height).
    using UModalDialog::getSizeLimits;

    // The buttons' presses reach onButton.
    void notify(CmObject* sender, int32 message) override;
    // A button's reaction: true for the four tags (the result is set and the dialog closes),
    // false for any other tag (the dialog stays open).
    bool onButton(int32 tag);
    // Ctrl+Q quits the program and closes the dialog for the standalone application; other keys
    // go to the dialog.
    bool onKeyDown(const UKeyCode& key) override;

private:
    struct Entry {
        FNPath* path; // own copy
        String text;
    };
    void closeDialog();
    // The list, the buttons, the help button and the size limits.
    void buildViews();

    GApplication* application;
    FMessage** result;
    std::vector<Entry> entries;
    UStringList* recentList = nullptr;
    int32 selected = -1;
    bool fullPaths = false;
    bool building = false;
    // A button was handled: the presses after it change nothing.
    bool answered = false;
};
