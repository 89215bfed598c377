// `UBmpTextButton`: a push button drawn from a three-slice skin film strip (frames 0 normal,
// 1 pressed, 2 mouse over, plus 3 while focused or the default button; a plain face without a
// strip) with its title centred on it, written with the skin bitmap font of its look (pressed,
// mouse over, normal, disabled: `USkinFontSet`) one pixel below the top, or with its plain font.
// In a Japanese, Chinese or Korean interface a button with a shortcut shows "<title> (<letter>)". A click
// released inside, Return or Enter sets the value to its maximum as a user edit. An optional shortcut key is
// underlined under its first letter in the title (either case) and named in the tooltip. The button grows to
// its title by its attach flags and is never made narrower. It ignores the wheel.
//
// Main thread only; the mouse loop is modal and keeps the controller's events running.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ubitmaptextswitch.h"
#include "sequencer/ui/views/ucontrol.h"

class UFilmStrip;
class UFont;

class UBmpTextButton : public UControl {
public:
    CMOBJECT_CLASS(UBmpTextButton, UControl)

    enum StateFlags : int32 { kOn = 0x1, kPressedState = 0x2, kMouseOver = 0x4, kDefaultLook = 0x10 };
    // The slices of a face frame kept at their own width at each end.
    static constexpr int32 kSliceWidth = 16;
    // What sizeToContent adds to the title's width.
    static constexpr int32 kTitleMargin = 40;
    // Frames of the strip added while focused or drawn as the default button.
    static constexpr int32 kFocusFrames = 3;

    // An empty size takes the scheme's button width and height. bitmap: a reference is taken (may
    // be null: a plain face).
    UBmpTextButton(const URect& size, const char16* title, UValue* value, uint32 style, UFilmStrip* bitmap);
    UBmpTextButton(const UBmpTextButton& other);
    UBmpTextButton& operator=(const UBmpTextButton&) = delete;
    ~UBmpTextButton() override;

    CmObject* clone() const override { return new UBmpTextButton(*this); }

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint&) override { return true; }
    bool onMouseMove(const UPoint&) override { return true; }
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    // "Wheel" is not handled; every other message as every control.
    int32 handleMessage(FMessage* message) override;
    // Sets the title and sizes the button to it.
    void setName(const char16* text) override;
    void attached(UView* parent) override;
    // Grows to the title's width plus 40: attached only left, the right edge moves; only right,
    // the left edge; else both, keeping the centre. The margins are not used.
    void sizeToContent(int32 marginX, int32 marginY) override;
    void setDefault(int32 on) override;
    bool isDefault() const override { return (state & kDefaultLook) != 0; }
    bool canBeDefault(bool) const override { return true; }

    // Stores the key and puts the underline under the first occurrence of its character in the
    // title; the tooltip becomes "<tooltip or title> (<key>)". A key without character removes it.
    void setShortcut(const UKeyCode& key);
    // False without a shortcut.
    bool getShortcut(UKeyCode& out) const;
    // The plain font the title is drawn in (a copy).
    void setFont(const UFont& font);
    // The skin fonts of the looks (not owned); a look without one uses the plain font.
    void setFontSet(const USkinFontSet& fonts);
    const USkinFontSet& getFontSet() const { return fontSet; }
    // The skin font of the look now: pressed, mouse over, enabled (normal), else disabled.
    UBitmapFont* getStateFont() const;
    // The text shown: the title, or "<title> (<shortcut letter>)" in a Japanese, Chinese or
    // Korean interface when the button has a shortcut.
    String getShownText() const;

    int32 getState() const { return state; }
    const FRect& getUnderline() const { return underline; }

private:
    const UFont& plainFont() const;
    bool inClient(const UPoint& where) const;

    UFont* font = nullptr;
    USkinFontSet fontSet;
    UFilmStrip* bitmap = nullptr;
    int32 state = 0;
    UKeyCode shortcut;
    FRect underline;
};
