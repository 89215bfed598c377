/*
 * Gives the base command its defaults and the entry points that run commands with or without a
 * history. With a history, a command is wrapped in an action, the action gets its target and
 * title, and a processor chosen from the root outwards performs or records it; without one,
 * execute and unexecute drive doIt and undoIt directly and set the states around them. The short
 * description uses the general visit: a collector gathers events and nodes, and getDescription
 * writes them out under their tracks and parts. The casts at the end test the class name before
 * the static cast.
 */
#include "sequencer/model/edit/commands/mcommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(MCommand, CmObject, 0)

namespace {

// Sorts what a command shows into named events and named nodes for the description. A node
// without a name stands for its first user instead, when that one has a name and is not the
// root. Ends the visit once enough has been seen.
class DescriptionCollector : public FObjectFilter {
public:
    static constexpr size_t kEnough = 15;

    bool matches(FObject* object) override {
        if (!object) return false;
        if (object->isTypeOf("MEvent")) {
            addEvent(static_cast<MEvent*>(object));
        } else if (object->isTypeOf("MDataNode")) {
            auto* node = static_cast<MDataNode*>(object);
            if (!node->getName().isEmpty()) {
                if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
            } else if (MEvent* owner = node->getPrimaryUser()) {
                if (!owner->isTypeOf("MRoot")) addEvent(owner);
            }
        }
        // The limit lies above the ten items getDescription writes, so a longer list can still
        // show its trailing dots. Nodes count only while there is no event, since they go unused
        // as soon as one event was found.
        return events.size() >= kEnough || (events.empty() && nodes.size() >= kEnough);
    }

