/*
 * Keeps one tool selection for all edit units of a window and answers the window's messages. The
 * units' tools are merged into one list, and toolIndex holds the selected position in it. An edit
 * of that value comes back through notify, which hands the tool to the units with setTool; a tool
 * passed to notify as sender has its option copied to the viewers' tools of the same class
 * instead. handleMessage answers some messages itself and routes the rest to the units. The tool
 * list holds plain pointers to tools the units provide, so it must be rebuilt before a unit is
 * released.
 */
#include "sequencer/ui/tools/window/geditcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstring>
#include <string>

CMOBJECT_REGISTER(GEditController, FController, 0)

namespace {

// One setting shared by all controllers of the process. The preference registered at the end gets
// its address, so it needs static lifetime.
bool popupToolbox = true;
FTranslatedString popupToolboxTitle = {GEditController::kPopupToolboxTitle, nullptr};

// The position of the first tool of the tool's class in the list; -1 when none.
int32 positionOfClass(const std::vector<GTool*>& tools, const GTool* tool) {
    // The tool is dereferenced for each entry compared, so it must not be null once the list has
    // entries.
    for (size_t i = 0; i < tools.size(); ++i)
        if (tools[i]->isA(tool->getClassName())) return int32(i);
    return -1;
}

// The number n of "Tool n" (1 to 10), 0 for any other name.
int32 toolNumberOf(const char8* name) {
    const size_t prefix = std::strlen(GEditController::kToolNumberPrefix);
    // The null test must come before strncmp, which may not be given a null pointer.
    if (!name || std::strncmp(name, GEditController::kToolNumberPrefix, prefix) != 0) return 0;
    const std::string digits(name + prefix);
    // At most two digits get through, so stoi can neither throw nor overflow. "Tool 10" leaves
    // "10" and gives 10; "Tool 07" fails on the leading zero and "Tool 123" on its length.
    if (digits.empty() || digits.size() > 2 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int32 number = std::stoi(digits);
    // Two digits still allow numbers up to 99, so "Tool 11" is parsed and turned into 0 here.
    return number >= 1 && number <= GEditController::kToolNumbers ? number : 0;
}

// The next option of the tool, round to the first, announced to the controller.
void cycleOption(GTool& tool, GEditController& controller) {
    const int32 count = tool.countOptions();
    // A tool without options is left alone and nothing is announced.
    if (count <= 0) return;
    const int32 next = tool.getOptionIndex() + 1;
    // With 3 options and index 2, next is 3 and wraps to 0. A single option is set to 0 again and
    // still announced.
    tool.setOptionByIndex(next >= count ? 0 : next);
    controller.notify(&tool, 1);
}

} // namespace

// Has no reference count of its own: addRef and release go to the controller, so a reference held
// on the context keeps the controller alive, and the controller's destructor deletes the context.
class GEditController::WindowContext final : public UWindow::IWindowContext {
public:
    explicit WindowContext(GEditController& owner) : owner(owner) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return owner.queryInterface(iid, obj); }
    uint32 addRef() override { return owner.addRef(); }
    uint32 release() override { return owner.release(); }
    FUnknown* getActionProcessor() override { return owner.getActionProcessor(); }

private:
    GEditController& owner;
};

// The context only stores the reference it is given, which matters because the controller is still
// under construction here.
GEditController::GEditController() : toolIndex(new UIntValue(0, 0)), context(new WindowContext(*this)) {
    // Makes this controller the receiver of the value's changes; notify recognises them by
    // comparing the sender with toolIndex.
    toolIndex->setController(this, kToolIndexTag, false);
    windowController.setWindowController(static_cast<FObject*>(this));
}

GEditController::~GEditController() {
    for (GEditUnitController* unit : units) {
        // Detached before the release, because a unit that someone else still references lives on
        // and must not keep a pointer to this controller.
        unit->setEditController(nullptr);
        unit->release();
    }
    units.clear();
    // The tools are not released: the list never took references to them.
    tools.clear();
    activeUnit = nullptr;
    if (actionProcessor) actionProcessor->release();
    // As with the units, the value is detached first in case another holder keeps it alive after
    // this release.
    toolIndex->setController(nullptr, 0, false);
    toolIndex->release();
    delete context;
}

