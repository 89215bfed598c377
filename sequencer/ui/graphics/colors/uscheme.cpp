/*
 * Holds the look of the user interface as tables of pens, brushes, fonts and metrics, and draws
 * the standard elements from them. The tables are filled from system colours and built-in
 * defaults, then a skin can be laid over them by name and the result exported again. Drawing goes
 * through the virtual getters and draw methods, so a derived scheme can replace a single colour or
 * a whole element. Shared slots hold the default, dialog, application and system schemes and a
 * temporary override, each with one counted reference. Colours and fonts must be initialised
 * before a new scheme is drawn with.
 */
#include "sequencer/ui/graphics/colors/uscheme.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/ucustomradiobutton.h"
#include "sequencer/ui/controls/buttons/uplatformcontrol.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/controls/uscrollbar.h"
#include "sequencer/ui/dialogs/ucustomprogressbar.h"
#include "sequencer/ui/graphics/colors/systemcolors.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/uhelpcontrols.h"
#include "sequencer/win/draw/core/win32types.h"
#include "sequencer/win/urect.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

CMOBJECT_REGISTER(UScheme, CmObject, 0)

namespace {

// The position in this table is the colour index, so the order must match the colour constants and
// kColorSources. Raising kColorCount without adding a name leaves a null pointer at the end, which
// colorIndexOf would hand to strcmp.
const char8* const kColorNames[UScheme::kColorCount] = {"buttonface",
                                                        "buttonhilight",
                                                        "buttontop",
                                                        "buttonbottom",
                                                        "buttontop2",
                                                        "buttonbottom2",
                                                        "frame",
                                                        "frametop",
                                                        "framebottom",
                                                        "frame2",
                                                        "frametop2",
                                                        "framebottom2",
                                                        "datafieldback",
                                                        "datafieldfore",
                                                        "datafieldforeinactive",
                                                        "datafieldtop",
                                                        "datafieldbottom",
                                                        "windowback",
                                                        "dialogback",
                                                        "panelback",
                                                        "labelcolor",
                                                        "labelcolorinactive",
                                                        "workarea",
                                                        "multipane",
                                                        "focus",
                                                        "select",
                                                        "text",
                                                        "textselect",
                                                        "listback",
                                                        "listfore",
                                                        "listselect",
                                                        "listselecttext",
                                                        "tooltipback",
                                                        "tooltipfore",
                                                        "menuback",
                                                        "hyperlink",
                                                        "preferenceheader",
                                                        "sortmarker",
                                                        "datafieldledback",
                                                        "progressbar"};

// The system colour of each colour index; -1 marks the three palette entries.
const int32 kColorSources[UScheme::kColorCount] = {win32::COLOR_BTNFACE,
                                                   win32::COLOR_BTNHIGHLIGHT,
                                                   win32::COLOR_3DLIGHT,
                                                   win32::COLOR_BTNSHADOW,
                                                   win32::COLOR_BTNHIGHLIGHT,
                                                   win32::COLOR_3DDKSHADOW,
                                                   win32::COLOR_WINDOWFRAME,
                                                   win32::COLOR_BTNHIGHLIGHT,
                                                   win32::COLOR_BTNSHADOW,
                                                   win32::COLOR_WINDOWFRAME,
                                                   win32::COLOR_BTNHIGHLIGHT,
                                                   win32::COLOR_BTNSHADOW,
                                                   win32::COLOR_WINDOW,
                                                   win32::COLOR_WINDOWTEXT,
                                                   win32::COLOR_GRAYTEXT,
                                                   win32::COLOR_BTNSHADOW,
                                                   win32::COLOR_BTNHIGHLIGHT,
                                                   win32::COLOR_BTNFACE,
                                                   win32::COLOR_BTNFACE,
                                                   win32::COLOR_BTNFACE,
                                                   win32::COLOR_WINDOWTEXT,
                                                   win32::COLOR_GRAYTEXT,
                                                   win32::COLOR_WINDOW,
                                                   win32::COLOR_WINDOW,
                                                   win32::COLOR_HIGHLIGHT,
                                                   win32::COLOR_HIGHLIGHT,
                                                   win32::COLOR_WINDOWTEXT,
                                                   win32::COLOR_HIGHLIGHTTEXT,
                                                   win32::COLOR_WINDOW,
                                                   win32::COLOR_WINDOWTEXT,
                                                   win32::COLOR_HIGHLIGHT,
                                                   win32::COLOR_HIGHLIGHTTEXT,
                                                   win32::COLOR_INFOBK,
                                                   win32::COLOR_INFOTEXT,
                                                   win32::COLOR_MENU,
                                                   -1,
                                                   -1,
                                                   win32::COLOR_BTNFACE,
                                                   -1,
                                                   win32::COLOR_BTNTEXT};

// The palette entry of the progress bar's default bar.
constexpr int32 kHyperlinkPalette = 18;

// Palette entries of "hyperlink", "preferenceheader" and "datafieldledback".
int32 paletteEntryOf(int32 index) {
    // Index 35 gives 18 and index 36 gives 9; whatever else is asked gives 0, which is how index
    // 38 gets its entry. The numbers are positions in kColorNames, so moving a name there means
    // changing them here.
    return index == 35 ? 18 : index == 36 ? 9 : 0;
}

// One row of the metric defaults: the name a skin uses for the metric and the value a new scheme
// starts with.
struct MetricEntry {
    const char8* name;
    int32 value;
};
// Rows are found by metric index, so their order must match the metric constants. The value for
// "scrollbarwidth" holds only until initFonts puts the system's width in its place.
const MetricEntry kMetrics[UScheme::kMetricCount] = {{"margin", 8},
                                                     {"buttonheight", 22},
                                                     {"buttonwidth", 80},
                                                     {"datafieldheight", 20},
                                                     {"datafieldwidth", 80},
                                                     {"datafieldborder", 2},
                                                     {"scrollbarwidth", 18},
                                                     {"listrowheight", 16},
                                                     {"radiobuttonheight", 20},
                                                     {"checkboxheight", 20},
                                                     {"texteditframe", 2},
                                                     {"listboxframe", 2},
                                                     {"tabheight", 20},
                                                     {"tabwidth", 50},
                                                     {"taboverlap", 2},
                                                     {"columnheaderheight", 16},
                                                     {"columnheaderspacing", 0},
                                                     {"expansionboxwidth", 9},
                                                     {"expansionboxheight", 9},
                                                     {"dlg.inset", 8},
                                                     {"dlg.btn.inset.h", 8},
                                                     {"dlg.btn.inset.v", 8},
                                                     {"dlg.btn.spacing", 8},
                                                     {"dlg.btn.sizer.inset", 18}};

// One row of the font defaults; initFonts copies size and style into the scheme's font of the same
// index.
struct FontEntry {
    const char8* name;
    int32 size;
    int16 style;
};
// The order must match the font constants, because getFont and the exports use the row number as
// the font index.
const FontEntry kFonts[UScheme::kFontCount] = {
    {"message", 12, 0},    {"label", 11, 0},      {"smalllabel", 10, 0},      {"tinylabel", 9, 0},
    {"largelabel", 12, 0}, {"data", 11, 1},       {"smalldata", 10, 1},       {"largedata", 13, 1},
    {"dataXL", 16, 1},     {"monospaced", 12, 0}, {"smallmonospaced", 10, 0}, {"list", 11, 0},
    {"tab", 12, 0},        {"column", 11, 0}};

// Finds a row by name in any table whose rows hold a name pointer. The member pointer says which
// field to compare, so metrics and fonts share one search, and the array reference supplies the
// row count.
template <typename T, size_t N>
int32 indexOfName(const T (&table)[N], const char8* name, const char8* T::*field) {
    // strcmp must not be given a null pointer, so a missing name counts as not found.
    if (!name) return -1;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(table[i].*field, name) == 0) return static_cast<int32>(i);
    return -1;
}

