// The two progress bar controls. Both show their value's normalised position.
//
// `UCustomProgressBar` draws itself with the scheme's progress drawing. Style bits: kFrame (the
// bar sits 2 pixels inside the scheme's frame), kNoText (no "%d %" text), kBusy (a busy
// animation on the shared animation timer, 40 ms a step, moves a block to and fro until the bit
// is cleared). An empty range or a value without an active position draws the empty bar.
//
// `UPlatformProgressBar` is the bar behind the platform control (`MsProgressBar`); the default
// and system schemes make it (standard control kind 8). In busy mode (kBusy) a 50 ms UI timer
// moves the platform control's marquee and the value's changes are not shown.
//
// Both make a `UProgressIntValue` of their own when given none. A copy starts without the
// animation or timer of the original; it starts its own from its style. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/uplatformcontrol.h"

class UAnimation;
class UTimer;

class UCustomProgressBar : public UControl {
public:
    CMOBJECT_CLASS(UCustomProgressBar, UControl)

    enum Style : uint32 { kFrame = 0x1, kNoText = 0x2, kBusy = 0x4 };
    static constexpr int32 kBusyInterval = 40;
    static constexpr float kBusyStep = 0.03f;

    UCustomProgressBar();
    UCustomProgressBar(const URect& frame, UValue* value, uint32 style);
    UCustomProgressBar(const URect& frame, uint32 style);
    UCustomProgressBar(const UCustomProgressBar& other);
    UCustomProgressBar& operator=(const UCustomProgressBar&) = delete;
    ~UCustomProgressBar() override;

    CmObject* clone() const override { return new UCustomProgressBar(*this); }

    // Switches the busy animation on and off with kBusy.
    void setStyle(uint32 bits) override;
    bool drawSubViews(const URect& update) override;

    // The running busy animation, or null (not owned by the caller).
    UAnimation* getBusyAnimation() const { return busy; }
    // The busy block's position (0 to 1) and direction; 0 and up without an animation.
    float getBusyPosition() const;
    // What the bar shows without a busy animation: the position (-1 for the empty bar) and the
    // text (empty for none).
    float shownPosition(String& text) const;

private:
    void updateBusy();

    UAnimation* busy = nullptr;
};

class UPlatformProgressBar : public UPlatformControl {
public:
    CMOBJECT_CLASS(UPlatformProgressBar, UPlatformControl)

    enum Style : uint32 { kBusy = 0x4 };
    static constexpr int32 kBusyInterval = 50;

    UPlatformProgressBar();
    UPlatformProgressBar(const URect& frame, UValue* value, uint32 style);
    UPlatformProgressBar(const URect& frame, uint32 style);
    UPlatformProgressBar(const UPlatformProgressBar& other);
    UPlatformProgressBar& operator=(const UPlatformProgressBar&) = delete;
    ~UPlatformProgressBar() override;

    CmObject* clone() const override { return new UPlatformProgressBar(*this); }

    // Also tells the platform control; kBusy starts or stops the timer.
    void setStyle(uint32 bits) override;
    // In busy mode the value's changes are not shown.
    void notify(CmObject* sender, int32 message) override;
    // "Timer" moves the platform control on; the rest goes to `UPlatformControl`.
    int32 handleMessage(FMessage* message) override;

    bool isBusyTimerRunning() const { return timer != nullptr; }

private:
    void updateTimer();

    UTimer* timer = nullptr;
};
