#include "tests/ui/demoeditor/demoboxes.h"

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/win/urect.h"

#include <algorithm>

namespace demoeditor {

namespace {

UColor opaque(uint32 rgb) {
    return UColor(0xFF000000u | rgb);
}

} // namespace

DemoBoxView::DemoBoxView(const FRect& frame, const char16* name, int32 number, bool mirrored,
                         std::vector<Box> boxes, Report report)
    : UView(URect(frame), name), number(number), mirrored(mirrored), boxes(std::move(boxes)),
      report(std::move(report)) {
    nextId = 1;
    for (const Box& box : this->boxes) nextId = std::max(nextId, box.id + 1);
}

bool DemoBoxView::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        port.setBrush(UBrush(opaque(kBackground)));
        port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        for (const Box& box : boxes) {
            port.setBrush(UBrush(opaque(box.colour)));
            port.fillRect(URect(box.rect));
        }
    }
    return UView::drawSubViews(update);
}

const Box* DemoBoxView::findBox(int32 id) const {
    for (const Box& box : boxes)
        if (box.id == id) return &box;
    return nullptr;
}

const Box* DemoBoxView::boxAt(int32 x, int32 y) const {
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (x >= it->rect.left && x < it->rect.right && y >= it->rect.top && y < it->rect.bottom) return &*it;
    return nullptr;
}

bool DemoBoxView::moveBox(int32 id, int32 dx, int32 dy) {
    const Box* found = findBox(id);
    if (!found) return false;
    FRect rect = found->rect;
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    return sizeBox(id, rect);
}

bool DemoBoxView::sizeBox(int32 id, const FRect& rect) {
    for (Box& box : boxes)
        if (box.id == id) {
            box.rect = rect;
            invalidate();
            reportBox(box);
            return true;
        }
    return false;
}

int32 DemoBoxView::addBox(int32 id, int32 dx, int32 dy) {
    const Box* found = findBox(id);
    if (!found) return 0;
    Box copy = *found;
    copy.id = nextId++;
    copy.rect.left += dx;
    copy.rect.right += dx;
    copy.rect.top += dy;
    copy.rect.bottom += dy;
    boxes.push_back(copy);
    invalidate();
    reportBox(copy);
    return copy.id;
}

bool DemoBoxView::removeBox(int32 id) {
    const auto it = std::find_if(boxes.begin(), boxes.end(), [id](const Box& box) { return box.id == id; });
    if (it == boxes.end()) return false;
    boxes.erase(it);
    invalidate();
    if (report) report("removed " + std::to_string(number) + " " + std::to_string(id));
    return true;
}

void DemoBoxView::reportBoxes() const {
    for (const Box& box : boxes) reportBox(box);
}

void DemoBoxView::reportBox(const Box& box) const {
    if (!report) return;
    report("box " + std::to_string(number) + " " + std::to_string(box.id) + " " +
           std::to_string(box.rect.left) + " " + std::to_string(box.rect.top) + " " +
           std::to_string(box.rect.right) + " " + std::to_string(box.rect.bottom));
}

std::vector<Box> firstViewBoxes() {
    return {{1, FRect(20, 20, 80, 60), 0xD03030},
            {2, FRect(120, 30, 200, 70), 0x30A040},
            {3, FRect(240, 20, 300, 90), 0x3050D0}};
}

std::vector<Box> secondViewBoxes() {
    // Mirrored: laid out from the right edge of a view 600 wide.
    return {{1, FRect(520, 20, 580, 60), 0xE0A020}, {2, FRect(380, 30, 460, 80), 0x9030C0}};
}

} // namespace demoeditor
