/*
 * Keeps an ordered list of filter names with their creator functions and makes filters from it on
 * request. The constructor enters the built-in filters, all with the same creator; createFilter
 * finds the entry and passes the name and the stored context to its creator. For a built-in filter
 * that creator searches the table a second time by name, queries the context for the back-end
 * factory and builds the filter with it as host. The context must outlive this object, since no
 * reference to it is taken.
 */
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/filters/adjusthslfilter.h"
#include "sequencer/ui/graphics/filters/desaturatefilter.h"
#include "sequencer/ui/graphics/filters/mirrorfilter.h"
#include "sequencer/ui/graphics/filters/pnmscalefilter.h"
#include "sequencer/ui/graphics/filters/replacecolorfilter.h"
#include "sequencer/ui/graphics/filters/rotatefilter.h"
#include "sequencer/ui/graphics/filters/tintfilter.h"
#include "sequencer/ui/graphics/graphics.h"

#include <new>

#include <vector>

namespace {

// The built-in filters, in the order they are registered and recognised.
template <typename Filter> FilterBase* makeFilter(Graphics::IFactory* host) {
    return new (std::nothrow) Filter(host);
}

// Pairs a filter's name with the instantiation of makeFilter that constructs it, so that one loop
// can serve different filter classes.
struct BuiltinFilter {
    const char8* name;
    FilterBase* (*make)(Graphics::IFactory* host);
};

// The constructor registers from this table and createBuiltinFilter looks names up in it, so a new
// row is enough to add a filter. Row order sets the initial indices seen through getFilterName.
constexpr BuiltinFilter kBuiltinFilters[] = {
    {AdjustHSLFilter::kName, &makeFilter<AdjustHSLFilter>},
    {DesaturateFilter::kName, &makeFilter<DesaturateFilter>},
    {ReplaceColorFilter::kName, &makeFilter<ReplaceColorFilter>},
    {TintFilter::kName, &makeFilter<TintFilter>},
    {MirrorFilter::kName, &makeFilter<MirrorFilter>},
    {RotateFilter::kName, &makeFilter<RotateFilter>},
    {PNMScaleFilter::kName, &makeFilter<PNMScaleFilter>},
};

} // namespace

// Names stay unique because registerFilter searches before it appends. Lookup is a linear scan,
// which keeps registration order without a second index.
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
    // Every built-in entry gets the same creator, which can tell them apart only by the name
    // passed to it later.
    for (const BuiltinFilter& filter : kBuiltinFilters) registerFilter(&createBuiltinFilter, filter.name);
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
    // An entry may have been registered with a null creator; it is counted and listed but makes no
    // filter.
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
    // To replace a creator, unregister the name first; the new entry then goes to the end of the
    // order.
    if (registry->find(name) >= 0) return kResultFalse;
    registry->entries.push_back(Registry::Entry{String(name), creator});
    return kResultOk;
}

tresult BitmapFilterFactory::unregisterFilter(const char8* name) {
    const int32 index = registry->find(name);
    if (index < 0) return kResultFalse;
    // Later entries move down by one: after index 2 is removed, the former index 3 answers to 2. A
    // loop that removes while counting upwards would skip entries.
    registry->entries.erase(registry->entries.begin() + index);
    return kResultOk;
}

IBitmapFilter* BitmapFilterFactory::createBuiltinFilter(const char8* name, FUnknown* context) {
    if (!name) return nullptr;
    const ConstString wanted(name);
    for (const BuiltinFilter& builtin : kBuiltinFilters) {
        if (wanted.compare(ConstString(builtin.name), ConstString::kCaseSensitive) != 0) continue;
        // The host is the back-end factory behind the context; a context that is none gives a
        // filter without a host, which renders nothing it would have to make.
        Graphics::IFactory* host = nullptr;
        // A failed query resets host to null, so the release below runs only for a reference that
        // was really obtained.
        if (context &&
            context->queryInterface(Graphics::IFactory::iid, reinterpret_cast<void**>(&host)) != kResultOk)
            host = nullptr;
        FilterBase* filter = builtin.make(host);
        if (host) host->release(); // the filter holds its own reference
        if (!filter) return nullptr;
        // Runs once the filter is fully constructed and before a caller can set any parameter.
        filter->initParameters();
        return filter;
    }
    // Reached when this creator was registered under a name outside the table; such an entry is
    // found by createFilter but yields null.
    return nullptr;
}
