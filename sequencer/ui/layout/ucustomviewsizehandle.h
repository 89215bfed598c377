// `UCustomViewSizeHandle`: the thin handle at the trailing edge of a sizable item of a
// customisable view. Dragging it resizes the item view (through the customisable view, which lays
// its row or column out again). It is drawn as one line whose opacity follows the pointer while the
// item's hover pad reports the pointer over the item: 60 % with the pointer on the handle's leading
// edge, nothing 120 px away; when the hovering ends the line fades out over 400 ms.
//
// Main thread only.
#pragma once

#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/script/ianimation.h"

class UIntValue;
class UTimer;
class UValue;

class UCustomViewSizeHandle : public USizeHandle {
public:
    CMOBJECT_CLASS(UCustomViewSizeHandle, USizeHandle)

    static constexpr int32 kPollInterval = 50;
    static constexpr int32 kFadeDuration = 400;
    static constexpr int32 kTimerId = 1;
    // The fade value's range: the opacity in percent.
    static constexpr int32 kFadeMax = 60;
    static constexpr double kMaxOpacity = 0.6;
    static constexpr double kReach = 120.0;

    UCustomViewSizeHandle();
    // Depends on the hover value (a reference is held); null shows the handle never.
    UCustomViewSizeHandle(const URect& rect, UValue* hoverValue);
    UCustomViewSizeHandle(const UCustomViewSizeHandle& other);
    ~UCustomViewSizeHandle() override;
    CmObject* clone() const override { return new UCustomViewSizeHandle(*this); }
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The hover value starts and stops the polling; the fade value sets the opacity.
    void notify(CmObject* sender, int32 message) override;
    // The polling timer's tick.
    int32 handleMessage(FMessage* message) override;
    bool draw(const URect& update) override;

    // One poll: the opacity from the pointer's distance to the leading edge.
    void poll();
    // 0..1.
    double getOpacity() const { return opacity / 65535.0; }
    bool isPolling() const { return timer != nullptr; }
    UIntValue* getFadeValue() const { return fadeValue; }

private:
    class FadePart : public IAnimationTarget {
    public:
        explicit FadePart(UCustomViewSizeHandle* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool setAnimatedValue(int32 parameter, double value) override;

    private:
        UCustomViewSizeHandle* owner;
    };

    void stopTimer();
    void setOpacity(double value);
    bool isUpright() const;

    FadePart fadePart{this};
    UValue* hoverValue = nullptr;
    UIntValue* fadeValue = nullptr;
    UTimer* timer = nullptr;
    uint16 opacity = 0;
};
