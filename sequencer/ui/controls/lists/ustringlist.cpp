/*
 * Keeps a list of text rows and shows them through a matrix view with a single selected row.
 * `UStringList` holds the rows, the font and an integer value for the selection; its
 * `UStringListDef` only points to the rows and the font, so the two must be bound after
 * construction and unbound before destruction. Changes to the number of rows pass through
 * `rowsChanged` or `removeAll`, which keep the selection's range and the matrix row count in step
 * with the list. Selection changes made by the user or by code go through the value's plug, which
 * is how targets learn of them. The translating subclass sorts its rows by the text shown and
 * finds each row's stored value by an id.
 */
#include "sequencer/ui/controls/lists/ustringlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <algorithm>

CMOBJECT_REGISTER(CmStringWithId, CmString, 0)
CMOBJECT_REGISTER(UStringListDef, UMatrixDef, 0)
CMOBJECT_REGISTER(UStringList, UMatrixView, 0)
CMOBJECT_REGISTER(UStringListWithTranslation, UStringList, 0)

namespace {

// The matrix bits a string list never has: it keeps its own selection and takes no drops.
constexpr UMatrixView::StyleBits kStringListDroppedStyle =
    UMatrixView::kMatrixDefinitionSelection | UMatrixView::kMatrixCellDrop;
// The bits under which the first column grows with its texts (horizontal scrolling possible).
constexpr UMatrixView::StyleBits kStringListWideningStyle =
    UScrollView::kHorizontalBar | UScrollView::kAutoHorizontalBar;
// The row height without a scheme.
constexpr int32 kStringListFallbackRowHeight = 16;
// The text style of an in-place edit: left-aligned.
constexpr uint32 kStringListEditStyle = 1;
// The scheme colour behind an in-place edit.
constexpr const char8* kStringListEditBackground = "listback";

// `getString` returns a reference, so an index out of range needs an empty string that outlives
// the call.
const String& emptyStringListText() {
    static const String empty;
    return empty;
}

// The translation of a row's key, through the lookup the translator installs for the whole
// program; the key itself while none answers.
String translatedRowText(const String& key) {
    // A missing hook, a null answer and an empty answer all fall back to the key, so a row never
    // turns blank for lack of a translation.
    if (FTranslatedString::TranslateHook hook = FTranslatedString::getTranslateHook())
        if (const char16* text = hook(key.text16()); text && text[0]) return String(text);
    return key;
}

// May still return null when there is no default scheme either; the callers check for it.
UScheme* stringListScheme(const UView& view) {
    UScheme* scheme = view.getScheme();
    return scheme ? scheme : UScheme::getDefaultScheme();
}

int32 stringListRowHeight(const UView& view) {
    UScheme* scheme = stringListScheme(view);
    const int32 index = UScheme::getMetricIndex(UMatrixView::kRowHeightMetric);
    const int32 height = scheme && index >= 0 ? scheme->getMetric(index) : kStringListFallbackRowHeight;
    // At least 1, because the list constructor takes the client height modulo this value.
    return std::max(1, height);
}

} // namespace

// --- UStringListDef ------------------------------------------------------------------------------

UStringListDef::UStringListDef(CmLinkedList* strings, UFont* font, bool translate)
    : strings(strings), font(font), translate(translate) {}

// Copies the pointers, not the rows, so both definitions read the same list until `bind` is
// called. The row iterator is not taken over.
UStringListDef::UStringListDef(const UStringListDef& other)
    : UMatrixDef(other), strings(other.strings), font(other.font), translate(other.translate) {}

void UStringListDef::bind(CmLinkedList* rows, UFont* rowFont) {
    // The iterator walks the old list, so it has to go before the pointer changes.
    endDraw();
    strings = rows;
    font = rowFont;
}

UStringListDef::~UStringListDef() {
    delete rowIterator;
}

const CmString* UStringListDef::rowAt(int32 row) const {
    // Null covers both an unbound definition and a row out of range; callers need only one test.
    if (!strings || row < 0 || row >= strings->count()) return nullptr;
    return static_cast<const CmString*>(strings->at(row));
}

void UStringListDef::notify(CmObject* sender, int32 message) {
    // A string value as sender is the one `editCell` created for the in-place edit; everything
    // else belongs to the base class.
    if (!sender || !sender->isTypeOf("UStringValue")) {
        UMatrixDef::notify(sender, message);
        return;
    }
    auto* list = dynamic_cast<UStringList*>(getMatrixView());
    if (!list) return;
    String text;
    static_cast<UStringValue*>(sender)->toString(text);
    // The text goes to the selected row. With no selection the row is -1, which `setString`
    // ignores.
    const int32 row = list->getSelection();
    list->setString(row, text.text16());
    // Set again, so that the selection's target hears of the edit.
    list->getSelectionValue()->getPlug()->setValueEdited(row);
}

