/*
 * Implements the view that mirrors one slot through a skin template, and the handle that is both
 * source and target of slot drags. ASlotView is a dependent of its slot and rebuilds its subviews
 * when the slot reports a change. A drag begins in onMouseDown(), which puts the drag view itself
 * into the pack; the view under the mouse then judges it in onDragEnter(), refreshes the feedback
 * in onDragInside() and posts a message in onDrop(). Between those calls the verdict lives only in
 * the feedback value and in classAccepted, so leaving or dropping resets both.
 */
#include "sequencer/editors/mixer/aslotviews.h"

#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/ui/controls/displays/ubitmapdisplay.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER_ABSTRACT(ASlotView, UView, 0)
CMOBJECT_REGISTER_ABSTRACT(ASlotDragView, UView, 0)

namespace {

// Changes of the shown slot: it goes away; its device changed.
constexpr int32 kSlotGone = 2;
constexpr int32 kSlotRebuilt = 1000;

// Lets a rack obtain drag views without knowing their class. An index without a slot gives null,
// and without a skin element the view is 20 x 20.
class SlotDragViewMaker : public ASlotFolder::SlotViewMaker {
public:
    UView* makeSlotDragView(ASlotFolder* rack, int32 slotIndex, UIViewElement* element) override {
        ASlot* slot = rack ? rack->getSlot(slotIndex) : nullptr;
        if (!slot) return nullptr;
        const URect size(element ? element->getSizeRect() : FRect(0, 0, 20, 20));
        return new ASlotDragView(size, rack, slot);
    }
};

// The masks a slot drag reads, and what stands in when the group names none.
constexpr int32 kAltKey = 2;
constexpr int32 kControlKey = 4;

// Returns the configured mask, or standIn when the pool, the group or the function's mask is
// missing. A zero mask must not get through: isReplaceKeys() would then be true for every key
// state, and isCopyKeys() would be true with no key held.
int32 slotDragMask(const char8* function, int32 standIn) {
    GEditModifierPool* pool = GEditModifierPool::instance();
    GEditModifiers* group = pool ? pool->getModifiers(GSelectTool::kDragAndDropGroup) : nullptr;
    const int32 mask = group ? group->getModifier(function) : 0;
    return mask != 0 ? mask : standIn;
}

// Makes the drag pack follow the same key rules as the view; its "constrain" state stands for
// replacing here.
class SlotDragKeys : public UDragModifierFilter {
public:
    bool isCopy(int32 modifiers) override { return ASlotDragView::isCopyKeys(modifiers); }
    bool isConstrain(int32 modifiers) override { return ASlotDragView::isReplaceKeys(modifiers); }
};

bool installSlotDragViewMaker() {
    ASlotDragView::installMaker();
    return true;
}

// Constructed during static initialization, which hands the installer over under its procedure
// name without an explicit call from elsewhere in this code.
const OneTimeProcedure slotDragViewMakerProcedure(true, &installSlotDragViewMaker,
                                                  ASlotDragView::kMakerProcedure, 50);

} // namespace

//------------------------------------------------------------------------------------------------
// ASlotView

ASlotView::ASlotView(const URect& size, ASlot* shown, const char8* name)
    : UView(size, nullptr), slot(shown), templateName(new String(name ? name : "")) {
    if (slot) slot->addDependent(this);
    rebuild();
}

// The copy observes the slot as well: it must learn when the slot goes away, which it would
// otherwise reach again (through its destructor at the latest).
ASlotView::ASlotView(const ASlotView& other)
    : UView(other.getFrameRect(), nullptr), slot(other.slot), templateName(new String(*other.templateName)) {
    if (slot) slot->addDependent(this);
}

ASlotView::~ASlotView() {
    // After the slot has gone, update() has already deregistered the view and cleared the pointer,
    // so nothing is removed twice.
    if (slot) slot->removeDependent(this);
    delete templateName;
}

void ASlotView::setTemplateName(const char8* name) {
    templateName->assign(name ? name : "");
    rebuild();
}

