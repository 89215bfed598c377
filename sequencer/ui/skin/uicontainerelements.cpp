/*
 * Reads the skin attributes of layout containers, lists, scroll views, panes, images, decorations,
 * textures and drag pads into plain fields, and holds the keyword tables that turn their style
 * words into numbers. Each attribute reader runs its base class's reader first and then adds its
 * own fields. A spacing that is not four plain numbers stays text after reading and becomes
 * numbers in prepare(), so its values are final only after both steps. Some styles are built from
 * two tables, as in the list box, the radio group and the extensible view, and the values of such
 * a pair share one word. The isValid() overrides check after reading that the texts an element
 * can't do without are present.
 */
#include "sequencer/ui/skin/uicontainerelements.h"

#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/win/urect.h"

namespace {

// Four plain numbers as x, y, width and height; false (out unchanged) otherwise.
bool readContainerPosSize(const UIAttributeList& attributes, const char8* name, UIPosSize& out) {
    // The numbers are collected in locals and reach out in a single assignment. A failed read
    // therefore leaves whatever default the caller had in out, which the clip of a rendered
    // template relies on.
    FPoint position;
    int32 width = 0;
    int32 height = 0;
    if (!attributes.getPosSize(name, position, width, height)) return false;
    out = {position.x, position.y, width, height};
    return true;
}

// The extent from one edge to the other, wrapping as the evaluator's edges do: an extent near the
// int32 limits past a non-zero origin comes back as it was written.
int32 spacingExtent(int32 from, int32 to) {
    // The subtraction is done unsigned because a signed one could overflow, which is undefined.
    // With a left edge of 10 and a written width of 2147483647, the right edge wraps to
    // -2147483639; the unsigned difference is 0x80000009 - 0xA = 0x7FFFFFFF, the width as written.
    return static_cast<int32>(static_cast<uint32>(to) - static_cast<uint32>(from));
}

} // namespace

// --- keyword tables ---

const UIKeyword UISeparatedElement::kStyleKeywords[] = {
    {"horizontal", 0x0},     {"vertical", 0x1},  {"tl-max", 0x2},     {"br-max", 0x4},
    {"keep-tl", 0x8},        {"keep-br", 0x10},  {"attach-tl", 0x20}, {"update", 0x40},
    {"simple", 0x100},       {"multiple", 0x80}, {"no-touch", 0x400}, {"reset-dclick", 0x800},
    {"sep-beneath", 0x2000}, {nullptr, 0}};

// The three named constants are also used by the reader below for its default, so the keywords and
// that default stay in step. The entry with the null name marks the end of the table, and new
// keywords go before it.
const UIKeyword UIAlignElement::kStyleKeywords[] = {{"hcenter", kHCenter},
                                                    {"vcenter", kVCenter},
                                                    {"right", kRight},
                                                    {"bottom", 0x8},
                                                    {"hcenterLimitLeft", 0x10},
                                                    {"hcenterLimitRight", 0x20},
                                                    {"vcenterLimitTop", 0x40},
                                                    {"vcenterLimitBottom", 0x80},
                                                    {"hideclipped", 0x100},
                                                    {"hadjust", 0x200},
                                                    {"vadjust", 0x400},
                                                    {"resizeToChild", 0x800},
                                                    {nullptr, 0}};

// These bits belong to this kind alone. The exchangeable element below knows several of the same
// words but gives some of them other bits.
const UIKeyword UIAlternativeElement::kStyleKeywords[] = {
    {"resizeToChild", 0x1},      {"resizeParents", 0x2}, {"requestParentResize", 0x4},
    {"alwaysActive", 0x8},       {"limitLast", 0x10},    {"useNormalized", 0x20},
    {"resize-sets-value", 0x40}, {"animated", 0x80},     {nullptr, 0}};

// Shares words with the alternative element but not the numbering: "requestParentResize" is 0x8
// here and 0x4 there, "alwaysActive" 0x10 against 0x8, "animated" 0x20 against 0x80. A style value
// of one kind can't be tested with the bits of the other.
const UIKeyword UIExchangeableElement::kStyleKeywords[] = {{"resizeToChild", 0x1},
                                                           {"resizeParents", 0x2},
                                                           {"notifyParentsOnResize", 0x4},
                                                           {"requestParentResize", 0x8},
                                                           {"alwaysActive", 0x10},
                                                           {"animated", 0x20},
                                                           {nullptr, 0}};

