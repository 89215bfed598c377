/*
 * Listeners register themselves in one shared list, and a language change is passed on to them
 * from there. The list sits in an object that is made by the first listener and handed to
 * addSingleton, so that it can be released at exit. Leaving the list and announcing a change look
 * the object up without making it, and do nothing when there is none.
 */
#include "sequencer/ui/localization/ftranslationlistener.h"

#include "sequencer/base/objects/fobject.h"

#include <algorithm>
#include <vector>

namespace {

// The registry of listeners, in the order they registered.
class FTranslationListeners : public FObject {
public:
    FOBJECT_TYPE(FTranslationListeners, FObject)

    std::vector<FTranslationListener*> listeners;
};

FObject* listenerRegistry = nullptr;

FTranslationListeners* listenersOf(bool create) {
    if (!listenerRegistry && create && !singletonsDestroyed()) {
        listenerRegistry = new FTranslationListeners;
        addSingleton(&listenerRegistry);
    }
    return static_cast<FTranslationListeners*>(listenerRegistry);
}

} // namespace

FTranslationListener::FTranslationListener() {
    if (FTranslationListeners* registry = listenersOf(true)) registry->listeners.push_back(this);
}

FTranslationListener::~FTranslationListener() {
    if (FTranslationListeners* registry = listenersOf(false)) {
        auto& list = registry->listeners;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void FTranslationListener::announceLanguageChange() {
    FTranslationListeners* registry = listenersOf(false);
    if (!registry) return;
    // A listener may come or go while it is told: each one still registered is told once.
    const std::vector<FTranslationListener*> snapshot = registry->listeners;
    // The copy keeps the walk valid while the list changes. A pointer from it is compared with the
    // live list before it is used, so a listener destroyed by an earlier call is skipped.
    for (FTranslationListener* listener : snapshot) {
        FTranslationListeners* now = listenersOf(false);
        if (!now) return;
        if (std::find(now->listeners.begin(), now->listeners.end(), listener) != now->listeners.end())
            listener->languageChanged();
    }
}
