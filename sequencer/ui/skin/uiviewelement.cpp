/*
 * Turns the attributes of view tags, or calls made from code, into the geometry, texts, flags and
 * properties that views and the view builder read back. The work has two passes: readAttributes
 * stores plain values and keeps a size or limit expression as text, then prepare evaluates that
 * text, the view itself before its children. Until then a view with a pending expression answers
 * its former numbers. The size fields hold what was read, however extreme, and getSizeRect bounds
 * the edges as it answers. Properties are child elements rather than fields, so a query walks the
 * child list and an index counts matches, not child positions.
 */
#include "sequencer/ui/skin/uiviewelement.h"

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontainerelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiskintext.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The four bits together are 0xF00, the value readAttributes gives for the text "all", which has
// no entry of its own here.
const UIKeyword kViewAttachWords[] = {
    {"left", 0x100}, {"top", 0x200}, {"right", 0x400}, {"bottom", 0x800}, {nullptr, 0}};

// "center" has no entry because its value is 0, which parseJustification could not tell from a
// text without a known word.
const UIKeyword kJustificationWords[] = {{"left", 0x1},    {"right", 0x2},     {"top", 0x10},
                                         {"bottom", 0x20}, {"wordwrap", 0x40}, {nullptr, 0}};

const UIKeyword kPropertyStyleWords[] = {{"embedded", UIPropertyElement::kEmbedded}, {nullptr, 0}};

const UIKeyword kTemplateButtonWords[] = {{"ok", UITemplateElement::kOkButton},
                                          {"cancel", UITemplateElement::kCancelButton},
                                          {"cancel-is-default", UITemplateElement::kCancelIsDefault},
                                          {nullptr, 0}};

// Looked up as an enumeration, apart from the flag words below, so that the preset can also be
// kept by itself in windowStylePreset.
const UIKeyword kWindowStylePresetWords[] = {{"windowstyle", UITemplateElement::kWindowStylePreset},
                                             {"panelstyle", UITemplateElement::kPanelStylePreset},
                                             {"dialogstyle", UITemplateElement::kDialogStylePreset},
                                             {"skinstyle", UITemplateElement::kSkinStylePreset},
                                             {nullptr, 0}};

// An entry may stand for several bits: "closewindow" is 0x60000, the same as "close-on-enter"
// (0x20000) and "close-on-escape" (0x40000) together.
const UIKeyword kWindowStyleWords[] = {{"sizable", UITemplateElement::kSizable},
                                       {"maximize", UITemplateElement::kMaximize},
                                       {"minimize", UITemplateElement::kMinimize},
                                       {"closebutton", UITemplateElement::kCloseButton},
                                       {"title", UITemplateElement::kTitle},
                                       {"frame", UITemplateElement::kFrame},
                                       {"sizegrip", UITemplateElement::kSizeGrip},
                                       {"menu", UITemplateElement::kMenu},
                                       {"noerase", UITemplateElement::kNoErase},
                                       {"focusnavigation", UITemplateElement::kFocusNavigation},
                                       {"remembersize", UITemplateElement::kRememberSize},
                                       {"rememberpos", UITemplateElement::kRememberPos},
                                       {"rememberviews", UITemplateElement::kRememberViews},
                                       {"clientmovable", UITemplateElement::kClientMovable},
                                       {"closewindow", UITemplateElement::kCloseWindow},
                                       {"close-on-enter", UITemplateElement::kCloseOnEnter},
                                       {"close-on-escape", UITemplateElement::kCloseOnEscape},
                                       {"transparent", UITemplateElement::kTransparent},
                                       {"customlook", UITemplateElement::kCustomLook},
                                       {"noactivate", UITemplateElement::kNoActivate},
                                       {nullptr, 0}};

const UIKeyword kViewStyleWords[] = {{"focusController", UITemplateElement::kFocusController},
                                     {"strippable", UITemplateElement::kStrippable},
                                     {"alwaysResizeToContent", UITemplateElement::kAlwaysResizeToContent},
                                     {nullptr, 0}};

// A missing attribute arrives as null and empties the field, so reading a tag again leaves no text
// of the earlier reading behind.
void assignViewText(String& field, const char8* text) {
    field = text ? text : "";
}

