// `MSplitCommand`: cuts an event into pieces at given positions and replaces the event by its
// pieces (a replace command that leaves the node's UpdateContent flag as it was). The virtual
// group of a split member is replaced by one new group per interval between the positions; every
// piece joins the group whose interval it overlaps most.
//
// A split of a virtual-group member at one position outside the member still replaces the member
// by a copy of itself, so that the copy moves into the new group that covers its time. Main
// thread only.
#pragma once

#include "sequencer/model/edit/commands/mreplacecommand.h"

class MContext;

class MSplitCommand : public MReplaceCommand {
public:
    CMOBJECT_CLASS(MSplitCommand, MReplaceCommand)

    // An empty command; it refuses to execute.
    MSplitCommand();
    // Splits event (held by the context's data node) at position (project seconds); the context
    // is copied.
    MSplitCommand(MEvent* event, MContext* context, double position);
    // The pieces are given (the callers' references; second may be null): no context, no
    // positions.
    MSplitCommand(MDataNode* node, MEvent* oldEvent, MEvent* first, MEvent* second);
    MSplitCommand(const MSplitCommand& other);
    // Releases the context, then what the replace command holds.
    ~MSplitCommand() override;

    CmObject* clone() const override { return new MSplitCommand(*this); }

    // A further position; the list stays ascending and a position already present is not added.
    void addSplitPosition(double position);
    const std::vector<double>* getSplitPositions() const override { return &splitPositions; }
    MContext* getContext() const { return context; }

    // The first execution with a context makes the pieces, then the replace runs. A split that
    // cannot be made answers false, releases the pieces made so far and gives up ownership.
    bool doIt() override;

protected:
    // Through the context when there is one (`secondsToLocal`, which takes off the context's
    // origin): event starts are local to the node, so for a node inside a part the intervals are
    // measured the same way as the pieces they hold.
    double secondsToNodeUnits(double seconds) const override;

private:
    // Cuts the old event at every position into newEvents; false when it cannot be done.
    bool makePieces();

    MContext* context = nullptr;
    std::vector<double> splitPositions;
};

MSplitCommand* castToMSplitCommand(FUnknown* unknown);
