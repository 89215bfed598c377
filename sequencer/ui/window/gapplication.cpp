/*
 * Keeps the choice of action processor and translates the undo preferences. The current processor
 * is worked out anew on each request, so nothing here caches the default. The preferences are not
 * stored in this object either: they go straight to the static settings of `GActionProcessor` and
 * are read back from there.
 */
#include "sequencer/ui/window/gapplication.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <algorithm>
#include <cstring>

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
    // Compares the processors in effect, not the chosen pointers: choosing the default explicitly
    // after null posts nothing.
    if (getActionProcessor() != before) GActionProcessorBase::postEditMenuUpdate();
}

int32 GApplication::handleMessage(FMessage* message) {
    // The Edit menus are rebuilt here once they exist.
    if (message && message->isMessage("UpdateEditMenus")) return 1;
    return UApplication::handleMessage(message);
}

bool GApplication::setUndoPreference(const char8* key, int64 value) {
    if (!key) return false;
    if (std::strcmp(key, kMaximumUndo) == 0) {
        // For example, 0 becomes 1, and 250000 becomes 100000, which is passed on as -1. Clamping
        // before the cast keeps large 64-bit values from being truncated.
        const int64 kept = std::clamp<int64>(value, 1, kUnlimitedUndo);
        GActionProcessor::setHistoryLimit(kept == kUnlimitedUndo ? -1 : static_cast<int32>(kept));
        return true;
    }
    if (std::strcmp(key, kUndoBranches) == 0) {
        GActionProcessor::setBranchingEnabled(value != 0);
        return true;
    }
    return false;
}

int64 GApplication::getUndoPreference(const char8* key) {
    if (!key) return 0;
    if (std::strcmp(key, kMaximumUndo) == 0) {
        const int32 limit = GActionProcessor::getHistoryLimit();
        // Mirrors the setter: -1 reads back as 100000.
        return limit < 0 ? kUnlimitedUndo : limit;
    }
    if (std::strcmp(key, kUndoBranches) == 0) return GActionProcessor::isBranchingEnabled() ? 1 : 0;
    return 0;
}
