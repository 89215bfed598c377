// The four standard tools: their texts, icons, cursors and copies.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizetool.h"

CMOBJECT_REGISTER_ABSTRACT(GSelectTool, GTool, 0)
CMOBJECT_REGISTER_ABSTRACT(GSizeTool, GTool, 0)
CMOBJECT_REGISTER_ABSTRACT(GDrawTool, GTool, 0)
CMOBJECT_REGISTER_ABSTRACT(GLineTool, GTool, 0)

namespace {

TRANSLATED(kSelectToolTitle, "Object Selection");
TRANSLATED(kSizeToolTitle, "Size Objects");
TRANSLATED(kDrawToolTitle, "Draw");
TRANSLATED(kLineToolTitle, "Line");

} // namespace

// --- GSelectTool ---

GSelectTool::GSelectTool(GViewer* viewer, bool extraFlag) : GTool(viewer) {
    selectionKinds = kObjectSelection;
    // The bits are added, so flags set by the base constructor stay.
    flags |= kSelectFlags;
    if (extraFlag) flags |= kExtraFlag;
}

// Flags and selection kinds come over with the GTool copy; only the name is left to copy here.
GSelectTool::GSelectTool(const GSelectTool& other) : GTool(other), name(other.name) {}

const char16* GSelectTool::getTitle() {
    return FTranslatedString::get(kSelectToolTitle);
}

String GSelectTool::getName() {
    // Without a name of its own the tool goes by its translated title, which GTool::getName()
    // returns.
    return name.isEmpty() ? GTool::getName() : name;
}

void GSelectTool::setName(const char16* text) {
    // Null or empty text removes the own name, and getName() gives the title again.
    name = String(text ? text : u"");
}

UBitmap* GSelectTool::getIcon() {
    return skinBitmap(kIconName);
}

// --- GSizeTool ---

GSizeTool::GSizeTool(int32 edges, GViewer* viewer) : GTool(viewer), edges(edges) {
    flags |= 0x1;
}

GSizeTool::GSizeTool(const GSizeTool& other) : GTool(other), edges(other.edges) {}

const char16* GSizeTool::getTitle() {
    return FTranslatedString::get(kSizeToolTitle);
}

UBitmap* GSizeTool::getIcon() {
    return skinBitmap(kIconName);
}

int32 GSizeTool::edgesAt(int32 e, const FRect& r, const UPoint& where) {
    // A tool with a single edge takes that edge wherever the object is pressed.
    if (e == kLeft || e == kTop || e == kRight || e == kBottom) return e;
    int32 h = 0;
    // Of two opposite edges the nearer half decides, and the middle goes to the right: with left
    // 100 and right 200, x = 149 takes kLeft and x = 150 takes kRight.
    if ((e & kLeft) && (e & kRight))
        h = where.x < r.left + (r.right - r.left) / 2 ? kLeft : kRight;
    else if (e & kLeft)
        h = kLeft;
    else if (e & kRight)
        h = kRight;
    // The horizontal choice is combined with the vertical one into a corner. With all four edges,
    // a rect from (0, 0) to (100, 50) and a press at (20, 40), h is 1 and the middle height 25, so
    // the result is 1 | 8 = 9.
    if ((e & kTop) && (e & kBottom)) return h | (where.y < r.top + (r.bottom - r.top) / 2 ? kTop : kBottom);
    if (e & kTop) return h | kTop;
    if (e & kBottom) return h | kBottom;
    return h;
}

// --- GDrawTool ---

GDrawTool::GDrawTool(GViewer* viewer) : GTool(viewer) {
    selectionKinds = kObjectSelection;
    crossHair = true;
}

GDrawTool::GDrawTool(const GDrawTool& other) : GTool(other), name(other.name) {}

UCursor* GDrawTool::getCursor(const UPoint&) {
    return namedCursor(kCursorName);
}

const char16* GDrawTool::getTitle() {
    return FTranslatedString::get(kDrawToolTitle);
}

String GDrawTool::getName() {
    return name.isEmpty() ? GTool::getName() : name;
}

void GDrawTool::setName(const char16* text) {
    // As with the select tool, null clears the name and brings the title back.
    name = String(text ? text : u"");
}

UBitmap* GDrawTool::getIcon() {
    return skinBitmap(kIconName);
}

bool GDrawTool::snapsToPreviousGridLine() {
    // Overrides the GTool default, which is false.
    return true;
}

// --- GLineTool ---

GLineTool::GLineTool(GViewer* viewer) : GTool(viewer) {}

UCursor* GLineTool::getCursor(const UPoint&) {
    return namedCursor(kCursorName);
}

const char16* GLineTool::getTitle() {
    return FTranslatedString::get(kLineToolTitle);
}

UBitmap* GLineTool::getIcon() {
    return skinBitmap(kIconName);
}
