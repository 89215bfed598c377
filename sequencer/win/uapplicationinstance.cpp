// The process's application object and the edition's limitation reports, reached through
// `UApplication` and `IApplicationSide` by the layers below the window system too: they build into the
// platform layer, while the rest of the application driver (uapplication.cpp) builds into the window side.
#include "sequencer/win/uapplication.h"

#include "sequencer/win/edition/limitationreports.h"

namespace {

UApplication* currentApplication = nullptr;

} // namespace

UApplication* UApplication::instance() {
    return currentApplication;
}

IApplicationSide* IApplicationSide::instance() {
    return currentApplication;
}

void UApplication::setInstance(UApplication* application) {
    currentApplication = application;
}

void UApplication::reportLimitation(const char8* name, const ConstString& text) {
    LimitationReports::report(name, text);
}
