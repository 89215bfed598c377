#include "sequencer/win/resources/moduleresources.h"

#include <mutex>
#include <vector>

// With C++ linkage, as the compiler declares it itself for the destructors of static objects: a
// variable of the global namespace has the same symbol with either linkage, and a declaration with
// C linkage after the compiler's own would conflict with it.
extern void* __dso_handle __attribute__((visibility("hidden")));

namespace {

struct Table {
    HInstance module;
    const ModuleResourceEntry* entries;
    int32 count;
};

struct Registry {
    std::mutex lock;
    std::vector<Table> tables;
};

Registry& registry() {
    static Registry* instance = new Registry; // outlives the modules that unregister at exit
    return *instance;
}

int16 normalKind(int16 kind) {
    return kind == 0 || kind == 1 ? kind : int16(2);
}

bool sameName(const char8* stored, const char16* asked) {
    for (;; stored++, asked++) {
        char16 a = char16(static_cast<unsigned char>(*stored));
        char16 b = *asked;
        if (a >= 'a' && a <= 'z') a = char16(a - 32);
        if (b >= 'a' && b <= 'z') b = char16(b - 32);
        if (a != b) return false;
        if (!a) return true;
    }
}

} // namespace

ModuleResources::ModuleResources(HInstance module, const ModuleResourceEntry* entries, int32 count)
    : module(module) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.tables.push_back(Table{module, entries, count});
}

ModuleResources::~ModuleResources() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.tables.begin(); it != r.tables.end(); ++it)
        if (it->module == module) {
            r.tables.erase(it);
            break;
        }
}

const ModuleResourceEntry* ModuleResources::find(HInstance module, int16 kind, int32 id, const char16* name) {
    if (!module) return nullptr;
    kind = normalKind(kind);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const Table& table : r.tables) {
        if (table.module != module) continue;
        for (int32 i = 0; i < table.count; i++) {
            const ModuleResourceEntry& entry = table.entries[i];
            if (normalKind(entry.kind) != kind) continue;
            if (name ? entry.name && sameName(entry.name, name) : !entry.name && entry.id == id)
                return &entry;
        }
    }
    return nullptr;
}

HInstance ModuleResources::programModule() {
    return &__dso_handle;
}
