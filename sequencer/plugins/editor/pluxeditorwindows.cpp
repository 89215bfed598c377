/*
 * Builds, opens and closes the editor windows of plug-in devices. An open request first looks for
 * a window the device already has; otherwise createEditorView chooses an editor, sets it below an
 * optional header in a PlugTopBaseView and gives that to the window system. The window is then
 * stored at the device, whose edit value tells whether an editor is open. Attributes on the editor
 * view carry what later steps need to know, such as whether it is the generic one. Devices reach
 * this code through the hooks that install sets, and one always-on-top flag serves all devices.
 */
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/plugins/editor/pluxeditorviews.h"

#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/editor/plugtopbaseview.h"
#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/desktop/idesktopautomation.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/ipluginviewold.h"
#include "sequencer/win/plugview/uplugview.h"
#include "sequencer/win/plugview/uplugviewobsolete.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Read when an editor window opens, so a change takes effect with the next window and leaves open
// ones as they are.
bool alwaysOnTop = false;

// A missing attribute reads as 0, the same as one set to 0; callers therefore test for greater
// than 0.
int32 editorViewAttribute(const UView* view, const char8* name) {
    FStringIDAttribute* cell = findAttributeValue(view->getAttributeList(), name);
    return cell ? static_cast<int32>(cell->getInt()) : 0;
}

// On means anything but the value's minimum, so the range need not start at 0. A missing value
// counts as off.
bool switchOn(UValue* value) {
    return value && value->getValue() != value->getMin();
}

// The header strip: the skin's template bound to the device, or the thin bar; null without the
// template.
UView* makeHeader(PluxCtrlEffect* device, int32 kind, int32 editorWidth) {
    UIWizard* wizard = UIWizard::instance();
    if (!wizard) return nullptr;
    // The thin bar is for kinds that may fall back to the generic editor. With kEditorOwnOnly set
    // as well, this test fails and the next one returns null, so that combination has no header at
    // all.
    if ((kind & PluxCtrlEffect::kEditorThinHeader) && !(kind & PluxCtrlEffect::kEditorOwnOnly)) {
        UView* bar =
            wizard->createView(PluxEditorWindows::kThinHeaderTemplate, nullptr, device->getController());
        if (bar) bar->setSize(URect(FRect(0, 0, editorWidth, PluxEditorWindows::kThinHeaderHeight)), false);
        return bar;
    }
    if (kind & (PluxCtrlEffect::kEditorNoHeader | PluxCtrlEffect::kEditorThinHeader)) return nullptr;
    UView* header = wizard->createView(device->getHeaderTemplate(), nullptr, device->getController());
    if (!header) return nullptr;
    // A strip two pixels higher than the header holds the skin's background (when it has one)
    // and over it the header.
    const FRect& h = header->getFrameRect().rect;
    // The strip is as wide as the wider of the two. A header of 400 by 40 over an editor 300 wide
    // gives a strip of 400 by 42; over an editor 600 wide, one of 600 by 42.
    const FRect stripRect(0, 0, std::max(h.getWidth(), editorWidth), h.getHeight() + 2);
    auto* strip = new UView(URect(stripRect), PluxEditorWindows::kHeaderStripName);
    if (UBitmap* bitmap = wizard->findBitmap(PluxEditorWindows::kHeaderBackgroundBitmap)) {
        auto* background = new UImage(URect(stripRect), bitmap);
        background->setDrawMode(PluxEditorWindows::kHeaderBackgroundDrawMode);
        background->setAttach(UView::kAttachLeft | UView::kAttachRight);
        strip->addSubView(background);
    }
    header->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    strip->addSubView(header);
    return strip;
}

