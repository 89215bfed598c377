#include "sequencer/ui/presets/window/presetmenupopup.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"

CmObject* popupPresetMenu(UView* view, FPresetList* list) {
    if (!list) return nullptr;
    UMenu* menu = buildPresetMenuBreadthFirst(list, -1, nullptr, nullptr, false);
    UPoint at(0, 0);
    if (view) view->clientToScreen(at);
    int32 tag = -1;
    UMenuItem* chosen = nullptr;
    // The chosen entry is handed out, not selected: its tag is the preset's flat index.
    menu->popup(at, -1, &tag, UMenu::kNoDefaultTag, &chosen, view);
    // A sub-menu's own entry or a separator names no preset.
    const bool picked =
        chosen && !chosen->getSubMenu() && !(chosen->getTitle() == String(UMenuItem::kSeparatorTitle));
    menu->release();
    if (!picked) return nullptr;

    // A value over the list resolves the flat index (it holds the list while it does).
    UPresetListValue resolver(nullptr, list, 0);
    FPresetList* owner = nullptr;
    int32 presetIndex = -1;
    if (!resolver.locate(tag, owner, presetIndex)) return nullptr;
    CmObject* object = owner->getPresetObject(presetIndex);
    // A pool list lends its object; the caller gets a reference of its own either way.
    if (object && owner->getStorageKind() != FPresetList::kFolder) object->addRef();
    return object;
}
