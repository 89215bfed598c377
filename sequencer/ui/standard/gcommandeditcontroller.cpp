#include "sequencer/ui/standard/gcommandeditcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <cstring>
#include <memory>

CMOBJECT_REGISTER(GCommandEditController, FController, 0)

namespace {

constexpr int32 kRowHeight = 18;

// The matrix's cells are the controller's rows; it holds the controller while it lives.
class CommandListDef : public UMatrixDef {
public:
    explicit CommandListDef(GCommandEditController* controller) : controller(controller) {
        controller->addRef();
    }
    CommandListDef(const CommandListDef& other) : UMatrixDef(other), controller(other.controller) {
        controller->addRef();
    }
    ~CommandListDef() override { controller->release(); }
    CmObject* clone() const override { return new CommandListDef(*this); }
    bool getCellText(int32 column, int32 row, String& out) override {
        return controller->getCellText(column, row, out);
    }

private:
    GCommandEditController* controller;
};

String keysOf(const GCommandManager& manager, const String& category, const String& name) {
    CmLinkedList keys;
    String text;
    if (!manager.findKeys(category.text8(), name.text8(), keys)) return text;
    for (const CmLink* link = keys.getHead(); link; link = link->next) {
        if (link != keys.getHead()) text.append(u", ");
        String keyText;
        text.append(static_cast<GKeyCommand*>(link->object)->getKey().toString(keyText));
    }
    return text;
}

} // namespace

GCommandEditController::GCommandEditController(GCommandManager* commandManager)
    : manager(commandManager ? commandManager : GCommandManager::instance()) {
    manager->addRef();
    refresh();
}

GCommandEditController::GCommandEditController(const GCommandEditController& other)
    : FController(other), manager(other.manager), rows(other.rows) {
    manager->addRef();
}

GCommandEditController::~GCommandEditController() {
    manager->release();
}

void GCommandEditController::refresh() {
    rows.clear();
    std::unique_ptr<CmIterator> categories(manager->categories.newIterator());
    while (!categories->isDone()) {
        auto* category = static_cast<GCommandCategory*>(categories->next());
        if (!category) continue;
        for (int32 i = 0; i < category->countCommands(); i++) {
            GCommand* command = category->getCommand(i);
            if (!command) continue;
            Row row;
            row.category = command->getCategory();
            row.name = command->getName();
            row.title = command->getTitle().isEmpty() ? command->getName() : command->getTitle();
            row.keys = keysOf(*manager, command->getCategory(), command->getName());
            rows.push_back(row);
        }
    }
}

const GCommandEditController::Row* GCommandEditController::getRow(int32 index) const {
    if (index < 0 || index >= countRows()) return nullptr;
    return &rows[size_t(index)];
}

bool GCommandEditController::getCellText(int32 column, int32 row, String& out) const {
    const Row* entry = getRow(row);
    if (!entry || column < 0 || column >= kColumnCount) return false;
    out = column == 0 ? entry->category : column == 1 ? entry->title : entry->keys;
    return true;
}

UView* GCommandEditController::createListView(const URect& frame) {
    auto* columns = new UColumnList(0);
    const int32 width = frame.rect.getWidth();
    columns->addColumn(width / 4, u"Category", 40);
    columns->addColumn(width / 2, u"Command", 60);
    columns->addColumn(width - width / 4 - width / 2, u"Keys", 40);
    auto* definition = new CommandListDef(this);
    // The view takes over both references.
    auto* view = new UMatrixView(frame,
                                 UMatrixView::kMatrixVScroll | UMatrixView::kMatrixTitle |
                                     UMatrixView::kMatrixSelect | UMatrixView::kMatrixExclusive,
                                 definition, columns);
    view->setRowHeight(kRowHeight);
    view->setRowCount(countRows());
    return view;
}

UView* GCommandEditController::createView(const char8* name, UIViewElement* element) {
    if (name && (std::strcmp(name, kListName) == 0 || std::strcmp(name, kTemplateName) == 0)) {
        URect frame(FRect(0, 0, 560, 400));
        if (element && element->getSizeRect().getWidth() > 0) frame = URect(element->getSizeRect());
        return createListView(frame);
    }
    return FController::createView(name, element);
}

bool GCommandEditController::loadNextAlternateSet() {
    return false;
}

namespace {

// "Toggle Alternate Key Commands" loads through the key-command editor.
const bool alternateSetLoaderInstalled =
    (GCommandManager::setAlternateSetLoader(&GCommandEditController::loadNextAlternateSet), true);

} // namespace
