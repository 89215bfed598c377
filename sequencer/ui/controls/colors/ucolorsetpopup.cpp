/*
 * Draws a value as a colour swatch and lets the user change it by picking from a strip of swatches
 * in a popup window. Two numberings meet here: set indices start at 0, with -1 for the own colour,
 * while strip entries are one higher, so entry 0 is the first colour. openPopup hands the value
 * plus one to runColorSetPopup, which runs the strip's window, reads the entry a press left in the
 * strip and converts it back. Popup and strip each hold their own reference on the colour set, and
 * both work without a set.
 */
#include "sequencer/ui/controls/colors/ucolorsetpopup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/ucolorset.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(UColorSetPopup, UOptionPopup, 0)
CMOBJECT_REGISTER_ABSTRACT(UColorSwatchStrip, UView, 0)

TRANSLATED(UColorSetPopup::kDefaultColorText, "Default Color");

namespace {

// Standard palette entries of the drawing.
constexpr int32 kSwatchBlack = 0;
constexpr int32 kSwatchWhite = 1;
constexpr int32 kStripBack = 4;
// The same entry ownColor starts with in the class, so setIndex brings back the initial own
// colour.
constexpr int32 kOwnColorIndex = 7;
constexpr int32 kCellFrame = 11;
constexpr int32 kStripFrame = 31;

// Without a controller no modifier counts as held.
bool modifierHeld() {
    UController* ui = UController::instance();
    return ui && ui->getModifiers() != 0;
}

// The font of the entry names, of the scheme the strip opens with.
const UFont* schemeFont(int32 index) {
    // The pointer leads into the scheme, so callers fetch it for each use and do not keep it.
    UScheme* scheme = UScheme::getDefaultScheme();
    return scheme ? &scheme->getFont(index) : nullptr;
}

} // namespace

// --- UColorSetPopup ---

UColorSetPopup::UColorSetPopup() = default;

// kPopupBits are added to whatever style the caller passes. With a null set the popup shows its
// own colour for every value.
UColorSetPopup::UColorSetPopup(UColorSet* set, const URect& size, uint32 style, UValue* value)
    : UOptionPopup(size, style | kPopupBits, value, nullptr, 0), colorSet(set) {
    if (colorSet) colorSet->addRef();
}

UColorSetPopup::UColorSetPopup(const UColorSetPopup& other)
    : UOptionPopup(other), colorSet(other.colorSet), index(other.index), ownColor(other.ownColor) {
    if (colorSet) colorSet->addRef();
}

UColorSetPopup::~UColorSetPopup() {
    if (colorSet) colorSet->release();
}

// Leaves the popup's value alone. draw goes by the value; index decides only what getColor
// answers, which openPopup passes on as the colour of entry 0.
void UColorSetPopup::setIndex(int32 newIndex) {
    index = newIndex;
    ownColor = UColor(kOwnColorIndex);
}

void UColorSetPopup::setOwnColor(const UColor& colour) {
    index = -1;
    ownColor = colour;
}

UColor UColorSetPopup::getColor() const {
    if (index == -1 || !colorSet) return ownColor;
    return colorSet->getColor(index);
}

UColor UColorSetPopup::colorOfValue(int32 value) const {
    if (value == -1 || !colorSet) return ownColor;
    return colorSet->getColor(value);
}

bool UColorSetPopup::draw(const URect& update) {
    UValue* value = getValue();
    const uint32 style = getStyle();
    if ((style & kHideInactive) && value && !value->plugIsEnabled()) return true;
    // A popup without a value is drawn as if it held -1.
    const int32 shown = value ? value->getValue() : -1;
    if (shown == -1 && (style & kNoOwnColor)) return true;
    const UColor colour = colorOfValue(shown);
    UDrawPort port(this);
    port.setBrush(UBrush(colour));
    port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
    if (style & kMarker) {
        int32 hue = 0;
        int32 saturation = 0;
        int32 lightness = 0;
        colour.getHLS(hue, saturation, lightness);
        // The marker stands out by lightness: white on colours below 128, black from 128 on.
        port.setStandardBrush(lightness < 128 ? kSwatchWhite : kSwatchBlack);
        // Both divisions are in whole numbers, before the conversion to double, so the marker
        // starts on a whole pixel: a client 21 wide gives (21 - 4) / 2 = 8.
        const double left = (getClientWidth() - 4) / 2;
        const double top = (getClientHeight() - 8) / 2;
        UPolygon marker(8);
        const double points[][2] = {{left, top}, {left + 4, top + 4}, {left, top + 8}, {left, top}};
        for (const auto& p : points) marker.addPoint(p);
        port.fillPolygon(marker);
    }
    (void)update;
    return true;
}

