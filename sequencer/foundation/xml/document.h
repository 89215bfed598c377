// A small in-memory XML tree for whole documents that are not object archives (the about box's
// list of names, the online help's link collections): a `Document` owns one root `Element`;
// elements hold `Attribute`s and an ordered list of child nodes (elements, `Comment`s and
// `ElementData` text runs).
//
// Reading goes through the standards-conforming parser (`FXmlParser2`); writing emits UTF-8 with
// a byte-order mark and a declaration, optionally re-indented first. Names, attribute values and
// comments are `String`s (UTF-16 after reading); text runs stay UTF-8 bytes. Every node is
// reference counted; a parent holds one reference on each child and attribute, a child points
// back to its parent without one. One thread uses a tree at a time.
#pragma once

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class IPluxStream;

class Node : public FObject {
public:
    FOBJECT_TYPE(Node, FObject)

    explicit Node(const char16* name = nullptr) : name(name) {}
    Node(const Node& other) : FObject(other), name(other.name) {}

    // Writes the node's XML; false at the first write the stream does not take whole, and for a
    // node that could not be read back (a tag or attribute name that is no XML name, a comment
    // holding "--" or ending in '-', a control character other than tab and line breaks, bytes
    // that are no UTF-8). Tabs and line breaks in attribute values and carriage returns in text
    // are written as character references, so that they read back as they were.
    virtual bool write(IPluxStream* stream) = 0;

    String name;
};

class Attribute : public Node {
public:
    FOBJECT_TYPE(Attribute, Node)

    Attribute(const char16* name, const char16* value) : Node(name), value(value) {}
    Attribute(const Attribute& other) : Node(other), value(other.value) {}

    bool write(IPluxStream* stream) override;

    String value;
};

class Comment : public Node {
public:
    FOBJECT_TYPE(Comment, Node)

    explicit Comment(const char16* text) : Node(text) {}
    Comment(const Comment& other) : Node(other) {}

    bool write(IPluxStream* stream) override;
};

class ElementData : public Node {
public:
    FOBJECT_TYPE(ElementData, Node)

    ElementData();
    ElementData(const ElementData& other);

    bool write(IPluxStream* stream) override;

    // Replaces the text; a zero byte that is not counted follows it.
    bool setText(const void* bytes, int32 length);
    const char8* getText() const { return text.getFillSize() ? text.str8() : ""; }
    int32 getLength() const;
    // True when every byte is a space, tab, line feed or carriage return (also when empty).
    bool isWhitespace() const;

private:
    Buffer text;
};

class Element : public Node {
public:
    FOBJECT_TYPE(Element, Node)

    Element(const char16* name, Element* parent);
    // Deep copy: attributes, then elements (recursively), comments and text runs in order.
    Element(const Element& other);
    ~Element() override;

    bool write(IPluxStream* stream) override;

    // Adds a reference.
    void addChild(Node* child);
    // Before the child at index; false when index is outside 0 to count - 1.
    bool insertChild(int32 index, Node* child);
    bool removeChild(Node* child);
    bool removeChildAt(int32 index);
    int32 countChildren() const { return static_cast<int32>(children.size()); }
    Node* getChild(int32 index) const;

    void addAttribute(Attribute* attribute);
    bool removeAttribute(Attribute* attribute);
    int32 countAttributes() const { return static_cast<int32>(attributes.size()); }
    Attribute* getAttribute(int32 index) const;
    // The first attribute of that name (case-sensitive); no reference added.
    Attribute* findAttribute(const char16* name) const;

    Element* getParent() const { return parent; }
    void setParent(Element* element) { parent = element; }

    // The text runs that are not whitespace only, joined, trimmed and decoded from UTF-8; true
    // when the result is not empty.
    bool getText(String& result) const;
    // Replaces whitespace runs by fresh line breaks and tabs, level tabs deep.
    void indent(int32 level);

private:
    Element* parent;
    std::vector<Node*> children;
    std::vector<Attribute*> attributes;
};

class Document : public FObject {
public:
    FOBJECT_TYPE(Document, FObject)

    // Adds a reference to root (may be null).
    explicit Document(Element* root = nullptr);
    ~Document() override;

    Element* getRoot() const { return root; }
    void setRoot(Element* element);

    // True exactly when a root element was read; malformed input, and elements nested deeper
    // than FXmlReader::kMaxDepth, leave no root.
    bool load(IPluxStream* stream);
    // Byte-order mark, declaration, the tree (re-indented first when indent); false without root,
    // at the first failed write or at the first node that cannot be written as XML.
    bool save(IPluxStream* stream, bool indent);

private:
    Element* root = nullptr;
};
