/*
 * Paints an action history as a grid, with branches as rows and steps as columns, and lets mouse
 * and keys select or activate a branch. rebuildLayout() walks the processor's tree through the
 * controller's filter into a tree of nodes and fills rowBranches, which maps each row to a branch
 * number. Painting, hit testing and key handling all read that layout, so a structure change has
 * to rebuild it first. Selections go to the controller, and its notifications bring the scrolling
 * and repainting.
 */
#include "sequencer/ui/standard/gactionbranchview.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/gactionprocessorcontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uschemecolor.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <deque>

namespace {

// An action in this state is painted as executed, one in any other state as undone.
constexpr int32 kExecutedActionState = 1;

UBitmap* branchBitmap(const char8* name) {
    UIWizard* wizard = UIWizard::instance();
    return wizard ? wizard->findBitmap(name) : nullptr;
}

} // namespace

GActionBranchView::Node::~Node() {
    if (action) action->release();
}

// The controller is used unchecked here and in nearly every method, so it must not be null; the
// reference taken here lasts as long as the view.
GActionBranchView::GActionBranchView(const URect& frame, GActionProcessorController* controller)
    : UView(frame, nullptr), controller(controller) {
    controller->addRef();
    controller->addDependent(this);
    setFocusable(true);
}

GActionBranchView::~GActionBranchView() {
    // Unregister while the reference is still held: release() may destroy the controller.
    controller->removeDependent(this);
    controller->release();
}

URect GActionBranchView::cellRect(int32 row, int32 depth) {
    const int32 left = kCellWidth * depth;
    const int32 top = kRowPitch * row;
    return URect(FRect(left, top, left + kCellWidth, top + kCellHeight));
}

URect GActionBranchView::bandRect(int32 row) const {
    const int32 top = kRowPitch * row;
    return URect(FRect(0, top, getClientWidth(), top + kCellHeight));
}

int32 GActionBranchView::getRowBranch(int32 row) const {
    return row >= 0 && row < countRows() ? rowBranches[size_t(row)] : kNoBranch;
}

// Gives -1 for a branch without a row, which happens when the filter hides its actions; callers
// must test for it.
int32 GActionBranchView::findRowOfBranch(int32 branch) const {
    for (int32 row = 0; row < countRows(); ++row)
        if (rowBranches[size_t(row)] == branch) return row;
    return -1;
}

// A hidden action gets no node; its children hang on the nearest shown ancestor without a step in
// depth. Take A with children B and C, and D under C. Unfiltered, A and B sit in row 0 at depths 0
// and 1, C and D in row 1 at depths 1 and 2. With C hidden, D becomes A's second child, in row 1
// at depth 1, marked as skipped.
void GActionBranchView::layoutChildren(GActionNode* entry, Node* parent, int32 depth, FObjectFilter* filter) {
    GActionProcessor* processor = controller->getProcessor();
    for (int32 i = 0; i < entry->countChildren(); ++i) {
        GActionNode* child = entry->getChild(i);
        // Counted before the filter is asked, so hiding actions does not shift the numbers of
        // later branches.
        if (i > 0) ++branchCounter;
        GAction* action = child->getAction();
        if (!action || GActionProcessorController::passes(filter, action)) {
            // The first shown child continues its parent's row; each further one opens a new row.
            if (!parent->children.empty()) {
                ++rowCounter;
                rowBranches.push_back(branchCounter);
            }
            if (rowBranches.empty()) rowBranches.push_back(branchCounter);
            maxDepth = std::max(maxDepth, depth);
            auto node = std::make_unique<Node>();
            node->action = action;
            // Paired with the release in ~Node: the layout keeps its actions alive until the next
            // rebuild.
            if (action) action->addRef();
            node->row = rowCounter;
            node->depth = depth;
            node->skipped = skipping;
            // If the filter hides the undo action, currentNode stays null and scrollToCurrent()
            // does nothing.
            if (action && processor && action == processor->getUndoAction()) currentNode = node.get();
            skipping = false;
            Node* placed = node.get();
            parent->children.push_back(std::move(node));
            layoutChildren(child, placed, depth + 1, filter);
        } else {
            // Stays set over a run of hidden actions, so the next node placed carries one mark for
            // the whole run.
            skipping = true;
            layoutChildren(child, parent, depth, filter);
        }
    }
}