// One row of the generic editor: the title, then the control its kind asks for.
void addRow(UView* editor, PluxParamValue* value, int32 row) {
    // Each row keeps 3 pixels free above and below its controls. A row height of 24, for example,
    // would put row 2 at 2 * 24 + 3 = 51 with a height of 18, ending at 69, while the next row
    // begins at 72.
    const int32 top = row * PluxEditorWindows::kGenericRowHeight + 3;
    const int32 height = PluxEditorWindows::kGenericRowHeight - 6;
    String title(value->getTitle());
    title.toWideString();
    editor->addSubView(
        new UTextView(URect(FRect(6, top, 76, top + height)), title.text16(), UTextView::kAlignLeft, 0));
    UView* control = nullptr;
    switch (value->getControlKind()) {
    case PluxParamValue::kControlSwitch:
        control =
            new UTextSwitch(URect(FRect(80, top, 180, top + height)), nullptr, title.text16(), 0, value);
        break;
    case PluxParamValue::kControlSteps:
        control = new UValueOptionMenu(URect(FRect(80, top, 180, top + height)), 0, value, nullptr, 0);
        break;
    // Any kind other than switch and steps gets a slider, with a display beside it because the
    // slider shows no number. The display ends at 250, which the width chosen in
    // createGenericEditorView has to leave room for.
    default:
        control = new USlider(URect(FRect(80, top, 180, top + height)), USlider::kHorizontal, value);
        editor->addSubView(new UValueDisplay(URect(FRect(184, top, 250, top + height)), value, 0));
        break;
    }
    control->setName(title.text16());
    editor->addSubView(control);
}

} // namespace

PluxEditorWindows& PluxEditorWindows::instance() {
    static PluxEditorWindows windows;
    return windows;
}

// The three hooks are set and cleared together: the windows use views made by PluxEditorViews, and
// the opener serves device nodes in general. Turning them off stores null and does not close
// windows that are open.
void PluxEditorWindows::install(bool on) {
    PluxCtrlEffect::setEditorWindows(on ? &instance() : nullptr);
    PDeviceNode::setEditorOpener(on ? &instance() : nullptr);
    PluxCtrlInternalEffect::setEditorViews(on ? &PluxEditorViews::instance() : nullptr);
}

void PluxEditorWindows::setAlwaysOnTop(bool on) {
    alwaysOnTop = on;
}

bool PluxEditorWindows::isAlwaysOnTop() {
    return alwaysOnTop;
}

//------------------------------------------------------------------------------------------------
// Building

UView* PluxEditorWindows::wrapPlugView(IPluxPlugView* plugView) {
    // Takes over the caller's reference to the plug-in's view, so callers can pass the result of
    // createPluginEditorView straight in, null included.
    if (!plugView) return nullptr;
    // An editor that also speaks the first-generation view protocol is hosted through it: its
    // view attaches to a bare native window and resizes its host window itself.
    void* answer = nullptr;
    if (plugView->queryInterface(IPluginEditorViewOld::iid, &answer) == kResultOk && answer) {
        // The query gave a reference of its own, which goes to the new view. The one passed in is
        // therefore surplus, and giving it up here cannot destroy the object.
        plugView->release();
        return UPlugViewObsolete::create(static_cast<IPluginEditorViewOld*>(answer));
    }
    UView* view = UPlugView::create(plugView);
    if (!view) plugView->release();
    return view;
}

UBaseView* PluxEditorWindows::createGenericEditorView(PluxCtrlEffect* device) {
    const std::vector<PluxParamValue*>& values = device->getAllParamValues();
    int32 width = kGenericMinWidth;
    // One continuous parameter is enough to widen the whole editor: its value display ends at 250,
    // and 256 leaves the 6 pixels that are also free on the left.
    for (PluxParamValue* value : values)
        if (value->getControlKind() == PluxParamValue::kControlContinuous) width = std::max(width, 256);
    // Counts at least one row, so a device without parameters still gets a view with a height.
    const int32 contentHeight = std::max(1, static_cast<int32>(values.size())) * kGenericRowHeight;
    auto* editor = new UView(URect(FRect(0, 0, width, contentHeight)), u"plugGenericEditor");
    editor->setName(u"plugGenericEditor");
    for (size_t i = 0; i < values.size(); ++i) addRow(editor, values[i], static_cast<int32>(i));

    // Long lists open at the capped height and scroll. The extra 16 pixels of width below are for
    // the vertical bar, so it does not cover the rows.
    const int32 firstHeight = std::min(contentHeight, kGenericMaxFirstHeight);
    auto* scroll = new UScrollView(URect(FRect(0, 0, width + 16, firstHeight)),
                                   UScrollView::kVerticalBar | UScrollView::kAutoVerticalBar, editor, 0, 16);
    scroll->setScrollSteps(1, kGenericScrollStep);
    scroll->setAttach(UView::kAttachAll);
    auto* base = new UBaseView(URect(FRect(0, 0, width + 16, firstHeight)), 0, nullptr);
    base->addSubView(scroll);
    // createEditorView reads both attributes back: the first makes the window sizable, the second
    // adds " Generic" to the names. getPluginEditorFrame also uses the second to turn this editor
    // down.
    setAttributeValueInt(base->getAttributeList(), UPlugView::kCanResize, 1);
    setAttributeValueInt(base->getAttributeList(), kGenericAttribute, 1);
    // The width is the content's; the height shrinks to 55 and grows to the content's.
    base->setSizeLimits(
        URect(FRect(width + 16, std::min(kGenericMinHeight, contentHeight), width + 16, contentHeight)));
    return base;
}

