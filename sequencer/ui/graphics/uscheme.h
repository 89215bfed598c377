// `UScheme`: the look table of the user interface: 40 indexed colours (each with a pen and a
// brush of that colour), 14 indexed fonts, 24 indexed metrics and any number of named colours
// from the skin. Views reach it through `UView::getScheme`: the parent's, at the root the scheme
// installed for the tree being built, else the application's default scheme. Until the
// application creates schemes there is none, and views find null.
//
// The constructor sets the metric defaults only; whoever makes a scheme for use calls initColors
// and initFonts. The system colours come from the platform layer's fixed light look.
//
// Reference counted; the process-wide pointers hold one reference each. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
class UBrush;
class UColor;
class UFont;
class UPen;

class UScheme : public CmObject {
public:
    CMOBJECT_CLASS(UScheme, CmObject)

    static constexpr int32 kColorCount = 40;
    static constexpr int32 kFontCount = 14;
    static constexpr int32 kMetricCount = 24;

    // The indexes the platform layer and the windows read.
    enum ColorIndex : int32 {
        kDataFieldBack = 12,
        kDataFieldFore = 13,
        kWindowBack = 17,
        kPanelBack = 19,
        kLabelColor = 20,
        kTooltipBack = 32,
        kTooltipFore = 33,
        kHyperlink = 35,
    };
    enum MetricIndex : int32 { kMargin = 0, kScrollBarWidth = 6 };

    UScheme();
    // Colours, values, fonts, metrics, the skin flag and a copy of every named colour.
    UScheme(const UScheme& other);
    UScheme& operator=(const UScheme&) = delete;
    ~UScheme() override;

    CmObject* clone() const override { return new UScheme(*this); }

    // A named colour of the skin (exact name); false (out unchanged) when there is none.
    virtual bool findColor(const char8* name, UColor& out) const;
    // Indexes outside their range answer the entry of index 0.
    virtual const UColor& getColor(int32 colorIndex) const;
    // The brush of a colour index (17 is the default window background); null outside 0..39.
    virtual const UBrush* getBrush(int32 colorIndex) const;
    virtual const UPen& getPen(int32 colorIndex) const;
    virtual const UFont& getFont(int32 fontIndex) const;
    virtual int32 getMetric(int32 metricIndex) const;
    // Answers the index.
    virtual int32 setMetric(int32 metricIndex, int32 value);
    // The system colours into every pen and brush (35, 36 and 38 from the palette). True.
    virtual bool initColors();
    // The default face in the table's sizes and styles, black; metric 6 becomes the system's
    // scroll bar width. True.
    virtual bool initFonts();

    // The text style of an index: the font of that index with its colour and mode.
    virtual const UFont& getTextStyle(int32 index) const;

    // Sets pen and brush of the index and the value kept with the colour.
    void setColor(int32 colorIndex, const UColor& colour, int32 value = 0);
    // Overwrites the colour of an existing name, else adds the name.
    void setNamedColor(const char8* name, const UColor& colour, int32 value = 0);
    int32 countNamedColors() const;
    // Forgets the skin's changes: clears the skin flag and the named colours, then initColors
    // and initFonts. True.
    bool resetToDefaults();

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