void GActionBranchView::rebuildLayout() {
    // Frees the old nodes, so currentNode must be cleared before anything reads it.
    layoutRoot = std::make_unique<Node>();
    rowBranches.clear();
    currentNode = nullptr;
    branchCounter = 0;
    rowCounter = 0;
    maxDepth = 0;
    skipping = false;
    GActionProcessor* processor = controller->getProcessor();
    if (processor && processor->getRoot())
        layoutChildren(processor->getRoot(), layoutRoot.get(), 0, controller->getCurrentFilter());
    // Both counters are zero-based, so this cell's far corner bounds the content: rowCounter 2 and
    // maxDepth 5 give a width of 6 * kCellWidth and a height of 2 * kRowPitch + kCellHeight.
    const URect last = cellRect(rowCounter, maxDepth);
    int32 width = last.rect.right;
    int32 height = last.rect.bottom;
    if (UView* parent = getParent()) {
        width = std::max(width, parent->getClientWidth());
        height = std::max(height, parent->getClientHeight());
    }
    const FRect& frame = getFrameRect().rect;
    if (frame.getWidth() != width || frame.getHeight() != height)
        setSize(URect(FRect(frame.left, frame.top, frame.left + width, frame.top + height)), true);
    scrollToCurrent();
    invalidate();
}

void GActionBranchView::scrollToCurrent() {
    if (currentNode) makeRectVisible(cellRect(currentNode->row, currentNode->depth), 0);
}

void GActionBranchView::notify(CmObject* sender, int32 message) {
    if (sender != static_cast<CmObject*>(controller)) {
        UView::notify(sender, message);
        return;
    }
    // A branch change moves only the coloured bands, so it repaints without scrolling; other
    // messages also scroll to the node found by the last rebuild.
    if (message == GActionProcessorController::kStructureChanged || !layoutRoot)
        rebuildLayout();
    else if (message != GActionProcessorController::kBranchChanged)
        scrollToCurrent();
    invalidate();
}

void GActionBranchView::attached(UView* parent) {
    rebuildLayout();
    UView::attached(parent);
}

bool GActionBranchView::resized(const URect& oldClient) {
    if (UView* parent = getParent()) {
        const FRect& frame = getFrameRect().rect;
        const int32 width = std::max(frame.getWidth(), parent->getClientWidth());
        const int32 height = std::max(frame.getHeight(), parent->getClientHeight());
        // Only ever grows the frame. Should setSize() lead back here, the test ends the recursion,
        // because the grown frame already equals both maxima.
        if (width != frame.getWidth() || height != frame.getHeight())
            setSize(URect(FRect(frame.left, frame.top, frame.left + width, frame.top + height)), true);
    }
    return UView::resized(oldClient);
}

bool GActionBranchView::draw(const URect& update) {
    // All four bitmaps are required up front; drawNode() uses the blob image without a null test.
    UBitmap* blobs[] = {branchBitmap(kExecutedBlob), branchBitmap(kUndoneBlob),
                        branchBitmap(kExecutedSkippedBlob), branchBitmap(kUndoneSkippedBlob)};
    for (UBitmap* bitmap : blobs)
        if (!bitmap) return UView::draw(update);
    GActionProcessor* processor = controller->getProcessor();
    UDrawPort port(this);
    const int32 shown = controller->getShownBranch();
    const int32 active = processor ? processor->getActiveBranch() : 0;
    auto fillBand = [&](int32 branch, const char8* colourName) {
        const int32 row = findRowOfBranch(branch);
        if (row < 0) return;
        FRect band = bandRect(row).rect;
        band = FRect(band.left - 1, band.top - 3, band.right + 1, band.bottom + 3);
        port.setBrush(UBrush(USchemeColor(colourName, UColor::getStandardColor(0))));
        port.fillRect(URect(band));
    };
    // Bands go down before lines and blobs. The active band comes second, so its colour wins where
    // the enlarged bands of neighbouring rows overlap.
    fillBand(shown, shown == active ? kActiveBranchColor : kSelectedBranchColor);
    if (shown != active) fillBand(active, kActiveBranchColor);
    if (!layoutRoot) return true;
    // Breadth-first from the root.
    std::deque<const Node*> pending;
    for (const auto& child : layoutRoot->children) pending.push_back(child.get());
    while (!pending.empty()) {
        const Node* node = pending.front();
        pending.pop_front();
        drawNode(port, *node, update);
        for (const auto& child : node->children) pending.push_back(child.get());
    }
    return true;
}