bool UStringListDef::drawCell(UDrawDevice& port, const URect& rect, int32, int32 row) {
    const CmString* entry = nullptr;
    // Between `beginDraw` and `endDraw` the text comes from the iterator and `row` is not used to
    // find it, so `nextRow` must be called once for each row passed. Outside such a pass the row
    // is looked up by index.
    if (rowIterator)
        entry = static_cast<const CmString*>(rowIterator->current());
    else
        entry = rowAt(row);
    if (!entry) return true;
    const String& text = entry->getString();
    // The test is on the stored key, before translation. Such a row becomes a line at half height:
    // for a cell from 32 to 48 it is drawn at 40.
    if (text == String(UMenuItem::kSeparatorTitle)) {
        const int32 middle = rect.rect.top + (rect.rect.bottom - rect.rect.top) / 2;
        port.moveTo(UPoint(rect.rect.left, middle));
        port.lineTo(UPoint(rect.rect.right, middle));
        return true;
    }
    UFont shown(font ? *font : port.getFont());
    // The list's font replaces the port's, but the colour set in the port for this cell is kept.
    shown.setColor(port.getFont().getColor());
    auto* list = dynamic_cast<UStringList*>(getMatrixView());
    if (list && list->getHighlightRow() == row) shown.addStyle(UFont::kBold);
    port.setFont(shown);
    URect box(rect);
    box.rect.left += UStringList::kTextIndent;
    const String drawn = translate ? translatedRowText(text) : text;
    port.drawString(drawn.text16(), box, UDrawDevice::kLeft, 0);
    return true;
}

bool UStringListDef::editCell(const URect& rect, int32, int32 row, bool chained) {
    if (row < 0) return false;
    auto* list = dynamic_cast<UStringList*>(getMatrixView());
    if (!list) return false;
    const int32 flags = list->getListFlags();
    // With both flags set the double click still decides, because its test below does not look at
    // `onClick`. A chained edit skips that test, so it can go on to another row without a new
    // double click.
    const bool onDoubleClick = flags & UStringList::kEditOnDoubleClick;
    const bool onClick = flags & UStringList::kEditOnClick;
    if (!onDoubleClick && !onClick) return false;
    if (onDoubleClick && !chained) {
        UController* controller = UController::instance();
        if (!controller || !controller->isDoubleClick()) return false;
    }
    // The editor starts with the stored key, not its translation, since the result is written back
    // as the key.
    auto* value = new UStringValue(list->getString(row).text16());
    auto* edit = new UTextEdit(rect, kStringListEditStyle, value, nullptr);
    if (font) edit->setFont(*font);
    if (UScheme* scheme = stringListScheme(*list)) {
        const int32 index = UScheme::getColorIndex(kStringListEditBackground);
        // A negative index means the scheme has no such colour; the editor then keeps its own
        // background.
        if (index >= 0) edit->setBackgroundColor(scheme->getColor(index));
    }
    createValueEditor(value, 0, false, rect, edit);
    return true;
}

bool UStringListDef::getCellText(int32, int32 row, String& out) {
    const CmString* entry = rowAt(row);
    // Unlike a missing row, an empty row is a success with an empty text.
    if (!entry) return false;
    out = entry->getString();
    return true;
}

void UStringListDef::updateColors() {
    UMatrixDef::updateColors();
    auto* list = dynamic_cast<UStringList*>(getMatrixView());
    // Runs after the base class, so that the list's own background wins over the colour set there.
    // A background of 0 means the list has none.
    if (list && list->getBackgroundColor() != 0) setCellColor(kBackColor, UColor(list->getBackgroundColor()));
}

void UStringListDef::beginDraw() {
    // A pass that was not ended leaves its iterator behind; it is deleted here before a new one is
    // made.
    delete rowIterator;
    rowIterator = strings ? strings->newIterator() : nullptr;
}

void UStringListDef::nextRow() {
    if (rowIterator && !rowIterator->isDone()) rowIterator->next();
}

void UStringListDef::endDraw() {
    delete rowIterator;
    // Null sends `drawCell` back to the lookup by index and makes a second `endDraw` harmless.
    rowIterator = nullptr;
}

// --- UStringList ---------------------------------------------------------------------------------

UStringList::UStringList() : UMatrixView(URect(), 0, nullptr, nullptr) {
    construct(0);
}

