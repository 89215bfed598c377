// `MEventObject`: the event base's implementation of `IEventObject`. Each `MEvent` holds one as a
// member and answers interface queries for `IEventObject` with it; its references are the
// event's, so the interface pointer lives exactly as long as the event. Event classes refine the
// answers through the `MEvent` operations the interface calls (priority, vertical position,
// read-only state, duplicate, ...). Main thread only.
#pragma once

#include "sequencer/model/edit/events/ieventobject.h"

class CmObject;
class MCommand;
class MDataNode;
class MEvent;

// Makes the generic edit commands through which the interface changes an event when it is given
// a command target. The command unit installs one at start-up; each answers a new command with
// one reference, or null. Without a factory, changes for a collecting target answer
// kResultFailed and change nothing.
class IEventCommandFactory {
public:
    virtual ~IEventCommandFactory() = default;
    virtual MCommand* makeRenameCommand(MEvent* event, MDataNode* node, const char16* name) = 0;
    virtual MCommand* makeMuteCommand(MEvent* event, MDataNode* node, bool on) = 0;
    virtual MCommand* makePriorityCommand(MEvent* event, MDataNode* node, int32 priority) = 0;
    virtual MCommand* makeVerticalCommand(MEvent* event, MDataNode* node, int32 vertical) = 0;
    // To the local position, keeping priority and vertical position.
    virtual MCommand* makeMoveInsideCommand(MEvent* event, MDataNode* node, double position, int32 priority,
                                            int32 vertical) = 0;
    // A size command whose mask holds only the length (offset false) or only the offset.
    virtual MCommand* makeSizeCommand(MEvent* event, MDataNode* node, double value, bool offset) = 0;
    // direct: the command is executed at once, outside the undo history.
    virtual MCommand* makeColorCommand(MEvent* event, MDataNode* node, int32 color, bool direct) = 0;
};

// Installs (null removes) the factory; the caller keeps it alive while installed.
void setEventCommandFactory(IEventCommandFactory* factory);
IEventCommandFactory* getEventCommandFactory();

class MEventObject : public IEventObject {
public:
    explicit MEventObject(MEvent& event) : event(event) {}
    MEventObject(const MEventObject&) = delete;
    MEventObject& operator=(const MEventObject&) = delete;

    MEvent& getEvent() const { return event; }

    // The event's queryInterface, addRef and release.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    bool isKind(const char8* kind) override;
    int32 getPendingChanges() override;
    IEventObject* duplicate(int32 mode) override;
    tresult setAttribute(const char8* name, const FTaggedValue& value, bool persistent) override;
    tresult getAttribute(const char8* name, FTaggedValue& out) override;
    bool hasAttribute(const char8* name) override;
    tresult removeAttribute(const char8* name) override;
    const char16* getName() override;
    tresult setName(FUnknown* context, const char16* name, FUnknown* target) override;
    bool isSelected() override;
    tresult setSelected(FUnknown* context, bool on) override;
    bool isMuted() override;
    tresult setMuted(FUnknown* context, bool on, FUnknown* target) override;
    int32 getPriority() override;
    tresult setPriority(FUnknown* context, int32 priority, FUnknown* target) override;
    int32 getVertical() override;
    tresult setVertical(FUnknown* context, int32 vertical, FUnknown* target) override;
    double getStart(FUnknown* context) override;
    tresult setStart(FUnknown* context, double seconds, FUnknown* target) override;
    double getLength(FUnknown* context) override;
    tresult setLength(FUnknown* context, double seconds, FUnknown* target) override;
    double getEnd(FUnknown* context) override;
    tresult setEnd(FUnknown* context, double seconds, FUnknown* target) override;
    double getOffset(FUnknown* context) override;
    tresult setOffset(FUnknown* context, double seconds, FUnknown* target) override;
    IEventIterator* newChildAccessor() override;
    IEventObject* getParentEvent() override;
    tresult getColor(FUnknown* context, int32* out) override;
    tresult setColor(FUnknown* context, int32 color, FUnknown* target) override;
    bool getState(int32 kind) override;

private:
    MEvent& event;
};

// The event behind an interface pointer (an event's own interface part, or any pointer whose
// `CmObject` is an event), without a reference; null otherwise.
MEvent* eventOfInterface(FUnknown* pointer);
