#include "sequencer/ui/graphics/uscheme.h"

namespace {

UScheme* defaultScheme = nullptr;
UScheme* activeOverride = nullptr;

void replace(UScheme*& holder, UScheme* scheme) {
    if (holder == scheme) return;
    if (scheme) scheme->addRef();
    UScheme* old = holder;
    holder = scheme;
    if (old) old->release();
}

} // namespace

const UBrush* UScheme::getBrush(int32) const {
    return nullptr;
}

UScheme* UScheme::getActiveScheme(UScheme* fallback) {
    return activeOverride ? activeOverride : fallback;
}

UScheme* UScheme::getDefaultScheme() {
    return defaultScheme;
}

void UScheme::setDefaultScheme(UScheme* scheme) {
    replace(defaultScheme, scheme);
}

void UScheme::setActiveOverride(UScheme* scheme) {
    replace(activeOverride, scheme);
}
