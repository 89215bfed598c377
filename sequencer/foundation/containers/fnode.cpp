#include "sequencer/foundation/containers/fnode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <cstring>
#include <new>

CMOBJECT_REGISTER(FNode, CmObject, 0)
CMOBJECT_REGISTER(FTree, CmObject, 0)
CMOBJECT_REGISTER(FNodeID, FMemoryStream, 0)

FNode::FNode(const char8* text, FNode* parentNode) : parent(parentNode) {
    setName(text);
}

FNode::FNode(const FNode& other) : CmObject(other), name(other.name), parent(other.parent) {
    copyAttributeList(&attributes, other.attributes);
}

FNode::~FNode() {
    removeAllChildren();
    if (children) children->release();
    if (attributes) attributes->release();
}

bool FNode::makeChildren() {
    if (!children) {
        children = new (std::nothrow) CmArray(5, 5);
        if (children) children->ownership = CmContainer::kNotOwning;
    }
    return children != nullptr;
}

bool FNode::isSameID(FNode* other) {
    return other && std::strcmp(getName(), other->getName()) == 0;
}

const char8* FNode::getName() {
    return name.text8();
}

void FNode::setName(const char8* text) {
    if (!text) text = "";
    if (!parent) {
        if (text[0]) name.assign(text);
        return;
    }
    FNode* clash = parent->findChild(text);
    if (!clash || clash == this) {
        name.assign(text);
        return;
    }
    String candidate;
    for (int32 n = 2; n <= 99999998; n++) {
        candidate.printf("%s %d", text, n);
        FNode* holder = parent->findChild(candidate.text8());
        if (holder == this) return;
        if (!holder) {
            name.assign(candidate);
            return;
        }
    }
}

bool FNode::getPath(String& out, FNode* stopAt) {
    out.assign("");
    if (!parent || this == stopAt) return true;
    parent->getPath(out, stopAt);
    if (!out.isEmpty()) out.append("\\");
    out.append(getName());
    return true;
}

FNode* FNode::findChild(const char8* text) {
    if (!children || !text) return nullptr;
    for (int32 i = 0; i < children->count(); i++) {
        auto* child = static_cast<FNode*>(children->at(i));
        if (std::strcmp(child->getName(), text) == 0) return child;
    }
    return nullptr;
}

int32 FNode::countChildren() {
    return children ? children->count() : 0;
}

FNode* FNode::childAt(int32 index) {
    return children ? static_cast<FNode*>(children->at(index)) : nullptr;
}

bool FNode::addChild(FNode* child) {
    if (!child || !makeChildren()) return false;
    if (children->containsIdentical(child)) return true;
    child->setParent(this);
    return children->add(child);
}

bool FNode::insertChild(FNode* child, int32 index) {
    if (!makeChildren()) return false;
    if (child) child->setParent(this);
    if (index < 0) index = children->count();
    return child && children->insertAt(index, child);
}

bool FNode::removeChild(FNode* child) {
    if (!child || !children) return false;
    int32 index = children->indexOfIdentical(child);
    if (index < 0) return false;
    child->parent = nullptr;
    return children->removeAtIndex(index);
}

int32 FNode::indexOfChild(FNode* child) {
    return children ? children->indexOfIdentical(child) : -1;
}

void FNode::removeAllChildren() {
    if (!children) return;
    for (int32 i = children->count() - 1; i >= 0; i = (i < children->count() ? i : children->count()) - 1) {
        CmObject* child = children->at(i);
        children->removeAtIndex(i);
        if (child->isTypeOf("FNode") && child->getRefCount() > 1)
            static_cast<FNode*>(child)->parent = nullptr;
        child->release();
    }
}

int32 FNode::indexInParent() {
    return parent ? parent->indexOfChild(this) : -1;
}

bool FNode::setParent(FNode* newParent) {
    parent = newParent;
    if (parent && parent->findChild(getName()) && parent->findChild(getName()) != this) {
        String current(name);
        setName(current.text8());
    }
    return true;
}