// Colour names are plain strings and not rows with a name field, so they need their own search.
// The comparison is case-sensitive: "Text" is not found, "text" gives 26.
int32 colorIndexOf(const char8* name) {
    if (!name) return -1;
    for (int32 i = 0; i < UScheme::kColorCount; ++i)
        if (std::strcmp(kColorNames[i], name) == 0) return i;
    return -1;
}

// Converts a system colour, red in the lowest byte, to 16-bit channels by moving each byte to the
// upper half. For 0x00C08040 red becomes 0x4000, green 0x8000 and blue 0xC000. A full byte gives
// 0xFF00, the value also passed as the fourth channel.
UColor fromColorRef(uint32 bgr) {
    return UColor(static_cast<uint16>((bgr & 0xFF) << 8), static_cast<uint16>(((bgr >> 8) & 0xFF) << 8),
                  static_cast<uint16>(((bgr >> 16) & 0xFF) << 8), 0xFF00);
}

// These five slots each own one reference to their scheme, or are null. They are changed through
// replace alone, which keeps the counts right.
UScheme* defaultScheme = nullptr;
UScheme* dialogScheme = nullptr;
UScheme* applicationScheme = nullptr;
UScheme* systemScheme = nullptr;
UScheme* activeOverride = nullptr;

// Puts a scheme into a slot and moves the slot's reference with it. Null empties the slot.
void replace(UScheme*& holder, UScheme* scheme) {
    // Setting the same scheme again changes neither the slot nor the count.
    if (holder == scheme) return;
    // The new scheme is secured before the old one is let go, because the old one may hold the
    // last other reference to it, as a delegating scheme does to its delegate.
    if (scheme) scheme->addRef();
    UScheme* old = holder;
    // The slot is updated before the release, so a destructor triggered by it no longer finds the
    // old scheme there.
    holder = scheme;
    if (old) old->release();
}

} // namespace

// The scheme's whole state, allocated once per scheme. Pens, brushes and colour values are
// parallel arrays under the same colour index and have to be changed together.
struct UScheme::Tables {
    UPen pens[kColorCount];
    UBrush brushes[kColorCount];
    int32 colorValues[kColorCount] = {};
    UFont fonts[kFontCount];
    int32 metrics[kMetricCount] = {};
    bool skinApplied = false;
    // Owned entries, in the order the skin gave them.
    std::vector<USkinColorEntry*> namedColors;
    // The named style flags that are set.
    std::vector<std::string> styleFlags;

    // Only the metrics get their defaults here. Pens, brushes and fonts stay as their own
    // constructors leave them until initColors and initFonts run.
    Tables() {
        for (int32 i = 0; i < kMetricCount; ++i) metrics[i] = kMetrics[i].value;
    }
    // Copies by hand, field by field; a field added to the struct has to be added here too, or
    // copies would silently start with its default.
    Tables(const Tables& other) : skinApplied(other.skinApplied), styleFlags(other.styleFlags) {
        // The entries are cloned and not shared, so recolouring a named colour in one scheme
        // leaves its copy alone. Their order is kept.
        namedColors.reserve(other.namedColors.size());
        for (const USkinColorEntry* entry : other.namedColors)
            namedColors.push_back(static_cast<USkinColorEntry*>(entry->clone()));
        for (int32 i = 0; i < kColorCount; ++i) {
            pens[i] = other.pens[i];
            brushes[i] = other.brushes[i];
            colorValues[i] = other.colorValues[i];
        }
        for (int32 i = 0; i < kFontCount; ++i) fonts[i] = other.fonts[i];
        for (int32 i = 0; i < kMetricCount; ++i) metrics[i] = other.metrics[i];
    }
    // Assignment would copy the entry pointers without their references, so it is ruled out.
    Tables& operator=(const Tables&) = delete;
    ~Tables() { removeNamedColors(); }

    // Drops the reference to each named colour and leaves the list empty.
    void removeNamedColors() {
        std::vector<USkinColorEntry*> old;
        // The list is emptied before the first release, so it never holds a pointer to an entry
        // that is already gone.
        old.swap(namedColors);
        for (USkinColorEntry* entry : old) entry->release();
    }
};

UScheme::UScheme() : tables(new Tables) {}

// A copy gets tables of its own; later changes to either scheme do not reach the other.
UScheme::UScheme(const UScheme& other) : CmObject(other), tables(new Tables(*other.tables)) {}

UScheme::~UScheme() {
    // The scheme registry only points at its schemes: whatever name this one was registered
    // under must not answer it once it is gone.
    USchemeClass::unregisterScheme(this);
    delete tables;
}

// Looks only among the named colours, not among the indexed ones: "buttonface" is found here only
// if it was added as a named colour. When nothing matches, out is left untouched, which the
// fallback methods below rely on.
bool UScheme::findColor(const char8* name, UColor& out) const {
    if (!name) return false;
    for (const USkinColorEntry* entry : tables->namedColors)
        if (entry->getName() == name) {
            out = entry->getColor();
            return true;
        }
    return false;
}

// The colour is read from the brush, so no separate colour table has to be kept in step. An index
// out of range answers entry 0, "buttonface"; the result is a reference into the tables and
// changes with a later setColor.
const UColor& UScheme::getColor(int32 colorIndex) const {
    return tables->brushes[(colorIndex >= 0 && colorIndex < kColorCount) ? colorIndex : 0].getColor();
}

// The pointer is never null, as a wrong index falls back to entry 0. The brush still belongs to
// the scheme.
const UBrush* UScheme::getBrush(int32 colorIndex) const {
    return &tables->brushes[(colorIndex >= 0 && colorIndex < kColorCount) ? colorIndex : 0];
}

const UPen& UScheme::getPen(int32 colorIndex) const {
    return tables->pens[(colorIndex >= 0 && colorIndex < kColorCount) ? colorIndex : 0];
}

const UFont& UScheme::getFont(int32 fontIndex) const {
    return tables->fonts[(fontIndex >= 0 && fontIndex < kFontCount) ? fontIndex : 0];
}