// Adds as unsigned because signed overflow is undefined in C++. The result wraps instead:
// 2147483647 + 10 gives -2147483639.
int32 wrappedSum(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(a) + static_cast<uint32>(b));
}

// The counterpart of wrappedSum; it turns the edges of an evaluated limit rectangle back into a
// width or height without signed overflow.
int32 wrappedDifference(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(a) - static_cast<uint32>(b));
}

// A view edge bounded to the coordinates a skin view may have.
int32 boundedViewEdge(int64 edge) {
    // The edge comes in 64 bits so that a sum of two int32 values is still exact here. With left
    // 10 and width 2147483647 the right edge is 2147483657, which becomes 1048576.
    return static_cast<int32>(
        std::clamp<int64>(edge, -UIViewElement::kMaxViewCoordinate, UIViewElement::kMaxViewCoordinate));
}

// Logs a size whose edges lie outside the bounds (getSizeRect answers them bounded).
void noteUnboundedSize(const UIViewElement& element, int32 left, int32 top, int32 width, int32 height) {
    // The right and bottom edges are summed in 64 bits; a sum wrapped in 32 bits could land inside
    // the bounds and go unnoticed.
    const int64 edges[4] = {left, top, int64(left) + width, int64(top) + height};
    for (int64 edge : edges) {
        // An edge that bounding leaves unchanged lies inside. The first one outside logs the whole
        // size and returns, so a view gives at most one log entry per call.
        if (edge == boundedViewEdge(edge)) continue;
        diagLog(UIViewElement::kLogArea, "view \"%s\": size %d,%d,%d,%d exceeds %d pixels, clamped",
                element.getName().text8(), left, top, width, height, UIViewElement::kMaxViewCoordinate);
        return;
    }
}

bool viewTextContains(const char8* text, const char8* part) {
    return std::strstr(text, part) != nullptr;
}

} // namespace

// With fallback 1, "right top" gives 0x12, "center" gives 0, and a text with no known word gives
// 1. "center" counts only as the whole text; beside other words it adds nothing.
int32 parseJustification(const char8* text, int32 fallback) {
    if (!text) return fallback;
    if (std::strcmp(text, "center") == 0) return 0;
    const auto flags = static_cast<int32>(parseFlagWords(text, kJustificationWords));
    return flags ? flags : fallback;
}

UIPropertyElement::UIPropertyElement(const char16* name, const char16* text)
    : UIKindElement(name), title(new String), extra(new String), condition(new String) {
    setData(text);
}

// The three strings are allocated by the constructor and owned by this element alone; the value
// lives in the base element's data and is not deleted here.
UIPropertyElement::~UIPropertyElement() {
    delete title;
    delete extra;
    delete condition;
}

void UIPropertyElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    setData(attributes.getValue("value"));
    assignViewText(*title, attributes.getValue("title"));
    assignViewText(*extra, attributes.getValue("extra"));
    assignViewText(*condition, attributes.getValue("condition"));
    style = static_cast<int32>(parseFlagWords(attributes.getValue("style"), kPropertyStyleWords));
}

UIViewElement::UIViewElement(const char16* name)
    : UIKindElement(name), sizeText(new String), title(new String), tip(new String), tipExId(new String),
      command(new String), cursor(new String) {}

// Delegates first, so the strings exist before the body runs. The temporary String made from the
// 8-bit name lives until the delegated constructor returns, long enough for the name to be read.
UIViewElement::UIViewElement(const char8* viewClass, const char8* name, const FRect& size, uint32 attach)
    : UIViewElement(name ? String(name).text16() : nullptr) {
    setViewClass(viewClass);
    setSizeRect(size);
    this->attach = attach;
}

UIViewElement::~UIViewElement() {
    // The font is reference counted, so the element gives up its reference here instead of
    // deleting the font as it does its strings.
    if (font) font->release();
    delete sizeText;
    delete title;
    delete tip;
    delete tipExId;
    delete command;
    delete cursor;
}

void UIViewElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);

    // Four plain numbers are the size at once; anything else in "size" is an expression that
    // prepare evaluates.
    FPoint position;
    int32 w = 0;
    int32 h = 0;
    FRect rect;
    // "size" holds a position and an extent, while "rect" holds four edges: "10,10,100,20" as a
    // size is 100 wide, as a rect 90 wide and 10 high. A readable "rect" also wins over a "size"
    // that is an expression, which is then not kept.
    if (attributes.getPosSize("size", position, w, h)) {
        left = position.x;
        top = position.y;
        width = w;
        height = h;
        noteUnboundedSize(*this, left, top, width, height);
    } else if (attributes.getRect("rect", rect)) {
        setSizeRect(rect);
        noteUnboundedSize(*this, left, top, width, height);
    } else {
        // With neither attribute present this stores an empty text, which resolveSize takes as
        // nothing to do, so the numbers stay as they are.
        assignViewText(*sizeText, attributes.getValue("size"));
    }

    // Without the attribute the flags keep their earlier value, so those given to the constructor
    // survive. "all" must be the whole text to count.
    if (const char8* text = attributes.getValue("attach"))
        attach = std::strcmp(text, "all") == 0 ? 0xF00u
                                               : static_cast<uint32>(parseFlagWords(text, kViewAttachWords));

    readTitleAttribute(*title, attributes);
    // The translation may be null, and the tip is then emptied.
    const char16* translatedTip = translateSkinText(attributes.getValue("tip"));
    *tip = translatedTip ? translatedTip : u"";
    assignViewText(*tipExId, attributes.getValue("tipexID"));
    assignViewText(*command, attributes.getValue("command"));
    assignViewText(*cursor, attributes.getValue("cursor"));

    // Plain substring tests: "none" switches the focus off as well.
    if (const char8* focus = attributes.getValue("focus")) {
        // Must be tested before "no", since "noRemote" contains "no" and would otherwise switch
        // the keyboard focus off. The two flags exclude each other, so each branch clears the
        // other one.
        if (viewTextContains(focus, "noRemote")) {
            noRemote = true;
            focusOff = false;
        } else if (viewTextContains(focus, "no")) {
            focusOff = true;
            noRemote = false;
        } else {
            focusOff = false;
        }
    } else {
        focusOff = false;
    }

    // The presence of the attribute decides, whatever its text.
    if (attributes.getValue("titleNT")) titleTranslatable = false;
}

void UIViewElement::prepare() {
    // Comes before the children so that a child's expression that refers to this view finds its
    // size settled, if it could be evaluated.
    resolveSize(0);
    UIElement::prepare();
}

UITemplateElement* UIViewElement::getTemplate() const {
    return static_cast<UITemplateElement*>(findAncestorOfKind(kTemplate));
}

// An empty text is checked before the depth, so a view whose size is known answers true however
// deep the chain of references is.
bool UIViewElement::resolveSize(int32 depth) {
    if (sizeText->isEmpty()) return true;
    // The text is cleared only after a success, so in a cycle of two views both still look pending
    // and each turn goes one level deeper. This test ends the recursion.
    if (depth > kMaxSizeDepth) return false;
    URect result;
    if (evaluateSize(sizeText->text8(), result, depth)) {
        setSizeRect(result.rect);
        noteUnboundedSize(*this, left, top, width, height);
        *sizeText = "";
    }
    // After a failed evaluation the text is still there, so a later call tries again.
    return true;
}

void UIViewElement::setSizeText(const char8* text) {
    assignViewText(*sizeText, text);
}

int32 UIViewElement::getSizeComponent(const char8* word) const {
    if (!word) return 0;
    const std::string w(word);
    if (w == "left") return left;
    if (w == "top") return top;
    // Uses the unbounded fields, unlike getSizeRect, so for an extreme size an expression can see
    // a different right or bottom edge than the view gets.
    if (w == "right") return wrappedSum(left, width);
    if (w == "bottom") return wrappedSum(top, height);
    if (w == "width") return width;
    if (w == "height") return height;
    return 0;
}

// Each edge is bounded separately, so a view that lies wholly beyond the bound collapses to an
// empty rectangle at it: left 2000000 and width 100 give 1048576 for both edges.
FRect UIViewElement::getSizeRect() const {
    return FRect(boundedViewEdge(left), boundedViewEdge(top), boundedViewEdge(int64(left) + width),
                 boundedViewEdge(int64(top) + height));
}

