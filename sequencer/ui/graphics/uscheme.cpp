/*
 * Keeps the look of the user interface as tables of colours, fonts and metrics, read by index.
 * Static lookups turn a name into an index, and the getters turn the index into a value, with a
 * fallback for an index out of range. A new scheme has its metrics filled in, but its colours and
 * font sizes come from initColors and initFonts, which resetToDefaults runs together. Colours with
 * free names sit in a separate list. The shared schemes are held in file-level pointers that own a
 * reference, and SchemeOverrideScope swaps one of them for a time.
 */
#include "sequencer/ui/graphics/uscheme.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/systemcolors.h"
#include "sequencer/ui/graphics/ubrush.h"
#include "sequencer/ui/graphics/ufont.h"
#include "sequencer/ui/graphics/upen.h"

#include <cstring>
#include <vector>

CMOBJECT_REGISTER(UScheme, CmObject, 0)

namespace {

// The position in this table is the colour index, shared with kColorSources and with the pens,
// brushes and colorValues of a scheme. A colour inserted in the middle has to go to the same place
// in kColorSources, and it moves the literal indices in paletteEntryOf. A list shorter than
// kColorCount would end in null names, which colorIndexOf would hand to strcmp.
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
const int32 kColorSources[UScheme::kColorCount] = {COLOR_BTNFACE,
                                                   COLOR_BTNHIGHLIGHT,
                                                   COLOR_3DLIGHT,
                                                   COLOR_BTNSHADOW,
                                                   COLOR_BTNHIGHLIGHT,
                                                   COLOR_3DDKSHADOW,
                                                   COLOR_WINDOWFRAME,
                                                   COLOR_BTNHIGHLIGHT,
                                                   COLOR_BTNSHADOW,
                                                   COLOR_WINDOWFRAME,
                                                   COLOR_BTNHIGHLIGHT,
                                                   COLOR_BTNSHADOW,
                                                   COLOR_WINDOW,
                                                   COLOR_WINDOWTEXT,
                                                   COLOR_GRAYTEXT,
                                                   COLOR_BTNSHADOW,
                                                   COLOR_BTNHIGHLIGHT,
                                                   COLOR_BTNFACE,
                                                   COLOR_BTNFACE,
                                                   COLOR_BTNFACE,
                                                   COLOR_WINDOWTEXT,
                                                   COLOR_GRAYTEXT,
                                                   COLOR_WINDOW,
                                                   COLOR_WINDOW,
                                                   COLOR_HIGHLIGHT,
                                                   COLOR_HIGHLIGHT,
                                                   COLOR_WINDOWTEXT,
                                                   COLOR_HIGHLIGHTTEXT,
                                                   COLOR_WINDOW,
                                                   COLOR_WINDOWTEXT,
                                                   COLOR_HIGHLIGHT,
                                                   COLOR_HIGHLIGHTTEXT,
                                                   COLOR_INFOBK,
                                                   COLOR_INFOTEXT,
                                                   COLOR_MENU,
                                                   -1,
                                                   -1,
                                                   COLOR_BTNFACE,
                                                   -1,
                                                   COLOR_BTNTEXT};

// Palette entries of "hyperlink", "preferenceheader" and "datafieldledback".
int32 paletteEntryOf(int32 index) {
    // 35 gives 18 and 36 gives 9; 38 takes the final 0. initColors asks just for indices whose
    // source is -1, so the 0 for other indices isn't used.
    return index == 35 ? 18 : index == 36 ? 9 : 0;
}

// A metric's name and its starting value; the position in kMetrics is the metric index.
struct MetricEntry {
    const char8* name;
    int32 value;
};
// These values are copied into a scheme when it is made. initFonts later replaces the one at
// kScrollBarWidth with the system's width.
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

// The size and style initFonts gives to a font; the position in kFonts is the font index, and
// entry 0, "message", is the fallback of getFont.
struct FontEntry {
    const char8* name;
    int32 size;
    int16 style;
};
const FontEntry kFonts[UScheme::kFontCount] = {
    {"message", 12, 0},    {"label", 11, 0},      {"smalllabel", 10, 0},      {"tinylabel", 9, 0},
    {"largelabel", 12, 0}, {"data", 11, 1},       {"smalldata", 10, 1},       {"largedata", 13, 1},
    {"dataXL", 16, 1},     {"monospaced", 12, 0}, {"smallmonospaced", 10, 0}, {"list", 11, 0},
    {"tab", 12, 0},        {"column", 11, 0}};

// The array is taken by reference so that its length N is deduced, and the member pointer picks
// the name column, so one search serves both MetricEntry and FontEntry. The match is exact and
// case-sensitive: "buttonwidth" in kMetrics gives 2, "Buttonwidth" gives -1.
template <typename T, size_t N>
int32 indexOfName(const T (&table)[N], const char8* name, const char8* T::*field) {
    if (!name) return -1;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(table[i].*field, name) == 0) return static_cast<int32>(i);
    return -1;
}

