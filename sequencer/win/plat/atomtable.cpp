#include "sequencer/win/plat/atomtable.h"

#include <algorithm>
#include <map>
#include <string>

namespace plat {
namespace {

// String atoms live in 0xC000..0xFFFF, as on Windows.
constexpr uint16 kFirstAtom = 0xC000;
// Windows caps atom names at 255 characters. A document path can be longer (the frame
// reads up to 520), so the table takes paths up to that length.
constexpr size_t kMaxAtomLength = 520;

struct Entry {
    std::u16string text;
    uint32 count;
};

std::map<uint16, Entry>& table() {
    static std::map<uint16, Entry> entries;
    return entries;
}

} // namespace

uint16 globalAddAtom(std::u16string_view text) {
    if (text.empty() || text.size() > kMaxAtomLength) return 0;
    auto& entries = table();
    for (auto& [atom, entry] : entries) {
        if (entry.text == text) {
            ++entry.count;
            return atom;
        }
    }
    for (uint32 atom = kFirstAtom; atom <= 0xFFFF; ++atom) {
        if (entries.count(static_cast<uint16>(atom))) continue;
        entries.emplace(static_cast<uint16>(atom), Entry{std::u16string(text), 1});
        return static_cast<uint16>(atom);
    }
    return 0;
}

uint32 globalGetAtomName(uint16 atom, char16* buffer, uint32 size) {
    auto it = table().find(atom);
    if (it == table().end() || !buffer || size == 0) return 0;
    const std::u16string& text = it->second.text;
    const uint32 n = std::min<uint32>(static_cast<uint32>(text.size()), size - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
    return n;
}

uint16 globalDeleteAtom(uint16 atom) {
    auto it = table().find(atom);
    if (it == table().end()) return 0;
    if (--it->second.count == 0) {
        table().erase(it);
        return 0;
    }
    return atom;
}

} // namespace plat
