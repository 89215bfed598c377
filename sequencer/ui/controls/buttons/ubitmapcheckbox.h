// `UBitmapCheckBox`: a check box drawn from a bitmap of six frames of equal height stacked
// vertically: 0 unchecked, 1 unchecked pressed, 2 unchecked disabled, 3 checked, 4 checked
// pressed, 5 checked disabled. Its radio variant has the radio flag. Without a bitmap it draws no
// box and its box is 0 wide. Behaviour in `UCheckBoxBase`. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/ucheckboxbase.h"

class UBitmap;

class UBitmapCheckBox : public UCheckBoxBase {
public:
    CMOBJECT_CLASS(UBitmapCheckBox, UCheckBoxBase)

    static constexpr int32 kFrameCount = 6;

    // Takes a reference on bitmap (may be null).
    UBitmapCheckBox(const URect& frame, UValue* value, const char16* title, UBitmap* bitmap,
                    bool radio = false);
    UBitmapCheckBox(const UBitmapCheckBox& other);
    ~UBitmapCheckBox() override;

    CmObject* clone() const override { return new UBitmapCheckBox(*this); }

    void drawBox(UDrawDevice& port) override;
    // The bitmap's width; 0 without a bitmap.
    int32 getBoxSize() const override;

    UBitmap* getBitmap() const { return bitmap; }
    // The frame shown: 3 when checked, plus 2 when disabled, else plus 1 when pressed.
    static int32 frameIndex(bool checked, bool enabled, bool pressed);

private:
    UBitmap* bitmap = nullptr;
};
