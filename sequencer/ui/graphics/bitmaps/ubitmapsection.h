// `UBitmapSection`: a rectangle of another bitmap shown as a bitmap of its own, without copying
// pixels (the skin's "section" resource with the "reference" option). It delegates to the
// source bitmap, on which it holds a reference, and moves every rectangle it is given by the
// section's top left before the source sees it: drawing it, drawing into it and copying from
// it reach the source's pixels, so sections of one source share them. Drawn at another size,
// the section is first copied out and the copy scaled, so no pixel from beyond the section
// shows at its borders; scaled copies are made from the section alone too.
//
// The section rectangle is in the source's pixels; an inverted one is an empty section, and over
// a source with an image it is cut to the source's bounds. Without a source it behaves as an
// empty bitmap.
//
// Reference counted. Main thread.
#pragma once

#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/win/urect.h"

class UBitmapSection : public UDelegatedBitmap {
public:
    CMOBJECT_CLASS(UBitmapSection, UDelegatedBitmap)

    UBitmapSection() = default;
    // Takes a reference on source (may be null); right and bottom are raised to left and top
    // when smaller, then the rectangle is cut to a valid source's bounds.
    UBitmapSection(UBitmap* source, const URect& section);
    UBitmapSection(const UBitmapSection& other);

    CmObject* clone() const override { return new UBitmapSection(*this); }

    // The section's size; 0 without a source.
    int32 getWidth() const override;
    int32 getHeight() const override;
    // dst in section coordinates.
    bool drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode) override;
    UBitmap* copyRect(const URect& rect) const override;
    bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) override;
    bool drawWithAlpha(UDrawDevice* device, const URect& source, const URect& destination,
                       double alpha) override;
    // The section's top left in the source.
    UPoint getOffset() const override { return UPoint(section.left, section.top); }
    UBitmap* createScaled(const int32 size[2], int32 quality) override;

    const FRect& getSection() const { return section; }

private:
    // rect moved from section to source coordinates (clamped to the int32 range).
    URect toSource(const URect& rect) const;

    FRect section;
};
