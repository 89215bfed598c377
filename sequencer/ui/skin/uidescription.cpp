#include "sequencer/ui/skin/uidescription.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/skin/uibitmapcollectionelement.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <string>
#include <vector>

namespace {

struct GroupKeyword {
    const char16* word;
    int32 bits;
};

// Groups first, in the order parseGroup and matchGroupKeyword try them.
constexpr GroupKeyword kGroups[] = {{u"chassis", 0x10000}, {u"display", 0x20000}};
constexpr GroupKeyword kComponents[] = {{u"hue", 0x1},    {u"sat", 0x2},    {u"lum", 0x4},
                                        {u"sat25", 0x8},  {u"lum25", 0x10}, {u"sat50", 0x20},
                                        {u"lum50", 0x40}, {u"sat75", 0x80}, {u"lum75", 0x100}};

// What joins a keyword to its neighbours in a "group" attribute: letters and "-". Digits do
// not, so "lum" is found in "lum50" too (the later "lum50" bit decides the lightness anyway).
bool joinsWord(char16 c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
}

// True when text holds word with no letter or "-" right before or after it.
bool holdsWord(const char16* text, const char16* word) {
    const size_t length = std::char_traits<char16>::length(word);
    const size_t textLength = std::char_traits<char16>::length(text);
    for (size_t at = 0; at + length <= textLength; ++at) {
        if (std::char_traits<char16>::compare(text + at, word, length) != 0) continue;
        const bool startsWord = at == 0 || !joinsWord(text[at - 1]);
        if (startsWord && !joinsWord(text[at + length])) return true;
    }
    return false;
}

} // namespace

struct UIDescription::CursorResources {
    struct Entry {
        std::string name;
        FStream* file = nullptr;
        UBitmap* bitmap = nullptr;
        UPoint hotSpot;
        UCursor* cursor = nullptr; // made by registerCursors
    };
    std::vector<Entry> entries;

    ~CursorResources() {
        for (Entry& entry : entries) {
            if (entry.file) entry.file->release();
            if (entry.bitmap) entry.bitmap->release();
            if (entry.cursor) entry.cursor->release();
        }
    }
};

struct UIDescription::Defines {
    std::vector<std::pair<std::string, int32>> entries;
};

UIDescription::UIDescription()
    : scheme(new UISchemeElement), resources(new UIResourcesElement), cursors(new CursorResources),
      templates(new UIElement(u"templates")), defines(new Defines) {}

UIDescription::~UIDescription() {
    delete defines;
    delete templates;
    delete cursors;
    delete resources;
    delete scheme;
}

UIElement* UIDescription::findResource(int32 kind, const char8* name) const {
    if (!name) return nullptr;
    const String key(name);
    for (int32 i = 0; i < resources->countChildren(); ++i) {
        UIElement* child = resources->getChild(i);
        if (child->isKindOf(kind) && child->getName() == key.text16()) return child;
    }
    return nullptr;
}

UIBitmapElement* UIDescription::findBitmapElement(const char8* name) const {
    return static_cast<UIBitmapElement*>(findResource(UIElement::kBitmap, name));
}

UBitmap* UIDescription::findBitmap(const char8* name, int32 flag) const {
    if (!name || !*name) return nullptr;
    UIBitmapElement* element = findBitmapElement(name);
    return element ? getBitmap(element, flag) : nullptr;
}

UBitmap* UIDescription::getBitmap(UIBitmapElement* element, int32) const {
    // The skin reader builds file bitmaps into their elements; until then an element answers the
    // bitmap it was given.
    return element ? element->getBitmap() : nullptr;
}

UBitmapCollection* UIDescription::findBitmapCollection(const char8* name) const {
    return UIBitmapCollectionElement::findCollection(*this, name);
}