// Goes through the virtual getFont, so a derived scheme that answers fonts differently is
// respected here too.
const UFont& UScheme::getTextStyle(int32 index) const {
    return getFont(index);
}

// A wrong index answers metric 0, the margin, so a caller gets a plausible size and no error.
int32 UScheme::getMetric(int32 metricIndex) const {
    return tables->metrics[(metricIndex >= 0 && metricIndex < kMetricCount) ? metricIndex : 0];
}

// A flag is on when its name is in the list; an unknown or null name is off.
bool UScheme::getStyleFlag(const char8* name) const {
    if (!name) return false;
    for (const std::string& flag : tables->styleFlags)
        if (flag == name) return true;
    return false;
}

void UScheme::setStyleFlag(const char8* name, bool on) {
    // Leaving early when the flag already has the wanted state keeps each name in the list at most
    // once, so switching off needs to erase only one entry.
    if (!name || getStyleFlag(name) == on) return;
    if (on) {
        tables->styleFlags.emplace_back(name);
        return;
    }
    for (auto it = tables->styleFlags.begin(); it != tables->styleFlags.end(); ++it)
        if (*it == name) {
            // Erasing invalidates the iterator, so the loop must end here.
            tables->styleFlags.erase(it);
            return;
        }
}

// Unlike reading, writing does not fall back to entry 0, since that would overwrite the margin.
// The index is returned in either case, so the result does not tell whether something was stored.
int32 UScheme::setMetric(int32 metricIndex, int32 value) {
    if (metricIndex >= 0 && metricIndex < kMetricCount) tables->metrics[metricIndex] = value;
    return metricIndex;
}

// Sets pen, brush and value together, so a line and a fill of the same index keep the same colour.
// An index out of range is ignored.
void UScheme::setColor(int32 colorIndex, const UColor& colour, int32 value) {
    if (colorIndex < 0 || colorIndex >= kColorCount) return;
    tables->pens[colorIndex].setColor(colour);
    tables->brushes[colorIndex].setColor(colour);
    tables->colorValues[colorIndex] = value;
}

// Recolours the entry of that name or appends a new one. A known entry stays in its place, so
// names remain unique and the order is that of first use.
void UScheme::setNamedColor(const char8* name, const UColor& colour, int32 value) {
    if (!name) return;
    for (USkinColorEntry* entry : tables->namedColors)
        if (entry->getName() == name) {
            entry->setColor(colour);
            return;
        }
    // The new entry's initial reference belongs to the list and is given back by
    // removeNamedColors.
    tables->namedColors.push_back(new USkinColorEntry(name, colour, value));
}

int32 UScheme::countNamedColors() const {
    return static_cast<int32>(tables->namedColors.size());
}

// Loads each indexed colour from the system, or from the palette where the source is negative. It
// reads the current system colours, so calling it again picks up changed ones, and it overwrites
// indexed colours a skin has set.
bool UScheme::initColors() {
    for (int32 i = 0; i < kColorCount; ++i) {
        const UColor colour =
            kColorSources[i] < 0 ? UColor(paletteEntryOf(i)) : fromColorRef(getSystemColor(kColorSources[i]));
        tables->pens[i].setColor(colour);
        tables->brushes[i].setColor(colour);
    }
    return true;
}

// Gives the fonts their default size and style.
bool UScheme::initFonts() {
    for (int32 i = 0; i < kFontCount; ++i) {
        UFont& font = tables->fonts[i];
        font.setColor(UColor(0));
        font.setFaceName(u"");
        font.setSize(kFonts[i].size);
        font.setStyle(kFonts[i].style);
    }
    // The scroll bar width is a system setting and is refreshed along with the fonts; drawWorkArea
    // sizes its corner by it.
    tables->metrics[kScrollBarWidth] = getSystemScrollBarWidth();
    return true;
}

// Clears the skin mark and the named colours, then reloads colours and fonts. Both init methods
// are virtual, so a derived scheme's versions run; their results are not looked at, and the answer
// is true even if one returns false.
bool UScheme::resetToDefaults() {
    tables->skinApplied = false;
    tables->removeNamedColors();
    initColors();
    initFonts();
    return true;
}

// Answers -1 for an unknown name, which applySkinScheme takes as the sign to store a named colour.
// The getters must not be fed that value unchecked, as they would answer entry 0.
int32 UScheme::getColorIndex(const char8* name) {
    return colorIndexOf(name);
}

int32 UScheme::getMetricIndex(const char8* name) {
    return indexOfName(kMetrics, name, &MetricEntry::name);
}

int32 UScheme::getFontIndex(const char8* name) {
    return indexOfName(kFonts, name, &FontEntry::name);
}

// The reverse of getColorIndex: 17 gives "windowback". A wrong index gives null here and not the
// name of entry 0.
const char8* UScheme::getColorName(int32 index) {
    return (index >= 0 && index < kColorCount) ? kColorNames[index] : nullptr;
}

const char8* UScheme::getMetricName(int32 index) {
    return (index >= 0 && index < kMetricCount) ? kMetrics[index].name : nullptr;
}

const char8* UScheme::getFontName(int32 index) {
    return (index >= 0 && index < kFontCount) ? kFonts[index].name : nullptr;
}

// The override wins over the caller's own scheme for as long as one is set. No reference is added,
// so a caller that keeps the result must add its own.
UScheme* UScheme::getActiveScheme(UScheme* fallback) {
    return activeOverride ? activeOverride : fallback;
}

// The getters lend the pointer without adding a reference, and answer null while the slot is
// empty.
UScheme* UScheme::getDefaultScheme() {
    return defaultScheme;
}

UScheme* UScheme::getDialogScheme() {
    return dialogScheme;
}

UScheme* UScheme::getApplicationScheme() {
    return applicationScheme;
}

UScheme* UScheme::getSystemScheme() {
    return systemScheme;
}

// The setters take their own reference, so the caller keeps the one it had. Passing null gives up
// the slot's reference.
void UScheme::setDefaultScheme(UScheme* scheme) {
    replace(defaultScheme, scheme);
}

void UScheme::setDialogScheme(UScheme* scheme) {
    replace(dialogScheme, scheme);
}

void UScheme::setApplicationScheme(UScheme* scheme) {
    replace(applicationScheme, scheme);
}

void UScheme::setSystemScheme(UScheme* scheme) {
    replace(systemScheme, scheme);
}

void UScheme::setActiveOverride(UScheme* scheme) {
    replace(activeOverride, scheme);
}

// Makes a scheme the override for the lifetime of this object and puts the previous one back
// afterwards. Nested scopes must end in reverse order, as local variables do, or an older override
// would return too late. A null scheme makes a scope that changes nothing.
SchemeOverrideScope::SchemeOverrideScope(UScheme* scheme) {
    if (!scheme) return;
    // With a null fallback this answers the override itself, or null when there is none.
    saved = UScheme::getActiveScheme(nullptr);
    // Replacing the override drops the slot's reference to the old one, so the scope has to hold
    // its own until it restores it.
    if (saved) saved->addRef();
    active = true;
    UScheme::setActiveOverride(scheme);
}

