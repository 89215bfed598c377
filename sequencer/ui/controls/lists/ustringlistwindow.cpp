#include "sequencer/ui/controls/lists/utextlistwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/windows/uwindow.h"

namespace {

FUnknown* createTextListWindow() {
    return static_cast<ITextListWindow*>(new UTextListWindow);
}

// Registered by class id only: the component has no class name.
const MetaClass textListWindowClass(nullptr, &createTextListWindow, &UTextListWindow::kClassId, nullptr);

} // namespace

UTextListWindow::~UTextListWindow() {
    if (window) window->getWindowInterface()->removeListener(this);
}

tresult UTextListWindow::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == ITextListWindow::iid) {
        addRef();
        *obj = static_cast<ITextListWindow*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

tresult UTextListWindow::open(const char16* title) {
    if (opened) return kResultOk;
    opened = true;
    const FRect size(0, 0, kWindowSize, kWindowSize);
    auto* content = new UBaseView(URect(size), kWindowStyle, title);
    const UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    const int32 margin = scheme ? scheme->getMetric(UScheme::kMargin) : 0;
    list =
        new UStringList(URect(FRect(margin, margin, kWindowSize - margin, kWindowSize - margin)), kListStyle);
    list->setAttach(UView::kAttachAll);
    if (!content->addSubView(list)) {
        list->release();
        list = nullptr;
    }
    window = UWindow::openView(content, UBaseView::kDocumentWindow, false, true, nullptr);
    if (!window) {
        content->release();
        list = nullptr;
        return kResultFailed;
    }
    window->getWindowInterface()->addListener(this);
    return kResultOk;
}

tresult UTextListWindow::show(bool state) {
    if (!window) return kUnexpected;
    if (state)
        window->show();
    else
        window->hide();
    return kResultOk;
}

tresult UTextListWindow::addLine(const char16* text) {
    if (!list) return kUnexpected;
    list->addString(text ? text : u"");
    return kResultOk;
}

tresult UTextListWindow::clear() {
    if (!list) return kUnexpected;
    list->removeAll();
    return kResultOk;
}

void UTextListWindow::windowClosing(IWindow*) {
    window = nullptr;
    list = nullptr;
}
