/*
 * Shows a base view alone or beside an extension made from a skin template, optionally with a
 * draggable separator between them. The value's changes reach notify(), which calls extend() or
 * retract(); without a value the constructor extends for good. extend() builds the extension, lays
 * out both parts, inserts the separator and then tells the controller. addedMembers carries the
 * remembered frames and extensionState the extension's own view state, from one opening to the
 * next and into the stored attributes. The separator value mirrors the extension's extent both
 * ways: layout changes set it, and its changes move the divider or, while the window is closed,
 * the remembered frames.
 */
#include "sequencer/ui/layout/uextensibleview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

CMOBJECT_REGISTER(UExtensibleView, UView, 0)

namespace {

// Both limits are included. Edges that pass go into the sums of rectPlus() and placedAt() later,
// so every stored rectangle is checked here before it is used.
bool withinStoredBounds(int32 v) {
    return v >= -UExtensibleView::kMaxCoordinate && v <= UExtensibleView::kMaxCoordinate;
}

// A stored difference of two rectangles: edges within the bound, inverted or not.
bool storedExtensionDelta(FAttributes& attributes, const char8* key, FRect& out) {
    // getObject() gives a reference that has to be released here, so the rectangle is copied out
    // before the release. out is written only on success; a caller's rectangle stays as it was
    // when the key is absent or an edge is out of bounds.
    auto* rect = static_cast<URect*>(attributes.getObject(key, "URect"));
    if (!rect) return false;
    const FRect r = rect->rect;
    rect->release();
    if (!withinStoredBounds(r.left) || !withinStoredBounds(r.top) || !withinStoredBounds(r.right) ||
        !withinStoredBounds(r.bottom))
        return false;
    out = r;
    return true;
}

// A stored rectangle a view can have: a `URect`, not inverted, every edge within the bound.
bool storedExtensionRect(FAttributes& attributes, const char8* key, FRect& out) {
    FRect r;
    if (!storedExtensionDelta(attributes, key, r)) return false;
    // A zero width or height passes; only a right edge left of the left one, or a bottom above the
    // top, is refused.
    if (r.right < r.left || r.bottom < r.top) return false;
    out = r;
    return true;
}

void storeExtensionRect(FAttributes& attributes, const char8* key, const FRect& r) {
    // The new URect is handed over with the set; nothing here releases it afterwards.
    attributes.setObject(key, new URect(r), true);
}

// Adds edge by edge, not as a move, so the size can change as well. It undoes rectMinus():
// rectPlus(after, rectMinus(before, after)) gives before again.
FRect rectPlus(const FRect& a, const FRect& b) {
    return FRect(a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom);
}

// The result is a difference, not a place: its right may be less than its left. For 0..100 before
// and 0..96 after, the horizontal edges give 0 and 4.
FRect rectMinus(const FRect& a, const FRect& b) {
    return FRect(a.left - b.left, a.top - b.top, a.right - b.right, a.bottom - b.bottom);
}

// Moves a rectangle to a new top left corner and keeps its size: 10..60 placed at left 100 becomes
// 100..150.
FRect placedAt(const FRect& r, int32 left, int32 top) {
    return FRect(left, top, left + r.getWidth(), top + r.getHeight());
}

// The known keys of a stored "AddedMembers" set, each only in its valid form.
FAttributes* takeAddedMembers(FAttributes& stored) {
    // Stored data is copied key by key into a fresh set, so unknown or invalid entries are dropped
    // singly and the valid ones still count. The caller gets the set with its reference and must
    // release it.
    auto* taken = new FAttributes;
    for (const char8* key : {UExtensibleView::kBaseViewRect, UExtensibleView::kExtBaseViewRect,
                             UExtensibleView::kExtendedViewRect}) {
        FRect r;
        if (storedExtensionRect(stored, key, r)) storeExtensionRect(*taken, key, r);
    }
    // The two separator differences may be inverted, so they are checked against the bound only;
    // the stricter test above would throw away valid ones.
    for (const char8* key : {UExtensibleView::kSeparatorExtBaseDelta, UExtensibleView::kSeparatorExtDelta}) {
        FRect r;
        if (storedExtensionDelta(stored, key, r)) storeExtensionRect(*taken, key, r);
    }
    // Checked as int64, before handleMessage() narrows it to int32.
    int64 size = 0;
    if (stored.getInt(UExtensibleView::kDefSize, size) && size >= 0 &&
        size <= UExtensibleView::kMaxCoordinate)
        taken->setInt(UExtensibleView::kDefSize, size);
    // The nested set is copied, so the result does not depend on the life of the stored one.
    if (FAttributes* state = stored.getAttributes(UExtensibleView::kExtendedSubViewAttributes))
        taken->setObject(UExtensibleView::kExtendedSubViewAttributes, new FAttributes(*state), true);
    return taken;
}

} // namespace