SchemeOverrideScope::~SchemeOverrideScope() {
    // Without this test a scope made with null would clear an override that others had set.
    if (!active) return;
    // The slot takes its new reference before the scope gives up its own, so the count of the
    // saved scheme cannot reach zero in between.
    UScheme::setActiveOverride(saved);
    if (saved) saved->release();
}

namespace {

// moveTo the first point, lineTo each following one.
void polyline(UDrawDevice& port, std::initializer_list<FPoint> points) {
    // The first point is read without a test, so the list must not be empty. A single point only
    // moves the pen and draws no line.
    const FPoint* point = points.begin();
    port.moveTo(UPoint(point->x, point->y));
    for (++point; point != points.end(); ++point) port.lineTo(UPoint(point->x, point->y));
}

// Two rings of a bevel, inward from the rectangle's last pixels. Per ring the top-left edge in
// the ring's first pen (from above the bottom-left corner to the top-right one), then the
// bottom-right edge in its second pen, drawn by bottomRight(l, t, r, b).
template <typename BottomRight>
void bevelRings(UDrawDevice& port, const UScheme& scheme, const URect& rect, const int32 (&pens)[2][2],
                BottomRight bottomRight) {
    // The right and bottom of a rectangle lie one past its last pixel. For a rectangle from 0,0 to
    // 10,10 the first ring uses 0,0 to 9,9 and the second 1,1 to 8,8.
    int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right - 1, b = rect.rect.bottom - 1;
    for (const auto& ring : pens) {
        // The pen is looked up for each edge through the virtual getPen, and the bottom-right edge
        // comes second, so it lies on top where the two meet.
        port.setPen(scheme.getPen(ring[0]));
        polyline(port, {{l, b - 1}, {l, t}, {r, t}});
        port.setPen(scheme.getPen(ring[1]));
        bottomRight(l, t, r, b);
        l++, t++, r--, b--;
    }
}

URect rectOf(int32 left, int32 top, int32 right, int32 bottom) {
    return URect(FRect(left, top, right, bottom));
}

bool hasSchemeText(const char16* text) {
    return text && *text;
}

// The box of a frame's title at the top of the port, margin in from left, sized in the
// scheme's label font (which it leaves set): the text's extent, a margin on both sides and
// padding below.
URect placeTitle(UDrawDevice& port, const UScheme& scheme, const char16* title, int32 left, int32 padding) {
    // With a margin of 8, left 10, a text of 50 by 12 and padding 4, the box runs from 18 to 76
    // across and from 0 to 16 down.
    const int32 m = scheme.getMetric(UScheme::kMargin);
    port.setFont(scheme.getFont(UScheme::kLabelFont));
    URect extent;
    port.getStringExtent(title, extent);
    return rectOf(left + m, 0, left + extent.rect.getWidth() + 2 * m, extent.rect.getHeight() + padding);
}

// The title on its own background, over the frame's top edge.
void drawTitle(UDrawDevice& port, const UScheme& scheme, const char16* title, const URect& box,
               const UBrush& background) {
    // Relies on the font placeTitle has set; setting another in between would make the text differ
    // from the measured box.
    port.setBrush(background);
    port.fillRect(box);
    port.drawString(title, box, 0, scheme.getMetric(UScheme::kMargin) / 2);
}

} // namespace

// Builds the view for a control type from the scheme. The meaning of style depends on the type,
// and types without a case give null, so callers have to test the result. The new view is handed
// to the caller; the scheme keeps no pointer to it.
UView* UScheme::createControl(int32 controlType, const URect& size, int32 style, UValue* value,
                              const char16* title) {
    // The text button, the help button (no value: it opens the help of its locator), the drawn
    // check box and radio button, the scroll bar (style: its orientation), the slider (style:
    // its style word) and the platform progress bar; kinds 6 and 7 (option buttons) make nothing.
    switch (controlType) {
    case kTextButton:
        return new UTextButton(size, value, title, static_cast<uint32>(style));
    case kHelpButton:
        return new UHelpButton(size, title);
    case kCheckBox:
        return new UCustomCheckBox(size, value, title);
    case kRadioButton:
        return new UCustomRadioButton(size, value, title);
    case kScrollBar:
        return new UScrollBar(size, style, value);
    case kSlider:
        return new USlider(size, static_cast<uint32>(style), value);
    case kProgressBarControl:
        return new UPlatformProgressBar(size, value, static_cast<uint32>(style));
    default:
        return nullptr;
    }
}

// Translates an element type into the matching draw method. Types that differ in one flag share a
// case, and the comparison with the type becomes the flag. The answer is true for unknown types as
// well, so it does not tell whether anything was drawn.
bool UScheme::drawElement(UDrawDevice& port, const URect& rect, int32 elementType, const char16* argument) {
    switch (elementType) {
    // The four plain shapes use the pen and brush already set in the port, so the caller chooses
    // their colour beforehand; the other elements set their own.
    case kFrameRoundRect:
        port.frameRoundRect(rect, 15);
        break;
    case kFrameRect:
        port.frameRect(rect);
        break;
    case kSolidRoundRect:
        port.fillRoundRect(rect, 15);
        break;
    case kSolidRect:
        port.fillRect(rect);
        break;
    case kWorkArea:
    case kWorkAreaScrollCorner:
        drawWorkArea(port, rect, elementType == kWorkAreaScrollCorner);
        break;
    case kDialogFrame:
        drawDialogFrame(port, rect, argument);
        break;
    case kGroupFrame:
        drawGroupFrame(port, rect, argument);
        break;
    case kButton:
        drawButton(port, rect, argument);
        break;
    case kButtonPressed:
    case kButtonPressedHighlighted:
        drawButtonPressed(port, rect, argument, elementType == kButtonPressedHighlighted);
        break;
    case kDataField:
        drawDataField(port, rect);
        break;
    case kDialogField:
        drawDialogField(port, rect);
        break;
    case kRaisedPanel:
        drawRaisedPanel(port, rect);
        break;
    case kFlatPanel:
        drawFlatPanel(port, rect);
        break;
    case kPlainFrame:
    case kPlainFrame2:
        drawPlainFrame(port, rect, elementType == kPlainFrame);
        break;
    case kTopTab:
    case kTopTabInactive:
        drawTopTab(port, rect, elementType == kTopTab);
        break;
    case kBottomTab:
    case kBottomTabInactive:
        drawBottomTab(port, rect, elementType == kBottomTab);
        break;
    case kSeparator:
        drawSeparator(port, rect);
        break;
    case kMenuArrow:
        drawArrow(port, rect, kArrowDown);
        break;
    default:
        break; // the frame view's flags, "invisible" and unknown types draw nothing
    }
    return true;
}

