// `GAction`: one user intention. As a command request it names a command by category and name and
// carries named attributes; `send` hands it to the dispatcher the command manager registers. As an
// undoable edit it holds a list of targets that are executed, undone and redone as one unit and
// recorded in an action processor's history.
//
// An action lives while references to it exist (its creator's, a history entry's); it holds one
// reference on each target. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"

#include <vector>

class CmContainer;
class FMessage;
class GActionNode;
class GActionProcessorBase;
class IActionTarget;

class GAction : public CmObject {
public:
    FOBJECT_TYPE(GAction, CmObject)

    // Descriptions built from targets stop once they reach this many characters.
    static constexpr int32 kDescriptionLimit = 100;
    // The messages that carry an action to its handlers: to perform it, and to ask whether it
    // could be performed; the action rides in the message's attribute kActionAttribute.
    static constexpr const char8* kInterpretMessage = "Interpret";
    static constexpr const char8* kCanInterpretMessage = "CanInterpret";
    static constexpr const char8* kActionAttribute = "Action";
    // The menu item whose refresh asks "CanInterpret" of its command, so that the answer may set
    // the item's title or check mark (not owned; absent for keys and buttons).
    static constexpr const char8* kMenuItemAttribute = "CommandMenuItem";

    // Either identifier may be null, giving an empty one.
    explicit GAction(const char8* category = nullptr, const char8* name = nullptr);
    GAction(const GAction& other);
    ~GAction() override;
    GAction& operator=(const GAction&) = delete;

    // The targets (new references), state, identifiers, title, attributes and time; no history.
    CmObject* clone() const override { return new GAction(*this); }

    ConstString getCategory() const { return ConstString(category.text8()); }
    void setCategory(const char8* text) { category.assign(text ? text : ""); }
    ConstString getName() const { return ConstString(name.text8()); }
    void setName(const char8* text) { name.assign(text ? text : ""); }
    const String& getTitle() const { return title; }
    void setTitle(const char16* text);
    int32 getState() const { return state; }

    // The first target gives the action its state. With addRef false the action takes over the
    // caller's reference.
    void addTarget(IActionTarget* target, bool addRef);
    bool hasTarget(IActionTarget* target) const;
    // Appends the other action's targets, empties its list and copies its state.
    void takeTargets(GAction* other);
    int32 countTargets() const { return static_cast<int32>(targets.size()); }
    IActionTarget* getTarget(int32 index) const;

    // Attributes, keyed by a narrow name; getters answer 0 or null when absent.
    void setInt(const char8* key, int64 value);
    int64 getInt(const char8* key) const;
    void setFloat(const char8* key, double value);
    double getFloat(const char8* key) const;
    void setString(const char8* key, const char16* text);
    void setString(const char8* key, const ConstString& text);
    const char16* getString(const char8* key) const;
    void* getPointer(const char8* key) const;
    // adopt true: the entry holds a reference and, on success, the caller's is released; false: a
    // plain pointer. A null object removes the entry.
    bool setObject(const char8* key, CmObject* object, bool adopt);
    CmObject* getObject(const char8* key) const;
    bool removeAttribute(const char8* key);
    // Whether the action carries the attribute, whatever its value.
    bool hasAttribute(const char8* key) const;
    void clearAttributes();
    int64 getKeyCommand() const;
    void setKeyCommand(uint32 code);
    // A user description that replaces the generated one; empty or null removes it.
    void setDescription(const char16* text);
    bool getDescription(String& out) const;

    // The undo unit. execute rolls back the done targets when one fails; undo and redo roll back
    // the others when one fails and keep the state.
    bool execute();
    bool undo();
    bool redo();
    // Absorbs a newer action target by target; false without asking any target when the counts differ.
    bool merge(GAction* newer);
    // Mode 0: whether the filter concerns the action or a target. Mode 1: removes the concerned
    // targets (into collector when given); true when the action itself matches or none is left.
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector);

    int32 getFollowerCount() const;
    GAction* getPreviousAction() const;
    GActionNode* getHistoryEntry() const { return historyEntry; }
    void setHistoryEntry(GActionNode* entry) { historyEntry = entry; }
    const CmTime& getTime() const { return time; }
    void setTime(const CmTime& value) { time = value; }

    // Asks the dispatcher with "Interpret" (execute) or "CanInterpret"; -1 without one.
    static int32 send(GAction* action, bool execute);
    // Runs one target as an undoable action through the processor (null: the default one); false
    // without either.
    static bool performTarget(IActionTarget* target, const char16* title, GActionProcessorBase* processor);
    // The dispatcher the command manager registers; null removes it.
    static void setDispatcher(CmObject* dispatcher);
    static CmObject* getDispatcher();

private:
    FMessage* makeAttributes();

    std::vector<IActionTarget*> targets;
    int32 state = 4;
    String category; // narrow
    String name;     // narrow
    String title;    // wide
    FMessage* attributes = nullptr;
    CmTime time;
    GActionNode* historyEntry = nullptr;
};