// kColorNames holds bare strings without a struct around them, so indexOfName, which needs a
// member pointer, can't search it.
int32 colorIndexOf(const char8* name) {
    if (!name) return -1;
    for (int32 i = 0; i < UScheme::kColorCount; ++i)
        if (std::strcmp(kColorNames[i], name) == 0) return i;
    return -1;
}

// A system colour has red in its lowest byte, and UColor takes 16 bits a channel, so each byte
// moves to the upper half: 0x00C08040 gives red 0x4000, green 0x8000, blue 0xC000. Full intensity
// is thus 0xFF00, the same value used for the opaque alpha.
UColor fromColorRef(uint32 bgr) {
    return UColor(static_cast<uint16>((bgr & 0xFF) << 8), static_cast<uint16>(((bgr >> 8) & 0xFF) << 8),
                  static_cast<uint16>(((bgr >> 16) & 0xFF) << 8), 0xFF00);
}

// Each of these five holders is null until set and owns one reference on its scheme. They are
// changed through replace, which keeps the counts right; the getters return borrowed pointers.
UScheme* defaultScheme = nullptr;
UScheme* dialogScheme = nullptr;
UScheme* applicationScheme = nullptr;
UScheme* systemScheme = nullptr;
UScheme* activeOverride = nullptr;

void replace(UScheme*& holder, UScheme* scheme) {
    // Setting the same scheme again must not change its count.
    if (holder == scheme) return;
    // The new scheme is referenced before the old one is released, in case the old one was keeping
    // it alive. The holder is also updated first, so code run by that release already finds the
    // new scheme.
    if (scheme) scheme->addRef();
    UScheme* old = holder;
    holder = scheme;
    if (old) old->release();
}

} // namespace

// The storage behind one scheme, owned through a plain pointer. The getters return references into
// these arrays, so such a reference lasts as long as the scheme and shows later changes to the
// entry.
struct UScheme::Tables {
    // pens[i] and brushes[i] carry the same colour; setColor and initColors write both.
    UPen pens[kColorCount];
    UBrush brushes[kColorCount];
    // A number given along with the colour in setColor; initColors doesn't change it.
    int32 colorValues[kColorCount] = {};
    UFont fonts[kFontCount];
    int32 metrics[kMetricCount] = {};
    bool skinApplied = false;
    // A colour under a free name, outside the fixed set of kColorNames.
    struct Named {
        String name;
        UColor colour;
        int32 value;
    };
    std::vector<Named> namedColors;

    Tables() {
        // Just the metrics get their values here; the pens stay at their default, black and one
        // wide, until initColors runs.
        for (int32 i = 0; i < kMetricCount; ++i) metrics[i] = kMetrics[i].value;
    }
    // The arrays are default-constructed and then assigned entry by entry. A new table must be
    // added here too, or a copied scheme would start with its defaults.
    Tables(const Tables& other) : skinApplied(other.skinApplied), namedColors(other.namedColors) {
        for (int32 i = 0; i < kColorCount; ++i) {
            pens[i] = other.pens[i];
            brushes[i] = other.brushes[i];
            colorValues[i] = other.colorValues[i];
        }
        for (int32 i = 0; i < kFontCount; ++i) fonts[i] = other.fonts[i];
        for (int32 i = 0; i < kMetricCount; ++i) metrics[i] = other.metrics[i];
    }
};

