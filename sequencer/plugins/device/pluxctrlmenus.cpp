// `PluxCtrlInternalEffect`'s menus and cells: the unit menu of "selectedUnit", the commands of
// "PluxFileMenu", the context menus a plug-in's editor asks its host for, the parameter under a
// point of the plug-in's view, and the parameters mapped onto the quick controls' cells. What a
// chosen entry or a changed value does is the command interpreter's (pluxctrlcommands.cpp).
// Main thread only.
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxprogramconverter.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxcontextmenu.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"

#include <algorithm>

namespace {

// The entry of a unit in the unit menu: a submenu holding the entries of its child units when it
// has any, else a plain entry; tagged with the unit id either way.
void addUnitEntry(UMenu& menu, PluxUnitNode& unit) {
    UMenu* submenu = nullptr;
    for (int32 i = 0; i < unit.countChildren(); ++i) {
        PluxUnitNode* child = PluxUnitNode::cast(unit.childAt(i));
        if (!child) continue;
        if (!submenu) submenu = new UMenu(String(unit.getTitle()));
        addUnitEntry(*submenu, *child);
    }
    if (submenu) {
        submenu->setTag(unit.getUnitId());
        menu.addItem(submenu);
    } else {
        menu.addItem(String(unit.getTitle()), unit.getUnitId(), nullptr);
    }
}

} // namespace

FUnknown* PluxCtrlInternalEffect::menusPartFor(const TUID& iid) {
    if (iid == IPluxParameterFinderHost::iid) return static_cast<IPluxParameterFinderHost*>(&menusPart);
    if (iid == IPluxContextMenuHost::iid) return static_cast<IPluxContextMenuHost*>(&menusPart);
    if (iid == IPluxContextMenuHostEx::iid) return static_cast<IPluxContextMenuHostEx*>(&menusPart);
    return nullptr;
}

UMenu* PluxCtrlInternalEffect::buildUnitMenu(PluxUnitNode* root) {
    if (!root) return nullptr;
    auto* menu = new UMenu;
    addUnitEntry(*menu, *root);
    return menu;
}

void PluxCtrlInternalEffect::fillFileMenu(UStringListValue* list, int32 modifiers) {
    if (!list) return;
    list->removeAll();
    list->append(kLoadPresetEntry);
    list->append(kSavePresetEntry);
    list->append(kSaveDefaultPresetEntry);
    if (getStateFlags() & kStateWrapped) {
        list->append(UMenuItem::kSeparatorTitle);
        list->append(kImportLegacyEntry);
        PluxLegacyProgramConverter converter(this);
        if (converter.countPrograms() > 1) list->append(kConvertProgramListEntry);
        if (converter.countXmlPresets() > 0) list->append(kConvertXmlPresetsEntry);
    }
    if ((modifiers & kLayoutCommandModifiers) == kLayoutCommandModifiers) {
        list->append(UMenuItem::kSeparatorTitle);
        list->append(kCreateSurfaceCommand);
        list->append(kLoadSurfaceCommand);
    }
}

IPluxContextMenu* PluxCtrlInternalEffect::createContextMenu(IPluxPlugView* view,
                                                            const Plux::ParamID* paramId) {
    FObject* window = view ? getEditorWindow() : nullptr;
    IEditorViews* views = getEditorViews();
    if (!window || !views) return nullptr;
    PluxContextMenu* menu = views->createContextMenu(this, window, view, paramId);
    return menu ? static_cast<IPluxContextMenu*>(menu) : nullptr;
}

IPluxContextMenuEx* PluxCtrlInternalEffect::createContextMenuEx(IPluxPlugView* view,
                                                                const Plux::ParamID* paramId) {
    IPluxContextMenu* menu = createContextMenu(view, paramId);
    if (!menu) return nullptr;
    IPluxContextMenuEx* extended = nullptr;
    if (menu->queryInterface(IPluxContextMenuEx::iid, reinterpret_cast<void**>(&extended)) != kResultOk)
        extended = nullptr;
    menu->release();
    return extended;
}

bool PluxCtrlInternalEffect::findParameterAt(IPluxPlugView* view, const UPoint& where, UValue*& value,
                                             String& title) {
    if (!view) return false;
    IPluxParameterFinder* finder = nullptr;
    if (view->queryInterface(IPluxParameterFinder::iid, reinterpret_cast<void**>(&finder)) != kResultOk ||
        !finder)
        return false;
    Plux::ParamID id = 0;
    const tresult answer = finder->findParameter(where.x, where.y, id);
    finder->release();
    if (answer != kResultOk) return false;
    PluxParamValue* found = findParameterNode(tagOfParameter(static_cast<int32>(id)));
    if (!found) return false;
    value = found;
    title = found->getTitle();
    return true;
}

bool PluxCtrlInternalEffect::assignQuickControls(IQuickControlCells* cells, PPort*, int32, bool) {
    if (!cells || !FNFileSystem::instance()) return false;
    // Layouts (from the plug-in or the layout files) have no representation yet: the cells
    // are generated from the parameter list.
    PluxUnitNode* root = getRootUnit();
    if (!root) return false;
    const int32 count = std::min(cells->countCells(), getParameterCount());
    for (int32 i = 0; i < count; ++i)
        if (PluxParamValue* parameter = getParameterAtFlatIndex(i)) cells->assignCell(i, parameter);
    return true;
}