// The definition starts with null pointers because the base class is constructed before the
// members it will point to; `construct` binds them.
UStringList::UStringList(const URect& frame, StyleBits style, int32 flags, const char16* title)
    : UMatrixView(frame, (style & ~kStringListDroppedStyle) | (title ? StyleBits(kMatrixTitle) : 0),
                  new UStringListDef(nullptr, nullptr, (flags & kTranslate) != 0), nullptr) {
    construct(flags);
    const int32 rowHeight = stringListRowHeight(*this);
    // The frame is cut to whole rows: a client height of 100 with rows of 16 leaves a rest of 4,
    // so the bottom moves up by 4 and six full rows remain.
    const int32 rest = getClientHeight() % rowHeight;
    if (rest > 0) {
        URect whole(frame);
        whole.rect.bottom -= rest;
        setSize(whole, true);
    }
    // The font object exists only after `construct`. Its content is replaced, not the pointer, so
    // the definition sees the new font.
    if (UScheme* scheme = stringListScheme(*this)) *font = scheme->getFont(kListFont);
    if (title) {
        auto* columns = new UColumnList(kTitleColumnListFlags);
        columns->addColumn(kTitleColumnWidth, title, -1, 0, nullptr);
        setColumnList(columns);
    }
    setRowHeight(rowHeight);
    setScrollSteps(0, rowHeight);
}

// The copy gets its own definition, font and selection value. The target set with
// `setSelectionTarget` is not carried over.
UStringList::UStringList(const UStringList& other)
    : UMatrixView(other.getFrameRect(), other.getMatrixStyle(),
                  new UStringListDef(nullptr, nullptr, (other.listFlags & kTranslate) != 0), nullptr) {
    construct(other.listFlags);
    highlightRow = other.highlightRow;
    *font = *other.font;
    background = other.background;
    strings.assign(other.strings);
    // Must come before the selection is set: `construct` left the range at -1 to -1, which has no
    // room for a row number.
    rowsChanged();
    selection->setValue(other.selection->getValue());
    setRowHeight(other.getRowHeight());
    setScrollSteps(other.getHorizontalUnit(), other.getVerticalUnit());
}

void UStringList::construct(int32 flags) {
    listFlags = flags;
    selection = new UIntValue(0, 1);
    // Both limits at -1 leave "no row" as the only value while the list is empty.
    selection->setMin(-1);
    selection->setMax(-1);
    font = new UFont;
    strings.setOwnership(CmContainer::kOwning);
    // Comes last, since the font must exist before its pointer is passed on.
    if (auto* def = dynamic_cast<UStringListDef*>(getDefinition())) def->bind(&strings, font);
}

// The members are destroyed before the `UMatrixView` part that the definition is reached through,
// so it must not keep pointers to them.
UStringList::~UStringList() {
    // The definition draws from the rows and the font: it lets them go first.
    if (auto* def = dynamic_cast<UStringListDef*>(getDefinition())) def->bind(nullptr, nullptr);
    selection->release();
    font->release();
}

const String& UStringList::getString(int32 index) const {
    if (index < 0 || index >= strings.count()) return emptyStringListText();
    return static_cast<const CmString*>(strings.at(index))->getString();
}

void UStringList::setString(int32 index, const char16* text) {
    // An index out of range is ignored. The row count stays the same here, so `rowsChanged` is not
    // needed.
    if (index < 0 || index >= strings.count()) return;
    auto* entry = static_cast<CmString*>(strings.at(index));
    entry->getString().assign(text ? text : u"");
    widenFor(entry->getString());
    redrawRow(index);
}

void UStringList::addString(const char16* text) {
    auto* entry = new CmString(text ? text : u"");
    strings.append(entry);
    rowsChanged();
    widenFor(entry->getString());
}

// Compares the texts as shown, so a translated list is sorted by its translations while the rows
// still store the keys. It relies on the rows being in order already, since it stops at the first
// greater one.
void UStringList::addStringSorted(const char16* text) {
    auto* entry = new CmString(text ? text : u"");
    const bool translated = listFlags & kTranslate;
    const String key = translated ? translatedRowText(entry->getString()) : entry->getString();
    int32 at = 0;
    for (; at < strings.count(); ++at) {
        const String& row = static_cast<const CmString*>(strings.at(at))->getString();
        const String other = translated ? translatedRowText(row) : row;
        // Strictly greater puts an equal text after those already there: adding "B" to "A", "B",
        // "C" gives position 2.
        if (other.compare(key) > 0) break;
    }
    strings.insertAt(at, entry);
    rowsChanged();
    widenFor(entry->getString());
}

void UStringList::insertString(int32 index, const char16* text) {
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > strings.count()) return;
    auto* entry = new CmString(text ? text : u"");
    strings.insertAt(index, entry);
    rowsChanged();
    widenFor(entry->getString());
}

