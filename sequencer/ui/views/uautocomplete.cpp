#include "sequencer/ui/views/uautocomplete.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fobjectdescription.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/fstringmatcher.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(UAutoCompleteController, FController, 0)

namespace {

UAutoCompleteController* currentCompletion = nullptr;

// Standard colours of the candidates' characters: those in the match's position set, the others.
constexpr int32 kPositionColour = 0;
constexpr int32 kOtherColour = 11;
constexpr int32 kListFont = 5;

UFont completionListFont() {
    UScheme* scheme = UScheme::getDefaultScheme();
    return scheme ? scheme->getFont(kListFont) : UFont();
}

int32 textLength(const char16* text) {
    int32 length = 0;
    while (text && text[length]) ++length;
    return length;
}

// The field's client rectangle on the screen.
FRect fieldOnScreen(UTextEdit* field) {
    UPoint origin(0, 0);
    field->clientToScreen(origin);
    const FRect& frame = field->getFrameRect().rect;
    return FRect(origin.x, origin.y, origin.x + frame.getWidth(), origin.y + frame.getHeight());
}

FRect screenRect() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getScreenRect().rect : FRect();
}

} // namespace

// The table the list window shows: the candidates' texts in the first column.
class UAutoCompleteListDef : public UMatrixDef {
public:
    UAutoCompleteListDef(UAutoCompleteController* owner, IStringMatchList* list) : controller(owner) {
        setCandidates(list);
    }
    ~UAutoCompleteListDef() override {
        if (candidates) candidates->release();
    }

    // New candidates: the view gets their count and selects the first row.
    void setCandidates(IStringMatchList* list) {
        if (list) list->addRef();
        if (candidates) candidates->release();
        candidates = list;
        if (UMatrixView* view = getMatrixView()) {
            view->setRowCount(candidates ? candidates->count() : 0);
            view->selectRow(0, true);
        }
    }
    void forgetController() { controller = nullptr; }

    void setMatrixView(UMatrixView* view) override {
        UMatrixDef::setMatrixView(view);
        if (view) view->setRowCount(candidates ? candidates->count() : 0);
    }

    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override {
        if (column != 0 || !candidates) return true;
        IObjectDescription* description = candidates->getDescription(row);
        const StringMatch* match = candidates->getMatch(row);
        if (!description) return true;
        const char16* text = description->getText();
        const int32 length = textLength(text);
        UFont font = completionListFont();
        int32 x = rect.rect.left;
        for (int32 start = 0; start < length;) {
            const bool inSet = match && match->positions.getBit(uint32(start));
            int32 end = start + 1;
            while (end < length && (match && match->positions.getBit(uint32(end))) == inSet) ++end;
            const String run(text + start, end - start);
            font.setColor(UColor(inSet ? kPositionColour : kOtherColour));
            port.setFont(font);
            port.drawString(run.text16(), URect(FRect(x, rect.rect.top, rect.rect.right, rect.rect.bottom)),
                            0x1, 0);
            x += font.getStringWidth(run.text16());
            start = end;
        }
        return true;
    }

    bool cellClicked(UMatrixView* view, int32, int32 row, bool afterSelection) override {
        if (afterSelection) return false;
        UController* ui = UController::instance();
        if (ui && ui->isDoubleClick() && controller) {
            controller->applyCandidate(view->getFirstSelectedRow());
            return true;
        }
        view->selectRow(row, true);
        return false;
    }

private:
    UAutoCompleteController* controller;
    IStringMatchList* candidates = nullptr;
};

UAutoCompleteController::UAutoCompleteController() = default;

UAutoCompleteController::UAutoCompleteController(UTextEdit* textField, IObjectDescriptionList* candidates,
                                                 IAutoCompleteSource* completionSource)
    : field(textField), all(candidates), source(completionSource) {
    if (source) source->addRef();
}

UAutoCompleteController::UAutoCompleteController(const UAutoCompleteController& other)
    : FController(other), field(other.field), all(other.all), current(other.current), source(other.source) {
    if (all) all->addRef();
    if (current) current->addRef();
    if (source) source->addRef();
}

UAutoCompleteController::~UAutoCompleteController() {
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    closePopup();
    if (source) source->release();
    if (current) current->release();
    if (all) all->release();
}

UAutoCompleteController* UAutoCompleteController::getCurrent() {
    return currentCompletion;
}

