// `EquipmentDisplayBase`: the base of the channel processors' graphical displays (the compressor
// curve, the input filter shape). It shows one processor controller's values, found by name
// through the controller's `findValue`, on a plot with two axes inside four margins, and owns what
// the displays share:
// - the value-to-pixel mapping of a logarithmic (kind 0) and a linear (kind 1) axis;
// - grid lines whose colour classes (`GridLineColor`) fade in with the display's size, and their
//   labels ("%d k" above 999 on the logarithmic kind, "+%d" above 0 on the linear one);
// - two cached layers: the scale layer (labels, in the margins) and the curve layer (background,
//   grid, curve, handles), each a bitmap of the frame's size rebuilt only when its dirty bit is
//   set and the whole layer is asked for; a subclass hook that misses a skin bitmap answers false
//   and the layer keeps its old picture and stays dirty;
// - hover and focus, reported to the strip's container through the embedded `UFocusParticipant`;
// - the popup editor: a larger copy of the display built from a skin template, opened when the
//   user presses and holds (or clicks) a small display. A click leaves the popup open with its
//   display focused; a hold (500 ms) or a drag past the shrinking threshold hands the press to the
//   popup's display and closes the popup when the button is released. A press while a popup of an
//   equipment display is open only closes it.
//
// The pointer, the buttons, the modifiers, the tick and the event pump of the drag and hold loops
// are read through protected hooks over the UI controller, so that the loops' rules can be
// followed without a screen. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/editors/mixer/ufocusparticipant.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uschemecolor.h"

#include <vector>

class IController;
class UBitmap;
class UDrawPort;
class UPopupWindow;
class UValue;

// A grid line colour: a scheme colour whose alpha follows the display's size along a ramp of two
// points (size, factor); below the first point the first factor holds, above the second the
// second, linear between. The alpha is factor x the base alpha (the colour's alpha when the object
// was made) x 65535.
class GridLineColor : public USchemeColor {
public:
    GridLineColor(const char8* colorName, double x0, double y0, double x1, double y1);
    GridLineColor(const GridLineColor& other) = default;
    CmObject* clone() const override { return new GridLineColor(*this); }

    // The ramp's factor at size s.
    double factorAt(double s) const;
    void applySize(double s);
    // A new colour name: looked up again, the last size applied again.
    void rename(const char8* colorName);
    void skinChanged() override;
    double getBaseAlpha() const { return baseAlpha; }

private:
    double baseAlpha;
    double x0, y0, x1, y1;
    double lastSize = -1;
};

class EquipmentDisplayBase : public UView {
public:
    FOBJECT_TYPE(EquipmentDisplayBase, UView)

    // The class every equipment display answers (the popup search looks for it).
    static constexpr const char8* kClassName = "EquipmentDisplayBase";
    // The colour text of the grid's colour classes until setGridColorNames names them.
    static constexpr const char8* kDefaultGridColor = "$120,50,100,50";
    // The window class the popups are found by.
    static constexpr const char8* kPopupWindowClass = "UPopupWindow";
    // The window type of the popup editor.
    static constexpr uint32 kPopupWindowStyle = 0x460000;
    // The hold that turns a press into a drag in the popup, in ms.
    static constexpr int32 kHoldTime = 500;
    // Axis kinds.
    enum AxisKind : int32 { kLogarithmic = 0, kLinear = 1 };
    // Dirty bits.
    enum Dirty : int32 { kScaleDirty = 1, kCurveDirty = 2 };
    // The buttons of the hooks: 1 the left one.
    static constexpr int32 kLeftButton = 1;

    // controller: one reference held (may be null).
    EquipmentDisplayBase(const URect& size, IController* controller, const char16* name);
    // Shares the caches and the grid colours; holds the controller too.
    EquipmentDisplayBase(const EquipmentDisplayBase& other);
    ~EquipmentDisplayBase() override;
    CmObject* clone() const override { return new EquipmentDisplayBase(*this); }

    // Set-up.
    void setMargins(int32 left, int32 top, int32 right, int32 bottom);
    void setPopupTemplate(const char8* templateName) { popupTemplate = templateName ? templateName : ""; }
    const String& getPopupTemplate() const { return popupTemplate; }
    void setGridColorNames(const char8* xName, const char8* yName);
    void addXGridLine(int32 value, int32 colorClass) { xLines.push_back({value, colorClass}); }
    void addYGridLine(int32 value, int32 colorClass) { yLines.push_back({value, colorClass}); }
    void setLogRange(float minimum, float maximum);
    void setLinearRange(float minimum, float maximum);
    float getLinearMin() const { return linMin; }
    float getLinearMax() const { return linMax; }

    // The mapping, in client pixels (origin at the client's top left).
    int32 valueToX(int32 value, int32 kind) const;
    int32 valueToY(int32 value, int32 kind) const;
    float xToValue(int32 x, int32 kind) const;
    // The text of a grid label of that value and kind.
    static void labelText(int32 value, int32 kind, String& out);