// Both attribute sets exist from construction on and are replaced but never set to null, which is
// why the other methods use them without a test. With no controller and no base view, extend()
// returns at once.
UExtensibleView::UExtensibleView() : addedMembers(new FAttributes), extensionState(new FAttributes) {}

// The references on controller and value are taken here and given back in the destructor. An empty
// rect means that the view takes its size from the base view; otherwise the base view is stretched
// to the client area.
UExtensibleView::UExtensibleView(const URect& rect, UValue* value, int32 style, UView* baseView,
                                 IController* controller, const char8* extensionTemplate, int32 minTopLeft,
                                 int32 minBottomRight, int32 separatorSize)
    : UView(rect, nullptr), style(style), addedMembers(new FAttributes), extensionState(new FAttributes),
      baseView(baseView), controller(controller),
      extensionTemplate(extensionTemplate ? extensionTemplate : ""), separatorSize(separatorSize),
      minTopLeft(minTopLeft), minBottomRight(minBottomRight) {
    if (controller) controller->addRef();
    const bool emptyRect = rect.rect.isEmpty();
    if (baseView) {
        if (emptyRect) {
            // A base view without a size of its own is first sized to its content, since its frame
            // is about to become the size of this view.
            if (baseView->getClientRect().rect.isEmpty()) baseView->sizeToContent(0, 0);
            FRect own = frameRect.rect;
            own.right = own.left + baseView->getFrameRect().rect.getWidth();
            own.bottom = own.top + baseView->getFrameRect().rect.getHeight();
            setSize(URect(own), false);
        } else {
            baseView->setSize(URect(FRect(0, 0, getClientWidth(), getClientHeight())), false);
        }
        baseView->setAttach(kAttachAll);
        addSubView(baseView);
    }
    // A separator position or a remembered extension is state worth keeping, so the view asks to
    // be stored.
    if (style & (kSeparator | kRememberExtension)) setPersistent(true);
    if (value) {
        this->value = value;
        value->addRef();
        value->addDependent(this);
        // The initial state is applied directly, because the value sends no change for the state
        // it already has.
        if (value->getValue() != 0) extend();
        UWindow* window = getWindow();
        // extend() may just have enlarged the view. This sets the client back to the size of the
        // given rect, which therefore stands for the size with the extension included. With
        // kNoDefaultSize the enlarged size stays, and an empty rect gives no size to return to.
        if ((style & kResize) && (!window || window->isArrangeable()) && !(style & kNoDefaultSize) &&
            !emptyRect)
            resizeClientTo(FRect(0, 0, rect.rect.getWidth(), rect.rect.getHeight()));
    } else {
        extend();
    }
}

// The attribute sets are copied, so the two views remember their frames independently, while
// controller, value, wizard and separator value are shared and referenced again. The separator
// value is taken without applying it.
UExtensibleView::UExtensibleView(const UExtensibleView& other)
    : UView(other), style(other.style), addedMembers(new FAttributes(*other.addedMembers)),
      extensionState(new FAttributes(*other.extensionState)), controller(other.controller),
      extensionTemplate(other.extensionTemplate), separatorSize(other.separatorSize),
      minTopLeft(other.minTopLeft), minBottomRight(other.minBottomRight) {
    if (controller) controller->addRef();
    if (other.value) {
        value = other.value;
        value->addRef();
        value->addDependent(this);
    }
    setWizard(other.wizard);
    setSeparatorValue(other.separatorValue, false);
}

UExtensibleView::~UExtensibleView() {
    if (value) {
        // The dependency ends before the reference is given back, so that the value cannot notify
        // a view that is being destroyed.
        value->removeDependent(this);
        value->release();
        value = nullptr;
    }
    if (controller) controller->release();
    setWizard(nullptr);
    // Passing null goes through the same path as a replacement: it ends the dependency and
    // releases the old value.
    setSeparatorValue(nullptr, false);
    addedMembers->release();
    extensionState->release();
}

// --- parts ---

int32 UExtensibleView::getPlacement() const {
    // Should several placement bits be set, the first in this order wins: left, right, top,
    // bottom. 0 means that no side is set; the layout then leaves the parts unplaced and
    // insertSeparator() makes no separator.
    for (const int32 placement : {kLeft, kRight, kTop, kBottom})
        if (style & placement) return placement;
    return 0;
}

// The extension is not kept in a member; it is the first subview that is neither the base view nor
// a separator. Any other subview added here would be taken for the extension, and retract() would
// remove it.
UView* UExtensibleView::getExtensionView() const {
    for (UView* sub = getFirstSubView(); sub; sub = getNextSubView(sub))
        if (sub != baseView && !sub->isTypeOf("USeparatorView")) return sub;
    return nullptr;
}

