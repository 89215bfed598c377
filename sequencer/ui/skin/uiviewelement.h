// The view elements of a skin description:
//
// `UIPropertyElement` (kind 42, "property"): a free name and value pair written inside a view
// element or a "propertycollection", which the view or the code reading the collection
// interprets; its value is kept in the element's data.
//
// `UIViewElement` (kind 46, "view"), the base of every element that describes a view: position
// and size (numbers, or a size expression that `prepare` evaluates), the parent edges it
// follows, title, tooltip, extended-tooltip id, command, cursor and focus behaviour, and the
// queries views and the view builder read: size rectangle and bounds, the font of an enclosing
// "font" element, and the "property" children (several may share a name; they are told apart by
// their index among those of the name). The view builder (`UIWizard::createView`) makes a view
// tree from a tree of them.
//
// `UIPropertyCollectionElement` (kind 12, "propertycollection"): a named resource holding only
// "property" children, read through the same queries.
//
// `UITemplateElement` (kind 47, "template"): a view element the skin manager builds views from
// by name, with its window style, dialog buttons, background, wallpaper, scheme, root view
// behaviour, size limits and help reference; the views below it belong to it
// (`UIViewElement::getTemplate`).
//
// `UPropertyCollection`: a reference-counted view element (kind 46) made from a
// "propertycollection" resource rather than read from a tag.
//
// Keyword conventions every view kind shares: flags and enumerations of keyword words
// (uiattributelist.h), a combined style word (an enumeration for the mode ORed with flags) and
// the justification of `parseJustification`.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uielement.h"

#include <string>

class UFont;
class UIAttributeList;
class UITemplateElement;
class UPropertyCollection;
class URect;

// The justification flags of a "just" text: null gives fallback, exactly "center" 0, else the
// flags of the words left 0x1, right 0x2, top 0x10, bottom 0x20, wordwrap 0x40, where none of
// them gives fallback.
int32 parseJustification(const char8* text, int32 fallback);

class UIPropertyElement : public UIKindElement<UIPropertyElement, UIElement::kProperty, UIElement> {
public:
    // "style" flags.
    enum Style : int32 { kEmbedded = 1 };

    explicit UIPropertyElement(const char16* name = nullptr, const char16* value = nullptr);
    ~UIPropertyElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    // The "value" (kept in the data).
    const String& getValue() const { return getData(); }
    void setValue(const char16* text) { setData(text); }
    const String& getTitle() const { return *title; }
    const String& getExtra() const { return *extra; }
    const String& getCondition() const { return *condition; }
    int32 getStyle() const { return style; }

private:
    String* title;
    String* extra;
    String* condition;
    int32 style = 0;
};

class UIViewElement : public UIKindElement<UIViewElement, UIElement::kView, UIElement> {
public:
    explicit UIViewElement(const char16* name = nullptr);
    // A view element of that class ("TextButton", "Label"; see `UIViewClasses`) and name, with its
    // size rectangle (in the parent's client coordinates) and attach flags (`UView::kAttachAll`
    // and its parts). The name is the view's name, the placeholder name handed to the
    // controller's createView and, unless a "value" property says otherwise, the name of the
    // value a control binds to.
    UIViewElement(const char8* viewClass, const char8* name, const FRect& size, uint32 attach = 0);
    ~UIViewElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    // Resolves the view's own size (resolveSize at depth 0), then prepares the children.
    void prepare() override;
    // The template the view belongs to: the nearest ancestor of kind "template"; null for none.
    // A template answers itself.
    virtual UITemplateElement* getTemplate() const;
    // Turns the pending size expression (getSizeText) into the size rectangle: true at once for
    // no expression; false only above depth 10, which ends chains and cycles of views whose
    // sizes refer to each other. A successful evaluation stores the rectangle and clears the
    // expression; a failed one keeps both as they were (and still answers true).
    virtual bool resolveSize(int32 depth);

    // A component of the element's size for size expressions: "left", "top", "right" (left +
    // width), "bottom" (top + height), "width", "height"; 0 for any other word or null.
    int32 getSizeComponent(const char8* word) const;

    // The size expression not yet evaluated; empty once the size is known.
    const String& getSizeText() const { return *sizeText; }
    void setSizeText(const char8* text);
    // Evaluates a size expression of this view at that depth into out; false (out unchanged)
    // for an empty text, above depth 10 or when a view it refers to cannot be resolved.
    bool evaluateSize(const char8* text, URect& out, int32 depth);

