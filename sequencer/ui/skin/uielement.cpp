/*
 * Keeps the tree of skin elements: each element owns its name, its data text and its children, and
 * the parent link mirrors membership in a child list. Adding sets the link and removing clears it,
 * which keeps an element out of two lists at once. Attributes and the binary form fill the same
 * two texts. With kSkinOrderedChildren set, addChildOrdered keeps a list sorted by name and
 * findChild bisects it; otherwise children stay in the order they were added and are searched one
 * after another.
 */
#include "sequencer/ui/skin/uielement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/streams/fstreamer.h"
#include "sequencer/ui/skin/uiattributelist.h"

#include <algorithm>

// addChildOrdered and findChild read this at every call, so kSkinOrderedChildren has to hold the
// same value while a list is filled and while it is searched: bisecting a list that was merely
// appended to can miss a child.
int32 skinLoaderOptions = kSkinDefaultOptions;

UIElement::UIElement(const char16* text) : name(new String(text ? text : u"")), data(new String) {
    children.reserve(10);
}

UIElement::~UIElement() {
    // The element does not take itself out of its own parent's list here, so a child that is
    // deleted on its own must first be detached with removeChild.
    for (UIElement* child : children) {
        child->parent = nullptr;
        delete child;
    }
    delete name;
    delete data;
}

void UIElement::readAttributes(const UIAttributeList& attributes) {
    setName(attributes.getValue("name"));
    setData(attributes.getValue("data"));
}

void UIElement::writeAttributes(UIAttributeList& attributes) const {
    attributes.setValue("name", name->text8());
    attributes.setValue("data", data->text8());
}

void UIElement::prepare() {
    // A child's prepare may not change this list, but index access stays safe if it does.
    for (int32 i = 0; i < countChildren(); ++i) children[static_cast<size_t>(i)]->prepare();
}

void UIElement::setText(const char8*) {}

UIDescription* UIElement::getDescription() const {
    return parent ? parent->getDescription() : nullptr;
}

bool UIElement::readBinary(FStreamer& stream) {
    // writeBinary sends an empty text as its terminator alone, so a missing string (null from
    // readStr8) is always a failed or truncated read.
    for (String* field : {name, data}) {
        char8* text = stream.readStr8();
        // The name is stored before the data is read, so a failure on the second string leaves the
        // new name beside the old data.
        if (!text) return false;
        *field = text;
        delete[] text;
    }
    return true;
}

bool UIElement::writeBinary(FStreamer& stream) const {
    return stream.writeStr8(name->text8()) && stream.writeStr8(data->text8());
}

UIElement* UIElement::createInstance() const {
    return new UIElement;
}

// Renaming does not move the element in its parent's list; a child of a sorted list has to be
// removed and added again with addChildOrdered to stay findable by bisection.
void UIElement::setName(const char16* text) {
    *name = text ? text : u"";
}

void UIElement::setName(const char8* text) {
    *name = text ? text : "";
}

void UIElement::appendName(const char8* text) {
    if (text) name->append(text);
}

void UIElement::setData(const char16* text) {
    *data = text ? text : u"";
}

void UIElement::setData(const char8* text) {
    *data = text ? text : "";
}

UIElement* UIElement::getChild(int32 index) const {
    return index >= 0 && index < countChildren() ? children[static_cast<size_t>(index)] : nullptr;
}

bool UIElement::addChild(UIElement* child) {
    if (!child || child->parent || child == this) return false;
    // The list grows ten entries at a time.
    if (children.size() == children.capacity()) children.reserve(children.size() + 10);
    children.push_back(child);
    child->parent = this;
    return true;
}

bool UIElement::addChildOrdered(UIElement* child) {
    if (!(skinLoaderOptions & kSkinOrderedChildren)) return addChild(child);
    if (!child || child->parent || child == this) return false;
    const String& key = *child->name;
    size_t at = 0;
    if (children.empty() || key.compare(*children.front()->name) < 0)
        at = 0;
    else if (key.compare(*children.back()->name) >= 0)
        at = children.size();
    else {
        // Bisect to the first entry that does not sort before the name, then step past the
        // entries of an equal name so the new one goes after them.
        size_t low = 0;
        size_t high = children.size();
        // With the names a, b, b, d and a new b, the probes 2, 1 and 0 end at low = 1; the step
        // past equal names then gives 3, just before d.
        while (low < high) {
            const size_t probe = (low + high) / 2;
            if (children[probe]->name->compare(key) < 0)
                low = probe + 1;
            else
                high = probe;
        }
        at = low;
        while (at < children.size() && children[at]->name->compare(key) <= 0) at++;
    }
    if (children.size() == children.capacity()) children.reserve(children.size() + 10);
    // The place is held as an index because the reserve above may move the entries, which would
    // invalidate an iterator.
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
    child->parent = this;
    return true;
}

