/*
 * Implements a section that opens and closes along one axis between a title band of collapsedSize
 * and its full extent. With ownTitleBar the height switches at once between the bar and
 * expandedHeight; otherwise title and content come from skin templates, the content being built
 * when the section opens. There, expand and collapse either finish within the call or start an
 * animation whose steps arrive in animationStep, and both ways of closing end in finishCollapse.
 * The bound value drives the state through notify and followValue and is itself written when the
 * state changes. removed and attached together carry an open state across a re-attachment.
 */
#include "sequencer/ui/layout/uexpandview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/layout/ucurtainview.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

CMOBJECT_REGISTER(UExpandView, UView, 0)

namespace {
// Far enough for any view tree.
constexpr int32 kAnyScrollViewDepth = 1 << 20;

// Depth first, and the walk goes on inside a section it has found, so sections nested in other
// sections are listed too, after the one that holds them.
void collectExpandViews(UView* view, std::vector<UExpandView*>& out) {
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UExpandView")) out.push_back(static_cast<UExpandView*>(sub));
        collectExpandViews(sub, out);
    }
}
} // namespace

UExpandView::UExpandView() : curtain(new UCurtainView) {}

// Starts as expanded even when it is to be closed, because collapse records the height to return
// to just for an open section: a closed start with a 200 px frame remembers 200 and then shrinks
// to the bar.
UExpandView::UExpandView(const URect& frame, const char16* title, const char16* stateName, bool open)
    : UView(frame, title), expanded(true), identifier(stateName ? stateName : u""), curtain(new UCurtainView),
      ownTitleBar(true), expandedHeight(std::max(frame.rect.getHeight(), getTitleBarHeight())) {
    collapsedSize = getTitleBarHeight();
    if (!open) collapse(true);
}