UScheme::UScheme() : tables(new Tables) {}

// The copy gets tables of its own, so changing its colours or metrics leaves the original alone.
UScheme::UScheme(const UScheme& other) : CmObject(other), tables(new Tables(*other.tables)) {}

UScheme::~UScheme() {
    delete tables;
}

// Searches the free names, not kColorNames: "focus" is found here after setNamedColor has added
// it, and otherwise through getColorIndex. On a miss out stays unwritten, and the findColorOr
// methods then fill it.
bool UScheme::findColor(const char8* name, UColor& out) const {
    if (!name) return false;
    for (const Tables::Named& entry : tables->namedColors)
        if (entry.name == name) {
            out = entry.colour;
            return true;
        }
    return false;
}

const UColor& UScheme::getColor(int32 colorIndex) const {
    // The colour is read from the brush table. An index out of range, such as the -1 of a failed
    // name lookup, gives entry 0, "buttonface".
    return tables->brushes[(colorIndex >= 0 && colorIndex < kColorCount) ? colorIndex : 0].getColor();
}

const UBrush* UScheme::getBrush(int32 colorIndex) const {
    // Unlike getColor and getPen, this has no fallback entry, so the caller must test for null.
    if (colorIndex < 0 || colorIndex >= kColorCount) return nullptr;
    return &tables->brushes[colorIndex];
}

const UPen& UScheme::getPen(int32 colorIndex) const {
    // Width and style are those of a default pen, since the scheme changes a pen's colour and
    // nothing else.
    return tables->pens[(colorIndex >= 0 && colorIndex < kColorCount) ? colorIndex : 0];
}

const UFont& UScheme::getFont(int32 fontIndex) const {
    return tables->fonts[(fontIndex >= 0 && fontIndex < kFontCount) ? fontIndex : 0];
}

const UFont& UScheme::getTextStyle(int32 index) const {
    // Text styles use the font indices, with the same fallback to entry 0.
    return getFont(index);
}

int32 UScheme::getMetric(int32 metricIndex) const {
    // An unknown metric measures 0, so a layout that uses a mistyped name through getMetricIndex
    // gets no space rather than an error.
    return (metricIndex >= 0 && metricIndex < kMetricCount) ? tables->metrics[metricIndex] : 0;
}

int32 UScheme::setMetric(int32 metricIndex, int32 value) {
    if (metricIndex >= 0 && metricIndex < kMetricCount) tables->metrics[metricIndex] = value;
    // Returns the index it was given, not the old value, even when the index is out of range and
    // nothing was stored.
    return metricIndex;
}

void UScheme::setColor(int32 colorIndex, const UColor& colour, int32 value) {
    if (colorIndex < 0 || colorIndex >= kColorCount) return;
    // Pen and brush change together, as getColor reads the brush and getPen the pen; changing one
    // alone would make outlines and fills differ.
    tables->pens[colorIndex].setColor(colour);
    tables->brushes[colorIndex].setColor(colour);
    tables->colorValues[colorIndex] = value;
}

void UScheme::setNamedColor(const char8* name, const UColor& colour, int32 value) {
    if (!name) return;
    // Names stay unique: a known name is recoloured in place, so countNamedColors grows just for
    // new ones.
    for (Tables::Named& entry : tables->namedColors)
        if (entry.name == name) {
            entry.colour = colour;
            return;
        }
    tables->namedColors.push_back({String(name), colour, value});
}

int32 UScheme::countNamedColors() const {
    return static_cast<int32>(tables->namedColors.size());
}

bool UScheme::initColors() {
    for (int32 i = 0; i < kColorCount; ++i) {
        // A negative source takes a palette entry, so index 35 becomes UColor(18); the others ask
        // the system at this moment. A later change of the system colours shows after another
        // call.
        const UColor colour =
            kColorSources[i] < 0 ? UColor(paletteEntryOf(i)) : fromColorRef(getSystemColor(kColorSources[i]));
        tables->pens[i].setColor(colour);
        tables->brushes[i].setColor(colour);
    }
    return true;
}