int32 UIDescription::parseGroup(const char16* text) {
    if (!text) return 0;
    int32 bits = 0;
    for (const GroupKeyword& group : kGroups)
        if (holdsWord(text, group.word)) {
            bits = group.bits;
            break;
        }
    for (const GroupKeyword& component : kComponents)
        if (holdsWord(text, component.word)) bits |= component.bits;
    return bits;
}

int32 UIDescription::matchGroupKeyword(const char16* text) {
    if (!text) return 0;
    for (const GroupKeyword& group : kGroups)
        if (holdsWord(text, group.word)) return group.bits;
    return 0;
}

void UIDescription::getGroupKeyword(int32 value, String& out) {
    for (const GroupKeyword& group : kGroups)
        if (group.bits == value) {
            out = group.word;
            return;
        }
    for (const GroupKeyword& component : kComponents)
        if (component.bits == value) {
            out = component.word;
            return;
        }
    out = u"";
}

void UIDescription::addCursor(const char8* name, FStream* file, UBitmap* bitmap, const UPoint& hotSpot) {
    if (!name) return;
    CursorResources::Entry entry;
    entry.name = name;
    entry.file = file;
    entry.bitmap = bitmap;
    entry.hotSpot = hotSpot;
    if (file) file->addRef();
    if (bitmap) bitmap->addRef();
    cursors->entries.push_back(std::move(entry));
}

int32 UIDescription::registerCursors() {
    int32 registered = 0;
    for (CursorResources::Entry& entry : cursors->entries) {
        UCursor* cursor = entry.file ? UCursor::loadCursorFile(entry.file) : nullptr;
        if (!cursor && entry.bitmap) cursor = UCursor::createFromBitmap(entry.bitmap, entry.hotSpot);
        if (!cursor) continue;
        if (entry.cursor) entry.cursor->release();
        entry.cursor = cursor;
        if (UCursor::registerCursor(cursor, entry.name.c_str())) ++registered;
    }
    return registered;
}

UCursor* UIDescription::findCursor(const char8* name) const {
    if (!name) return nullptr;
    for (const CursorResources::Entry& entry : cursors->entries)
        if (entry.cursor && entry.name == name) return entry.cursor;
    return nullptr;
}

bool UIDescription::findColor(const char8* name, UColor& out) const {
    if (!name) return false;
    const String key(name);
    auto* entry = static_cast<UIColorElement*>(scheme->findEntry(UIElement::kColor, key.text16()));
    if (!entry) return false;
    out = entry->getColor();
    return true;
}

void UIDescription::setColor(const char8* name, const UColor& colour) {
    if (!name) return;
    const String key(name);
    auto* entry = static_cast<UIColorElement*>(scheme->findEntry(UIElement::kColor, key.text16()));
    if (!entry) entry = static_cast<UIColorElement*>(scheme->createEntry(UIElement::kColor, key.text16()));
    entry->setColor(colour);
}

UIViewElement* UIDescription::addTemplate(UIViewElement* element) {
    if (!element || element->getParent()) return nullptr;
    const std::string name = element->getName().text8();
    if (UIViewElement* previous = findTemplate(name.c_str())) {
        templates->removeChild(previous);
        delete previous;
    }
    templates->addChild(element);
    return element;
}

UIViewElement* UIDescription::findTemplate(const char8* name) const {
    if (!name) return nullptr;
    const String key(name);
    for (int32 i = 0; i < templates->countChildren(); ++i) {
        UIElement* child = templates->getChild(i);
        if (child->getName() == key.text16()) return static_cast<UIViewElement*>(child);
    }
    return nullptr;
}

int32 UIDescription::countTemplates() const {
    return templates->countChildren();
}

void UIDescription::setDefine(const char8* name, int32 value) {
    if (!name) return;
    for (auto& entry : defines->entries)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    defines->entries.emplace_back(name, value);
}

bool UIDescription::findDefine(const char8* name, int32& value) const {
    if (!name) return false;
    for (const auto& entry : defines->entries)
        if (entry.first == name) {
            value = entry.second;
            return true;
        }
    return false;
}