// There is no word for the horizontal direction; it is simply the absence of "vertical". The words
// "vertical" and "title-expand" together give 0x9.
const UIKeyword UIExpandableElement::kStyleKeywords[] = {
    {"vertical", 0x1},     {"static-expand", 0x4}, {"title-expand", 0x8},
    {"start-expand", 0x2}, {"overlap", 0x10},      {"animationDeny", 0x20},
    {"always-open", 0x80}, {"no-showrect", 0x100}, {nullptr, 0}};

// The bits are those of the row/column layout the view builder makes of the element.
const UIKeyword UIRowColElement::kStyleKeywords[] = {
    {"horizontal", URowColumnLayout::kHorizontal},
    {"vertical", URowColumnLayout::kVertical},
    {"sizewindow", URowColumnLayout::kSizeWindow},
    {"wordwrap", URowColumnLayout::kWordWrap},
    {"clip", URowColumnLayout::kClip},
    {"clipfirst", URowColumnLayout::kClipFirst},
    {"equalsize", URowColumnLayout::kEqualSize},
    {"equalsizeattached", URowColumnLayout::kEqualSizeAttached},
    {"table", URowColumnLayout::kTable},
    {"wrapkeepsaspect", URowColumnLayout::kWrapKeepsAspect},
    {"stretchmargin", URowColumnLayout::kStretchMargin},
    {"stretchspacing", URowColumnLayout::kStretchSpacing},
    {"stretchviews", URowColumnLayout::kStretchViews},
    {"fitinparent", URowColumnLayout::kFitInParent},
    {"fitinparentattached", URowColumnLayout::kFitInParentAttached},
    {"resizeParents", URowColumnLayout::kResizeParents},
    {nullptr, 0}};

// This bit is ORed into a style that already holds row/column layout bits, so it has to stay clear
// of the URowColumnLayout values used in the table above.
const UIKeyword UIRadioGroupElement::kStyleKeywords[] = {{"respectValue", 0x80000}, {nullptr, 0}};

// The list box reads its style with this table too and puts its own flags from 0x80000 upwards.
// The bits here end at 0x40000; one added at or above 0x80000 could collide with a list flag.
const UIKeyword UIScrollViewElement::kStyleKeywords[] = {{"hscroll", 0x1},
                                                         {"vscroll", 0x2},
                                                         {"title", 0x4},
                                                         {"titlegap", 0x8},
                                                         {"border", 0x10},
                                                         {"outline", 0x20},
                                                         {"movetitle", 0x40},
                                                         {"transparent", 0x80},
                                                         {"transparentcontent", 0x100},
                                                         {"slavetargetvertical", 0x200},
                                                         {"slavetargethorizontal", 0x400},
                                                         {"noscreencopy", 0x800},
                                                         {"scrollwheelhorizontal", 0x1000},
                                                         {"displaceneighbours", 0x2000},
                                                         {"keepeditcontrol", 0x4000},
                                                         {"autohidehorizontal", 0x8000},
                                                         {"autohidevertical", 0x10000},
                                                         {"adjusttargetwidth", 0x20000},
                                                         {"adjusttargetheight", 0x40000},
                                                         {nullptr, 0}};

// The values start just above the last scroll view bit, since both tables fill one style.
// "extLastCol" is bit 34 and does not fit in 32 bits, which is why the list box keeps a 64-bit
// style.
const UIKeyword UIListBoxElement::kListKeywords[] = {
    {"vlines", 0x80000},          {"hlines", 0x100000},
    {"select", 0x200000},         {"exclusive", 0x400000},
    {"selectAlways", 0x800000},   {"editMultiSelection", 0x40000000},
    {"close", 0x10000000},        {"extLastCol", 0x400000000},
    {"keyselection", 0x20000000}, {nullptr, 0}};

// The sides are read as an enumeration, one per element, although each has a bit of its own. They
// take 0x8 to 0x40, the gap left by the flag table that follows.
const UIKeyword UIExtensibleElement::kSideKeywords[] = {
    {"left", 0x20}, {"right", 0x40}, {"top", 0x8}, {"bottom", 0x10}, {nullptr, 0}};
