#include "sequencer/base/containers/unode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <new>

CMOBJECT_REGISTER(UNode, CmObject, 0)
CMOBJECT_REGISTER(UTree, CmObject, 0)

UNode::UNode(const ConstString& newText, UNode* parentNode) : text(newText), parent(parentNode) {}

UNode::UNode(const UNode& other) : CmObject(other), text(other.text), parent(other.parent) {}

UNode::~UNode() {
    if (!children) return;
    for (int32 i = children->count() - 1; i >= 0; i--) {
        CmObject* child = children->at(i);
        children->removeAtIndex(i);
        // A child that someone else still holds must not name a parent that is gone.
        auto* node = child->isTypeOf("UNode", true) ? static_cast<UNode*>(child) : nullptr;
        if (node && node->parent == this) node->parent = nullptr;
        child->release();
        if (i > children->count()) i = children->count();
    }
    children->release();
}

bool UNode::makeChildren() {
    if (!children) {
        children = new (std::nothrow) CmArray(5, 5);
        if (children) children->ownership = CmContainer::kNotOwning;
    }
    return children != nullptr;
}

bool UNode::matches(UNode* other) {
    return other && text.compare(other->text) == 0;
}

bool UNode::isAncestorOf(UNode* node) const {
    for (UNode* up = node ? node->parent : nullptr; up; up = up->parent)
        if (up == this) return true;
    return false;
}

int32 UNode::getChildCount() const {
    return children ? children->count() : 0;
}

UNode* UNode::getChild(int32 index) const {
    return children ? static_cast<UNode*>(children->at(index)) : nullptr;
}

bool UNode::insertChild(UNode* child, int32 index) {
    if (!child || !makeChildren()) return false;
    if (index < 0) index = children->count();
    // The parent is set only once the child is in the list: a refused insertion must not leave a
    // child that names this node, which may go away while the child lives on.
    if (!children->insertAt(index, child)) return false;
    child->parent = this;
    return true;
}

bool UNode::addChild(UNode* child) {
    if (!child || !makeChildren()) return false;
    if (children->containsIdentical(child)) return true;
    if (!children->add(child)) return false;
    child->parent = this;
    return true;
}

bool UNode::removeChild(UNode* child) {
    if (!child || !children) return false;
    int32 index = children->indexOfIdentical(child);
    if (index < 0) return false;
    child->parent = nullptr;
    return children->removeAtIndex(index);
}

int32 UNode::indexOfChild(UNode* child) const {
    return children ? children->indexOfIdentical(child) : -1;
}

int32 UNode::indexInParent() const {
    return parent ? parent->indexOfChild(const_cast<UNode*>(this)) : -1;
}

UNode* UNode::findChild(const ConstString& name) const {
    for (int32 i = 0; i < getChildCount(); i++) {
        UNode* child = getChild(i);
        if (child->text.compare(name) == 0) return child;
    }
    return nullptr;
}

void UNode::getPath(String& out, UNode* stopAt) const {
    out.assign(u"");
    if (!parent || this == stopAt) return;
    parent->getPath(out, stopAt);
    if (!out.isEmpty()) out.append(u"\\");
    out.append(text);
}

UNode* UNode::findByPath(const ConstString& path, bool allowEmpty) {
    if (path.isEmpty()) return allowEmpty ? this : nullptr;
    int32 separator = path.findNext(0, u'\\');
    if (separator < 0) return findChild(path);
    String head;
    path.extract(head, 0, separator);
    UNode* child = findChild(head);
    if (!child) return nullptr;
    String rest;
    path.extract(rest, uint32(separator + 1));
    return child->findByPath(rest, false);
}

int32 UNode::countLeaves() const {
    if (!children) return 1;
    int32 leaves = 0;
    for (int32 i = 0; i < children->count(); i++) {
        CmObject* child = children->at(i);
        if (child->isTypeOf("UNode")) leaves += static_cast<UNode*>(child)->countLeaves();
    }
    return leaves;
}

void UNode::collectNodes(CmContainer& out, bool recursive, bool includeSelf) {
    if (includeSelf) out.add(this);
    for (int32 i = 0; i < getChildCount(); i++) {
        UNode* child = getChild(i);
        if (recursive) child->collectNodes(out, true, false);
        out.add(child);
    }
}

bool UNode::storeAttributes(FAttributes& attributes) {
    attributes.setString("String", text, false);
    for (int32 i = 0; i < getChildCount(); i++) attributes.addToObjectList("Children", getChild(i), false);
    return true;
}

bool UNode::restoreAttributes(FAttributes& attributes) {
    while (CmObject* object = attributes.getNextFromObjectList("Children", "UNode")) {
        auto* child = static_cast<UNode*>(object);
        // This node or one of its ancestors as a child would make the tree hold itself, and
        // walking up the parents would never end.
        const bool loop = child == this || child->isAncestorOf(this);
        if (loop || (children && children->containsIdentical(child)) || !makeChildren()) {
            child->release();
            continue;
        }
        child->parent = this;
        if (!children->add(child)) child->release();
    }
    attributes.getString("String", text);
    return true;
}
