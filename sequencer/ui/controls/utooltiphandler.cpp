#include "sequencer/ui/controls/utooltiphandler.h"

namespace {

UToolTipHandler* currentToolTipHandler = nullptr;

} // namespace

UToolTipHandler::UToolTipHandler() {
    if (!currentToolTipHandler) currentToolTipHandler = this;
}

UToolTipHandler::~UToolTipHandler() {
    if (currentToolTipHandler == this) currentToolTipHandler = nullptr;
}

void UToolTipHandler::forgetView(UView*) {}

void UToolTipHandler::setEnabled(bool state) {
    enabled = state;
}

UToolTipHandler* UToolTipHandler::instance() {
    return currentToolTipHandler;
}
