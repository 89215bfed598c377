// `UExpandView`: the collapsible section. Collapsed it shows a title band; expanding makes its
// content from a skin template and grows, with a 250 ms ease-in-out animation on the shared
// animation timer (when the UI controller's animation switch is on), until the content shows.
// The open state follows the bound value (its minimum is closed). A container that answers
// "UExpandViewAware" with 1 groups the sections below it: a plain click that opens one closes
// the others, Alt opens or closes the whole group, Ctrl toggles one section alone.
//
// Skin-made sections (the "expandable" element) build their title view from the template "base"
// and their content from "expandtemplate" with the skin controller; a collapse discards the
// content and sends "Reset State" to the controller, unless "static-expand" keeps it (a kept
// content is attached again when the view reopens). A sizer value, when given, is the content's
// extent in pixels.
//
// Sections made in code with a title text (the rack's panels) have no templates: they draw their
// own title bar, their subviews are their content, and they open to the height they had when
// they closed, without animation.
//
// The view holds references on its controller, value and sizer value; the title and content
// views belong to the subview list while they are subviews and to the view while a kept content
// is detached. Main thread only.
#pragma once

#include "sequencer/ui/script/ianimation.h"
#include "sequencer/ui/views/uview.h"

#include <vector>

class IController;
class UCurtainView;

class UExpandView : public UView {
public:
    CMOBJECT_CLASS(UExpandView, UView)

    // Sent to the ancestors to find the group (and rack), and to it after the user's toggle.
    static constexpr const char8* kRackAwareMessage = "UExpandViewAware";
    static constexpr const char8* kStateChangedMessage = "expandStateChanged";
    // Sent to the controller when a collapse discarded the content, with the view as "Parent".
    static constexpr const char8* kResetStateMessage = "Reset State";
    static constexpr const char8* kParentAttribute = "Parent";

    // The skin's "expandable" style bits.
    enum Style : int32 {
        kVertical = 0x1,
        kStartExpand = 0x2,
        kStaticExpand = 0x4,
        kTitleExpand = 0x8,
        kOverlap = 0x10,
        kAnimationDeny = 0x20,
        kAlwaysOpen = 0x80,
        kNoShowRect = 0x100,
    };
    static constexpr int32 kAnimationMs = 250;

    // The height of the drawn title bar of the sections made with a title text.
    static int32 getTitleBarHeight() { return 18; }

    UExpandView();
    // A section made in code: frame is the open size, the title the view's name, stateName its
    // identifier. Closed at once unless expanded.
    UExpandView(const URect& frame, const char16* title, const char16* stateName, bool expanded);
    // A skin section: references the controller and the value (both may be null) and depends on
    // the value.
    UExpandView(const URect& frame, int32 style, const char16* name, const char8* baseTemplate,
                const char8* expandTemplate, IController* controller, UValue* value,
                const char16* identifier);
    // Same style, state, sizes, strings, controller and values (referenced again) and curtain;
    // the copy makes its own title and content views when it needs them.
    UExpandView(const UExpandView& other);
    ~UExpandView() override;

    CmObject* clone() const override { return new UExpandView(*this); }
    tresult queryInterface(const TUID& iid, void** obj) override;

    // Replaces the sizer value (null: none); references and depends on it.
    void setSizerValue(UValue* value);
    // False without effect when the view does not show (skin sections) or an animation runs;
    // immediate suppresses the animation.
    bool expand(bool immediate = true);
    // False without effect when the view does not show, a collapse runs, "always-open" is set or
    // there is no content.
    bool collapse(bool immediate = true);
    // Expands or collapses, animated.
    void setExpanded(bool open);
    // Without exclusive as setExpanded. With it: every section in the aware container's subtree
    // takes othersOpen, this one open; false (nothing changed) without an aware container.
    bool setExpandedInGroup(bool open, bool exclusive, bool othersOpen);
    bool isExpanded() const { return expanded; }
    bool isCollapsing() const { return collapsing; }
    const String& getIdentifier() const { return identifier; }
    // The identifier, under which a rack keeps the open state.
    const String& getStateName() const { return identifier; }
    // The nearest ancestor that answers "UExpandViewAware" with 1; null when none does.
    UView* findRack() const;
    int32 getStyle() const { return style; }
    int32 getCollapsedSize() const { return collapsedSize; }
    int32 getExpandedHeight() const { return expandedHeight; }
    UView* getTitleView() const { return titleView; }
    UView* getContentView() const { return contentView; }
    UValue* getValue() const { return value; }
    UCurtainView* getCurtain() const { return curtain; }

    void notify(CmObject* sender, int32 message) override;
    // A click in the title band toggles (modifiers: see the top); elsewhere the subviews get it.
    bool onMouseDown(const UPoint& where) override;
    // The drawn title bar of the sections made with a title text.
    bool drawSubViews(const URect& update) override;
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;
    // Besides the subviews, a content kept out of them while the section is collapsed (and
    // what lies inside it) counts as the section's own.
    bool containsView(const UView* view) const override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

private:
    class AnimationPart : public IAnimationTarget {
    public:
        explicit AnimationPart(UExpandView* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool setAnimatedValue(int32 parameter, double value) override {
            return owner->animationStep(parameter, value);
        }

    private:
        UExpandView* owner;
    };

    bool isVertical() const { return (style & kVertical) != 0; }
    bool hasTemplates() const { return !ownTitleBar; }
    int32 extentOf(const FRect& r) const { return isVertical() ? r.getHeight() : r.getWidth(); }
    void setExtent(FRect& r, int32 extent) const;
    // The view from the template with the controller, a lone child unwrapped; null when none.
    UView* makeFromTemplate(const String& templateName) const;
    void makeTitleView();
    void dropTitleView();
    FRect contentRect(FRect r) const;
    bool scrollNeeded(const FRect& target);
    void sizeKeepingCrossAxis();
    void startExpandAnimation(const FRect& target);
    void startCollapseAnimation();
    void finishCollapse();
    bool animationStep(int32 parameter, double x);
    void applyFrame(const FRect& frame);
    void applyHeight(int32 height);
    bool animating() const;
    bool animationsOn(bool immediate) const;
    void setValueByUser(int32 state);
    void followValue();
    void saveFocusPath();
    void releaseFocusPath();

    int32 style = kVertical | kTitleExpand;
    bool expanded = false;
    bool collapsing = false;
    bool restartFromCurrent = false;
    int32 collapsedSize = 0;
    int32 targetSize = 0;
    String baseTemplate;
    UView* titleView = nullptr;
    String expandTemplate;
    UView* contentView = nullptr;
    IController* controller = nullptr;
    String identifier;
    UValue* value = nullptr;
    UValue* sizerValue = nullptr;
    UCurtainView* curtain = nullptr;
    // The subview indices from the view down to the focus view; set while an animation runs.
    std::vector<int32> focusPath;
    bool hasFocusPath = false;
    // Sections made with a title text: the drawn title bar and the height they open to.
    bool ownTitleBar = false;
    int32 expandedHeight = 0;
    AnimationPart animationPart{this};
};