bool UScheme::initFonts() {
    for (int32 i = 0; i < kFontCount; ++i) {
        // Works on the font in place, so references handed out by getFont stay valid.
        UFont& font = tables->fonts[i];
        font.setColor(UColor(0));
        font.setFaceName(u"");
        font.setSize(kFonts[i].size);
        font.setStyle(kFonts[i].style);
    }
    // The scroll bar width is read here and not in the constructor, so a scheme on which initFonts
    // hasn't run still has the 18 from kMetrics.
    tables->metrics[kScrollBarWidth] = getSystemScrollBarWidth();
    return true;
}

// Drops the free names and the skin flag, then loads colours and fonts again. Apart from the
// scroll bar width, the metrics keep what setMetric gave them.
bool UScheme::resetToDefaults() {
    tables->skinApplied = false;
    tables->namedColors.clear();
    initColors();
    initFonts();
    return true;
}

int32 UScheme::getColorIndex(const char8* name) {
    return colorIndexOf(name);
}

int32 UScheme::getMetricIndex(const char8* name) {
    // -1 for an unknown or null name, which getMetric turns into 0. "tabwidth" gives 13, and
    // getMetric(13) then gives 50 unless setMetric changed it.
    return indexOfName(kMetrics, name, &MetricEntry::name);
}

int32 UScheme::getFontIndex(const char8* name) {
    // The -1 for an unknown name can go straight to getFont, which answers with entry 0.
    return indexOfName(kFonts, name, &FontEntry::name);
}

const char8* UScheme::getColorName(int32 index) {
    // The inverse of getColorIndex; null past either end, so a loop over names can stop there.
    return (index >= 0 && index < kColorCount) ? kColorNames[index] : nullptr;
}

const char8* UScheme::getMetricName(int32 index) {
    return (index >= 0 && index < kMetricCount) ? kMetrics[index].name : nullptr;
}

const char8* UScheme::getFontName(int32 index) {
    return (index >= 0 && index < kFontCount) ? kFonts[index].name : nullptr;
}

UScheme* UScheme::getActiveScheme(UScheme* fallback) {
    // An override wins over the caller's scheme. Passing null as the fallback therefore tells
    // whether an override is set, which SchemeOverrideScope relies on.
    return activeOverride ? activeOverride : fallback;
}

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