USeparatorView* UExtensibleView::getSeparator() const {
    for (UView* sub = getFirstSubView(); sub; sub = getNextSubView(sub))
        if (sub->isTypeOf("USeparatorView")) return static_cast<USeparatorView*>(sub);
    return nullptr;
}

// Tells whether extending enlarges the view rather than taking room from the base. It needs
// kResize and, when there is a window, one that can be arranged.
bool UExtensibleView::mayGrow() const {
    if (!(style & kResize)) return false;
    UWindow* window = getWindow();
    return !window || window->isArrangeable();
}

void UExtensibleView::setWizard(UIWizard* next) {
    // This test also protects the order below: releasing first could destroy the wizard if the
    // same one were passed again.
    if (next == wizard) return;
    if (wizard) wizard->release();
    wizard = next;
    if (wizard) wizard->addRef();
}

void UExtensibleView::tellController(const char8* id, const char8* key, UView* view) {
    if (!controller) return;
    FMessage message(id);
    message.setObject(key, view, 0);
    // The key is compared by address, so the template name goes along only when the caller passes
    // the kViewAttribute constant itself, as extend() does. The reset message from retract() goes
    // out without it.
    if (key == kViewAttribute) message.setString(kTemplateAttribute, extensionTemplate.text16());
    controller->handleMessage(&message);
}

// Uses the wizard set on this view, or else the current one. Null means that there is no wizard,
// no template name or nothing was created, and extend() then gives up before it changes the
// layout.
UView* UExtensibleView::makeExtension() {
    UIWizard* maker = wizard ? wizard : UIWizard::current();
    if (!maker || extensionTemplate.isEmpty()) return nullptr;
    // The extension is built in the scheme of the window it goes into.
    UWindow* window = getWindow();
    const SchemeOverrideScope scheme(window ? window->getScheme() : nullptr);
    UView* made = maker->createViewFromTemplate(extensionTemplate.text8(), controller);
    return made ? UIWizard::unwrapSingleChild(made) : nullptr;
}

