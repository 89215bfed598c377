#include "sequencer/ui/window/gapplication.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gactionprocessor.h"

GApplication::GApplication(int32 applicationMode, const char16* name) : UApplication(applicationMode, name) {}

GApplication* GApplication::instance() {
    return dynamic_cast<GApplication*>(UApplication::instance());
}

GActionProcessorBase* GApplication::getActionProcessor() const {
    return chosenProcessor ? chosenProcessor : GActionProcessorBase::getDefaultProcessor();
}

void GApplication::setActionProcessor(GActionProcessorBase* processor) {
    GActionProcessorBase* before = getActionProcessor();
    chosenProcessor = processor;
    if (getActionProcessor() != before) GActionProcessorBase::postEditMenuUpdate();
}

int32 GApplication::handleMessage(FMessage* message) {
    // The Edit menus are rebuilt here once they exist.
    if (message && message->isMessage("UpdateEditMenus")) return 1;
    return UApplication::handleMessage(message);
}
