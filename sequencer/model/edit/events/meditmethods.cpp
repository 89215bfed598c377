#include "sequencer/model/edit/events/meditmethods.h"

#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/events/mevent.h"

MEditMethods& MEditMethods::getDefault() {
    static MEditMethods methods;
    return methods;
}

int32 MEditMethods::interpretAction(GViewer*, GAction*, bool) {
    return kNotMine;
}

bool MEditMethods::acceptsDraggedEvents(MEvent*, CmContainer*, MContext*) {
    return false;
}

bool MEditMethods::copyEvents(CmContainer*, CmContainer*, MContext*) {
    return false;
}

bool MEditMethods::copyRange(CmContainer*, CmContainer*, MContext*, double, double, int32) {
    return false;
}

const TTimeDomain* MEditMethods::getTimeDomain(MEvent*, MContext*) {
    return nullptr;
}

double MEditMethods::getEventLengthSeconds(MEvent*, MContext*) {
    return 0.0;
}

bool MEditMethods::addMuteCommand(MCommandBuilder& builder, MEvent* event, MDataNode* node, bool muted) {
    if (!event || (event->getFlags() & MEvent::kFullEditLock) != 0) return false;
    return builder.add(new MMuteCommand(event, node, muted));
}

bool MEditMethods::addMediaCopyCommand(MCommandBuilder&, MEvent*, MDataNode*) {
    return false;
}

bool MEditMethods::canEditMedia(MEvent*) {
    return false;
}

bool MEditMethods::removeRange(MCommandBuilder&, MEvent*, MContext*, double, double) {
    return false;
}