void UStringList::setStrings(const CmContainer& container) {
    // The old rows go before the container is read, so it must not be this list's own `strings`.
    removeAll();
    int32 widest = 0;
    CmIterator* it = container.newIterator();
    while (it && !it->isDone()) {
        CmObject* object = it->next();
        auto* text = dynamic_cast<CmString*>(object);
        // Each object gives one row, an empty one if it is no string, so row numbers match
        // positions in the container.
        auto* entry = new CmString(text ? text->getText16() : u"");
        strings.append(entry);
        widest = std::max(widest, font->getStringWidth(entry->getString().text16()));
    }
    delete it;
    rowsChanged();
    // Same rule as `widenFor`, but applied once with the widest text instead of once for each row.
    if ((getMatrixStyle() & kStringListWideningStyle) && getColumns() && getColumns()->getColumnCount() > 0) {
        UColumn* first = getColumns()->getColumn(0);
        if (getColumns()->getTotalWidth() < widest + kWidthExtra)
            getColumns()->setColumnWidth(first->getNumber(), widest + kWidthExtra);
    }
}

bool UStringList::removeAll() {
    // The selection goes first, through the plug, so that its targets hear of it before the
    // shrinking range would lower it silently.
    if (selection->getValue() != -1) deselectAll();
    strings.removeAll();
    selection->setMax(-1);
    setRowCount(0);
    return true;
}

bool UStringList::removeString(int32 index) {
    // Returns true here too, so the result does not tell whether a row was removed.
    if (index < 0 || index >= strings.count()) return true;
    // Done while the row still exists, so that targets hear of the lost selection before the range
    // shrinks.
    if (index == selection->getValue()) deselectAll();
    strings.removeAtIndex(index);
    rowsChanged();
    return true;
}

void UStringList::setSelectionTarget(CmObject* target, int32 tag) {
    selection->setController(target, tag, false);
}

int32 UStringList::getSelection() const {
    return selection->getValue();
}

void UStringList::setSelection(int32 index) {
    if (index < 0 || index >= getRowCount()) {
        deselectAll();
        // `deselectAll` reports only when a row was selected; this call passes -1 to the plug in
        // the other case as well.
        setSelectionEdited(-1);
        return;
    }
    selectRow(index, true);
}

void UStringList::setSelectionEdited(int32 row) {
    selection->getPlug()->setValueEdited(row);
}

void UStringList::setFont(const UFont& value) {
    *font = value;
}

void UStringList::setFontSize(int32 size) {
    font->setSize(size);
    invalidate();
}

int32 UStringList::getFontSize() const {
    return font->getSize();
}

void UStringList::setBackgroundColor(uint32 argb) {
    background = argb;
    // With 0 the definition's cell colour is left as it is.
    if (argb != 0) getDefinition()->setCellColor(UMatrixDef::kBackColor, UColor(argb));
    invalidate();
}

void UStringList::setHighlightRow(int32 row) {
    const int32 before = highlightRow;
    highlightRow = row;
    // Both rows are redrawn: the old one to lose its bold style, the new one to gain it.
    redrawRow(before);
    redrawRow(row);
}

void UStringList::fitWidth(int32 extra, int32 maximum) {
    int32 widest = 0;
    for (int32 i = 0; i < strings.count(); ++i)
        widest = std::max(widest, font->getStringWidth(getString(i).text16()));
    // The maximum limits the text width plus the extra. With a widest text of 150, an extra of 10
    // and a maximum of 140, a client width of 100 grows by 40.
    const int32 width = std::min(widest + extra, maximum);
    const int32 grow = width - getClientWidth();
    // The list only ever grows here; a client area that is wide enough is left alone.
    if (grow <= 0) return;
    URect frame(getFrameRect());
    // The difference is added to the frame, not the client width set as the frame, so borders and
    // bars keep their room.
    frame.rect.right += grow;
    if (UView* up = getParent())
        up->setSubViewSize(this, frame, true);
    else
        setSize(frame, true);
}

void UStringList::rowsChanged() {
    // The highest valid selection is the last row, so an empty list gives -1, which means none.
    selection->setMax(strings.count() - 1);
    setRowCount(strings.count());
}

void UStringList::widenFor(const String& text) {
    // Without a horizontal bar style the column keeps its width, whatever the text needs.
    if (!(getMatrixStyle() & kStringListWideningStyle)) return;
    UColumnList* columns = getColumns();
    if (!columns || columns->getColumnCount() == 0) return;
    const int32 wanted = font->getStringWidth(text.text16()) + kWidthExtra;
    // Widens only: replacing a long text with a shorter one does not narrow the column.
    if (columns->getTotalWidth() < wanted)
        columns->setColumnWidth(columns->getColumn(0)->getNumber(), wanted);
}