void UScheme::setDefaultScheme(UScheme* scheme) {
    // The holder takes its own reference, so the caller still has to drop the one it owns; null
    // clears the holder.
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

// Sets an override for the lifetime of this object and keeps the one before it, so scopes can nest
// if they end in reverse order.
SchemeOverrideScope::SchemeOverrideScope(UScheme* scheme) {
    // With null the scope stays inactive, and an outer override remains in force instead of being
    // cleared.
    if (!scheme) return;
    saved = UScheme::getActiveScheme(nullptr);
    // setActiveOverride releases the holder's reference on the old override, so the scope needs
    // its own to be able to put it back.
    if (saved) saved->addRef();
    active = true;
    UScheme::setActiveOverride(scheme);
}

SchemeOverrideScope::~SchemeOverrideScope() {
    if (!active) return;
    // Put back before the scope's reference is dropped, so the holder has taken its own by then. A
    // null saved clears the override, as it was before the scope.
    UScheme::setActiveOverride(saved);
    if (saved) saved->release();
}

// Drawing and skin operations (bodies follow).
UView* UScheme::createControl(int32, const URect&, int32, UValue*, const char16*) {
    return nullptr;
}
bool UScheme::drawElement(UDrawDevice&, const URect&, int32, const char16*) {
    return true;
}
void UScheme::drawWorkArea(UDrawDevice&, const URect&, bool) {}
void UScheme::drawDialogFrame(UDrawDevice&, const URect&, const char16*) {}
void UScheme::drawGroupFrame(UDrawDevice&, const URect&, const char16*) {}
void UScheme::drawButton(UDrawDevice&, const URect&, const char16*) {}
void UScheme::drawButtonPressed(UDrawDevice&, const URect&, const char16*, bool) {}
void UScheme::drawEdge(UDrawDevice&, const URect&, bool) {}
void UScheme::drawDataField(UDrawDevice&, const URect&) {}
void UScheme::drawDialogField(UDrawDevice&, const URect&) {}
void UScheme::drawRaisedPanel(UDrawDevice&, const URect&) {}
void UScheme::drawFlatPanel(UDrawDevice&, const URect&) {}
void UScheme::drawPlainFrame(UDrawDevice&, const URect&, bool) {}
void UScheme::drawTopTab(UDrawDevice&, const URect&, bool) {}
void UScheme::drawBottomTab(UDrawDevice&, const URect&, bool) {}
void UScheme::drawSeparator(UDrawDevice&, const URect&) {}
void UScheme::drawHeaderCell(UDrawDevice&, const URect&, bool) {}
void UScheme::drawProgress(UDrawDevice&, const URect&, float, bool, const char16*) {}
void UScheme::drawProgressStyled(UDrawDevice&, const URect&, float, bool, const char16*, const UBrush&,
                                 const UFont&) {}
void UScheme::drawRaisedThinFrame(UDrawDevice&, const URect&) {}
void UScheme::drawCenteredText(UDrawDevice&, const URect&, const char16*) {}
void UScheme::drawSortMarker(UDrawDevice&, const URect&, bool) {}
void UScheme::drawThinFrame(UDrawDevice&, const URect&, bool) {}
void UScheme::drawCross(UDrawDevice&, const URect&, const UColor&) {}
void UScheme::drawCheckBox(UDrawDevice&, const URect&, int32, const UColor&, const UColor&, const UColor&,
                           int32) {}
void UScheme::drawTick(UDrawDevice&, const URect&, const UColor&) {}
void UScheme::drawExpander(UDrawDevice&, const URect&, bool, const UColor&, const UColor&, const UColor&) {}
void UScheme::drawArrow(UDrawDevice&, const URect&, int32) {}
// The type of the second argument picks the fallback: a signed number is a colour index of this
// scheme, an unsigned one a packed colour. A literal 3 selects this overload and 3u the next, so
// the suffix matters.
void UScheme::findColorOr(const char8* name, int32 colorIndex, UColor& out) const {
    if (!findColor(name, out)) out = getColor(colorIndex);
}
void UScheme::findColorOr(const char8* name, uint32 packed, UColor& out) const {
    // The packed value is used as it is, without reading the scheme's tables.
    if (!findColor(name, out)) out = UColor(packed);
}
// Has a name of its own because its palette index is an int32 too and couldn't be told from a
// colour index by overloading.
void UScheme::findColorOrStandard(const char8* name, int32 paletteIndex, UColor& out) const {
    if (!findColor(name, out)) out = UColor(paletteIndex);
}
int32 UScheme::getColorValue(int32 colorIndex) const {
    // 0 until setColor has stored a number for the index; out of range falls back to entry 0,
    // matching getColor.
    return tables->colorValues[(colorIndex >= 0 && colorIndex < kColorCount) ? colorIndex : 0];
}
bool UScheme::isSkinApplied() const {
    return tables->skinApplied;
}
bool UScheme::applySkinScheme(const UISchemeElement&) {
    tables->skinApplied = true;
    return true;
}
void UScheme::exportColors(UISchemeElement&, bool) const {}
void UScheme::exportMetrics(UISchemeElement&, bool) const {}
void UScheme::exportFonts(UISchemeElement&, bool) const {}

// The entry owns its name and colour on the heap; both are copied from the arguments, so the
// caller's colour needn't outlive the call.
USkinColorEntry::USkinColorEntry(const char8* name, const UColor& colour, int32 value)
    : name(new String(name)), colour(new UColor(colour)), value(value) {}
// Makes new objects instead of copying the pointers, since both destructors delete what they hold
// and would otherwise free the same memory twice.
USkinColorEntry::USkinColorEntry(const USkinColorEntry& other)
    : CmObject(other), name(new String(*other.name)), colour(new UColor(*other.colour)), value(other.value) {}
USkinColorEntry::~USkinColorEntry() {
    delete name;
    delete colour;
}
// The parameter hides the member of the same name, so the entry's number stays as it was. The
// colour is written into the existing object, and pointers to it remain valid.
void USkinColorEntry::setColor(const UColor& value) {
    *colour = value;
}
