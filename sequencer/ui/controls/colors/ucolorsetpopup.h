// `UColorSetPopup`: an option popup whose value is an index into a named colour set
// (`UColorSet`): it shows that colour (or its own colour for index -1) and opens a strip of the
// set's swatches right below itself to choose from. `UColorSwatchStrip` is that strip, and
// `runColorSetPopup` runs it on its own at a screen point (the event colour menus do).
//
// Style bits of the popup above the option menu's: kMarker draws a small triangle in a colour
// that stands out, kHideInactive draws nothing while the value is disabled, kNoOwnColor draws
// nothing for index -1, kNoPopup never opens the strip, kWheelWithModifier and
// kPressWithModifier take the wheel and the press only while a modifier key is held.
//
// The popup holds a reference on its set. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/controls/menus/uoptionpopup.h"
#include "sequencer/ui/graphics/colors/ucolor.h"

struct FTranslatedString;

class UColorSet;

class UColorSetPopup : public UOptionPopup {
public:
    CMOBJECT_CLASS(UColorSetPopup, UOptionPopup)

    // "Default Color", the name of the first entry; translated on first use.
    static FTranslatedString kDefaultColorText;

    enum Style : uint32 {
        kNoOwnColor = 0x2000000,
        kHideInactive = 0x4000000,
        kNoPopup = 0x8000000,
        kMarker = 0x10000000,
        kWheelWithModifier = 0x40000000,
        kPressWithModifier = 0x80000000,
    };
    // The option menu bits every colour set popup has.
    static constexpr uint32 kPopupBits = 0x80200;
    static constexpr int32 kCellWidth = 22;
    static constexpr int32 kMinCellHeight = 20;
    static constexpr int32 kMaxCellHeight = 60;

    UColorSetPopup();
    UColorSetPopup(UColorSet* set, const URect& size, uint32 style, UValue* value);
    UColorSetPopup(const UColorSetPopup& other);
    UColorSetPopup& operator=(const UColorSetPopup&) = delete;
    ~UColorSetPopup() override;
    CmObject* clone() const override { return new UColorSetPopup(*this); }

    // The index getColor answers for; resets the own colour to palette colour 7.
    void setIndex(int32 index);
    int32 getIndex() const { return index; }
    // Index -1 with that colour.
    void setOwnColor(const UColor& colour);
    // The own colour for index -1, else the set's colour at the index.
    UColor getColor() const;
    UColorSet* getColorSet() const { return colorSet; }

    bool draw(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    int32 handleMessage(FMessage* message) override;
    // Opens the strip below the popup; a choice sets the value (as an edit).
    bool openPopup() override;

    // The colour shown for a value: the own colour for -1, else the set's.
    UColor colorOfValue(int32 value) const;

private:
    UColorSet* colorSet = nullptr;
    int32 index = -1;
    UColor ownColor{7};
};

// The strip: entry 0 is a first colour ("Default Color"), entry i the set's colour i - 1. The
// entry under the mouse becomes the current one, whose name shows below the cells; a press
// chooses it and closes the strip's window.
class UColorSwatchStrip : public UView {
public:
    CMOBJECT_CLASS(UColorSwatchStrip, UView)

    UColorSwatchStrip(UColorSet* set, const UColor& firstColor, int32 currentEntry, int32 cellWidth,
                      int32 cellHeight);
    UColorSwatchStrip(const UColorSwatchStrip& other);
    UColorSwatchStrip& operator=(const UColorSwatchStrip&) = delete;
    ~UColorSwatchStrip() override;
    CmObject* clone() const override { return new UColorSwatchStrip(*this); }

    int32 countEntries() const;
    int32 getCurrentEntry() const { return current; }
    // The entry pressed, -1 while none.
    int32 getChosenEntry() const { return chosen; }
    // The entry at a client x.
    int32 entryAt(int32 x) const;
    UColor colorOfEntry(int32 entry) const;
    // "Default Color" (translated) for entry 0, else the set's colour name.
    String nameOfEntry(int32 entry) const;

    bool draw(const URect& update) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseDown(const UPoint& where) override;

private:
    UColorSet* colorSet;
    UColor firstColor;
    int32 current;
    int32 chosen = -1;
    int32 cellWidth;
    int32 cellHeight;
};

// Shows the strip at a screen point with currentEntry (the set index plus one) marked and
// answers the chosen set index (entry 0 gives -1), or currentEntry - 1 when nothing was chosen.
int32 runColorSetPopup(UColorSet* set, const UColor& firstColor, const UPoint& where, int32 currentEntry,
                       int32 cellWidth, int32 cellHeight);