    int32 getLeft() const { return left; }
    int32 getTop() const { return top; }
    int32 getWidth() const { return width; }
    int32 getHeight() const { return height; }
    // (left, top, left + width, top + height), each edge bounded to +/- kMaxViewCoordinate: a
    // "*" size (the largest int32) or any other extreme size gives a view that ends at the bound,
    // never an edge that wrapped round or a width the view's own arithmetic cannot hold.
    FRect getSizeRect() const;
    // How far from 0 a view edge taken from a skin may lie: far beyond any screen, and far enough
    // inside the int32 range that the sizes, offsets and sums of such views stay exact.
    static constexpr int32 kMaxViewCoordinate = 1 << 20;
    // The diagnostic log's area of the skin's view elements (an out-of-bounds size is logged).
    static constexpr const char8* kLogArea = "Skin";
    void getSizeRect(FRect& out) const { out = getSizeRect(); }
    // Position and size from the rectangle.
    void setSizeRect(const FRect& rect);
    // The own size rectangle when it is not empty; else the union of the bounds of the view
    // elements below it (a non-view child is looked through), or the empty own rectangle when
    // there are none.
    void getBoundsWithChildren(FRect& out) const;
    // Parent edges the view follows on resize: 0x100 left, 0x200 top, 0x400 right, 0x800 bottom.
    uint32 getAttach() const { return attach; }
    void setAttach(uint32 flags) { attach = flags; }

    // The translated "title" (16-bit) or the "titleNT" text as it stands (8-bit).
    const String& getTitle() const { return *title; }
    // False when the tag has a "titleNT" attribute: a title made from skin variables is then not
    // translated either.
    bool isTitleTranslatable() const { return titleTranslatable; }
    // The translated "tip".
    const String& getTip() const { return *tip; }
    // "tipexID", "command" and "cursor" as they stand.
    const String& getTipExId() const { return *tipExId; }
    const String& getCommand() const { return *command; }
    const String& getCursor() const { return *cursor; }
    // "focus": the view takes no keyboard focus ("no"), or is left out of the remote focus
    // ("noRemote").
    bool isFocusOff() const { return focusOff; }
    bool isNoRemote() const { return noRemote; }

    // The view class of an element made in code ("TextButton", "Label"; see `UIViewClasses`).
    const std::string& getViewClass() const { return viewClass; }
    void setViewClass(const char8* name) { viewClass = name ? name : ""; }

    // The font of the enclosing "font" element (the nearest ancestor of that kind) resolved
    // into out; false (out unchanged) when there is none or it does not resolve.
    bool getFont(UFont& out) const;
    // The element's own font set in code (a copy of it), null while it has none; null clears it.
    const UFont* getFont() const { return font; }
    void setFont(const UFont* value);

    // The child view elements, in order (the other children are its properties); the element
    // takes ownership and answers the child, so trees can be written as nested calls. A null
    // child or one that has a parent is not added (answer null).
    UIViewElement* addView(UIViewElement* child);
    int32 countViews() const;
    // Null outside the list.
    UIViewElement* getView(int32 index) const;

    // The "property" children (kind exactly "property"), in order; names are compared exactly.
    // The number of them with that name; null counts all.
    int32 countProperties(const char8* name = nullptr) const;
    // The name, the value and the element of the index-th property; null outside the list.
    const String* getPropertyName(int32 index) const;
    const String* getPropertyValueAt(int32 index) const;
    UIPropertyElement* getPropertyAt(int32 index) const;
    // The value of the index-th property of that name; null when there is none.
    const String* findPropertyValue(const char8* name, int32 index = 0) const;
    // That value as a boolean: true when it holds "1" anywhere, or "yes" or "true" in any letter
    // case; else false. fallback when there is no such property.
    bool getPropertyBool(const char8* name, bool fallback, int32 index = 0) const;
    // That value's first decimal number (0 when it holds none); fallback when there is no such
    // property.
    int32 getPropertyInt(const char8* name, int32 fallback, int32 index = 0) const;
    int32 getPropertyInt(const char16* name, int32 fallback, int32 index = 0) const;
    // The first property of that exact name; null when there is none.
    const UIPropertyElement* findProperty(const char16* name) const;
    // Sets the value of the first property of that name, adding one when there is none.
    void setProperty(const char8* name, const char8* value);
    void setProperty(const char8* name, int32 value);
    // The first property's text of that name narrowed; empty when there is none.
    std::string getPropertyText(const char8* name) const;

private:
    const UIPropertyElement* findPropertyElement(const char8* name, int32 index) const;

    int32 left = 0;
    int32 top = 0;
    int32 width = 0;
    int32 height = 0;
    String* sizeText;
    uint32 attach = 0;
    String* title;
    String* tip;
    String* tipExId;
    String* command;
    String* cursor;
    bool focusOff = false;
    bool noRemote = false;
    bool titleTranslatable = true;
    std::string viewClass;
    UFont* font = nullptr;
};

// Not a view: its kind-of base is the plain element.
class UIPropertyCollectionElement
    : public UIKindElement<UIPropertyCollectionElement, UIElement::kPropertyCollection, UIViewElement,
                           UIElement> {
public:
    explicit UIPropertyCollectionElement(const char16* name = nullptr) : UIKindElement(name) {}
    // Releases the collection made of it.
    ~UIPropertyCollectionElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // The collection the description made of this resource on its first lookup (borrowed; the
    // element holds one reference); null until then. Defined in uitaglist.cpp.
    UPropertyCollection* getCollection() const { return collection; }
    // Holds a reference on the collection given (null forgets it) and releases the one before.
    void setCollection(UPropertyCollection* value);

private:
    UPropertyCollection* collection = nullptr;
};

