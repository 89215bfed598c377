// `UExchangeableView`: holds at most one subview, built from a skin template that its value
// chooses out of a template list (the entry at the value's integer value); each change of the
// value throws the old subview away and builds the new one. Without an entry, a template name or a
// template the view stays empty. A `UStringListValue` shows the entries' titles as its strings.
// The skin's "exchangeable" element makes one (its "templatelist" resource or its "item"
// children).
//
// Holds one reference each on the controller the templates are built for, the skin manager that
// builds them and the template list. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class IController;
class UIWizard;
class UTagList;

class UExchangeableView : public UControl {
public:
    CMOBJECT_CLASS(UExchangeableView, UControl)

    // The style bits (the skin's exchangeable words).
    enum Style : uint32 {
        kResizeToChild = 0x1,
        kResizeParents = 0x2,
        kNotifyParentsOnResize = 0x4,
        kRequestParentResize = 0x8,
        kAlwaysActive = 0x10,
        kAnimated = 0x20,
    };
    // Sent up the ancestors after an exchange with "notifyParentsOnResize"; the view rides along
    // under the key (not owned). An ancestor answering -1 ends the walk.
    static constexpr const char8* kDescendantResizedMessage = "DescendantResized";
    static constexpr const char8* kDescendantViewKey = "DescendantView";
    static constexpr int32 kTransitionMs = 400;

    // Empty: no list, controller or skin manager.
    UExchangeableView();
    // A null value becomes a new `UStringListValue` without strings that only the view holds; a
    // null wizard the global skin manager.
    UExchangeableView(UTagList* templateList, const URect& frame, UValue* value, uint32 style,
                      IController* controller, UIWizard* wizard);
    UExchangeableView(const UExchangeableView& other);
    ~UExchangeableView() override;

    CmObject* clone() const override { return new UExchangeableView(*this); }

    // A change of the own value exchanges the subview (after following its enabled state, unless
    // "alwaysActive").
    void notify(CmObject* sender, int32 message) override;
    // "Wheel" is not handled (it reaches the ancestors); everything else as every control.
    int32 handleMessage(FMessage* message) override;
    // Builds the subview on the first attach when nothing built one before.
    void attached(UView* parent) override;
    bool isEnabled() const override;

    // Builds the subview the value chooses in place of the one there.
    void exchange();

    UTagList* getTemplateList() const { return templateList; }
    IController* getController() const { return controller; }
    UIWizard* getWizard() const { return wizard; }

private:
    IController* controller = nullptr;
    UIWizard* wizard = nullptr;
    UTagList* templateList = nullptr;
};