void UExtensibleView::resizeClientTo(const FRect& client) {
    FRect frame = frameRect.rect;
    // The difference between frame and client is kept: a frame 210 wide with a client of 200,
    // asked for a client of 300, becomes 310 wide.
    frame.right = frame.left + (frame.getWidth() - getClientWidth()) + client.getWidth();
    frame.bottom = frame.top + (frame.getHeight() - getClientHeight()) + client.getHeight();
    if (frame == frameRect.rect) return;
    // A parent is asked to do the resizing, so that it can arrange its other subviews or bound the
    // new frame. Callers therefore read the client size again instead of relying on the one they
    // asked for.
    if (parent)
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

// --- extending and retracting ---

void UExtensibleView::extend() {
    // Repeated changes of the value among positive numbers end here, since the view is already
    // extended.
    if (!controller || isExtended() || !baseView) return;
    // Taken before the layout shrinks or moves the base view; retract() returns a grown view to
    // this size.
    storeExtensionRect(*addedMembers, kBaseViewRect, baseView->getFrameRect().rect);
    UView* extension = makeExtension();
    if (!extension) return;
    const bool grow = mayGrow();
    UWindow* window = getWindow();
    // The earlier collecting state is put back at the end, so a caller that was already collecting
    // updates goes on doing so.
    const bool collecting = window && window->isCollectingUpdates();
    if (window) window->collectUpdates(true);

    // The order matters: the parts get their frames first, because the separator is made between
    // two placed views and takes its room from them.
    layoutParts(baseView, extension, grow);
    addSubView(extension);
    insertSeparator(baseView, extension);
    if (style & kSeparatorBeneathExtension) bringToFront(extension);
    const FRect& made = extension->getFrameRect().rect;
    // Recorded after the separator took its room, so this is the extent the user sees on opening.
    // A reset of the separator position returns to it.
    addedMembers->setInt(kDefSize, isSideBySide() ? made.getWidth() : made.getHeight());
    // The state saved by the last retract() or read by restoreAttributes() is used once and then
    // emptied.
    extension->restoreViewState(*extensionState);
    extensionState->removeAll();
    setSeparatorValueFromLayout();
    // Sent last, so the controller finds the extension placed, restored and among the subviews.
    tellController(kViewAddedMessage, kViewAttribute, extension);

    if (window) {
        window->collectUpdates(collecting);
        if (grow) window->invalidate();
    }
}

// Computes the frames of both parts in client coordinates. Remembered frames are used when they
// still fit; otherwise the extension gets its own or its remembered size and the base the rest.
// When growing, this view is resized to hold both.
void UExtensibleView::layoutParts(UView* base, UView* extension, bool grow) {
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    FRect e = extension->getFrameRect().rect;
    FRect b = base->getFrameRect().rect;
    bool remembered = false;
    FRect rememberedExtension;
    if (style & kRememberExtension) {
        FRect rb;
        if (storedExtensionRect(*addedMembers, kExtBaseViewRect, rb) &&
            storedExtensionRect(*addedMembers, kExtendedViewRect, rememberedExtension)) {
            b = rb;
            e = rememberedExtension;
            remembered = true;
            FRect extensionDelta, baseDelta;
            // The remembered frames were taken with the separator in place. Adding the differences
            // gives the frames without it, as insertSeparator() will take its room again: an
            // extension of 96 with a difference of 4 becomes 100, and the separator brings it back
            // to 96. Without this the part would shrink at each reopening. The key with "Base" in
            // its name holds the extension's difference, the other one the base's, matching how
            // they are stored.
            if ((style & kSeparator) &&
                storedExtensionDelta(*addedMembers, kSeparatorExtBaseDelta, extensionDelta) &&
                storedExtensionDelta(*addedMembers, kSeparatorExtDelta, baseDelta)) {
                e = rectPlus(e, extensionDelta);
                b = rectPlus(b, baseDelta);
            }
        }
    }
    const int32 placement = getPlacement();
    const FRect& presentBase = base->getFrameRect().rect;
    bool useRemembered = false;
    if (remembered) {
        // A view that grows can adapt its size to the frames. One that does not must match them
        // exactly: remembered widths of 200 and 100 fit a client of 300 if the base's height is
        // unchanged, but not one of 320.
        if (grow || placement == 0)
            useRemembered = true;
        else if (placement & (kLeft | kRight))
            useRemembered = b.getWidth() + e.getWidth() == w && b.getHeight() == presentBase.getHeight();
        else
            useRemembered = b.getHeight() + e.getHeight() == h && b.getWidth() == presentBase.getWidth();
    }
    if (!useRemembered) {
        // Even when the remembered frames no longer fit, the extension keeps its remembered size
        // and only the position is computed anew.
        const FRect sized = remembered ? rememberedExtension : extension->getFrameRect().rect;
        const int32 ew = sized.getWidth();
        const int32 eh = sized.getHeight();
        // When growing, the cross direction takes the larger of the two. A client of 300 by 200
        // with a left extension of 100 by 250 gives the extension 0..100 and the base 100..400,
        // both 250 high.
        const int32 hmax = std::max(h, eh);
        const int32 wmax = std::max(w, ew);
        b = FRect(0, 0, w, h);
        // The base keeps its reserve; in a view smaller than that the extension is left empty
        // rather than inverted.
        switch (placement) {
        case kLeft:
            e = FRect(0, 0, ew, h);
            if (w - kBaseReserve < ew) e.right = std::max(0, w - kBaseReserve);
            if (grow) {
                e = FRect(0, 0, ew, hmax);
                b = FRect(ew, 0, w + ew, hmax);
            }
            break;
        case kRight:
            // With a client 300 wide and an extension of 100 the left edge is 200, provided the
            // reserve is not larger. The outer minimum holds the edge at w when the reserve
            // exceeds the client, which makes the extension empty.
            e = FRect(std::min(std::max(w - ew, kBaseReserve), w), 0, w, h);
            if (grow) {
                e = FRect(w, 0, w + ew, hmax);
                b = FRect(0, 0, w, hmax);
            }
            break;
        case kBottom:
            e = FRect(0, std::min(std::max(h - eh, kBaseReserve), h), w, h);
            if (grow) {
                e = FRect(0, h, wmax, h + eh);
                b = FRect(0, 0, wmax, h);
            }
            break;
        case kTop:
            e = FRect(0, 0, w, std::max(0, std::min(eh, h - kBaseReserve)));
            if (grow) {
                e = FRect(0, 0, wmax, eh);
                b = FRect(0, eh, wmax, h + eh);
            }
            break;
        default:
            break;
        }
    } else {
        // Adding the differences may have left the parts apart or overlapping, so one is moved
        // against the other. The extension stays put at the left or top and the base follows; at
        // the right or bottom it is the other way round.
        switch (placement) {
        case kLeft:
            b = placedAt(b, e.right, e.top);
            break;
        case kRight:
            e = placedAt(e, b.right, b.top);
            break;
        case kBottom:
            e = placedAt(e, b.left, b.bottom);
            break;
        case kTop:
            b = placedAt(b, e.left, e.bottom);
            break;
        default:
            break;
        }
    }
    // The attach edges: the extension normally keeps its outer side and both ends; with "inv"
    // (and no divider) the base does instead.
    uint32 extensionAttach = kAttachAll;
    uint32 baseAttach = kAttachAll;
    const bool inverse = (style & kInverse) && !(style & kSeparator);
    // The attach edge on the side the extension sits at, or on the side across from it.
    const auto sideEdge = [placement](bool across) -> uint32 {
        switch (placement) {
        case kLeft:
            return across ? kAttachRight : kAttachLeft;
        case kRight:
            return across ? kAttachLeft : kAttachRight;
        case kBottom:
            return across ? kAttachTop : kAttachBottom;
        case kTop:
            return across ? kAttachBottom : kAttachTop;
        default:
            return 0;
        }
    };
    // For a right extension, the extension normally lets go of its left edge: it keeps its width
    // and the base takes up a change of the view's width. In the inverse case the base lets go of
    // its right edge and the extension takes up the change. Without a placement both keep all
    // edges.
    if (sideEdge(false)) {
        if (inverse)
            baseAttach = kAttachAll & ~sideEdge(false);
        else
            extensionAttach = kAttachAll & ~sideEdge(true);
    }
    extension->setAttach(extensionAttach);
    base->setAttach(baseAttach);
    if (grow) {
        // The smallest rectangle around both parts gives the new client size: a base of 0..300 and
        // an extension of 300..400 need a client 400 wide.
        FRect both = b;
        both.join(e);
        // The parts take their places below; the view's own layout must not move the base.
        const uint32 suspended = flags & kLayoutSuspended;
        flags |= kLayoutSuspended;
        resizeClientTo(FRect(0, 0, both.right, both.bottom));
        // Only this one bit is put back, to what it was, so a suspension begun by an outer caller
        // stays in force and other flags changed meanwhile are kept.
        flags = (flags & ~kLayoutSuspended) | suspended;
    } else {
        // Without growing, the base is what the extension leaves over: 0..300 less an extension of
        // 200..300 leaves 0..200.
        b.subtract(e);
    }
    base->setSize(URect(b), false);
    extension->setSize(URect(e), false);
}

void UExtensibleView::insertSeparator(UView* base, UView* extension) {
    if (!(style & kSeparator) || !base || !extension) return;
    // Copies, not references: adding the separator changes both frames, and the differences below
    // need the earlier ones.
    const FRect extensionBefore = extension->getFrameRect().rect;
    const FRect baseBefore = base->getFrameRect().rect;
    uint32 separatorStyle = USeparatorView::kLiveDrag;
    if (style & kRememberExtension) separatorStyle |= USeparatorView::kNotSaved;
    if (!(style & (kFullSeparator | kSeparatorBeneathExtension))) separatorStyle |= USeparatorView::kThin;
    if (style & kInverse) separatorStyle |= USeparatorView::kSecondKeepsSize;
    if (style & kResetSeparator) separatorStyle |= USeparatorView::kDoubleClickResets;
    if (style & kNoTopLeftEnlarge) separatorStyle |= USeparatorView::kLimitFromLow;
    if (style & kNoBottomRightEnlarge) separatorStyle |= USeparatorView::kLimitFromHigh;
    if (style & kSeparatorBeneathExtension) separatorStyle |= USeparatorView::kOverlay;
    USeparatorView* separator = nullptr;
    // The first pane is the left or upper one, so the extension goes first for left and top and
    // second for right and bottom. The adjust flag names the extension's pane in each case and has
    // to change along with the order.
    switch (getPlacement()) {
    case kLeft:
        separator = new USeparatorView(extension, base, separatorStyle | USeparatorView::kAdjustFirstOnly,
                                       nullptr, separatorSize);
        break;
    case kRight:
        separator = new USeparatorView(base, extension, separatorStyle | USeparatorView::kAdjustSecondOnly,
                                       nullptr, separatorSize);
        break;
    case kBottom:
        separator = new USeparatorView(
            base, extension, separatorStyle | USeparatorView::kAdjustSecondOnly | USeparatorView::kStacked,
            nullptr, separatorSize);
        break;
    case kTop:
        separator = new USeparatorView(
            extension, base, separatorStyle | USeparatorView::kAdjustFirstOnly | USeparatorView::kStacked,
            nullptr, separatorSize);
        break;
    default:
        return;
    }
    // A negative minimum means none was given. The separator's own is then kept in the member, so
    // that updateSeparatorRange() works with the same limits and the next separator gets them too.
    if (minTopLeft >= 0)
        separator->setMinFirst(minTopLeft);
    else
        minTopLeft = separator->getMinFirst();
    if (minBottomRight >= 0)
        separator->setMinSecond(minBottomRight);
    else
        minBottomRight = separator->getMinSecond();
    // The separator belongs to this method until it is added; if adding fails, it has to be
    // released here.
    if (!addSubView(separator)) {
        separator->release();
        return;
    }
    if (style & kRememberExtension) {
        // Before minus after, for layoutParts() to add back at the next opening.
        storeExtensionRect(*addedMembers, kSeparatorExtBaseDelta,
                           rectMinus(extensionBefore, extension->getFrameRect().rect));
        storeExtensionRect(*addedMembers, kSeparatorExtDelta,
                           rectMinus(baseBefore, base->getFrameRect().rect));
    }
    updateSeparatorRange();
}

// Saves what is to be remembered, removes everything except the base view and lets the base fill
// the client again. The frames and the extension's state have to be read before the removal, since
// the extension is given up in the loop.
void UExtensibleView::retract() {
    const bool grow = mayGrow();
    UWindow* window = getWindow();
    const bool collecting = window && window->isCollectingUpdates();
    if (window) window->collectUpdates(true);
    if ((style & kRememberExtension) && baseView && isExtended()) {
        if (UView* extension = getExtensionView()) {
            extension->storeViewState(*extensionState);
            storeExtensionRect(*addedMembers, kExtBaseViewRect, baseView->getFrameRect().rect);
            storeExtensionRect(*addedMembers, kExtendedViewRect, extension->getFrameRect().rect);
        }
    }
    for (UView* sub = getFirstSubView(); sub;) {
        // Fetched first, because the current subview may be gone after the release.
        UView* next = getNextSubView(sub);
        if (sub != baseView) {
            // The controller hears of it while the extension is still a subview and alive.
            if (!sub->isTypeOf("USeparatorView"))
                tellController(UExpandView::kResetStateMessage, UExpandView::kParentAttribute, sub);
            if (removeSubView(sub)) sub->release();
        }
        sub = next;
    }
    // Without an opening size, a message to reset the separator position has nothing to go back
    // to.
    addedMembers->remove(kDefSize);
    if (baseView) {
        if (grow) {
            // The base's present size is the fallback. Say it was 300 wide before extending and
            // has since been widened to 340: normally the client returns to 300, with
            // kNoDefaultSize it becomes 340.
            FRect client(0, 0, baseView->getFrameRect().rect.getWidth(),
                         baseView->getFrameRect().rect.getHeight());
            FRect stored;
            if (!(style & kNoDefaultSize) && storedExtensionRect(*addedMembers, kBaseViewRect, stored))
                client = FRect(0, 0, stored.getWidth(), stored.getHeight());
            const uint32 suspended = flags & kLayoutSuspended;
            flags |= kLayoutSuspended;
            resizeClientTo(client);
            flags = (flags & ~kLayoutSuspended) | suspended;
        }
        baseView->setSize(URect(FRect(0, 0, getClientWidth(), getClientHeight())), false);
        // Undoes the edge that the inverse layout may have taken from the base, so that it follows
        // the view on all sides again.
        baseView->setAttach(kAttachAll);
    }
    if (window) {
        window->collectUpdates(collecting);
        if (grow) window->invalidate();
    }
}

// --- the separator value ---

int32 UExtensibleView::extensionExtent() const {
    const UView* extension = getExtensionView();
    if (!extension) return 0;
    const FRect& r = extension->getFrameRect().rect;
    return isSideBySide() ? r.getWidth() : r.getHeight();
}

// The limits are those of the extension's extent. A left extension in a client 400 wide, with
// minima of 50 for itself and 80 for the base, gets 50 to 320. Minima not known yet count as 0,
// and the maximum is never below the minimum, however small the view is.
void UExtensibleView::updateSeparatorRange() {
    if (!separatorValue) return;
    const int32 placement = getPlacement();
    const bool nearSide = (placement & (kLeft | kTop)) != 0;
    const int32 low = std::max(0, nearSide ? minTopLeft : minBottomRight);
    const int32 other = std::max(0, nearSide ? minBottomRight : minTopLeft);
    const int32 span = isSideBySide() ? getClientWidth() : getClientHeight();
    separatorValue->setMin(low);
    separatorValue->setMax(std::max(low, span - other));
}

void UExtensibleView::setSeparatorValueFromLayout() {
    if (!separatorValue || !isExtended()) return;
    USeparatorView* separator = getSeparator();
    const UView* pane = nullptr;
    // The separator's pane on the extension's side is measured when there is one; the extension
    // view itself is the fallback.
    if (separator)
        pane = (getPlacement() & (kLeft | kTop)) ? separator->firstPaneView(0) : separator->secondPaneView(0);
    if (!pane) pane = getExtensionView();
    if (!pane) return;
    const FRect& r = pane->getFrameRect().rect;
    separatorValue->setValueWith(isSideBySide() ? r.getWidth() : r.getHeight(), true);
}

void UExtensibleView::moveDividerTo(int32 target) {
    USeparatorView* separator = getSeparator();
    if (!separator) return;
    const int32 current = extensionExtent();
    // The divider moves toward higher coordinates when a left or top extension grows, and toward
    // lower ones when a right or bottom one does: a right extension going from 100 to 130 needs
    // -30.
    const int32 delta = (getPlacement() & (kLeft | kTop)) ? target - current : current - target;
    // The zero test also ends the circle in which a moved divider sets the value and the value's
    // change asks for the divider to be moved.
    if (delta != 0) separator->moveDivider(delta, true);
}

// Stands in for moving the divider while the window is closed: it writes the frames that an extent
// of v would give, for layoutParts() to use. For a right extension, a client of 400 and v of 100
// give 300..400 and a base of 0..300.
void UExtensibleView::rememberForValue(int32 v) {
    if (!(style & kRememberExtension) || !baseView) return;
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    // Limited to the client, so that neither rectangle is inverted; storedExtensionRect() would
    // refuse it on reading.
    v = std::clamp(v, 0, isSideBySide() ? w : h);
    FRect e, b;
    switch (getPlacement()) {
    case kTop:
        e = FRect(0, 0, w, v);
        b = FRect(0, v, w, h);
        break;
    case kBottom:
        e = FRect(0, h - v, w, h);
        b = FRect(0, 0, w, h - v);
        break;
    case kLeft:
        e = FRect(0, 0, v, h);
        b = FRect(v, 0, w, h);
        break;
    case kRight:
        e = FRect(w - v, 0, w, h);
        b = FRect(0, 0, w - v, h);
        break;
    default:
        return;
    }
    storeExtensionRect(*addedMembers, kExtendedViewRect, e);
    storeExtensionRect(*addedMembers, kExtBaseViewRect, b);
}

void UExtensibleView::setSeparatorValue(UValue* next, bool apply) {
    // Setting the same value again leaves the references alone, but still refreshes its range and,
    // if asked, applies it.
    if (next != separatorValue) {
        if (separatorValue) {
            separatorValue->removeDependent(this);
            separatorValue->release();
        }
        separatorValue = next;
        if (separatorValue) {
            separatorValue->addRef();
            separatorValue->addDependent(this);
        }
    }
    updateSeparatorRange();
    if (!apply || !separatorValue) return;
    if (isWindowOpen())
        moveDividerTo(separatorValue->getValue());
    else
        rememberForValue(separatorValue->getValue());
}

void UExtensibleView::notify(CmObject* sender, int32 message) {
    if (sender && sender == value) {
        // The view gives up its dependency and its reference and clears the pointer; the extension
        // stays in the state it has.
        if (message == UValue::kDestroyed) {
            value->removeDependent(this);
            value->release();
            value = nullptr;
        } else if (message == UValue::kChanged) {
            if (value->getValue() <= 0)
                retract();
            else
                extend();
        }
        return;
    }
    if (sender && sender == separatorValue) {
        if (message == UValue::kDestroyed) {
            separatorValue->removeDependent(this);
            separatorValue->release();
            separatorValue = nullptr;
        } else if (message == UValue::kChanged) {
            if (isWindowOpen())
                moveDividerTo(separatorValue->getValue());
            else
                rememberForValue(separatorValue->getValue());
        }
        return;
    }
    UView::notify(sender, message);
}

int32 UExtensibleView::handleMessage(FMessage* message) {
    if (message && message->isMessage(USeparatorView::kResetPositionMessage)) {
        int64 size = 0;
        // Answered only while extended and with a known opening size. The result is 1 even when
        // the divider is already in place, since the message counts as handled.
        if (message->getObject(USeparatorView::kSeparatorAttribute) && isExtended() &&
            addedMembers->getInt(kDefSize, size) && size > 0) {
            const int32 current = extensionExtent();
            const int32 wanted = static_cast<int32>(std::min<int64>(size, kMaxCoordinate));
            if (current != wanted) moveDividerTo(wanted);
            return 1;
        }
        return 0;
    }
    return UView::handleMessage(message);
}

bool UExtensibleView::resized(const URect& oldClient) {
    if (separatorValue) {
        // The limits follow the new client size before the extent is written, so that the new
        // value is not held against the old range.
        updateSeparatorRange();
        if (isWindowOpen()) setSeparatorValueFromLayout();
    }
    return UView::resized(oldClient);
}

bool UExtensibleView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    // The extension takes its new frame before the separator value hears of it: a value that tells
    // at once would otherwise move the divider to the new extent from the old frame, and the
    // divider and the base would move twice.
    const bool extension = subView && separatorValue && subView == getExtensionView();
    const bool done = UView::setSubViewSize(subView, frame, invalidate);
    // The value is tested again because a kDestroyed notification during the base class call would
    // have cleared it.
    if (extension && separatorValue) {
        // The extent it took (a layout may have bounded the one asked for).
        const FRect& taken = subView->getFrameRect().rect;
        separatorValue->setValueWith(isSideBySide() ? taken.getWidth() : taken.getHeight(), true);
    }
    return done;
}