// Draws a sunken two-ring border and leaves the inside as it is; the callers that want a
// background fill it first.
void UScheme::drawWorkArea(UDrawDevice& port, const URect& rect, bool scrollCorner) {
    const int32 s = getMetric(kScrollBarWidth);
    const int32 pens[2][2] = {{kFrameBottom, kFrameTop}, {kFrame, kFrameBottom}};
    bevelRings(port, *this, rect, pens, [&](int32 l, int32 t, int32 r, int32 b) {
        // The corner variant steps around a square the size of a scroll bar. For a rectangle from
        // 0,0 to 100,100 and a width of 18, the outer ring runs 0,99 to 81,99, up to 81,81, across
        // to 99,81 and up to 99,0.
        if (scrollCorner)
            polyline(port, {{l, b}, {r - s, b}, {r - s, b - s}, {r, b - s}, {r, t}});
        else
            polyline(port, {{l, b}, {r, b}, {r, t}});
    });
}

// A frame one pixel wide whose upper edge is broken by the title.
void UScheme::drawDialogFrame(UDrawDevice& port, const URect& rect, const char16* title) {
    const int32 l = rect.rect.left, r = rect.rect.right - 1, b = rect.rect.bottom - 1;
    int32 top = rect.rect.top;
    URect titleBox;
    if (hasSchemeText(title)) {
        titleBox = placeTitle(port, *this, title, l, 4);
        // The upper edge is lowered by half the title's height, so it runs through the middle of
        // the text: a title box 16 high moves it down by 8.
        top += titleBox.rect.getHeight() / 2;
    }
    port.setPen(getPen(kFrameTop));
    polyline(port, {{l, b}, {l, top}, {r - 1, top}});
    port.setPen(getPen(kFrameBottom));
    polyline(port, {{l + 1, b}, {r, b}, {r, top + 1}});
    // The title has to come last, because its background is what interrupts the frame line.
    if (hasSchemeText(title)) drawTitle(port, *this, title, titleBox, *getBrush(kDialogBack));
}

// Two rectangles one pixel apart, the frame-top one first and the frame-bottom one over it, give
// an etched line.
void UScheme::drawGroupFrame(UDrawDevice& port, const URect& rect, const char16* title) {
    const int32 l = rect.rect.left, r = rect.rect.right, b = rect.rect.bottom;
    int32 top = rect.rect.top;
    URect titleBox;
    if (hasSchemeText(title)) {
        titleBox = placeTitle(port, *this, title, l, 0);
        top += titleBox.rect.getHeight() / 2;
    }
    port.setPen(getPen(kFrameTop));
    port.frameRect(rectOf(l + 1, top + 1, r, b));
    port.setPen(getPen(kFrameBottom));
    port.frameRect(rectOf(l, top, r - 1, b - 1));
    if (hasSchemeText(title)) {
        // The title sits on the background of the view that draws the frame.
        const UBrush* background = nullptr;
        // Only a port of this type has a view to ask, so the type test must come before the cast.
        // A missing view or brush falls back to the scheme's window background.
        if (port.isTypeOf("UDrawPort"))
            if (UView* view = static_cast<UDrawPort&>(port).getView())
                background = view->getBackgroundBrush(view);
        drawTitle(port, *this, title, titleBox, background ? *background : *getBrush(kWindowBack));
    }
}

// Fills the face, then the title, then the bevel, so a title that is too wide cannot run over the
// border.
void UScheme::drawButton(UDrawDevice& port, const URect& rect, const char16* title) {
    port.setBrush(*getBrush(kButtonFace));
    port.fillRect(rect);
    if (hasSchemeText(title)) {
        port.setFont(getFont(kMessageFont));
        port.drawString(title, rect, 0, 0);
    }
    int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right - 1, b = rect.rect.bottom - 1;
    port.setPen(getPen(kButtonTop2));
    polyline(port, {{l, b - 1}, {l, t}, {r - 1, t}});
    port.setPen(getPen(kButtonBottom2));
    polyline(port, {{l, b}, {r, b}, {r, t}});
    // Moves one pixel inward for the second ring. The rings are written out and not left to
    // bevelRings because the upper edge of the outer one stops a pixel earlier.
    l++, t++, r--, b--;
    port.setPen(getPen(kButtonTop));
    polyline(port, {{l, b - 1}, {l, t}, {r - 1, t}, {r, t}});
    port.setPen(getPen(kButtonBottom));
    polyline(port, {{l, b}, {r, b}, {r, t}});
}

// Same order as drawButton, but the pens swap sides, with the bottom colours at the top left,
// which makes the button look pushed in. Highlighted changes only the face; the title stays where
// it was.
void UScheme::drawButtonPressed(UDrawDevice& port, const URect& rect, const char16* title, bool highlighted) {
    port.setBrush(*getBrush(highlighted ? kButtonHilight : kButtonFace));
    port.fillRect(rect);
    if (hasSchemeText(title)) {
        port.setFont(getFont(kMessageFont));
        port.drawString(title, rect, 0, 0);
    }
    const int32 pens[2][2] = {{kButtonBottom, kButtonTop2}, {kButtonBottom2, kButtonTop}};
    bevelRings(port, *this, rect, pens, [&](int32 l, int32 t, int32 r, int32 b) {
        polyline(port, {{l, b}, {r, b}, {r, t}});
    });
}

// One line on each side; sunken swaps the two pens and carries the upper line one pixel further to
// the right.
void UScheme::drawEdge(UDrawDevice& port, const URect& rect, bool sunken) {
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right, b = rect.rect.bottom;
    port.setPen(getPen(sunken ? kButtonBottom : kButtonTop2));
    polyline(port, {{l, b - 1}, {l, t}, {sunken ? r : r - 1, t}});
    port.setPen(getPen(sunken ? kButtonTop2 : kButtonBottom));
    polyline(port, {{l, b}, {r, b}, {r, t}});
}

// The background goes first, since the border is drawn inside the same rectangle and would be
// painted over.
void UScheme::drawDataField(UDrawDevice& port, const URect& rect) {
    port.setBrush(*getBrush(kDataFieldBack));
    port.fillRect(rect);
    drawWorkArea(port, rect, false);
}

// Differs from drawDataField only in the brush, so a field blends into the dialog around it.
void UScheme::drawDialogField(UDrawDevice& port, const URect& rect) {
    port.setBrush(*getBrush(kDialogBack));
    port.fillRect(rect);
    drawWorkArea(port, rect, false);
}

void UScheme::drawRaisedPanel(UDrawDevice& port, const URect& rect) {
    port.setBrush(*getBrush(kButtonFace));
    // The fill leaves out the last column and row, which the outer ring covers: a rectangle 10
    // wide is filled for 9 pixels and its right edge drawn on the tenth.
    port.fillRect(rectOf(rect.rect.left, rect.rect.top, rect.rect.right - 1, rect.rect.bottom - 1));
    const int32 pens[2][2] = {{kButtonTop, kButtonBottom2}, {kButtonTop2, kButtonBottom}};
    bevelRings(port, *this, rect, pens, [&](int32 l, int32 t, int32 r, int32 b) {
        polyline(port, {{l, b}, {r, b}, {r, t - 1}});
    });
}

