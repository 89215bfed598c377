// `UServiceTableDef`: the matrix definition of the service table, the view in which the user
// sees the service components of the service manager (`FServiceTable` is its model), switches
// each on or off in column 0 and opens its web address (column 5) or writes to its contact
// (column 6).
//
// Links: a web address is opened only when it is an http or https address, a contact only as a
// "mailto:" address that passes the mail-address test, with the component's name as the
// percent-encoded subject; both go through the shell's open (`FShellActions`, "xdg-open" with an
// argument vector). Anything refused opens nothing and is logged. A failed start shows "The
// Component failed to initialize!". Link cells are drawn underlined in the link colour and show
// the "pointhand" cursor.
//
// `install` makes `makeTable` the service manager's table maker. Main thread only.
#pragma once

#include "sequencer/foundation/modules/fservicetable.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"

class FServiceManager;
class UMatrixView;

class UServiceTableDef : public UMatrixDef, private FServiceTable::IActions {
public:
    FOBJECT_TYPE(UServiceTableDef, UMatrixDef)

    // The matrix view's flags: frame, both scroll bars, title, vertical and horizontal lines.
    static constexpr uint64 kTableStyle = 0x180017;
    static constexpr int32 kRowHeight = 16;
    static constexpr uint32 kTableAttach = 0xF00;
    // Room added to a column's widest text.
    static constexpr int32 kColumnPadding = 8;
    static constexpr const char8* kLinkCursor = "pointhand";
    // The colour link texts are drawn in.
    static constexpr uint32 kLinkColor = 0xFF0000EEu;

    explicit UServiceTableDef(FServiceManager& manager);
    UServiceTableDef(const UServiceTableDef&) = delete;
    UServiceTableDef& operator=(const UServiceTableDef&) = delete;

    CmObject* clone() const override { return nullptr; }

    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseOver(int32 column, int32 row) override;
    bool getCellText(int32 column, int32 row, String& out) override;

    const FServiceTable& getTable() const { return table; }
    // Whether the cell shows a link.
    bool isLinkCell(int32 column, int32 row) const;

    // The table view, or null when the manager has no service component.
    static UMatrixView* makeTable(FServiceManager& manager);
    static void install();

private:
    void alert(const char16* text) override;
    void openAddress(const ConstString& url) override;
    void mailTo(const ConstString& address, const ConstString& subject) override;

    FServiceTable table;
};