void ASlotView::rebuild() {
    // The old content goes first, so a missing slot, wizard or template name leaves the view empty
    // rather than showing stale controls.
    removeAllSubViews();
    UIWizard* wizard = UIWizard::instance();
    if (!slot || !wizard || templateName->isEmpty()) return;
    String name(*templateName);
    // The conversion works on a local copy, so the stored template name keeps its own form.
    name.toMultiByte();
    if (UView* content = wizard->createView(name.text8(), nullptr, slot->getController())) {
        addSubView(content);
        // The size follows the template, which is what lets ASlotFolderWindow measure and stack
        // views of different heights.
        sizeToContent(0, 0);
    }
}

void ASlotView::update(FUnknown* changed, int32 message) {
    // The cast through FObject selects one particular FUnknown base of the slot, so the addresses
    // compared are of the same kind.
    if (slot && changed == static_cast<FUnknown*>(static_cast<FObject*>(slot))) {
        if (message == kSlotGone) {
            // Deregister and clear before rebuilding: rebuild() then only removes the subviews,
            // and the destructor no longer touches the slot.
            slot->removeDependent(this);
            slot = nullptr;
            rebuild();
            return;
        }
        // ASlotFolderWindow reacts to these same three messages by stacking its views again, since
        // a rebuild can change this view's height.
        if (message == kSlotRebuilt || message == APluginSlot::kPluginLoaded ||
            message == APluginSlot::kBeforeDeviceRemoved) {
            rebuild();
            return;
        }
    }
    UView::update(changed, message);
}

//------------------------------------------------------------------------------------------------
// ASlotDragView

ASlotDragView::ASlotDragView(const URect& size, ASlotFolder* rack, ASlot* slot)
    : UView(size, nullptr), rack(rack), slot(slot),
      feedback(new UIntValue(0, ASlotFolder::kDragFeedbackFrames - 1)) {
    // The platform's drag loop delivers no deferred changes: the display follows the frame at once.
    feedback->setFlag(UValue::kNotifyImmediately, true);
    UIWizard* wizard = UIWizard::instance();
    UBitmap* strip = wizard ? wizard->findBitmap(ASlotFolder::kDragFeedbackBitmap) : nullptr;
    if (strip && strip->getWidth() > 0) {
        const int32 width = strip->getWidth();
        // The strip holds its frames one above the other, so one frame is the strip's height
        // divided by their number: 120 pixels with six frames give 20. A frame 16 wide in a view
        // 100 wide starts at 84.
        const int32 height = strip->getHeight() / ASlotFolder::kDragFeedbackFrames;
        const int32 left = size.rect.getWidth() - width;
        display = new UBitmapDisplay(URect(FRect(left, 0, left + width, height)), feedback, strip, 0, nullptr,
                                     nullptr);
        addSubView(display);
        display->hide();
    }
}

ASlotDragView::~ASlotDragView() {
    feedback->release();
}

int32 ASlotDragView::getFeedback() const {
    return feedback->getValue();
}

void ASlotDragView::setFeedback(int32 frame) {
    // The value is set even when the skin has no strip, because onDragInside() and onDrop() read
    // the frame back from it.
    feedback->setValue(frame);
    if (!display) return;
    if (frame == ASlotFolder::kNoDragFeedback)
        display->hide();
    else
        display->show();
}

void ASlotDragView::installMaker() {
    // A static local, so the pointer given to ASlotFolder stays valid after this call, and a
    // second call installs the same object.
    static SlotDragViewMaker maker;
    ASlotFolder::setSlotViewMaker(&maker);
}

ASlotDragView* ASlotDragView::draggedView(UDragPack* drag) {
    // The lookup by class name is what justifies the static_cast below.
    FObject* object = drag ? drag->getDragObject(0, "ASlotDragView") : nullptr;
    return object ? static_cast<ASlotDragView*>(object) : nullptr;
}