void UScheme::drawFlatPanel(UDrawDevice& port, const URect& rect) {
    port.setBrush(*getBrush(kButtonFace));
    port.fillRect(rect);
    port.setPen(getPen(kButtonBottom2));
    port.frameRect(rect);
}

// Both plain frame types look the same here, an untitled dialog frame. The flag exists for derived
// schemes that tell them apart.
void UScheme::drawPlainFrame(UDrawDevice& port, const URect& rect, bool) {
    drawDialogFrame(port, rect, nullptr);
}

// Draws a tab with its upper corners cut off by two pixels, open towards the page below it.
void UScheme::drawTopTab(UDrawDevice& port, const URect& rect, bool active) {
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right - 1, b = rect.rect.bottom - 1;
    port.setBrush(*getBrush(kWindowBack));
    port.fillRect(rect);
    port.setPen(getPen(kButtonTop2));
    polyline(port, {{l, b - 1}, {l, t + 2}, {l + 2, t}, {r - 2, t}});
    port.setPen(getPen(kButtonBottom));
    polyline(port, {{r - 2, t + 1}, {r - 1, t + 2}, {r - 1, b - 1}});
    port.setPen(getPen(kButtonBottom2));
    polyline(port, {{r, t + 3}, {r, b - 1}});
    // Only an inactive tab gets a closing line at the bottom; without it the active tab appears to
    // run into its page.
    if (!active) {
        port.setPen(getPen(kButtonTop2));
        polyline(port, {{l, b - 1}, {r + 1, b - 1}});
    }
}

// The counterpart for tabs below a page: the lower corners are cut and the open side is the top.
void UScheme::drawBottomTab(UDrawDevice& port, const URect& rect, bool active) {
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right - 1, b = rect.rect.bottom - 1;
    port.setBrush(*getBrush(kWindowBack));
    port.fillRect(rect);
    port.setPen(getPen(kButtonTop2));
    polyline(port, {{l, b - 2}, {l, t + 1}});
    port.setPen(getPen(kButtonBottom2));
    polyline(port, {{l + 2, b}, {r - 2, b}, {r, b - 2}, {r, t}});
    port.setPen(getPen(kButtonBottom));
    polyline(port, {{l + 1, b - 2}, {l + 1, b - 1}, {r - 2, b - 1}, {r - 1, b - 2}});
    polyline(port, {{r - 2, b - 2}, {r - 1, b - 2}, {r - 1, t + 1}});
    // An inactive tab is closed off from the page with two lines along its top, in the two bottom
    // colours of a button.
    if (!active) {
        port.setPen(getPen(kButtonBottom));
        polyline(port, {{l - 1, t}, {r + 1, t}});
        port.setPen(getPen(kButtonBottom2));
        polyline(port, {{l, t + 1}, {r, t + 1}});
    }
}

void UScheme::drawSeparator(UDrawDevice& port, const URect& rect) {
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right, b = rect.rect.bottom;
    // The longer side decides the direction; a square counts as horizontal. The two lines lie next
    // to each other, so the separator is two pixels thick whatever the rectangle's shorter side
    // is.
    const bool upright = rect.rect.getWidth() < rect.rect.getHeight();
    port.setPen(getPen(kFrameTop));
    if (upright)
        polyline(port, {{l, t}, {l, b}});
    else
        polyline(port, {{l, t}, {r, t}});
    port.setPen(getPen(kFrameBottom));
    if (upright)
        polyline(port, {{l + 1, t}, {l + 1, b}});
    else
        polyline(port, {{l, t + 1}, {r, t + 1}});
}

// A pressed cell keeps only its left and right lines; losing the upper and lower ones makes it
// look flat.
void UScheme::drawHeaderCell(UDrawDevice& port, const URect& rect, bool pressed) {
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right, b = rect.rect.bottom;
    port.setBrush(*getBrush(kWindowBack));
    port.fillRect(rect);
    port.setPen(getPen(kDataFieldBottom));
    if (pressed)
        polyline(port, {{l, t}, {l, b - 1}});
    else
        polyline(port, {{l, b - 2}, {l, t}, {r, t}});
    port.setPen(getPen(kDataFieldTop));
    if (pressed)
        polyline(port, {{r - 1, b - 2}, {r - 1, t + 1}});
    else
        polyline(port, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t + 1}});
}

// Supplies the default bar and font and leaves the rest to drawProgressStyled.
void UScheme::drawProgress(UDrawDevice& port, const URect& rect, float fraction, bool indeterminate,
                           const char16* text) {
    // Works on a copy, as the scheme's own font must not take on the colour and transparent mode
    // needed for text over the bar.
    UFont font(getFont(kDataFont));
    font.setColor(getColor(kDataFieldFore));
    font.setMode(UFont::kTransparent);
    port.setFont(font);
    const UBrush bar(kHyperlinkPalette);
    drawProgressStyled(port, rect, fraction, indeterminate, text, bar, font);
}

void UScheme::drawProgressStyled(UDrawDevice& port, const URect& rect, float fraction, bool indeterminate,
                                 const char16* text, const UBrush& bar, const UFont& font) {
    // A fraction that is not a number shows the empty bar like a negative one; one above 1 is a
    // full bar.
    if (!(fraction >= 0)) {
        port.setBrush(*getBrush(kWindowBack));
        port.fillRect(rect);
        // The early return also leaves out the text, so an empty bar carries no caption.
        return;
    }
    // The bar's share is worked out in float, the fraction's own precision: 0.7 of 100 pixels
    // is 70, where a double product of the float 0.7 (0.69999998...) would truncate to 69.
    const float part = fraction > 1.0f ? 1.0f : fraction;
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right, b = rect.rect.bottom;
    // Widened before the subtraction, so extreme coordinates cannot overflow a 32-bit difference.
    const int64 width = static_cast<int64>(r) - l;
    if (!indeterminate) {
        // Bar and background meet at x and do not overlap, so no pixel is painted twice. From 10
        // to 110 with 0.7, x is 80: the bar covers 10 to 80 and the background 80 to 110.
        const int32 x = static_cast<int32>(l + static_cast<int64>(static_cast<float>(width) * part));
        port.setBrush(*getBrush(kDataFieldBack));
        port.fillRect(rectOf(x, t, r, b));
        port.setBrush(bar);
        port.fillRect(rectOf(l, t, x, b));
    } else {
        port.setBrush(*getBrush(kDataFieldBack));
        port.fillRect(rect);
        // A block a quarter of the width travels over width plus block. From 10 to 110 the block
        // is 25 wide; at 0 it starts at -15, just outside on the left, at 0.5 it covers 47 to 72,
        // and at 1 it starts at 110, just past the right end.
        const int64 block = width / 4;
        const int32 left =
            static_cast<int32>(l - block + static_cast<int64>(static_cast<float>(width + block) * part));
        port.setBrush(bar);
        port.fillRect(rectOf(left, t, static_cast<int32>(left + block), b));
    }
    // The port's font is touched only when there is a text; drawing it last puts it over the bar.
    if (text) {
        port.setFont(font);
        port.drawString(text, rect, 0, 0);
    }
}

