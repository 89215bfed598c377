// `GToolPanel`: the small floating palette of one tool's options, opened from the option menu
// ("Open as Palette"): a grid of icon switches, at most six in a row, one on for the current
// option. Turning a switch on makes its option the tool's and tells the controller (an edit
// controller, or whoever asked for the palette). While the tool is not current no switch is on
// (an invisible last switch of the group holds the choice).
//
// A child window of the desktop's first document window; the tool knows it while it is open and
// forgets it when the panel goes (its change message 2). The panel holds neither the tool nor the
// controller. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/window/windows/uwindow.h"

class GTool;
class URadioGroup;

class GToolPanel : public UPanel {
public:
    CMOBJECT_CLASS(GToolPanel, UPanel)

    static constexpr uint32 kPanelStyle = 0x40020D0;
    // The option switches' value tags are this plus the option's index.
    static constexpr int32 kOptionTagBase = 1000;
    static constexpr int32 kOptionsPerRow = 6;
    // The switches' background (four frames stacked) and the cell without it.
    static constexpr const char8* kSwitchBitmap = "bmToolbarSwitchM";
    static constexpr int32 kDefaultCellSize = 30;
    static constexpr uint32 kSwitchStyle = 0x102;

    GToolPanel();
    // Builds the grid of tool's options; controller is told about option changes (may be null).
    GToolPanel(GTool* tool, CmObject* controller);
    GToolPanel(const GToolPanel&) = delete;
    GToolPanel& operator=(const GToolPanel&) = delete;
    ~GToolPanel() override;

    CmObject* clone() const override { return new GToolPanel(tool, controller); }

    // A new panel for the tool, opened (it holds itself while open), and known to the tool as its
    // palette; null when the tool
    // has a palette already, no options, or the panel could not open.
    static GToolPanel* openFor(GTool* tool, CmObject* controller);
    // The rows and columns of a grid of that many options.
    static void gridShape(int32 options, int32& rows, int32& columns);

    // The application's main scheme (UScheme::getApplicationScheme) rather than the parent
    // window's; the panel's own without one.
    UScheme* getScheme() const override;
    // A switch turned on: its option becomes the tool's.
    void notify(CmObject* sender, int32 message) override;

    // Empties the values and builds the grid again.
    virtual void rebuild();
    // on: the current option's switch is on; off: none is.
    virtual void toolActivated(bool on);
    virtual void buildGrid();

    // Its tool goes away: the panel forgets the tool and whom it told of changes (they go with the
    // tool's editor), so that a switch turned on later reaches neither; an open panel closes.
    void toolGone();

    GTool* getTool() const { return tool; }
    URadioGroup* getGroup() const { return group; }
    UValueContainer& getValues() { return values; }

private:
    UValueContainer values;
    GTool* tool = nullptr;
    CmObject* controller = nullptr;
    URadioGroup* group = nullptr;
};
