// `POpenDocumentOptions`: the "open options" dialog of the start-up: the recent projects on the
// left, "Open Selection", "Open Other..." and "New Project" on the right and "Quit" (for the
// standalone application, else "Cancel") at the bottom. A chosen button leaves a "StartupAction"
// message in the caller's result slot: "Type" 1 with the selected recent "Path" ("Open
// Selection"), "Type" 1 without a path ("Open Other..."), "Type" 0 ("New Project", and "Open
// Selection" with nothing selected); "Quit"/"Cancel" leaves the slot null.
//
// The dialog's logic (entries, default button, sizes, reactions) lives here; its controls are
// added by the product's dialog views. Made, run modally and released by the application's
// showOpenOptions. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

#include <vector>

class FMessage;
class FNPath;
class GApplication;
class UKeyCode;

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

    // application: its recent documents fill the list, its kind chooses "Quit" or "Cancel";
    // result: where a chosen button's message goes (owned by the caller afterwards; may be null).
    POpenDocumentOptions(GApplication* application, FMessage** result);
    POpenDocumentOptions(const POpenDocumentOptions& other);
    ~POpenDocumentOptions() override;
    CmObject* clone() const override { return new POpenDocumentOptions(*this); }

    // "<product> Open Document Options".
    static String makeTitle(const ConstString& productName);

    // The recent entries in their order, and the text each shows: the name, or the full path
    // of every entry as soon as two entries have the same name.
    int32 countEntries() const { return static_cast<int32>(entries.size()); }
    const String& getEntryText(int32 index) const;
    bool showsFullPaths() const { return fullPaths; }
    // -1 selects nothing; an index out of range too.
    void selectEntry(int32 index);
    int32 getSelectedEntry() const { return selected; }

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

    GApplication* application;
    FMessage** result;
    std::vector<Entry> entries;
    int32 selected = -1;
    bool fullPaths = false;
};
