#include "sequencer/ui/presets/window/uorganizepresetsdialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/core/idialogs.h"

#include <vector>

CMOBJECT_REGISTER(UOrganizePresetsDialog, UModalDialog, 0)

namespace {

TRANSLATED(kOrganizeTitle, "Organize Presets");
TRANSLATED(kOrganizeListTitle, "Presets");
TRANSLATED(kOrganizeRenameNameTitle, "Type In Preset Name");
TRANSLATED(kOrganizeRenamePrompt, "Name");

// The English texts of the two buttons (the dialog's buttons translate their titles).
constexpr const char16* kOrganizeDeleteText = u"Delete";
constexpr const char16* kOrganizeRenameText = u"Rename";

} // namespace

UOrganizePresetsDialog::UOrganizePresetsDialog() = default;

UOrganizePresetsDialog::UOrganizePresetsDialog(FPresetList* list, const char16* title)
    : UModalDialog(URect(FRect(0, 0, 180, 250)), kDialogFlags,
                   title ? title : FTranslatedString::get(kOrganizeTitle)),
      list(list) {
    // A folder list that nobody has read yet is read first: its copy would list nothing, and
    // taking such a copy over on OK would make the list read its folder again on top of it.
    if (list && list->getStorageKind() == FPresetList::kFolder)
        static_cast<FFilePresetList*>(list)->scanFolder();
    workingCopy = list ? static_cast<FPresetList*>(list->clone()) : nullptr;
    UScheme* scheme = getScheme();
    const int32 a = scheme ? scheme->getMetric(UScheme::kMargin) : 0;
    const int32 b = scheme ? scheme->getMetric(UScheme::kButtonHeight) : 0;
    const int32 e = scheme ? scheme->getMetric(UScheme::kButtonWidth) : 0;
    const int32 width = 180;
    const int32 height = 250;

    listBox = new UStringList(URect(FRect(a, a, width - a, height - 4 * a - 2 * b)), kListStyle, 0,
                              FTranslatedString::get(kOrganizeListTitle));
    if (workingCopy)
        for (int32 i = 0; i < workingCopy->countPresets(false); ++i) {
            const char16* name = workingCopy->getPresetName(i);
            listBox->addString(name ? name : u"");
        }
    listBox->setAttach(0xF00);
    addSubView(listBox);

    struct Button {
        int32 tag;
        const char16* title;
        FRect rect;
    };
    const Button buttons[] = {
        {kDeleteTag, kOrganizeDeleteText,
         FRect(width - e - a, height - 2 * b - 3 * a, width - a, height - b - 3 * a)},
        {kRenameTag, kOrganizeRenameText,
         FRect(width - 2 * e - 2 * a, height - 2 * b - 3 * a, width - e - 2 * a, height - b - 3 * a)},
    };
    for (const Button& button : buttons) {
        addButton(URect(button.rect), button.tag, button.title);
        if (UControl* control = findControlByTag(this, button.tag)) control->setAttach(0x400);
    }
    addStandardButtons(kOkButtonTag, kCancelButtonTag);
}

UOrganizePresetsDialog::UOrganizePresetsDialog(const UOrganizePresetsDialog& other)
    : UModalDialog(other), list(other.list), workingCopy(other.workingCopy) {
    if (workingCopy) workingCopy->addRef();
}

UOrganizePresetsDialog::~UOrganizePresetsDialog() {
    if (workingCopy) workingCopy->release();
}

void UOrganizePresetsDialog::renameSelected() {
    if (!listBox || !workingCopy) return;
    const int32 row = listBox->getFirstSelectedRow();
    if (row < 0) return;
    IDialogs* dialogs = IDialogs::instance();
    String name;
    if (!dialogs || !dialogs->inputText(FTranslatedString::get(kOrganizeRenameNameTitle),
                                        FTranslatedString::get(kOrganizeRenamePrompt),
                                        listBox->getString(row).text16(), name))
        return;
    if (!workingCopy->renamePreset(row, name.text16())) return;
    // The row shows the name the preset got: a folder list names it after its file, whose name
    // may differ from the typed one (characters a file name cannot hold).
    const char16* renamed = workingCopy->getPresetName(row);
    listBox->setString(row, renamed ? renamed : name.text16());
}

void UOrganizePresetsDialog::deleteSelected() {
    if (!listBox || !workingCopy) return;
    // The selection is read first: removing a row clears the list's selection.
    std::vector<int32> selected;
    for (int32 row = 0; row < listBox->getRowCount(); ++row)
        if (listBox->isRowSelected(row)) selected.push_back(row);
    // From the bottom up, so that the rows still to be removed keep their positions.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        if (workingCopy->removePreset(*row)) listBox->removeString(*row);
}

void UOrganizePresetsDialog::notify(CmObject* sender, int32 message) {
    UValue* value = message == UValue::kChanged ? UValue::cast(sender) : nullptr;
    if (!value || value->getValue() == 0) return UModalDialog::notify(sender, message);
    switch (value->getTag()) {
    case kOkButtonTag:
        if (list && workingCopy) list->assign(*workingCopy);
        endDialog(kOkButtonTag);
        return;
    case kCancelButtonTag:
        endDialog(kCancelButtonTag);
        return;
    case kRenameTag:
        renameSelected();
        return;
    case kDeleteTag:
        deleteSelected();
        return;
    default:
        return UModalDialog::notify(sender, message);
    }
}
