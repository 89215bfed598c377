/*
 * Forwards the queries put to one scheme to another, so a view tree can take its look from a
 * scheme that others share. Each forwarding method hands its arguments unchanged to the delegate,
 * which then works with its own pens, brushes and metrics; no answer is cached here, so a change
 * in the delegate shows at the next query. One counted reference holds the delegate from
 * construction to destruction. The dialog variant swaps one colour index before forwarding, which
 * affects colours and brushes asked for directly, not those the delegate uses inside its own
 * drawing.
 */
#include "sequencer/ui/graphics/colors/udialogscheme.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UDelegatingScheme, UScheme, 0)
CMOBJECT_REGISTER(UDialogScheme, UDelegatingScheme, 0)

UDelegatingScheme::UDelegatingScheme(UScheme* delegate) : delegate(delegate) {
    // The reference keeps the delegate alive as long as this scheme. Null is accepted here, but
    // the forwarding methods dereference the pointer without a test.
    if (delegate) delegate->addRef();
}

// A copy shares the delegate instead of cloning it, while the base constructor duplicates this
// scheme's own tables.
UDelegatingScheme::UDelegatingScheme(const UDelegatingScheme& other)
    : UScheme(other), delegate(other.delegate) {
    // The copy's destructor releases as well, so the copy needs a reference of its own.
    if (delegate) delegate->addRef();
}

UDelegatingScheme::~UDelegatingScheme() {
    if (delegate) delegate->release();
}

bool UDelegatingScheme::findColor(const char8* name, UColor& out) const {
    return delegate->findColor(name, out);
}

// The reference comes from the delegate, so its lifetime depends on the delegate and not on this
// scheme's own tables.
const UColor& UDelegatingScheme::getColor(int32 colorIndex) const {
    return delegate->getColor(colorIndex);
}

const UBrush* UDelegatingScheme::getBrush(int32 colorIndex) const {
    return delegate->getBrush(colorIndex);
}

const UPen& UDelegatingScheme::getPen(int32 colorIndex) const {
    return delegate->getPen(colorIndex);
}

const UFont& UDelegatingScheme::getFont(int32 fontIndex) const {
    return delegate->getFont(fontIndex);
}

UView* UDelegatingScheme::createControl(int32 controlType, const URect& size, int32 style, UValue* value,
                                        const char16* title) {
    return delegate->createControl(controlType, size, style, value, title);
}

int32 UDelegatingScheme::getMetric(int32 metricIndex) const {
    return delegate->getMetric(metricIndex);
}

// This writes through: a metric set here changes the delegate, and so also the other schemes and
// views that use it.
int32 UDelegatingScheme::setMetric(int32 metricIndex, int32 value) {
    return delegate->setMetric(metricIndex, value);
}

// A forwarded drawing call runs entirely on the delegate. Whatever it needs in turn, such as pens
// for a bevel or the margin of a title, it asks of itself and not of this object.
void UDelegatingScheme::drawWorkArea(UDrawDevice& port, const URect& rect, bool scrollCorner) {
    delegate->drawWorkArea(port, rect, scrollCorner);
}

void UDelegatingScheme::drawDialogFrame(UDrawDevice& port, const URect& rect, const char16* title) {
    delegate->drawDialogFrame(port, rect, title);
}

void UDelegatingScheme::drawGroupFrame(UDrawDevice& port, const URect& rect, const char16* title) {
    delegate->drawGroupFrame(port, rect, title);
}

void UDelegatingScheme::drawButton(UDrawDevice& port, const URect& rect, const char16* title) {
    delegate->drawButton(port, rect, title);
}

void UDelegatingScheme::drawButtonPressed(UDrawDevice& port, const URect& rect, const char16* title,
                                          bool highlighted) {
    delegate->drawButtonPressed(port, rect, title, highlighted);
}

void UDelegatingScheme::drawEdge(UDrawDevice& port, const URect& rect, bool sunken) {
    delegate->drawEdge(port, rect, sunken);
}

void UDelegatingScheme::drawDataField(UDrawDevice& port, const URect& rect) {
    delegate->drawDataField(port, rect);
}

void UDelegatingScheme::drawDialogField(UDrawDevice& port, const URect& rect) {
    delegate->drawDialogField(port, rect);
}

void UDelegatingScheme::drawRaisedPanel(UDrawDevice& port, const URect& rect) {
    delegate->drawRaisedPanel(port, rect);
}

