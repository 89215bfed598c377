#include "tests/ui/demoeditor/demoboxes.h"

#include "sequencer/ui/standard/crosshaircursor.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/standard/crosshaircursor.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/gmanipulationhooks.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/selectedrects.h"

#include <algorithm>

namespace demoeditor {

namespace {

constexpr const char16* kDemoTitle = u"Demo Editor";
constexpr int32 kDemoToolbarHeight = 30;
constexpr int32 kGripSize = 16;
constexpr int32 kToolGroupLeft = 4;

UColor opaque(uint32 rgb) {
    return UColor(0xFF000000u | rgb);
}

bool touches(const FRect& box, const FRect& band) {
    return box.left <= band.right && band.left <= box.right && box.top <= band.bottom &&
           band.top <= box.bottom;
}

FRect ordered(const FRect& r) {
    return FRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom));
}

// A sized rect in order (an edge dragged over the opposite one swaps them) and at least one
// pixel wide and high.
FRect sizedRect(const FRect& r) {
    FRect out = ordered(r);
    out.right = std::max(out.right, out.left + 1);
    out.bottom = std::max(out.bottom, out.top + 1);
    return out;
}

int32 roundToGrid(int32 value, int32 grid) {
    const int32 down = value >= 0 ? value / grid * grid : -((-value + grid - 1) / grid) * grid;
    return value - down < grid - (value - down) ? down : down + grid;
}

URect* rectAttribute(GAction* action, const char8* key) {
    CmObject* object = action->getObject(key);
    return object && object->isTypeOf("URect", true) ? static_cast<URect*>(object) : nullptr;
}

UPoint* pointAttribute(GAction* action, const char8* key) {
    CmObject* object = action->getObject(key);
    return object && object->isTypeOf("UPoint", true) ? static_cast<UPoint*>(object) : nullptr;
}

// The label of the demo's size drags: the position of the pointer in the viewer, "x <n>".
class DemoPositionLabel : public TextFeedbackDrawer {
public:
    bool getText(UView*, const UPoint& where, String& text) override {
        text = String(("x " + std::to_string(where.x)).c_str());
        return true;
    }
};

} // namespace

DemoBoxEdit::DemoBoxEdit(DemoBoxView* view) : view(view) {
    if (view) view->addRef();
}

DemoBoxEdit::~DemoBoxEdit() {
    if (view) view->release();
}

void DemoBoxEdit::changeBox(int32 id, const FRect& before, const FRect& after) {
    if (!(before == after)) changes.push_back({id, before, after});
}

void DemoBoxEdit::addBox(const BoxData& box) {
    added.push_back(box);
}

bool DemoBoxEdit::doIt() {
    if (!view || isEmpty()) return false;
    for (const Change& change : changes)
        if (!view->sizeBox(change.id, change.after)) return false;
    for (const BoxData& box : added)
        if (!view->insertBox(box)) return false;
    return true;
}

bool DemoBoxEdit::undoIt() {
    if (!view) return false;
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        if (!view->removeBox(it->id)) return false;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (!view->sizeBox(it->id, it->before)) return false;
    return true;
}

DemoBoxView::DemoBoxView(const FRect& frame, const char16* name, int32 number, bool mirrored,
                         const std::vector<BoxData>& given, Report report)
    : GViewer(URect(frame)), number(number), mirrored(mirrored), report(std::move(report)) {
    setName(name);
    setFocusable(true);
    setViewerFlags(GViewer::kTakesUnitTool);
    for (const BoxData& box : given) {
        boxes.push_back(new DemoBox(box));
        nextId = std::max(nextId, box.id + 1);
    }
}

DemoBoxView::~DemoBoxView() {
    for (DemoBox* box : boxes) box->release();
}

bool DemoBoxView::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        port.setBrush(UBrush(opaque(kBackground)));
        port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        for (const DemoBox* box : boxes) {
            port.setBrush(UBrush(opaque(box->data.colour)));
            port.fillRect(URect(box->data.rect));
        }
    }
    return GViewer::drawSubViews(update);
}

