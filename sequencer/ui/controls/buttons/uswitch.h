// `USwitch`: the film-strip switch of the skin. Its bitmap holds one group of frames per value and,
// inside each group, one frame per visual state (normal, pressed and, with "rollover", hover),
// the frames one below the other. The frame shown follows the value, the mode and the visual
// state; "invert" reverses the groups.
//
// Frame arithmetic: states per value are 3 with "rollover", else 2; the value count is 2 for
// "onoff", "on", "menu" and "commandmenu", the value's maximum for "multiple" (at least 1, so a
// maximum of 0 still has one group, and the group index never passes the last group), 1 for the
// other modes; the frame height is the bitmap height divided by states x count.
//
// With "blend" a change of the shown frame cross-fades: 200 ms towards a later frame, 800 ms back,
// driven by the animation engine through the switch's animation target. With "shaped" clicks,
// hovering and tooltips count only over pixels of the current frame that are not fully
// transparent. "respectwidth" and "respectheight" stretch the strip to the control's size with
// fixed end margins, always from the bitmap first given (kept under "Bitmap" in the attribute
// list), so stretching again does not accumulate. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/uswitchbase.h"
#include "sequencer/ui/script/ianimation.h"

class USwitch : public USwitchBase {
public:
    CMOBJECT_CLASS(USwitch, USwitchBase)

    // The animation property of the blend position.
    static constexpr int32 kBlendProperty = 1234;
    // Cross-fade durations towards a later and towards an earlier frame.
    static constexpr int32 kBlendForwardMs = 200;
    static constexpr int32 kBlendBackwardMs = 800;
    // The attribute keeping the source of the stretched bitmaps.
    static constexpr const char8* kSourceBitmapKey = "Bitmap";
    // Messages: the visible client part ("Threshold" in, "OpticalClient" out).
    static constexpr const char8* kGetOpticalClientRectMessage = "GetOpticalClientRect";
    static constexpr const char8* kThresholdKey = "Threshold";
    static constexpr const char8* kOpticalClientKey = "OpticalClient";

    USwitch();
    // The base constructors, then the size is fitted to the bitmap (stretched first with
    // "respectwidth" or "respectheight"); without a bitmap an empty frame gets the scheme's default
    // control size.
    USwitch(const URect& size, UBitmap* bitmap, uint32 style);
    USwitch(const URect& size, UValue* value, UBitmap* bitmap, uint32 style);
    // Shares the blend state as well.
    USwitch(const USwitch& other);
    ~USwitch() override;

    CmObject* clone() const override { return new USwitch(*this); }
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The base's handling, wrapped in the detection of frame changes (cross-fade).
    void notify(CmObject* sender, int32 message) override;
    // "Wheel" is declined; "GetOpticalClientRect" answers the visible client part.
    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // None while hidden when inactive, nor over a transparent pixel of a shaped switch.
    bool getTooltip(String& out, const UPoint* where) override;
    void removed(UView* parent) override;

    // Draws the current frame into the client rectangle; flags 1 or 4 draw the dimmed bitmap.
    // False without a bitmap.
    virtual bool drawFrame(UDrawDevice& port, int32 drawFlags);
    virtual bool isShaped() const { return hasOption(kShaped); }
    // Whether the pixel of the current frame under the client point is not fully transparent;
    // true outside the bitmap or when its pixels cannot be read.
    virtual bool hitTestPixel(const UPoint& where);
    // The animation target's step: sets the blend position and redraws.
    void setAnimationValue(int32 property, double value);

    // Frame arithmetic (see above).
    int32 getStatesPerValue() const;
    int32 getValueCount() const;
    int32 getValueIndex() const;
    int32 getFrameIndex() const;
    int32 getFrameHeight() const;
    // The cross-fade image while a fade runs; null otherwise.
    UBitmap* getBlendImage() const;
    // The blend position (0 to 255) of the running fade.
    int32 getBlendPosition() const;

protected:
    // Stretches the strip to the control's size for "respectwidth" and "respectheight".
    void stretchBitmap();
    // Before a change: the frame shown now is remembered.
    void rememberFrame();
    // After a change: a different frame starts a cross-fade from oldIndex.
    void frameChanged(int32 oldIndex);

private:
    struct BlendState;

    class AnimationPart : public IAnimationTarget {
    public:
        explicit AnimationPart(USwitch* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool setAnimatedValue(int32 parameter, double value) override;

    private:
        USwitch* owner;
    };

    void fitSize();
    BlendState* blendState();
    UBitmap* frameImage(int32 index) const;
    void renderBlend();
    void endBlend();

    BlendState* blend = nullptr;
    AnimationPart animationPart{this};
};