// Tries a skin template first, then the plug-in's own view, then the generic editor, and takes the
// first that yields a view. A kind with kEditorOwnOnly skips the last and can end in null. On
// success the edit value is already 1, although no window exists yet.
PlugTopBaseView* PluxEditorWindows::createEditorView(PluxCtrlEffect* device, int32 kind) {
    if (!device) return nullptr;
    // Filled just when the application is active. As a local it is destroyed on every return,
    // early ones included.
    std::optional<BusyCursorGuard> busy;
    if (UController* controller = UController::instance(); controller && controller->isApplicationActive())
        busy.emplace();
    UValue* generic = device->getGenericEditorValue();
    UView* editor = nullptr;
    uint32 style = 0;
    if (const char8* name = device->getEditorTemplate()) {
        // A device that brings its editor as a skin template (the channel panner's).
        if (UIWizard* wizard = UIWizard::instance())
            editor = wizard->createView(name, nullptr, device->getController());
        // A template that cannot be made leaves editor null, and the choice goes on below as if
        // the device had named none.
        if (editor) {
            if (const char8* viewName = device->getEditorTemplateViewName())
                editor->setName(String(viewName).text16());
            style = kOwnEditorStyle;
        }
    }
    // The plug-in's own view is passed over only if the generic editor is both allowed and
    // switched on. A switch left on for a device that does not allow it has no effect.
    if (!editor && !(device->isGenericEditorAllowed() && switchOn(generic))) {
        editor = wrapPlugView(device->createPluginEditorView());
        if (editor) style = kOwnEditorStyle;
    }
    // The switch is disabled when the generic editor was not chosen but is the last resort, so the
    // context menu does not offer a plug-in editor that could not be made. Chosen by the user, it
    // leaves the switch enabled and the way back open.
    if (!editor && !(kind & PluxCtrlEffect::kEditorOwnOnly)) {
        // Without an editor of its own the plug-in gets the generic one only.
        if (!switchOn(generic) || !device->isGenericEditorAllowed()) generic->plugSetEnabled(false);
        editor = createGenericEditorView(device);
        style = kGenericEditorStyle;
    }
    if (!editor) return nullptr;
    if (editorViewAttribute(editor, UPlugView::kCanResize) > 0) style |= UWindow::kSizable;

    // A copy, since the editor is given a new frame below. A view without width or height gets the
    // default size, because header and window are both measured from it.
    FRect size = editor->getFrameRect().rect;
    if (size.getWidth() <= 0 || size.getHeight() <= 0)
        size = FRect(0, 0, kEmptyEditorWidth, kEmptyEditorHeight);
    // Made after the editor because the header's width depends on the editor's.
    UView* header = makeHeader(device, kind, size.getWidth());
    const int32 headerHeight = header ? header->getFrameRect().rect.getHeight() : 0;

    const String title = device->makeWindowTitle();
    auto* view = new PlugTopBaseView(URect(FRect(0, 0, size.getWidth(), headerHeight + size.getHeight())),
                                     style, title.text16());
    if (header) {
        header->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
        header->setFocusable(true);
        // Must go in before the editor: PlugTopBaseView takes the first of its two subviews for
        // the header and the second for the editor.
        view->addSubView(header);
    }
    // Moves the editor below the header. With a header 42 high, an editor of 600 by 400 covers 42
    // to 442 in a view 442 high.
    editor->setSize(URect(FRect(0, headerHeight, size.getWidth(), headerHeight + size.getHeight())), false);
    editor->setAttach(UView::kAttachAll);
    const bool isGeneric = editorViewAttribute(editor, kGenericAttribute) > 0;
    URect limits;
    if (editor->isTypeOf("UBaseView", true)) limits = static_cast<UBaseView*>(editor)->getSizeLimits();
    view->addSubView(editor);
    // The plug-in's view names the plug-in when it has to tell of a fault of it.
    if (editor->isTypeOf("UPlugView", true)) static_cast<UPlugView*>(editor)->setPlugInstance(view);
    // The limits hold the smallest size in left and top and the largest in right and bottom; a
    // left of 0 means the editor sets none. The header adds to the heights alone: 55 to 600 with a
    // header of 42 becomes 97 to 642.
    if (limits.rect.left > 0) {
        FRect l = limits.rect;
        l.top += headerHeight;
        l.bottom += headerHeight;
        view->setSizeLimits(URect(l));
    }
    view->layoutContent();
    view->setController(device->getController());
    String name(device->getTitle());
    // Keeps the settings of the two editors apart: a device titled "Comp" uses "Comp" for its own
    // editor and "Comp Generic" for the generic one.
    if (isGeneric) name.append(" Generic");
    name.toWideString();
    view->setName(name.text16());
    // Each device and editor remembers its own size and place.
    view->setSettingsName(name.text16());
    // openEditorWindow sets this again once it knows whether a window came up.
    device->getEditValue()->setValue(1);
    return view;
}