// --- persistence ---

bool UExtensibleView::storeAttributes(FAttributes& attributes) {
    // Without kRememberExtension nothing is written, and restoreAttributes() likewise takes
    // nothing.
    if (!(style & kRememberExtension)) return false;
    if (baseView) {
        // While extended, the frames on screen are the current ones and replace those remembered.
        // While closed, the remembered frames stand and the extension's saved state goes along
        // with them.
        if (isExtended()) {
            if (UView* extension = getExtensionView()) {
                storeExtensionRect(*addedMembers, kExtBaseViewRect, baseView->getFrameRect().rect);
                storeExtensionRect(*addedMembers, kExtendedViewRect, extension->getFrameRect().rect);
            }
        } else {
            addedMembers->setObject(kExtendedSubViewAttributes, new FAttributes(*extensionState), true);
        }
    }
    // A copy is stored, so later openings do not alter attributes already handed out.
    attributes.setObject(kAddedMembers, new FAttributes(*addedMembers), true);
    return true;
}

// Puts the separator into the gap that the base and the extension leave in the client. With a
// client 400 wide, an extension of 0..100 and a base of 104..400, the strip is 100..104.
void UExtensibleView::placeSeparatorFromRects() {
    USeparatorView* separator = getSeparator();
    UView* extension = getExtensionView();
    if (!separator || !extension || !baseView) return;
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    FRect strip(0, 0, w, h);
    FRect e = extension->getFrameRect().rect;
    const FRect& b = baseView->getFrameRect().rect;
    // Here the separator lies under the extension, so the frames leave no gap. The local copy of
    // the extension's frame is shortened by the divider's size to make one; the extension itself
    // is not resized.
    if (style & kSeparatorBeneathExtension) {
        const int32 size = separator->getDividerSize();
        switch (getPlacement()) {
        case kLeft:
            e.right -= size;
            break;
        case kRight:
            e.left += size;
            break;
        case kTop:
            e.bottom -= size;
            break;
        case kBottom:
            e.top += size;
            break;
        default:
            break;
        }
    }
    strip.subtract(b);
    strip.subtract(e);
    // Frames that overlap could leave an inverted strip; it becomes an empty one instead.
    if (strip.right < strip.left) strip.right = strip.left;
    if (strip.bottom < strip.top) strip.bottom = strip.top;
    separator->setSize(URect(strip), false);
    if (!separatorValue) return;
    // The value is the distance from the extension's outer side to the strip: a right extension of
    // 300..400 with the strip at 296..300 in a client of 400 gives 100.
    switch (getPlacement()) {
    case kTop:
        separatorValue->setValue(strip.top);
        break;
    case kBottom:
        separatorValue->setValue(h - strip.bottom);
        break;
    case kLeft:
        separatorValue->setValue(strip.left);
        break;
    case kRight:
        separatorValue->setValue(w - strip.right);
        break;
    default:
        break;
    }
}

