/*
 * Keeps a window with a string list for callers that report lines of text, and passes their calls
 * on to the list. open builds the content view, the list and the window in that order and
 * registers the component as the window's listener. window and list are plain pointers without a
 * reference of their own; windowClosing clears them, and the other methods test them before use.
 */
#include "sequencer/ui/controls/lists/ustringlistwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/windows/uwindow.h"

namespace {

FUnknown* createStringListWindow() {
    return static_cast<IStringListWindow*>(new UStringListWindow);
}

// Registered by class id only: the component has no class name.
const MetaClass stringListWindowClass(nullptr, &createStringListWindow, &UStringListWindow::kClassId,
                                      nullptr);

} // namespace

UStringListWindow::~UStringListWindow() {
    if (!window) return;
    // The listener goes first, so that the close below cannot call windowClosing on an object
    // already being destroyed.
    window->getWindowInterface()->removeListener(this);
    // A hidden window would stay behind unseen: it goes with the component.
    if (!window->isShowing()) window->close();
}

tresult UStringListWindow::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IStringListWindow::iid) {
        addRef();
        *obj = static_cast<IStringListWindow*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

tresult UStringListWindow::open(const char16* title) {
    if (window) return kResultFalse;
    const FRect size(0, 0, kWindowSize, kWindowSize);
    auto* content = new UBaseView(URect(size), kWindowStyle, title);
    const UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    const int32 margin = scheme ? scheme->getMetric(UScheme::kMargin) : 0;
    // With a margin of 10 the list spans 10 to 490 both ways; its constructor then shortens the
    // bottom to whole rows.
    list = new UStringList(URect(FRect(margin, margin, kWindowSize - margin, kWindowSize - margin)),
                           kListStyle, 0);
    list->setAttach(UView::kAttachAll);
    if (!content->addSubView(list)) {
        list->release();
        list = nullptr;
    }
    // Made, not shown: the caller shows it when it wants it seen.
    window = UWindow::openView(content, UBaseView::kDocumentWindow, false, false, nullptr);
    if (!window) {
        // Without a window the content view still belongs to this method, and the list goes with
        // it, so only the pointer is cleared.
        content->release();
        list = nullptr;
        return kResultFailed;
    }
    window->getWindowInterface()->addListener(this);
    return kResultOk;
}

tresult UStringListWindow::show(bool visible) {
    if (!window) return kUnexpected;
    if (visible)
        window->show();
    else
        window->hide();
    return kResultOk;
}

tresult UStringListWindow::addString(const char16* text) {
    if (!list) return kUnexpected;
    list->addString(text ? text : u"");
    return kResultOk;
}

tresult UStringListWindow::removeAll() {
    if (!list) return kUnexpected;
    list->removeAll();
    return kResultOk;
}

int32 UStringListWindow::getCount() {
    return list ? list->getRowCount() : 0;
}

void UStringListWindow::windowClosing(IWindow*) {
    // Nothing is released: the views go with their window, and a later open starts afresh.
    window = nullptr;
    list = nullptr;
}
