/*
 * Finds mouse cursors by name through one process-wide map and makes them current through the
 * platform cursor they wrap. A lookup tries the map first and the built-in table second, so a
 * registered cursor takes precedence over a stock one of the same name. The map owns one reference
 * per entry, which registerCursor gives up on replacement and releaseCursors for all entries.
 */
#include "sequencer/ui/graphics/ucursor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/win/window/platformcursor.h"

#include <cstring>
#include <map>
#include <string>

CMOBJECT_REGISTER(UCursor, CmObject, 0)

namespace {

struct NamedKind {
    const char8* name;
    int32 kind;
};

// Searched in this order; several names share a stock cursor.
const NamedKind kBuiltIn[] = {
    {"arrow", 0},          {"cross", 1},      {"no", 2},
    {"help", 3},           {"beam", 4},       {"size-horizontal", 5},
    {"size-vertical", 6},  {"size-nw-se", 7}, {"size-sw-ne", 8},
    {"size-all", 9},       {"wait", 10},      {"copy", 11},
    {"pointhand", 12},     {"movehand", 13},  {"split-horizontal", 5},
    {"split-vertical", 6}, {"pencil", 12},
};

// Main thread only; one reference per cursor.
std::map<std::string, UCursor*>& cache() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static std::map<std::string, UCursor*> cursors;
    return cursors;
}

const OneTimeProcedure cursorShutdown(false, &UCursor::releaseCursors, "UCursor", 50);

} // namespace

UCursor::UCursor(PlatformCursor* platformCursor) : platformCursor(platformCursor) {}

UCursor::~UCursor() {
    if (platformCursor) platformCursor->release();
}

void UCursor::makeCurrent() {
    if (platformCursor) platformCursor->makeCurrent();
}

int32 UCursor::getStandardKind(const char8* name) {
    if (!name) return -1;
    for (const NamedKind& entry : kBuiltIn)
        if (std::strcmp(entry.name, name) == 0) return entry.kind;
    return -1;
}

UCursor* UCursor::getNamedCursor(const char8* name) {
    if (!name) return nullptr;
    auto found = cache().find(name);
    if (found != cache().end()) return found->second;
    const int32 kind = getStandardKind(name);
    // Unknown names are not stored, so registering one later works normally.
    if (kind < 0) return nullptr;
    auto* cursor = new UCursor(PlatformCursor::createStock(kind));
    // The reference from creation passes to the map. Entries go by name: "pointhand" and "pencil"
    // share kind 12 but become two UCursor objects.
    cache().emplace(name, cursor);
    return cursor;
}

void UCursor::registerCursor(const char8* name, UCursor* cursor) {
    if (!name) return;
    // Comes before the old entry's release, so registering the same cursor again under its name
    // cannot destroy it.
    if (cursor) cursor->addRef();
    auto found = cache().find(name);
    if (found != cache().end()) {
        UCursor* old = found->second;
        cache().erase(found);
        old->release();
    }
    // With null the name is only removed; a built-in name then gets a new stock cursor at its next
    // lookup.
    if (cursor) cache().emplace(name, cursor);
}

bool UCursor::releaseCursors() {
    std::map<std::string, UCursor*> old;
    // Emptying the map before releasing means no lookup can return a cursor being released, and a
    // second call finds nothing left.
    old.swap(cache());
    for (auto& entry : old) entry.second->release();
    return true;
}
