// `CompressorDisplay`: the channel compressor's curve ("CompressorDisplay" in skins). It draws the
// static transfer curve from "Comp:Threshold" and "Comp:Ratio" alone: the level line below the
// threshold point P1 = (t W, H (1 - t)), the compressed part up to P2 = (W, r L) on the right edge
// with L = trunc(H (1 - t) 0.95), guide lines through both points, handles while hovered and, on
// a large display, an info box with the threshold in dB and "1 : <ratio>". The threshold scale
// (linMin..linMax) is read from the whole numbers the threshold's texts begin with at normalized
// 0 and 1.
//
// A drag moves the curve: horizontally the threshold, vertically the ratio, 1/300 of the range
// per pixel (Shift: 1/3000). Turning the drag's direction or pressing or releasing Shift restarts
// it from the values reached. A display with a popup template opens the popup editor instead. A
// display whose controller lacks one of the two values is not bound: it draws no curve and
// ignores the mouse.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/processors/views/equipmentdisplaybase.h"

#include <memory>

class CompressorDisplay : public EquipmentDisplayBase {
public:
    FOBJECT_TYPE(CompressorDisplay, EquipmentDisplayBase)

    // Scheme colours and skin bitmaps the display draws with.
    static constexpr const char8* kFrameColor = "CompressorFrameColor";
    static constexpr const char8* kFillColor = "CompressorFillColor";
    static constexpr const char8* kFontColor = "CompressorFontColor";
    static constexpr const char8* kInfoColor = "CompressorInfoColor";
    static constexpr const char8* kBackColor = "CompressorBackColor";
    static constexpr const char8* kLineColor = "CompressorLineColor";
    static constexpr const char8* kHandleBitmap = "bmCompHandleSmall";
    static constexpr const char8* kInfoBitmap = "bmCompInfoBackground";
    // Normalized change per pixel of drag, and with Shift.
    static constexpr float kDragStep = 0.0033333334f;
    static constexpr float kFineDragStep = 0.00033333333f;
    // The guide lines' alpha while not hovered.
    static constexpr uint16 kQuietLineAlpha = 19660;

    CompressorDisplay(const URect& size, IController* controller);
    // The display a compressor controller's view factory makes for an element (one reference for
    // the caller); popupTemplate may be null or empty.
    static UView* make(const URect& size, IController* controller, const char8* popupTemplate);
    CompressorDisplay(const CompressorDisplay& other);
    ~CompressorDisplay() override;
    CmObject* clone() const override { return new CompressorDisplay(*this); }

    bool isBound() const { return bound; }
    UValue* getThresholdValue() const { return thresholdValue; }
    UValue* getRatioValue() const { return ratioValue; }

    // The curve's points for normalized threshold t and ratio r on a client area of w x h.
    struct Curve {
        int32 x1, y1; // P1
        int32 y2;     // P2's y (x is w)
        int32 level;  // L
    };
    static Curve curveAt(float t, float r, int32 w, int32 h);
    // The threshold in whole dB the info box shows for normalized t.
    int32 thresholdDb(float t) const;
    // The info box's texts.
    static void thresholdText(int32 db, String& out);
    static void ratioText(const char16* ratioValueText, String& out);
    // The info box for anchor (x, y) and a bitmap of w x h on the client area.
    URect infoBoxAt(int32 x, int32 y, int32 w, int32 h) const;

    void notify(CmObject* sender, int32 message) override;
    bool onMouseDown(const UPoint& where) override;

protected:
    bool drawScaleLayer(UDrawPort& port, const URect& rect) override;
    bool drawCurveLayer(UDrawPort& port, const URect& rect) override;

private:
    struct Colors;

    bool bindCompressorValues();
    void readThresholdScale();
    void drawInfoBox(UDrawPort& port, int32 x, int32 y, int32 db);
    Colors& colors();

    UValue* thresholdValue = nullptr;
    UValue* ratioValue = nullptr;
    bool bound = false;
    std::shared_ptr<Colors> palette;
};