int32 DemoBoxView::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(GAction::kInterpretMessage)) return GViewer::handleMessage(message);
    CmObject* carried = message->getObject(GAction::kActionAttribute);
    auto* action = carried && carried->isTypeOf("GAction", true) ? static_cast<GAction*>(carried) : nullptr;
    if (!action) return 0;
    const std::string name = action->getName().text8();
    if (name == GSizeManipulator::kSizeAction) return interpretSize(action);
    if (name == GLineManipulator::kLineManipulation) return interpretLine(action);
    const bool copy = name == GViewer::kDuplicateAction;
    if (name != GViewer::kMoveAction && !copy) return GViewer::handleMessage(message);
    const UPoint* origin = pointAttribute(action, GViewer::kOriginAttribute);
    const UPoint* destination = pointAttribute(action, GViewer::kDestinationAttribute);
    if (!origin || !destination || !getSelection()) return 0;
    const int32 dx = destination->x - origin->x;
    const int32 dy = destination->y - origin->y;
    if (report) report("action " + name);
    auto* edit = new DemoBoxEdit(this);
    for (const int32 id : selectedIds()) {
        const DemoBox* box = findBox(id);
        if (!box) continue;
        FRect moved = box->data.rect;
        moved.left += dx;
        moved.right += dx;
        moved.top += dy;
        moved.bottom += dy;
        if (copy) {
            BoxData added = box->data;
            added.id = nextId++;
            added.rect = moved;
            edit->addBox(added);
        } else {
            edit->changeBox(id, box->data.rect, moved);
        }
    }
    return performEdit(edit, copy ? GViewer::kDuplicateAction : GViewer::kMoveAction);
}

int32 DemoBoxView::interpretSize(GAction* action) {
    const URect* newSize = rectAttribute(action, GSizeManipulator::kNewSize);
    const URect* oldSize = rectAttribute(action, GSizeManipulator::kOldSize);
    CmObject* object = action->getObject(GSizeManipulator::kObjectAttribute);
    DemoBox* sized = nullptr;
    for (DemoBox* box : boxes)
        if (box == object) sized = box;
    if (!newSize || !oldSize || !sized) return 0;
    const bool common = action->getInt(GSizeManipulator::kCommonPositionAttribute) != 0;
    if (report) {
        std::string line = "action " + std::string(GSizeManipulator::kSizeAction);
        if (action->getInt(GSizeManipulator::kNoSnappingAttribute))
            line += std::string(" ") + GSizeManipulator::kNoSnappingAttribute;
        if (common) line += std::string(" ") + GSizeManipulator::kCommonPositionAttribute;
        if (action->getInt(GSizeManipulator::kSizeSelectionAttribute))
            line += std::string(" ") + GSizeManipulator::kSizeSelectionAttribute;
        report(line);
    }
    // The edges that moved, and by how much.
    const FRect& from = oldSize->rect;
    const FRect& to = newSize->rect;
    const int32 dl = to.left - from.left, dt = to.top - from.top;
    const int32 dr = to.right - from.right, db = to.bottom - from.bottom;
    auto* edit = new DemoBoxEdit(this);
    edit->changeBox(sized->data.id, sized->data.rect, sizedRect(to));
    if (action->getInt(GSizeManipulator::kSizeSelectionAttribute))
        for (const int32 id : selectedIds()) {
            const DemoBox* other = findBox(id);
            if (!other || other == sized) continue;
            FRect r = other->data.rect;
            auto edge = [common](int32& value, int32 delta, int32 position) {
                if (delta != 0) value = common ? position : value + delta;
            };
            edge(r.left, dl, to.left);
            edge(r.top, dt, to.top);
            edge(r.right, dr, to.right);
            edge(r.bottom, db, to.bottom);
            edit->changeBox(id, other->data.rect, sizedRect(r));
        }
    return performEdit(edit, GSizeManipulator::kSizeAction);
}

int32 DemoBoxView::interpretLine(GAction* action) {
    const UPoint* start = pointAttribute(action, GLineManipulator::kStartAttribute);
    const UPoint* end = pointAttribute(action, GLineManipulator::kEndAttribute);
    if (!start || !end) return 0;
    if (report) report("action " + std::string(GLineManipulator::kLineManipulation));
    FRect r = ordered(FRect(start->x, start->y, end->x, end->y));
    r.right = std::max(r.right, r.left + kLineThickness);
    r.bottom = std::max(r.bottom, r.top + kLineThickness);
    auto* edit = new DemoBoxEdit(this);
    edit->addBox({nextId++, r, kLineColour});
    return performEdit(edit, GLineManipulator::kLineManipulation);
}

int32 DemoBoxView::performEdit(DemoBoxEdit* edit, const char8* name) {
    if (edit->isEmpty()) {
        edit->release();
        return 0;
    }
    auto* action = new GAction(GCommand::kEditCategory, name);
    action->addTarget(edit->getInterface(), false);
    const String title(name);
    bool done = false;
    if (GActionProcessorBase* processor = getActionProcessor())
        done = processor->perform(action, title.text16());
    else
        done = action->execute();
    action->release();
    return done ? 1 : -1;
}

bool DemoBoxView::snapPoint(UPoint& point, CmObject*) {
    point.x = roundToGrid(point.x, kGrid);
    point.y = roundToGrid(point.y, kGrid);
    return true;
}

