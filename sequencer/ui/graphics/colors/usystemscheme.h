// `USystemScheme`: the scheme that keeps the system's look; skins never change it. The
// application makes one at start-up and keeps it as the system scheme; a new one registers
// itself as the scheme class "system" (copies do not) and takes that entry out again when it
// goes. While it draws a work area, "framebottom" (8) answers with "windowback" (17); "data" and
// "smalldata" (fonts 5 and 6) always answer with "message" (font 0).
//
// Main thread.
#pragma once

#include "sequencer/ui/graphics/colors/uscheme.h"

class USystemScheme : public UScheme {
public:
    CMOBJECT_CLASS(USystemScheme, UScheme)

    USystemScheme();
    // Not registered.
    USystemScheme(const USystemScheme& other);
    ~USystemScheme() override;

    CmObject* clone() const override { return new USystemScheme(*this); }

    const UColor& getColor(int32 colorIndex) const override;
    const UBrush* getBrush(int32 colorIndex) const override;
    const UPen& getPen(int32 colorIndex) const override;
    const UFont& getFont(int32 fontIndex) const override;
    // Check boxes and radio buttons are the platform's (`UPlatformCheckBox`, `UPlatformRadioButton`).
    UView* createControl(int32 controlType, const URect& size, int32 style, UValue* value,
                         const char16* title) override;
    // The base work area with workAreaMode set.
    void drawWorkArea(UDrawDevice& port, const URect& rect, bool scrollCorner) override;

    // Set only while the scheme draws a work area.
    void setWorkAreaMode(bool state) { workAreaMode = state; }
    bool isWorkAreaMode() const { return workAreaMode; }

private:
    bool workAreaMode = false;
};
