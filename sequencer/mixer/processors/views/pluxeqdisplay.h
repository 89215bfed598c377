// `PluxEqDisplay`: the small response curve of a channel's four-band EQ in the channel strips,
// the inspector and the mixer panel ("ChannelEQDisplay", "InspectorEqDisplay",
// "MixerPanelEqDisplay", made by the EQ's view factory), with one handle per band that is on.
//
// The curve and the handles come from the EQ's curve interface (`IEqCurve`); a controller that
// offers none gets a curve designed here from the band values. The view follows the band values
// ("band%d:on", ":gain", ":freq", ":q", ":type") and "bypass", and recomputes at most once per
// idle step after a change. The mouse edits the bands directly:
// - dragging a handle moves frequency (x) and gain (y); Shift or the middle button changes the Q
//   only, Control or the right button the gain only, Alt the frequency only; dragging a handle
//   more than 30 pixels out of the view switches the band off, back in on again;
// - a click in empty space reveals a hidden band near the clicked frequency and drags it;
// - a double-click on a handle switches the band off.
//
// Pixels: the curve has one point per pixel column between the margins (22 and 2, or 3 and 3
// with "no-labels"), from 2 to 512 columns; frequencies run logarithmically from the curve's
// range (20 Hz to 20 kHz); the 0 dB line lies at centerY, and curve values (dB / 24) reach
// 5 pixels from the top and the bottom. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/views/uview.h"

#include <vector>

class FilterDesigner;
class IEqCurve;
class PluxCtrlEQ;
class UDrawPort;
class UIViewElement;
class UPolygon;

class PluxEqDisplay : public UView {
public:
    FOBJECT_TYPE(PluxEqDisplay, UView)

    // The option bits (the element's "options" texts).
    enum Options : uint32 {
        kNoLabels = 0x1,
        kNoHandles = 0x2,
        kNoFill = 0x4,
        kNoLine = 0x8,
        kNoThickLine = 0x10,
        kEnableBand1 = 0x20, // .. 0x100 for band 4
    };
    // The scheme colours the view draws with.
    static constexpr const char8* kValueBarColor = "valuebar";
    static constexpr const char8* kLineNormalColor = "eqLineNormal";
    static constexpr const char8* kFillNormalColor = "eqFillNormal";
    static constexpr const char8* kLineBypassColor = "eqLineBypass";
    static constexpr const char8* kFillBypassColor = "eqFillBypass";
    // The skin bitmaps of the handles and the band numbers ("bmEqualizerNum1" .. 4).
    static constexpr const char8* kDotNormalBitmap = "bmEqualizerDot1";
    static constexpr const char8* kDotSelectedBitmap = "bmEqualizerDot2";
    static constexpr const char8* kDotBypassedBitmap = "bmEqualizerDot3";
    static constexpr const char8* kBandNumberBitmapFormat = "bmEqualizerNum%d";
    // The y of a point not drawn.
    static constexpr float kNotDrawn = -10000.f;
    // The curve's column count is held within these.
    static constexpr int32 kMinPointCount = 2;
    static constexpr int32 kMaxPointCount = 512;
    // A press this close to a handle (squared pixels, below) takes it.
    static constexpr int32 kHandleReach = 100;
    // The drag's acceptance area: the view grown by this on every side.
    static constexpr int32 kAcceptanceMargin = 30;
    // The Q drag: a dead zone of 10 pixels, then 90 steps per pixel.
    static constexpr int32 kQDeadZone = 10;
    static constexpr int32 kQStepsPerPixel = 90;
    // The integer positions of the band values (their plug interface's full scale).
    static constexpr int32 kFullScale = 32767;
    // The buttons of the mouse hooks.
    enum Buttons : int32 { kLeftButton = 1, kMiddleButton = 2, kRightButton = 4 };

    // The element properties the EQ's view factory reads, the texts of the option bits, and the
    // size of a view without a background bitmap.
    static constexpr const char8* kBackgroundProperty = "background";
    static constexpr const char8* kOverlayProperty = "overlay";
    static constexpr const char8* kOptionsProperty = "options";
    static constexpr int32 kDefaultWidth = 120;
    static constexpr int32 kDefaultHeight = 70;

    // The option bits of an "options" text: each text it contains ("no-labels", "no-handles",
    // "no-fill", "no-line", "no-thick-line", "enable-Band1" .. "enable-Band4") sets its bit.
    static uint32 parseOptions(const char8* text);
    // The view the EQ makes for a skin element (one reference for the caller): the element's
    // "background" and "overlay" bitmaps, its "options", the background's size (120 x 70 without
    // one) at the element's top left, four bands.
    static UView* make(UIViewElement* element, PluxCtrlEQ* controller);