std::vector<int32> DemoBoxView::selectedIds() {
    std::vector<int32> ids;
    GSelection* selection = getSelection();
    for (int32 i = 0; selection && i < selection->count(); ++i)
        if (CmObject* object = selection->at(i); object && object->isTypeOf("DemoBox", true))
            ids.push_back(static_cast<DemoBox*>(object)->data.id);
    return ids;
}

GActionProcessorBase* DemoBoxView::getActionProcessor() const {
    if (GEditController* controller = getEditController()) return controller->getActionProcessor();
    return GActionProcessorBase::getDefaultProcessor();
}

CmObject* DemoBoxView::findObjectAt(const UPoint& where) {
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        const FRect& r = (*it)->data.rect;
        if (where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom) return *it;
    }
    return nullptr;
}

bool DemoBoxView::collectObjectsInRect(const URect& rect, CmContainer& list) {
    const FRect& r = rect.rect;
    const FRect band(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom));
    bool any = false;
    for (DemoBox* box : boxes)
        if (touches(box->data.rect, band)) {
            list.add(box);
            any = true;
        }
    return any;
}

bool DemoBoxView::getObjectRect(CmObject* object, URect& rect) {
    // A drag pack stands for the selected boxes together.
    if (object && object->isTypeOf("UDragPack")) return selectedObjectsRect(*this, rect);
    for (DemoBox* box : boxes)
        if (box == object) {
            rect.rect = box->data.rect;
            return true;
        }
    return false;
}

bool DemoBoxView::endSelectionChange(GSelection* changed) {
    if (report) {
        std::string line = "selection " + std::to_string(number);
        for (int32 i = 0; changed && i < changed->count(); ++i)
            if (CmObject* object = changed->at(i); object && object->isTypeOf("DemoBox", true))
                line += " " + std::to_string(static_cast<DemoBox*>(object)->data.id);
        report(line);
    }
    return GViewer::endSelectionChange(changed);
}

DemoBox* DemoBoxView::findBox(int32 id) const {
    for (DemoBox* box : boxes)
        if (box->data.id == id) return box;
    return nullptr;
}

bool DemoBoxView::moveBox(int32 id, int32 dx, int32 dy) {
    const DemoBox* found = findBox(id);
    if (!found) return false;
    FRect rect = found->data.rect;
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    return sizeBox(id, rect);
}

bool DemoBoxView::sizeBox(int32 id, const FRect& rect) {
    DemoBox* box = findBox(id);
    if (!box) return false;
    box->data.rect = rect;
    invalidate();
    reportBox(box->data);
    return true;
}

int32 DemoBoxView::addBox(int32 id, int32 dx, int32 dy) {
    const DemoBox* found = findBox(id);
    if (!found) return 0;
    BoxData copy = found->data;
    copy.id = nextId++;
    copy.rect.left += dx;
    copy.rect.right += dx;
    copy.rect.top += dy;
    copy.rect.bottom += dy;
    boxes.push_back(new DemoBox(copy));
    invalidate();
    reportBox(copy);
    return copy.id;
}

bool DemoBoxView::insertBox(const BoxData& box) {
    if (findBox(box.id)) return false;
    boxes.push_back(new DemoBox(box));
    nextId = std::max(nextId, box.id + 1);
    invalidate();
    reportBox(box);
    return true;
}

bool DemoBoxView::removeBox(int32 id) {
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
        if ((*it)->data.id == id) {
            // The selection holds no references: the box leaves it before it goes.
            if (GSelection* selection = getSelection()) selection->remove(*it);
            (*it)->release();
            boxes.erase(it);
            invalidate();
            if (report) report("removed " + std::to_string(number) + " " + std::to_string(id));
            return true;
        }
    return false;
}

void DemoBoxView::reportBoxes() const {
    for (const DemoBox* box : boxes) reportBox(box->data);
}

void DemoBoxView::reportBox(const BoxData& box) const {
    if (!report) return;
    report("box " + std::to_string(number) + " " + std::to_string(box.id) + " " +
           std::to_string(box.rect.left) + " " + std::to_string(box.rect.top) + " " +
           std::to_string(box.rect.right) + " " + std::to_string(box.rect.bottom));
}

bool DemoBoxView::onMouseMove(const UPoint& where) {
    const bool result = GViewer::onMouseMove(where);
    reportCrossHairs();
    return result;
}

bool DemoBoxView::onMouseExit(const UPoint& where) {
    const bool result = GViewer::onMouseExit(where);
    reportCrossHairs();
    return result;
}

