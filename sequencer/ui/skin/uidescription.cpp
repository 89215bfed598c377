#include "sequencer/ui/skin/uidescription.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/ubitmap.h"
#include "sequencer/ui/graphics/ucolor.h"
#include "sequencer/ui/graphics/ucursor.h"
#include "sequencer/ui/skin/uischemeelement.h"

#include <string>
#include <vector>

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

UIDescription::UIDescription() : scheme(new UISchemeElement), cursors(new CursorResources) {}

UIDescription::~UIDescription() {
    delete cursors;
    delete scheme;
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
