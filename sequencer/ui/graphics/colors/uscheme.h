// `UScheme`: the look table of the user interface: 40 indexed colours (each with a pen and a
// brush of that colour), 14 indexed fonts, 24 indexed metrics and any number of named colours
// from the skin. It also draws the standard elements (frames, panels, buttons, tabs,
// separators, check marks, arrows, progress bars) through its own virtual accessors, so a
// subclass changes the look by overriding an accessor or a drawing operation. Views reach it
// through `UView::getScheme`: the parent's, at the root the scheme installed for the tree being
// built, else the application's default scheme. Until the application creates schemes there is
// none, and views find null.
//
// The constructor sets the metric defaults only; whoever makes a scheme for use calls initColors
// and initFonts. The system colours come from the drawing core's fixed light look.
//
// The index accessors check their range: a read outside answers the entry of index 0, a write
// outside is ignored.
//
// Reference counted; the process-wide pointers hold one reference each. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
class UBrush;
class UColor;
class UDrawDevice;
class UFont;
class UISchemeElement;
class UPen;
class URect;
class UValue;
class UView;

// `USkinColorEntry`: a colour the skin gives by a name that is not one of the 40 indexes; the
// int32 travels with it (stored and copied, never read).
class USkinColorEntry : public CmObject {
public:
    FOBJECT_TYPE(USkinColorEntry, CmObject)

    USkinColorEntry(const char8* name, const UColor& colour, int32 value);
    USkinColorEntry(const USkinColorEntry& other);
    USkinColorEntry& operator=(const USkinColorEntry&) = delete;
    ~USkinColorEntry() override;

    CmObject* clone() const override { return new USkinColorEntry(*this); }

    const String& getName() const { return *name; }
    const UColor& getColor() const { return *colour; }
    void setColor(const UColor& value);
    int32 getValue() const { return value; }

private:
    String* name;
    UColor* colour;
    int32 value;
};

class UScheme : public CmObject {
public:
    CMOBJECT_CLASS(UScheme, CmObject)

    static constexpr int32 kColorCount = 40;
    static constexpr int32 kFontCount = 14;
    static constexpr int32 kMetricCount = 24;

    enum ColorIndex : int32 {
        kButtonFace = 0,
        kButtonHilight = 1,
        kButtonTop = 2,
        kButtonBottom = 3,
        kButtonTop2 = 4,
        kButtonBottom2 = 5,
        kFrame = 6,
        kFrameTop = 7,
        kFrameBottom = 8,
        kDataFieldBack = 12,
        kDataFieldFore = 13,
        kDataFieldTop = 15,
        kDataFieldBottom = 16,
        kWindowBack = 17,
        kDialogBack = 18,
        kPanelBack = 19,
        kLabelColor = 20,
        kTooltipBack = 32,
        kTooltipFore = 33,
        kHyperlink = 35,
        kPreferenceHeader = 36,
        kDataFieldLedBack = 38,
        kProgressBar = 39,
    };
    enum MetricIndex : int32 {
        kMargin = 0,
        kButtonHeight = 1,
        kButtonWidth = 2,
        kDataFieldHeight = 3,
        kDataFieldWidth = 4,
        kScrollBarWidth = 6,
        kRadioButtonHeight = 8,
        kCheckBoxHeight = 9,
    };
    enum FontIndex : int32 { kMessageFont = 0, kLabelFont = 1, kDataFont = 5, kSmallDataFont = 6 };
    // The standard controls of createControl.
    enum ControlType : int32 {
        kTextButton = 0,
        kHelpButton = 1,
        kCheckBox = 2,
        kRadioButton = 3,
        kScrollBar = 4,
        kSlider = 5,
        // Asked by the skin's knobs; no scheme makes one, so they make a plain knob.
        kKnob = 6,
        kProgressBarControl = 8,
    };
    // The standard elements of drawElement (the skin's frame styles where it names them).
    enum ElementType : int32 {
        kWheelMoveTrue = -7,
        kMouseDownTrue = -6,
        kInvisible = -5,
        kFrameRoundRect = -4,
        kFrameRect = -3,
        kSolidRoundRect = -2,
        kSolidRect = -1,
        kWorkArea = 0,
        kWorkAreaScrollCorner = 1,
        kDialogFrame = 2,
        kGroupFrame = 3,
        kButton = 4,
        kButtonPressed = 5,
        kButtonPressedHighlighted = 6,
        kDataField = 7,
        kDialogField = 8,
        kRaisedPanel = 9,
        kFlatPanel = 10,
        kPlainFrame = 11,
        kPlainFrame2 = 12,
        kTopTab = 13,
        kTopTabInactive = 14,
        kBottomTab = 15,
        kBottomTabInactive = 16,
        kSeparator = 17,
        kMenuArrow = 18,
    };
    // Directions of drawArrow.
    enum ArrowDirection : int32 { kArrowLeft = 0, kArrowRight = 1, kArrowUp = 2, kArrowDown = 3 };