// Kinds for embedding get a view without header or window title, made by the device under a fixed
// name. Any other kind is taken as option bits and goes to createEditorView.
FObject* PluxEditorWindows::createEditorViewOfKind(PluxCtrlEffect* device, int32 kind) {
    if (!device) return nullptr;
    switch (kind) {
    case PluxCtrlEffect::kEditorEmbedded:
    case PluxCtrlEffect::kEditorEmbeddedOther: {
        UView* view = device->createView(PluxCtrlEffect::kEmbeddedEditorViewName, nullptr);
        // Embedded, the view does not ask the plug-in to check sizes.
        if (view && view->isTypeOf("UPlugView", true)) static_cast<UPlugView*>(view)->setResizeEnabled(false);
        return view;
    }
    case PluxCtrlEffect::kEditorEmbeddedHolder: {
        UView* view = device->createView(PluxCtrlEffect::kEmbeddedHolderViewName, nullptr);
        // The holder is a plain base view with the plug view inside, so the plug view has to be
        // looked for among its subviews. The search stops at the first.
        for (int32 i = 0; view && i < view->countSubViews(); ++i)
            if (UView* inner = view->getSubViewAt(i); inner && inner->isTypeOf("UPlugView", true)) {
                static_cast<UPlugView*>(inner)->setResizeEnabled(false);
                break;
            }
        return view;
    }
    default:
        return createEditorView(device, kind);
    }
}

// Answers three names and null for any other. The holder name puts the plug-in's view into a base
// view of the same size; the other two return it bare. There is no fallback to the generic editor
// here.
UView* PluxEditorWindows::createNamedView(PluxCtrlEffect* device, const char8* name) {
    if (!device || !name) return nullptr;
    const bool holder = std::strcmp(name, PluxCtrlEffect::kEmbeddedHolderViewName) == 0;
    if (!holder && std::strcmp(name, PluxCtrlEffect::kEditorViewName) != 0 &&
        std::strcmp(name, PluxCtrlEffect::kEmbeddedEditorViewName) != 0)
        return nullptr;
    UView* view = wrapPlugView(device->createPluginEditorView());
    if (!view || !holder) return view;
    const FRect& r = view->getFrameRect().rect;
    auto* base = new UBaseView(URect(FRect(0, 0, r.getWidth(), r.getHeight())), 0, nullptr);
    view->setSize(URect(FRect(0, 0, r.getWidth(), r.getHeight())), false);
    view->setAttach(UView::kAttachAll);
    base->addSubView(view);
    return base;
}

