// Column lists from outside data. The first byte chooses what the rest is: 0 the list's own
// binary form read as class version 1, 1 the same read as class version 0 (the older flags word),
// 2 an object of the binary archive, 3 an attribute tree (the attribute form), 4 an attribute tree
// stored as a list's arrangement under "ColumnListSetup" and applied to a list of four columns.
// Whatever was read must stay within the bounds of the stored forms (at most kMaxColumns columns,
// widths within 0 and the maximum), a stored arrangement must keep every column, each once, at
// its limits; then the list is edited as the header and the dialog do and written and read again.
#include "sequencer/base/containers/bitset.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/columnlistseeds.h"
#include "tests/fuzz/fuzzsupport.h"

#include <algorithm>
#include <vector>

namespace {

void checkBounds(const UColumnList& list) {
    if (list.getColumnCount() > UColumnList::kMaxColumns) fuzz::fail("more columns than a list keeps");
    for (int32 i = 0; i < list.getColumnCount(); ++i) {
        const UColumn* column = list.getColumn(i);
        if (!column) fuzz::fail("a column missing inside the count");
        if (column->getWidth() < 0 || column->getWidth() > UColumn::kMaxWidth || column->getMinWidth() < 0 ||
            column->getMinWidth() > UColumn::kMaxWidth)
            fuzz::fail("a stored width out of bounds");
    }
}

void edit(UColumnList& list) {
    int32 left = 0, right = 0;
    for (int32 i = 0; i < list.getColumnCount(); ++i) list.getColumnExtent(i, left, right);
    list.getColumnIdAt(list.getTotalWidth() / 2);
    BitSet ids(0);
    list.getVisibleColumns(ids);
    ids.clearAll();
    list.setVisibleColumns(ids);
    if (list.getColumnCount() > 1) list.moveColumn(0, list.getColumnCount() - 1);
    if (UColumn* first = list.getColumn(0)) list.setColumnWidth(first->getNumber(), 1 << 30);
    list.resetSortingColumn(true);
    list.removeColumn(0);
    list.insertColumn(30, u"Added");
    fuzz::writeAndReadBack<UColumnList>(&list, "UColumnList", [](UColumnList& again) { checkBounds(again); });
    FAttributes tree;
    list.storeAttributes(tree);
    UColumnList restored(0);
    restored.restoreAttributes(tree);
    checkBounds(restored);
}

void applySetup(FMemoryStream& input) {
    FAttributes* tree = fuzz::readAttributeTree(input);
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) {
        tree->release();
        return;
    }
    pool->setObject(columnlistseeds::kSetupName, UColumnList::kSetupKey, tree, 0);
    UColumnList* list = columnlistseeds::fourColumns();
    list->setSetupName(columnlistseeds::kSetupName);
    std::vector<int32> ids;
    for (int32 i = 0; i < list->getColumnCount(); ++i) {
        const UColumn* column = list->getColumn(i);
        ids.push_back(column->getNumber());
        if (column->getWidth() < column->getMinWidth() || column->getWidth() > UColumn::kMaxWidth)
            fuzz::fail("a stored width beyond the column's limits");
        if (!column->isHideable() && !column->isVisible()) fuzz::fail("a column that cannot hide was hidden");
    }
    std::sort(ids.begin(), ids.end());
    if (ids != std::vector<int32>{0, 1, 2, 3}) fuzz::fail("a stored arrangement lost or doubled a column");
    list->saveSetup();
    edit(*list);
    list->release();
    pool->removeDefaults(columnlistseeds::kSetupName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    const int32 choice = data[0] % 5;
    if (choice == 4) {
        applySetup(input);
        return 0;
    }
    const int32 form = choice == 0 || choice == 1 ? 0 : choice - 1;
    fuzz::readOneForm<UColumnList>(input, form, choice == 1 ? 0 : 1, "UColumnList",
                                   [](UColumnList& list, fuzz::StoredForm, bool) {
                                       checkBounds(list);
                                       edit(list);
                                   });
    return 0;
}
