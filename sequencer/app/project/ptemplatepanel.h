// Project templates: the template folders, the default template ("default"), the list of
// templates a new project can start from (`PTemplateList`) and the "New Project" dialog that
// chooses one (`POpenTemplatePanel`).
//
// A template is a file of the application's document file type directly in a template folder
// (subfolders are not searched). The folders, in the order they are read:
//   program folder + "Project Templates", program folder + "templates",
//   user settings folder + "Project Templates", common folder + "Project Templates",
//   user settings folder + "templates".
// The user settings folders count only when the user settings folder is not the program folder;
// the letter case of the two "templates" folders is taken from the disk.
//
// The list's rows: row 0 "Empty" (no template), row n the template n - 1 by its name without
// extension. The list and the panel keep their logic here; the product's dialog views show
// them. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

#include <vector>

class CmLinkedList;
class FFileType;
class FNPath;

class PTemplateFolders {
public:
    // The folders above that exist, in their order (copies).
    static std::vector<FNPath> getExistingFolders();
    // "default" of the document file type in the user templates folder, else in the program's
    // "templates" folder; null when neither holds one. Owned by the caller.
    static FNPath* findDefaultTemplate();
    // Appends the program's template folders: "Project Templates", then "templates" when it
    // exists. The list owns what it gets.
    static void addApplicationTemplateFolders(CmLinkedList& list);
    // Appends the user's template folders: "Project Templates" (made when missing), then
    // "templates" when it exists.
    static void addUserTemplateFolders(CmLinkedList& list);
    // The document file type of the application (unset without a `GApplication`).
    static const FFileType& documentFileType();
    // folder's last component with the letter case found on disk (the name unchanged when no
    // entry of the parent matches it ignoring case).
    static void fixNameCase(FNPath& folder);
};

class PTemplateList : public CmObject {
public:
    FOBJECT_TYPE(PTemplateList, CmObject)

    // The templates of the existing template folders.
    PTemplateList();
    // The templates of the given folders, of the given type (for callers with folders of their
    // own).
    PTemplateList(const std::vector<FNPath>& folders, const FFileType& type);
    PTemplateList(const PTemplateList& other);
    ~PTemplateList() override;
    CmObject* clone() const override { return new PTemplateList(*this); }

    // Templates + 1 ("Empty").
    int32 countRows() const;
    // "Empty" for row 0, else the template's name without extension; empty out of range.
    String getRowText(int32 row) const;
    // Row 0 is selected after building; -1 selects nothing.
    void selectRow(int32 row);
    int32 getSelectedRow() const { return selectedRow; }
    // A copy of the selected row's template (owned by the caller); null for no row and "Empty".
    FNPath* getSelectedTemplate() const;
    // The sorted templates (path order; the same name in two folders is listed twice).
    const CmLinkedList& getTemplates() const { return *templates; }

private:
    void collect(const std::vector<FNPath>& folders, const FFileType& type);

    CmLinkedList* templates; // owning, of FNPath
    int32 selectedRow = 0;
};

class POpenTemplatePanel : public UModalDialog {
public:
    FOBJECT_TYPE(POpenTemplatePanel, UModalDialog)

    enum Tag : int32 { kOkTag = 1, kCancelTag = -1 };
    static constexpr uint32 kWindowFlags = 0x830F1;

    // The "New Project" dialog over a list of the existing folders' templates; list, when given,
    // is taken over instead (its reference passes to the panel).
    explicit POpenTemplatePanel(PTemplateList* list = nullptr);
    POpenTemplatePanel(const POpenTemplatePanel& other);
    ~POpenTemplatePanel() override;
    CmObject* clone() const override { return new POpenTemplatePanel(*this); }

    PTemplateList* getTemplateList() const { return templateList; }
    // True until "OK" was chosen.
    bool isCancelled() const { return cancelled; }
    // The list's selected template (owned by the caller), or null.
    FNPath* getSelectedTemplate() const;
    // "OK" clears cancelled, "Cancel" keeps it; both close and answer true. Other tags: false.
    bool onButton(int32 tag);

private:
    PTemplateList* templateList;
    bool cancelled = true;
};