bool PluxEditorWindows::fillWindowMenu(PluxCtrlEffect* device, UMenu* menu) {
    UWindow* window = device && menu ? UWindow::cast(device->getEditorWindow()) : nullptr;
    if (!window) return false;
    // The view under the mouse, else the window itself.
    UView* view = window;
    UPoint where;
    if (window->getMousePosition(where))
        if (UView* found = window->findSubViewAt(where, true, nullptr)) view = found;
    UMenu* collected = buildContextMenu(view, nullptr, nullptr);
    if (!collected) return false;
    // The entries are cloned because the collected menu is released right after, while the
    // caller's menu lives on.
    for (int32 i = 0; i < collected->countItems(); ++i)
        if (UMenuItem* item = collected->getItem(i)) menu->addItem(static_cast<UMenuItem*>(item->clone()));
    collected->release();
    return menu->countItems() > 0;
}

//------------------------------------------------------------------------------------------------
// Opening and closing

FObject* PluxEditorWindows::openEditorWindow(PluxCtrlEffect* device, const String& title, int32 kind,
                                             int32 userState, bool show) {
    // A device has one editor window at a time. If it is open, title, kind and state of this
    // request are ignored and the window comes to the front.
    if (UWindow* open = UWindow::cast(device->getEditorWindow())) {
        open->bringToFront();
        return open;
    }
    PlugTopBaseView* view = createEditorView(device, kind);
    if (!view) {
        // Resets the edit value, so that a switch bound to it does not stay on without an editor.
        device->getEditValue()->setValue(0);
        return nullptr;
    }
    int32 state = userState;
    // Only the saved state is turned into a panel; a state the caller asked for explicitly stays.
    // The style bit below must be set before openView makes the window from the view.
    if (state == PluxCtrlEffect::kStateSaved && alwaysOnTop) state = PluxCtrlEffect::kStatePanel;
    if (alwaysOnTop) view->setWindowStyle(view->getWindowStyle() | UWindow::kAlwaysOnTop);

    const String text = title.isEmpty() ? device->makeWindowTitle() : title;
    device->getEffectNameValue()->setString(device->getTitle());
    view->setName(text.text16());

    // The window takes over the view's reference.
    UWindow* window = UWindow::openView(view, state, false, show);
    if (!window) view->release();
    // After a failed opening this stores null, and the edit value goes back from the 1 that
    // createEditorView set to 0.
    device->setEditorWindow(window);
    device->getEditValue()->setValue(window ? 1 : 0);
    return window;
}

void PluxEditorWindows::closeEditorWindow(PluxCtrlEffect*, FObject* object) {
    UWindow* window = UWindow::cast(object);
    if (!window) return;
    // The window may be the one whose event is being handled: it goes at the next idle step.
    window->addRef();
    // The reference added above keeps the window alive through close. It is then passed to the
    // controller for later release, or given up at once if there is no controller.
    window->close();
    if (UController* controller = UController::instance())
        controller->releaseLater(window);
    else
        window->release();
}

void PluxEditorWindows::setEditorWindowTitle(FObject* object, const String& title) {
    if (UWindow* window = UWindow::cast(object)) {
        String text(title);
        text.toWideString();
        window->setTitle(text.text16());
    }
}

// Anything but a window yields -1, -1 and the saved state. For a window the state comes from its
// class, panel or document, and is never the saved one.
void PluxEditorWindows::getEditorWindowPlace(FObject* object, int32& x, int32& y, int32& state) {
    x = y = -1;
    state = PluxCtrlEffect::kStateSaved;
    UWindow* window = UWindow::cast(object);
    if (!window) return;
    UPoint position;
    window->getPosition(position);
    x = position.x;
    y = position.y;
    state = window->isTypeOf("UPanel", true) ? PluxCtrlEffect::kStatePanel : PluxCtrlEffect::kStateDocument;
}

void PluxEditorWindows::moveEditorWindow(FObject* object, int32 x, int32 y) {
    UWindow* window = UWindow::cast(object);
    if (!window) return;
    // While it opens, a window collects its geometry and hands its native window only what
    // changed. The place is handed over at once instead: a window that already stood there before
    // its native window was made would otherwise keep the client area there, one title bar below
    // the frame's place.
    const bool collecting = window->isCollectingUpdates();
    if (collecting) window->collectUpdates(false);
    window->setPosition(UPoint(x, y));
    // Collecting resumes only if it was on before, so a window that is still opening goes on
    // gathering its other changes.
    if (collecting) window->collectUpdates(true);
}

