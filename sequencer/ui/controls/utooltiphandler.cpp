#include "sequencer/ui/controls/utooltiphandler.h"

namespace {

UToolTipHandler* current = nullptr;

} // namespace

UToolTipHandler::UToolTipHandler() {
    if (!current) current = this;
}

UToolTipHandler::~UToolTipHandler() {
    if (current == this) current = nullptr;
}

void UToolTipHandler::forgetView(UView*) {}

void UToolTipHandler::setEnabled(bool state) {
    enabled = state;
}

UToolTipHandler* UToolTipHandler::instance() {
    return current;
}
