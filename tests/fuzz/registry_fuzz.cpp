// The registry store (`FRegistry`): the first input byte picks the store form, the rest is the
// store file of the current user's root, either the XML store or the earlier line form. The
// keys below it are walked (count, enumerate, value sizes, every value read), then a value is
// written, which saves the store, and read back.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fregistry.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/registryfuzzstore.h"

#include <vector>

namespace {

constexpr int32 kRoot = kRegCurrentUser;
// Bounds on the walk, so that a store of many keys stays fast.
constexpr int kMaxKeys = 12;
constexpr int kMaxDepth = 3;

void walk(FRegistry& registry, const FNPath& key, int depth, int& keys) {
    if (++keys > kMaxKeys) return;
    registry.isEmpty(kRoot, key);
    const int32 size = registry.getValueBufferSize(kRoot, key);
    std::vector<uint8> buffer(static_cast<size_t>(size > 0 && size < (1 << 20) ? size : 16));
    const int32 values = registry.countEntries(kRoot, key, true);
    for (int32 i = 0; i < values && i < kMaxKeys; ++i) {
        FNPath value;
        if (!registry.enumerate(value, kRoot, key, i, true)) continue;
        registry.readValue(kRoot, value, buffer.data(), int32(buffer.size()), -1);
        String text;
        registry.readString(kRoot, value, text);
        int32 number = 0;
        registry.readInt(kRoot, value, number);
        registry.readIntText(kRoot, value, number);
    }
    if (depth >= kMaxDepth) return;
    const int32 subKeys = registry.countEntries(kRoot, key, false);
    for (int32 i = 0; i < subKeys && keys <= kMaxKeys; ++i) {
        FNPath sub;
        if (registry.enumerate(sub, kRoot, key, i, false)) walk(registry, sub, depth + 1, keys);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const bool lineForm = (choices.byte() & 1) != 0;
    if (!fuzz::writeRegistryStore(kRoot, data, size, lineForm)) return 0;

    FRegistry& registry = FRegistry::instance();
    int keys = 0;
    walk(registry, FNPath(u"Software", FPath::kFolder), 0, keys);
    walk(registry, FNPath(u"Software\\Tolvane", FPath::kFolder), 1, keys);

    const FNPath written(u"Software\\Tolvane\\Fuzz\\Written", FPath::kFile);
    if (registry.writeInt(kRoot, written, 7)) {
        int32 back = 0;
        registry.readInt(kRoot, written, back);
        keys = 0;
        walk(registry, FNPath(u"Software", FPath::kFolder), 0, keys);
    }
    return 0;
}