FNode* FNode::findNode(const char8* path, bool selfForEmpty) {
    if (!path || !path[0]) return selfForEmpty ? this : nullptr;
    const char8* separator = std::strchr(path, '\\');
    if (!separator) separator = std::strchr(path, '\xA5');
    if (!separator) return findChild(path);
    String head(path, int32(separator - path));
    FNode* child = findChild(head.text8());
    return child ? child->findNode(separator + 1, false) : nullptr;
}

bool FNode::makeChildNamesUnique() {
    bool unchanged = true;
    for (int32 i = 0; i < countChildren(); i++) {
        for (int32 j = i + 1; j < countChildren(); j++) {
            FNode* first = childAt(i);
            FNode* second = childAt(j);
            if (std::strcmp(first->getName(), second->getName()) != 0) continue;
            String base(second->name);
            base.trim(ConstString::kNotAlpha);
            second->setName(base.text8());
            unchanged = false;
        }
    }
    return unchanged;
}

void FNode::sortChildren() {
    if (children) children->sort();
}

int32 FNode::countLeaves() {
    if (!children) return 1;
    int32 leaves = 0;
    for (int32 i = 0; i < children->count(); i++) {
        CmObject* child = children->at(i);
        if (child->isTypeOf("FNode")) leaves += static_cast<FNode*>(child)->countLeaves();
    }
    return leaves;
}

void FNode::collectNodes(CmContainer& out, bool recursive, bool includeSelf) {
    if (includeSelf) out.add(this);
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = childAt(i);
        if (recursive) child->collectNodes(out, true, false);
        out.add(child);
    }
}

bool FNode::isAncestorOf(FNode* other) {
    for (FNode* node = other ? other->parent : nullptr; node; node = node->parent)
        if (node == this) return true;
    return false;
}

bool FNode::storeAttributes(FAttributes& tree) {
    tree.setString("IDString", name, false);
    for (int32 i = 0; i < countChildren(); i++) tree.addToObjectList("Children", childAt(i), false);
    return true;
}

bool FNode::restoreAttributes(FAttributes& tree) {
    while (CmObject* object = tree.getNextFromObjectList("Children", "FNode")) {
        auto* child = static_cast<FNode*>(object);
        if (children && children->containsIdentical(child)) {
            child->release();
            continue;
        }
        if (!addChild(child)) child->release();
    }
    tree.getString("IDString", name);
    return true;
}

FNodeID::FNodeID() {
    setByteOrder(1);
}

FNodeID::FNodeID(const FNodeID& other) : FMemoryStream() {
    setByteOrder(other.getByteOrder());
    if (other.getSize() > 0) writeRaw(other.getData(), other.getSize());
    rewind();
}

bool FNodeID::isEqualTo(const FNodeID& other) const {
    return getSize() == other.getSize() &&
           (getSize() == 0 || std::memcmp(getData(), other.getData(), size_t(getSize())) == 0);
}

bool FNodeID::addComponent(const char8* name) {
    seek(0, kSeekEnd);
    return writeInt32(kTag) && writeStringRecord(name);
}

bool FNodeID::readPath(String& out, bool includeFirst) {
    rewind();
    int32 tag = 0;
    if (!readInt32(tag)) return false;
    if (tag != kTag) {
        uint32 u = uint32(tag);
        uint32 reversed = (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
        if (reversed != uint32(kTag)) return false;
        setByteOrder(getByteOrder() ? 0 : 1);
    }
    String component;
    String path;
    if (!readStringRecord(component)) return false;
    if (includeFirst) path.assign(component);
    while (readInt32(tag) && tag == kTag) {
        if (!readStringRecord(component)) break;
        if (!path.isEmpty()) path.append("\\");
        path.append(component);
    }
    out.assign(path);
    return true;
}