void UIViewElement::setSizeRect(const FRect& rect) {
    left = rect.left;
    top = rect.top;
    // In 64 bits: a rectangle wider than the int32 range keeps the largest width, not a
    // wrapped one.
    width = static_cast<int32>(std::clamp<int64>(int64(rect.right) - rect.left, INT32_MIN, INT32_MAX));
    // The lower clamp matters too: a rectangle with its edges in reverse order gives a negative
    // height, which is stored as it is.
    height = static_cast<int32>(std::clamp<int64>(int64(rect.bottom) - rect.top, INT32_MIN, INT32_MAX));
}

// Changes neither the view's size nor its pending text; resolveSize stores the result for the
// size, and the template's prepare for its limits.
bool UIViewElement::evaluateSize(const char8* text, URect& out, int32 depth) {
    return evaluateViewSize(*this, text, out.rect, depth);
}

namespace {

// The view elements below element: each view child, and below every other child the view
// elements it holds, in order.
void gatherViewElements(const UIElement& element, std::vector<const UIViewElement*>& views) {
    // Stops at a view child without going below it, because getBoundsWithChildren recurses into
    // that view itself. Going deeper here would count its children even where its own size is not
    // empty.
    for (int32 i = 0; i < element.countChildren(); ++i) {
        const UIElement* child = element.getChild(i);
        if (child->isKindOf(UIElement::kView))
            views.push_back(static_cast<const UIViewElement*>(child));
        else
            gatherViewElements(*child, views);
    }
}

} // namespace

void UIViewElement::getBoundsWithChildren(FRect& out) const {
    out = getSizeRect();
    // A view with an extent of its own answers for its children, even where they reach outside it.
    if (!out.isEmpty()) return;
    std::vector<const UIViewElement*> views;
    gatherViewElements(*this, views);
    // The union starts from the first child's bounds, not from the empty own rectangle, which
    // would pull it towards its own position. Children (10,10,50,30) and (40,20,90,60) give
    // (10,10,90,60). A child with empty bounds still takes part with its edges.
    bool first = true;
    for (const UIViewElement* view : views) {
        FRect bounds;
        view->getBoundsWithChildren(bounds);
        if (first) {
            out = bounds;
            first = false;
        } else {
            out.left = std::min(out.left, bounds.left);
            out.top = std::min(out.top, bounds.top);
            out.right = std::max(out.right, bounds.right);
            out.bottom = std::max(out.bottom, bounds.bottom);
        }
    }
}

// Looks at the enclosing "font" element only; a font set by setFont is not considered here and is
// read through the other getFont.
bool UIViewElement::getFont(UFont& out) const {
    const UIElement* enclosing = findAncestorOfKind(kFont);
    return enclosing && static_cast<const UIFontElement*>(enclosing)->resolveFont(out);
}

void UIViewElement::setFont(const UFont* value) {
    // The copy is made before the old font is released, so passing the element's own font works;
    // released first, it could be gone before it is copied.
    UFont* copy = value ? new UFont(*value) : nullptr;
    if (font) font->release();
    font = copy;
}

// On null the child was not taken over, so the caller still has to deal with it.
UIViewElement* UIViewElement::addView(UIViewElement* child) {
    return addChild(child) ? child : nullptr;
}

int32 UIViewElement::countViews() const {
    int32 count = 0;
    for (int32 i = 0; i < countChildren(); ++i)
        if (getChild(i)->isKindOf(kView)) count++;
    return count;
}

// The index counts view children alone. With the children property, view, property, view, index 1
// is the fourth child.
UIViewElement* UIViewElement::getView(int32 index) const {
    if (index < 0) return nullptr;
    for (int32 i = 0; i < countChildren(); ++i) {
        UIElement* child = getChild(i);
        // Kind-of rather than exact kind, so elements derived from a view count too; the property
        // queries below compare the exact kind.
        if (!child->isKindOf(kView)) continue;
        if (index-- == 0) return static_cast<UIViewElement*>(child);
    }
    return nullptr;
}