tresult GEditController::queryInterface(const TUID& iid, void** obj) {
    if (iid == UWindow::IWindowContext::iid) {
        // Counts on the controller, since a later release through the context also ends up there.
        addRef();
        *obj = static_cast<UWindow::IWindowContext*>(context);
        return kResultOk;
    }
    return FController::queryInterface(iid, obj);
}

GEditController* GEditController::fromUnknown(FUnknown* unknown) {
    // The cast below is allowed only after the class name test; a controller of another class
    // gives null.
    FController* controller = FController::fromInterface(unknown);
    return controller && controller->isTypeOf("GEditController", true)
               ? static_cast<GEditController*>(controller)
               : nullptr;
}

// --- units ---------------------------------------------------------------------------------------

bool GEditController::addUnit(GEditUnitController* unit) {
    // On a false return no reference has been taken, so the caller still has to release its own.
    if (!unit || std::find(units.begin(), units.end(), unit) != units.end()) return false;
    units.push_back(unit);
    unit->setEditController(this);
    // The list must include the new unit before resetToolIndex derives the range from it.
    buildTools();
    if (units.size() == 1) setActiveUnit(unit);
    resetToolIndex();
    return true;
}

bool GEditController::removeUnit(GEditUnitController* unit) {
    const auto it = std::find(units.begin(), units.end(), unit);
    // After this return the caller's view of the unit is unchanged; past it, the reference taken
    // over in addUnit is given up.
    if (!unit || it == units.end()) return false;
    unit->setEditController(nullptr);
    units.erase(it);
    if (activeUnit == unit) {
        // Cleared first so that setActiveUnit does not call setActive(false) on the unit that is
        // leaving. The first remaining unit, if there is one, takes over.
        activeUnit = nullptr;
        if (!units.empty()) setActiveUnit(units.front());
    }
    // Before the unit goes: its tools may be the selected one.
    unitToolsChanged();
    // This may destroy the unit, so it comes last, when neither units, tools nor activeUnit refers
    // to it.
    unit->release();
    return true;
}

// The old unit is deactivated while activeUnit still names it, and the new one is activated once
// activeUnit names it, so a callback asking for the active unit sees the one concerned. Null is
// accepted and leaves no unit active.
bool GEditController::setActiveUnit(GEditUnitController* unit) {
    if (unit == activeUnit) return false;
    if (activeUnit) activeUnit->setActive(false);
    activeUnit = unit;
    if (unit) unit->setActive(true);
    return true;
}

GEditUnitController* GEditController::getUnitAt(int32 index) const {
    return index >= 0 && index < countUnits() ? units[size_t(index)] : nullptr;
}

void GEditController::activateUnits(bool active) {
    for (GEditUnitController* unit : units) unit->windowActivated(active);
}

void GEditController::beginEndManipulation(bool) {}

// --- the action processor ----------------------------------------------------------------------

void GEditController::setActionProcessor(GActionProcessorBase* processor) {
    // Passing the processor already held stays balanced: the old reference is released and the one
    // handed in takes its place.
    if (actionProcessor) actionProcessor->release();
    actionProcessor = processor;
}

GActionProcessorBase* GEditController::getActionProcessor() const {
    // The flag wins even over a processor that was set explicitly.
    if (flags & kNoActionProcessor) return nullptr;
    return actionProcessor ? actionProcessor : GActionProcessorBase::getDefaultProcessor();
}

// --- tools -------------------------------------------------------------------------------------

void GEditController::buildTools() {
    tools.clear();
    for (const GEditUnitController* unit : units)
        for (int32 i = 0; i < unit->countTools(); ++i) {
            GTool* tool = unit->getToolAt(i);
            // If the first unit has tools of classes A and B and the second of A and C, the list
            // becomes A, B, C at positions 0, 1, 2, with A being the first unit's instance.
            if (positionOfClass(tools, tool) < 0) tools.push_back(tool);
        }
}

