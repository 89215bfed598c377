// `InputFilterDisplay`: the picture of a channel's input filter ("InputFilterDisplay" in skins):
// a level line set by the input gain, the low-cut slope on the left and the high-cut slope on the
// right, over a logarithmic frequency grid (20 Hz to 20 kHz) and a linear gain grid (-33.333 to
// +20 dB). Its six values are found by name through the controller: "inputGain", "inputPhase",
// "lowCutOn", "lowCutFreq", "highCutOn" and "highCutFreq"; a display that misses one stays blank
// and ignores presses.
//
// Zones: 1 the low cut (the left half), 2 the high cut (the right half), 3 the input gain (Alt
// held). In a channel strip the display is small and has a popup template: a click toggles the
// band of its zone; a hold (or a drag) switches that band on and opens the popup, whose display
// takes the drag in the zone of the press. On a large display (no popup template) a drag moves
// the zone's value: right raises a cut frequency, up raises the gain, 1/200 of the range per pixel
// (Shift: 1/2000, continuing without a jump); a cut frequency dragged to its end of the range
// switches its filter off, and back inside on.
//
// The last zone under the pointer and the zone a popup drag hands on are shared by every input
// filter display of the process. Main thread only.
#pragma once

#include "sequencer/mixer/processors/views/equipmentdisplaybase.h"

#include <memory>
#include <vector>

class InputFilterDisplay : public EquipmentDisplayBase {
public:
    FOBJECT_TYPE(InputFilterDisplay, EquipmentDisplayBase)

    static constexpr const char8* kFillColor = "InputFilterFillColor";
    static constexpr const char8* kOffRollColor = "InputFilterOffRollColor";
    static constexpr const char8* kBackColor = "InputFilterBackColor";
    static constexpr const char8* kFrameColor = "InputFilterFrameColor";
    static constexpr const char8* kFontColor = "InputFilterFontColor";
    static constexpr const char8* kLineColor = "InputFilterLineColor";
    static constexpr const char8* kHandleBitmap = "bmInputFilterHandleSmall";
    // Normalized change per pixel of a drag, and with Shift.
    static constexpr float kDragStep = 0.005f;
    static constexpr float kFineDragStep = 0.0005f;
    // The linear range's minimum in dB.
    static constexpr float kMinDb = -33.333f;
    static constexpr float kMaxDb = 20.f;

    enum Zone : int32 { kNoZone = -1, kLowCut = 1, kHighCut = 2, kGain = 3 };
    // The values, in the order of the references.
    enum ValueIndex : int32 {
        kInputGain,
        kInputPhase,
        kLowCutOn,
        kLowCutFreq,
        kHighCutOn,
        kHighCutFreq,
        kValueCount
    };

    InputFilterDisplay(const URect& size, IController* controller, const char16* name);
    // The display an input filter controller's view factory makes for an element (one reference
    // for the caller); popupTemplate may be null or empty.
    static UView* make(const URect& size, IController* controller, const char8* popupTemplate);
    InputFilterDisplay(const InputFilterDisplay& other);
    ~InputFilterDisplay() override;
    CmObject* clone() const override { return new InputFilterDisplay(*this); }

    bool isReady() const { return ready; }
    UValue* getValue(int32 index) const {
        return index >= 0 && index < kValueCount ? values[index] : nullptr;
    }
    // Zone 1 or 2: mode 2 toggles the band's switch, 0 and 1 set it off or on.
    void setBandOn(int32 zone, int32 mode);
    // The zone of a client point.
    int32 zoneAt(const UPoint& where, bool alt) const;

    // The figure's corner points for normalized low cut l, high cut c and gain g on a client area
    // of w x h; the Bezier shoulders are flattened.
    struct Geometry {
        int32 yP, yF;
        int32 xLS, xLF, xLK, xLE;
        int32 xHF, xHK, xHS, xHE;
    };
    static Geometry geometryAt(float l, float c, float g, int32 w, int32 h);
    // The closed figure with the low and the high side shown or not.
    static void figurePoints(const Geometry& geometry, int32 w, int32 h, bool low, bool high,
                             std::vector<UPoint>& out);

    static int32 getHoverZone();
    static int32 getPopupDragZone();

    void notify(CmObject* sender, int32 message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    // The zone under the pointer is taken when it comes over the display too.
    bool onMouseEnter(const UPoint& where) override;

protected:
    bool drawScaleLayer(UDrawPort& port, const URect& rect) override;
    bool drawCurveLayer(UDrawPort& port, const URect& rect) override;

private:
    struct Colors;

    bool bindValues();
    float normalized(int32 index) const;
    void dragValue(int32 zone, const UPoint& where);
    Colors& colors();

    UValue* values[kValueCount] = {};
    int64 pressTime = 0;
    bool ready = false;
    std::shared_ptr<Colors> palette;
};
