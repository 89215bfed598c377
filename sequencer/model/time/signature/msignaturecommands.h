// `MTimeSignatureCommand`, the undoable change of one time signature: it gives a signature event
// of the signature track a new numerator and denominator (and, when asked, new sub-numerators and
// signature flags). Doing and undoing are the same exchange: after each run the command holds the
// numbers it replaced, so the next run puts them back.
//
// The command keeps plain pointers to the event and its node (the undo history keeps the track
// alive while the command lives). It changes the event under the node's write accessor (the
// project write lock) and tells the node, whose map readers see the new bar lengths once the
// accessor closes. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

class MSignatureTrackNode;
class MTimeSignatureEvent;

class MTimeSignatureCommand : public MCommand {
public:
    CMOBJECT_CLASS(MTimeSignatureCommand, MCommand)

    // The four further numbers of a signature: sub-numerators 1 to 3 and the signature flags.
    struct Extras {
        int16 values[4] = {0, 0, 0, 0};
    };

    // An empty command (made by the class registry): it changes nothing and fails.
    MTimeSignatureCommand() = default;
    // Applies numerator/denominator to the event; extras, when given, are kept only when they
    // differ from the event's current four numbers.
    MTimeSignatureCommand(MTimeSignatureEvent* event, MSignatureTrackNode* node, int16 numerator,
                          int16 denominator, const Extras* extras = nullptr);
    MTimeSignatureCommand(const MTimeSignatureCommand& other);
    MTimeSignatureCommand& operator=(const MTimeSignatureCommand&) = delete;
    ~MTimeSignatureCommand() override;

    CmObject* clone() const override { return new MTimeSignatureCommand(*this); }

    // The exchange; false (nothing changed) without event or node or when the node gives no
    // write accessor.
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    bool redoIt() override { return doIt(); }
    // The node and the event.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    // True for another signature command of the same event in the same node.
    bool merge(IActionTarget* other) override;

    MTimeSignatureEvent* getEvent() const { return event; }
    MSignatureTrackNode* getNode() const { return node; }
    // The numbers the next run applies.
    int16 getNumerator() const { return numerator; }
    int16 getDenominator() const { return denominator; }
    const Extras* getExtras() const { return extras; }

private:
    int16 numerator = 4;
    int16 denominator = 4;
    Extras* extras = nullptr;
    MSignatureTrackNode* node = nullptr;
    MTimeSignatureEvent* event = nullptr;
};

// The command behind any interface pointer (null allowed), else null; no reference added.
MTimeSignatureCommand* castToMTimeSignatureCommand(FUnknown* unknown);
