// `UExtensibleView`: a base view and, on demand, an extension beside it. The extension is made
// from a skin template and placed on the left, right, top or bottom of the base, optionally with
// a draggable divider (`USeparatorView`) between the two. With "resize" the view grows to hold
// both (when its window can take a new size); otherwise the extension takes part of the view's
// area, never leaving the base less than 10 pixels.
//
// The bound value switches the extension on (above 0) and off; a separator value follows the
// extension's extent and moves the divider. With "remember-ext" the view remembers both
// rectangles, the divider's shift and the extension's inner view states across retract and
// extend and, under "AddedMembers", across saved window layouts. What comes back from a window
// layout is outside data: only the known keys are taken, rectangles only when they are rectangles
// a view can have within kMaxCoordinate, the default size only from 0 to kMaxCoordinate.
//
// The view is extended while it has more subviews than the base view. It holds references on
// its values, controller and skin manager. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class FAttributes;
class IController;
class UIWizard;
class USeparatorView;
class UValue;

class UExtensibleView : public UView {
public:
    CMOBJECT_CLASS(UExtensibleView, UView)

    // The skin's "extensible" style bits: one placement and the flags.
    enum Style : int32 {
        kSeparator = 0x1,
        kInverse = 0x2,
        kResize = 0x4,
        kTop = 0x8,
        kBottom = 0x10,
        kLeft = 0x20,
        kRight = 0x40,
        kFullSeparator = 0x80,
        kResetSeparator = 0x100,
        kRememberExtension = 0x200,
        kNoDefaultSize = 0x400,
        kNoTopLeftEnlarge = 0x1000,
        kNoBottomRightEnlarge = 0x2000,
        kSeparatorBeneathExtension = 0x4000,
    };

    // The stored state and its keys.
    static constexpr const char8* kAddedMembers = "AddedMembers";
    static constexpr const char8* kBaseViewRect = "BaseViewRect";
    static constexpr const char8* kExtBaseViewRect = "ExtBaseViewRect";
    static constexpr const char8* kExtendedViewRect = "ExtendedViewRect";
    static constexpr const char8* kSeparatorExtBaseDelta = "SeparatorExtBaseDelta";
    static constexpr const char8* kSeparatorExtDelta = "SeparatorExtDelta";
    static constexpr const char8* kDefSize = "defSize";
    static constexpr const char8* kExtendedSubViewAttributes = "ExtendedSubViewAttributes";
    // Sent to the controller after an extension was made.
    static constexpr const char8* kViewAddedMessage = "View Added";
    static constexpr const char8* kTemplateAttribute = "Template";
    static constexpr const char8* kViewAttribute = "View";
    // The bound of every stored coordinate and size.
    static constexpr int32 kMaxCoordinate = 1 << 16;
    // The least a base keeps when the extension takes part of the view.
    static constexpr int32 kBaseReserve = 10;

    UExtensibleView();
    // The base view (its reference passes to the view; may be null) fills the view, or decides
    // its size when rect is empty. A value above 0, or no value, extends at once.
    UExtensibleView(const URect& rect, UValue* value, int32 style, UView* baseView, IController* controller,
                    const char8* extensionTemplate, int32 minTopLeft, int32 minBottomRight,
                    int32 separatorSize);
    // Every field (both attribute sets by content) and its own references; no subviews.
    UExtensibleView(const UExtensibleView& other);
    ~UExtensibleView() override;

    CmObject* clone() const override { return new UExtensibleView(*this); }

    // Replaces the separator value (null: none) and updates its range; with apply the divider
    // moves to it (in an open window) or the rectangles are remembered for it.
    void setSeparatorValue(UValue* value, bool apply);
    void setWizard(UIWizard* wizard);
    void extend();
    void retract();

    UView* getBaseView() const { return baseView; }
    // The first subview that is neither the base nor a divider; null while retracted.
    UView* getExtensionView() const;
    USeparatorView* getSeparator() const;
    bool isExtended() const { return countSubViews() > 1; }
    int32 getStyle() const { return style; }
    int32 getPlacement() const;
    UValue* getValue() const { return value; }
    UValue* getSeparatorValue() const { return separatorValue; }
    UIWizard* getWizard() const { return wizard; }
    int32 getMinTopLeft() const { return minTopLeft; }
    int32 getMinBottomRight() const { return minBottomRight; }
    FAttributes& getAddedMembers() const { return *addedMembers; }

    void notify(CmObject* sender, int32 message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "Reset Position" from the divider.
    int32 handleMessage(FMessage* message) override;
    bool resized(const URect& oldClient) override;
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;

private:
    bool isSideBySide() const { return (getPlacement() & (kLeft | kRight)) != 0; }
    bool mayGrow() const;
    UView* makeExtension();
    void layoutParts(UView* base, UView* extension, bool grow);
    void insertSeparator(UView* base, UView* extension);
    int32 extensionExtent() const;
    void updateSeparatorRange();
    void setSeparatorValueFromLayout();
    void moveDividerTo(int32 target);
    void rememberForValue(int32 extent);
    void placeSeparatorFromRects();
    void resizeClientTo(const FRect& client);
    void tellController(const char8* message, const char8* key, UView* view);

    UValue* value = nullptr;
    int32 style = 0;
    FAttributes* addedMembers = nullptr;
    FAttributes* extensionState = nullptr;
    UView* baseView = nullptr;
    IController* controller = nullptr;
    String extensionTemplate;
    int32 separatorSize = 0;
    UIWizard* wizard = nullptr;
    int32 minTopLeft = -1;
    int32 minBottomRight = -1;
    UValue* separatorValue = nullptr;
};