bool ASlotDragView::onMouseDown(const UPoint& where) {
    UController* ui = UController::instance();
    // A press that does not turn into a drag is left to the base class.
    if (!ui || !ui->isDragStarted()) return UView::onMouseDown(where);
    // An empty or frozen slot drags nothing.
    if (!slot || !slot->getSlotDevice() || slot->isFrozen()) return true;
    // Keeps the view alive while the drag runs, even if its parent drops it meanwhile. The pack
    // refers to this view, so the inner block ends the pack before release().
    addRef();
    {
        UDragPack pack(static_cast<FObject*>(this), this, UDragPack::kAllowCopy);
        pack.setModifierFilter(new SlotDragKeys);
        UScheme* scheme = getScheme();
        UPoint offset;
        UBitmap* image = makeDragImage(slot->getSlotDevice()->getTitle(),
                                       scheme ? scheme->getFont(UScheme::kLabelFont) : UFont(), offset);
        setFeedback(ASlotFolder::kDragOwnSlot);
        // The offset is filled in only along with an image; without one the drag runs with no
        // picture.
        pack.startDrag(image, image ? &offset : nullptr);
        if (image) image->release();
    }
    setFeedback(ASlotFolder::kNoDragFeedback);
    release();
    return true;
}

bool ASlotDragView::isCopyKeys(int32 modifiers) {
    return modifiers == slotDragMask(GSelectTool::kCopyFunction, kAltKey);
}

bool ASlotDragView::isReplaceKeys(int32 modifiers) {
    const int32 mask = slotDragMask(GSelectTool::kConstraintFunction, kControlKey);
    return (modifiers & mask) == mask;
}

UBitmap* ASlotDragView::makeDragImage(const char16* title, const UFont& font, UPoint& offset) {
    const char16* text = title ? title : u"";
    UFontMetrics metrics;
    // Falls back to the nominal font size when the metrics cannot be read.
    const int32 fontHeight = font.getFontMetrics(metrics) == kResultOk ? metrics.height : font.getSize();
    const int32 width = font.getStringWidth(text) + 20;
    const int32 height = fontHeight + 10;
    auto* image = new UBitmap(UPoint(width, height), 0);
    if (!image->isValid()) {
        image->release();
        return nullptr;
    }
    {
        // The inner block ends the drawing port before the bitmap is handed out.
        UOffscreen port(image, nullptr);
        port.setFont(font);
        port.drawString(text, URect(FRect(0, 0, width, height)), 0, 0);
    }
    // An image of 80 x 24 gets the offset -40, -16.
    offset = UPoint(-width / 2, -(2 * height) / 3);
    return image;
}

bool ASlotDragView::onDragEnter(const UPoint&, UDragPack* drag) {
    // Cleared before any early return, so an earlier drag's acceptance cannot carry over.
    classAccepted = false;
    if (!drag || drag->isSource(this) || (drag->getFlags() & 1) || !rack || !slot) return false;
    FUID classId;
    // The order matters if a pack offers several kinds: a preset wins over a class description,
    // and a dragged slot is considered last. onDrop() prefers the preset to the description in the
    // same way.
    if (FObject* object = drag->getDragObject(0, "PluxPresetMedium")) {
        classId = static_cast<PluxPresetMedium*>(object)->getClassID();
    } else if (FObject* described = drag->getDragObject(0, "FComponentDescription")) {
        classId = static_cast<FComponentDescription*>(described)->getClassID();
    } else if (ASlotDragView* source = draggedView(drag)) {
        // This view's rack judges the pairing of source and target; frame kNoDragFeedback means
        // the drop is refused.
        const int32 frame = rack->slotDragFeedback(source->getRack(), source->getSlot(), slot);
        setFeedback(frame);
        return frame != ASlotFolder::kNoDragFeedback;
    } else {
        return false;
    }
    // A class or a preset: accepted for a class the slot can load; no feedback.
    classAccepted = rack->acceptsDroppedClass(slot, classId);
    return classAccepted;
}

