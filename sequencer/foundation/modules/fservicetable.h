// `FServiceTable`: the model behind the table in which the user sees the service components of
// the service manager, switches them on and off and opens their web and e-mail addresses.
//
// A table is made for one showing of the list and borrows the manager and the descriptions it
// lists; the user interface supplies what a click asks of it through `IActions`, which the table
// does not own. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"

#include <vector>

class FComponentDescription;
class FServiceManager;

// The model of the service table: one row per service component, in `collectComponents` order.
class FServiceTable {
public:
    enum Column : int32 {
        kActiveColumn = 0,
        kNameColumn,
        kVendorColumn,
        kFileColumn,
        kPathColumn,
        kWebsiteColumn,
        kContactColumn,
        kVersionColumn,
        kColumnCount
    };
    // What a click asks of the user interface.
    class IActions {
    public:
        virtual ~IActions() = default;
        virtual void alert(const char16* text) = 0;
        virtual void openAddress(const ConstString& url) = 0;
        virtual void mailTo(const ConstString& address, const ConstString& subject) = 0;
    };

    FServiceTable(FServiceManager& manager, IActions* actions);

    int32 countRows() const { return static_cast<int32>(rows.size()); }
    FComponentDescription* getRow(int32 row) const;
    // The untranslated title of a column.
    static const char16* getColumnTitle(int32 column);
    // The text of a cell; column 0 has none (a check mark shows the active flag).
    String getCellText(int32 row, int32 column) const;
    bool isChecked(int32 row) const;
    // A click on a cell: column 0 switches the service, 5 and 6 open the addresses. True when
    // the row must be drawn again.
    bool click(int32 row, int32 column);

    // The alert shown when a service switched on fails (English).
    static const char16* kFailedText;

private:
    FServiceManager& manager;
    IActions* actions;
    std::vector<FComponentDescription*> rows;
};
