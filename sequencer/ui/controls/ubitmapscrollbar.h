// `UBitmapScrollBar`: a scroll bar drawn from the frames of one skin film strip and tracked by the
// framework itself. Frames: vertical 0 up arrow, 1 down arrow (normal state in the upper half,
// pressed in the lower), 2 track, 3 thumb middle, 4 and 5 thumb caps, 12 and 13 track end caps;
// horizontal 6 to 11 and 14, 15 the same (arrows' halves side by side). Style bits: 0x1 vertical,
// 0x2 track end caps, 0x4 one track under the thumb, 0x8 no arrow buttons.
//
// Bound to a value (a `UScrollValue` gives the visible size and the steps; any other value works
// with visible size 1 and the bar's own steps). A press on an arrow or beside the thumb steps the
// value, waits 500 ms and repeats every 20 ms while held, turning into a drag once the thumb
// passes under the pointer; a press on the thumb drags it. The wheel follows `UScrollBar`'s rule,
// with 0.002 of the range a unit while Shift is held. Each change is a user edit of the value.
//
// Owned like every view; main thread only. The tracking loop is modal and keeps the
// controller's events running; while it runs, the bar's window is the desktop's active window,
// and the window active before gets the activation back when the button comes up.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/ucontrol.h"

class UDrawDevice;
class UFilmStrip;

class UBitmapScrollBar : public UControl {
public:
    CMOBJECT_CLASS(UBitmapScrollBar, UControl)

    enum StyleBits : uint32 { kVertical = 0x1, kEndCaps = 0x2, kWholeTrack = 0x4, kNoArrows = 0x8 };
    enum Part : int32 {
        kNone = 0,
        kFirstArrow = 1,
        kSecondArrow = 2,
        kPageBack = 3,
        kPageForward = 4,
        kThumb = 5
    };
    // The frames of a vertical bar; a horizontal one's are kHorizontalFrames further, except the
    // end caps (12, 13 and 14, 15).
    enum Frame : int32 {
        kArrowBack = 0,
        kArrowForward = 1,
        kTrack = 2,
        kThumbMiddle = 3,
        kThumbStart = 4,
        kThumbEnd = 5
    };
    static constexpr int32 kHorizontalFrames = 6;
    static constexpr int32 kTrackStartCap = 12;
    static constexpr int32 kHorizontalCaps = 2;
    // The fewest frames a scheme accepts for the bar.
    static constexpr int32 kMinFrames = 12;
    static constexpr int32 kFirstRepeatDelay = 500;
    static constexpr int32 kRepeatDelay = 20;

    // bitmap: a reference is taken (may be null: nothing is drawn); value: null makes a new
    // `UScrollValue`. tileFlag false makes the bar repeat the track and thumb frames itself;
    // true hands the track frame to the port's tiled fill and stretches the thumb's middle.
    UBitmapScrollBar(const URect& frame, UFilmStrip* bitmap, uint32 style, UValue* value, bool tileFlag,
                     int32 minThumbMiddle, int32 drawMode);
    UBitmapScrollBar(const UBitmapScrollBar& other);
    UBitmapScrollBar& operator=(const UBitmapScrollBar&) = delete;
    ~UBitmapScrollBar() override;

    CmObject* clone() const override { return new UBitmapScrollBar(*this); }

    // Value maximum minus minimum.
    virtual int32 getRange() const;
    // A `UScrollValue`'s line and page steps become the bar's.
    void notify(CmObject* sender, int32 message) override;
    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool resized(const URect& oldClient) override;
    // The client area starts at (0, 0): the track frame's thickness across the bar, the view's
    // length along it (the view's own size without a bitmap).
    void updateClientRect() override;

    // The thumb's place from the value: start and length along the bar, or hidden (no room or
    // an empty range), when the length is the track's (plus 1 when that is odd).
    void computeThumb();
    // The part at a point of the client area, after computeThumb (kNone beside a hidden thumb).
    int32 partAt(const UPoint& where) const;
    // The value a drag puts the thumb's start at.
    int32 dragValue(int32 thumbStartAlong) const;

    bool isVertical() const { return vertical; }
    bool isThumbHidden() const { return thumbHidden; }
    bool isCramped() const { return cramped; }
    int32 getThumbStart() const { return thumbStart; }
    int32 getThumbLength() const { return thumbLength; }
    int32 getTrackLength() const { return trackLength; }
    int32 getArrowLength() const { return arrowLength; }
    int32 getThickness() const { return thickness; }
    int32 getLineStep() const { return lineStep; }
    int32 getPageStep() const { return pageStep; }
    int32 getPressedPart() const { return pressedPart; }

private:
    int32 barLength() const;
    int32 along(const UPoint& where) const { return vertical ? where.y : where.x; }
    // The frame's rectangle in the strip; empty without a bitmap.
    URect frameRect(int32 frame) const;
    int32 frameLength(int32 frame) const;
    int32 frameOf(int32 verticalFrame) const;
    void drawFrameInto(UDrawDevice& port, int32 frame, const URect& source, const URect& target);
    void drawFilled(UDrawDevice& port, int32 frame, const FRect& area);
    void drawTrack(UDrawDevice& port, const FRect& area);
    void drawThumb(UDrawDevice& port);
    void drawArrow(UDrawDevice& port, int32 part, const FRect& target);
    // The arrow rectangles of drawing (each half the bar when cramped).
    FRect arrowRect(int32 part) const;
    // One step of the tracking mode; true when the value changed.
    bool step(int32 mode, int32 pointerAlong, int32 grab);

    bool tileMiddle = false;
    bool thumbHidden = false;
    bool cramped = false;
    bool vertical = false;
    int32 trackLength = 1;
    int32 minThumbMiddle = 0;
    int32 drawMode = 0;
    int32 pressedPart = kNone;
    UFilmStrip* bitmap = nullptr;
    int32 range = 0;
    int32 lineStep = 1;
    int32 pageStep = 5;
    int32 thumbLength = 0;
    int32 thumbStart = 0;
    int16 arrowLength = 0;
    int16 thickness = 0;
};
