/*
 * Keeps one content view in step with an observed object by discarding it and building a new one.
 * The two constructors that take arguments settle the observed object and the skin loader first
 * and then call rebuild(), which reads the loader; notify() calls it again when the observed
 * object changes. rebuild() removes the old content, builds and places the new one, and resizes
 * this view last, since that size depends on the content.
 */
#include "sequencer/ui/views/udependentcontentview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER(UDependentContentView, UView, 0)

namespace {

// The child of element with that name, or null.
UIElement* childNamed(UIElement* element, const String& name) {
    for (int32 i = 0; i < element->countChildren(); ++i) {
        UIElement* child = element->getChild(i);
        if (child && child->getName() == name) return child;
    }
    return nullptr;
}

} // namespace

UDependentContentView::UDependentContentView() = default;

UDependentContentView::UDependentContentView(const URect& frame, CmObject* observed,
                                             const char8* templateName, UIElement* description,
                                             const char8* subName, UIWizard* wizard, int32 style)
    : UView(frame, nullptr), style(style), description(description), subName(subName ? subName : ""),
      templateName(templateName ? templateName : ""), wizard(wizard ? wizard : UIWizard::instance()) {
    observe(observed);
    // The parameter may be null while the member has fallen back to the shared loader, so this->
    // is needed to count the one in use.
    if (this->wizard) this->wizard->addRef();
    rebuild();
}

UDependentContentView::UDependentContentView(const UDependentContentView& other)
    : UView(other), style(other.style), description(other.description), subName(other.subName),
      templateName(other.templateName), wizard(other.wizard) {
    observe(other.observed);
    if (wizard) wizard->addRef();
    rebuild();
}

UDependentContentView::~UDependentContentView() {
    // The dependency ends before the reference is given up, because release() may destroy the
    // object.
    if (observed) {
        observed->removeDependent(this);
        observed->release();
    }
    if (wizard) wizard->release();
    // The content goes with the other subviews.
}

void UDependentContentView::observe(CmObject* object) {
    observed = object;
    if (!observed) return;
    observed->addRef();
    observed->addDependent(this);
}

void UDependentContentView::notify(CmObject* sender, int32 message) {
    if (sender && sender == observed && message == UValue::kChanged) rebuild();
}

void UDependentContentView::rebuild() {
    // The window shows the exchange all at once when it is done.
    UWindow* window = getWindow();
    // The earlier state is put back at the end, so a rebuild within a caller's own collecting does
    // not end it.
    const bool collecting = window && window->isCollectingUpdates();
    if (window) window->collectUpdates(true);

    FRect oldFrame;
    bool hadContent = false;
    if (content) {
        // The old place is read first, as the release below may destroy the view.
        oldFrame = content->getFrameRect().rect;
        hadContent = true;
        UView* old = content;
        content = nullptr;
        if (removeSubView(old)) old->release();
    }

    UIElement* element = description;
    // A sub name that matches no child gives null, so nothing is built and the view collapses
    // below.
    if (element && !subName.isEmpty()) element = childNamed(element, subName);
    UView* made = nullptr;
    if (element && wizard && !templateName.isEmpty()) {
        String name(templateName);
        name.toMultiByte();
        UIViewElement* viewElement =
            element->isKindOf(UIElement::kView) ? static_cast<UIViewElement*>(element) : nullptr;
        made = wizard->createView(name.text8(), viewElement, nullptr);
    }

    if (made) {
        const FRect size = made->getFrameRect().rect;
        FRect place(0, 0, size.getWidth(), size.getHeight());
        // Filling wins over the old position. Otherwise new content takes the old top left with
        // its own size: old content at (10, 5) and a new size of 80 by 20 give (10, 5, 90, 25).
        if (style & kFillClient) {
            place = FRect(0, 0, getClientWidth(), getClientHeight());
        } else if (hadContent && !oldFrame.isEmpty()) {
            place = FRect(oldFrame.left, oldFrame.top, oldFrame.left + size.getWidth(),
                          oldFrame.top + size.getHeight());
        }
        made->setAttach(kAttachAll);
        made->setSize(URect(place), true);
        content = made;
        addSubView(made);
        if (style & kFitToContent) {
            const FRect& frame = frameRect.rect;
            // Adding only the difference keeps the borders: a frame 104 wide with a client width
            // of 100 and content 150 wide becomes 104 + 50 = 154.
            URect fitted(FRect(0, 0, frame.getWidth() + (place.getWidth() - getClientWidth()),
                               frame.getHeight() + (place.getHeight() - getClientHeight())));
            setFrameSize(fitted, true);
        } else {
            sizeToContent(0, 0);
        }
    } else {
        const FRect& frame = frameRect.rect;
        if (frame.getWidth() != 0 || frame.getHeight() != 0) {
            const URect collapsed(FRect(frame.left, frame.top, frame.left, frame.top));
            if (parent)
                parent->setSubViewSize(this, collapsed, true);
            else
                setSize(collapsed, false);
        }
    }

    if (window) window->collectUpdates(collecting);
}