    // controller: not owned (the view is its dependent); background: one reference held (may be
    // null); overlay drawn over the filled area (may be null, a reference held).
    PluxEqDisplay(const URect& rect, UBitmap* background, UBitmap* overlay, const UPoint& backgroundOffset,
                  int32 bandCount, PluxCtrlEQ* controller, uint32 options);
    // A copy with arrays of its own, following the same controller and values.
    PluxEqDisplay(const PluxEqDisplay& other);
    ~PluxEqDisplay() override;
    CmObject* clone() const override { return new PluxEqDisplay(*this); }

    // The process-wide band frequency bounds (band b spans bounds b and b + 1), refreshed from
    // the curve interface by every new view.
    static float bandBound(int32 index);

    // --- geometry and mapping (client pixels) ---
    int32 getPointCount() const { return pointCount; }
    int32 getCenterY() const { return centerY; }
    int32 getLeftMargin() const { return leftMargin; }
    int32 getRightMargin() const { return rightMargin; }
    float getMinFreq() const { return minFreq; }
    float getMaxFreq() const { return maxFreq; }
    double frequencyAt(int32 x) const;
    int32 xOfFrequency(float hz) const;
    float yOfCurve(float value) const;
    int32 yOfGain(float gainDb) const;
    // The gain value's integer position for a y.
    int32 gainPositionAt(int32 y) const;

    // --- state ---
    uint32 getOptions() const { return options; }
    int32 getBandCount() const { return bandCount; }
    bool isBandEnabled(int32 band) const;
    bool isHandleVisible(int32 band) const;
    UPoint getHandle(int32 band) const;
    const std::vector<float>& getYValues() const { return yValues; }
    int32 getActiveBand() const { return activeBand; }
    bool isDirty() const { return dirty; }
    bool hasCurveInterface() const { return curve != nullptr; }
    PluxCtrlEQ* getController() const { return controller; }
    // Whether the controller's "bypass" exists and is not 0.
    bool isBypassed() const;
    // The count of values the view follows.
    int32 countSubscriptions() const { return int32(subscriptions.size()); }

    // The curve and the handles from the band values (the idle step calls it after a change).
    void computeCurve();

    // --- UView ---
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool resized(const URect& oldClient) override;
    // "ContextMenu": handled (1), no menu; "Idle": a marked change recomputes the curve.
    int32 handleMessage(FMessage* message) override;
    // A change from anyone but the controller marks the curve; the controller's announcement that
    // it lets go of its component (`PluxCtrlInternalEffect::kChangeBeforeRelease`) drops the value
    // subscriptions, since the band values go with the component; a destroyed sender is let go.
    void notify(CmObject* sender, int32 message) override;

protected:
    // The input the drag loop reads; the UI controller's by default.
    virtual bool pointerInClient(UPoint& out);
    virtual int32 heldButtons();
    virtual int32 modifierKeys();
    virtual bool isDoubleClick();
    // Moves the mouse pointer to a client point.
    virtual void movePointerTo(const UPoint& client);
    // Runs the UI controller's idle step between position checks.
    virtual void pumpEvents();

private:
    enum DragMode : int32 { kNoMode, kQMode, kGainMode, kFrequencyMode, kBothMode };

    void setUpColors();
    void subscribe();
    void dropSubscriptions();
    void computeWithInterface();
    void computeWithoutInterface();
    // Band band's (from 0) value of a name format of the EQ ("band%d:on", ...).
    UValue* bandValue(int32 band, const char8* format) const;
    double sampleRate() const;
    // The band to reveal for a press at x, or -1.
    int32 bandToReveal(int32 x) const;
    void drag(int32 band, bool switchOn);
    void setFrequencyFromX(UValue* freq, int32 x);
    void addPathPoints(UPolygon& path, int32 skip) const;
    void drawFill(UDrawPort& port, const UColor& fill);
    void drawLine(UDrawPort& port, const UColor& line, const UColor& fill);
    void drawHandles(UDrawPort& port);

    UColor colors[10];
    FilterDesigner* filter = nullptr;
    PluxCtrlEQ* controller = nullptr;
    UPoint backgroundOffset;
    UBitmap* background = nullptr;
    UBitmap* overlay = nullptr;
    UBitmap* dotNormal = nullptr;
    UBitmap* dotSelected = nullptr;
    UBitmap* dotBypassed = nullptr;
    UBitmap* bandNumbers[4] = {};
    std::vector<UPoint> handles;
    std::vector<uint8> handleVisible;
    float minFreq = 20.f;
    float maxFreq = 20000.f;
    float logStep = 0.f;
    std::vector<float> yValues;
    int32 pointCount = 0;
    uint32 options = 0;
    int32 centerY = 0;
    int32 rightMargin = 0;
    int32 leftMargin = 0;
    int32 activeBand = -1;
    int32 bandCount = 0;
    bool dirty = false;
    uint32 enabledBands = 0;
    IEqCurve* curve = nullptr;
    std::vector<UValue*> subscriptions;
    bool idleRegistered = false;
};
