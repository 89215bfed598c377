// `UIElement`: one element of a skin description, the base of every element class: its name,
// its data text and its children, which it owns. An element knows its kind (the index of its
// tag); `isKindOf` also answers true for the kinds of its bases and for 0. Elements are not
// reference counted: destroying one destroys its children first.
//
// The description tree, its reader and most element classes come with the skin subsystem; this
// base, the scheme section (uischemeelement.h), the bitmap resources (uibitmapelement.h) and the
// property elements (uiviewelement.h) are what the graphics layer needs now.
//
// Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class String;

class UIElement {
public:
    // The tags' kinds that exist so far.
    enum Kind : int32 {
        kUnknown = 0,
        kResources = 6,
        kRes = 7,
        kBitmap = 8,
        kBitmapCollection = 11,
        kPropertyCollection = 12,
        kScheme = 21,
        kColor = 22,
        kSize = 23,
        kFont = 38,
        kProperty = 42,
        kView = 46
    };

    explicit UIElement(const char16* name = nullptr);
    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;
    virtual ~UIElement();

    virtual int32 getKind() const { return kUnknown; }
    virtual bool isKindOf(int32 kind) const { return kind == kUnknown || kind == getKind(); }

    const String& getName() const { return *name; }
    void setName(const char16* text);
    const String& getData() const { return *data; }
    void setData(const char16* text);

    UIElement* getParent() const { return parent; }
    int32 countChildren() const { return static_cast<int32>(children.size()); }
    // Null outside the list.
    UIElement* getChild(int32 index) const;
    // Takes ownership; false (the caller keeps it) for null or an element that has a parent.
    bool addChild(UIElement* child);
    // Detaches the child: the caller owns it then. False when it is not a child of this element.
    bool removeChild(UIElement* child);

private:
    UIElement* parent = nullptr;
    std::vector<UIElement*> children;
    String* name;
    String* data;
};
