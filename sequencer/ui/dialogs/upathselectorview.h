// `UPathSelectorView`: a folder path with a browse button. The view shows the title (beside the
// path, or above it with kTitleAbove), the folder as the system names it, and a button that
// opens the folder selector (`UFileSelector::selectFolder`) at that folder; a chosen folder
// becomes the view's path. The path is the view's own copy: its owner reads it with `getPath`
// and sets it with `setPath`. Main thread only.
#pragma once

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/views/uview.h"

class ULabel;
class UStringValue;
class UTextDisplay;
class UValue;

class UPathSelectorView : public UView {
public:
    CMOBJECT_CLASS(UPathSelectorView, UView)

    // Style bits.
    enum Style : int32 { kTitleAbove = 0x1 };
    // The tag of the browse button's value.
    static constexpr int32 kBrowseTag = 1;

    UPathSelectorView();
    // path is copied (null: none yet); buttonText labels the browse button.
    UPathSelectorView(const URect& rect, int32 style, const FNPath* path, const char16* title,
                      const char16* buttonText);
    UPathSelectorView(const UPathSelectorView&) = delete;
    UPathSelectorView& operator=(const UPathSelectorView&) = delete;
    ~UPathSelectorView() override;

    CmObject* clone() const override { return nullptr; }

    // The folder shown; false when there is none.
    bool getPath(FNPath& out) const;
    // Copies path (null: none) and shows it.
    void setPath(const FNPath* path);
    // Shows the path again.
    void refresh();
    // The text shown for the path.
    const String& getShownText() const;

    // The browse button was pressed: the folder selector runs.
    void notify(CmObject* sender, int32 message) override;

protected:
    // Runs the folder selector at the current folder; the chosen folder or null (cancelled).
    virtual FNPath* chooseFolder();

private:
    void build(const URect& rect, const char16* title, const char16* buttonText);

    int32 style = 0;
    FNPath path;
    bool hasPath = false;
    String titleText;
    UStringValue* shown = nullptr;
    UValue* browse = nullptr;
};
