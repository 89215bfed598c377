// The property elements of a skin description:
//
// `UIPropertyElement` (kind 42, "property"): a free name and value pair written inside a view
// element or a "propertycollection", which the view or the code reading the collection
// interprets.
//
// `UIViewElement` (kind 46, "view"): an element that describes one view: its class, name, size
// rectangle, attach flags, font, "property" children (free name and value pairs the view class
// or the controller reads) and child view elements. The view builder (`UIWizard::createView`)
// makes a view tree from a tree of them.
//
// `UIPropertyCollectionElement` (kind 12, "propertycollection"): a named resource holding only
// "property" children, read through the same queries.
//
// `UITemplateElement` (kind 47, "template"): a view element the skin manager builds views from
// by name; the views below it belong to it (`UIViewElement::getTemplate`).
//
// `UPropertyCollection`: a view element (kind 46) made from a "propertycollection" resource
// rather than read from a tag.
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
class URect;

class UIPropertyElement : public UIElement {
public:
    explicit UIPropertyElement(const char16* name = nullptr, const char16* value = nullptr);
    ~UIPropertyElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kProperty; }
    bool isKindOf(int32 kind) const override { return kind == kProperty || UIElement::isKindOf(kind); }
    const String& getValue() const { return *value; }
    void setValue(const char16* text);

private:
    String* value;
};

class UIViewElement : public UIElement {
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
    void writeAttributes(UIAttributeList& attributes) const override;
    // Resolves the view's own size (resolveSize at depth 0), then prepares the children.
    void prepare() override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kView; }
    bool isKindOf(int32 kind) const override { return kind == kView || UIElement::isKindOf(kind); }
    // The template the view belongs to: the nearest ancestor of kind "template"; null for none.
    // A template answers itself.
    virtual UITemplateElement* getTemplate() const;
    // Turns the pending size expression (getSizeText) into the size rectangle: true at once for
    // no expression; false only above depth 10, which ends chains and cycles of views whose
    // sizes refer to each other. A successful evaluation stores the rectangle and clears the
    // expression; a failed one keeps both as they were (and still answers true).
    virtual bool resolveSize(int32 depth);

    // The size expression not yet evaluated; empty once the size is known.
    const String& getSizeText() const { return *sizeText; }
    void setSizeText(const char8* text);
    // Evaluates a size expression of this view at that depth into out; false (out unchanged)
    // for an empty text, above depth 10 or when a view it refers to cannot be resolved.
    bool evaluateSize(const char8* text, URect& out, int32 depth);

    const std::string& getViewClass() const { return viewClass; }
    void setViewClass(const char8* name) { viewClass = name ? name : ""; }
    const FRect& getSizeRect() const { return sizeRect; }
    void setSizeRect(const FRect& rect) { sizeRect = rect; }
    uint32 getAttach() const { return attach; }
    void setAttach(uint32 flags) { attach = flags; }
    // The element's font (a copy of it), null while it defines none; null clears it.
    const UFont* getFont() const { return font; }
    void setFont(const UFont* value);

    // The child view elements, in order (the other children are its properties); the element
    // takes ownership and answers the child, so trees can be written as nested calls. A null
    // child or one that has a parent is not added (answer null).
    UIViewElement* addView(UIViewElement* child);
    int32 countViews() const;
    // Null outside the list.
    UIViewElement* getView(int32 index) const;

    // The "property" children, in order.
    int32 countProperties() const;
    // The name of the index-th property; null outside the list.
    const String* getPropertyName(int32 index) const;
    // The first property of that exact name; null when there is none.
    const UIPropertyElement* findProperty(const char16* name) const;
    // Sets the value of the first property of that name, adding one when there is none.
    void setProperty(const char8* name, const char8* value);
    void setProperty(const char8* name, int32 value);
    // The first property's value of that name; null when there is none.
    const String* findPropertyValue(const char8* name) const;
    // The property's value as a decimal or "0x" hexadecimal integer; fallback when the property
    // is missing or its value does not read as one.
    int32 getPropertyInt(const char16* name, int32 fallback) const;
    int32 getPropertyInt(const char8* name, int32 fallback) const;
    // "1" or "true" read as true, "0" or "false" as false (case ignored); fallback for a missing
    // property or any other text.
    bool getPropertyBool(const char8* name, bool fallback) const;
    // The property's text narrowed; empty when there is none.
    std::string getPropertyText(const char8* name) const;

private:
    std::string viewClass;
    FRect sizeRect;
    String* sizeText;
    uint32 attach = 0;
    UFont* font = nullptr;
};

class UIPropertyCollectionElement : public UIViewElement {
public:
    explicit UIPropertyCollectionElement(const char16* name = nullptr) : UIViewElement(name) {}

    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kPropertyCollection; }
    // Not a view: its kind-of base is the plain element.
    bool isKindOf(int32 kind) const override {
        return kind == kPropertyCollection || UIElement::isKindOf(kind);
    }
};

// "template" (kind 47).
class UITemplateElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    void prepare() override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kTemplate; }
    bool isKindOf(int32 kind) const override { return kind == kTemplate || UIViewElement::isKindOf(kind); }
    // Itself.
    UITemplateElement* getTemplate() const override { return const_cast<UITemplateElement*>(this); }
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
