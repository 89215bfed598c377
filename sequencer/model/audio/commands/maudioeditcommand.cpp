#include "sequencer/model/audio/commands/maudioeditcommand.h"

#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

MAudioEditCommand::WriteAccess::WriteAccess(MDataNode* node)
    : accessor(node ? node->newAccessor(MDataNode::kWrite) : nullptr) {}

MAudioEditCommand::WriteAccess::~WriteAccess() {
    if (accessor) accessor->release();
}

MAudioEditCommand::MAudioEditCommand(MAudioEvent* event, MDataNode* node) : MEventCommand(event, node) {}

MAudioEditCommand::MAudioEditCommand(PAudioClip* clip) : MEventCommand(nullptr, clip) {}

MAudioEvent* MAudioEditCommand::getAudioEvent() const {
    // Only the constructors set the event, always from an audio event.
    return static_cast<MAudioEvent*>(event);
}

PAudioClip* MAudioEditCommand::getClip() const {
    return node && node->isTypeOf("PAudioClip", true) ? static_cast<PAudioClip*>(node) : nullptr;
}

void MAudioEditCommand::markChanged(MAudioEvent* changed, bool content) const {
    if (node && changed) node->eventChanged(changed, content);
}

bool MAudioEditCommand::isSameKindOnSameTarget(IActionTarget* other) const {
    // The type test by this command's own class name admits only this class and classes derived
    // from it, all of which stand on this frame.
    MCommand* command = castToMCommand(other, getClassName());
    return command && isNewerOnSameEvent(static_cast<MAudioEditCommand*>(command));
}