bool PluxEditorWindows::getPluginEditorFrame(FObject* object, int32& left, int32& top, int32& right,
                                             int32& bottom) {
    UView* editor = findPlugView(UWindow::cast(object));
    // Fails for the generic editor too, which is not the plug-in's own; the four results are then
    // left untouched. Otherwise they are relative to the view around the editor, so top includes
    // the header.
    if (!editor || editorViewAttribute(editor, kGenericAttribute) > 0) return false;
    const FRect& frame = editor->getFrameRect().rect;
    left = frame.left;
    top = frame.top;
    right = frame.right;
    bottom = frame.bottom;
    return true;
}

bool PluxEditorWindows::findValueTagAtMouse(int32& tag) {
    UDesktop* desktop = UDesktop::instance();
    void* part = nullptr;
    if (!desktop || desktop->queryInterface(IDesktopAutomation::iid, &part) != kResultOk || !part)
        return false;
    auto* automation = static_cast<IDesktopAutomation*>(part);
    IValuePlug* value = automation->getValueAtMouse();
    // The value came with a reference of its own, so the desktop part can go before the value is
    // read. The value is released in turn once its tag is copied.
    automation->release();
    if (!value) return false;
    tag = value->getTag();
    value->release();
    return true;
}

// Takes over the caller's reference to the object on each path: it is released, or passed on to a
// new window. A window is reused, and so is the one a view already stands in.
FObject* PluxEditorWindows::openEditorWindow(PDeviceNode*, FObject* object, bool show) {
    auto* view = static_cast<UView*>(object);
    if (UWindow* window = UWindow::cast(object)) {
        // Given with a reference of the caller's; the window system keeps its own.
        if (show) window->bringToFront();
        window->release();
        return window;
    }
    if (!view->isTypeOf("UView", true)) {
        object->release();
        return nullptr;
    }
    if (UWindow* window = view->getWindow()) {
        view->release();
        if (show) window->bringToFront();
        return window;
    }
    // A view that has a parent but no window belongs to another view tree, and putting it into a
    // new window would give it two parents.
    if (view->getParent()) {
        view->release();
        return nullptr;
    }
    UBaseView* base = nullptr;
    if (view->isTypeOf("UBaseView", true)) {
        base = static_cast<UBaseView*>(view);
    } else {
        const FRect& r = view->getFrameRect().rect;
        base = new UBaseView(URect(FRect(0, 0, r.getWidth(), r.getHeight())), UWindow::kWindowStyle,
                             view->getName().text16());
        // Moved to the origin, as its old frame may have had an offset that would shift it inside
        // the new base view.
        view->setSize(URect(FRect(0, 0, r.getWidth(), r.getHeight())), false);
        base->addSubView(view);
    }
    base->setPosition(UPoint(100, 100));
    UWindow* window = UWindow::openView(base, UBaseView::kFloatingWindow, false, show);
    // In the wrapped case the base holds the view by now, so releasing the base is enough for
    // both.
    if (!window) base->release();
    return window;
}

// Returns whichever editor the window shows, the generic one included, so callers that need the
// plug-in's own must check kGenericAttribute. Null if the window has no PlugTopBaseView.
UView* PluxEditorWindows::findPlugView(UWindow* window) {
    if (!window) return nullptr;
    for (int32 i = 0; i < window->countSubViews(); ++i)
        if (UView* view = window->getSubViewAt(i); view && view->isTypeOf("PlugTopBaseView", true)) {
            auto* top = static_cast<PlugTopBaseView*>(view);
            return top->getEditor();
        }
    return nullptr;
}

// Goes back the way createEditorView set up: it gave the view the device's controller, and here
// that controller leads to the device. The type is checked before the result is returned, so
// windows of other devices give null.
PluxCtrlEffect* PluxEditorWindows::deviceOfWindow(UWindow* window) {
    UBaseView* base = window ? window->getBaseViewContent() : nullptr;
    if (!base || !base->getController()) return nullptr;
    auto* device = static_cast<PluxCtrlEffect*>(PDeviceNode::cast(castToCmObject(base->getController())));
    return device && device->isTypeOf("PluxCtrlEffect", true) ? device : nullptr;
}
