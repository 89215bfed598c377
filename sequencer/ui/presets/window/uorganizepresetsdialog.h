// `UOrganizePresetsDialog`: the modal dialog that renames and deletes the presets of one list on
// a working copy (a clone of the list made when the dialog is built). OK hands the working copy
// to the list (`assign`); Cancel leaves a pool list as it was. A folder list's working copy
// works on the same folder, so its renames and deletions act on the preset files at once, also
// when the dialog is then cancelled. Read-only presets are neither renamed nor deleted. Renaming
// checks no clash with another preset's name.
//
// The dialog owns the working copy; the list is borrowed and must outlive the dialog. Main
// thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class FPresetList;
class UStringList;

class UOrganizePresetsDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(UOrganizePresetsDialog, UModalDialog)

    // The buttons' tags.
    enum ButtonTag : int32 {
        kOkButtonTag = 96547,
        kCancelButtonTag = 96548,
        kRenameTag = 96549,
        kDeleteTag = 96550
    };
    // The window flags and the list view's style.
    static constexpr uint32 kDialogFlags = 8192;
    static constexpr uint64 kListStyle = 0x200012;

    UOrganizePresetsDialog();
    // A null title is "Organize Presets".
    explicit UOrganizePresetsDialog(FPresetList* list, const char16* title = nullptr);
    // The same list and working copy, each with a reference of the copy's own where it holds one.
    UOrganizePresetsDialog(const UOrganizePresetsDialog& other);
    ~UOrganizePresetsDialog() override;

    CmObject* clone() const override { return new UOrganizePresetsDialog(*this); }

    // OK, Cancel, "Rename" and "Delete"; other values as the modal dialog.
    void notify(CmObject* sender, int32 message) override;

    FPresetList* getWorkingCopy() const { return workingCopy; }
    UStringList* getListBox() const { return listBox; }

    // The first selected row gets a name asked for ("Type In Preset Name", "Name").
    void renameSelected();
    // Every selected row from the last to the first; a read-only preset stays listed.
    void deleteSelected();

private:
    FPresetList* list = nullptr;        // borrowed
    FPresetList* workingCopy = nullptr; // owned
    UStringList* listBox = nullptr;     // owned by the view tree
};
