#include "tests/ui/demoeditor/demoboxes.h"

#include "sequencer/ui/standard/crosshaircursor.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/standard/crosshaircursor.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/urect.h"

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

} // namespace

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
    const bool copy = name == GViewer::kDuplicateAction;
    if (name != GViewer::kMoveAction && !copy) return GViewer::handleMessage(message);
    auto* origin = static_cast<UPoint*>(action->getObject(GViewer::kOriginAttribute));
    auto* destination = static_cast<UPoint*>(action->getObject(GViewer::kDestinationAttribute));
    GSelection* selection = getSelection();
    if (!origin || !destination || !selection) return 0;
    const int32 dx = destination->x - origin->x;
    const int32 dy = destination->y - origin->y;
    std::vector<int32> ids;
    for (int32 i = 0; i < selection->count(); ++i)
        if (CmObject* object = selection->at(i); object && object->isTypeOf("DemoBox", true))
            ids.push_back(static_cast<DemoBox*>(object)->data.id);
    for (const int32 id : ids)
        if (copy)
            addBox(id, dx, dy);
        else
            moveBox(id, dx, dy);
    return 1;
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
    if (object && object->isTypeOf("UDragPack")) {
        // A drag pack stands for the selected boxes together.
        GSelection* selection = getSelection();
        bool any = false;
        for (int32 i = 0; selection && i < selection->count(); ++i) {
            URect one;
            if (!getObjectRect(selection->at(i), one)) continue;
            rect.rect =
                any ? FRect(std::min(rect.rect.left, one.rect.left), std::min(rect.rect.top, one.rect.top),
                            std::max(rect.rect.right, one.rect.right),
                            std::max(rect.rect.bottom, one.rect.bottom))
                    : one.rect;
            any = true;
        }
        return any;
    }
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
    addTool(new GSizeTool(GSizeTool::kLeft | GSizeTool::kRight));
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