// These are ORed with the side, so a new flag must avoid 0x8, 0x10, 0x20 and 0x40.
const UIKeyword UIExtensibleElement::kFlagKeywords[] = {{"separator", 0x1},
                                                        {"inv", 0x2},
                                                        {"resize", 0x4},
                                                        {"full-sep", 0x80},
                                                        {"reset-sep", 0x100},
                                                        {"remember-ext", 0x200},
                                                        {"no-defsize", 0x400},
                                                        {"no-topleft-enlarge", 0x1000},
                                                        {"no-bottomright-enlarge", 0x2000},
                                                        {"sep-beneath-ext", 0x4000},
                                                        {nullptr, 0}};

const UIKeyword UIHoverPadElement::kStyleKeywords[] = {
    {"hesitate", 0x1}, {"persist", 0x2}, {"modified", 0x4}, {"off-on-remove", 0x8}, {nullptr, 0}};

const UIKeyword UIDependentContentViewElement::kStyleKeywords[] = {
    {"sizewindow", 0x1}, {"sizechild", 0x2}, {nullptr, 0}};

// The template's "background-style" bits; "animate" sets two of them.
const UIKeyword UIImageElement::kStyleKeywords[] = {{"scale", UITemplateElement::kScale},
                                                    {"hrepeat", UITemplateElement::kHRepeat},
                                                    {"vrepeat", UITemplateElement::kVRepeat},
                                                    {"hrepeatmargin", UITemplateElement::kHRepeatMargin},
                                                    {"vrepeatmargin", UITemplateElement::kVRepeatMargin},
                                                    {"animate", UITemplateElement::kAnimate},
                                                    {"tiledmargin", UITemplateElement::kTiledMargin},
                                                    {"tiledborder", UITemplateElement::kTiledBorder},
                                                    {"hcachescale", UITemplateElement::kHCacheScale},
                                                    {"vcachescale", UITemplateElement::kVCacheScale},
                                                    {"keepaspect", UITemplateElement::kKeepAspect},
                                                    {nullptr, 0}};

// An enumeration, not flags: the values can be negative, and -1 has every bit set, so two of them
// can't be combined with OR.
const UIKeyword UIDecorElement::kStyleKeywords[] = {
    {"workarea", 0},        {"dialogframe", 2},    {"groupframe", 3},      {"solidrect", -1},
    {"solidroundrect", -2}, {"framerect", -3},     {"frameroundrect", -4}, {"invisible", -5},
    {"mousedowntrue", -6},  {"wheelmovetrue", -7}, {"separator", 17},      {"toptab-inactive", 14},
    {"menuarrow", 18},      {nullptr, 0}};

// "respectValue" is 0x20 here but 0x80000 for a radio group; the word is shared, the bit is not.
const UIKeyword UIMultiPaneElement::kStyleKeywords[] = {
    {"tabsTop", 0x1},     {"tabsBottom", 0x2},    {"hideTabs", 0x4},        {"hideFrame", 0x8},
    {"skipResize", 0x10}, {"respectValue", 0x20}, {"noPlatformTabs", 0x40}, {nullptr, 0}};

// One value out of a running count, not bits. "parent" is 1, "ancestor2" to "ancestor8" carry
// their own number, and "window", "monitor" and "global" go on at 9 to 11. ORing "parent" with
// "ancestor2" would give 3, which is "ancestor3", so the text has to be read as an enumeration.
const UIKeyword UITextureElement::kAlignKeywords[] = {
    {"client", 0x0},    {"parent", 0x1},    {"ancestor2", 0x2}, {"ancestor3", 0x3}, {"ancestor4", 0x4},
    {"ancestor5", 0x5}, {"ancestor6", 0x6}, {"ancestor7", 0x7}, {"ancestor8", 0x8}, {"window", 0x9},
    {"monitor", 0xA},   {"global", 0xB},    {nullptr, 0}};
const UIKeyword UITextureElement::kStyleKeywords[] = {{"tiled", 0x1}, {"scale", 0x2}, {nullptr, 0}};

const UIKeyword UIDragPadElement::kStyleKeywords[] = {
    {"ignore-touching", 0x1}, {"filled", 0x4}, {"framed", 0x2}, {"allow-copy", 0x8}, {nullptr, 0}};

// --- spacing ---

void UISpacing::read(const UIAttributeList& attributes) {
    // Clearing first drops an expression left from an earlier read; otherwise resolve() would
    // later overwrite the plain numbers read now.
    text.clear();
    // Exactly one of the two forms is kept. Plain numbers go straight to values and text stays
    // empty; anything else is held as text, and values keeps its previous content until resolve()
    // runs.
    if (!readContainerPosSize(attributes, "spacing", values)) text = attributes.getText("spacing");
}