    UScheme();
    // Pens, brushes, colour values, fonts, metrics, the skin flag and a copy of every named
    // colour.
    UScheme(const UScheme& other);
    UScheme& operator=(const UScheme&) = delete;
    ~UScheme() override;

    CmObject* clone() const override { return new UScheme(*this); }

    // A named colour of the skin (exact name, first in list order); false (out unchanged) when
    // there is none.
    virtual bool findColor(const char8* name, UColor& out) const;
    // The colour of brush i.
    virtual const UColor& getColor(int32 colorIndex) const;
    // Never null: an index outside 0..39 answers brush 0.
    virtual const UBrush* getBrush(int32 colorIndex) const;
    virtual const UPen& getPen(int32 colorIndex) const;
    virtual const UFont& getFont(int32 fontIndex) const;
    // A new standard control of the type, or null (a type outside the table, or a control that
    // this build does not have yet).
    virtual UView* createControl(int32 controlType, const URect& size, int32 style, UValue* value,
                                 const char16* title);
    // Draws a standard element by type; argument is the title of the framed kinds (may be null).
    // Always true.
    virtual bool drawElement(UDrawDevice& port, const URect& rect, int32 elementType, const char16* argument);
    virtual int32 getMetric(int32 metricIndex) const;
    // Answers the index.
    virtual int32 setMetric(int32 metricIndex, int32 value);
    // A named style choice of the skin (kButtonsOnContentFlag); false unless set.
    virtual bool getStyleFlag(const char8* name) const;
    void setStyleFlag(const char8* name, bool on);
    // The dialogs' standard buttons lie over the bottom of their content.
    static constexpr const char8* kButtonsOnContentFlag = "styleDialogButtonsOnContent";
    // The named colour a skinned window (a skinstyle bit) shows as transparent.
    static constexpr const char8* kWindowTransparencyColor = "windowTransparency";

    // The standard elements. Rectangles are right and bottom exclusive unless said otherwise.
    // A sunken two-ring frame; scrollCorner notches the bottom right around the scroll bar.
    virtual void drawWorkArea(UDrawDevice& port, const URect& rect, bool scrollCorner);
    virtual void drawDialogFrame(UDrawDevice& port, const URect& rect, const char16* title);
    virtual void drawGroupFrame(UDrawDevice& port, const URect& rect, const char16* title);
    virtual void drawButton(UDrawDevice& port, const URect& rect, const char16* title);
    virtual void drawButtonPressed(UDrawDevice& port, const URect& rect, const char16* title,
                                   bool highlighted);
    // rect: right and bottom are the last pixel.
    virtual void drawEdge(UDrawDevice& port, const URect& rect, bool sunken);
    virtual void drawDataField(UDrawDevice& port, const URect& rect);
    virtual void drawDialogField(UDrawDevice& port, const URect& rect);
    virtual void drawRaisedPanel(UDrawDevice& port, const URect& rect);
    virtual void drawFlatPanel(UDrawDevice& port, const URect& rect);
    // The dialog frame without a title; the flag is not used.
    virtual void drawPlainFrame(UDrawDevice& port, const URect& rect, bool unused);
    virtual void drawTopTab(UDrawDevice& port, const URect& rect, bool active);
    virtual void drawBottomTab(UDrawDevice& port, const URect& rect, bool active);
    // rect: right and bottom used directly.
    virtual void drawSeparator(UDrawDevice& port, const URect& rect);
    virtual void drawHeaderCell(UDrawDevice& port, const URect& rect, bool pressed);
    // A negative fraction shows the empty bar.
    virtual void drawProgress(UDrawDevice& port, const URect& rect, float fraction, bool indeterminate,
                              const char16* text);
    virtual void drawProgressStyled(UDrawDevice& port, const URect& rect, float fraction, bool indeterminate,
                                    const char16* text, const UBrush& bar, const UFont& font);
    virtual void drawRaisedThinFrame(UDrawDevice& port, const URect& rect);
    virtual void drawCenteredText(UDrawDevice& port, const URect& rect, const char16* text);
    virtual void drawSortMarker(UDrawDevice& port, const URect& rect, bool pointsDown);
    // The background of one column header cell (state 0: normal; marked: the sorting column):
    // here a raised thin frame whatever the state; a look scheme fills and frames it its way.
    virtual void drawColumnHeader(UDrawDevice& port, const URect& rect, int32 state, bool marked);
    // A column header's title in the port's current font, left-aligned and inset by 5.
    virtual void drawColumnHeaderText(UDrawDevice& port, const URect& rect, const char16* text, bool marked);
    virtual void drawThinFrame(UDrawDevice& port, const URect& rect, bool raised);
    virtual void drawCross(UDrawDevice& port, const URect& rect, const UColor& colour);
    // state 1 a cross, 2 a lighter cross, anything else an empty box.
    virtual void drawCheckBox(UDrawDevice& port, const URect& rect, int32 state, const UColor& frame,
                              const UColor& fill, const UColor& mark, int32 size);
    virtual void drawTick(UDrawDevice& port, const URect& rect, const UColor& colour);
    virtual void drawExpander(UDrawDevice& port, const URect& rect, bool expanded, const UColor& frame,
                              const UColor& fill, const UColor& sign);
    // In the port's current pen.
    virtual void drawArrow(UDrawDevice& port, const URect& rect, int32 direction);

