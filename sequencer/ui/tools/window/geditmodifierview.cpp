/*
 * Builds the page on which the modifier keys of editing functions are viewed and changed. Choosing
 * a category hands its group to the table's matrix definition, which reads names and masks
 * straight from that group. Idle calls poll the held keys and remember them as the shown mask; the
 * assign button then reaches notify, which writes that mask into the selected row. The pool is
 * shared and reports its changes back, upon which the table is redrawn.
 */
#include "sequencer/ui/tools/window/geditmodifierview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/tools/geditmodifierpreference.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <string>

CMOBJECT_REGISTER(GEditModifierMatrixDef, UMatrixDef, 0)
CMOBJECT_REGISTER(GEditModifierView, UView, 0)

namespace {

const char16* translatedModifierText(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// The page's layout, in pixels.
constexpr int32 kPageMargin = 8;
constexpr int32 kPageRowHeight = 20;
constexpr int32 kAssignButtonWidth = 80;

UView* makeEditModifierView(const URect& frame, GEditModifierPool* pool) {
    return new GEditModifierView(frame, pool);
}

// The comma expression registers the maker while static objects are initialised; the constant
// exists only to make that call happen. The preference can thus create the page through a function
// pointer.
const bool editModifierViewInstalled = (GEditModifierPreference::setViewMaker(&makeEditModifierView), true);

} // namespace

//------------------------------------------------------------------------------------------------
// GEditModifierMatrixDef

void GEditModifierMatrixDef::setGroup(GEditModifiers* shown) {
    // Stored before the view is touched, so that redrawn rows read the new group. A null group
    // gives the table zero rows.
    group = shown;
    if (UMatrixView* view = getMatrixView()) {
        view->setRowCount(group ? group->countModifiers() : 0);
        view->redrawRow(-1);
    }
}

String& GEditModifierMatrixDef::maskText(int32 mask, String& out) {
    if (mask == 0) {
        out.assign(translatedModifierText(GEditModifierView::kNoneText));
        return out;
    }
    // Only the low eight bits of the mask reach the key code: 0x101 would read as 0x01.
    const UKeyCode keys(0, 0, static_cast<uint8>(mask));
    // Until the localized names are filled, the English ones.
    const bool localized = !UKeyCode::getLocalizedModifierName(UKeyCode::kShift).isEmpty();
    keys.toString(out, localized, true);
    return out;
}

// The function's name doubles as the test for a valid row: without a group or a name there is no
// text, and the mask is not asked for.
bool GEditModifierMatrixDef::getCellText(int32 column, int32 row, String& out) {
    const char8* function = group ? group->getModifierName(row) : nullptr;
    if (!function) return false;
    if (column == kActionColumn) {
        out.assign(translatedModifierText(String(function).text16()));
        return true;
    }
    if (column == kModifiersColumn) {
        maskText(group->getModifierAt(row), out);
        return true;
    }
    return false;
}

// Gives the selected row the mask and takes it away from another function of the same group if the
// user agrees. With masks 1, 2 and 0 and the third row selected, assigning 1 asks about the first
// row and ends with 0, 2 and 1. Refusing returns false before anything has been changed.
bool GEditModifierMatrixDef::assign(int32 mask) {
    UMatrixView* view = getMatrixView();
    const int32 row = view ? view->getFirstSelectedRow() : -1;
    if (!group || row < 0 || row >= group->countModifiers()) return false;
    // Zero means no modifiers, which several functions may share, so it is never treated as a
    // conflict.
    if (mask != 0) {
        for (int32 other = 0; other < group->countModifiers(); ++other) {
            if (other == row || group->getModifierAt(other) != mask) continue;
            std::u16string question = translatedModifierText(GEditModifierView::kOverwriteQuestion);
            // A translation without the placeholder is shown as it stands, without the function's
            // name.
            const size_t at = question.find(u"%s");
            if (at != std::string::npos)
                question.replace(at, 2,
                                 translatedModifierText(String(group->getModifierName(other)).text16()));
            const int32 answer =
                UAlertController::alert(question.c_str(), UAlertController::kQuestion,
                                        translatedModifierText(GEditModifierView::kOverwriteText),
                                        translatedModifierText(GEditModifierView::kCancelText));
            if (answer != 1) return false;
            group->setModifierAt(other, 0);
            view->redrawRow(other);
            break;
        }
    }
    group->setModifierAt(row, mask);
    view->redrawRow(row);
    return true;
}

//------------------------------------------------------------------------------------------------
// GEditModifierView

GEditModifierView::GEditModifierView() = default;

// The pool is referenced and observed before build, which already reads its groups.
GEditModifierView::GEditModifierView(const URect& frame, GEditModifierPool* shown)
    : UView(frame, nullptr), pool(shown) {
    if (pool) {
        pool->addRef();
        pool->addDependent(this);
    }
    build();
}

// The value and the list are detached first, since they would otherwise keep this view as their
// target after it is gone. The pool drops this view as a dependent before the reference is given
// up, because that release may be the last.
GEditModifierView::~GEditModifierView() {
    if (assignValue) {
        assignValue->setController(nullptr, 0, false);
        assignValue->release();
    }
    if (categoryList) categoryList->setSelectionTarget(nullptr, 0);
    if (pool) {
        pool->removeDependent(this);
        pool->release();
    }
}

// The copy shares the pool but builds its own controls, so it starts at the first category and
// does not take over the current selection.
CmObject* GEditModifierView::clone() const {
    return new GEditModifierView(URect(getFrameRect().rect), pool);
}

void GEditModifierView::build() {
    const URect& client = getClientRect();
    const int32 width = client.rect.getWidth();
    const int32 height = client.rect.getHeight();
    // For a client area of 600 by 400, the list spans 8 to 202 across and the table 202 to 592,
    // both ending at 300. The display row runs from 308 to 328, with its button starting at 512,
    // and the hint frame from 336 to 392.
    const int32 upperBottom = height * 3 / 4;
    const int32 listRight = kPageMargin + (width - 2 * kPageMargin) / 3;

    categoryList = new UStringList(URect(FRect(kPageMargin, kPageMargin, listRight, upperBottom)),
                                   UMatrixView::kMatrixVScroll | UMatrixView::kMatrixSelect |
                                       UMatrixView::kMatrixExclusive | UMatrixView::kMatrixSelectAlways,
                                   0, translatedModifierText(kCategoriesText));
    categoryList->setName(String(kCategoriesName).text16());
    categoryList->setAttach(kAttachLeft | kAttachTop | kAttachBottom);
    // A view that could not be added is released here and its pointer cleared; later steps and
    // methods test these pointers, so the page works with whatever parts it got.
    if (!addSubView(categoryList)) {
        categoryList->release();
        categoryList = nullptr;
    }

    auto* columns = new UColumnList;
    columns->addColumn(kActionColumnWidth, translatedModifierText(kActionText));
    columns->addColumn(kModifiersColumnWidth, translatedModifierText(kModifiersText));
    tableDef = new GEditModifierMatrixDef;
    table = new UMatrixView(URect(FRect(listRight, kPageMargin, width - kPageMargin, upperBottom)),
                            UMatrixView::kMatrixVScroll | UMatrixView::kMatrixTitle |
                                UMatrixView::kMatrixSelect | UMatrixView::kMatrixExclusive,
                            tableDef, columns);
    table->setName(String(kTableName).text16());
    table->setAttach(kAttachAll);
    if (!addSubView(table)) {
        table->release();
        table = nullptr;
        // The definition was handed to the table, so its pointer must not outlive the table's.
        tableDef = nullptr;
    }
    if (categoryList && table) {
        auto* divider = new USeparatorView(categoryList, table, 0, nullptr, -1);
        if (!addSubView(divider)) divider->release();
    }

    const int32 rowTop = upperBottom + kPageMargin;
    const int32 buttonLeft = width - kPageMargin - kAssignButtonWidth;
    modifierDisplay =
        new UTextDisplay(URect(FRect(kPageMargin, rowTop, buttonLeft - kPageMargin, rowTop + kPageRowHeight)),
                         0, nullptr, String(kDisplayName).text16());
    modifierDisplay->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
    if (!addSubView(modifierDisplay)) {
        modifierDisplay->release();
        modifierDisplay = nullptr;
    }
    // The view keeps its own pointer to this value and releases it in the destructor; the tag lets
    // notify tell it from the category selection.
    assignValue = new UValue;
    assignValue->setController(this, kAssignTag, false);
    auto* assign =
        new UTextButton(URect(FRect(buttonLeft, rowTop, width - kPageMargin, rowTop + kPageRowHeight)),
                        assignValue, translatedModifierText(kAssignText), 0);
    assign->setName(String(kAssignName).text16());
    assign->setAttach(kAttachRight | kAttachBottom);
    if (!addSubView(assign)) assign->release();

    const int32 hintTop = rowTop + kPageRowHeight + kPageMargin;
    auto* hintFrame =
        new UFrame(URect(FRect(kPageMargin, hintTop, width - kPageMargin, height - kPageMargin)), 2, nullptr);
    hintFrame->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
    // Coordinates are relative to the hint frame, which is two margins narrower than the page: at
    // a width of 600 the frame is 584 wide and the label runs from 4 to 580.
    auto* hint = new ULabel(URect(FRect(4, 4, width - 2 * kPageMargin - 4, kPageRowHeight + 4)),
                            translatedModifierText(kHintText), 0, 0);
    if (!hintFrame->addSubView(hint)) hint->release();
    if (!addSubView(hintFrame)) hintFrame->release();

    if (categoryList) {
        for (int32 i = 0; pool && i < pool->countGroups(); ++i)
            categoryList->addString(String(pool->getGroupAt(i)->getName().c_str()).text16());
        categoryList->setSelectionTarget(this, kCategoryTag);
        if (pool && pool->countGroups() > 0) categoryList->setSelection(0);
    }
    // Called directly, so the table shows the first group even if the category list could not be
    // added.
    selectCategory(pool && pool->countGroups() > 0 ? 0 : -1);
}

void GEditModifierView::selectCategory(int32 index) {
    if (tableDef) tableDef->setGroup(pool ? pool->getGroupAt(index) : nullptr);
}

void GEditModifierView::showModifiers(int32 mask) {
    // Idle calls arrive repeatedly, mostly with the same keys, so an unchanged mask leaves the
    // display alone.
    if (mask == shownModifiers) return;
    // Remembered even without a display, because assignShown uses this value.
    shownModifiers = mask;
    if (!modifierDisplay) return;
    String text;
    // With no keys held the display is left empty, unlike the table, which shows a text for zero.
    if (mask != 0) GEditModifierMatrixDef::maskText(mask, text);
    modifierDisplay->setText(text.text16());
}

// Uses the keys shown at the time of the click, so they must be held while pressing the button;
// clicking with none held clears the row's modifiers.
bool GEditModifierView::assignShown() {
    return tableDef && tableDef->assign(shownModifiers);
}

void GEditModifierView::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    // The pool is recognised by identity, before the message and type tests meant for values, so
    // whatever message it sends redraws the table.
    if (sender == pool) {
        if (table) table->redrawRow(-1);
        return;
    }
    if (message != UValue::kChanged || !sender->isTypeOf("UValue")) return;
    auto* value = static_cast<UValue*>(sender);
    if (value->getTag() == kCategoryTag) {
        const int32 index = categoryList ? categoryList->getSelection() : -1;
        // A list without a selection leaves the table on its present group.
        if (index >= 0) selectCategory(index);
    } else if (value->getTag() == kAssignTag) {
        assignShown();
    }
}

void GEditModifierView::onIdle(int64) {
    if (UController* ui = UController::instance()) showModifiers(ui->updateModifiers());
}

// Polling runs only while the view has a parent: it starts after the base class has attached the
// view and stops before the base class removes it.
void GEditModifierView::attached(UView* parent) {
    UView::attached(parent);
    enableIdle(true);
}

void GEditModifierView::removed(UView* parent) {
    enableIdle(false);
    UView::removed(parent);
}