    // Predicates.
    bool isCompact() const { return getClientWidth() < 100; }
    bool isLarge() const { return getClientWidth() >= 201 && getClientHeight() >= 121; }
    bool hasMargins() const { return clientRect.rect.left != 0 || clientRect.rect.top != 0; }
    bool hasPopupTemplate() const { return !popupTemplate.isEmpty(); }
    bool isHovered() const { return (flags & kMouseOver) != 0; }
    int32 getDirtyBits() const { return dirty; }
    void markDirty(int32 bits) { dirty |= bits; }
    IController* getDisplayController() const { return controller; }
    // The grid colour of a line's class, or null.
    GridLineColor* getXColor(int32 colorClass) const;
    GridLineColor* getYColor(int32 colorClass) const;
    // Whether a line of that class is drawn (its alpha above 1 %).
    static bool isVisibleColor(const GridLineColor* color);

    // Whether a press has gone far enough, distance pixels away after elapsed ms: the required
    // distance shrinks from 90 pixels at the press to 1 from 300 ms on.
    static bool dragThresholdPassed(double distance, int64 elapsedMs);

    // A press: its tick and its pointer in screen coordinates.
    struct PressRecord {
        int64 tick = 0;
        UPoint where;
    };
    // Opens the popup editor (see the opening comment); forced opens it without a left-button
    // press. press: a press already held (its hold counts from its tick); null takes the press
    // now. Answers whether the press was taken.
    bool openPopup(bool forced, const PressRecord* press = nullptr);
    // Closes every visible popup holding an equipment display; true when one was closed.
    static bool closeOpenPopup();

    // UView.
    bool drawFrame(const URect& update) override;
    bool drawSubViews(const URect& update) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool resized(const URect& oldClient) override;
    void updateClientRect() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    int32 handleMessage(FMessage* message) override;
    // The first display of its parent asks for the parent's whole client area to be shown; any
    // other asks for the rectangle grown by its highlight outline.
    bool makeRectVisible(const URect& rect, int32 how) override;

    UFocusParticipant& getFocusParticipant() { return focusParticipant; }

protected:
    struct GridLine {
        int32 value;
        int32 colorClass;
    };

    // The layer hooks: port in client coordinates of the layer's bitmap (setFrameOrigin for the
    // margins); false when a needed resource is missing.
    virtual bool drawScaleLayer(UDrawPort& port, const URect& rect);
    virtual bool drawCurveLayer(UDrawPort& port, const URect& rect);

    void drawXGridLines(UDrawPort& port, int32 kind);
    void drawYGridLines(UDrawPort& port, int32 kind);
    // port in frame coordinates.
    void drawXLabels(UDrawPort& port, int32 kind);
    void drawYLabels(UDrawPort& port, int32 kind);
    void drawGridLabel(UDrawPort& port, int32 value, int32 kind, bool horizontal);
    // The shared scale pattern: with margins, the default scheme's font (3 below 600 pixels,
    // else 2) in colour, then the x and y labels of their kinds. False without margins.
    bool drawScalePattern(UDrawPort& port, const UColor& colour, int32 xKind, int32 yKind);
    // Has the parent redraw the frame grown by 10 pixels.
    void invalidateAround();
    // The curve layer changed: dirty and invalidated.
    void curveChanged();

    // The input the loops read; the UI controller's by default.
    virtual bool pointerInClient(UPoint& out);
    virtual int32 heldButtons();
    virtual int32 modifierKeys();
    virtual int64 tickNow();
    virtual void pumpEvents();
    // Whether the last mouse event was one of the left button.
    virtual bool lastEventWasLeft();
    // The press's pointer in screen coordinates.
    bool pointerOnScreen(UPoint& out);
    // The hold loop after a press at pressTick, pressAt (screen): true when the buttons were
    // released before the hold or drag threshold passed (a click).
    bool waitForHold(const PressRecord& press);
    // The press now.
    PressRecord pressNow();

    // The popup's steps: null when the template builds no view.
    UPopupWindow* createPopupWindow();
    // Hands the held press to the display inside the popup.
    void forwardPressToPopup(UPopupWindow* popup);

    UFocusParticipant focusParticipant{this};
    UBitmap* scaleCache = nullptr;
    UBitmap* curveCache = nullptr;
    int32 dirty = kScaleDirty | kCurveDirty;
    int32 marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    std::vector<GridLineColor*> xColors;
    std::vector<GridLine> xLines;
    std::vector<GridLineColor*> yColors;
    std::vector<GridLine> yLines;
    float logMin = 0, logMax = 0;
    float xStep = 0, yStep = 0;
    float linMin = 0, linMax = 0;
    IController* controller = nullptr;
    String popupTemplate;

private:
    void updateLayout();
    void sizeChanged();
    // Rebuilds a dirty layer into its cache and copies rect of it to the port.
    void drawLayer(UBitmap*& cache, int32 bit, const URect& rect, bool scale);
};