    // The system colours into every pen and brush (35, 36 and 38 from the palette). True.
    virtual bool initColors();
    // The default face in the table's sizes and styles, black; metric 6 becomes the system's
    // scroll bar width. True.
    virtual bool initFonts();

    // The text style of an index: the font of that index with its colour and mode.
    virtual const UFont& getTextStyle(int32 index) const;

    // out: the named colour, else the scheme colour of the index.
    void findColorOr(const char8* name, int32 colorIndex, UColor& out) const;
    // out: the named colour, else the packed 0xAARRGGBB value.
    void findColorOr(const char8* name, uint32 packed, UColor& out) const;
    // out: the named colour, else the standard palette entry.
    void findColorOrStandard(const char8* name, int32 paletteIndex, UColor& out) const;

    // Sets pen and brush of the index and the value kept with the colour.
    void setColor(int32 colorIndex, const UColor& colour, int32 value = 0);
    // The value kept with the colour of an index (entry 0 outside the range).
    int32 getColorValue(int32 colorIndex) const;
    // Overwrites the colour of an existing name, else adds the name.
    void setNamedColor(const char8* name, const UColor& colour, int32 value = 0);
    int32 countNamedColors() const;
    bool isSkinApplied() const;

    // The skin's scheme element: colour entries set an index or a named colour, size entries a
    // metric, font entries a font; other names and kinds are ignored. True.
    bool applySkinScheme(const UISchemeElement& element);
    // Forgets the skin's colours and fonts: clears the skin flag and the named colours, then
    // initColors and initFonts. Metrics a skin set stay (only the scroll bar width is read
    // again). True.
    bool resetToDefaults();
    // One entry per index in index order, after removing the element's entries of that kind
    // when replace is set.
    void exportColors(UISchemeElement& element, bool replace) const;
    void exportMetrics(UISchemeElement& element, bool replace) const;
    void exportFonts(UISchemeElement& element, bool replace) const;

    // Names of the indexes (exact, case-sensitive); -1 or null for anything else.
    static int32 getColorIndex(const char8* name);
    static int32 getMetricIndex(const char8* name);
    static int32 getFontIndex(const char8* name);
    static const char8* getColorName(int32 index);
    static const char8* getMetricName(int32 index);
    static const char8* getFontName(int32 index);

    // The scheme installed for the view tree being built, else fallback.
    static UScheme* getActiveScheme(UScheme* fallback);
    // The root scheme of all views; null until the application makes one.
    static UScheme* getDefaultScheme();
    static UScheme* getDialogScheme();
    // The application's main scheme, which the application installs at start-up (null until it
    // does): the look of the tool palettes, and the current scheme while an editor builds its
    // window.
    static UScheme* getApplicationScheme();
    // The `USystemScheme`, once made.
    static UScheme* getSystemScheme();
    // Each holds a reference to the scheme given (null clears).
    static void setDefaultScheme(UScheme* scheme);
    static void setDialogScheme(UScheme* scheme);
    static void setApplicationScheme(UScheme* scheme);
    static void setSystemScheme(UScheme* scheme);
    static void setActiveOverride(UScheme* scheme);

private:
    struct Tables;
    Tables* tables;
};

// Installs a scheme as the active override for the life of the scope and puts the previous one
// back at its end, also when an exception leaves it. A null scheme changes nothing.
class SchemeOverrideScope {
public:
    explicit SchemeOverrideScope(UScheme* scheme);
    ~SchemeOverrideScope();
    SchemeOverrideScope(const SchemeOverrideScope&) = delete;
    SchemeOverrideScope& operator=(const SchemeOverrideScope&) = delete;

private:
    UScheme* saved = nullptr;
    bool active = false;
};
