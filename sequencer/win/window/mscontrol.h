// The platform controls: push buttons, check boxes, radio buttons, scroll bars and progress bars
// that a control of the framework shows through `IPlatformControl` instead of drawing itself.
// They are ours, not child windows: a wrapper draws into its owner's view with the scheme
// (`draw`), takes the owner's presses (`mouseDown`), keeps itself in step with the owner's
// value, title, enabled state and frame, and turns clicks and scroll codes back into edits of
// the owner's value (`onCommand`, `onScroll`). Its "native handle" is the wrapper's own token
// (`getHandle`), null when it could not be made.
//
// A text button is the default button while its owner says so (`UControl::isDefault`). What a
// scroll bar asks of its owner beyond `UControl` (orientation and steps) it reads from
// `IPlatformControlOwner` when the owner implements it; without it a scroll bar is horizontal,
// with page size 1, line step 1 and page step 5. The progress bar is indeterminate while bit 0x4 of
// the owner's style is set.
//
// `MsTextEdit` (mstextedit.h) is the edit field of text edits. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mstextedit.h"

class UControl;
class UDrawDevice;
class UFont;
class UPoint;
class UValue;
class UView;

class IPlatformControl : public FUnknown {
public:
    // {630AA236-7DDB-40BC-ACF6-ABD71A4CCE98}
    static constexpr TUID iid = makeTUID(0x630AA236, 0x7DDB40BC, 0xACF6ABD7, 0x1A4CCE98);

    virtual void setTitle(const char16* title) = 0;
    virtual void setEnabled(bool enabled) = 0;
    // The owner's value changed (or was bound): the control shows it.
    virtual void setValue(UValue* value) = 0;
    // rect: the control's client area in the window's client coordinates.
    virtual void setFrame(const URect& rect) = 0;
    virtual void invalidate() = 0;
    virtual void takeFocus() = 0;
    virtual void releaseFocus() = 0;
    // The owner's style changed (default button, indeterminate progress).
    virtual void updateStyle() = 0;

protected:
    ~IPlatformControl() = default;
};

// What the platform controls read of owners that know more than `UControl` does.
class IPlatformControlOwner {
public:
    virtual bool isVerticalScrollBar() const { return false; }
    virtual int32 getScrollPageSize() const { return 1; }
    virtual int32 getScrollLineStep() const { return 1; }
    virtual int32 getScrollPageStep() const { return 5; }
    // The view asked to take the controller focus when a scroll begins; null: none.
    virtual UView* getScrollFocusView() const { return nullptr; }

protected:
    virtual ~IPlatformControlOwner() = default;
};

class MsControl : public CmObject {
public:
    FOBJECT_TYPE(MsControl, CmObject)

    // Scroll codes of `onScroll` (as the scroll bar sends them).
    enum ScrollCode : int32 {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8,
    };
    // Messages a scroll bar sends its window's controller around a scroll.
    static constexpr const char8* kVerticalScrollMessage = "VerticalScroll";
    static constexpr const char8* kHorizontalScrollMessage = "HorizontalScroll";
    static constexpr const char8* kScrollDoneMessage = "ScrollDone";

    ~MsControl() override;

    // The wrapper for a control by its class ("UTextButton", "UPlatformCheckBox",
    // "UPlatformRadioButton", "UScrollBar", "UPlatformProgressBar"; the first match counts), at
    // rect (window client coordinates), with one reference for the caller; null for another
    // class or a control without a window or whose window has no platform window. The caller
    // then sets the value and, for a disabled control, the enabled state.
    static IPlatformControl* create(UControl* control, const URect& rect);
    // For a text button, check box or radio button: rect's right edge becomes left + the title's
    // width in the dialog scheme's label font + 25 (button) or + 20, its bottom top + the
    // control's frame height; true. False and rect untouched for other controls.
    static bool getPreferredSize(UControl* control, URect& rect);

    tresult queryInterface(const TUID& iid, void** obj) override;
    IPlatformControl* getInterface() { return &controlPart; }

    // --- in this order ---
    virtual void setFont(const UFont& font);
    // A click (a press released over the control). Nothing for scroll and progress bars.
    virtual void onCommand() {}

    // --- the interface's operations ---
    void setTitle(const char16* title);
    void setEnabled(bool enabled);
    virtual void setValue(UValue* value) { (void)value; }
    void setFrame(const URect& rect);
    void invalidate();
    void takeFocus();
    void releaseFocus();
    virtual void updateStyle() {}

    // A scroll code of a scroll bar; nothing for other controls.
    virtual void onScroll(int32 code) { (void)code; }
    // Draws the control into a device whose origin is the owner's client origin.
    virtual void draw(UDrawDevice& port);
    // A press at where (the owner's client coordinates); buttons click on a release over them.
    virtual bool mouseDown(const UPoint& where);

