/*
 * Gives the default answers for event families that bring no handler of their own: it claims no
 * object, makes no event, and works out time domains and placement from the event and context
 * passed in.
 */
#include "sequencer/model/edit/meventhandler.h"

#include "sequencer/model/edit/mcontext.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/edit/mevent.h"

MEventHandler::~MEventHandler() = default;

bool MEventHandler::handlesObject(FObject*, MContext*) {
    return false;
}

const TTimeDomain& MEventHandler::getEventTimeDomain(MContext* context, MEvent* event) {
    // A null event or one without a data node falls through to the context; with no context
    // either, the seconds domain is the last resort.
    if (event)
        if (MDataNode* node = event->getDataNode()) return node->getTimeDomain();
    return context ? context->getTimeDomain() : gSecondsDomain;
}

MEvent* MEventHandler::eventForObject(MContext* context, FObject* object, double seconds) {
    MEvent* event = castToMEvent(object);
    // Without a context the event comes back with its start unchanged.
    if (event && context) context->setEventStartSeconds(event, seconds);
    return event;
}

MEvent* MEventHandler::createEvent(MContext*, bool) {
    return nullptr;
}

MEventHandler* MEventHandler::getBaseHandler() {
    // Made on first use and never destroyed, so events may ask for it during static
    // initialisation and shut-down alike.
    static MEventHandler* const base = new MEventHandler;
    return base;
}