void UStringList::copyToClipboard() const {
    String text;
    for (int32 i = 0; i < strings.count(); ++i) {
        // Copies the stored texts, not their translations, and ends each row with a line break:
        // "A" and "B" give "A\nB\n".
        text.append(getString(i));
        text.append(u"\n");
    }
    IMutableDataSource* source = MemoryDataSource::create();
    if (!source) return;
    source->setText(text);
    QeltClipboard::instance()->setData(source);
}

int32 UStringList::handleMessage(FMessage* message) {
    if (message && (listFlags & kCopyToClipboard)) {
        if (message->isMessage(kContextMenuMessage)) {
            CmObject* object = message->getObject(kContextMenuKey);
            // The type is tested first because the cast below does not check it.
            if (object && object->isTypeOf("UMenu")) {
                static_cast<UMenu*>(object)->addItem(String(kCopyToClipboardTitle), kCopyToClipboardTag,
                                                     this);
                // Passed on: the views above add their entries after a separator.
                return 2;
            }
        } else if (message->isMessage(UMenuItem::kSelectMessage) &&
                   message->getInt(UMenuItem::kTagAttribute) == kCopyToClipboardTag) {
            copyToClipboard();
            return 1;
        }
    }
    // Reached for everything not answered above, including menu messages of a list without the
    // clipboard flag.
    return UMatrixView::handleMessage(message);
}

void UStringList::selectRow(int32 row) {
    // The matrix selection changes first, so a target told by the next call already finds the row
    // selected.
    UMatrixView::selectRow(row);
    setSelectionEdited(row);
}

void UStringList::deselectRow(int32 row) {
    UMatrixView::deselectRow(row);
    // The value holds one row, so deselecting any row clears it, whichever row was passed.
    if (selection->getValue() != -1) setSelectionEdited(-1);
}

void UStringList::deselectAll() {
    UMatrixView::deselectAll();
    // The test avoids reporting -1 again when nothing was selected.
    if (selection->getValue() != -1) setSelectionEdited(-1);
}

// --- UStringListWithTranslation ------------------------------------------------------------------

UStringListWithTranslation::UStringListWithTranslation() {
    values.setOwnership(CmContainer::kOwning);
}

UStringListWithTranslation::UStringListWithTranslation(const URect& frame, StyleBits style,
                                                       const char16* title)
    : UStringList(frame, style, 0, title) {
    values.setOwnership(CmContainer::kOwning);
}

UStringListWithTranslation::UStringListWithTranslation(const UStringListWithTranslation& other)
    : UStringList(other) {
    values.setOwnership(CmContainer::kOwning);
    // The order must stay the same, because the ids in the copied rows are positions in this list.
    values.assign(other.values);
}

void UStringListWithTranslation::addString(const char16* text, bool translate, const char16* value) {
    const String key(text ? text : u"");
    const String shown = translate ? translatedRowText(key) : key;
    // The id is the position the next line gives the value, so it must be taken before the append.
    // Rows are sorted but values stay in the order added: after "Pear" and then "Apple", row 0 is
    // "Apple" with id 1, and its value is `values` entry 1.
    auto* entry = new CmStringWithId(shown.text16(), values.count());
    // A translated row keeps its key as the value, and the `value` argument is then ignored.
    values.append(new CmString(translate ? key.text16() : (value ? value : u"")));
    int32 at = 0;
    for (; at < strings.count(); ++at)
        if (static_cast<const CmString*>(strings.at(at))->getString().compare(entry->getString()) > 0) break;
    strings.insertAt(at, entry);
    rowsChanged();
    widenFor(entry->getString());
}

bool UStringListWithTranslation::removeAll() {
    // Once the values are gone new ids start at 0 again. A target told of the deselection in the
    // next call gets null for a row's stored value.
    values.removeAll();
    return UStringList::removeAll();
}

const String* UStringListWithTranslation::getString(int32 row, bool displayed) const {
    if (row < 0 || row >= strings.count()) return nullptr;
    auto* entry = dynamic_cast<const CmStringWithId*>(strings.at(row));
    if (displayed) return &static_cast<const CmString*>(strings.at(row))->getString();
    // A row that is a plain `CmString` has no id, so it has a shown text but no stored value.
    if (!entry || entry->getId() < 0 || entry->getId() >= values.count()) return nullptr;
    return &static_cast<const CmString*>(values.at(entry->getId()))->getString();
}