void GEditController::unitToolsChanged() {
    // The selected tool is read in the list as it was: a unit on its way out still holds it. The
    // index is set, not edited, so the units keep their tools.
    GTool* selected = getCurrentTool();
    buildTools();
    // Searched by class and not by pointer, because the entry may now be another unit's instance.
    // If the first unit (A, B) leaves and the second (A, C) stays, a selected A is found again at
    // 0 through the second unit's tool.
    const int32 at = selected ? positionOfClass(tools, selected) : -1;
    // The range is set before the value so that the new position already lies within it. An empty
    // list gives a maximum of 0, not -1.
    toolIndex->setMax(std::max(0, int32(tools.size()) - 1));
    if (at >= 0) toolIndex->setValue(at);
}

// Without all, hidden tools are dropped, so a position in out is then not necessarily a valid tool
// index. The result tells about out, not about the full list.
bool GEditController::collectTools(std::vector<GTool*>& out, bool all) const {
    out.clear();
    for (GTool* tool : tools)
        if (all || !(tool->getFlags() & GTool::kHidden)) out.push_back(tool);
    return !out.empty();
}

// Looks at each unit on its own and not at the merged list: two units with one tool each answer
// false. Hidden tools count.
bool GEditController::hasSeveralTools() const {
    for (const GEditUnitController* unit : units)
        if (unit->countTools() > 1) return true;
    return false;
}

GTool* GEditController::getCurrentTool() const {
    const int32 index = toolIndex->getValue();
    // The check also covers the empty list, where resetToolIndex leaves the value at 0 although
    // there is no tool 0.
    return index >= 0 && index < int32(tools.size()) ? tools[size_t(index)] : nullptr;
}

// Does not touch toolIndex. To change the selection, edit the index value, and notify then calls
// this.
void GEditController::setTool(GTool* tool) {
    for (GEditUnitController* unit : units) unit->setTool(tool);
    updateToolCursor();
}

void GEditController::resetToolIndex() {
    toolIndex->setMax(std::max(0, int32(tools.size()) - 1));
    toolIndex->setValue(0);
}

void GEditController::selectToolIndex(int32 index) {
    // The edit leads through notify to setTool. The index is passed on unchecked; notify ignores a
    // value that lies outside the list.
    if (toolIndex->getValue() != index) toolIndex->getPlug()->setValueEdited(index);
}

void GEditController::selectToolOfClass(const char8* className) {
    int32 index = 0;
    for (size_t i = 0; i < tools.size(); ++i)
        if (className && tools[i]->isA(className)) {
            index = int32(i);
            break;
        }
    selectToolIndex(index);
}

int32 GEditController::getCurrentOptionIndex() const {
    const GTool* tool = getCurrentTool();
    return tool ? tool->getOptionIndex() : 0;
}

void GEditController::setCurrentOptionIndex(int32 index) {
    GTool* tool = getCurrentTool();
    if (!tool || tool->getOptionIndex() == index) return;
    // Changes only the listed instance; the notify call below carries the option to the instances
    // the viewers use.
    tool->setOptionByIndex(index);
    notify(tool, 1);
}

void GEditController::notify(CmObject* sender, int32 message) {
    if (sender && sender == toolIndex) {
        // Other messages of the index value end here and do not reach the base class.
        if (message != UValue::kChanged || tools.empty()) return;
        const int32 index = toolIndex->getValue();
        if (index >= 0 && index < int32(tools.size())) setTool(tools[size_t(index)]);
        return;
    }
    // Reached by tools passed in as sender. The message number is not examined, so any
    // notification from a tool synchronises the options.
    if (sender && sender->isTypeOf("GTool", true)) {
        const auto* changed = static_cast<GTool*>(sender);
        for (GEditUnitController* unit : units)
            for (int32 i = 0; i < unit->countViewers(); ++i) {
                GTool* own = unit->getViewerAt(i) ? unit->getViewerAt(i)->getTool() : nullptr;
                // Skips the sender itself, tools of other classes and tools that already have the
                // option, so only real differences are written.
                if (own && own != changed && own->isA(changed->getClassName()) &&
                    own->getOption() != changed->getOption())
                    own->setOption(changed->getOption());
            }
        updateToolCursor();
        return;
    }
    FController::notify(sender, message);
}