bool ASlotDragView::onDragInside(const UPoint&, UDragPack* drag) {
    // An accepted class shows no frame, so it has to be answered before the frame test below,
    // which would refuse it.
    if (classAccepted) return true;
    const int32 frame = getFeedback();
    if (frame == ASlotFolder::kNoDragFeedback) return false;
    UController* ui = UController::instance();
    // Read again on each move, so pressing or releasing the key during the drag changes the frame.
    // Without a drag or a controller the key counts as not held.
    const bool replaceHeld = drag && ui && isReplaceKeys(ui->getModifiers());
    setFeedback(ASlotFolder::replaceFeedback(frame, replaceHeld));
    return true;
}

bool ASlotDragView::onDragLeave(const UPoint&, UDragPack*) {
    classAccepted = false;
    setFeedback(ASlotFolder::kNoDragFeedback);
    return true;
}

int32 ASlotDragView::onDrop(const UPoint&, UDragPack* drag) {
    // Both are saved before the reset, because the frame still decides below whether the drop
    // replaces.
    const int32 frame = getFeedback();
    const bool dropsClass = classAccepted;
    setFeedback(ASlotFolder::kNoDragFeedback);
    classAccepted = false;
    if (!drag || drag->isSource(this) || !rack || !slot) return UDragPack::kNothingDropped;
    ASlotDragView* source = draggedView(drag);
    FObject* preset = drag->getDragObject(0, "PluxPresetMedium");
    FObject* described = drag->getDragObject(0, "FComponentDescription");
    // isSource() only recognises this very view; this test also catches another view of the same
    // slot in the same rack.
    if (source && source->getSlot() == slot && source->getRack() == rack) return UDragPack::kNothingDropped;
    // A dragged slot passes without a look at the frame, whereas a class or preset needs the
    // acceptance given in onDragEnter().
    if (!source && !(dropsClass && (preset || described))) return UDragPack::kNothingDropped;
    FNode* receiver = rack->getParent();
    FMessenger* messenger = FMessenger::instance();
    if (!receiver || !messenger) return UDragPack::kNothingDropped;

    // The message is delivered after the drag: it holds references on what it names, so a slot,
    // rack or preset that goes away meanwhile is never reached through it.
    auto* message = new FMessage(ASlotFolder::kSlotDraggingMessage);
    if (source) {
        message->setObject(ASlotFolder::kSourceFolderAttribute, source->getRack(), 2);
        message->setObject(ASlotFolder::kSourceSlotAttribute, source->getSlot(), 2);
        message->setString8(ASlotFolder::kDragKindAttribute, source->getRack()->getName());
    } else {
        const FUID classId = preset ? static_cast<PluxPresetMedium*>(preset)->getClassID()
                                    : static_cast<FComponentDescription*>(described)->getClassID();
        auto* uid = new CmUID;
        // Wraps the bare class id in an object, since the message attribute takes an object.
        static_cast<FUID&>(*uid) = classId;
        message->setObject(ASlotFolder::kSourceUIDAttribute, uid, 1);
        if (preset)
            message->setObject(ASlotFolder::kPresetMediumAttribute, static_cast<PluxPresetMedium*>(preset),
                               2);
    }
    message->setObject(ASlotFolder::kTargetFolderAttribute, rack, 2);
    message->setObject(ASlotFolder::kTargetSlotAttribute, slot, 2);
    // Copying applies only to a dragged slot; a dropped class or preset sends 0 whatever keys are
    // held.
    message->setInt(ASlotFolder::kSourceCopyAttribute, source && drag->isCopy() ? 1 : 0);
    message->setInt(ASlotFolder::kTargetReplaceAttribute, frame == ASlotFolder::kDragReplace ? 1 : 0);
    messenger->postMessage(static_cast<FObject*>(receiver), message);
    // Tells only that the message was posted, even when the slot is to be moved; the receiver
    // learns copy or move from the attribute, and onMouseDown() ignores the drag's result.
    return UDragPack::kCopied;
}