bool UIElement::removeChild(UIElement* child) {
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end()) return false;
    children.erase(found);
    child->parent = nullptr;
    return true;
}

// Compacts the list in place, so the remaining children keep their order: removing kind 5 from the
// kinds 5, 7, 5, 8 moves 7 and 8 to the front, erases the last two slots and answers 2. The
// pointers are not handed back, so the caller must already hold them to delete the elements.
int32 UIElement::removeChildrenOfKind(int32 kind) {
    int32 count = 0;
    auto kept = children.begin();
    for (UIElement* child : children) {
        if (child->getKind() == kind) {
            child->parent = nullptr;
            count++;
        } else
            *kept++ = child;
    }
    children.erase(kept, children.end());
    return count;
}

UIElement* UIElement::findAncestorOfKind(int32 kind) const {
    for (UIElement* up = parent; up; up = up->parent)
        if (up->getKind() == kind) return up;
    return nullptr;
}

namespace {

template <typename Char>
UIElement* findElementNamed(const UIElement* parent, const Char* name, int32 kind, bool deep) {
    if (!parent || !name) return nullptr;
    for (int32 i = 0; i < parent->countChildren(); ++i) {
        UIElement* child = parent->getChild(i);
        if (child->isKindOf(kind) && child->getName() == name) return child;
        if (deep)
            if (UIElement* found = findElementNamed(child, name, kind, true)) return found;
    }
    return nullptr;
}

} // namespace

UIElement* UIElement::findElement(const UIElement* parent, const char8* name, int32 kind, bool deep) {
    return findElementNamed(parent, name, kind, deep);
}

UIElement* UIElement::findElement(const UIElement* parent, const char16* name, int32 kind, bool deep) {
    return findElementNamed(parent, name, kind, deep);
}

bool UIElement::collectKind(std::vector<UIElement*>& list, const UIElement* parent, int32 kind) {
    if (parent)
        for (UIElement* child : parent->children)
            if (child->isKindOf(kind)) list.push_back(child);
    return !list.empty();
}

UIElement* UIElement::findChildOrdered(const char8* text, int32 kind) const {
    if (!text || children.empty()) return nullptr;
    const ConstString key(text);
    if (children.size() <= 2) {
        for (UIElement* child : children)
            if (child->name->compare(key) == 0 && child->isKindOf(kind)) return child;
        return nullptr;
    }
    int32 low = 0;
    // Signed on purpose: for a name that sorts before the first entry, high ends at -1, which an
    // unsigned index could not express.
    int32 high = countChildren() - 1;
    while (low <= high) {
        const int32 probe = (low + high) / 2;
        const int32 order = children[static_cast<size_t>(probe)]->name->compare(key);
        if (order < 0)
            low = probe + 1;
        else if (order > 0)
            high = probe - 1;
        else {
            // Equal names sit side by side, so a child of the wrong kind is no miss yet: the run
            // is searched backwards, then forwards. For a, b, b, b, c the probe lands on index 2,
            // then 1 and 3 are tried.
            if (children[static_cast<size_t>(probe)]->isKindOf(kind))
                return children[static_cast<size_t>(probe)];
            for (int32 i = probe - 1; i >= 0 && children[static_cast<size_t>(i)]->name->compare(key) == 0;
                 --i)
                if (children[static_cast<size_t>(i)]->isKindOf(kind)) return children[static_cast<size_t>(i)];
            for (int32 i = probe + 1;
                 i < countChildren() && children[static_cast<size_t>(i)]->name->compare(key) == 0; ++i)
                if (children[static_cast<size_t>(i)]->isKindOf(kind)) return children[static_cast<size_t>(i)];
            return nullptr;
        }
    }
    return nullptr;
}

UIElement* UIElement::findChild(const char8* text, int32 kind) const {
    if (skinLoaderOptions & kSkinOrderedChildren) return findChildOrdered(text, kind);
    return findElement(this, text, kind, false);
}

UIElement* UIElement::createForKind(int32 kind) {
    return UISkinTags::create(kind);
}
