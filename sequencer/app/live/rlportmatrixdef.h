// `RLPortMatrixDef`: the port table of the port settings. Row r shows the system audio input
// (capture) port r on the left and the output (playback) port r on the right, each with its
// number among the used ports of its side, its name and a "Use" check box; a port counts as used
// while it has at least one connection. A click on "Use" switches the port on or off through the
// audio port handler, for every selected row of that side in the same state too; in stereo mode
// an output click only moves the stereo pair. The busses are then rebuilt with realtime
// processing suspended. While the audio device records, the click changes nothing.
//
// The definition listens to the port registry from construction to destruction: a change of the
// set of system audio ports posts one "UpdatePortLists" to it (at most one queued), any other
// change of such a port redraws the view.
//
// Lives with its matrix view. Main thread only.
#pragma once

#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"

#include <vector>

class FMessage;
class PPort;
class UColumnList;

class RLPortMatrixDef : public UMatrixDef, public IPortRegistryListener {
public:
    FOBJECT_TYPE(RLPortMatrixDef, UMatrixDef)

    // The columns of the table.
    enum Column : int32 {
        kInputNumber = 0,
        kInputName = 1,
        kInputUse = 2,
        kSpacer = 3,
        kOutputNumber = 4,
        kOutputName = 5,
        kOutputUse = 6,
        kColumnCount = 7
    };
    static constexpr const char8* kUpdatePortListsMessage = "UpdatePortLists";
    // Skin colours that fill the name cells when the skin defines them.
    static constexpr const char8* kInputPortColor = "inputPortColor";
    static constexpr const char8* kOutputPortColor = "outputPortColor";
    // The alpha of a name cell's colour in a selected row.
    static constexpr uint16 kSelectedAlpha = 0x6666;
    static constexpr int32 kCheckBoxSize = 13;

    // The table's column list (one reference for the caller).
    static UColumnList* makeColumns();

    RLPortMatrixDef();
    // A copy shows the same ports and listens by itself.
    RLPortMatrixDef(const RLPortMatrixDef& other);
    RLPortMatrixDef& operator=(const RLPortMatrixDef&) = delete;
    // Stops listening, cancels its queued messages, releases the ports.
    ~RLPortMatrixDef() override;

    CmObject* clone() const override { return new RLPortMatrixDef(*this); }

    // "UpdatePortLists": the lists are read again and the view redrawn; 1.
    int32 handleMessage(FMessage* message) override;

    // --- UMatrixDef ---
    // A view fills the lists at once; unbinding cancels a queued list update, which would
    // otherwise keep the definition past its view.
    void setMatrixView(UMatrixView* view) override;
    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    // The "#" columns (the number among the used ports of that side, none for an unused port) and
    // the name columns; false for a row without a port on that side and for the other columns.
    bool getCellText(int32 column, int32 row, String& out) override;
    // Only the "Use" columns; handled before the selection changes, so the selected rows stay.
    bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) override;
    // The selection colour is the standard palette colour 6.
    void updateColors() override;

    // --- IPortRegistryListener ---
    void portChanged(IPort* port, int32 code) override;

    // Reads the system audio ports again (all of them, switched off or not) and gives the view
    // the row count.
    void updatePortLists();
    int32 countRows() const;
    int32 countInputs() const { return static_cast<int32>(inputs.size()); }
    int32 countOutputs() const { return static_cast<int32>(outputs.size()); }
    // The port of that side in the row; null when the side has none there. No reference added.
    PPort* getInputPort(int32 row) const;
    PPort* getOutputPort(int32 row) const;
    // The port shown in that column's side of the row (columns 0-2 inputs, 4-6 outputs).
    PPort* getPortAt(int32 column, int32 row) const;
    // 1-based number among the used ports of the column's side above and in the row; 0 when the
    // port there is not used or missing.
    int32 getPortNumber(int32 column, int32 row) const;
    // The colour that fills a name cell: the skin's colour of the column's side, with the
    // selected alpha when the row is selected. False when the skin has none (the cell stays
    // unfilled) or for another column.
    bool getNameCellColor(int32 column, int32 row, UColor& out) const;

    static bool isUsed(PPort* port);

private:
    // The port switch of a click on "Use" (the handler refusing during a take is checked first).
    void switchPort(UMatrixView* view, bool output, int32 row);
    void clearLists();
    void listen(bool on);

    std::vector<PPort*> inputs;
    std::vector<PPort*> outputs;
    bool listening = false;
};