bool UColorSetPopup::onMouseDown(const UPoint& where) {
    if ((getStyle() & kPressWithModifier) && !modifierHeld()) return false;
    return UOptionPopup::onMouseDown(where);
}

int32 UColorSetPopup::handleMessage(FMessage* message) {
    if (message && message->isMessage("Wheel") && (getStyle() & kWheelWithModifier) && !modifierHeld())
        return 0;
    return UOptionPopup::handleMessage(message);
}

bool UColorSetPopup::openPopup() {
    UValue* value = getValue();
    if (!value || !value->plugIsEnabled() || (getStyle() & kNoPopup)) return true;
    URect visible;
    // Cells take the height of the popup's visible part, held between 20 and 60: a popup 16 high
    // opens a strip with cells 20 high.
    const int32 height = getVisibleClientRect(visible) ? visible.rect.getHeight() : getClientHeight();
    UPoint below(0, getClientHeight());
    clientToScreen(below);
    // Value -1 becomes entry 0 and value 3 entry 4; the answer is a set index again.
    const int32 chosen = runColorSetPopup(colorSet, getColor(), below, value->getValue() + 1, kCellWidth,
                                          std::clamp(height, kMinCellHeight, kMaxCellHeight));
    // A strip closed without a press answers the old value, so only a different choice becomes an
    // edit.
    if (chosen != value->getValue()) value->setValueWith(chosen, true);
    return true;
}

// --- UColorSwatchStrip ---

UColorSwatchStrip::UColorSwatchStrip(UColorSet* set, const UColor& first, int32 currentEntry, int32 width,
                                     int32 height)
    : UView(URect(), nullptr), colorSet(set), firstColor(first), current(currentEntry), cellWidth(width),
      cellHeight(height) {
    if (colorSet) colorSet->addRef();
    const int32 count = countEntries();
    // The first colour is always an entry, so an empty or missing set still leaves the range 0 to
    // 0. A value beyond the set marks the last entry.
    current = std::clamp(current, 0, count - 1);
    // Two pixels of border on either side: a set of 8 colours has 9 entries, with cells 22 wide 9
    // * 22 + 4 = 202. A longer name widens the strip further.
    int32 stripWidth = count * cellWidth + 4;
    int32 nameHeight = 0;
    if (const UFont* font = schemeFont(UScheme::kSmallDataFont)) {
        UFontMetrics metrics;
        font->getFontMetrics(metrics);
        nameHeight = metrics.height;
        for (int32 entry = 0; entry < count; ++entry)
            stripWidth = std::max(stripWidth, font->getStringWidth(nameOfEntry(entry).text16()) + 4);
    }
    // The size depends on the entries and the font, so the view starts with an empty rectangle and
    // gets its real one here.
    setSize(URect(FRect(0, 0, stripWidth, cellHeight + 4 + nameHeight)), false);
}

UColorSwatchStrip::UColorSwatchStrip(const UColorSwatchStrip& other)
    : UView(other), colorSet(other.colorSet), firstColor(other.firstColor), current(other.current),
      chosen(other.chosen), cellWidth(other.cellWidth), cellHeight(other.cellHeight) {
    if (colorSet) colorSet->addRef();
}

UColorSwatchStrip::~UColorSwatchStrip() {
    if (colorSet) colorSet->release();
}

int32 UColorSwatchStrip::countEntries() const {
    return (colorSet ? colorSet->getCount() : 0) + 1;
}

int32 UColorSwatchStrip::entryAt(int32 x) const {
    const int32 count = countEntries();
    const int32 step = getClientWidth() / count;
    // More entries than pixels would make the step 0 and the division below fail.
    if (step <= 0) return 0;
    // Positions outside the cells go to the nearest end: with 9 entries in 202 pixels the step is
    // 22, so x = 201 gives 9, clamped to 8.
    return std::clamp(x / step, 0, count - 1);
}