bool GEditController::interpretToolCommand(GAction* action, bool canInterpret) {
    if (!action || tools.empty()) return false;
    GTool* current = nullptr;
    // The current tool is what the first unit having one reports, not the index value. It may be
    // an instance that is not in the list, which is why its position is looked up by class.
    for (GEditUnitController* unit : units)
        if ((current = unit->getCurrentTool())) break;
    if (!current) return false;
    const int32 n = positionOfClass(tools, current);
    if (n < 0) return false;
    const int32 last = int32(tools.size()) - 1;
    const std::string name = action->getName().text8();
    int32 k = -1;
    if (name == kNextTool) {
        if (canInterpret) return true;
        // Steps through the full list, hidden tools included. With 4 tools last is 3, so "Next
        // Tool" at 3 gives 0 and "Previous Tool" at 0 gives 3.
        k = n + 1 > last ? 0 : n + 1;
    } else if (name == kPreviousTool) {
        if (canInterpret) return true;
        k = n - 1 < 0 ? last : n - 1;
    } else if (const int32 number = toolNumberOf(name.c_str())) {
        // Positions count from 0: "Tool 3" yields number 3 and k = 2.
        k = number - 1;
    } else {
        // The loop ends at the first match because k is then no longer negative; tools without a
        // command name cannot be chosen this way.
        for (size_t i = 0; i < tools.size() && k < 0; ++i) {
            const char8* command = tools[i]->getCommandName();
            if (command && name == command) k = int32(i);
        }
        // With false, handleMessage goes on and offers the action to the units.
        if (k < 0) return false;
    }
    // A mere query has to leave here, before an option or the selection is changed.
    if (canInterpret) return true;
    // Choosing the current tool again steps its options. With a single tool "Next Tool" wraps from
    // 0 to 0 and so does the same.
    if (k == n)
        cycleOption(*tools[size_t(n)], *this);
    else
        toolIndex->getPlug()->setValueEdited(k);
    return true;
}

bool GEditController::storeToolConfiguration(FAttributes& attributes) {
    if (tools.empty()) return false;
    for (GTool* tool : tools)
        if (const char8* command = tool->getCommandName()) attributes.setInt(command, tool->getOptionIndex());
    // Stored as a position, so it names the same tool later only if the units provide the same
    // list again. The options are stored by command name and do not depend on the order.
    attributes.setInt(kSelectedToolIndex, toolIndex->getValue());
    return true;
}

bool GEditController::restoreToolConfiguration(FAttributes& attributes) {
    // The numbers are read at full width so that a forged one does not wrap into range.
    int64 stored = 0;
    if (tools.empty() || !attributes.getInt(kSelectedToolIndex, stored)) return false;
    // 4294967297 cut to 32 bits would be 1 and look valid; as a 64-bit number it exceeds the
    // maximum and selects 0.
    if (stored > toolIndex->getMax() || stored < 0) stored = 0;
    if (toolIndex->getValue() != stored) toolIndex->getPlug()->setValueEdited(int32(stored));
    for (GTool* tool : tools) {
        const char8* command = tool->getCommandName();
        int64 option = 0;
        if (!command || !attributes.getInt(command, option)) continue;
        // Unlike the selected index, an option out of range is not replaced by 0: the tool keeps
        // the one it has.
        if (option < 0 || option >= tool->countOptions()) continue;
        if (option != tool->getOptionIndex()) {
            tool->setOptionByIndex(int32(option));
            notify(tool, 1);
        }
    }
    return true;
}

void GEditController::updateToolCursor() {
    for (GEditUnitController* unit : units) {
        UView* frame = unit->getFrame();
        // The type test precedes the cast below, and a unit without a frame or with another kind
        // of view is passed over.
        if (!frame || !frame->isTypeOf("GEditFrame", true)) continue;
        GViewer* viewer = static_cast<GEditFrame*>(frame)->findViewerUnderMouse();
        if (!viewer) continue;
        UPoint where;
        viewer->getMousePosition(where);
        if (GTool* tool = viewer->getTool()) {
            if (UDesktop* desktop = UDesktop::instance()) desktop->setCursor(tool->getCursor(where), viewer);
            if (tool->isTypeOf("GSelectTool", true)) tool->setCursorMode(0);
        }
        // Replays a mouse move at the present position, so the hover feedback fits the new tool
        // before the mouse really moves. The return then stops the search at the first viewer
        // found.
        viewer->onMouseMove(where);
        return;
    }
}

