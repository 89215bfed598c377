#include "sequencer/ui/graphics/bitmapfilterfactory.h"

#include "sequencer/base/strings/fstring.h"

#include <vector>

namespace {

// The names of the built-in filters, in the order they are registered and recognised.
constexpr const char8* kBuiltinFilterNames[] = {"AdjustHSL", "Desaturate", "ReplaceColor", "Tint",
                                                "Mirror",    "Rotate",     "PNMScale"};

} // namespace

struct BitmapFilterFactory::Registry {
    struct Entry {
        String name;
        FilterCreator creator = nullptr;
    };

    // The index of the entry whose whole name equals name (case-sensitive), or -1.
    int32 find(const char8* name) const {
        if (!name) return -1;
        const ConstString wanted(name);
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i].name.compare(wanted, ConstString::kCaseSensitive) == 0) return int32(i);
        return -1;
    }

    std::vector<Entry> entries;
};

BitmapFilterFactory::BitmapFilterFactory(FUnknown* context) : registry(new Registry), context(context) {
    for (const char8* name : kBuiltinFilterNames) registerFilter(&createBuiltinFilter, name);
}

BitmapFilterFactory::~BitmapFilterFactory() {
    delete registry;
}

tresult BitmapFilterFactory::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmapFilterFactory::iid) {
        addRef();
        *obj = static_cast<IBitmapFilterFactory*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

IBitmapFilter* BitmapFilterFactory::createFilter(const char8* name) {
    const int32 index = registry->find(name);
    if (index < 0) return nullptr;
    FilterCreator creator = registry->entries[size_t(index)].creator;
    return creator ? creator(name, context) : nullptr;
}

int32 BitmapFilterFactory::getFilterCount() {
    return int32(registry->entries.size());
}

const char8* BitmapFilterFactory::getFilterName(int32 index) {
    if (index < 0 || size_t(index) >= registry->entries.size()) return nullptr;
    return registry->entries[size_t(index)].name.text8();
}

tresult BitmapFilterFactory::registerFilter(FilterCreator creator, const char8* name) {
    // A nameless entry could never be found again.
    if (!name) return kInvalidArgument;
    if (registry->find(name) >= 0) return kResultFalse;
    registry->entries.push_back(Registry::Entry{String(name), creator});
    return kResultOk;
}

tresult BitmapFilterFactory::unregisterFilter(const char8* name) {
    const int32 index = registry->find(name);
    if (index < 0) return kResultFalse;
    registry->entries.erase(registry->entries.begin() + index);
    return kResultOk;
}

IBitmapFilter* BitmapFilterFactory::createBuiltinFilter(const char8* name, FUnknown* context) {
    // The filters behind these names are not built yet: every name answers no filter, which
    // callers already handle as an unknown filter.
    (void)name;
    (void)context;
    return nullptr;
}