bool UAutoCompleteController::handleKey(UTextEdit* field, const UKeyCode& key) {
    if (key.virtualKey == UKeyCode::kEscape) {
        endCompletion(field);
        return false;
    }
    if (!currentCompletion) {
        UValue* value = field ? field->getValue() : nullptr;
        CmObject* owner = value ? value->getController() : nullptr;
        IAutoCompleteSource* found = nullptr;
        if (!owner ||
            owner->queryInterface(IAutoCompleteSource::iid, reinterpret_cast<void**>(&found)) != kResultOk ||
            !found)
            return false;
        IObjectDescriptionList* list = createObjectDescriptionList();
        found->collectCandidates(list);
        currentCompletion = new UAutoCompleteController(field, list, found);
        found->release();
    }
    // The key may end the completion (Return takes a candidate): keep it alive meanwhile.
    UAutoCompleteController* running = currentCompletion;
    running->addRef();
    const bool consumed = running->onKey(key);
    running->release();
    return consumed;
}

void UAutoCompleteController::endCompletion(UTextEdit*) {
    UAutoCompleteController* ended = currentCompletion;
    currentCompletion = nullptr;
    if (ended) ended->release();
}

bool UAutoCompleteController::handleListMessage(FMessage& message) {
    UMatrixView* view = currentCompletion ? currentCompletion->getListView() : nullptr;
    return view && view->handleMessage(&message) == 1;
}

UMatrixView* UAutoCompleteController::getListView() const {
    if (!listWindow) return nullptr;
    for (UView* child = listWindow->getFirstSubView(); child; child = listWindow->getNextSubView(child))
        if (child->isTypeOf("UMatrixView", true)) return static_cast<UMatrixView*>(child);
    return nullptr;
}

bool UAutoCompleteController::onKey(const UKeyCode& key) {
    switch (key.virtualKey) {
    case UKeyCode::kReturn:
    case UKeyCode::kEnter: {
        if (!listWindow) return false;
        UMatrixView* view = getListView();
        if (definition && current && view) applyCandidate(view->getFirstSelectedRow());
        return true;
    }
    case UKeyCode::kEnd:
    case UKeyCode::kHome:
    case UKeyCode::kUp:
    case UKeyCode::kDown:
    case UKeyCode::kPageUp:
    case UKeyCode::kPageDown: {
        UController* ui = UController::instance();
        if ((ui && (ui->getModifiers() & IMainLoop::kShift)) || (key.modifiers & UKeyCode::kShift) ||
            !listWindow)
            return false;
        UMatrixView* view = getListView();
        if (!view) return false;
        // The list's grid takes the navigation keys.
        view->getGrid()->onKeyDown(key);
        IObjectDescription* chosen = current ? current->getDescription(view->getFirstSelectedRow()) : nullptr;
        if (chosen && field) field->setEditText(chosen->getText());
        return true;
    }
    default:
        FMessenger::instance()->postMessage(this, new FMessage(kSearchStringChanged));
        return false;
    }
}

int32 UAutoCompleteController::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kSearchStringChanged)) return 0;
    updateCandidates();
    return 1;
}

void UAutoCompleteController::updateCandidates() {
    if (!field) return;
    const String text = field->getText();
    IStringMatcher* matcher = createStringMatcher(text.text16());
    if (all && matcher) {
        IStringMatchList* matches = matcher->matchList(all);
        if (matches != current) {
            if (current) current->release();
            current = matches;
        } else if (matches) {
            matches->release();
        }
    }
    if (matcher) matcher->release();
    if (current && current->count() > 0 && !text.isEmpty()) {
        if (listWindow) {
            definition->setCandidates(current);
            fitColumns();
            positionPopup();
        } else {
            createPopup();
        }
        if (listWindow) listWindow->show();
        return;
    }
    closePopup();
}

void UAutoCompleteController::getColumnWidths(int32& first, int32& second) const {
    first = second = 0;
    if (!current) return;
    const char16* longest = nullptr;
    const char16* longestInfo = nullptr;
    int32 longestLength = -1, longestInfoLength = 0;
    for (int32 i = 0; i < current->count(); ++i) {
        IObjectDescription* description = current->getDescription(i);
        if (!description) continue;
        const int32 length = textLength(description->getText());
        if (length > longestLength) {
            longestLength = length;
            longest = description->getText();
        }
        const int32 infoLength = textLength(description->getInfo());
        if (infoLength > longestInfoLength) {
            longestInfoLength = infoLength;
            longestInfo = description->getInfo();
        }
    }
    const UFont font = completionListFont();
    first = font.getStringWidth(longest ? longest : u"") + kColumnRoom;
    second = longestInfo ? font.getStringWidth(longestInfo) + kColumnRoom : 0;
}

