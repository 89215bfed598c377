// `URingKnob`: the bitmap knob with a coloured value ring, a filled arc around an inner disc, with
// an optional handle bitmap, film-strip frame and overlay bitmap on top. With a left and a right
// value it is a range knob: the ring shows the arc between the two markers, and the markers and
// the arc can be dragged. An alternative value is dragged instead of the main one while Alt is
// held. "centered" grows the ring from 12 o'clock; "rollover" shows markers while the pointer is
// over the knob.
//
// Its drags are local loops inside the press that keep posted messages and timers delivered;
// each brackets the values it may change with one begin-edit and end-edit. The ring is rendered
// once into a bitmap of the client size and reused until a value it shows or its size changes.
// Owned like every view; main thread only.
#pragma once

#include "sequencer/ui/controls/knobs/uknob.h"
#include "sequencer/ui/graphics/colors/ucolor.h"

#include <vector>

class UColorValue;

class URingKnob : public UBitmapKnob {
public:
    CMOBJECT_CLASS(URingKnob, UBitmapKnob)

    // Style bits besides the knob's.
    enum RingStyle : uint32 {
        kRollover = 0x400, // "rollover"
        kCentered = 0x800, // "centered"
    };
    // Sent (no attributes) to a value's handleMessage when a drag starts editing it.
    static constexpr const char8* kFirstEntranceMessage = "FirstEntrance";
    // Colours at construction: standard colours 0, 19 and 13.
    static constexpr int32 kBackColorIndex = 0;
    static constexpr int32 kRingColorIndex = 19;
    static constexpr int32 kReverseColorIndex = 13;
    static constexpr int32 kDefaultInnerPercent = 75;
    // 2.5 degrees of a turn: how near a marker a click must be.
    static constexpr float kMarkerZone = 1.0f / 144.0f;

    // Modes of trackValues.
    enum TrackMode : int32 {
        kTrackJump = 0,    // the value jumps to the click, then follows the angle
        kTrackMarker = 1,  // follows the angle without a jump
        kTrackBetween = 2, // as 1, the alternative dragged linearly
        kTrackInner = 3,   // by the knob mode
        kTrackInnerRange = 4,
    };

    // One filled arc of the ring image: radians clockwise from 3 o'clock; highlight marks the
    // rollover markers.
    struct Pie {
        float start;
        float sweep;
        bool highlight;
    };

    URingKnob();
    // Every value and bitmap may be null; the knob keeps references on the values and depends on
    // the left and the right one.
    URingKnob(const URect& frame, UValue* value, UValue* left, UValue* right, UValue* alternative,
              uint32 style, UBitmap* overlay, UBitmap* handle, UBitmap* background, UBitmap* filmStrip);
    URingKnob(const URingKnob& other);
    ~URingKnob() override;

    CmObject* clone() const override { return new URingKnob(*this); }

    void notify(CmObject* sender, int32 message) override;
    bool onMouseDown(const UPoint& where) override;
    void drawBackground(UDrawDevice& port, bool force) override;
    void drawHandle(UDrawDevice& port, const UPoint& handle) override;
    void setBitmapSize(const UPoint& size) override;

    void setBackColor(const UColor& colour) { backColor = colour; }
    void setRingColor(const UColor& colour) { ringColor = colour; }
    void setReverseColor(const UColor& colour) { reverseColor = colour; }
    // Stops depending on the old colour value, keeps a reference on the new one (may be null).
    void setColorValue(UColorValue* colourValue);
    // The colour value's colour when one is bound, else the ring colour.
    UColor getRingColor() const;
    const UColor& getBackColor() const { return backColor; }
    const UColor& getReverseColor() const { return reverseColor; }
    // pixels > 0 sets the inner disc's diameter as a share of the client width; then the inner
    // radius and, with a handle, the handle's run on the ring follow.
    void setInnerSize(int32 pixels);
    int32 getInnerRadius() const { return innerRadius; }
    int32 getInnerPercent() const { return innerPercent; }
    bool isSingleRing() const { return singleRing; }

    // The ring's arcs for the values now, in drawing order, and the colour the non-highlight ones
    // are filled with.
    void getRingPies(std::vector<Pie>& out, UColor& fill) const;
    // The ring angle of a display position: 3/4 pi (7:30) to 9/4 pi (4:30).
    static float ringAngle(float position);

    // The drag of one value (B, may be null, is dragged with Alt); answers handled. With jumpTo,
    // A first moves to that display position, inside the drag's edit bracket.
    bool trackValues(UValue* a, UValue* b, int32 mode, const float* jumpTo = nullptr);

    // Hit zones (client coordinates).
    bool insideRing(const UPoint& where) const;
    bool insideInner(const UPoint& where) const;
    bool nearMarker(const UPoint& where, UValue* marker) const;
    bool betweenMarkers(const UPoint& where) const;
    // The marker whose end of the arc is nearer a display position.
    UValue* nearerMarker(float position) const;

    UValue* getLeftValue() const { return left; }
    UValue* getRightValue() const { return right; }
    UValue* getAlternativeValue() const { return alternative; }
    UValue* getRolloverValue() const { return rollover; }
    UBitmap* getRingImage() const { return ringImage; }

private:
    float positionOf(UValue* value) const;
    void setPositionOf(UValue* value, float position);
    double distanceFromCentre(const UPoint& where) const;
    void recomputeInner();
    void dropRingImage();
    void buildRingImage();
    void trackCircular(UValue* a, UValue* b, bool bLinear);
    void trackLinear(UValue* a, UValue* b);

    UValue* left = nullptr;
    UValue* right = nullptr;
    UValue* alternative = nullptr;
    UColorValue* colorValue = nullptr;
    UDerivedBitmap overlay;
    UDerivedBitmap filmStrip;
    UBitmap* ringImage = nullptr;
    UValue* rollover = nullptr;
    UColor backColor;
    UColor ringColor;
    UColor reverseColor;
    int32 innerRadius = 0;
    int32 innerPercent = kDefaultInnerPercent;
    bool singleRing = true;
};