// "template" (kind 47).
class UITemplateElement : public UIKindElement<UITemplateElement, UIElement::kTemplate, UIViewElement> {
public:
    // "buttons" flags.
    enum Buttons : uint32 { kOkButton = 0x1, kCancelButton = 0x2, kCancelIsDefault = 0x80 };
    // The "style" presets, each a set of window style flags (below); dialogstyle also has the
    // bit 0x80000, which no flag word names.
    enum WindowStylePreset : uint32 {
        kWindowStylePreset = 0xFD,
        kPanelStylePreset = 0xD0,
        kDialogStylePreset = 0x800F0,
        kSkinStylePreset = 0x8200
    };
    // "style" flags.
    enum WindowStyle : uint32 {
        kSizable = 0x1,
        kMaximize = 0x4,
        kMinimize = 0x8,
        kCloseButton = 0x10,
        kMenu = 0x20,
        kTitle = 0x40,
        kFrame = 0x80,
        kNoErase = 0x200,
        kFocusNavigation = 0x400,
        kSizeGrip = 0x800,
        kRememberSize = 0x1000,
        kRememberPos = 0x2000,
        kRememberViews = 0x4000,
        kClientMovable = 0x8000,
        kNoActivate = 0x10000,
        kCloseOnEnter = 0x20000,
        kCloseOnEscape = 0x40000,
        kCloseWindow = 0x60000,
        kTransparent = 0x8000000,
        kCustomLook = 0x10000000
    };
    // "background-style" flags, read with the words of the "image" view's style
    // (`UIImageElement::kStyleKeywords`).
    enum BackgroundStyle : uint32 {
        kScale = 0x1,
        kHRepeat = 0x2,
        kVRepeat = 0x4,
        kHRepeatMargin = 0x8,
        kVRepeatMargin = 0x10,
        kAnimate = 0x28,
        kTiledMargin = 0x80,
        kTiledBorder = 0x100,
        kHCacheScale = 0x200,
        kVCacheScale = 0x400,
        kKeepAspect = 0x10000
    };
    // "view-style" flags.
    enum ViewStyle : uint32 { kFocusController = 0x1, kStrippable = 0x2, kAlwaysResizeToContent = 0x4 };

    UITemplateElement();
    ~UITemplateElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    void prepare() override;
    // Itself.
    UITemplateElement* getTemplate() const override { return const_cast<UITemplateElement*>(this); }

    // The attribute naming the background: a bitmap, else a colour text.
    static constexpr const char8* kBackgroundAttribute = "background";
    // Resource names as they stand: the background and wallpaper bitmaps, the colour scheme.
    const String& getBackground() const { return *background; }
    const String& getWallpaper() const { return *wallpaper; }
    const String& getScheme() const { return *scheme; }
    uint32 getButtons() const { return buttons; }
    // The preset's bits ORed with the flag bits; the preset alone (0 for none).
    uint32 getWindowStyle() const { return windowStyle; }
    uint32 getWindowStylePreset() const { return windowStylePreset; }
    uint32 getBackgroundStyle() const { return backgroundStyle; }
    uint32 getViewStyle() const { return viewStyle; }
    const String& getHelp() const { return *help; }
    // The resize limits of the template's window: minimum width and height, maximum width and
    // height ("sizelimit"; a minimum of -1 becomes the template's own size when prepared).
    int32 getMinWidth() const { return sizeLimit[0]; }
    int32 getMinHeight() const { return sizeLimit[1]; }
    int32 getMaxWidth() const { return sizeLimit[2]; }
    int32 getMaxHeight() const { return sizeLimit[3]; }
    // The "sizelimit" text when it is not four numbers: a size expression that prepare evaluates
    // (x, y, width and height become the four limits); cleared when it does not evaluate.
    const String& getSizeLimitText() const { return *sizeLimitText; }

private:
    String* background;
    String* wallpaper;
    String* scheme;
    uint32 buttons = 0;
    uint32 windowStyle = 0;
    uint32 windowStylePreset = 0;
    uint32 backgroundStyle = 0;
    uint32 viewStyle = 0;
    String* help;
    int32 sizeLimit[4] = {0, 0, 0, 0};
    String* sizeLimitText;
};

// Also a reference-counted object (class name "UPropertyCollection", an `FObject` but not a
// `CmObject`), created with one reference; releasing the last destroys its property elements
// and then itself. Its element part answers every element operation as a plain "view" does.
// Defined in uitaglist.cpp with the skin's other object classes.
class UPropertyCollection : public UIViewElement, public FObject {
public:
    FOBJECT_TYPE(UPropertyCollection, FObject)

    // No name, no size, no children.
    UPropertyCollection();
    ~UPropertyCollection() override;

    UIElement* createInstance() const override;
    // Appends a new property element of that name and value.
    void addProperty(const char16* name, const char16* value);
};
