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
// extension. The panel lays out "Templates:", the list and "Cancel" / "OK" with the form
// layouter. Main thread only.
#pragma once

#include "sequencer/ui/controls/lists/umatrixview.h"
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

// The list of templates: a matrix view (one column, exclusive selection; Return and a double
// click choose, Escape cancels the dialog it is in) whose definition draws "Empty" and the
// template names.
class PTemplateList : public UMatrixView {
public:
    FOBJECT_TYPE(PTemplateList, UMatrixView)

    // The view's flags: vertical scroll bar, frame, select, exclusive, selectAlways, close.
    static constexpr uint64 kListFlags = 0x10E00012;
    static constexpr uint32 kListAttach = 0xF00;
    static constexpr int32 kScrollBarWidth = 16;
    // The row of no template.
    static constexpr const char16* kEmptyRowText = u"Empty";

    // The templates of the existing template folders.
    PTemplateList(const URect& size = URect(), uint64 flags = kListFlags);
    // The templates of the given folders, of the given type (for callers with folders of their
    // own).
    PTemplateList(const std::vector<FNPath>& folders, const FFileType& type, const URect& size = URect(),
                  uint64 flags = kListFlags);
    ~PTemplateList() override;
    // A list view belongs to its panel: not copied.
    CmObject* clone() const override { return nullptr; }

    // Templates + 1 ("Empty").
    int32 countRows() const;
    // "Empty" for row 0, else the template's name without extension; empty out of range.
    String getRowText(int32 row) const;
    // Row 0 is selected after building; a row out of range selects nothing.
    void selectRow(int32 row) override;
    int32 getSelectedRow() const { return getFirstSelectedRow(); }
    // A copy of the selected row's template (owned by the caller); null for no row and "Empty".
    FNPath* getSelectedTemplate() const;
    // The sorted templates (path order; the same name in two folders is listed twice).
    const CmLinkedList& getTemplates() const { return *templates; }

private:
    void collect(const std::vector<FNPath>& folders, const FFileType& type);
    void showRows();

    CmLinkedList* templates; // owning, of FNPath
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
    // A button's value changed: onButton with its tag.
    void notify(CmObject* sender, int32 message) override;
    // Ending with the OK tag (Return or a double click in the list) counts as "OK".
    void endDialog(int32 result) override;

    static constexpr const char16* kTemplatesLabel = u"Templates:";
    static constexpr const char16* kOkTitle = u"OK";
    static constexpr const char16* kCancelTitle = u"Cancel";
    static constexpr uint32 kButtonAttach = 0xC00;
    // The scheme metric the height of the button row comes from.
    static constexpr const char8* kButtonHeightMetric = "buttonheight";

private:
    PTemplateList* templateList;
    bool cancelled = true;
};
