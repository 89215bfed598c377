/*
 * Turns mouse and switch events into reactions of views. The mouse entry points find the view
 * concerned and, like fire, pass its handler set to fireOnSet, which decides what stops and what
 * starts. A set's current handler is the one last started, until it reports its own end through
 * finished or is replaced. Handlers point back to their set and the collection keeps a plain
 * pointer to the hovered set, so these links are cleared before a set goes away.
 */
#include "sequencer/ui/script/uieventcollection.h"

#include "sequencer/ui/layout/uanimation.h"
#include "sequencer/ui/script/uiscriptcontext.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

void UIEventHandler::finished() {
    // A handler that has since been replaced must not clear the one now running.
    if (set && set->current == this) set->current = nullptr;
}

UAnimationExecutor::UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap)
    : animation(animation), bitmap(bitmap) {
    if (bitmap) bitmap->addRef();
    // The animation's reference is taken over from the caller, unlike the bitmap's, which is
    // added. Being a dependent is what brings the animation's end to notify.
    if (animation) animation->addDependent(this);
}

UAnimationExecutor::~UAnimationExecutor() {
    releaseBitmap();
    if (animation) {
        // Detached before stop, so that no message about the end reaches an executor that is being
        // destroyed.
        animation->removeDependent(this);
        animation->stop();
        animation->release();
    }
    // Released last: a switch going away releases its bitmap before its handlers go.
    if (bitmap) bitmap->release();
}

void UAnimationExecutor::releaseBitmap() {
    // Several executors may share one bitmap; the hook is cleared only if it is still this one's,
    // so a later animation keeps drawing.
    if (bitmap && bitmap->getDrawHook() == this) bitmap->setDrawHook(nullptr);
}

void UAnimationExecutor::execute() {
    if (!animation) return;
    animation->start();
    if (bitmap) bitmap->setDrawHook(this);
}

void UAnimationExecutor::stop(bool immediately) {
    if (!animation) return;
    if (immediately)
        animation->stop();
    else
        animation->markStopped();
}

void UAnimationExecutor::notify(CmObject* sender, int32 message) {
    if (!animation || sender != animation) {
        UIEventHandler::notify(sender, message);
        return;
    }
    // The hook goes before the redraw is requested, so the bitmap then draws itself and not the
    // ended animation.
    releaseBitmap();
    if (auto* view = dynamic_cast<UView*>(animation->getTarget())) view->invalidate();
    finished();
}

bool UAnimationExecutor::drawAnimatedBitmap(UDrawDevice* device, const URect& /*source*/,
                                            const URect& destination) {
    return animation && device && animation->draw(*device, destination);
}

UIEventHandlerSet::~UIEventHandlerSet() {
    for (UIEventHandler*& handler : handlers)
        if (handler) {
            // Someone else may still hold the handler; without this its finished would reach into
            // a destroyed set.
            handler->set = nullptr;
            handler->release();
            handler = nullptr;
        }
}

namespace {

// Made on first use and kept to the end of the process: views destroyed late still ask it.
UIEventCollection* theCollection = nullptr;

} // namespace

UIEventCollection& UIEventCollection::instance() {
    if (!theCollection) theCollection = new UIEventCollection;
    return *theCollection;
}

UIEventCollection* UIEventCollection::find() {
    return theCollection;
}

void UIEventCollection::setHandler(UView* view, int32 event, UIEventHandler* handler) {
    if (!view || event < 0 || event >= kEventCount) {
        if (handler) handler->release();
        return;
    }
    enabled = true;
    // The map stores pointers, so a set keeps its address when the map grows. hoverSet and the
    // handlers' links back rely on that.
    std::unique_ptr<UIEventHandlerSet>& set = sets[view];
    if (!set) set = std::make_unique<UIEventHandlerSet>();
    UIEventHandler*& slot = set->handlers[static_cast<size_t>(event)];
    if (slot) {
        // The replaced handler is unlinked from the set before its release, which may destroy it.
        // A null handler just empties the slot.
        if (set->current == slot) set->current = nullptr;
        slot->set = nullptr;
        slot->release();
    }
    slot = handler;
    if (handler) handler->set = set.get();
}

bool UIEventCollection::hasHandlers(const UView* view) const {
    return sets.find(view) != sets.end();
}

UIEventHandler* UIEventCollection::getHandler(const UView* view, int32 event) const {
    // Checked before the cast, which would turn a negative event into a huge index.
    if (event < 0 || event >= kEventCount) return nullptr;
    const auto found = sets.find(view);
    return found == sets.end() ? nullptr : found->second->handlers[static_cast<size_t>(event)];
}

