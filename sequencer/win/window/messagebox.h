// The message box of the platform layer: `MessageBoxW` shows our own small modal box, drawn with
// the scheme, with the text, the caption and the buttons its style names; Enter presses the
// default button and Escape the Cancel button where there is one. `showNativeMessageBox` is
// the common file dialog's question: a topmost box modal to all of the program's windows, with
// the application's title as caption, answered as 0 (OK, Yes), 1 (Cancel and anything else),
// 2 (Retry) or 3 (No).
//
// The box runs inside a `ModalWindowScope`, which picks its owner and disables the program's other
// top-level windows while it is up.
//
// `UMessageBox` is the box window itself. Until the platform's own dialogs exist, tests answer
// boxes through a hook instead of running one. UI thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/win/draw/core/win32types.h"

#include <vector>

// The parts of a MessageBoxW style.
inline constexpr win32::UINT kMessageBoxTypeMask = 0xF;
inline constexpr win32::UINT kMessageBoxIconMask = 0xF0;
inline constexpr win32::UINT kMessageBoxDefaultMask = 0xF00;

class UMessageBox : public UModalDialog {
public:
    FOBJECT_TYPE(UMessageBox, UModalDialog)

    struct Button {
        int32 id;     // IDOK, IDCANCEL, ...
        String label; // translated
        FRect rect;   // in client coordinates
    };

    // Sized to the text and the buttons; topmost with MB_TOPMOST.
    UMessageBox(const char16* text, const char16* caption, win32::UINT style);

    CmObject* clone() const override { return nullptr; }

    // The button pressed; before that (and when the box is closed otherwise) the Cancel button's
    // id, IDOK for a box with OK alone, else 0.
    int32 getResult() const { return result; }
    const std::vector<Button>& getButtons() const { return buttons; }
    int32 getDefaultButton() const { return defaultButton; }
    // IDCANCEL when the box has a Cancel button, else 0.
    int32 getCancelId() const { return cancelId; }
    const String& getText() const { return text; }
    // Where the icon the style names is drawn, left of the text; empty for a box without icon.
    const FRect& getIconRect() const { return iconRect; }
    // The area the text lines are drawn in.
    const FRect& getTextRect() const { return textRect; }
    win32::UINT getBoxStyle() const { return boxStyle; }

    // Records the answer and, when the box is open, asks it to close (posted).
    void choose(int32 id);

    // Enter: the default button; Escape: Cancel where there is one, OK in a box with OK alone;
    // Left and Right move the default button.
    bool onKeyDown(const UKeyCode& key) override;
    // A press on a button chooses it.
    bool onMouseDown(const UPoint& where) override;
    bool drawFrame(const URect& update) override;

private:
    void layout();

    String text;
    win32::UINT boxStyle;
    std::vector<Button> buttons;
    FRect iconRect;
    FRect textRect;
    int32 defaultButton = 0;
    int32 cancelId = 0;
    int32 result = 0;
};

// Answers a box instead of showing one.
using MessageBoxHook = int32 (*)(win32::HWND owner, const char16* text, const char16* caption,
                                 win32::UINT style);
// Installs hook (null: boxes are shown again); answers the one it replaces.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// The id of the button pressed (IDOK, IDCANCEL, ...); 0 when no box could be shown.
int32 MessageBoxW(win32::HWND owner, const char16* text, const char16* caption, win32::UINT style);

// icon 0 warning, 1 question, 2 information, other none; buttons 0 OK, 1 OK and Cancel, 2 Retry
// and Cancel, 3 Yes and No, 4 Yes, No and Cancel, other OK.
int32 showNativeMessageBox(const char16* text, int32 icon, int32 buttons);
