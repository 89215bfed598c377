// `UBitmapSlider`: the skinned slider. It keeps every mouse, key and wheel rule of `USlider` and
// draws its track from a background bitmap (plain, stretched with "scale", three-slice with
// "tiled", lit and unlit halves with "split"/"split-centered"/"split-reversed"/"segments") and its
// handle from a handle bitmap (with the value's text on it with "showvalue"). The skin makes it
// for a "slider" element that names a "handle" or a "background".
//
// `UMultiHandleBitmapSlider` swaps its handle bitmap by the state of one or more selector
// values: one selector's number, or with several a bit mask of the selectors above 0, indexes the
// handle list (entry 0 is the constructor's handle).
//
// Both hold a reference on each bitmap and selector they keep. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/sliders/uslider.h"

class CmArray;
class UBitmap;

class UBitmapSlider : public USlider {
public:
    CMOBJECT_CLASS(UBitmapSlider, USlider)

    // The style bit that stretches the background ("scale"); the slider base never sees it.
    static constexpr uint32 kScale = 0x800000;
    // The skin colour of the strip and the value text.
    static constexpr const char8* kStripColorName = "normalStripColor";
    // The end caps of "tiled" (no handle bitmap: no caps) and the widening of "split-centered".
    static constexpr int32 kSplitCenteredWidenH = 3;
    static constexpr int32 kSplitCenteredWidenV = 2;
    // The disabled look: black at 40 %.
    static constexpr uint16 kDisabledAlpha = 0x6666;
    // The automation marker: standard colour 15 at about 30 %.
    static constexpr uint16 kAutomatedAlpha = 0x4CCC;

    // No bitmaps, no initialisation (for the class registry).
    UBitmapSlider();
    // handle and background may be null; offset: the background point at the client origin.
    UBitmapSlider(const URect& frame, uint32 style, UValue* value, UBitmap* handle, UBitmap* background,
                  const UPoint& offset);
    // The slider part, both bitmaps (own references), offset, strip colour and scale flag.
    UBitmapSlider(const UBitmapSlider& other);
    UBitmapSlider& operator=(const UBitmapSlider&) = delete;
    ~UBitmapSlider() override;

    CmObject* clone() const override { return new UBitmapSlider(*this); }

    // Redraws the whole view.
    bool resized(const URect& oldClient) override;
    void drawTrack(UDrawDevice& port, const URect& update) override;
    void drawHandle(UDrawDevice& port, const URect& handle) override;
    // The base's bar, with a handle bitmap 2 pixels in across the track (never below 2 high).
    bool getValueBarRect(const URect& handle, URect& out) const override;

    void setStripColor(const UColor& color) { stripColor = color; }
    const UColor& getStripColor() const { return stripColor; }
    UBitmap* getHandleBitmap() const { return handle; }
    UBitmap* getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }
    bool isScaled() const { return scale; }

protected:
    // Takes references on the bitmaps, sizes the handle and reads the strip colour.
    void initializeBitmaps();
    // Puts bitmap in place of the handle (references swapped).
    void replaceHandle(UBitmap* bitmap);

private:
    void drawSplit(UDrawDevice& port, const URect& client);
    void drawSegments(UDrawDevice& port, const URect& client);
    void drawTiled(UDrawDevice& port, const URect& client);

    UBitmap* background = nullptr;
    UPoint offset;
    UBitmap* handle = nullptr;
    UColor stripColor;
    bool scale = false;
};

class UMultiHandleBitmapSlider : public UBitmapSlider {
public:
    CMOBJECT_CLASS(UMultiHandleBitmapSlider, UBitmapSlider)

    UMultiHandleBitmapSlider();
    // The handle list starts with handle (when given).
    UMultiHandleBitmapSlider(const URect& frame, uint32 style, UValue* value, UBitmap* handle,
                             UBitmap* background, const UPoint& offset);
    // Both lists, each entry with a reference of the copy's own; the copy follows the selectors.
    UMultiHandleBitmapSlider(const UMultiHandleBitmapSlider& other);
    UMultiHandleBitmapSlider& operator=(const UMultiHandleBitmapSlider&) = delete;
    // Entry 0 becomes the handle again; the selectors are let go.
    ~UMultiHandleBitmapSlider() override;

    CmObject* clone() const override { return new UMultiHandleBitmapSlider(*this); }

    // A selector's change reselects the handle; a selector going away leaves the list.
    void notify(CmObject* sender, int32 message) override;

    // Null adds nothing.
    virtual void addHandle(UBitmap* bitmap);
    // Follows the value and selects the handle for the selectors' state.
    virtual void addSelector(UValue* selector);
    // The entry at index becomes the handle when it is a bitmap and the slider has a handle.
    virtual void selectHandle(int32 index);

    // One selector: its number; several: bit i set while selector i is above 0.
    int32 getSelectorState() const;
    int32 countHandles() const;
    int32 countSelectors() const;

private:
    CmArray* handles;
    CmArray* selectors;
};