// Builds no views and does not look at the value yet; title, content and the state the value asks
// for are settled in attached.
UExpandView::UExpandView(const URect& frame, int32 style, const char16* name, const char8* baseTemplate,
                         const char8* expandTemplate, IController* controller, UValue* value,
                         const char16* identifier)
    : UView(frame, name), style(style), baseTemplate(baseTemplate ? baseTemplate : ""),
      expandTemplate(expandTemplate ? expandTemplate : ""), controller(controller),
      identifier(identifier ? identifier : u""), value(value), curtain(new UCurtainView) {
    if (controller) controller->addRef();
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

// Shares the controller and the values but clones the curtain. The title and content pointers are
// not taken over from the other view, and the sizer value goes through setSizerValue so that the
// copy registers as its dependent.
UExpandView::UExpandView(const UExpandView& other)
    : UView(other), style(other.style), expanded(other.expanded), collapsing(other.collapsing),
      restartFromCurrent(other.restartFromCurrent), collapsedSize(other.collapsedSize),
      targetSize(other.targetSize), baseTemplate(other.baseTemplate), expandTemplate(other.expandTemplate),
      controller(other.controller), identifier(other.identifier), value(other.value),
      curtain(static_cast<UCurtainView*>(other.curtain->clone())), ownTitleBar(other.ownTitleBar),
      expandedHeight(other.expandedHeight) {
    if (controller) controller->addRef();
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
    setSizerValue(other.sizerValue);
}

UExpandView::~UExpandView() {
    // The animation goes first, so that no step reaches the view while its parts are being
    // released.
    UAnimationTimer::remove(this);
    setSizerValue(nullptr);
    if (value) {
        value->removeDependent(this);
        value->release();
        value = nullptr;
    }
    // A parent releases its subviews itself; a detached one is the view's own.
    if (titleView && !titleView->getParent()) titleView->release();
    if (contentView && !contentView->getParent()) contentView->release();
    titleView = contentView = nullptr;
    if (curtain) curtain->release();
    if (controller) controller->release();
}

// The member hands out the interface, but the reference is counted on the view that contains it.
tresult UExpandView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTarget::iid) {
        addRef();
        *obj = static_cast<IAnimationTarget*>(&animationPart);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

void UExpandView::setSizerValue(UValue* next) {
    // Without this return, setting the same value again could release its last reference just
    // before taking a new one.
    if (next == sizerValue) return;
    if (sizerValue) {
        sizerValue->removeDependent(this);
        sizerValue->release();
    }
    sizerValue = next;
    if (sizerValue) {
        sizerValue->addRef();
        sizerValue->addDependent(this);
    }
}

// --- helpers ---

void UExpandView::setExtent(FRect& r, int32 extent) const {
    if (isVertical())
        r.bottom = r.top + extent;
    else
        r.right = r.left + extent;
}

bool UExpandView::animating() const {
    return UAnimationTimer::isAnimating(this);
}

// The global switch, the section's own style and the caller must all agree; without a UController
// there is no animation.
bool UExpandView::animationsOn(bool immediate) const {
    const UController* ui = UController::instance();
    return ui && ui->animationsEnabled && !(style & kAnimationDeny) && !immediate;
}

void UExpandView::setValueByUser(int32 state) {
    if (value) value->setValueWith(state, true);
}

// The caller gets the view with its reference and must add it as a subview or release it. Null
// comes back without a controller, a template name or a skin manager.
UView* UExpandView::makeFromTemplate(const String& templateName) const {
    if (!controller || templateName.isEmpty()) return nullptr;
    UIWizard* wizard = UIWizard::instance();
    if (!wizard) return nullptr;
    UView* made = wizard->createViewFromTemplate(templateName.text8(), controller);
    return made ? UIWizard::unwrapSingleChild(made) : nullptr;
}

void UExpandView::makeTitleView() {
    if (titleView || !controller || baseTemplate.isEmpty()) return;
    UView* made = makeFromTemplate(baseTemplate);
    if (!made) return;
    // A template without a size of its own starts with the frame size of the section.
    if (made->getClientRect().rect.isEmpty()) {
        URect size;
        getFrameSize(size);
        made->setSize(size, false);
    }
    titleView = made;
    addSubView(made);
    if (style & kOverlap) made->sizeToContent(isVertical() ? -1 : 0, isVertical() ? 0 : -1);
    // The title's extent becomes the closed extent of the section, which contentRect, the
    // animations and the click test all rely on.
    collapsedSize = isVertical() ? titleView->getClientHeight() : titleView->getClientWidth();
}

void UExpandView::dropTitleView() {
    if (!titleView) return;
    UView* title = titleView;
    // Cleared before the removal, so that calls coming back from it no longer find a title.
    // removeSubView leaves the reference with the caller, hence the release at the end.
    titleView = nullptr;
    if (title->getParent() == this) removeSubView(title);
    title->release();
}

// Places the content behind the title band, or leaves its position alone in overlap style, and
// stretches it across the client area. In a vertical section with a 20 px band and a 300 px wide
// client area, content of 200 x 80 gets left 0, top 20, right 300, bottom 100.
FRect UExpandView::contentRect(FRect r) const {
    if (!(style & kOverlap)) {
        if (isVertical())
            r.moveTo(FPoint(0, collapsedSize));
        else
            r.moveTo(FPoint(collapsedSize, 0));
    }
    // When both the section and its content are attached to both ends of the axis, the content
    // reaches to the end of the client area instead of keeping its own extent.
    const uint32 attach = getAttach();
    const uint32 contentAttach = contentView ? contentView->getAttach() : 0;
    if (isVertical()) {
        const uint32 both = kAttachTop | kAttachBottom;
        if ((attach & both) == both && (contentAttach & both) == both) r.bottom = getClientHeight();
        r.right = r.left + getClientWidth();
    } else {
        const uint32 both = kAttachLeft | kAttachRight;
        if ((attach & both) == both && (contentAttach & both) == both) r.right = getClientWidth();
        r.bottom = r.top + getClientHeight();
    }
    return r;
}

void UExpandView::sizeKeepingCrossAxis() {
    if (isVertical())
        sizeToContent(-1, 0);
    else
        sizeToContent(0, -1);
}

// Not a pure query: it gives the content its target size and resizes the section to measure it.
// Both rectangles are then compared in window coordinates. With a scroll view showing 0 to 300, a
// section at 250 that becomes 100 high ends at 350 and needs scrolling.
bool UExpandView::scrollNeeded(const FRect& target) {
    UView* scroller = findParentScrollView(kAnyScrollViewDepth);
    if (!scroller || !contentView) return false;
    contentView->setSize(URect(target), false);
    sizeToContent(0, 0);
    FRect mine(0, 0, getClientWidth(), getClientHeight());
    if (isVertical())
        mine.right = mine.left + target.getWidth();
    else
        mine.bottom = mine.top + target.getHeight();
    UPoint topLeft(mine.left, mine.top);
    clientToWindow(topLeft);
    mine.moveTo(FPoint(topLeft.x, topLeft.y));
    UPoint origin(0, 0);
    scroller->clientToWindow(origin);
    const FRect visible(origin.x, origin.y, origin.x + scroller->getClientWidth(),
                        origin.y + scroller->getClientHeight());
    return !(mine.left >= visible.left && mine.top >= visible.top && mine.right <= visible.right &&
             mine.bottom <= visible.bottom);
}

// With a parent the change goes through it, so that it can react to the new size of its subview;
// an equal frame returns early and causes no layout.
void UExpandView::applyFrame(const FRect& frame) {
    if (frame == frameRect.rect) return;
    if (parent)
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

void UExpandView::applyHeight(int32 height) {
    FRect frame = frameRect.rect;
    frame.bottom = frame.top + height;
    applyFrame(frame);
}

// --- focus path ---

void UExpandView::saveFocusPath() {
    focusPath.clear();
    hasFocusPath = true;
    UDesktop* desktop = UDesktop::instance();
    UView* focus = desktop ? desktop->getFocusView() : nullptr;
    if (!focus || focus == this || !focus->hasAncestor(this)) return;
    for (UView* view = focus; view && view != this; view = view->getParent()) {
        UView* up = view->getParent();
        if (!up) {
            focusPath.clear();
            return;
        }
        focusPath.insert(focusPath.begin(), up->indexOfSubView(view));
    }
}

void UExpandView::releaseFocusPath() {
    if (!hasFocusPath) return;
    // The flag and the stored path are cleared before the focus is set, so one saved path is used
    // at most once even if taking the focus leads back here.
    hasFocusPath = false;
    const std::vector<int32> path = std::move(focusPath);
    focusPath.clear();
    if (path.empty()) return;
    UView* view = this;
    for (const int32 index : path) {
        UView* child = view->getSubViewAt(index);
        // An index that no longer exists falls back to the first subview: after a closing, focus
        // that was in the content can land on the title this way. The walk stops at the deepest
        // view it finds.
        if (!child) child = view->getFirstSubView();
        if (!child) break;
        view = child;
    }
    if (view != this) view->takeFocus();
}

// --- expanding and collapsing ---

bool UExpandView::expand(bool immediate) {
    if (ownTitleBar) {
        // The sections made in code open to their remembered height, at once.
        expanded = true;
        collapsing = false;
        applyHeight(expandedHeight);
        invalidate();
        return true;
    }
    // A request during a running animation is dropped, not queued. This also ends the call that
    // comes back through followValue when startExpandAnimation writes the value.
    if (!isShowing() || animating()) return false;
    collapsing = false;
    if (!contentView && controller) {
        UView* made = makeFromTemplate(expandTemplate);
        if (!made) return false;
        if (made->getClientRect().rect.isEmpty()) {
            URect size;
            getFrameSize(size);
            made->setSize(size, false);
        }
        contentView = made;
        addSubView(made);
        if (getWindow()) made->sizeToContent(0, 0);
    } else if (contentView && contentView->getParent() != this) {
        // A content kept by "static-expand" comes back into the view (the subview list takes
        // over the view's reference).
        if (contentView->getParent()) return false;
        addSubView(contentView);
    }
    if (!contentView) return false;

    URect contentClient;
    contentView->getClientSize(contentClient);
    FRect target = contentRect(contentClient.rect);
    // A sizer value overrides the content's own extent; negative values count as 0.
    if (sizerValue) setExtent(target, std::max(0, sizerValue->getValue()));

    const bool animate = animationsOn(immediate);
    // With the no-show-rect style scrollNeeded is not called either, so its trial resize does not
    // take place.
    if (!(style & kNoShowRect) && scrollNeeded(target)) makeRectVisible(URect(target), animate ? 2 : 0);
    if (animate) {
        // A section that is already open starts from the extent of its content rather than from
        // the title band.
        if (expanded) restartFromCurrent = true;
        startExpandAnimation(target);
    } else {
        // The path is saved before the layout changes and used after it, since dropping an
        // overlapping title can take the focus view away.
        saveFocusPath();
        contentView->setSize(URect(target), false);
        if (style & kOverlap) dropTitleView();
        sizeKeepingCrossAxis();
        releaseFocusPath();
    }
    // Set before the value is written below: that change comes back through followValue, which
    // must find the state and the value equal.
    expanded = true;
    // An opening without animation tells the bound value too (the animated one sets it when it
    // starts), so that the value says open whenever the section is.
    if (!animate && value && value->getValue() == value->getMin()) setValueByUser(1);
    invalidate();
    return true;
}

void UExpandView::startExpandAnimation(const FRect& target) {
    URect contentClient;
    contentView->getClientSize(contentClient);
    FRect current = contentRect(contentClient.rect);
    double from = collapsedSize;
    if (restartFromCurrent) {
        restartFromCurrent = false;
        from = extentOf(current);
    } else {
        // A fresh opening begins with content of no extent, while the animated number itself
        // starts at the band's extent.
        setExtent(current, 0);
    }
    contentView->setSize(URect(current), false);
    curtain->setSize(URect(current), false);
    sizeKeepingCrossAxis();
    targetSize = extentOf(target);
    // An animation still registered for the view is taken out first, so that two do not write the
    // same extent.
    UAnimationTimer::remove(this);
    animateEaseInOut(&animationPart, 0, from, targetSize, kAnimationMs, this);
    saveFocusPath();
    setValueByUser(1);
}

bool UExpandView::collapse(bool immediate) {
    if (ownTitleBar) {
        // Recorded just while open; a second collapse would otherwise overwrite the remembered
        // height with that of the bar.
        if (expanded) expandedHeight = std::max(frameRect.rect.getHeight(), getTitleBarHeight());
        expanded = false;
        collapsing = false;
        applyHeight(getTitleBarHeight());
        invalidate();
        return true;
    }
    // A closing under way is not started again, but an opening can be turned round: the closing
    // then begins at the extent the content has reached.
    if (!isShowing() || (collapsing && animating()) || (style & kAlwaysOpen) || !contentView) return false;
    if (animationsOn(immediate)) {
        startCollapseAnimation();
        collapsing = true;
    } else {
        // An opening still running would go on over the closed band (and take an overlapping
        // title away again); the band of an overlapping section shows its title as after an
        // animated collapse.
        UAnimationTimer::remove(this);
        saveFocusPath();
        if ((style & kOverlap) && !baseTemplate.isEmpty()) makeTitleView();
        finishCollapse();
        releaseFocusPath();
    }
    invalidate();
    return true;
}

void UExpandView::startCollapseAnimation() {
    if ((style & kOverlap) && !baseTemplate.isEmpty()) {
        makeTitleView();
        // The overlapping title is created now, because its extent is where the animation ends,
        // but it stays hidden until the last step shows it.
        if (titleView) titleView->hide();
    }
    UAnimationTimer::remove(this);
    const double from = extentOf(contentView->getFrameRect().rect);
    animateEaseInOut(&animationPart, 1, from, collapsedSize, kAnimationMs, this);
    saveFocusPath();
    setValueByUser(0);
}

// The common end of both ways of closing: detaches or releases the content, shrinks the frame to
// the band, and only then brings the flags and the value into line.
void UExpandView::finishCollapse() {
    if (contentView) {
        if (style & kStaticExpand) {
            // The content stays the view's own, out of the subview list.
            if (contentView->getParent() == this) removeSubView(contentView);
            // Measured again while detached, so that the next opening starts from the content's
            // natural size.
            contentView->sizeToContent(0, 0);
        } else {
            UView* content = contentView;
            // Cleared before the removal, so that calls coming back from it see a section without
            // content.
            contentView = nullptr;
            const bool wasSubView = content->getParent() == this;
            if (wasSubView) removeSubView(content);
            if (controller) {
                // The controller hears of the reset after the content has left the view but before
                // this reference on it is released.
                FMessage reset(kResetStateMessage);
                reset.setObject(kParentAttribute, this, 0);
                controller->handleMessage(&reset);
            }
            content->release();
        }
    }
    FRect frame = frameRect.rect;
    // The band is a client extent, so the frame's border is added: a frame of 104 with a client
    // area of 100 has a border of 4, and a 20 px band gives a closed frame of 24.
    const int32 border =
        isVertical() ? frame.getHeight() - getClientHeight() : frame.getWidth() - getClientWidth();
    setExtent(frame, collapsedSize + border);
    applyFrame(frame);
    invalidate();
    expanded = false;
    collapsing = false;
    // The flags are already reset, so the change message finds nothing left to do in followValue.
    if (value && value->getValue() != 0) setValueByUser(0);
}

bool UExpandView::animationStep(int32 parameter, double x) {
    // Parameter 0 is the opening and 1 the closing. Steps without content are refused, as are
    // closing steps that arrive once the section is closed.
    if (!contentView || (parameter == 1 && !expanded)) return false;
    if (!std::isfinite(x)) return false;
    // Rounds to the nearest pixel and stops at 0: 19.6 becomes 20 and -3 becomes 0.
    const int32 n = static_cast<int32>(std::max(0.0, x + 0.5));
    FRect r = contentView->getFrameRect().rect;
    setExtent(r, n);
    contentView->setSize(URect(r), false);
    sizeKeepingCrossAxis();
    // The closing is over when the rounded extent equals the band, so a final value of 20.3 with a
    // 20 px band ends it as well.
    if (parameter == 1 && n == collapsedSize) {
        if ((style & kOverlap) && !baseTemplate.isEmpty() && titleView) titleView->show();
        // Ending the collapse may release the content and the last reference of others on the
        // view: keep it for the rest of the step.
        addRef();
        finishCollapse();
        releaseFocusPath();
        invalidate();
        release();
        return true;
    }
    // A fresh opening starts at the band's extent, so this applies from its first step: the
    // overlapping title goes and the focus returns at the start, not at the end. Later steps find
    // both already done.
    if (parameter == 0 && n >= collapsedSize) {
        if (style & kOverlap) dropTitleView();
        releaseFocusPath();
    }
    invalidate();
    return true;
}

void UExpandView::setExpanded(bool open) {
    if (open)
        expand(false);
    else
        collapse(false);
}

// In exclusive mode each section below the rack gets a state, this one included, and false means
// that no rack was found. Without it the others are left alone.
bool UExpandView::setExpandedInGroup(bool open, bool exclusive, bool othersOpen) {
    if (!exclusive) {
        setExpanded(open);
        return true;
    }
    UView* group = findRack();
    if (!group) return false;
    std::vector<UExpandView*> sections;
    collectExpandViews(group, sections);
    for (UExpandView* section : sections) section->setExpanded(section == this ? open : othersOpen);
    return true;
}

// Asks the ancestors from the nearest outwards; the first one to answer 1 is the rack.
UView* UExpandView::findRack() const {
    FMessage ask(kRackAwareMessage);
    for (UView* view = parent; view; view = view->getParent())
        if (view->handleMessage(&ask) == 1) return view;
    return nullptr;
}

// --- input and drawing ---

bool UExpandView::onMouseDown(const UPoint& where) {
    if (!isEnabled()) return false;
    // While an animation runs the base class is passed over, and the click is tested against the
    // title band alone.
    if (!animating() && UView::onMouseDown(where)) return true;
    UDesktop* desktop = UDesktop::instance();
    if (desktop && desktop->getEditingView()) return false;
    if (!(style & kTitleExpand)) return false;
    const int32 along = isVertical() ? where.y : where.x;
    // With a 20 px band, positions 0 to 19 count as the title.
    if (along < 0 || along >= collapsedSize) return false;
    const bool open = !expanded;
    const UController* ui = UController::instance();
    const int32 modifiers = ui ? ui->getModifiers() : 0;
    UView* group = findRack();
    // Control switches this section alone. Alt gives all sections of the rack the state this one
    // is about to get. A plain click that closes leaves the others as they are, and one that opens
    // within a rack closes the others first.
    if (modifiers & IMainLoop::kControl) {
        setExpanded(open);
    } else if (modifiers & IMainLoop::kAlt) {
        setExpandedInGroup(open, true, open);
    } else if (!open) {
        setExpanded(false);
    } else if (group) {
        std::vector<UExpandView*> sections;
        collectExpandViews(group, sections);
        for (UExpandView* section : sections)
            if (section != this) section->setExpanded(false);
        setExpanded(true);
    } else {
        return true;
    }
    // The rack keeps its value on the user's toggles.
    if (group) {
        FMessage changed(kStateChangedMessage);
        group->handleMessage(&changed);
    }
    return true;
}

bool UExpandView::drawSubViews(const URect& update) {
    if (ownTitleBar) {
        UDrawPort port(this);
        // Painted before the subviews, so they lie over it; the bar is cut to the client height
        // when the view is lower than the bar.
        const URect bar(FRect(0, 0, getClientWidth(), std::min(getClientHeight(), getTitleBarHeight())));
        port.setStandardBrush(UScheme::kButtonFace);
        port.fillRect(bar);
        if (UScheme* scheme = getScheme()) port.setFont(scheme->getFont(UScheme::kLabelFont));
        // An open panel shows "-" before its title, a closed one "+".
        String title(expanded ? u"- " : u"+ ");
        title.append(name);
        port.drawString(title.text16(), bar, UDrawPort::kLeft, 4);
    }
    return UView::drawSubViews(update);
}

// --- following the values and the subviews ---

void UExpandView::followValue() {
    if (!value) return;
    // Open means anything above or other than the value's minimum. Equal states return without a
    // call, which ends the round trip when the section itself wrote the value.
    const bool open = value->getValue() != value->getMin();
    if (open != expanded) setExpanded(open);
}

void UExpandView::notify(CmObject* sender, int32 message) {
    if (!sender || !UValue::cast(sender)) {
        UView::notify(sender, message);
        return;
    }
    if (sender == value) {
        if (message == UValue::kChanged) {
            followValue();
        } else if (message == UValue::kDestroyed) {
            // The section drops its own registration and reference here and clears the pointer, so
            // the destructor does not release the value a second time.
            value->removeDependent(this);
            value->release();
            value = nullptr;
        }
        return;
    }
    if (sender == sizerValue) {
        if (message == UValue::kDestroyed) {
            sizerValue->removeDependent(this);
            sizerValue->release();
            sizerValue = nullptr;
            return;
        }
        // A new sizer value matters just for an open section that is not closing; expand then lays
        // the content out again with the new extent.
        if (expanded && !collapsing) {
            restartFromCurrent = true;
            expand(false);
        }
        return;
    }
    UView::notify(sender, message);
}

bool UExpandView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    // Refused during an animation, whose steps set the content's size directly and would compete
    // with a resize from outside.
    if (animating()) return false;
    UView::setSubViewSize(subView, frame, invalidate);
    if (ownTitleBar) return true;
    FRect r = frameRect.rect;
    const int32 border = isVertical() ? r.getHeight() - getClientHeight() : r.getWidth() - getClientWidth();
    const int32 subExtent = subView ? (isVertical() ? subView->getFrameRect().rect.getHeight()
                                                    : subView->getFrameRect().rect.getWidth())
                                    : 0;
    if (expanded) {
        if (subView && subView == titleView) {
            collapsedSize = subExtent;
            return true;
        }
        if (subView && subView == contentView) {
            // The frame follows the content: 80 px of content, a 20 px band and a 4 px border give
            // 104, or 84 in overlap style, where the band takes no room of its own.
            setExtent(r, subExtent + ((style & kOverlap) ? 0 : collapsedSize) + border);
            applyFrame(r);
        }
        return true;
    }
    if (subView && subView == titleView) {
        // In a closed section the title is what shows, so its new extent sets both the band and
        // the frame.
        collapsedSize = subExtent;
        setExtent(r, collapsedSize + border);
    }
    applyFrame(r);
    return true;
}

bool UExpandView::containsView(const UView* view) const {
    if (UView::containsView(view)) return true;
    // Content kept by the static-expand style has no parent while the section is closed; it still
    // counts as part of this view.
    if (!view || !contentView || contentView->getParent()) return false;
    return view == contentView || contentView->containsView(view);
}

void UExpandView::removed(UView* oldParent) {
    UAnimationTimer::remove(this);
    collapsing = false;
    if (value && value->getValue() > 0) {
        UWindow* window = getWindow();
        if (window && !(window->getStateFlags() & UWindow::kClosing)) {
            // An open section taken out of a window that stays open is remembered as open.
            value->setEditing(true);
            value->valueEdited();
        }
    }
    UView::removed(oldParent);
}

void UExpandView::attached(UView* newParent) {
    UController* ui = UController::instance();
    const bool animations = ui && ui->animationsEnabled;
    // Switched off for all views while this one attaches, so that sections opening now do so
    // without animation; the former setting is put back at the end.
    if (ui) ui->animationsEnabled = false;
    UView::attached(newParent);
    if (!ownTitleBar) {
        // The title band is measured before a start opening places the content below it (made
        // after the opening, the content would lie under the title view). Only a closed
        // section's extent is its band: one attached again while open keeps the band it had.
        const int32 present = isVertical() ? getClientHeight() : getClientWidth();
        if (!(style & kOverlap)) {
            makeTitleView();
            if (!titleView && !expanded) collapsedSize = present;
        }
        bool openedNow = false;
        // Without a value either style opens the section. With one, start-expand opens it just
        // when the value is not 0, while always-open does so regardless, and expand then raises a
        // value at its minimum to 1.
        if ((style & (kStartExpand | kAlwaysOpen)) &&
            (!value || value->getValue() != 0 || (style & kAlwaysOpen)))
            openedNow = expand(true);
        if (style & kOverlap) {
            if (openedNow || baseTemplate.isEmpty())
                collapsedSize = isVertical() ? getClientHeight() : getClientWidth();
            else
                makeTitleView();
        }
        if (value) {
            if (value->isEditing()) {
                value->setEditing(false);
                value->valueEdited();
            }
            // Runs after the start styles, so that a value which differs from the state they
            // produced has the last word.
            followValue();
        }
    }
    if (ui) ui->animationsEnabled = animations;
}
