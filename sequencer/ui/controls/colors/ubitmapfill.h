// `UBitmapFill`: a bitmap of a given size filled with one colour and drawn with an opacity, so
// that views drawing bitmaps can paint plain colour areas and tile them.
//
// `USkinBitmapFill`: a fill whose colour the skin names; it fills itself again after every skin
// load (a skin colour of that name, else the name read as colour text, else its fallback colour).
//
// Reference counted like every bitmap. Main thread only.
#pragma once

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/skin/uskinlistener.h"

#include <string>

class UBitmapFill : public UBitmap {
public:
    CMOBJECT_CLASS(UBitmapFill, UBitmap)

    UBitmapFill();
    // Makes the bitmap, fills it with colour; opacity is kept within 0..1.
    UBitmapFill(int32 width, int32 height, const UColor& colour, double opacity);
    UBitmapFill(const UBitmapFill& other);

    CmObject* clone() const override { return new UBitmapFill(*this); }
    using UBitmap::draw;

    // Fills again only when the colour differs from the stored one.
    void setColor(const UColor& colour);
    const UColor& getColor() const { return fillColor; }
    // Kept within 0..1; answers what was stored.
    double setOpacity(double opacity);
    double getOpacity() const { return getAlpha(); }
    // Tiles the bitmap over the part of rect inside clip (rect itself in the second form).
    void draw(UDrawDevice& port, const URect& rect, const URect& clip);
    void draw(UDrawDevice& port, const URect& rect);
    // How often the bitmap was filled (the colour painted into its pixels).
    int32 getFillCount() const { return fillCount; }

protected:
    void fill(const UColor& colour);

private:
    UColor fillColor;
    int32 fillCount = 0;
};

class USkinBitmapFill : public UBitmapFill, public USkinListener {
public:
    CMOBJECT_CLASS(USkinBitmapFill, UBitmapFill)

    USkinBitmapFill();
    // Fills at once from the skin.
    USkinBitmapFill(int32 width, int32 height, const char8* colorName, uint32 fallbackColor, double opacity);
    USkinBitmapFill(const USkinBitmapFill& other) = default;

    CmObject* clone() const override { return new USkinBitmapFill(*this); }

    // The skin was (re)loaded: fills with the named colour; the stored fill colour stays.
    void skinChanged() override;

private:
    std::string colorName;
    uint32 fallback = 0;
};
