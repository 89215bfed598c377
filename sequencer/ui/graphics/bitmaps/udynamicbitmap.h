// `UDynamicBitmap` (the skin's "dbitmap"): draws its delegate as nine pieces around a centre
// rectangle so that one small image fills a control of any size: the four corners unscaled at
// the destination's corners, the edges and the centre stretched, or repeated in the image's own
// steps along x (style bit 0, "hrepeat") and along y (bit 1, "vrepeat"). A source rectangle
// smaller than the image draws only the pieces' overlap with it; a destination lower than the
// top and bottom rows leaves out the middle row and shortens the top row by the deficit.
//
// The size is the delegate's at construction. Reference counted. Main thread.
#pragma once

#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/win/urect.h"

class UDynamicBitmap : public UDelegatedBitmap {
public:
    CMOBJECT_CLASS(UDynamicBitmap, UDelegatedBitmap)

    enum Style : int32 { kRepeatH = 0x1, kRepeatV = 0x2 };

    explicit UDynamicBitmap(UBitmap* source = nullptr, int32 style = 0, const URect& centre = URect());
    UDynamicBitmap(const UDynamicBitmap& other);

    CmObject* clone() const override { return new UDynamicBitmap(*this); }

    // The nine pieces; true.
    bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) override;

    const URect& getCentre() const { return centre; }
    int32 getStyle() const { return style; }

private:
    // The overlap of piece with source, unscaled at (x, y).
    void drawPiece(UDrawDevice* device, const FRect& piece, const FRect& source, int32 x, int32 y,
                   int16 mode);
    // The whole piece stretched into destination through the device.
    void drawStretched(UDrawDevice* device, const FRect& piece, const FRect& destination, int16 mode);
    // Copies of piece side by side across area from phase on; stretchV stretches them to the
    // area's height, else they keep the piece's height.
    void repeatHorizontally(UDrawDevice* device, const FRect& piece, const FRect& area, int32 phase,
                            bool stretchV, int16 mode);
    void repeatVertically(UDrawDevice* device, const FRect& piece, const FRect& area, int32 phase,
                          bool stretchH, int16 mode);
    // Columns as repeatHorizontally lays them out, each filled by repeatVertically.
    void repeatBoth(UDrawDevice* device, const FRect& piece, const FRect& area, int32 phaseX, int32 phaseY,
                    int16 mode);
    void drawTile(UDrawDevice* device, const FRect& from, const FRect& to, int16 mode);

    URect centre;
    int32 style = 0;
    bool repeatH = false;
    bool repeatV = false;
};
