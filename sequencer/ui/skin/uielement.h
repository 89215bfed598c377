// `UIElement`: one element of a skin description, the base of every element class: its name,
// its data text and its children, which it owns. One element stands for one XML tag; its class
// and kind come from the tag table (uiskintags.h). Skin code tests an element's type by kind:
// `getKind` answers the kind of the element's class, `isKindOf` also answers true for the kinds
// of its kind-of bases and for 0. Elements are plain objects, not reference counted: destroying
// one destroys its children first; the tree belongs to its `UIDescription` through its root,
// the "skin" element (`UISkinElement`).
//
// `skinLoaderOptions` is the process-wide bit set the skin manager, the reader, the element tree
// and the text translation read (`SkinLoaderOption`).
//
// Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/ui/skin/uiskintags.h"

#include <vector>

class FStreamer;
class String;
class UIAttributeList;
class UIDescription;

// The bits of `skinLoaderOptions`.
enum SkinLoaderOption : int32 {
    // Reset the default scheme before a top-level parse.
    kSkinResetScheme = 1 << 0,
    // Keep comments while reading a description.
    kSkinKeepComments = 1 << 1,
    // Follow "include" elements.
    kSkinFollowIncludes = 1 << 2,
    // Keep the resources and templates sections sorted by name (`UIElement::addChildOrdered`).
    kSkinOrderedChildren = 1 << 3,
    // Translate element texts.
    kSkinTranslateTexts = 1 << 4,
    kSkinDefaultOptions = kSkinResetScheme | kSkinFollowIncludes | kSkinOrderedChildren | kSkinTranslateTexts
};
// Starts as kSkinDefaultOptions.
extern int32 skinLoaderOptions;

class UIElement {
public:
    using Kind = UISkinTags::Kind;
    using enum UISkinTags::Kind;

    explicit UIElement(const char16* name = nullptr);
    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;
    // Destroys the children, then the element.
    virtual ~UIElement();

    // The virtual operations every element class shares, in this order.

    // Sets the fields from the attributes of the element's start tag; the base reads "name" and
    // "data" (an absent attribute gives an empty text).
    virtual void readAttributes(const UIAttributeList& attributes);
    // The reverse: adds the element's attributes to the list; the base sets "name" and "data",
    // also when they are empty.
    virtual void writeAttributes(UIAttributeList& attributes) const;
    // Completes the element once the whole description is read; the base prepares every child
    // in list order.
    virtual void prepare();
    // Whether a freshly read element may be kept; the reader drops one that answers false,
    // together with its content.
    virtual bool isValid() const { return true; }
    // The tag's text content; the base ignores it and has none.
    virtual void setText(const char8* text);
    virtual const char8* getText() const { return nullptr; }
    // The description the element belongs to: the root answers its own, every other element
    // asks its parent; null while the element is not part of a rooted tree.
    virtual UIDescription* getDescription() const;
    // The binary form: the name, then the data, each as `FStreamer::writeStr8` writes it. Reading
    // answers false as soon as one string cannot be read.
    virtual bool readBinary(FStreamer& stream);
    virtual bool writeBinary(FStreamer& stream) const;
    // A new, empty element of the same class, owned by the caller.
    virtual UIElement* createInstance() const;
    virtual int32 getKind() const { return kUnknown; }
    // True for the element's own kind, the kinds of its kind-of bases and 0.
    virtual bool isKindOf(int32 kind) const { return kind == kUnknown; }

    const String& getName() const { return *name; }
    void setName(const char16* text);
    void setName(const char8* text);
    // Appends to the name (a comment's text arrives in pieces).
    void appendName(const char8* text);
    const String& getData() const { return *data; }
    void setData(const char16* text);
    void setData(const char8* text);

    UIElement* getParent() const { return parent; }
    int32 countChildren() const { return static_cast<int32>(children.size()); }
    // Null outside the list.
    UIElement* getChild(int32 index) const;
    // Takes ownership and appends; false (the caller keeps it) for null, the element itself or
    // an element that has a parent.
    bool addChild(UIElement* child);
    // With kSkinOrderedChildren set, inserts the child at its place by name (case-sensitive),
    // after every child of an equal name; else appends it like addChild. Same answer as addChild.
    bool addChildOrdered(UIElement* child);
    // Detaches the child: the caller owns it then. False when it is not a child of this element.
    bool removeChild(UIElement* child);
    // Detaches every child whose kind is exactly that kind (the caller owns them then) and
    // answers how many there were.
    int32 removeChildrenOfKind(int32 kind);
    // The nearest ancestor whose kind is exactly that kind; null for none.
    UIElement* findAncestorOfKind(int32 kind) const;

    // The first child of the element that is of that kind (`isKindOf`; kind 0 fits every
    // element) and has exactly that name; deep also searches each child's subtree right after
    // the child (pre-order). Null for a null parent or name and when none fits.
    static UIElement* findElement(const UIElement* parent, const char8* name, int32 kind, bool deep);
    static UIElement* findElement(const UIElement* parent, const char16* name, int32 kind, bool deep);
    // Appends every child of the parent that is of that kind (`isKindOf`) to the list; true when
    // the list then holds any entry.
    static bool collectKind(std::vector<UIElement*>& list, const UIElement* parent, int32 kind);
    // The child of that name and kind (`isKindOf`) of a list kept sorted by addChildOrdered,
    // found by bisection; among several children of the name that fit, the one found depends on
    // where the bisection lands. Null for none.
    UIElement* findChildOrdered(const char8* name, int32 kind) const;
    // findChildOrdered while kSkinOrderedChildren is set, else the first fitting child in order.
    UIElement* findChild(const char8* name, int32 kind) const;

    // The first view element (kind "view" or one of its kinds) of exactly that name in the
    // subtree below this element, depth first in child order; the element itself is not
    // considered, nor the content of a "variant" whose condition the current skin manager
    // rejects. Null for none (uiskintext.cpp).
    UIElement* findViewByName(const char8* name) const;

    // A new empty element of the kind's class (`UISkinTags::create`); null for a kind without a
    // class. The caller owns it.
    static UIElement* createForKind(int32 kind);

private:
    UIElement* parent = nullptr;
    std::vector<UIElement*> children;
    String* name;
    String* data;
};

// The kind answers every element class repeats, written once: a class derives from
// `UIKindElement<Class, kind, Base>` instead of Base and gets getKind (the kind),
// isKindOf (the kind, else what KindBase answers; KindBase is Base unless the class's kind-of
// base differs from its C++ base) and createInstance (a new, empty Class). Base's constructors
// are inherited.
template <class Self, int32 Kind, class Base, class KindBase = Base> class UIKindElement : public Base {
public:
    using Base::Base;

    UIElement* createInstance() const override { return new Self; }
    int32 getKind() const override { return Kind; }
    bool isKindOf(int32 kind) const override { return kind == Kind || KindBase::isKindOf(kind); }
};
