// `GToolButton`: the icon switch that stands for one tool in an editor's tool bar and in the tool
// popup; it is on while its tool is the current one and shows the icon of the tool's current
// option. Pressing the button of the current tool when the tool has options pops up the option
// menu (with "Open as Palette" for tools that offer a palette). A tool-bar button is 5 pixels
// taller than the rectangle it is made with: the strip below its client area shows the option
// marker while its tool is current and has options. A popup button (kPopupButton) has no strip.
//
// The button holds a reference on its tool and is its dependent while it lives. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/uiconswitch.h"

class GTool;
class UMenu;

class GToolButton : public UIconSwitch {
public:
    CMOBJECT_CLASS(GToolButton, UIconSwitch)

    // A button of the tool popup: no option strip.
    static constexpr uint32 kPopupButton = 0x1000000;
    // What every button adds to the style it is made with.
    static constexpr uint32 kButtonStyle = 0x102;
    static constexpr int32 kOptionStripHeight = 5;
    // The menu entry that opens the option palette, and the marker's scheme colour and element.
    static constexpr const char16* kOpenAsPaletteText = u"Open as Palette";
    static constexpr const char8* kMarkerColorName = "datafieldfore";
    static constexpr int32 kMarkerElement = 18;

    GToolButton();
    // Takes over the caller's reference on tool. value: see `UControl` (null makes one).
    GToolButton(const URect& frame, UBitmap* background, GTool* tool, uint32 style, UValue* value);
    // The same tool with a reference of its own.
    GToolButton(const GToolButton& other);
    GToolButton& operator=(const GToolButton&) = delete;
    ~GToolButton() override;

    CmObject* clone() const override { return new GToolButton(*this); }

    // The tool: follows its current option's icon. The own value: tells the tool whether it is
    // current. Anything else: the switch's handling.
    void notify(CmObject* sender, int32 message) override;
    // The option marker after the content.
    using USwitch::drawFrame;
    bool drawFrame(const URect& update) override;
    // The switch's press, or the option menu on the current tool's button when it has options.
    bool onMouseDown(const UPoint& where) override;
    // A press on the option strip acts as one on the button.
    bool onFrameMouseDown(const UPoint& where) override;
    bool hasTooltip() const override { return true; }
    // The tool's name.
    bool getTooltip(String& out, const UPoint* where) override;
    // The whole frame less the option strip.
    void updateClientRect() override;

    GTool* getTool() const { return tool; }
    bool isPopupButton() const { return (getStyle() & kPopupButton) != 0; }
    // Whether the option marker is drawn now: on, with options, a tool-bar button.
    bool showsOptionMarker() const;
    // The option menu: one entry per option with its name and icon (the one at current checked),
    // then a separator and "Open as Palette" for tools that offer a palette. The caller releases
    // it.
    UMenu* makeOptionMenu(int32 current) const;
    // What a choice of the option menu does: a leaf index (-1 none) against the current option;
    // target is told about an option change and gets the palette.
    void optionChosen(int32 chosen, int32 current, CmObject* target);

private:
    void showToolIcon();
    // The object told about option changes: the value's controller, else the parent control's.
    CmObject* findTarget() const;

    GTool* tool = nullptr;
};