void GActionBranchView::drawNode(UDrawDevice& port, const Node& node, const URect& update) {
    if (!node.action) return;
    const FRect cell = cellRect(node.row, node.depth).rect;
    const FRect blob(cell.right - kBlobWidth, cell.top + 1, cell.right, cell.bottom - 1);
    const bool executed = node.action->getState() == kExecutedActionState;
    const int32 lineY = cell.top + kLineOffset;
    port.setPen(UPen(USchemeColor(kConnectionLineColor, UColor::getStandardColor(0))));
    // Only the cell is tested against the update area; the fork lines below are drawn regardless,
    // since they can reach rows far outside this cell.
    if (FRect(cell).intersects(update.rect)) {
        if (node.skipped) {
            GAction* before = node.action->getPreviousAction();
            const bool beforeExecuted = before && before->getState() == kExecutedActionState;
            UBitmap* skippedBlob = branchBitmap(beforeExecuted ? kExecutedSkippedBlob : kUndoneSkippedBlob);
            const int32 width = skippedBlob ? skippedBlob->getWidth() : 0;
            const int32 height = skippedBlob ? skippedBlob->getHeight() : 0;
            // Centres the gap mark between the cell's left edge and the blob: with edges at 100
            // and 160 and a width of 10 it starts at 125, leaving line pieces 100 to 125 and 135
            // to 160. Without a bitmap the width is 0 and the pieces meet.
            const int32 middle = (cell.left + blob.left - width) / 2;
            port.moveTo(UPoint(cell.left, lineY));
            port.lineTo(UPoint(middle, lineY));
            port.drawBitmapAt(skippedBlob, UPoint(middle, lineY - height / 2), 0);
            port.moveTo(UPoint(middle + width, lineY));
            port.lineTo(UPoint(blob.left, lineY));
        } else {
            port.moveTo(UPoint(cell.left, lineY));
            port.lineTo(UPoint(blob.left, lineY));
        }
        UBitmap* image = branchBitmap(executed ? kExecutedBlob : kUndoneBlob);
        port.drawBitmap(image, URect(FRect(0, 0, image->getWidth(), image->getHeight())), URect(blob), 0);
        String number;
        number.printf(u"%d", node.depth + 1);
        UFont font(port.getFont());
        font.setColor(
            USchemeColor(executed ? kExecutedTextColor : kUndoneTextColor, UColor::getStandardColor(0)));
        port.setFont(font);
        port.drawString(number.text16(), URect(blob), 0, 0);
    }
    // A fork: down from this blob to the row of each further child, then across to its cell.
    for (size_t i = 1; i < node.children.size(); ++i) {
        // Child 0 is left out because it shares this row, and its own cell draws the line leading
        // to it.
        const Node& child = *node.children[i];
        const FRect childCell = cellRect(child.row, child.depth).rect;
        const int32 x = (blob.left + blob.right) / 2;
        const int32 childLine = childCell.top + kLineOffset;
        port.moveTo(UPoint(x, blob.bottom));
        port.lineTo(UPoint(x, childLine));
        port.lineTo(UPoint(childCell.left, childLine));
    }
}

bool GActionBranchView::selectAt(const UPoint& where, bool doubleClick) {
    int32 row = where.y / kRowPitch;
    // A click below the last row counts for that row; with no rows this gives -1, which
    // getRowBranch() answers with kNoBranch.
    if (row >= countRows()) row = countRows() - 1;
    const int32 branch = getRowBranch(row);
    if (branch == kNoBranch) return false;
    controller->setSelectedBranch(branch);
    GActionProcessor* processor = controller->getProcessor();
    // The branch is already selected here, so it stays selected if activation fails; success
    // clears the selection.
    if (doubleClick && processor && branch != processor->getActiveBranch() &&
        processor->activateBranch(branch))
        controller->setSelectedBranch(-1);
    return true;
}

bool GActionBranchView::onMouseDown(const UPoint& where) {
    UController* ui = UController::instance();
    takeFocus();
    return selectAt(where, ui && ui->isDoubleClick());
}

bool GActionBranchView::onKeyDown(const UKeyCode& key) {
    GActionProcessor* processor = controller->getProcessor();
    if (key.modifiers == 0 && (key.virtualKey == UKeyCode::kUp || key.virtualKey == UKeyCode::kDown)) {
        const int32 row = findRowOfBranch(controller->getShownBranch());
        const int32 next = row + (key.virtualKey == UKeyCode::kUp ? -1 : 1);
        // Steps by row, not by number: if the rows hold branches 0, 2 and 3, Down from 0 selects
        // 2. The row test keeps Down from jumping to row 0 when the shown branch has no row.
        const int32 branch = row >= 0 ? getRowBranch(next) : kNoBranch;
        if (branch != kNoBranch) controller->setSelectedBranch(branch);
        // The key is consumed even at the first or last row, where the selection stays put.
        return true;
    }
    if ((key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter)) {
        const int32 selected = controller->getSelectedBranch();
        if (processor && selected >= 0 && processor->activateBranch(selected))
            controller->setSelectedBranch(-1);
        return true;
    }
    return UView::onKeyDown(key);
}

void GActionBranchView::onFocusGained() {
    invalidate();
    UView::onFocusGained();
}

void GActionBranchView::onFocusLost() {
    invalidate();
    UView::onFocusLost();
}