void DemoBoxView::reportCrossHairs() const {
    GEditUnitController* unit = getEditUnit();
    if (!report || !unit) return;
    for (int32 i = 0; i < unit->countViewers(); ++i) {
        auto* viewer = dynamic_cast<DemoBoxView*>(unit->getViewerAt(i));
        if (!viewer) continue;
        const CrossHairCursor* cursor = viewer->getCrossHair();
        std::string line = "crosshair " + std::to_string(viewer->getNumber());
        if (!cursor || !cursor->isShown()) {
            report(line + " none");
            continue;
        }
        const UPoint& at = cursor->getPoint();
        report(line + " " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
               (cursor->drawsVerticalLine() ? "V" : "") + (cursor->drawsHorizontalLine() ? "H" : ""));
    }
}

DemoUnit::DemoUnit(Report report) : report(std::move(report)) {
    addTool(new GSelectTool);
    addTool(new DemoSizeTool(GSizeTool::kLeft | GSizeTool::kRight));
    // The draw tool has three options ("Tool 3" while it is current steps through them).
    auto* draw = new GDrawTool;
    draw->addOption(u"Red", 1, nullptr, nullptr);
    draw->addOption(u"Green", 2, nullptr, nullptr);
    draw->addOption(u"Blue", 3, nullptr, nullptr);
    // Its option menu offers the palette, and it shows the cross-hair where the settings switch
    // the lines on.
    draw->setFlags(draw->getFlags() | GTool::kOpenAsPalette);
    draw->setCrossHair(true);
    addTool(draw);
    addTool(new GLineTool);
}

GManipulator* DemoSizeTool::createManipulator(GViewer* target, const UPoint& where) {
    GManipulator* plain = GSizeTool::createManipulator(target, where);
    if (!plain) return nullptr;
    // The size tool's manipulator for the same press, with the selection sized together and the
    // snapped position (not the raw pointer) written into the rect the action carries.
    auto* from = static_cast<GSizeManipulator*>(plain);
    FRect objectRect;
    from->getInitialRect(objectRect);
    auto* sizing = new GSizeManipulator(target, where,
                                        from->getSizeFlags() | GSizeManipulator::kSizeSelection |
                                            GSizeManipulator::kWriteClamped,
                                        objectRect, from->getLimitRect(), from->getObject());
    plain->release();
    sizing->addHook(new GDrawFeedbackManipHook(new DemoPositionLabel, true));
    return sizing;
}

UView* DemoUnit::createView(const URect& rect) {
    auto* frame = new GEditFrame(rect, this);
    auto* content = new UView(URect(FRect(0, 0, 600, 440)), u"boxes");
    views[0] = new DemoBoxView(FRect(0, 0, 600, 200), u"first", 0, false, firstViewBoxes(), report);
    views[1] = new DemoBoxView(FRect(0, 220, 600, 420), u"second", 1, true, secondViewBoxes(), report);
    for (DemoBoxView* view : views) {
        content->addSubView(view);
        addViewer(view);
    }
    auto* scroller = new UScrollView(URect(FRect(0, 0, rect.rect.getWidth(), rect.rect.getHeight())),
                                     UScrollView::kHorizontalBar | UScrollView::kVerticalBar, content);
    scroller->setAttach(UView::kAttachAll);
    frame->addSubView(scroller);
    // The grip in the corner between the scroll bars resizes the window.
    const int32 width = rect.rect.getWidth();
    const int32 height = rect.rect.getHeight();
    auto* grip =
        new USizeHandle(URect(FRect(width - kGripSize, height - kGripSize, width, height)), 1, 1, false);
    grip->setAttach(UView::kAttachRight | UView::kAttachBottom);
    frame->addSubView(grip);
    return frame;
}

UView* DemoUnit::getToolbar() {
    auto* row = new UView(URect(FRect(0, 0, 0, kDemoToolbarHeight)), u"toolbar");
    // The edit controller's tool group from the skin's "ToolBarSwitches".
    if (GEditController* controller = getEditController())
        if (UView* group = controller->buildToolGroup(URect(FRect(kToolGroupLeft, 0, kToolGroupLeft, 0))))
            row->addSubView(group);
    return row;
}

bool DemoUnit::getTitle(String& out) {
    out = String(kDemoTitle);
    return true;
}

std::vector<BoxData> firstViewBoxes() {
    return {{1, FRect(20, 20, 80, 60), 0xD03030},
            {2, FRect(120, 30, 200, 70), 0x30A040},
            {3, FRect(240, 20, 300, 90), 0x3050D0}};
}

std::vector<BoxData> secondViewBoxes() {
    // Mirrored: laid out from the right edge of a viewer 600 wide.
    return {{1, FRect(520, 20, 580, 60), 0xE0A020}, {2, FRect(380, 30, 460, 80), 0x9030C0}};
}

} // namespace demoeditor