void UScheme::drawRaisedThinFrame(UDrawDevice& port, const URect& rect) {
    drawThinFrame(port, rect, true);
}

void UScheme::drawCenteredText(UDrawDevice& port, const URect& rect, const char16* text) {
    port.drawString(text, rect, UDrawDevice::kLeft, 5);
}

// Draws a small triangle at a fixed place, five pixels in from the top left; the size of the
// rectangle plays no part. Each slanted side consists of two lines next to each other, and the
// flat side closes the shape at the top or the bottom.
void UScheme::drawSortMarker(UDrawDevice& port, const URect& rect, bool pointsDown) {
    const int32 x = rect.rect.left + 5, y = rect.rect.top + 5;
    if (pointsDown) {
        port.setPen(getPen(kFrameBottom));
        polyline(port, {{x, y}, {x + 4, y + 7}});
        polyline(port, {{x, y + 1}, {x + 3, y + 6}});
        port.setPen(getPen(kFrameTop));
        polyline(port, {{x + 7, y}, {x + 4, y + 6}});
        polyline(port, {{x + 8, y - 1}, {x + 5, y + 5}});
        port.setPen(getPen(kFrameBottom));
        polyline(port, {{x, y}, {x + 7, y}});
    } else {
        port.setPen(getPen(kFrameBottom));
        polyline(port, {{x, y + 6}, {x + 4, y - 1}});
        polyline(port, {{x, y + 5}, {x + 3, y}});
        port.setPen(getPen(kFrameTop));
        polyline(port, {{x + 7, y + 6}, {x + 4, y}});
        polyline(port, {{x + 8, y + 7}, {x + 5, y + 1}});
        port.setPen(getPen(kFrameTop));
        polyline(port, {{x, y + 6}, {x + 7, y + 6}});
    }
}

// State and mark are ignored in this scheme, so the header looks the same however it is pressed or
// sorted; a derived scheme can use them.
void UScheme::drawColumnHeader(UDrawDevice& port, const URect& rect, int32, bool) {
    drawThinFrame(port, rect, true);
}

void UScheme::drawColumnHeaderText(UDrawDevice& port, const URect& rect, const char16* text, bool) {
    // A column without a text is allowed and draws nothing.
    if (text) port.drawString(text, rect, UDrawDevice::kLeft, 5);
}

// One line per side within the rectangle's last pixels; raised decides which of the two frame pens
// takes the upper left.
void UScheme::drawThinFrame(UDrawDevice& port, const URect& rect, bool raised) {
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right, b = rect.rect.bottom - 1;
    port.setPen(getPen(raised ? kFrameTop : kFrameBottom));
    polyline(port, {{l, b}, {l, t}, {r - 2, t}});
    port.setPen(getPen(raised ? kFrameBottom : kFrameTop));
    polyline(port, {{l + 1, b}, {r - 1, b}, {r - 1, t}});
}

void UScheme::drawCross(UDrawDevice& port, const URect& rect, const UColor& colour) {
    port.setPen(UPen(colour, 2));
    int32 l = rect.rect.left, t = rect.rect.top;
    const int32 w = rect.rect.getWidth(), h = rect.rect.getHeight();
    // The cross fits the largest square in the rectangle and is centred in it, so its arms keep 45
    // degrees in an oblong one.
    const int32 side = w < h ? w : h;
    l += (w - side) / 2;
    t += (h - side) / 2;
    // Rounds the side down to an even length so that the diagonals meet on a whole pixel: in 11 by
    // 7 the square moves 2 to the right and both arms span 6.
    const int32 r = l + 2 * (side / 2), b = t + 2 * (side / 2);
    polyline(port, {{l, t}, {r, b}});
    polyline(port, {{r, t}, {l, b}});
}

// Centres a box of the given size and draws frame, fill and mark in the caller's colours and not
// the scheme's. In a rectangle 20 wide a box of 13 starts 3 pixels in.
void UScheme::drawCheckBox(UDrawDevice& port, const URect& rect, int32 state, const UColor& frame,
                           const UColor& fill, const UColor& mark, int32 size) {
    const int32 l = rect.rect.left + (rect.rect.getWidth() - size) / 2;
    const int32 t = rect.rect.top + (rect.rect.getHeight() - size) / 2;
    const URect box = rectOf(l, t, l + size, t + size);
    port.setBrush(UBrush(fill));
    port.fillRect(box);
    port.setPen(UPen(frame));
    port.frameRect(box);
    // Only states 1 and 2 carry a mark; anything else leaves the box empty.
    if (state != 1 && state != 2) return;
    UColor markColour(mark);
    // State 2 uses the same cross with its lightness scaled by 1.5, on a copy because the caller's
    // colour is constant.
    if (state == 2) markColour.scaleLightness(1.5f);
    // Three pixels stay free on each side, so a box of 13 holds a cross area of 7 by 7.
    drawCross(port, rectOf(l + 3, t + 3, l + size - 3, t + size - 3), markColour);
}

void UScheme::drawTick(UDrawDevice& port, const URect& rect, const UColor& colour) {
    const int32 w = rect.rect.getWidth(), h = rect.rect.getHeight();
    const int32 side = w < h ? w : h;
    // The line grows with the tick, a third of the side but at most 4: side 9 gives 3, side 12
    // gives 4, side 30 still 4.
    const int32 width = side / 3 < 5 ? side / 3 : 4;
    port.setPen(UPen(colour, width));
    // Half the line's width is kept free on every side, so the thick line stays inside the square.
    // For 12 by 12 at 0,0 the tick runs 2,6 to 6,10 to 10,2.
    const int32 l = rect.rect.left + (w - side) / 2 + width / 2;
    const int32 t = rect.rect.top + (h - side) / 2 + width / 2;
    const int32 r = l - width / 2 + side - width / 2, b = t - width / 2 + side - width / 2;
    polyline(port, {{l, t + (b - t) / 2}, {l + (r - l) / 2, b}, {r, t}});
}

void UScheme::drawExpander(UDrawDevice& port, const URect& rect, bool expanded, const UColor& frame,
                           const UColor& fill, const UColor& sign) {
    const int32 l = rect.rect.left, t = rect.rect.top, r = rect.rect.right, b = rect.rect.bottom;
    port.setBrush(UBrush(fill));
    port.fillRect(rect);
    port.setPen(UPen(frame));
    port.frameRect(rect);
    port.setPen(UPen(sign));
    // The box is meant to be square: the minus line's height uses the half width.
    const int32 half = (r - l) / 2;
    // The minus is drawn in both states. In a box of 9 it lies at height 4 and runs from 2 to 6.
    polyline(port, {{l + 2, t + half}, {r - 3, t + half}});
    // The upright line turns the minus into a plus, the sign of a collapsed item.
    if (!expanded) polyline(port, {{l + half, t + 2}, {l + half, b - 3}});
}