// Second half of reading a spacing: evaluates the kept text in the context of the element. It is
// called from prepare() and not while reading, because it needs the element for the evaluation.
void UISpacing::resolve(UIViewElement& element) {
    // Empty text means that the numbers are already in values, or that an earlier call has dealt
    // with the expression. This makes repeated calls harmless to the result.
    if (text.empty()) return;
    URect result;
    // The evaluator answers with edges, while values holds a position and a size, so right and
    // bottom are turned into extents: edges 10 and 110 give x 10 and width 100. If the evaluation
    // fails, values stays as it was.
    if (element.evaluateSize(text.c_str(), result, 0))
        values = {result.rect.left, result.rect.top, spacingExtent(result.rect.left, result.rect.right),
                  spacingExtent(result.rect.top, result.rect.bottom)};
    // Cleared after a failure as well, so an expression is tried once per read and not again at
    // the next prepare().
    text.clear();
}

// --- separated, align, alternative, exchangeable, expandable ---

void UISeparatedElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // "horizontal" is 0 and adds nothing, so it is the default, and "vertical" wins when both
    // words are present. "vertical" with "update" gives 0x41.
    style = attributes.getFlags32("style", kStyleKeywords);
    bitmap = attributes.getText("bitmap");
    attributes.readDecimal("min-topleft", minTopLeft);
    attributes.readDecimal("min-bottomright", minBottomRight);
}

void UIAlignElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    group = attributes.getText("group");
    style = attributes.getFlags32("style", kStyleKeywords);
    // No flag at all means centred both ways. This also covers a style whose words set no bit,
    // while a single flag such as "bottom" switches the default off entirely: the result is then
    // 0x8, with no horizontal centring added.
    if (style == 0) style = kHCenter | kVCenter;
}

void UIAlternativeElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
}

void UIExchangeableElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // Kept as the unsplit list text; nothing here checks the template names in it.
    templateList = attributes.getText("templatelist");
    style = attributes.getFlags32("style", kStyleKeywords);
}

void UIExpandableElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
    base = attributes.getText("base");
    expandTemplate = attributes.getText("expandtemplate");
    sizer = attributes.getText("sizer");
    id = attributes.getText("id");
}

// --- rows and columns ---

void UIRowColElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
    spacing.read(attributes);
    // The style must be read before this line, because the direction decides which attribute gives
    // the cell size: "rowheight" for a vertical layout, "colwidth" for any other. The attribute of
    // the other direction is ignored.
    attributes.readDecimal((style & kVertical) ? "rowheight" : "colwidth", cellSize);
}

void UIRowColElement::prepare() {
    // Runs before the base class prepares the element, so that the spacing is already in numbers
    // by then. A class derived from this one that overrides prepare() has to call this version, or
    // a spacing expression stays unevaluated.
    spacing.resolve(*this);
    UIViewElement::prepare();
}

// A radio group is a row/column layout with a few additions, so its spacing, direction and cell
// size come from the base reader, and its spacing expression is resolved by the inherited
// prepare().
void UIRadioGroupElement::readAttributes(const UIAttributeList& attributes) {
    UIRowColElement::readAttributes(attributes);
    // The same "style" text is read a second time, now with the radio group's own table, which
    // hides the base table of the same name. It must be ORed in: a plain assignment would lose the
    // layout bits the base reader has just stored.
    style |= attributes.getFlags32("style", kStyleKeywords);
    bitmaps = attributes.getText("bitmaps");
    // The current value is passed as the fallback, so the field's initial value serves as the
    // default.
    itemHeight = attributes.getInt("itemheight", itemHeight);
}

// --- lists, scroll views, custom views ---

void UIListBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // The raw text is fetched because it is parsed against two tables and the result needs more
    // than the 32 bits getFlags32 delivers.
    const char8* text = attributes.getValue("style");
    // The two tables have no bit in common, so the parts can be joined without ambiguity.
    // "vscroll" with "hlines" gives 0x2 | 0x100000 = 0x100002.
    style = static_cast<uint64>(parseFlagWords(text, UIScrollViewElement::kStyleKeywords) |
                                parseFlagWords(text, kListKeywords));
}

void UIScrollViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
    horizontalValue = attributes.getText("horizontal-value");
    verticalValue = attributes.getText("vertical-value");
    child = attributes.getText("child");
    bgColor = attributes.getText("bgcolor");
}

void UICustomViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // May leave an expression behind, which prepare() below turns into numbers; the two calls
    // belong together.
    spacing.read(attributes);
}

void UICustomViewElement::prepare() {
    spacing.resolve(*this);
    UIViewElement::prepare();
}

// --- extensible, size handle, hover pad, dependent content ---

void UIExtensibleElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    const char8* text = attributes.getValue("style");
    // One side and any number of flags from the same text. "left" with "resize" gives 0x20 | 0x4 =
    // 0x24.
    style = parseEnumWord(text, kSideKeywords) | static_cast<int32>(parseFlagWords(text, kFlagKeywords));
    base = attributes.getText("base");
    extension = attributes.getText("extension");
    separatorValue = attributes.getText("separator-value");
    attributes.readDecimal("separator-size", separatorSize);
    attributes.readDecimal("min-topleft", minTopLeft);
    attributes.readDecimal("min-bottomright", minBottomRight);
}

bool UIExtensibleElement::isValid() const {
    // Both parts must be named, and the style must have at least one bit set.
    return !base.empty() && !extension.empty() && style != 0;
}

void UIHoverPadElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
    // The delays fall back to a fixed -1 and the setting to 1, not to the current field values, so
    // a repeated read resets them when the attributes are absent.
    showDelay = attributes.getInt("show-delay", -1);
    hideDelay = attributes.getInt("hide-delay", -1);
    setting = attributes.getInt("setting", 1);
}

void UIDependentContentViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    templateName = attributes.getText("template");
    style = attributes.getFlags32("style", kStyleKeywords);
}

bool UIDependentContentViewElement::isValid() const {
    return !templateName.empty();
}

// --- images, decorations, panes ---

void UIImageElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    bitmap = attributes.getText("bitmap");
    collection = attributes.getText("collection");
    style = attributes.getFlags32("style", kStyleKeywords);
    attributes.getRect("margins", margins);
}

bool UIImageElement::isValid() const {
    // One source is enough: a bitmap of its own or a collection.
    return !bitmap.empty() || !collection.empty();
}

void UIDecorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    decorStyle = parseEnumWord(attributes.getValue("style"), kStyleKeywords);
    bgColor = attributes.getText("bgcolor");
}

void UIMultiPaneElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
    attributes.readDecimal("tabwidth", tabWidth);
}

// --- textures, rendered templates, drag pads ---

int32 UITextureElement::parseTextureStyle(const char8* text) {
    return parseEnumWord(text, kStyleKeywords);
}

int32 UITextureElement::parseTextureAlign(const char8* text) {
    return parseEnumWord(text, kAlignKeywords);
}

// Converts an alpha given as text, decimal or hexadecimal, without an element to hold it. Null or
// empty text gives 255.
int32 UITextureElement::parseTextureAlpha(const char8* text) {
    int64 alpha = 255;
    if (text && *text) parseDecimalOrHexText(text, alpha);
    // Only the low 16 bits survive, read as a signed number: 128 stays 128, but 65535 comes back
    // as -1.
    return static_cast<int16>(alpha);
}

void UITextureElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    bitmap = attributes.getText("bitmap");
    alignTo = parseEnumWord(attributes.getValue("align"), kAlignKeywords);
    style = attributes.getFlags32("style", kStyleKeywords);
    // Without the attribute alpha keeps its present value, because that value is handed in as the
    // fallback.
    alpha = attributes.getInt16("alpha", alpha);
}

bool UITextureElement::isValid() const {
    return !bitmap.empty();
}

void UIRenderElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    templateName = attributes.getText("template");
    scale = attributes.getInt("scale", scale);
    alpha = attributes.getInt16("alpha", alpha);
    // The result is ignored on purpose of the default: if the text is not four plain numbers, clip
    // keeps its initial value. Unlike a spacing, a clip is not kept as an expression for later
    // evaluation.
    readContainerPosSize(attributes, "clip", clip);
}

bool UIRenderElement::isValid() const {
    return !templateName.empty();
}

void UIDragPadElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
    source = attributes.getText("source");
    target = attributes.getText("target");
    color = attributes.getText("color");
    attributes.getRect("margins", margins);
}

bool UIDragPadElement::isValid() const {
    // Either end alone makes the pad usable, as something to drag from or something to drop on;
    // only a pad with neither is rejected.
    return !source.empty() || !target.empty();
}