int32 GEditController::getToolMenuItems(UMenu& menu) {
    // Hidden tools count here but get no entry: with one visible and one hidden tool the menu
    // receives a single item and the result is 1.
    if (tools.size() < 2) return 0;
    int32 added = 0;
    for (GTool* tool : tools) {
        if (tool->getFlags() & GTool::kHidden) continue;
        UMenuItem* item =
            menu.insertCommandItem(GTool::kToolCategory, tool->getCommandName(), tool->getTitle());
        if (!item) continue;
        item->setIconImage(tool->getIcon());
        ++added;
    }
    return added;
}

// --- messages ----------------------------------------------------------------------------------

int32 GEditController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(WindowMessage::kSized)) {
        CmObject* window = message->getObject(WindowMessage::kWindowAttribute);
        CmObject* old = message->getObject(WindowMessage::kOldSizeAttribute);
        // If an attribute is absent or of another type, only the hook is skipped; the window
        // controller still gets the message.
        if (window && window->isTypeOf("UWindow", true) && old && old->isTypeOf("URect", true)) {
            URect client;
            static_cast<UWindow*>(window)->getClientSize(client);
            windowSized(*static_cast<URect*>(old), client);
        }
        windowController.handleMessage(message);
        return 1;
    }
    // The window controller is asked first in this condition, so it also sees the size start and
    // size end messages that are answered with 1 regardless of its result.
    if (windowController.handleMessage(message) == 1 || message->isMessage(WindowMessage::kSizeStart) ||
        message->isMessage(WindowMessage::kSizeEnd))
        return 1;
    if (message->isMessage(kContextMenuMessage)) {
        // Refuses the menu that showContextMenu requests further down while a right click is being
        // handled.
        if (handlingRightClick) return kContextMenuCancel;
        CmObject* carried = message->getObject(kContextMenuKey);
        if (!(flags & kNoCommandItems) && carried && carried->isTypeOf("UMenu", true)) {
            auto* menu = static_cast<UMenu*>(carried);
            // The item count is taken before anything is added, so the separator appears only in a
            // menu that already had entries. A missing window attribute becomes a null window.
            addCommandItems(*menu, menu->countItems() > 0,
                            dynamic_cast<UWindow*>(message->getObject(kContextWindowKey)));
        }
        // The unit sees the menu with the command items already in it. Any answer other than a
        // cancel, or having no active unit, completes the menu.
        if (activeUnit && activeUnit->handleMessage(message) == kContextMenuCancel) return kContextMenuCancel;
        return kContextMenuComplete;
    }
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    const bool canInterpret = message->isMessage(GAction::kCanInterpretMessage);
    GAction* action = nullptr;
    if (interpret || canInterpret) {
        CmObject* carried = message->getObject(GAction::kActionAttribute);
        // An attribute of another type leaves action null, and the message then goes on to the
        // units.
        action = carried && carried->isTypeOf("GAction", true) ? static_cast<GAction*>(carried) : nullptr;
        if (action && action->getCategory() == GTool::kToolCategory) {
            if (std::strcmp(action->getName().text8(), kPopupTools) == 0) {
                // The query is answered with 1 as well, but only the real command opens the popup.
                if (interpret) openToolPopup(false);
                return 1;
            }
            if (interpretToolCommand(action, canInterpret)) return 1;
        }
    } else if (message->isMessage(WindowMessage::kRightMouseClick)) {
        UController* ui = UController::instance();
        const bool noKeys = !ui || ui->getModifiers() == 0;
        CmObject* carried = message->getObject(WindowMessage::kMouseViewAttribute);
        // With the preference on, a click with a modifier held makes noKeys false, the comparison
        // fails and the message goes on to the units. Without a UController the click counts as
        // one without keys.
        if (hasSeveralTools() && noKeys == isPopupToolbox()) {
            handlingRightClick = true;
            UView* under =
                carried && carried->isTypeOf("UView", true) ? static_cast<UView*>(carried) : nullptr;
            if (!under || !showContextMenu(under, true)) openToolPopup(true);
            // Must be reached after the popup attempt: while the flag is set, each context menu
            // request to this controller is cancelled.
            handlingRightClick = false;
            return 1;
        }
    } else if (message->isMessage(kSelectToolMessage)) {
        selectToolIndex(int32(message->getInt(kIndexAttribute)));
        return 1;
    } else if (message->isMessage(USeparatorView::kBeginManipulationMessage) ||
               message->isMessage(USeparatorView::kEndManipulationMessage)) {
        beginEndManipulation(message->isMessage(USeparatorView::kBeginManipulationMessage));
        // A unit's handler could add or remove units, which would invalidate an iteration over
        // units itself; the copy keeps its own sequence.
        const std::vector<GEditUnitController*> told = units;
        for (GEditUnitController* unit : told) unit->handleMessage(message);
        return 1;
    } else if (message->isMessage(WindowMessage::kBeforeOpen)) {
        const std::vector<GEditUnitController*> told = units;
        for (GEditUnitController* unit : told) unit->handleMessage(message);
        return 1;
    } else if (message->isMessage(WindowMessage::kOnActivate)) {
        activateUnits(message->getInt(WindowMessage::kStateAttribute) != 0);
        return 1;
    } else if (message->isMessage(WindowMessage::kCloseRequest)) {
        for (GEditUnitController* unit : units)
            if (!unit->canClose()) return -1;
        return 1;
    } else if (message->isMessage(WindowMessage::kWindowized)) {
        CmObject* carried = message->getObject(WindowMessage::kWindowAttribute);
        if (carried && carried->isTypeOf("UWindow", true)) {
            auto* window = static_cast<UWindow*>(carried);
            String title;
            // A name the window already has is kept; the settings key below is taken in either
            // case.
            if (window->getName().isEmpty() && getTitle(title)) window->setName(title.text16());
            takeWindowKey(*window);
        }
        return 1;
    }
    const int32 result = routeToEach(message, activeUnit, units);
    if (result == 2 && interpret && action && !action->getHistoryEntry() && action->getState() != 1)
        if (GActionProcessorBase* processor = getActionProcessor()) processor->perform(action);
    return result;
}

