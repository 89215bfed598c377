#include "sequencer/ui/presets/window/upresetoptionmenu.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

CMOBJECT_REGISTER(UPresetOptionMenu, UOptionMenu, 0)

namespace {

// The style of the in-place edit.
constexpr uint32 kRenameEditStyle = 32;

} // namespace

UPresetOptionMenu::UPresetOptionMenu() = default;

UPresetOptionMenu::UPresetOptionMenu(const URect& size, uint32 style, UValue* value)
    : UOptionMenu(size, style, value, u"", 0) {}

UPresetOptionMenu::UPresetOptionMenu(const UPresetOptionMenu& other) : UOptionMenu(other) {}

UPresetOptionMenu::~UPresetOptionMenu() {
    if (renameEdit) {
        renameEdit->removeDependent(this);
        renameEdit->release();
    }
}

UPresetListValue* UPresetOptionMenu::getPresetValue() const {
    UValue* value = const_cast<UPresetOptionMenu*>(this)->getValue();
    return value && value->isTypeOf("UPresetListValue") ? static_cast<UPresetListValue*>(value) : nullptr;
}

bool UPresetOptionMenu::beginRename() {
    UPresetListValue* value = getPresetValue();
    if (renameEdit || !value || !value->canModifyCurrentPreset()) return false;
    String name;
    value->getCurrentPresetName(name);
    renameEdit = new UTextEdit(URect(FRect(0, 0, getClientWidth(), getClientHeight())), kRenameEditStyle,
                               name.text16(), nullptr);
    renameEdit->setFont(getFont());
    renameEdit->addDependent(this);
    renameEdit->addRef();
    if (!addSubView(renameEdit)) renameEdit->release();
    renameEdit->takeFocus();
    return true;
}

void UPresetOptionMenu::endRename() {
    UTextEdit* edit = renameEdit;
    renameEdit = nullptr;
    String text;
    edit->UTextDisplay::getText(text);
    edit->removeDependent(this);
    if (removeSubView(edit)) edit->release();
    edit->release();
    if (UPresetListValue* value = getPresetValue()) value->renameCurrentPreset(text.text16());
    invalidate();
}

bool UPresetOptionMenu::onMouseDown(const UPoint& where) {
    UPresetListValue* value = getPresetValue();
    if (!value) return UOptionMenu::onMouseDown(where);
    const bool inside =
        where.x >= 0 && where.y >= 0 && where.x < getClientWidth() && where.y < getClientHeight();
    UController* ui = UController::instance();
    const bool alt = ui && (ui->getModifiers() & UController::kAlt) != 0;
    if (inside && alt && beginRename()) return true;
    FPresetList* list = value->getList();
    if (list && list->countSubLists() > 0) {
        UMenu* menu = value->buildPresetMenu();
        UPoint at(0, 0);
        clientToScreen(at);
        // No entry pre-selected; the chosen entry tells the value through "MenuSelect".
        menu->popup(at, -1, nullptr, UMenu::kNoDefaultTag, nullptr, this);
        menu->release();
        return true;
    }
    return UOptionMenu::onMouseDown(where);
}

void UPresetOptionMenu::notify(CmObject* sender, int32 message) {
    if (renameEdit && sender == renameEdit) {
        UDesktop* desktop = UDesktop::instance();
        const bool stillEditing =
            renameEdit->isEditing() || (desktop && desktop->getEditingView() == renameEdit);
        if (!stillEditing && getPresetValue()) endRename();
        return;
    }
    UOptionMenu::notify(sender, message);
}