bool UExtensibleView::restoreAttributes(FAttributes& attributes) {
    if (!(style & kRememberExtension)) return false;
    FAttributes* stored = attributes.getAttributes(kAddedMembers);
    if (!stored) return false;
    // The checked set replaces the present one as a whole, so remembered entries that are absent
    // from the stored set are gone afterwards.
    FAttributes* taken = takeAddedMembers(*stored);
    addedMembers->release();
    addedMembers = taken;
    if (!baseView) return true;
    FRect b, e;
    if (isExtended()) {
        UView* extension = getExtensionView();
        if (extension && storedExtensionRect(*addedMembers, kExtBaseViewRect, b) &&
            storedExtensionRect(*addedMembers, kExtendedViewRect, e)) {
            // Both frames are set as stored and the separator is fitted between them; with the
            // layout active, each step could move the parts already placed.
            const uint32 suspended = flags & kLayoutSuspended;
            flags |= kLayoutSuspended;
            baseView->setSize(URect(b), false);
            extension->setSize(URect(e), false);
            placeSeparatorFromRects();
            flags = (flags & ~kLayoutSuspended) | suspended;
        }
    } else if (storedExtensionRect(*addedMembers, kBaseViewRect, b)) {
        const uint32 suspended = flags & kLayoutSuspended;
        flags |= kLayoutSuspended;
        baseView->setSize(URect(b), false);
        flags = (flags & ~kLayoutSuspended) | suspended;
        if (FAttributes* state = addedMembers->getAttributes(kExtendedSubViewAttributes)) {
            extensionState->release();
            // Kept for the next extend(), which applies it to the newly made extension.
            extensionState = new FAttributes(*state);
        }
    }
    return true;
}
