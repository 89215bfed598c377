// `UTransparentButton`: a flat button drawn from the colour scheme: an optional icon (the switch
// bitmap, not a film strip) and an optional title, a background and a frame that show while it is
// hovered, pressed or active ("rollover"), or never ("nodraw" without "rollover"). The title is
// the view's name until the view gets a name of its own (`USwitchBase::setViewName`). Main thread
// only.
#pragma once

#include "sequencer/ui/controls/buttons/uswitchbase.h"

class UTransparentButton : public USwitchBase {
public:
    CMOBJECT_CLASS(UTransparentButton, USwitchBase)

    UTransparentButton();
    // A plain value of its own.
    UTransparentButton(const URect& size, UBitmap* icon, uint32 style);
    UTransparentButton(const URect& size, const char16* title, uint32 style);
    // title may be null.
    UTransparentButton(const URect& size, UValue* value, UBitmap* icon, uint32 style, const char16* title);
    UTransparentButton(const UTransparentButton& other) = default;

    CmObject* clone() const override { return new UTransparentButton(*this); }

    bool drawSubViews(const URect& update) override;
    // The title (and the view's name while it has none of its own).
    void setName(const char16* text) override;
    const String& getTitle() const { return title; }
    // With an icon, a title or "nodraw" it always owns its value; else unless "dragtransparent".
    bool acceptsPlug() const override;

    // Active: on (after "invert"), or pressed. Idle: normal state and not active or "multiple".
    bool isActive() const;
    bool isIdle() const;
    // Whether anything at all is drawn now.
    bool isDrawn() const;

private:
    String title;
};