// Builds a small solid arrowhead of fixed size from lines that span 1, 3 and 5 units, widest at
// the base.
void UScheme::drawArrow(UDrawDevice& port, const URect& rect, int32 direction) {
    // Three segments per direction, offsets from the centre.
    static constexpr FPoint kSegments[4][3][2] = {
        {{{-1, 0}, {-1, -1}}, {{0, -2}, {0, 1}}, {{1, -3}, {1, 2}}},
        {{{-1, -3}, {-1, 2}}, {{0, -2}, {0, 1}}, {{1, -1}, {1, 0}}},
        {{{-3, 1}, {2, 1}}, {{-2, 0}, {1, 0}}, {{-1, -1}, {0, -1}}},
        {{{-2, -1}, {3, -1}}, {{-1, 0}, {2, 0}}, {{0, 1}, {1, 1}}},
    };
    // The direction indexes the table directly, so values outside it must be refused, and the rows
    // must stay in the order of the direction constants.
    if (direction < kArrowLeft || direction > kArrowDown) return;
    // In a rectangle 16 by 16 at 0,0 the centre is 7,8. The offsets in the table are uneven around
    // 0, so they have to be changed together with this centre.
    const int32 cx = rect.rect.left + rect.rect.getWidth() / 2 - 1;
    const int32 cy = rect.rect.top + rect.rect.getHeight() / 2;
    for (const auto& segment : kSegments[direction])
        polyline(port, {{cx + segment[0].x, cy + segment[0].y}, {cx + segment[1].x, cy + segment[1].y}});
}

// A named colour has priority, and the scheme's indexed colour steps in when there is none; out is
// set either way. The overloads differ in the signedness of the second argument, so a plain
// integer is a colour index and an unsigned one a packed colour.
void UScheme::findColorOr(const char8* name, int32 colorIndex, UColor& out) const {
    if (!findColor(name, out)) out = getColor(colorIndex);
}

void UScheme::findColorOr(const char8* name, uint32 packed, UColor& out) const {
    if (!findColor(name, out)) out = UColor(packed);
}

// Has a name of its own because a palette index is an int32 like a colour index, and an overload
// could not tell them apart.
void UScheme::findColorOrStandard(const char8* name, int32 paletteIndex, UColor& out) const {
    if (!findColor(name, out)) out = UColor(paletteIndex);
}

// Answers the number stored with the colour, which is the group when a skin supplied it. Wrong
// indices answer entry 0, as in the getters.
int32 UScheme::getColorValue(int32 colorIndex) const {
    return tables->colorValues[(colorIndex >= 0 && colorIndex < kColorCount) ? colorIndex : 0];
}

bool UScheme::isSkinApplied() const {
    return tables->skinApplied;
}

// Lays a skin over the present tables without clearing them first: what the skin does not mention
// stays as it was. For a name that appears twice the later child wins.
bool UScheme::applySkinScheme(const UISchemeElement& element) {
    tables->skinApplied = true;
    for (int32 i = 0; i < element.countChildren(); ++i) {
        const UIElement* child = element.getChild(i);
        // The key points into this string, so the string has to live to the end of the loop body.
        const String name(child->getName());
        const char8* key = name.text8();
        // The kind is what makes the casts below valid, so each case may cast only to the element
        // class of its own kind.
        switch (child->getKind()) {
        case UIElement::kColor: {
            const auto* entry = static_cast<const UIColorElement*>(child);
            // A known name replaces the indexed colour; an unknown one is kept as a named colour
            // for findColor. Sizes and fonts have no such second place, so unknown names of theirs
            // are dropped.
            const int32 index = getColorIndex(key);
            if (index >= 0)
                setColor(index, entry->getColor(), entry->getGroup());
            else
                setNamedColor(key, entry->getColor(), entry->getGroup());
            break;
        }
        case UIElement::kSize: {
            const int32 index = getMetricIndex(key);
            if (index >= 0) tables->metrics[index] = static_cast<const UISizeElement*>(child)->getValue();
            break;
        }
        case UIElement::kFont: {
            const int32 index = getFontIndex(key);
            // The font is resolved into a local first, so a failed attempt leaves the scheme's
            // present font as it was.
            UFont font;
            if (index >= 0 && static_cast<const UIFontElement*>(child)->resolveFont(font))
                tables->fonts[index] = font;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Writes the indexed colours into a skin element, in index order and each with its group, in the
// form applySkinScheme reads. With replace the element's colour entries are removed first; entries
// of other kinds stay.
void UScheme::exportColors(UISchemeElement& element, bool replace) const {
    if (replace) element.removeEntries(UIElement::kColor);
    for (int32 i = 0; i < kColorCount; ++i) {
        const String name(kColorNames[i]);
        auto* entry = static_cast<UIColorElement*>(element.createEntry(UIElement::kColor, name.text16()));
        // Asks the virtual getter, so a derived scheme exports the colours it shows.
        entry->setColor(getColor(i));
        entry->setGroup(tables->colorValues[i]);
    }
}

// Works like exportColors for sizes; the names come from the defaults table, the values from the
// scheme as it is now.
void UScheme::exportMetrics(UISchemeElement& element, bool replace) const {
    if (replace) element.removeEntries(UIElement::kSize);
    for (int32 i = 0; i < kMetricCount; ++i) {
        const String name(kMetrics[i].name);
        static_cast<UISizeElement*>(element.createEntry(UIElement::kSize, name.text16()))
            ->setValue(getMetric(i));
    }
}

// Writes face, size, style, mode and colour of each font as separate properties of its entry.
void UScheme::exportFonts(UISchemeElement& element, bool replace) const {
    if (replace) element.removeEntries(UIElement::kFont);
    for (int32 i = 0; i < kFontCount; ++i) {
        const String name(kFonts[i].name);
        const UFont& font = getFont(i);
        auto* entry = static_cast<UIFontElement*>(element.createEntry(UIElement::kFont, name.text16()));
        entry->setFace(font.getFaceName().text16());
        entry->setSize(font.getSize());
        entry->setStyle(font.getStyle());
        entry->setMode(font.getMode());
        // The colour is stored as text, so it is formatted into a string that lives until the
        // entry has been given it.
        String colourText;
        font.getColor().toString(colourText);
        entry->setColorText(colourText.text16());
    }
}

// The entry owns its name and colour as separate heap objects, so the caller's string and colour
// may go away afterwards.
USkinColorEntry::USkinColorEntry(const char8* name, const UColor& colour, int32 value)
    : name(new String(name)), colour(new UColor(colour)), value(value) {}
// Copies the pointed-to objects and not the pointers, since both entries delete theirs on
// destruction. Copying a scheme's tables depends on this through clone.
USkinColorEntry::USkinColorEntry(const USkinColorEntry& other)
    : CmObject(other), name(new String(*other.name)), colour(new UColor(*other.colour)), value(other.value) {}
USkinColorEntry::~USkinColorEntry() {
    delete name;
    delete colour;
}
// Writes into the existing colour object, so its address does not change. The parameter hides the
// entry's number of the same name, which stays as it is.
void USkinColorEntry::setColor(const UColor& value) {
    *colour = value;
}
