/*
 * Adds two entries to the context menu of a matrix view and performs them when the menu reports a
 * choice. The same `handleMessage` sees both steps: first it fills the menu with itself as target,
 * later it gets the select message with the tag of the chosen entry. Both steps prefer the
 * caller's bit set and fall back to the view's own selection. The adapter at the end only forwards
 * popup requests to the matrix view's row selection.
 */
#include "sequencer/ui/controls/lists/uselectallnoneview.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/values/menus/umenu.h"

CMOBJECT_REGISTER_ABSTRACT(USelectAllNoneView, UView, 0)

namespace {

FTranslatedString& kSelectAllText = FStandardTexts::kSelectAll;
FTranslatedString& kSelectNoneText = FStandardTexts::kSelectNone;

// The selected rows and how many there are, from the bits or the view's selection.
void selectionCounts(UMatrixView* view, BitSet* bits, int32& selected, int32& total) {
    // A given bit set wins, and the view's selection is then not looked at.
    const BitSet& set = bits ? *bits : view->getSelection();
    // With 3 of 10 bits set this gives 3 and 10, so both entries are enabled; an empty set gives 0
    // and 0, which disables both.
    selected = static_cast<int32>(set.countSetBits(static_cast<int32>(set.getSize())));
    total = static_cast<int32>(set.getSize());
}

} // namespace

USelectAllNoneView::USelectAllNoneView(UMatrixView* matrixView, BitSet* bits)
    : matrixView(matrixView), bits(bits) {
    show();
    // Only the size is taken over: the origin is 0, 0, not the matrix view's own position.
    const FRect& frame = matrixView->getFrameRect().rect;
    setSize(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())), false);
    setAttach(kAttachAll);
}

int32 USelectAllNoneView::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kContextMenuMessage)) {
        auto* menu = dynamic_cast<UMenu*>(message->getObject(kMenuKey));
        if (!menu || !message->getObject(kWhereKey)) return -1;
        int32 selected = 0;
        int32 total = 0;
        selectionCounts(matrixView, bits, selected, total);
        // The separator is added only below existing entries, so a menu that was empty does not
        // start with a line.
        if (menu->countItems() > 0) menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        if (UMenuItem* all =
                menu->addItem(String(FTranslatedString::get(kSelectAllText)), kSelectAllTag, this))
            all->setEnabled(selected < total);
        if (UMenuItem* none =
                menu->addItem(String(FTranslatedString::get(kSelectNoneText)), kSelectNoneTag, this))
            none->setEnabled(selected > 0);
        return 2;
    }
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        switch (message->getInt(kTagKey)) {
        case kSelectAllTag:
            // Changing the bit set does not touch the matrix view, so the `invalidate` below is
            // what makes the new state visible.
            if (bits)
                bits->setAll();
            else
                matrixView->selectAll();
            matrixView->invalidate();
            break;
        case kSelectNoneTag:
            if (bits)
                bits->clearAll();
            else
                matrixView->deselectAll();
            matrixView->invalidate();
            break;
        default:
            break;
        }
        // A select message counts as handled even when its tag is neither of the two.
        return 1;
    }
    return 0;
}

UMatrixViewAdapter::UMatrixViewAdapter(UMatrixView* view, CmObject* owner)
    : UPopupSelectorTarget(owner), view(view) {}

bool UMatrixViewAdapter::hitTestItem(const UPoint& where, int32& row, int32& column) {
    // The matrix view takes column before row, the reverse of this interface.
    return view->hitTestCell(where, column, row);
}

// Selection works on whole rows, so the column is ignored.
bool UMatrixViewAdapter::setItemSelected(int32 row, int32, bool select) {
    if (select)
        view->selectRow(row);
    else
        view->deselectRow(row);
    return true;
}

bool UMatrixViewAdapter::getCurrentItem(int32& index) {
    index = view->getFirstSelectedRow();
    return index >= 0;
}
