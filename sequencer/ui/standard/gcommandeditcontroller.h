// `GCommandEditController`: the controller of the key command window: a read-only list of every
// command of a command manager with its keys, one row per command, the categories in their
// registration order and each category's commands in theirs. The window is built from the skin
// template "KeyCommandList"; the controller makes its list view (element "CommandList", or the
// whole template when the skin has none), a matrix of three columns: category, command, keys.
//
// The rows are read from the manager when the controller is made and again on `refresh`.
// Reference counted like every controller; main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

#include <vector>

class GCommandManager;
class URect;

class GCommandEditController : public FController {
public:
    CMOBJECT_CLASS(GCommandEditController, FController)

    static constexpr const char8* kTemplateName = "KeyCommandList";
    static constexpr const char8* kListName = "CommandList";
    static constexpr int32 kColumnCount = 3;

    struct Row {
        String category;
        String title; // the command's title, else its name
        String name;
        String keys; // "Ctrl+S, F2"; empty without keys
    };

    // manager: null for the process's command manager.
    explicit GCommandEditController(GCommandManager* manager = nullptr);
    GCommandEditController(const GCommandEditController& other);
    ~GCommandEditController() override;

    CmObject* clone() const override { return new GCommandEditController(*this); }

    // Reads the rows from the manager again.
    void refresh();
    int32 countRows() const { return int32(rows.size()); }
    // Null outside 0..countRows() - 1.
    const Row* getRow(int32 index) const;
    // The text of a cell: column 0 category, 1 command, 2 keys; false outside the table.
    bool getCellText(int32 column, int32 row, String& out) const;
    GCommandManager* getManager() const { return manager; }

    // The list view for "CommandList" or the template name (a new view for the caller), else the
    // base answer.
    UView* createView(const char8* name, UIViewElement* element) override;
    // The list view over the rows in the rectangle (a new view for the caller).
    UView* createListView(const URect& frame);

    // Loads the next of the user's alternate key command sets; true when one was found. No
    // alternate sets are kept yet, so it finds none.
    static bool loadNextAlternateSet();

private:
    GCommandManager* manager;
    std::vector<Row> rows;
};
