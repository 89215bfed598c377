// Two collectors that turn a sequence of commands into one undoable step.
//
// `MCommandBuilder` is a short-lived edit transaction, usually a local object of the code that
// carries out one user edit: it collects commands into a macro and finishes once, performing the
// macro as one action with a title, recording it, executing it without history, or putting it
// into an action the caller sends. Commands added with `addPending` run after all the others.
// A builder destroyed unfinished performs nothing.
//
// Its virtual operations are the vocabulary in which edits of events and tracks are expressed:
// each appends the matching commands to the macro and, while the shuffle flag is set, the
// commands that close and open gaps so that the events that follow an edited event move along
// (events with `MEvent::kNoShuffle` never shuffle). Times are the contexts' local units unless
// named seconds. Nothing changes in the model until the builder is finished, except where an
// operation says so.
//
// `MCommandTarget` receives commands from code that does not know whether its changes should be
// undoable. Its mode decides: 0 collect, 1 execute at once and collect what ran, 2 execute at
// once and drop. `commit` hands the collected macro to the project's history.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmArray;
class CmContainer;
class GAction;
class MCommand;
class MContext;
class MDataNode;
class MEvent;
class MMacroCommand;
class MRoot;
class MSplitCommand;

class MCommandBuilder {
public:
    // Adds a reference to a given macro.
    explicit MCommandBuilder(MRoot* document, MMacroCommand* macro = nullptr, bool shuffle = false);
    // Appends commands still pending to the macro, then releases the macro (unperformed), the
    // pending macro and the extra-object list.
    virtual ~MCommandBuilder();
    MCommandBuilder(const MCommandBuilder&) = delete;
    MCommandBuilder& operator=(const MCommandBuilder&) = delete;

    // An insert track command for a list that is a "MTrackList" (else nothing); uniqueName gives
    // the track a name no other track of its class has on the first execution.
    virtual void insertTrack(MEvent* track, MDataNode* trackList, int32 index, bool uniqueName);
    // Removes a track of a project that allows it (a track that asks to stay loses only its
    // content); the removed content leaves its virtual groups, and a group left with one member
    // is dissolved.
    virtual void removeTrack(MEvent* track);
    // Inserts the event into the context's node, taking over the caller's reference; newPriority gives it the
    // node's next top priority now. Shuffling, the event lands next to its nearest neighbour and the events
    // after it move along. With "Part Name to Track" a part landing on a track takes the track's name.
    virtual void insertEvent(MEvent* event, MContext* context, bool newPriority);
    // Removes the event (false when it may not move: lockOverride tests only the position lock,
    // single tests nothing). A virtual group member leaves with all its movable partners and the
    // group is dissolved, unless lockOverride or single is set: then it leaves the group alone.
    virtual bool removeEvent(MEvent* event, MContext* context, bool lockOverride, bool single);
    // Insert and remove commands that neither own nor activate the event (group nodes).
    virtual void addInsertCommand(MEvent* event, MDataNode* node);
    virtual void addRemoveCommand(MEvent* event, MDataNode* node);
    // Moves the event from the source context's node into the target's at newStart (target local
    // units), with priority + priorityOffset; nothing for a position-locked event or a shared
    // part whose two domains differ.
    virtual void moveEventToContext(MEvent* event, MContext* source, MContext* target, double newStart,
                                    int32 priorityOffset);
    // Moves the event inside its node; newVertical -1 keeps the vertical position.
    virtual void moveEvent(MEvent* event, MContext* context, double newStart, int32 priorityOffset,
                           int32 newVertical);
    // Size and move commands of the edges; shuffling, a pending shuffle of the following events.
    // referenceStart (project seconds, may be null) is handed to the size command.
    virtual void sizeStart(MEvent* event, MContext* context, double newStart);
    virtual void sizeEnd(MEvent* event, MContext* context, double newEnd,
                         const double* referenceStart = nullptr);
    virtual void moveStart(MEvent* event, MContext* context, double newStart);
    virtual void moveEnd(MEvent* event, MContext* context, double newEnd);
    // A split of the event at seconds, null (nothing added) under the full edit lock or closer
    // than kSplitMargin to an edge. No reference is added to the answer.
    virtual MSplitCommand* splitEvent(MEvent* event, MContext* context, double seconds);
    // A further cut of such a split, kept in ascending order.
    virtual bool addSplitPosition(MSplitCommand* split, double seconds);

