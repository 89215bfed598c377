// The range visitors: small objects that apply one of the edit handler's range operations to
// every track of a project. Each is a track-walk visitor (mtrackwalk.h): for every track of the
// walk it makes a child context for the track and calls the operation on the track's handler.
//
// `visit` answers, as walk codes: kStopLevel (2) for an entry that is not a track; kDescend (0)
// for a track that excludes itself from range edits or that the filter rejects; kSkipChildren (3)
// for an edit-locked track; otherwise, after the operation ran, kStop (1) when its answer equals
// the expected answer and kSkipChildren (3) when not. The expected answer is the test mode: in
// test mode the first track that would change stops the walk (`getLastAnswer` is then true);
// outside it every track is edited.
//
// The builder and the filter are not owned. Main thread only.
#pragma once

#include "sequencer/model/project/mtrackwalk.h"

class FObject;
class MCommandBuilder;
class MRoot;
class TTimeDomain;

class MRangeVisitor : public MTrackVisitor {
public:
    MRangeVisitor(MCommandBuilder* builder, double start, double length, bool expected, bool further = false,
                  FObject* extra = nullptr, MEventFilter* filter = nullptr);

    int32 visit(MEvent* event, MContext* context) override;
    // The operation on the handler of the track that is the object of child.
    virtual bool apply(MContext* child) = 0;
    // Whether the track keeps itself out of range edits: its own query
    // (`MTrackEvent::excludesFromRangeEdits`); false for other events.
    virtual bool excludesTrack(MEvent* track);

    MCommandBuilder* getBuilder() const { return builder; }
    double getStart() const { return start; }
    double getLength() const { return length; }
    bool getExpected() const { return expected; }
    bool getLastAnswer() const { return lastAnswer; }
    // Whether any visited track answered true.
    bool anyAnswer() const { return answered; }

protected:
    MCommandBuilder* builder;
    double start;
    double length;
    bool expected;
    bool lastAnswer = false;
    bool answered = false;
    // The operation's further switch (position-lock-only, keep-local, in musical units,
    // selected-only, by variant).
    bool further;
    // The object that travels with the operation (a bar range), not owned.
    FObject* extra;
    MEventFilter* filter;
};

// deleteRange (start, length, test mode = expected, positionLockOnly = further).
class MDeleteRangeVisitor : public MRangeVisitor {
public:
    using MRangeVisitor::MRangeVisitor;
    bool apply(MContext* child) override;
};

// cutTime (start, length, test mode = expected, keepLocal = further, extra).
class MCutTimeVisitor : public MRangeVisitor {
public:
    using MRangeVisitor::MRangeVisitor;
    bool apply(MContext* child) override;
};

// insertTime of the range [start, start + length) (test mode = expected, inMusicalUnits =
// further, extra).
class MInsertTimeVisitor : public MRangeVisitor {
public:
    using MRangeVisitor::MRangeVisitor;
    bool apply(MContext* child) override;
};

// splitRange (start, length, test mode = expected, selectedOnly = further).
class MSplitRangeVisitor : public MRangeVisitor {
public:
    using MRangeVisitor::MRangeVisitor;
    bool apply(MContext* child) override;
};

// changeTimeDomain of each track into the domain, placed by the context the walk hands over,
// into the builder's macro, with a fresh list of visited nodes per track. Not a test: every track
// is converted.
class MChangeDomainVisitor : public MRangeVisitor {
public:
    MChangeDomainVisitor(MCommandBuilder* builder, const TTimeDomain& domain, MEventFilter* filter = nullptr);
    ~MChangeDomainVisitor() override;
    int32 visit(MEvent* event, MContext* context) override;
    bool apply(MContext* child) override;

private:
    TTimeDomain* domain;
    // The context of the track being visited: the one that places it.
    MContext* placing = nullptr;
};

// Runs the visitor over every track of the root's track list, in walk order, through the root's
// context; with includeTimeTracks also over the root's tempo, signature and marker tracks (first).
// True when the walk did not stop (in test mode: nothing would change).
bool applyRangeVisitor(MRoot* root, MRangeVisitor& visitor, bool includeTimeTracks = false);
