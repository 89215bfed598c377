// `UPen`: a line style for draw devices: colour, width, dash style and antialias flag. A small
// value object held by value in schemes and draw devices, stored in archives.
//
// Style 0 is solid, style 1 dotted (one width on, one off), style 2 the pen's own stroke record
// (caps, joins, dashes). The stroke record is not stored: a loaded style-2 pen draws solid until
// it is given one again.
//
// Main thread.
#pragma once

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/graphics.h"

class UPen : public CmObject {
public:
    CMOBJECT_CLASS(UPen, CmObject)

    enum Style : int32 { kSolid = 0, kDotted = 1, kCustom = 2 };

    // Standard colour 0 (black), width 1, solid, no antialias.
    UPen();
    // A standard colour, width 1, solid.
    explicit UPen(int32 standardColorIndex);
    // Width 1, solid.
    explicit UPen(const UColor& colour);
    // Solid.
    UPen(const UColor& colour, int32 width, bool antialias = false);
    // Every field, the stroke record included.
    UPen(const UPen& other);
    UPen& operator=(const UPen& other);
    bool operator==(const UPen& other) const;
    bool operator!=(const UPen& other) const { return !(*this == other); }

    CmObject* clone() const override { return new UPen(*this); }
    // The colour's record, int16 0, int16 style, int32 width, float 1.0, bool antialias.
    bool save(CmArchive& archive) override;
    // The same sequence; the int16 and the float are read and ignored. A short or failed read
    // leaves the pen as it was.
    bool load(CmArchive& archive) override;

    // The record of the built-in dotted style: count 2, lengths {1, 1}.
    static const Graphics::penStyleRecord& dottedRecord();
    // What a back end is given for this pen: empty (solid), the dotted record or the pen's own.
    const Graphics::penStyleRecord& getStrokeRecord() const;

    const UColor& getColor() const { return colour; }
    void setColor(const UColor& value) { colour = value; }
    int32 getWidth() const { return width; }
    void setWidth(int32 value) { width = value; }
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    const Graphics::penStyleRecord& getStyleRecord() const { return styleRecord; }
    // Also makes the style 2.
    void setStyleRecord(const Graphics::penStyleRecord& record);
    bool isAntialias() const { return antialias; }
    void setAntialias(bool state) { antialias = state; }

private:
    int32 style = kSolid;
    Graphics::penStyleRecord styleRecord{};
    int32 width = 1;
    UColor colour;
    bool antialias = false;
};
