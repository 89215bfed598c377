/*
 * Holds the one process-wide pointer to the registered application object; both shortcuts read it
 * on each call and drop the text while it is null.
 */
#include "sequencer/foundation/modules/iapplicationservices.h"

#include "sequencer/base/strings/fstring.h"

namespace {

IApplicationServices* application = nullptr;

} // namespace

void setApplicationServices(IApplicationServices* services) {
    application = services;
}

IApplicationServices* getApplicationServices() {
    return application;
}

void showStartupMessage(const ConstString& text) {
    if (application) application->showStartupMessage(text);
}

void showAlert(const ConstString& text) {
    if (application) application->showAlert(text);
}