    // The common end of a click: the owner takes the focus when it can and gets the new value
    // as an edit, at the pointer's position.
    void performClick(int32 newValue);

    UControl* getOwner() const { return owner; }
    // The wrapper's token; null when it could not be made.
    void* getHandle() const { return handle; }
    const URect& getFrame() const { return frame; }
    bool isShown() const { return shown; }
    bool isEnabled() const { return enabled; }
    const String& getTitle() const { return title; }
    // The owner's extra answers (a default when it has none).
    const IPlatformControlOwner& ownerInfo() const;

    // The control kept in a native window's user data, or null when it holds no `MsControl`.
    static MsControl* fromUserData(int64 userData);
    // From any interface pointer: its object, then the type test; null otherwise.
    static MsControl* cast(FUnknown* unknown);

protected:
    MsControl() = default;
    // owner: not referenced (it holds the wrapper and outlives it); rect: window client
    // coordinates.
    MsControl(UControl* owner, const URect& rect);

    class ControlPart : public IPlatformControl {
    public:
        explicit ControlPart(MsControl* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void setTitle(const char16* text) override { owner->setTitle(text); }
        void setEnabled(bool on) override { owner->setEnabled(on); }
        void setValue(UValue* value) override { owner->setValue(value); }
        void setFrame(const URect& rect) override { owner->setFrame(rect); }
        void invalidate() override { owner->invalidate(); }
        void takeFocus() override { owner->takeFocus(); }
        void releaseFocus() override { owner->releaseFocus(); }
        void updateStyle() override { owner->updateStyle(); }

    private:
        MsControl* owner;
    };

    ControlPart controlPart{this};
    UControl* owner = nullptr;
    void* handle = nullptr;
    URect frame; // the owner's client coordinates
    String title;
    UFont* font = nullptr;
    bool shown = true;
    bool enabled = true;
    bool pressed = false;
};

class MsTextButton : public MsControl {
public:
    FOBJECT_TYPE(MsTextButton, MsControl)
    MsTextButton(UControl* owner, const URect& rect);
    void onCommand() override;
    void updateStyle() override;
    void draw(UDrawDevice& port) override;
    bool isDefault() const { return defaultButton; }

private:
    bool defaultButton = false;
};

class MsCheckBox : public MsControl {
public:
    FOBJECT_TYPE(MsCheckBox, MsControl)
    MsCheckBox(UControl* owner, const URect& rect);
    void onCommand() override;
    // Checked while the value is not 0.
    void setValue(UValue* value) override;
    void draw(UDrawDevice& port) override;
    bool isChecked() const { return checked; }

private:
    bool checked = false;
};

class MsRadioButton : public MsControl {
public:
    FOBJECT_TYPE(MsRadioButton, MsControl)
    MsRadioButton(UControl* owner, const URect& rect);
    void onCommand() override;
    // Checked while the value is not 0.
    void setValue(UValue* value) override;
    void draw(UDrawDevice& port) override;
    bool isChecked() const { return checked; }

private:
    bool checked = false;
};

class MsScrollBar : public MsControl {
public:
    FOBJECT_TYPE(MsScrollBar, MsControl)
    MsScrollBar(UControl* owner, const URect& rect);
    void setValue(UValue* value) override;
    void onScroll(int32 code) override;
    void draw(UDrawDevice& port) override;
    bool mouseDown(const UPoint& where) override;
    // The range, page and position shown; the track position a thumb drag reached.
    void updateScrollInfo(UValue* value);
    bool isTracking() const { return tracking; }
    bool isVertical() const { return vertical; }
    int32 getMinimum() const { return minimum; }
    int32 getMaximum() const { return maximum; }
    int32 getPage() const { return page; }
    int32 getPosition() const { return position; }
    bool isBarEnabled() const { return barEnabled; }
    void setTrackPosition(int32 value) { trackPosition = value; }

private:
    // The thumb's box in the owner's client coordinates.
    URect thumbBox() const;

    bool tracking = false;
    bool vertical = false;
    bool barEnabled = true;
    int32 minimum = 0, maximum = 0, page = 1, position = 0, trackPosition = 0;
};

class MsProgressBar : public MsControl {
public:
    FOBJECT_TYPE(MsProgressBar, MsControl)
    static constexpr uint32 kIndeterminateStyle = 0x4;
    MsProgressBar(UControl* owner, const URect& rect);
    void setValue(UValue* value) override;
    void updateStyle() override;
    void draw(UDrawDevice& port) override;
    // The position shown (0 to 100) and, indeterminate, the marquee's steps.
    int32 getPosition() const { return position; }
    int32 getMarqueeSteps() const { return marqueeSteps; }
    bool isIndeterminate() const { return indeterminate; }

private:
    bool indeterminate = false;
    int32 position = 0;
    int32 marqueeSteps = 0;
};
