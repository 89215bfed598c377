// `UDrawnScale`: a level bar bound to a value. The part up to the value is filled with palette
// colour 16, the rest with palette colour 0; a second value, when given, draws a peak mark one
// step long in colour 16. Every position snaps down to a multiple of the step (pixels).
// Horizontal scales fill from the left, vertical ones (kVertical) from the bottom. With
// kInteractive the mouse sets the value; Shift makes the movement ten times finer. The mouse
// wheel never changes the value.
//
// The scale holds a reference on its value through the control base; the peak value is not
// owned: the scale is its dependent and forgets it when the value goes away. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class FRect;

class UDrawnScale : public UControl {
public:
    CMOBJECT_CLASS(UDrawnScale, UControl)

    // kScaleBitmaps is read by `UBitmapScale` only.
    enum Style : uint32 { kVertical = 0x1, kInteractive = 0x2, kScaleBitmaps = 0x4 };

    // Step 1, no peak value; the value is the control base's own.
    UDrawnScale();
    UDrawnScale(const URect& size, UValue* value, uint32 style);
    // Depends on peakValue (null: none) without holding a reference.
    UDrawnScale(const URect& size, UValue* value, UValue* peakValue, uint32 style);
    // Shares the value and depends on the same peak value.
    UDrawnScale(const UDrawnScale& other);
    UDrawnScale& operator=(const UDrawnScale&) = delete;
    // Stops depending on the peak value.
    ~UDrawnScale() override;

    CmObject* clone() const override { return new UDrawnScale(*this); }

    // The value's and the peak value's position 0..1; 0 without a peak value.
    virtual float getNormalizedValue() const;
    virtual float getNormalizedPeak() const;
    // Where the value ends in client coordinates: horizontal, its x from the left; vertical, its y
    // from the top, both snapped to the step.
    virtual int32 getValuePosition();

    // The filled and the dark part, then the peak mark; update is ignored.
    bool draw(const URect& update) override;
    // The control base first; a change of the peak value redraws the scale, its end forgets it.
    void notify(CmObject* sender, int32 message) override;
    // "Wheel" is consumed without a change.
    int32 handleMessage(FMessage* message) override;
    // With kInteractive and the value enabled, follows the mouse until the button is released,
    // setting the value within one edit; true. Otherwise the view's handling.
    bool onMouseDown(const UPoint& where) override;

    int32 getStep() const { return step; }
    // Steps below 1 are taken as 1.
    void setStep(int32 pixels) { step = pixels < 1 ? 1 : pixels; }
    UValue* getPeakValue() const { return peakValue; }
    // The normalised peak the last draw used.
    float getPeakPosition() const { return peakPosition; }

protected:
    // position less its remainder modulo the step.
    int32 snap(int32 position) const { return position - position % step; }
    // The length of v on a scale of that many pixels, snapped.
    int32 snappedLength(float v, int32 pixels) const;
    // The value position over a bar of width x height.
    int32 positionIn(int32 width, int32 height) const;
    // The lit part of a bar of width x height up to the value, and the rest: above it when
    // vertical, else from it to restRight.
    void splitBar(int32 width, int32 height, int32 restRight, FRect& lit, FRect& rest) const;
    // The peak mark over a bar of width x height, clipped to it; empty without a peak.
    FRect peakRect(int32 width, int32 height);

private:
    void dependOn(UValue* peak);

    int32 step = 1;
    UValue* peakValue = nullptr;
    float peakPosition = 0.0f;
};
