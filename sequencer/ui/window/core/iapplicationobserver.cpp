#include "sequencer/ui/window/core/iapplicationobserver.h"

namespace {

IApplicationObserver* publishedObserver = nullptr;

} // namespace

bool publishApplicationObserver(IApplicationObserver* observer) {
    if (!observer || publishedObserver) return false;
    publishedObserver = observer;
    return true;
}

bool withdrawApplicationObserver(IApplicationObserver* observer) {
    if (!observer || publishedObserver != observer) return false;
    publishedObserver = nullptr;
    return true;
}

IApplicationObserver* getApplicationObserver() {
    return publishedObserver;
}