void UDelegatingScheme::drawFlatPanel(UDrawDevice& port, const URect& rect) {
    delegate->drawFlatPanel(port, rect);
}

// The last argument is passed on although UScheme ignores it, since a delegate of another class
// may use it.
void UDelegatingScheme::drawPlainFrame(UDrawDevice& port, const URect& rect, bool unused) {
    delegate->drawPlainFrame(port, rect, unused);
}

void UDelegatingScheme::drawTopTab(UDrawDevice& port, const URect& rect, bool active) {
    delegate->drawTopTab(port, rect, active);
}

void UDelegatingScheme::drawBottomTab(UDrawDevice& port, const URect& rect, bool active) {
    delegate->drawBottomTab(port, rect, active);
}

void UDelegatingScheme::drawSeparator(UDrawDevice& port, const URect& rect) {
    delegate->drawSeparator(port, rect);
}

void UDelegatingScheme::drawHeaderCell(UDrawDevice& port, const URect& rect, bool pressed) {
    delegate->drawHeaderCell(port, rect, pressed);
}

void UDelegatingScheme::drawProgress(UDrawDevice& port, const URect& rect, float fraction, bool indeterminate,
                                     const char16* text) {
    delegate->drawProgress(port, rect, fraction, indeterminate, text);
}

void UDelegatingScheme::drawProgressStyled(UDrawDevice& port, const URect& rect, float fraction,
                                           bool indeterminate, const char16* text, const UBrush& bar,
                                           const UFont& font) {
    delegate->drawProgressStyled(port, rect, fraction, indeterminate, text, bar, font);
}

void UDelegatingScheme::drawRaisedThinFrame(UDrawDevice& port, const URect& rect) {
    delegate->drawRaisedThinFrame(port, rect);
}

void UDelegatingScheme::drawCenteredText(UDrawDevice& port, const URect& rect, const char16* text) {
    delegate->drawCenteredText(port, rect, text);
}

void UDelegatingScheme::drawSortMarker(UDrawDevice& port, const URect& rect, bool pointsDown) {
    delegate->drawSortMarker(port, rect, pointsDown);
}

void UDelegatingScheme::drawColumnHeader(UDrawDevice& port, const URect& rect, int32 state, bool marked) {
    delegate->drawColumnHeader(port, rect, state, marked);
}

void UDelegatingScheme::drawColumnHeaderText(UDrawDevice& port, const URect& rect, const char16* text,
                                             bool marked) {
    delegate->drawColumnHeaderText(port, rect, text, marked);
}

void UDelegatingScheme::drawThinFrame(UDrawDevice& port, const URect& rect, bool raised) {
    delegate->drawThinFrame(port, rect, raised);
}

void UDelegatingScheme::drawCross(UDrawDevice& port, const URect& rect, const UColor& colour) {
    delegate->drawCross(port, rect, colour);
}

void UDelegatingScheme::drawCheckBox(UDrawDevice& port, const URect& rect, int32 state, const UColor& frame,
                                     const UColor& fill, const UColor& mark, int32 size) {
    delegate->drawCheckBox(port, rect, state, frame, fill, mark, size);
}

void UDelegatingScheme::drawTick(UDrawDevice& port, const URect& rect, const UColor& colour) {
    delegate->drawTick(port, rect, colour);
}

void UDelegatingScheme::drawExpander(UDrawDevice& port, const URect& rect, bool expanded, const UColor& frame,
                                     const UColor& fill, const UColor& sign) {
    delegate->drawExpander(port, rect, expanded, frame, fill, sign);
}

void UDelegatingScheme::drawArrow(UDrawDevice& port, const URect& rect, int32 direction) {
    delegate->drawArrow(port, rect, direction);
}

// Index 17 is asked of the delegate as 18; other indices go through as they are, for example 5 as
// 5. The call must stay qualified, because an unqualified one would enter this override again
// without end.
const UColor& UDialogScheme::getColor(int32 colorIndex) const {
    return UDelegatingScheme::getColor(colorIndex == kWindowBack ? kDialogBack : colorIndex);
}

// Must keep the same mapping as getColor, or an area filled with the brush would differ from one
// painted in the colour.
const UBrush* UDialogScheme::getBrush(int32 colorIndex) const {
    return UDelegatingScheme::getBrush(colorIndex == kWindowBack ? kDialogBack : colorIndex);
}