    std::vector<MEvent*> events;
    std::vector<MDataNode*> nodes;

private:
    void addEvent(MEvent* event) {
        const char16* name = event->getName();
        if (!name || !*name) return;
        if (std::find(events.begin(), events.end(), event) == events.end()) events.push_back(event);
    }
};

void appendSeparated(String& out, const char8* separator, const char16* text) {
    if (!out.isEmpty()) out.append(separator);
    out.append(text ? text : u"");
}

const char16* translatedCommandText(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// The events from the track down to the one that owns the node the event lies in; a track is its
// own path, an event in no owned node has none.
std::vector<MEvent*> ownerPath(MEvent* event) {
    std::vector<MEvent*> path;
    if (event->isTrack()) {
        path.push_back(event);
        return path;
    }
    MDataNode* node = event->getParentNode();
    MEvent* owner = node ? node->getPrimaryUser() : nullptr;
    // Climbs from owner to owner until a track is reached. The limit of 64 levels ends the loop
    // even if owners refer back to each other; a chain that meets the root first keeps what was
    // gathered below it.
    while (owner && !owner->isTypeOf("MRoot") && path.size() < 64) {
        path.push_back(owner);
        if (owner->isTrack()) break;
        node = owner->getParentNode();
        owner = node ? node->getPrimaryUser() : nullptr;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

bool MCommand::hasCommand(const char8* className) {
    return isTypeOf(className, true);
}

bool MCommand::collectCommands(const char8* className, CmContainer* container) {
    if (!container || !isTypeOf(className, true)) return false;
    container->add(this);
    return true;
}

bool MCommand::performStep(int32 kind) {
    // The step kinds are the action target's modes.
    return GActionTarget::perform(kind);
}

// The command itself is offered first, then the containers, then the other objects. The first true
// ends the visit, so a filter that gathers, such as the description's collector, uses its answer
// to stop early.
bool MCommand::visit(FObjectFilter* filter, int32, CmContainer*) {
    if (!filter) return false;
    if (filter->matches(this)) return true;
    CmLinkedList nodes;
    CmLinkedList objects;
    getObjects(&nodes, &objects);
    for (CmLinkedList* list : {&nodes, &objects})
        for (const CmLink* link = list->getHead(); link; link = link->next)
            if (filter->matches(link->object)) return true;
    return false;
}

bool MCommand::getDescription(String& out) {
    DescriptionCollector collector;
    visit(&collector, 0, nullptr);
    constexpr int32 kMaxItems = 10;
    int32 items = 0;

    if (collector.events.empty()) {
        for (MDataNode* node : collector.nodes) {
            // Tested before writing, so exactly ten names appear without dots and an eleventh node
            // brings only the dots.
            if (items == kMaxItems) {
                out.append(" ...");
                break;
            }
            appendSeparated(out, ", ", node->getName().text16());
            ++items;
        }
        return items > 0;
    }

    // Neighbouring events with the same path share one heading. Two events Kick and Snare in part
    // Drums on track T1 give, with untranslated prefixes, "Track: T1 - Part: Drums - Kick -
    // Snare"; the path counts as one item and each event as another, so this makes three of the
    // ten.
    std::vector<MEvent*> previousPath;
    bool hadPath = false;
    MDataNode* previousNode = nullptr;
    for (size_t i = 0; i < collector.events.size(); ++i) {
        if (items >= kMaxItems) {
            out.append(" ...");
            break;
        }
        MEvent* event = collector.events[i];
        std::vector<MEvent*> path = ownerPath(event);
        // Without an owner path the name of the event's node serves as heading. It is written once
        // for neighbouring events of one node and does not count as an item.
        if (path.empty()) {
            MDataNode* node = event->getParentNode();
            if (node && node != previousNode && !node->getName().isEmpty())
                appendSeparated(out, ", ", node->getName().text16());
            previousNode = node;
        } else if (!hadPath || path != previousPath) {
            for (MEvent* owner : path) {
                if (owner->isTrack()) {
                    if (!out.isEmpty()) out.append(", ");
                    out.append(translatedCommandText(u"Track: "))
                        .append(owner->getName() ? owner->getName() : u"");
                } else if (owner->isPart()) {
                    if (!out.isEmpty()) out.append(" - ");
                    out.append(translatedCommandText(u"Part: "))
                        .append(owner->getName() ? owner->getName() : u"");
                } else {
                    appendSeparated(out, " - ", owner->getName());
                }
            }
            ++items;
        }
        previousPath = path;
        hadPath = true;
        if (event->isTrack()) continue;
        if (items >= kMaxItems) {
            out.append(" ...");
            break;
        }
        appendSeparated(out, " - ", event->getName());
        ++items;
    }
    return items > 0;
}

// ---- performing ----

GActionProcessorBase* MCommand::chooseProcessor(MRoot* root) {
    if (root && root->getActionProcessor()) return root->getActionProcessor();
    if (GActionProcessorBase* processor = GActionProcessorBase::getChosenProcessor()) return processor;
    return GActionProcessorBase::getDefaultProcessor();
}

void prepareCommandAction(MCommand* command, GAction* action, const char16* title) {
    if (!command || !action) return;
    action->addTarget(command->getInterface(), true);
    if (title) action->setTitle(title);
}

bool performCommandAction(MCommand* command, GAction* action, const char16* title, MRoot* root) {
    if (!command || !action) return false;
    prepareCommandAction(command, action, title);
    GActionProcessorBase* processor = MCommand::chooseProcessor(root);
    return processor && processor->perform(action, nullptr);
}

bool MCommand::perform(MCommand* command, const char16* title, MRoot* root) {
    if (!command) return false;
    auto* action = new GAction(nullptr, nullptr);
    bool result = performCommandAction(command, action, title, root);
    action->release();
    return result;
}

bool MCommand::performAsDone(MCommand* command, GAction* action, const char16* title, MRoot* root) {
    if (!command || !action) return false;
    // Set before the command becomes a target, because a first target gives the action its state:
    // the action then reaches the processor as done, matching an edit that was already carried
    // out.
    command->setState(kActionDone);
    prepareCommandAction(command, action, title);
    GActionProcessorBase* processor = chooseProcessor(root);
    return processor && processor->addAction(action);
}

void MCommand::performAsDone(MCommand* command, const char16* title, MRoot* root) {
    if (!command) return;
    auto* action = new GAction(nullptr, nullptr);
    performAsDone(command, action, title, root);
    action->release();
}

bool MCommand::execute(MCommand* command) {
    if (!command) return false;
    // Starts from new whatever the state was, so doIt meets the same state each time. On failure
    // the state stays as doIt left it; unlike performStep, nothing sets failed here.
    command->setState(kActionNew);
    if (!command->doIt()) return false;
    command->setState(kActionDone);
    return true;
}

bool MCommand::unexecute(MCommand* command) {
    if (!command) return false;
    // The command is declared done first, so undoIt can be run whatever state was recorded. On
    // failure done remains unless undoIt changed it.
    command->setState(kActionDone);
    if (!command->undoIt()) return false;
    command->setState(kActionUndone);
    return true;
}

// ---- casts ----

MCommand* castToMCommand(FUnknown* unknown, const char8* className) {
    CmObject* object = castToCmObject(unknown);
    // The static cast is valid only because the object passed the MCommand test; className merely
    // narrows the choice, and a wider name, such as CmObject, does not let other objects through.
    if (!object || !object->isTypeOf("MCommand", true) || !object->isTypeOf(className, true)) return nullptr;
    return static_cast<MCommand*>(object);
}

MMacroCommand* castToMMacroCommand(FUnknown* unknown) {
    return static_cast<MMacroCommand*>(castToMCommand(unknown, "MMacroCommand"));
}

MRoot* castToMRoot(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf("MRoot", true) ? static_cast<MRoot*>(object) : nullptr;
}

MTrackEvent* castToMTrackEvent(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf("MTrackEvent", true) ? static_cast<MTrackEvent*>(object) : nullptr;
}