int32 UIViewElement::countProperties(const char8* name) const {
    // For a null name the key is an empty string that goes unused, since the test below skips the
    // comparison. An empty but non-null name counts just the properties without a name.
    const String key(name ? name : "");
    int32 count = 0;
    for (int32 i = 0; i < countChildren(); ++i) {
        const UIElement* child = getChild(i);
        if (child->getKind() == kProperty && (!name || child->getName() == key)) count++;
    }
    return count;
}

UIPropertyElement* UIViewElement::getPropertyAt(int32 index) const {
    if (index < 0) return nullptr;
    for (int32 i = 0; i < countChildren(); ++i) {
        UIElement* child = getChild(i);
        if (child->getKind() != kProperty) continue;
        if (index-- == 0) return static_cast<UIPropertyElement*>(child);
    }
    return nullptr;
}

const String* UIViewElement::getPropertyName(int32 index) const {
    const UIPropertyElement* property = getPropertyAt(index);
    return property ? &property->getName() : nullptr;
}

const String* UIViewElement::getPropertyValueAt(int32 index) const {
    const UIPropertyElement* property = getPropertyAt(index);
    return property ? &property->getValue() : nullptr;
}

// The index counts among the properties of the same name: with the children a, b, a, name "a" and
// index 1 give the third child. The other lookups by name rest on this one.
const UIPropertyElement* UIViewElement::findPropertyElement(const char8* name, int32 index) const {
    if (!name || index < 0) return nullptr;
    const String key(name);
    for (int32 i = 0; i < countChildren(); ++i) {
        const UIElement* child = getChild(i);
        if (child->getKind() != kProperty || !(child->getName() == key)) continue;
        // The decrement happens just for a match, so index reaches 0 at the wanted one.
        if (index-- == 0) return static_cast<const UIPropertyElement*>(child);
    }
    return nullptr;
}

const String* UIViewElement::findPropertyValue(const char8* name, int32 index) const {
    const UIPropertyElement* property = findPropertyElement(name, index);
    return property ? &property->getValue() : nullptr;
}

bool UIViewElement::getPropertyBool(const char8* name, bool fallback, int32 index) const {
    const String* value = findPropertyValue(name, index);
    if (!value) return fallback;
    // A search inside the text, not a comparison: "10" and "21" are true because they hold a 1. A
    // property that exists with an empty or other text is false, not fallback.
    return value->findNext(0, '1') >= 0 ||
           value->findNext(0, ConstString("yes"), -1, ConstString::kCaseInsensitive) >= 0 ||
           value->findNext(0, ConstString("true"), -1, ConstString::kCaseInsensitive) >= 0;
}

// The fallback stands for a missing property, not for an unreadable one: a text without a number
// gives 0.
int32 UIViewElement::getPropertyInt(const char8* name, int32 fallback, int32 index) const {
    const String* value = findPropertyValue(name, index);
    if (!value) return fallback;
    // Works on a copy, so the 8-bit text is asked of the copy and not of the stored value.
    const String narrow(*value);
    return static_cast<int32>(parseDecimalText(narrow.text8()));
}

// Narrows the name and forwards, so names are compared the same way for both kinds of text.
int32 UIViewElement::getPropertyInt(const char16* name, int32 fallback, int32 index) const {
    if (!name) return fallback;
    const String key(name);
    return getPropertyInt(key.text8(), fallback, index);
}

const UIPropertyElement* UIViewElement::findProperty(const char16* name) const {
    if (!name) return nullptr;
    const String key(name);
    return findPropertyElement(key.text8(), 0);
}

// With several properties of the name, the ones after the first keep their values. A new property
// is appended as the last child and owned by this element; a null value is stored as an empty
// text.
void UIViewElement::setProperty(const char8* name, const char8* value) {
    if (!name) return;
    const String key(name);
    const String text(value ? value : "");
    // The const_cast is sound because the property is a child of this element, which is not const
    // here.
    if (auto* found = const_cast<UIPropertyElement*>(findPropertyElement(name, 0)))
        found->setValue(text.text16());
    else
        addChild(new UIPropertyElement(key.text16(), text.text16()));
}

void UIViewElement::setProperty(const char8* name, int32 value) {
    // The temporary number text lives until the call ends, and the other overload copies it.
    setProperty(name, std::to_string(value).c_str());
}