bool GEditController::storeAttributes(FAttributes& attributes) {
    for (GEditUnitController* unit : units) attributes.storeObjectToSubList(kControllerList, unit, false);
    return true;
}

bool GEditController::restoreAttributes(FAttributes& attributes) {
    // States are matched to units by order, not by name: the first stored entry goes to the first
    // unit. The same units must therefore have been added in the same order as when storing.
    for (GEditUnitController* unit : units) attributes.restoreNextFromSubList(kControllerList, unit);
    // Reading moved the position in the sub-list forward; rewinding lets a later reader start at
    // the first entry again.
    attributes.rewindLists();
    return true;
}

// --- the controller interface ------------------------------------------------------------------

UValue* GEditController::findValue(const char8* name) {
    if (UValue* value = windowController.findValue(name)) return value;
    for (GEditUnitController* unit : units)
        if (UValue* value = unit->findValue(name)) return value;
    // Asked last, so a value of the same name in the window controller or a unit takes precedence.
    if (name && std::strcmp(name, kToolValueName) == 0) return toolIndex;
    return nullptr;
}

UView* GEditController::createView(const char8* name, UIViewElement* element) {
    // Here the controller's own name comes first, so a unit cannot supply a tool group of its own.
    // Without an element the group is built over an empty rectangle.
    if (name && std::strcmp(name, kToolGroupName) == 0)
        return buildToolGroup(element ? URect(element->getSizeRect()) : URect());
    for (GEditUnitController* unit : units)
        if (UView* view = unit->createView(name, element)) return view;
    return nullptr;
}

UView* GEditController::onViewCreated(UView* view, UIViewElement* element) {
    const std::vector<GEditUnitController*> asked = units;
    for (GEditUnitController* unit : asked)
        if (UView* answer = unit->onViewCreated(view, element); answer != view) return answer;
    return view;
}

void GEditController::onViewBuilt(UView* view, UIViewElement* element) {
    const std::vector<GEditUnitController*> told = units;
    for (GEditUnitController* unit : told) unit->onViewBuilt(view, element);
}

FUnknown* GEditController::getObject(const char8* name) {
    for (GEditUnitController* unit : units)
        if (FUnknown* object = unit->getObject(name)) return object;
    return FController::getObject(name);
}

