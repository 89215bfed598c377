// `UDelegatingScheme`: a scheme that gives a view tree the look of another scheme (its
// delegate, one reference held): every colour, font, metric, control and drawing query that one
// of a scheme's own tables answers goes to the delegate with the same arguments; what `UScheme`
// builds from those queries (the standard elements by type, text styles) stays `UScheme`'s and so
// reaches the delegate through them. Initialising colours and fonts is the delegate's business:
// both answer false here. A delegating scheme made without a delegate must not be asked
// anything.
//
// `UDialogScheme`: the delegating scheme of windows inside dialogs: asked for the colour or
// brush "windowback" (17) it answers the delegate's "dialogback" (18); fonts are forwarded.
// The application makes one over its default scheme as the dialog scheme.
//
// Main thread.
#pragma once

#include "sequencer/ui/graphics/colors/uscheme.h"

class UDelegatingScheme : public UScheme {
public:
    CMOBJECT_CLASS(UDelegatingScheme, UScheme)

    explicit UDelegatingScheme(UScheme* delegate = nullptr);
    UDelegatingScheme(const UDelegatingScheme& other);
    UDelegatingScheme& operator=(const UDelegatingScheme&) = delete;
    ~UDelegatingScheme() override;

    CmObject* clone() const override { return new UDelegatingScheme(*this); }

    UScheme* getDelegate() const { return delegate; }

    bool findColor(const char8* name, UColor& out) const override;
    const UColor& getColor(int32 colorIndex) const override;
    const UBrush* getBrush(int32 colorIndex) const override;
    const UPen& getPen(int32 colorIndex) const override;
    const UFont& getFont(int32 fontIndex) const override;
    UView* createControl(int32 controlType, const URect& size, int32 style, UValue* value,
                         const char16* title) override;
    int32 getMetric(int32 metricIndex) const override;
    int32 setMetric(int32 metricIndex, int32 value) override;
    void drawWorkArea(UDrawDevice& port, const URect& rect, bool scrollCorner) override;
    void drawDialogFrame(UDrawDevice& port, const URect& rect, const char16* title) override;
    void drawGroupFrame(UDrawDevice& port, const URect& rect, const char16* title) override;
    void drawButton(UDrawDevice& port, const URect& rect, const char16* title) override;
    void drawButtonPressed(UDrawDevice& port, const URect& rect, const char16* title,
                           bool highlighted) override;
    void drawEdge(UDrawDevice& port, const URect& rect, bool sunken) override;
    void drawDataField(UDrawDevice& port, const URect& rect) override;
    void drawDialogField(UDrawDevice& port, const URect& rect) override;
    void drawRaisedPanel(UDrawDevice& port, const URect& rect) override;
    void drawFlatPanel(UDrawDevice& port, const URect& rect) override;
    void drawPlainFrame(UDrawDevice& port, const URect& rect, bool unused) override;
    void drawTopTab(UDrawDevice& port, const URect& rect, bool active) override;
    void drawBottomTab(UDrawDevice& port, const URect& rect, bool active) override;
    void drawSeparator(UDrawDevice& port, const URect& rect) override;
    void drawHeaderCell(UDrawDevice& port, const URect& rect, bool pressed) override;
    void drawProgress(UDrawDevice& port, const URect& rect, float fraction, bool indeterminate,
                      const char16* text) override;
    void drawProgressStyled(UDrawDevice& port, const URect& rect, float fraction, bool indeterminate,
                            const char16* text, const UBrush& bar, const UFont& font) override;
    void drawRaisedThinFrame(UDrawDevice& port, const URect& rect) override;
    void drawCenteredText(UDrawDevice& port, const URect& rect, const char16* text) override;
    void drawSortMarker(UDrawDevice& port, const URect& rect, bool pointsDown) override;
    void drawColumnHeader(UDrawDevice& port, const URect& rect, int32 state, bool marked) override;
    void drawColumnHeaderText(UDrawDevice& port, const URect& rect, const char16* text, bool marked) override;
    void drawThinFrame(UDrawDevice& port, const URect& rect, bool raised) override;
    void drawCross(UDrawDevice& port, const URect& rect, const UColor& colour) override;
    void drawCheckBox(UDrawDevice& port, const URect& rect, int32 state, const UColor& frame,
                      const UColor& fill, const UColor& mark, int32 size) override;
    void drawTick(UDrawDevice& port, const URect& rect, const UColor& colour) override;
    void drawExpander(UDrawDevice& port, const URect& rect, bool expanded, const UColor& frame,
                      const UColor& fill, const UColor& sign) override;
    void drawArrow(UDrawDevice& port, const URect& rect, int32 direction) override;
    bool initColors() override { return false; }
    bool initFonts() override { return false; }

private:
    UScheme* delegate;
};

class UDialogScheme : public UDelegatingScheme {
public:
    CMOBJECT_CLASS(UDialogScheme, UDelegatingScheme)

    explicit UDialogScheme(UScheme* delegate = nullptr) : UDelegatingScheme(delegate) {}
    UDialogScheme(const UDialogScheme& other) = default;

    CmObject* clone() const override { return new UDialogScheme(*this); }

    const UColor& getColor(int32 colorIndex) const override;
    const UBrush* getBrush(int32 colorIndex) const override;
};
