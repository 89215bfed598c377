/*
 * Widens narrow literals and single characters from Windows-1252 to UTF-16 and remembers the
 * results in two maps. A request searches its map and, on a miss, converts and inserts under the
 * same hold of the lock, so two threads asking for one literal get the same copy. An exit handler
 * registered with the first instance empties the maps, while the object itself stays.
 */
#include "sequencer/base/strings/wideliteralcache.h"

#include "sequencer/base/strings/codepage.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

struct WideLiteralCache::Maps {
    // Requests come from static initialisers, the main thread and, for number formatting and
    // thread names, from other threads: a first request while another thread inserts must not
    // corrupt the maps.
    mutable std::mutex lock;
    // The values are malloc blocks, which `clear` must free before it drops the entries.
    std::map<uintptr_t, char16*> strings;
    std::map<char8, char16> characters;
};

namespace {

void clearAtExit() {
    WideLiteralCache::instance()->clear();
}

} // namespace

WideLiteralCache::WideLiteralCache() : maps(new Maps) {}

WideLiteralCache::~WideLiteralCache() {
    delete maps;
}

WideLiteralCache* WideLiteralCache::instance() {
    // Never destroyed: static destructors that run after `clear` still find an (empty) cache.
    static WideLiteralCache* cache = [] {
        auto* made = new WideLiteralCache;
        std::atexit(clearAtExit);
        return made;
    }();
    return cache;
}

const char16* WideLiteralCache::wideString(const char8* literal) {
    if (!literal) return nullptr;
    std::lock_guard<std::mutex> guard(maps->lock);
    auto key = reinterpret_cast<uintptr_t>(literal);
    auto found = maps->strings.find(key);
    if (found != maps->strings.end()) return found->second;
    size_t n = std::strlen(literal);
    // One unit more than the text for the terminator: "Cancel" has 6 characters, so 7 units or 14
    // bytes are allocated.
    auto copy = static_cast<char16*>(std::malloc((n + 1) * sizeof(char16)));
    if (!copy) std::abort();
    // The cast keeps bytes from 0x80 up positive where char8 is signed: 0xE4 is passed as 228, not
    // -28.
    for (size_t i = 0; i < n; ++i) copy[i] = windows1252ToUnicode(static_cast<uint8>(literal[i]));
    copy[n] = 0;
    maps->strings.emplace(key, copy);
    return copy;
}

char16 WideLiteralCache::wideChar(char8 c) {
    std::lock_guard<std::mutex> guard(maps->lock);
    auto found = maps->characters.find(c);
    if (found != maps->characters.end()) return found->second;
    char16 unit = windows1252ToUnicode(static_cast<uint8>(c));
    maps->characters.emplace(c, unit);
    return unit;
}

void WideLiteralCache::clear() {
    std::lock_guard<std::mutex> guard(maps->lock);
    for (auto& entry : maps->strings) std::free(entry.second);
    maps->strings.clear();
    maps->characters.clear();
}

int32 WideLiteralCache::countStrings() const {
    std::lock_guard<std::mutex> guard(maps->lock);
    return static_cast<int32>(maps->strings.size());
}

int32 WideLiteralCache::countChars() const {
    std::lock_guard<std::mutex> guard(maps->lock);
    return static_cast<int32>(maps->characters.size());
}