bool GEditController::checkCondition(const char8* name) {
    for (GEditUnitController* unit : units)
        if (unit->checkCondition(name)) return true;
    return false;
}

// --- the window --------------------------------------------------------------------------------

UView* GEditController::getToolbar() {
    return units.size() == 1 && activeUnit ? activeUnit->getToolbar() : nullptr;
}

UView* GEditController::createUnitView(const URect& rect) {
    if (units.size() != 1 || !activeUnit) return nullptr;
    UView* view = activeUnit->createView(rect);
    if (!view) return nullptr;
    view->setAttach(UView::kAttachAll);
    // updateToolCursor looks for viewers through the unit's frame, so without this step the cursor
    // would not follow in this view.
    activeUnit->setFrame(view);
    return view;
}

bool GEditController::getSizeLimits(URect& rect) {
    FRect& limits = rect.rect;
    int32 height = 0;
    int32 width = 0;
    // The height comes first in this call, while the limits keep the width in left and the height
    // in top.
    if (activeUnit && activeUnit->getMinimumSize(height, width)) {
        limits.top = height;
        limits.left = width;
    } else {
        // The window's own height less the margin: measured from the screen's top, a window
        // placed low on the screen would get a minimum larger than itself.
        limits.top = std::max(0, limits.getHeight() - kMinimumHeightMargin);
        limits.left = kDefaultMinimumWidth;
    }
    URect screen;
    if (UDesktop* desktop = UDesktop::instance()) desktop->getScreenRect(screen);
    // On a screen of 1920 x 1080 the maximum becomes 2880 x 1620.
    limits.right = int32(kMaximumScreenFactor * screen.rect.getWidth());
    limits.bottom = int32(kMaximumScreenFactor * screen.rect.getHeight());
    return true;
}

void GEditController::windowSized(const URect&, const URect&) {}

bool GEditController::getTitle(String& out) {
    return activeUnit && activeUnit->getTitle(out);
}

bool GEditController::getWindowKey(String& out, int32& index) {
    return activeUnit && activeUnit->getWindowKey(out, index);
}

bool GEditController::getWindowTitle(String& out) {
    return activeUnit && activeUnit->getWindowTitle(out);
}

void GEditController::updateWindowTitle() {
    String title;
    UWindow* window = getWindow();
    if (!window || !getTitle(title)) return;
    // A window whose controller is of another class gives null here, so its name is left alone
    // unless the flag is set.
    if (!(flags & kAlwaysUpdateTitle) && fromUnknown(window->getController()) != this) return;
    if (window->getName() != title) window->setName(title.text16());
}

UWindow* GEditController::getWindow() const {
    // The first unit that knows its window decides; the desktop search only helps while no unit
    // has one.
    for (GEditUnitController* unit : units)
        if (UWindow* window = unit->getWindow()) return window;
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->findWindowByController(const_cast<GEditController*>(this)) : nullptr;
}

FDefaults* GEditController::getSettingsGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return nullptr;
    String key;
    int32 index = 0;
    // getWindowKey is virtual, so an override may decline; the active unit is then asked directly.
    // An empty key counts as no key, even with an index.
    if (getWindowKey(key, index) || (activeUnit && activeUnit->getWindowKey(key, index)))
        return key.isEmpty() ? nullptr : pool->getDefaults(key.text8(), index, true);
    return nullptr;
}

// --- the preference ----------------------------------------------------------------------------

void GEditController::registerPopupToolboxPreference() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    const char16* title = FTranslatedString::get(popupToolboxTitle);
    // The lookup uses the same translated title the preference is created with, so a second call
    // finds the first one's entry and returns.
    if (!manager || manager->findPreference(GPreferencePath(kToolsPage).add(title))) return;
    // The preference is bound to the variable itself, which is what isPopupToolbox reads at each
    // right click.
    auto* preference = new GPrefBoolValue(title, &popupToolbox);
    preference->setSettingsKey(kEditorSection, kPopupToolboxKey);
    manager->addPreference(preference, GPreferencePath(kToolsPage), kPopupToolboxKey);
}

void GEditController::setPopupToolbox(bool on) {
    // Changes only the variable; nothing is written to the settings here.
    popupToolbox = on;
}

bool GEditController::isPopupToolbox() {
    return popupToolbox;
}
