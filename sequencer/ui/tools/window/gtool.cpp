/*
 * Keeps what tools have in common: cursor and cross-hair settings, a list of options and the link
 * to an open palette. The current option is stored by its tag, and its index is searched for when
 * needed. setOption() is the central path: it stores the tag, notifies dependents, sends a message
 * to the viewer and updates the palette's radio group. Tool and palette know each other, so
 * setPanel(), notify() and the destructor together make sure that neither keeps a pointer to the
 * other after it is gone.
 */
#include "sequencer/ui/tools/window/gtool.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gtoolpanel.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/values/uvalue.h"

#include <memory>

// Tools and options are made directly by their owners: their classes carry a name and a type
// test but no creator.
CMOBJECT_REGISTER_ABSTRACT(GToolOption, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(GTool, CmObject, 0)

// --- GToolOption ---

GToolOption::GToolOption(const char16* name, int32 tag, UBitmap* icon, UCursor* cursor)
    : name(name ? name : u""), tag(tag), icon(icon), cursor(cursor) {
    // Icon and cursor are optional. Each option holds a reference of its own, which the destructor
    // gives back.
    if (icon) icon->addRef();
    if (cursor) cursor->addRef();
}

GToolOption::GToolOption(const GToolOption& other)
    : CmObject(other), name(other.name), tag(other.tag), icon(other.icon), cursor(other.cursor) {
    // The copied pointers need references of their own, since both options will release them.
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
    // The list must own its entries before clones go in. Cloning gives each tool separate options;
    // viewer and palette are not taken over from the other tool.
    options.setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < other.options.count(); ++i)
        if (CmObject* entry = other.options.at(i)) options.append(entry->clone());
}

GTool::~GTool() {
    // An open palette must not reach this tool any more.
    if (GToolPanel* open = panel) {
        // The link is cut first, which also removes this tool from the palette's dependents. That
        // clears the member, so the palette is told through the local pointer.
        setPanel(nullptr);
        open->toolGone();
    }
    options.removeAll();
}

GManipulator* GTool::createManipulator(GViewer*, const UPoint&) {
    return nullptr;
}

bool GTool::completeManipulation(GManipulator* manipulator) {
    // False for a missing manipulator, otherwise whatever its perform() reports.
    return manipulator && manipulator->perform();
}

void GTool::setViewer(GViewer* newViewer) {
    viewer = newViewer;
    // A new viewer has not heard of the current option yet, so it is told at once.
    if (viewer && option != kNoOption) announceOption();
}

void GTool::announceOption() {
    if (!viewer) return;
    auto* message = new FMessage(kToolConfigure);
    message->setInt(kOptionTag, option);
    // The tool itself travels with the tag, so the receiver can tell whose option changed.
    message->setObject(kToolAttribute, this, 0);
    viewer->handleMessage(message);
    message->release();
}

void GTool::mouseHover(const UPoint&, bool) {}

UCursor* GTool::namedCursor(const char8* name) {
    return UCursor::getNamedCursor(name);
}

UBitmap* GTool::skinBitmap(const char8* name) {
    UIWizard* wizard = UIWizard::instance();
    // Without a wizard or a description the result is null, so callers have to expect a tool
    // without an icon.
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    return description ? description->findBitmap(name, 0) : nullptr;
}

UCursor* GTool::getCursor(const UPoint&) {
    // A fixed cursor mode takes precedence; any other mode falls through to the cursor of the
    // current option.
    switch (cursorMode) {
    case kCursorSizeHorizontal:
        return namedCursor(UCursor::kSizeHorizontalCursor);
    case kCursorSizeVertical:
        return namedCursor(UCursor::kSizeVerticalCursor);
    case kCursorSizeSwNe:
        return namedCursor(UCursor::kSizeSwNeCursor);
    case kCursorSizeNwSe:
        return namedCursor(UCursor::kSizeNwSeCursor);
    case kCursorPencil:
        return namedCursor(UCursor::kPencilCursor);
    default:
        break;
    }
    if (option < 0) return nullptr;
    GToolOption* current = getOptionAt(getOptionIndex());
    return current ? current->getCursor() : nullptr;
}

UBitmap* GTool::getIcon() {
    // An option tag that is not in the list gives index -1, which getOptionAt() turns into null.
    GToolOption* current = getOptionAt(getOptionIndex());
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
    // The two states are kept apart, so ending the transient cross-hair leaves the lasting setting
    // as it was.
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
    // Stored before anyone is told, so that dependents and the viewer already read the new option.
    // The tag is not checked against the list.
    option = tag;
    notifyChanged(1);
    if (viewer) announceOption();
    // An open palette shows the option: its radio group's value takes the option's index.
    URadioGroup* group = panel ? panel->getGroup() : nullptr;
    UValue* choice = group ? group->getValue() : nullptr;
    // The group counts by index, not by tag: with options tagged 10, 20 and 30, choosing 20 sets
    // the value to 1. A tag not in the list sets -1.
    if (choice && choice->isTypeOf("UIntValue")) choice->setValue(getOptionIndex());
}

void GTool::openToolPanel(CmObject* controller) {
    // One palette per tool at most, and none for a tool without options.
    if (panel || options.count() == 0) return;
    // The palette makes itself known to the tool (setPanel) as it opens.
    GToolPanel::openFor(this, controller);
}

void GTool::toolActivated(bool on) {
    if (panel) panel->toolActivated(on);
}

void GTool::setPanel(GToolPanel* newPanel) {
    if (newPanel == panel) return;
    // The old palette has to be left before the pointer is overwritten, or it would go on
    // notifying this tool.
    if (panel) panel->removeDependent(this);
    panel = newPanel;
    if (panel) panel->addDependent(this);
}

void GTool::notify(CmObject* sender, int32 message) {
    // A palette that is destroyed by itself is dropped here, so the tool does not call it later.
    // Other messages go to the base class.
    if (panel && message == UpdateHandler::kDestroyed && sender == panel) {
        setPanel(nullptr);
        return;
    }
    CmObject::notify(sender, message);
}

void GTool::addOption(const char16* name, int32 tag, UBitmap* icon, UCursor* cursor) {
    // The first option added becomes the current one, without a message to dependents or viewer.
    if (options.count() == 0) option = tag;
    options.append(new GToolOption(name, tag, icon, cursor));
}

bool GTool::hasOption(const char16* name, int32 tag) const {
    const String wanted(name ? name : u"");
    for (int32 i = 0; i < options.count(); ++i) {
        auto* entry = static_cast<GToolOption*>(options.at(i));
        // Name and tag must both match; the same tag under another name does not count.
        if (entry && entry->getTag() == tag && entry->getName() == wanted) return true;
    }
    return false;
}

int32 GTool::getOptionIndex() const {
    for (int32 i = 0; i < options.count(); ++i) {
        auto* entry = static_cast<GToolOption*>(options.at(i));
        // If several options share a tag, the first one is found.
        if (entry && entry->getTag() == option) return i;
    }
    return -1;
}

GToolOption* GTool::getOptionAt(int32 index) const {
    if (index < 0 || index >= options.count()) return nullptr;
    return static_cast<GToolOption*>(options.at(index));
}

void GTool::setOptionByIndex(int32 index) {
    // An index outside the list changes nothing and notifies nobody.
    if (GToolOption* entry = getOptionAt(index)) setOption(entry->getTag());
}

bool GTool::setCursorMode(int32 mode) {
    // The result says whether the mode changed, so a caller can skip updating the cursor when it
    // did not.
    if (mode == cursorMode) return false;
    cursorMode = mode;
    return true;
}
