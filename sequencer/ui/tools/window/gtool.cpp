#include "sequencer/ui/tools/window/gtool.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gviewer.h"

#include <memory>

// Tools and options are made directly by their owners: their classes carry a name and a type
// test but no creator.
CMOBJECT_REGISTER_ABSTRACT(GToolOption, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(GTool, CmObject, 0)

namespace {

// What the tool asks of its viewer, its manipulators and its palette.
namespace toollink {

void sendToolConfigure(GViewer* viewer, GTool* tool, int32 option) {
    auto* message = new FMessage(GTool::kToolConfigure);
    message->setInt(GTool::kOptionTag, option);
    message->setObject(GTool::kToolAttribute, tool, 0);
    viewer->handleMessage(message);
    message->release();
}
bool perform(GManipulator* manipulator) {
    return manipulator && manipulator->perform();
}
void showPanelOption(GToolPanel*, int32) {}
GToolPanel* openPanel(GTool*, GEditController*) {
    return nullptr;
}
void panelToolActivated(GToolPanel*, bool) {}
CmObject* panelObject(GToolPanel*) {
    return nullptr;
}

} // namespace toollink

} // namespace

// --- GToolOption ---

GToolOption::GToolOption(const char16* name, int32 tag, UBitmap* icon, UCursor* cursor)
    : name(name ? name : u""), tag(tag), icon(icon), cursor(cursor) {
    if (icon) icon->addRef();
    if (cursor) cursor->addRef();
}

GToolOption::GToolOption(const GToolOption& other)
    : CmObject(other), name(other.name), tag(other.tag), icon(other.icon), cursor(other.cursor) {
    if (icon) icon->addRef();
    if (cursor) cursor->addRef();
}

GToolOption::~GToolOption() {
    if (icon) icon->release();
    if (cursor) cursor->release();
}

// --- GTool ---

GTool::GTool(GViewer* viewer) : viewer(viewer) {
    options.setOwnership(CmContainer::kOwning);
}

GTool::GTool(const GTool& other)
    : CmObject(other), flags(other.flags), crossHair(other.crossHair),
      transientCrossHair(other.transientCrossHair), verticalLine(other.verticalLine),
      horizontalLine(other.horizontalLine), option(other.option), cursorMode(other.cursorMode),
      selectionKinds(other.selectionKinds) {
    options.setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < other.options.count(); ++i)
        if (CmObject* entry = other.options.at(i)) options.append(entry->clone());
}

GTool::~GTool() {
    setPanel(nullptr);
    options.removeAll();
}

GManipulator* GTool::createManipulator(GViewer*, const UPoint&) {
    return nullptr;
}

bool GTool::completeManipulation(GManipulator* manipulator) {
    return toollink::perform(manipulator);
}

void GTool::setViewer(GViewer* newViewer) {
    viewer = newViewer;
    if (viewer && option != kNoOption) announceOption();
}

void GTool::announceOption() {
    if (viewer) toollink::sendToolConfigure(viewer, this, option);
}

void GTool::mouseHover(const UPoint&, bool) {}

UCursor* GTool::namedCursor(const char8* name) {
    return UCursor::getNamedCursor(name);
}

UBitmap* GTool::skinBitmap(const char8* name) {
    UIWizard* wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    return description ? description->findBitmap(name, 0) : nullptr;
}

UCursor* GTool::getCursor(const UPoint&) {
    switch (cursorMode) {
    case kCursorSizeHorizontal:
        return namedCursor("size-horizontal");
    case kCursorSizeVertical:
        return namedCursor("size-vertical");
    case kCursorSizeSwNe:
        return namedCursor("size-sw-ne");
    case kCursorSizeNwSe:
        return namedCursor("size-nw-se");
    case kCursorPencil:
        return namedCursor("pencil");
    default:
        break;
    }
    if (option < 0) return nullptr;
    for (int32 i = 0; i < options.count(); ++i) {
        auto* entry = static_cast<GToolOption*>(options.at(i));
        if (entry && entry->getTag() == option) return entry->getCursor();
    }
    return nullptr;
}

UBitmap* GTool::getIcon() {
    const int32 index = getOptionIndex();
    GToolOption* current = index >= 0 ? getOptionAt(index) : nullptr;
    return current ? current->getIcon() : nullptr;
}

String GTool::getName() {
    return String(getTitle());
}

void GTool::setName(const char16*) {}

bool GTool::setSelectionKinds(int32 kinds) {
    selectionKinds = kinds;
    return true;
}

bool GTool::hasCrossHair() const {
    return crossHair || transientCrossHair;
}

void GTool::setCrossHair(bool state) {
    crossHair = state;
}

bool GTool::showsVerticalLine() const {
    return verticalLine;
}

void GTool::setShowsVerticalLine(bool state) {
    verticalLine = state;
}

bool GTool::showsHorizontalLine() const {
    return horizontalLine;
}

void GTool::setShowsHorizontalLine(bool state) {
    horizontalLine = state;
}

bool GTool::hasTransientCrossHair() const {
    return transientCrossHair;
}

void GTool::setTransientCrossHair(bool state) {
    transientCrossHair = state;
}

bool GTool::allowsSnapping() {
    return true;
}

bool GTool::snapsToPreviousGridLine() {
    return false;
}

void GTool::setOption(int32 tag) {
    option = tag;
    notifyChanged(1);
    if (viewer) announceOption();
    if (panel) toollink::showPanelOption(panel, getOptionIndex());
}

void GTool::openToolPanel(GEditController* controller) {
    if (panel || options.count() == 0) return;
    if (GToolPanel* opened = toollink::openPanel(this, controller)) setPanel(opened);
}

void GTool::toolActivated(bool on) {
    if (panel) toollink::panelToolActivated(panel, on);
}

void GTool::setPanel(GToolPanel* newPanel) {
    if (newPanel == panel) return;
    if (CmObject* old = toollink::panelObject(panel)) old->removeDependent(this);
    panel = newPanel;
    if (CmObject* current = toollink::panelObject(panel)) current->addDependent(this);
}

void GTool::notify(CmObject* sender, int32 message) {
    if (panel && message == 2 && sender && sender == toollink::panelObject(panel)) {
        setPanel(nullptr);
        return;
    }
    CmObject::notify(sender, message);
}

void GTool::addOption(const char16* name, int32 tag, UBitmap* icon, UCursor* cursor) {
    if (options.count() == 0) option = tag;
    options.append(new GToolOption(name, tag, icon, cursor));
}

bool GTool::hasOption(const char16* name, int32 tag) const {
    const String wanted(name ? name : u"");
    for (int32 i = 0; i < options.count(); ++i) {
        auto* entry = static_cast<GToolOption*>(options.at(i));
        if (entry && entry->getTag() == tag && entry->getName() == wanted) return true;
    }
    return false;
}

int32 GTool::getOptionIndex() const {
    for (int32 i = 0; i < options.count(); ++i) {
        auto* entry = static_cast<GToolOption*>(options.at(i));
        if (entry && entry->getTag() == option) return i;
    }
    return -1;
}

GToolOption* GTool::getOptionAt(int32 index) const {
    if (index < 0 || index >= options.count()) return nullptr;
    return static_cast<GToolOption*>(options.at(index));
}

void GTool::setOptionByIndex(int32 index) {
    if (GToolOption* entry = getOptionAt(index)) setOption(entry->getTag());
}

bool GTool::setCursorMode(int32 mode) {
    if (mode == cursorMode) return false;
    cursorMode = mode;
    return true;
}