std::string UIViewElement::getPropertyText(const char8* name) const {
    const String* value = findPropertyValue(name);
    if (!value) return std::string();
    const String narrow(*value);
    // The return value is a std::string built from the text before narrow is destroyed, so the
    // caller holds no pointer into it.
    return narrow.text8();
}

// A resource of properties, not a view: only its name and data.
void UIPropertyCollectionElement::readAttributes(const UIAttributeList& attributes) {
    // A re-read resource is built again on its next lookup.
    setCollection(nullptr);
    UIElement::readAttributes(attributes);
}

UITemplateElement::UITemplateElement()
    : background(new String), wallpaper(new String), scheme(new String), help(new String),
      sizeLimitText(new String) {}

UITemplateElement::~UITemplateElement() {
    delete background;
    delete wallpaper;
    delete scheme;
    delete help;
    delete sizeLimitText;
}

void UITemplateElement::readAttributes(const UIAttributeList& attributes) {
    // The template is read as a view first, so size, title and the other view attributes follow
    // the same rules.
    UIViewElement::readAttributes(attributes);
    assignViewText(*background, attributes.getValue(kBackgroundAttribute));
    assignViewText(*wallpaper, attributes.getValue("wallpaper"));
    assignViewText(*scheme, attributes.getValue("scheme"));
    buttons = static_cast<uint32>(parseFlagWords(attributes.getValue("buttons"), kTemplateButtonWords));
    const char8* style = attributes.getValue("style");
    windowStylePreset = static_cast<uint32>(parseEnumWord(style, kWindowStylePresetWords));
    // The same text is read twice, once for the preset and once for flags added to it:
    // "dialogstyle sizable" gives 0x800F0 | 0x1 = 0x800F1. A flag can add to a preset but not take
    // a bit away.
    windowStyle = windowStylePreset | static_cast<uint32>(parseFlagWords(style, kWindowStyleWords));
    backgroundStyle = static_cast<uint32>(
        parseFlagWords(attributes.getValue("background-style"), UIImageElement::kStyleKeywords));
    viewStyle = static_cast<uint32>(parseFlagWords(attributes.getValue("view-style"), kViewStyleWords));
    FRect limits;
    // The rectangle just carries the four numbers, so right and bottom are taken directly as the
    // maximum width and height, with nothing subtracted.
    if (attributes.getRect("sizelimit", limits)) {
        sizeLimit[0] = limits.left;
        sizeLimit[1] = limits.top;
        sizeLimit[2] = limits.right;
        sizeLimit[3] = limits.bottom;
    } else {
        assignViewText(*sizeLimitText, attributes.getValue("sizelimit"));
    }
    assignViewText(*help, attributes.getValue("help"));
}

void UITemplateElement::prepare() {
    // Has to come first: the -1 limits below take the template's width and height, which may come
    // from an expression resolved in this call.
    UIViewElement::prepare();
    if (!sizeLimitText->isEmpty()) {
        URect limits;
        if (evaluateSize(sizeLimitText->text8(), limits, 0)) {
            // The expression's four parts, in order, are the four limits.
            sizeLimit[0] = limits.rect.left;
            sizeLimit[1] = limits.rect.top;
            // An evaluated expression has edges in right and bottom, so the extents are recovered
            // by subtraction: position 100,80 with size 400,300 arrives as (100,80,500,380) and
            // gives the limits 100, 80, 400, 300.
            sizeLimit[2] = wrappedDifference(limits.rect.right, limits.rect.left);
            sizeLimit[3] = wrappedDifference(limits.rect.bottom, limits.rect.top);
        } else {
            *sizeLimitText = "";
        }
    }
    // Applies to limits from plain numbers and from an expression alike. The two minimums are
    // replaced separately, and a -1 maximum stays as it is.
    if (sizeLimit[0] == -1) sizeLimit[0] = getWidth();
    if (sizeLimit[1] == -1) sizeLimit[1] = getHeight();
}

UIElement* UPropertyCollection::createInstance() const {
    // A fresh, empty collection, not a copy of this one; its first reference passes to the caller.
    return new UPropertyCollection;
}