void UAutoCompleteController::fitColumns() {
    UMatrixView* view = getListView();
    UColumnList* columns = view ? view->getColumns() : nullptr;
    if (!columns) return;
    int32 first = 0, second = 0;
    getColumnWidths(first, second);
    if (UColumn* column = columns->getColumn(0)) column->setWidth(first);
    if (UColumn* column = columns->getColumn(1)) column->setWidth(second);
}

void UAutoCompleteController::createPopup() {
    if (!field || !current) return;
    const int32 rows = current->count();
    definition = new UAutoCompleteListDef(this, current);
    auto* columns = new UColumnList;
    columns->addColumn(kColumnWidth, nullptr, -1);
    columns->addColumn(kColumnWidth, nullptr, -1);
    // The view takes over the references handed in; the controller keeps one of its own on the
    // definition.
    definition->addRef();
    auto* view = new UMatrixView(URect(FRect(0, 0, 2 * kColumnWidth, kRowHeight * rows)), kMatrixFlags,
                                 definition, columns);
    view->setRowHeight(kRowHeight);
    view->setAttach(UView::kAttachAll);
    int32 first = 0, second = 0;
    getColumnWidths(first, second);
    if (UColumn* column = columns->getColumn(0)) column->setWidth(first);
    if (UColumn* column = columns->getColumn(1)) column->setWidth(second);
    const int32 width = first + second;
    view->setSize(URect(FRect(0, 0, width, kRowHeight * rows)), false);
    view->selectRow(0, true);

    const FRect place = fieldOnScreen(field);
    const FRect screen = screenRect();
    const int32 height = kRowHeight * rows;
    FRect frame;
    if (place.top > screen.getHeight() / 1.5)
        frame = FRect(place.left, place.top - height, place.left + width, place.top);
    else
        frame = FRect(place.left, place.bottom, place.left + width, place.bottom + height);
    listWindow = new UPopupWindow(URect(frame), UWindow::kNoActivate, nullptr);
    listWindow->setStateFlags(UPopupWindow::kCloseOnDeactivate, true);
    if (!listWindow->addSubView(view)) view->release();
    listWindow->setAttach(UView::kAttachAll);
    // The open window holds itself; this reference keeps it readable even when something else
    // closes it.
    listWindow->addRef();
    if (!listWindow->open()) {
        // No window could be made (no display): the list stays closed.
        listWindow->release();
        closePopup();
    }
}

void UAutoCompleteController::positionPopup() {
    if (!listWindow || !field) return;
    UMatrixView* view = getListView();
    const int32 rows = view ? view->getRowCount() : 0;
    UColumnList* columns = view ? view->getColumns() : nullptr;
    const int32 width = columns ? columns->getTotalWidth() : 0;
    FRect screen = screenRect();
    screen = FRect(screen.left + kScreenMargin, screen.top + kScreenMargin, screen.right - kScreenMargin,
                   screen.bottom - kScreenMargin);
    const FRect old = listWindow->getFrameRect().rect;
    FRect frame(old.left, old.top, old.left + width, old.top + kRowHeight * rows);
    if (fieldOnScreen(field).top > screen.getHeight() / 1.5)
        frame = FRect(old.left, old.bottom - kRowHeight * rows, old.left + width, old.bottom);
    frame = FRect(std::max(frame.left, screen.left), std::max(frame.top, screen.top),
                  std::min(frame.right, screen.right), std::min(frame.bottom, screen.bottom));
    listWindow->setSize(URect(frame), true);
}

void UAutoCompleteController::closePopup() {
    if (listWindow) {
        UPopupWindow* window = listWindow;
        listWindow = nullptr;
        if (window->isWindowOpen()) window->close();
        window->release();
    }
    if (definition) {
        definition->forgetController();
        definition->release();
        definition = nullptr;
    }
}

void UAutoCompleteController::applyCandidate(int32 index) {
    IObjectDescription* chosen = current ? current->getDescription(index) : nullptr;
    if (!chosen) return;
    addRef();
    if (field) field->setEditText(chosen->getText());
    if (source && chosen->getObject()) source->candidateChosen(chosen->getObject());
    if (UDesktop* desktop = UDesktop::instance()) desktop->clearFocusView();
    release();
}
