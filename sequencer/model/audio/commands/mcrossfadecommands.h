// The crossfade commands of audio events, on the frame of `MAudioEditCommand`
// (maudioeditcommand.h). Two overlapping events are crossfaded when the left one's fade-out and
// the right one's fade-in meet over the overlap and the left one's following partner ("CFNt") is
// the right one.
//
// - `MCrossfadeCommand` (a macro) makes a crossfade: it first takes apart the links either event
//   has with a third one, gives fades without a curve the crossfade preset's curves and the
//   overlap as length, optionally makes the crossfade symmetric, and then links the two. When the
//   link cannot be made after the sub-commands ran (no write access), the sub-commands are undone
//   before the run fails, so a refused link changes nothing.
// - `MCrossfadeCurveCommand` (a macro) sets the left event's fade-out curve and its partner's
//   fade-in curve.
// - `MCrossfadeSymmetricCommand` swaps whether the crossfade follows the overlap.
// - `MCrossFadeLinkCommand` moves the event's following-partner link to another event (or
//   removes it); `MCrossFadePassCommand` hands the link of one event over to another. On their
//   first run they give the new event the fade length of the one it replaces (the link command
//   the fade-in, the pass command the fade-out); the fade they changed is kept and put back by
//   undo, and the changed one is set again by redo, so undo restores the event as it was.
// - `MCrossFadeRemoveCommand` takes a crossfade apart, optionally resetting both fades (an
//   equal-power curve is taken off and kept, both lengths become 0); undo relinks and gives back
//   the lengths and the same curve objects.
//
// The two macros merge as macros do (sub-command by sub-command), the crossfade only with one of
// the same two events; the single commands never merge. Registered by class name with version 0:
// `MCrossfadeCommand` with parent `MMacroCommand`, the others with parent `MCommand` (the curve macro's type
// test still answers for `MMacroCommand`). Main thread only.
#pragma once

#include "sequencer/model/audio/commands/maudioeditcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"

class MContext;
class MFade;
class MInterpolator;

class MCrossfadeCommand : public MMacroCommand {
public:
    CMOBJECT_CLASS(MCrossfadeCommand, MMacroCommand)

    MCrossfadeCommand() = default;
    // Crossfades left into right in the context's node; the sub-commands are built at once.
    MCrossfadeCommand(MAudioEvent* left, MAudioEvent* right, MContext* context, bool makeSymmetric);
    MCrossfadeCommand(const MCrossfadeCommand& other) = default;
    CmObject* clone() const override { return new MCrossfadeCommand(*this); }

    bool doIt() override;
    bool undoIt() override;
    bool redoIt() override;
    // The node, then the two events.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    // The macro's rule, for a crossfade of the same two events in the same node only: the link
    // is not a sub-command, so two crossfades without sub-commands would otherwise merge
    // whatever events they link, and undo would leave the newer link in place.
    bool merge(IActionTarget* other) override;
    void unmerge(IActionTarget* other) override;

    MAudioEvent* getLeft() const { return left; }
    MAudioEvent* getRight() const { return right; }
    MDataNode* getNode() const { return node; }

private:
    bool link();

    MAudioEvent* left = nullptr;
    MAudioEvent* right = nullptr;
    MDataNode* node = nullptr;
};

class MCrossfadeCurveCommand : public MMacroCommand {
public:
    CMOBJECT_CLASS(MCrossfadeCurveCommand, MMacroCommand)

    MCrossfadeCurveCommand() = default;
    // A fade-out curve command on left, then a fade-in curve command on left's following partner
    // (at construction); both curves are adopted.
    MCrossfadeCurveCommand(MAudioEvent* left, MDataNode* node, MInterpolator* fadeOutCurve,
                           MInterpolator* fadeInCurve);
    MCrossfadeCurveCommand(const MCrossfadeCurveCommand& other) = default;
    CmObject* clone() const override { return new MCrossfadeCurveCommand(*this); }
};

class MCrossfadeSymmetricCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MCrossfadeSymmetricCommand, MCommand)

    MCrossfadeSymmetricCommand() = default;
    MCrossfadeSymmetricCommand(MAudioEvent* event, MDataNode* node, bool symmetric)
        : MAudioEditCommand(event, node), symmetric(symmetric) {}
    MCrossfadeSymmetricCommand(const MCrossfadeSymmetricCommand&) = default;
    CmObject* clone() const override { return new MCrossfadeSymmetricCommand(*this); }

    bool doIt() override;
    bool getSymmetric() const { return symmetric; }

private:
    bool symmetric = false;
};

// What the link and pass commands keep of the event whose fade length they set on their first
// run: the fade as it was while the changed one is in the event, and the changed one while the
// old one is back.
class MCrossfadeLengthKeeper {
public:
    MCrossfadeLengthKeeper() = default;
    MCrossfadeLengthKeeper(const MCrossfadeLengthKeeper& other);
    MCrossfadeLengthKeeper& operator=(const MCrossfadeLengthKeeper&) = delete;
    ~MCrossfadeLengthKeeper();

    // The first run: keeps the event's fade of that edge and gives the event a copy (a new fade
    // when it has none) of the given length.
    void give(MAudioEvent* event, bool outEdge, double length);
    // Every later run: the kept fade and the event's exchange places.
    void exchange();
    MAudioEvent* getEvent() const { return event; }

private:
    MAudioEvent* event = nullptr;
    bool outEdge = false;
    // Owned, or null (the event had no fade of that edge).
    MFade* kept = nullptr;
};

class MCrossFadeLinkCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MCrossFadeLinkCommand, MCommand)

    MCrossFadeLinkCommand() = default;
    // Links event to partner as its following partner; a null partner unlinks event.
    MCrossFadeLinkCommand(MAudioEvent* event, MAudioEvent* partner, MDataNode* node)
        : MAudioEditCommand(event, node), partner(partner) {}
    MCrossFadeLinkCommand(const MCrossFadeLinkCommand&) = default;
    CmObject* clone() const override { return new MCrossFadeLinkCommand(*this); }

    bool doIt() override;
    // The event, its following partner now (when present) and the stored partner (when present).
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    MAudioEvent* getPartner() const { return partner; }

private:
    MAudioEvent* partner = nullptr;
    MCrossfadeLengthKeeper lengths;
};

class MCrossFadePassCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MCrossFadePassCommand, MCommand)

    MCrossFadePassCommand() = default;
    // Hands from's following partner over to to.
    MCrossFadePassCommand(MAudioEvent* from, MAudioEvent* to, MDataNode* node)
        : MAudioEditCommand(from, node), to(to) {}
    MCrossFadePassCommand(const MCrossFadePassCommand&) = default;
    CmObject* clone() const override { return new MCrossFadePassCommand(*this); }

    bool doIt() override;
    // Both events.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    // Exchanged by every run.
    MAudioEvent* getFrom() const { return getAudioEvent(); }
    MAudioEvent* getTo() const { return to; }

private:
    MAudioEvent* to = nullptr;
    MCrossfadeLengthKeeper lengths;
};

class MCrossFadeRemoveCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MCrossFadeRemoveCommand, MCommand)

    MCrossFadeRemoveCommand() = default;
    // Takes apart the crossfade of left with its following partner (at construction).
    MCrossFadeRemoveCommand(MAudioEvent* left, MDataNode* node, bool resetFades);
    MCrossFadeRemoveCommand(const MCrossFadeRemoveCommand& other);
    ~MCrossFadeRemoveCommand() override;
    CmObject* clone() const override { return new MCrossFadeRemoveCommand(*this); }

    bool doIt() override;
    bool undoIt() override;
    bool redoIt() override { return doIt(); }
    // Both events.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MAudioEvent* getRight() const { return right; }
    double getSavedFadeInLength() const { return savedFadeInLength; }
    double getSavedFadeOutLength() const { return savedFadeOutLength; }
    MInterpolator* getSavedFadeOutCurve() const { return savedFadeOutCurve; }
    MInterpolator* getSavedFadeInCurve() const { return savedFadeInCurve; }

private:
    MAudioEvent* right = nullptr;
    double savedFadeInLength = 0.0;
    double savedFadeOutLength = 0.0;
    MInterpolator* savedFadeOutCurve = nullptr;
    MInterpolator* savedFadeInCurve = nullptr;
    bool resetFades = false;
};