// The view serves only as a key and is not called, so this works from within its destructor.
void UIEventCollection::removeView(const UView* view) {
    // A hovered view without reactions goes too: a later view at its address is a new one.
    if (view == hoverView) {
        hoverView = nullptr;
        hoverSet = nullptr;
    }
    const auto found = sets.find(view);
    if (found == sets.end()) return;
    // Out of the map first: a handler released here may lead to other views going away.
    std::unique_ptr<UIEventHandlerSet> set = std::move(found->second);
    sets.erase(found);
}

void UIEventCollection::fire(const UView* view, int32 event) {
    const auto found = sets.find(view);
    if (found != sets.end()) fireOnSet(found->second.get(), event);
}

void UIEventCollection::fireOnSet(UIEventHandlerSet* set, int32 event) {
    UIEventHandler* handler =
        event >= 0 && event < kEventCount ? set->handlers[static_cast<size_t>(event)] : nullptr;
    if (handler) {
        // A handler fired again while it is current is not stopped first; it simply executes
        // again.
        if (set->current && set->current != handler) set->current->stop(true);
        // Set before execute, so that a reaction ending inside execute can clear it through
        // finished.
        set->current = handler;
        handler->execute();
    } else if (set->current) {
        set->current->stop(false);
    }
}

bool UIEventCollection::blockedByModal(UWindow* window) const {
    UDesktop* desktop = UDesktop::instance();
    // Without a desktop, nothing counts as modal and events pass.
    UWindow* modal = desktop ? desktop->findWindowOfType(UWindow::kModal) : nullptr;
    return modal && modal != window;
}

void UIEventCollection::mouseMoved(UWindow* window, const UPoint& point) {
    if (!window || blockedByModal(window)) return;
    // The window itself answers where none of its views is: no view there.
    UView* view = window->findSubViewAt(point, true, nullptr);
    // Leaving a view for an empty spot and coming back to it fires nothing, as hoverView has not
    // changed.
    if (!view || view == window || !view->isShowing() || view == hoverView) return;
    if (hoverSet) {
        UIEventHandlerSet* left = hoverSet;
        hoverSet = nullptr;
        fireOnSet(left, kMouseOut);
    }
    // Looked up only after the mouse-out handler has run, since that may add or remove sets.
    const auto found = sets.find(view);
    if (found != sets.end()) {
        hoverSet = found->second.get();
        fireOnSet(hoverSet, kMouseOver);
    }
    // Remembered even without handlers: going from A, which has some, to B, which has none, fires
    // A's mouse-out, and returning fires its mouse-over again.
    hoverView = view;
}

UIEventHandlerSet* UIEventCollection::deepestSetAt(UView* view, const UPoint& point) const {
    // Goes from the last subview to the first. If neither a subview nor anything inside it has a
    // set, the search goes on with the earlier siblings under the point.
    for (int32 i = view->countSubViews() - 1; i >= 0; --i) {
        UView* sub = view->getSubViewAt(i);
        if (!sub->isShowing() || !FPoint(point.x, point.y).isInside(sub->getFrameRect().rect)) continue;
        // A copy, because parentToClient changes it in place and the siblings still need the point
        // in this view's coordinates.
        UPoint inside(point.x, point.y);
        sub->parentToClient(inside);
        if (UIEventHandlerSet* set = deepestSetAt(sub, inside)) return set;
        const auto found = sets.find(sub);
        if (found != sets.end()) return found->second.get();
    }
    return nullptr;
}

void UIEventCollection::pressOrRelease(UWindow* window, const UPoint& point, int32 event) {
    if (!window || blockedByModal(window)) return;
    // A release goes to the view under the point at that moment, which need not be the one that
    // was pressed.
    if (UIEventHandlerSet* set = deepestSetAt(window, point)) fireOnSet(set, event);
}

void UIEventCollection::mouseDown(UWindow* window, const UPoint& point) {
    pressOrRelease(window, point, kMouseDown);
}

void UIEventCollection::mouseUp(UWindow* window, const UPoint& point) {
    pressOrRelease(window, point, kMouseUp);
}

UIScriptExecutor::UIScriptExecutor(UIScript* script, UView* view) : script(script), view(view) {
    script->addRef();
}

UIScriptExecutor::~UIScriptExecutor() {
    script->release();
}

void UIScriptExecutor::execute() {
    // finished is not called, so the handler stays current after the script has run; the inherited
    // stop then does nothing when another handler takes over.
    script->runForView(view);
}