UColor UColorSwatchStrip::colorOfEntry(int32 entry) const {
    if (entry <= 0 || !colorSet) return firstColor;
    return colorSet->getColor(entry - 1);
}

String UColorSwatchStrip::nameOfEntry(int32 entry) const {
    if (entry <= 0 || !colorSet) return String(FTranslatedString::get(UColorSetPopup::kDefaultColorText));
    return colorSet->getColorName(entry - 1);
}

bool UColorSwatchStrip::draw(const URect&) {
    UDrawPort port(this);
    const FRect all(0, 0, getClientWidth(), getClientHeight());
    port.setStandardBrush(kStripBack);
    port.fillRect(URect(all));
    port.setStandardPen(kStripFrame);
    port.frameRect(URect(all));
    for (int32 entry = 0; entry < countEntries(); ++entry) {
        FRect cell(2 + entry * cellWidth, 2, 2 + (entry + 1) * cellWidth, 2 + cellHeight);
        // The current cell gets a black ring two pixels thick: black is filled one pixel inside
        // the cell, then the colour two pixels further in. A cell 22 wide shows 20 of black around
        // 16 of colour.
        if (entry == current) {
            FRect ring(cell);
            ring.inset(1);
            port.setStandardBrush(kSwatchBlack);
            port.fillRect(URect(ring));
            ring.inset(2);
            port.setBrush(UBrush(colorOfEntry(entry)));
            port.fillRect(URect(ring));
            continue;
        }
        cell.inset(2);
        port.setBrush(UBrush(colorOfEntry(entry)));
        port.fillRect(URect(cell));
        port.setStandardPen(kCellFrame);
        port.frameRect(URect(cell));
    }
    if (const UFont* font = schemeFont(UScheme::kDataFont)) {
        const String name = nameOfEntry(current);
        const int32 width = font->getStringWidth(name.text16());
        const int32 centre = 2 + current * cellWidth + cellWidth / 2;
        // The name is centred under the current cell but kept inside the strip: at entry 0 with
        // cells 22 wide, a name 80 wide would start at 13 - 40 = -27 and starts at 2. The inner
        // max keeps the upper bound from falling below 2, which std::clamp requires.
        const int32 left = std::clamp(centre - width / 2, 2, std::max(2, getClientWidth() - 2 - width));
        port.setFont(*font);
        port.drawString(name.text16(), URect(FRect(left, cellHeight + 4, left + width, getClientHeight())),
                        UDrawDevice::kLeft, 0);
    }
    return true;
}

bool UColorSwatchStrip::onMouseMove(const UPoint& where) {
    const int32 entry = entryAt(where.x);
    if (entry != current) {
        current = entry;
        redraw();
    }
    return true;
}

bool UColorSwatchStrip::onMouseEnter(const UPoint& where) {
    return onMouseMove(where);
}

bool UColorSwatchStrip::onMouseDown(const UPoint& where) {
    // The entry is recorded before the window closes, because runColorSetPopup reads it from the
    // strip afterwards.
    chosen = entryAt(where.x);
    current = chosen;
    if (UWindow* window = getWindow()) window->close();
    return true;
}

int32 runColorSetPopup(UColorSet* set, const UColor& firstColor, const UPoint& where, int32 currentEntry,
                       int32 cellWidth, int32 cellHeight) {
    auto* strip = new UColorSwatchStrip(set, firstColor, currentEntry, cellWidth, cellHeight);
    // This second reference keeps the strip alive once the popup window is gone, so that its
    // chosen entry can still be read.
    strip->addRef();
    const FRect& size = strip->getFrameRect().rect;
    auto* popup = new UPopupWindow(
        URect(FRect(where.x, where.y, where.x + size.getWidth(), where.y + size.getHeight())), 0, nullptr);
    // A strip the window did not take still has the reference from its creation, which is given up
    // here.
    if (!popup->addSubView(strip)) strip->release();
    // The strip closes the window itself in onMouseDown, after noting the entry.
    popup->setPopupFlag(UPopupWindow::kCloseOnPress, false);
    UPopupWindow::runPopup(popup);
    const int32 chosen = strip->getChosenEntry();
    strip->release();
    // Answers from the caller's entry, not the strip's clamped one: value 12 with a set of 8 marks
    // entry 8, yet closing without a choice gives 12 back.
    if (chosen < 0) return currentEntry - 1;
    return chosen - 1;
}