    // A list of events (a container of `MEvent`s) moved into another context, one after the
    // other from newStart, making room there; false for a list with a position-locked event or
    // one that never shuffles. snap: land next to the nearest event.
    bool moveEventsToContext(CmContainer* events, MContext* source, MContext* target, double newStart,
                             bool snap);
    // The same within one context; an unchanged start only shifts the vertical positions.
    bool moveEvents(CmContainer* events, MContext* context, double newStart, bool snap, int32 verticalOffset);
    // Appends to list the members of the event's virtual group (the event too) that the macro does
    // not change already; nothing without document or group.
    void collectGroupPartners(MEvent* event, CmContainer* list);
    // Whether the macro changes the node.
    bool changesNode(MDataNode* node);
    // Where a moved or inserted list of events lands in shuffle mode: next to the event of the
    // context's node nearest to position (0 without one). keepAfter: the listed events' own
    // lengths are not taken off; skipListed: the listed events are not candidates.
    double computeShufflePosition(double position, MContext* context, CmContainer* events, bool keepAfter,
                                  bool skipListed);

    // A split closer than this (seconds) to an edge of the event is not made.
    static constexpr double kSplitMargin = 0.0001;

    MRoot* getDocument() const { return document; }
    bool isShuffling() const { return shuffle; }
    void setShuffling(bool on) { shuffle = on; }

    // Take over the caller's reference; false for null.
    bool add(MCommand* command);
    bool addPending(MCommand* command);
    // The macro, made empty when there is none; no reference added.
    MMacroCommand* getMacro();
    // The pending macro, made only when asked; no reference added.
    MMacroCommand* getPending(bool create);
    bool isEmpty() const;

    // Perform the macro as one action (through `MCommand::perform`, a given action, or only put
    // into the action); true when a macro with commands was handed on, whatever the processor
    // answered. The builder then holds no macro.
    bool commit(const char16* title = nullptr);
    bool commitAction(GAction* action, const char16* title);
    bool prepareAction(GAction* action, const char16* title);
    // Runs the macro directly, without history; the builder keeps it. Always true.
    bool execute();

    // Objects callers attach to the transaction (not held).
    bool addExtraObject(CmObject* object);
    int32 countExtraObjects() const;
    CmObject* getExtraObject(int32 index) const;

protected:
    // Appends a pending macro with commands to the macro and drops the pending one.
    void flushPending();
    // The event's length in the context's local units, asked of the context object's handler.
    double shuffleLength(MEvent* event, MContext* context);
    // A shuffle move of the events after event in node by delta (reference excluded).
    void addGapCommand(MDataNode* node, MEvent* event, double delta);

    MRoot* document = nullptr;
    MMacroCommand* macro = nullptr;
    MMacroCommand* pending = nullptr;
    CmArray* extraObjects = nullptr;
    bool shuffle = false;
};

class MCommandTarget : public CmObject {
public:
    enum Mode : int32 { kCollect = 0, kExecuteAndCollect = 1, kExecuteOnly = 2 };

    MCommandTarget() = default;
    MCommandTarget(const MCommandTarget&) = delete;
    MCommandTarget& operator=(const MCommandTarget&) = delete;
    ~MCommandTarget() override;

    CmObject* clone() const override { return nullptr; }

    // Takes over the caller's reference. Mode 0 collects; mode 1 executes and collects the
    // command when it ran (a failed one is released: it changed nothing and must not be undone
    // later); mode 2 executes and releases. In any other mode the command is released unrun.
    void submit(MCommand* command);
    // The macro, started as submit does when asked; no reference added.
    MMacroCommand* getMacro(bool create);

    int32 getMode() const { return mode; }
    int32 getMacroMode() const { return macroMode; }
    // While a macro is open only mode 2 or the macro's mode are taken; another answers
    // 0x80070057 and changes nothing. 0 on success.
    int32 setMode(int32 newMode);

    // Nothing without a macro. Mode 0 performs the macro with the title, mode 1 records it as
    // done, mode 2 neither; then the macro is released. document: an interface of the root or null.
    void commit(FUnknown* document, const char16* title);

private:
    void startMacro();

    int32 mode = kCollect;
    int32 macroMode = kCollect;
    MMacroCommand* macro = nullptr;
};
