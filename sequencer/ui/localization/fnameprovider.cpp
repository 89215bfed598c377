#include "sequencer/ui/localization/fnameprovider.h"

#include "sequencer/base/objects/fobject.h"

#include <cstring>
#include <vector>

namespace {

// The registry of name providers, in the order they registered.
class FNameProviders : public FObject {
public:
    FOBJECT_TYPE(FNameProviders, FObject)

    std::vector<FNameProvider*> providers;
};

FObject* providerRegistry = nullptr;

FNameProviders* providersOf(bool create) {
    if (!providerRegistry && create && !singletonsDestroyed()) {
        providerRegistry = new FNameProviders;
        addSingleton(&providerRegistry);
    }
    return static_cast<FNameProviders*>(providerRegistry);
}

} // namespace

FNameProvider::FNameProvider() {
    if (FNameProviders* registry = providersOf(true)) registry->providers.push_back(this);
}

bool FNameProvider::fillNamesOf(const char8* name, CmContainer& names) {
    FNameProviders* registry = providersOf(false);
    if (!registry || !name) return false;
    for (FNameProvider* provider : registry->providers) {
        const char8* own = provider->getName();
        if (own && std::strcmp(own, name) == 0) {
            provider->fillNames(names);
            return true;
        }
    }
    return false;
}
