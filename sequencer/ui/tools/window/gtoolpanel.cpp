/*
 * Builds a floating grid of switches for a tool's options and carries the choice both ways between
 * grid and tool. `buildGrid` gives each option a value tagged with its index, and a switch turned
 * on comes back through `notify`, which sets the tool's option and then tells the controller. In
 * the other direction `toolActivated` moves the radio group's value. Tool and controller are plain
 * pointers, so `toolGone` must clear them before the tool disappears.
 */
#include "sequencer/ui/tools/window/gtoolpanel.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/buttons/uiconswitch.h"
#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/controls/buttons/uswitchbase.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"

CMOBJECT_REGISTER(GToolPanel, UPanel, 0)

GToolPanel::GToolPanel() = default;

// The rectangle is only a starting value; `buildGrid` fits the panel to its content.
GToolPanel::GToolPanel(GTool* tool, CmObject* controller)
    : UPanel(URect(FRect(100, 100, 20, 20)), kPanelStyle, tool ? tool->getTitle() : nullptr), tool(tool),
      controller(controller) {
    if (UDesktop* desktop = UDesktop::instance())
        if (UWindow* document = desktop->findWindowOfType(0)) document->addChildWindow(this);
    // During construction this class's `buildGrid` runs, even if a derived class overrides it.
    buildGrid();
}

GToolPanel::~GToolPanel() {
    values.removeAllValues();
}

GToolPanel* GToolPanel::openFor(GTool* tool, CmObject* controller) {
    if (!tool || tool->getPanel() || tool->countOptions() == 0) return nullptr;
    auto* panel = new GToolPanel(tool, controller);
    // An open window holds itself: the creation reference goes to the window system.
    if (!panel->open()) {
        panel->release();
        return nullptr;
    }
    // Set only after the window has opened, so the tool never points at a panel that was released
    // above.
    tool->setPanel(panel);
    return panel;
}

void GToolPanel::gridShape(int32 options, int32& rows, int32& columns) {
    // Both divisions round up, which evens out the rows: 7 options give 2 rows of at most 4
    // columns, not 6 and 1. No options give 1 row and 0 columns.
    rows = options <= kOptionsPerRow ? 1 : (options + kOptionsPerRow - 1) / kOptionsPerRow;
    columns = options <= 0 ? 0 : (options + rows - 1) / rows;
}

UScheme* GToolPanel::getScheme() const {
    if (UScheme* look = UScheme::getApplicationScheme()) return look;
    return UPanel::getScheme();
}

void GToolPanel::rebuild() {
    values.removeAllValues();
    buildGrid();
}

void GToolPanel::buildGrid() {
    if (group) {
        removeSubView(group);
        group->release();
        group = nullptr;
    }
    // The panel's subview: the view tree keeps the reference.
    group = new URadioGroup(URect(), nullptr, nullptr, 0, -1);
    // Without a tool the grid holds no option switches, only the invisible one.
    const int32 count = tool ? tool->countOptions() : 0;
    int32 rows = 0;
    int32 columns = 0;
    gridShape(count, rows, columns);
    UBitmap* background = GTool::skinBitmap(kSwitchBitmap);
    int32 cellWidth = kDefaultCellSize;
    int32 cellHeight = kDefaultCellSize;
    if (background && background->getWidth() > 0) {
        cellWidth = background->getWidth();
        cellHeight = background->getHeight() / 4;
    }
    int32 column = 0;
    int32 row = 0;
    for (int32 j = 0; j < count; ++j) {
        const URect cell(
            FRect(column * cellWidth, row * cellHeight, (column + 1) * cellWidth, (row + 1) * cellHeight));
        UValue* value = values.addBoolValue(this, kOptionTagBase + j, nullptr);
        if (value && j == tool->getOptionIndex()) value->setValue(1);
        GToolOption* option = tool->getOptionAt(j);
        auto* button = new UIconSwitch(cell, background, option ? option->getIcon() : nullptr, nullptr,
                                       kSwitchStyle, value);
        if (!group->addSubView(button)) button->release();
        column = (column + 1) % (columns > 0 ? columns : 1);
        if (column == 0) ++row;
    }
    // Group and panel are fitted before the invisible switch is added; its position at 10000,
    // 10000 would otherwise count as content and stretch both.
    group->sizeToContent(0, 0);
    if (!addSubView(group)) {
        group->release();
        group = nullptr;
        return;
    }
    sizeToContent(0, 0);
    // The switch that is on while no option is shown as chosen.
    UValue* none = values.addBoolValue(nullptr, kOptionTagBase + count, nullptr);
    // Its value has no controller, so turning it on does not reach `notify`. Being added last, it
    // sits at the group's highest index: with 4 options the switches are 0 to 3 and this one is 4.
    auto* invisible = new USwitchBase(URect(FRect(10000, 10000, 10001, 10001)), none, nullptr, 0);
    if (!group->addSubView(invisible)) invisible->release();
}

void GToolPanel::notify(CmObject* sender, int32 message) {
    if (!sender || !sender->isTypeOf("UValue") || !tool) {
        UPanel::notify(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    // A radio change turns one switch off and another on; only the one going on counts, so a
    // choice is handled once.
    if (value->getValue() == 0) return;
    const int32 index = value->getTag() - kOptionTagBase;
    if (index < 0 || index >= tool->countOptions()) return;
    GToolOption* option = tool->getOptionAt(index);
    // `setOption` moves this panel's radio value, which can lead back here. The comparison ends
    // that circle, since the tag is already the tool's by then.
    if (option->getTag() != tool->getOption()) tool->setOption(option->getTag());
    if (controller) controller->notify(tool, 1);
}

void GToolPanel::toolGone() {
    // Cleared before closing, so a message that arrives during the close finds no tool and goes to
    // the base class.
    tool = nullptr;
    controller = nullptr;
    if (isWindowOpen()) close();
}

void GToolPanel::toolActivated(bool on) {
    if (!tool) return;
    UValue* choice = group ? group->getValue() : nullptr;
    if (!choice || !choice->isTypeOf("UIntValue")) return;
    // The maximum is the index of the invisible switch, which leaves the visible ones off.
    choice->setValue(on ? tool->getOptionIndex() : choice->getMax());
}
