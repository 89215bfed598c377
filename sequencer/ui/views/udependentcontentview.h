// `UDependentContentView`: a view whose one content view is built from a skin template and built
// anew whenever an observed object reports a change (message 1). The template is built by the
// skin loader from an element of a description: the element named by the sub name inside the
// description, or the description element itself. The view then fits itself around the new
// content (style bit 0: its frame grows or shrinks by what the content needs beyond its client
// area; else sizeToContent), or lays the content over its whole client area (style bit 1). A
// template that builds nothing leaves the view at zero size at its place.
//
// The view holds a reference on the observed object, whose dependent it is, and on the skin
// loader; the description belongs to the skin. The content is an ordinary subview. Main thread
// only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UIElement;
class UIWizard;

class UDependentContentView : public UView {
public:
    CMOBJECT_CLASS(UDependentContentView, UView)

    enum Style : int32 {
        kFitToContent = 0x1, // the frame follows the content's size
        kFillClient = 0x2,   // the content covers the client area
    };

    // Nothing observed, no template.
    UDependentContentView();
    // subName null: the description itself; wizard null: the process's skin loader. Builds the
    // content at once.
    UDependentContentView(const URect& frame, CmObject* observed, const char8* templateName,
                          UIElement* description, const char8* subName, UIWizard* wizard, int32 style);
    // The same observation, template and description; the copy builds its own content.
    UDependentContentView(const UDependentContentView& other);
    UDependentContentView& operator=(const UDependentContentView&) = delete;
    ~UDependentContentView() override;

    CmObject* clone() const override { return new UDependentContentView(*this); }

    // A change of the observed object builds the content anew.
    void notify(CmObject* sender, int32 message) override;

    // Exchanges the content for a new one built from the template (see the file comment).
    void rebuild();

    UView* getContent() const { return content; }
    CmObject* getObserved() const { return observed; }
    int32 getStyle() const { return style; }

private:
    void observe(CmObject* object);

    int32 style = 0;
    CmObject* observed = nullptr;
    UIElement* description = nullptr;
    String subName;
    String templateName;
    UView* content = nullptr;
    UIWizard* wizard = nullptr;
};
