// The recent-projects list of the start-up view: `PPathListDef`, the matrix definition that shows
// an application's recent document paths headed by action entries, and `SpecialPath`, an entry
// that is an action rather than a file (the one made is "New Project...", key "New").
//
// Each row shows its entry's name (without the extension when the file is of the application's
// document type) in the list font made bold. When two entries have the same name, every row also
// shows its folder after the name, shortened to the room left. A double click (which selects
// the row it is on first) and Return or Enter (without modifiers) post
// "MsgPerformSelectedPathAction" to the owner, so that the action runs after the input event was
// handled.
//
// The definition lives with its matrix view; its owner (the start-up controller) is told message
// 2 when the view unbinds it, and clears the definition's owner when it goes first. Main thread
// only.
#pragma once

#include "sequencer/foundation/files/fpath.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"

#include <vector>

class CmObject;
class GApplication;
class UFont;

class SpecialPath : public FPath {
public:
    FOBJECT_TYPE(SpecialPath, FPath)

    // A file-kind path whose name is the display text.
    SpecialPath(const char16* text, const char8* key);
    SpecialPath(const SpecialPath& other) = default;
    CmObject* clone() const override { return new SpecialPath(*this); }

    const String& getKey() const { return key; }

private:
    String key;
};

class PPathListDef : public UMatrixDef {
public:
    FOBJECT_TYPE(PPathListDef, UMatrixDef)

    static constexpr const char16* kNewProjectText = u"New Project...";
    static constexpr const char8* kNewProjectKey = "New";
    static constexpr const char8* kPerformMessage = "MsgPerformSelectedPathAction";
    // What the owner is told when the view lets the definition go.
    static constexpr int32 kUnboundMessage = 2;
    // The room beside a name, and with the folders shown.
    static constexpr int32 kNameAllowance = 20;
    static constexpr int32 kFolderAllowance = 100;
    // The virtual keys Return and Enter.
    static constexpr uint8 kReturnKey = 4;
    static constexpr uint8 kEnterKey = 19;

    // Fills itself from the application's recent list at once. owner (may be null) is not
    // referenced.
    PPathListDef(GApplication* application, CmObject* owner);
    PPathListDef(const PPathListDef& other);
    ~PPathListDef() override;

    CmObject* clone() const override { return new PPathListDef(*this); }

    // The start-up list shows the newest kMaxShownPaths recent paths, whatever the list keeps.
    static constexpr int32 kMaxShownPaths = 10;
    // Rebuilds the entries: the special entries first, then the newest recent paths.
    void fill();
    // Fills again when the recent list changed since the last fill (paths, order or size).
    void refresh();
    // The widest display text in the list font plus its allowance; 0 without entries.
    int32 contentWidth() const;

    int32 countEntries() const { return static_cast<int32>(entries.size()); }
    // No reference added; null out of range.
    FPath* getEntry(int32 row) const;
    String getDisplayText(int32 row) const;
    int32 getSpecialCount() const { return specialCount; }
    bool hasDuplicateNames() const { return duplicateNames; }
    CmObject* getOwner() const { return owner; }
    void setOwner(CmObject* newOwner) { owner = newOwner; }
    const UFont& getFont() const { return *font; }

    // --- matrix definition ---
    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) override;
    void updateColors() override;
    bool onKeyDown(const UKeyCode& key) override;
    void setMatrixView(UMatrixView* view) override;
    // Attached: the list takes the keyboard focus.
    void attached(bool state) override;

    // Posts kPerformMessage to the owner through the messenger.
    void postPerform();

private:
    void clearEntries();

    GApplication* application;
    CmObject* owner;
    std::vector<FPath*> entries;
    int32 specialCount = 0;
    // The recent list's change count at the last fill.
    uint32 filledAtChange = 0;
    bool duplicateNames = false;
    UFont* font;
};
