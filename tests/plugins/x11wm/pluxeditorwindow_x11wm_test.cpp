// The plug-in editor windows under a window manager (openbox on $SEQ_WM_DISPLAY), as a user works
// them, over the test plug-in module's "Test Gain": "Edit" opens the plug-in's own view in a
// native child window of a window titled after the device, dragging its bar changes the gain, the
// generic editor swapped in at the same place shows the same value with "Mode" as an option menu
// and "Bypass" as a switch, closing and reopening keeps the size and the place, "Plug-ins Always
// on Top" opens a panel the window manager keeps above, and a window layout reopens the editor
// through the window factory. Pictures: editorwindow-*.png in <build>/test-artefacts/plugins.
// Skipped without that display.
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/plugins/x11wm/plughostwindowonx.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/text.h"
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/editor/plugtopbaseview.h"
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/plugins/editor/pluxfxeditorfactory.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxcomponenthandler.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"
#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/iplugininstance.h"
#include "sequencer/win/plugview/uplugview.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

namespace {

// The host's handler, counting the edits the plug-in reports (from its view's thread), so that a
// failure tells whether the drag reached the plug-in at all.
std::atomic<int> reportedEdits{0};
// Stands in for the plain host handler in the fixture and changes nothing about how an edit
// travels: it counts, then lets the base pass the edit on to the device.
class EditCountingHandler : public PluxComponentHandler {
public:
    using PluxComponentHandler::PluxComponentHandler;
    // Runs on the plug-in view's thread while the test reads the count, hence the atomic. The
    // count is not reset between cases, so in a failure message it is the total for the process so
    // far.
    tresult performEdit(Plux::ParamID id, Plux::ParamValue v) override {
        ++reportedEdits;
        return PluxComponentHandler::performEdit(id, v);
    }
};

// Without a desktop windows instance or a desktop the answer is false, so a case that relies on it
// first asserts that the instance exists.
bool busyCursorShown() {
    IDesktopWindows* windows = IDesktopWindows::instance();
    CmObject* desktop = windows ? windows->getDesktop() : nullptr;
    return desktop && windows->isBusyCursorShown(desktop);
}

// The device, noting whether the busy cursor showed while its editor was asked for.
class ProbingDevice : public PluxCtrlEffect {
public:
    using PluxCtrlEffect::PluxCtrlEffect;
    // The cursor has to be read before the base is called, at the moment the plug-in's view is
    // about to be made; once the editor is open the cursor is back to normal.
    IPluxPlugView* createPluginEditorView() override {
        ++editorRequests;
        busyWhileBuilt = busyCursorShown();
        return PluxCtrlEffect::createPluginEditorView();
    }
    int editorRequests = 0;
    bool busyWhileBuilt = false;
};

// Builds the chain from plug-in to editor window for each case: processor and controller from the
// test module, a device below a root node, and a handler that brings the plug-in's edits to the
// device. Cases open and close the editor through the device's switches, then compare what the
// program reports with what the X server reports over the tester connection. The editor window is
// asked from the device each time, because swapping editors or restoring a layout can replace it.
class PluxEditorWindowOnX : public PlugHostWindowOnX {
protected:
    void SetUp() override {
        setUpPlugHost();
        // An assertion or a skip inside setUpPlugHost returns from that function alone, so its
        // outcome is tested here before the registry is used.
        if (IsSkipped() || HasFatalFailure()) return;
        processor = PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), registry);
        ASSERT_TRUE(processor && processor->initialize());
        // The processor names the class of its matching controller, and the same registry then
        // makes it, so the pair comes from one module.
        FUID controllerId;
        ASSERT_TRUE(processor->getControllerClassID(controllerId));
        controller = PluxEditController::createForClassID(controllerId, registry);
        ASSERT_TRUE(controller && controller->initialize());
        root = new PDeviceNode("Devices", u"Devices", nullptr);
        // The name "fx" is the id a window layout stores for the device; "Test Gain" is the title
        // its editor window shows.
        device = new ProbingDevice("fx", u"Test Gain");
        root->addChild(device);
        device->setEditController(controller);
        // The plug-in's edits reach the device through the host's handler, from the view's thread
        // by way of the main loop.
        handler = new EditCountingHandler(device);
        ASSERT_TRUE(controller->setComponentHandler(handler));
        // The parameter nodes are built from the controller, so it has to be set on the device
        // first. The cases look up the gain among these nodes.
        ASSERT_EQ(device->buildParameterTree(), 4);
        PluxEditorWindows::install(true);
        // The setting is static and outlives a case, so each case starts from "off", and TearDown
        // sets it back as well.
        PluxEditorWindows::setAlwaysOnTop(false);
    }
    // Runs after a skipped or broken SetUp too, so each member is tested first. The editor closes
    // while device, controller and handler are still whole, and the main loop gets time to finish
    // the closing before they are taken apart.
    void TearDown() override {
        if (device) {
            device->closeEditor();
            settle(100);
            device->releaseParameterTree();
            device->setEditController(nullptr);
            root->removeChild(device);
            device->release();
        }
        if (handler) {
            // The controller drops the handler before the handler is detached and released, so no
            // later edit is reported to an object that is gone.
            if (controller) controller->setComponentHandler(nullptr);
            handler->detach();
            handler->release();
        }
        if (root) root->release();
        PluxEditorWindows::install(false);
        PluxEditorWindows::setAlwaysOnTop(false);
        if (controller) {
            controller->release();
        }
        if (processor) {
            processor->release();
        }
        // The registry goes after the controller and the processor that were made through it.
        if (registry) registry->release();
        SkinWindowTest::TearDown();
    }

    // A switch of the device edited as a control edits it.
    static void edit(UValue* value, int32 state) {
        // Storing the state and reporting the edit are two steps. Cases that want a switch preset
        // without opening or swapping an editor call setValue alone.
        value->setValue(state);
        value->valueEdited();
    }
    UWindow* editorWindow() const { return UWindow::cast(device->getEditorWindow()); }
    // Opens the editor with "edit" and waits until the window manager shows it.
    UWindow* openEditor() {
        // Returns null when no window came, without waiting, so callers assert on the result
        // before using it.
        edit(device->getEditValue(), 1);
        UWindow* window = editorWindow();
        if (window) waitShown(window);
        return window;
    }
    void waitShown(UWindow* window) {
        const plat::HWnd hwnd = seamtest::handleOf(window);
        // A top-level window starts as a child of the root, and the window manager then moves it
        // into a frame of its own. A parent other than the root therefore means the window is
        // framed, which the position checks depend on.
        EXPECT_TRUE(pump([&] { return window->isShowing() && parentOf(hwnd) != DefaultRootWindow(tester); }))
            << "the window manager never framed the editor";
        // Gives the window manager time to finish placing and sizing after the window is framed,
        // before a case measures it.
        settle(250);
    }
    ::Window parentOf(plat::HWnd hwnd) {
        ::Window rootWindow = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // The child list is not needed, but Xlib allocates it with the answer, so it is freed. A
        // failed query gives 0.
        if (!XQueryTree(tester, hwnd, &rootWindow, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        return parent;
    }
    // The origin of the window manager's frame around a client, in root coordinates.
    bool serverFrameOrigin(plat::HWnd hwnd, int& x, int& y) {
        const ::Window frame = parentOf(hwnd);
        // Still unframed: the parent is the root itself, whose origin would pass for a frame at
        // 0,0.
        if (!frame || frame == DefaultRootWindow(tester)) return false;
        ::Window rootWindow = 0, child = 0;
        int fx = 0, fy = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        // The position from this call is relative to the frame's parent, so it goes unused; the
        // call supplies the root window for the translation below.
        if (!XGetGeometry(tester, frame, &rootWindow, &fx, &fy, &w, &h, &border, &depth)) return false;
        // Translates the frame's own 0,0 into root coordinates, which holds even if the frame sits
        // inside a further window.
        return XTranslateCoordinates(tester, frame, rootWindow, 0, 0, &x, &y, &child) != 0;
    }
    // The client rectangle as the server has it, in root coordinates.
    FRect serverClient(plat::HWnd hwnd) {
        const plat::Rect r = serverClientRect(hwnd);
        return FRect(r.left, r.top, r.right, r.bottom);
    }
    bool hasState(plat::HWnd hwnd, const char* name) {
        const Atom property = XInternAtom(tester, "_NET_WM_STATE", False);
        const Atom wanted = XInternAtom(tester, name, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        // Asks for up to 32 atoms. Xlib hands out 32-bit property items as an array of long, also
        // where long has 64 bits, so reading them as Atom gives the right stride. If the property
        // is missing, the count stays 0 and the answer is false.
        if (XGetWindowProperty(tester, hwnd, property, 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data)
            for (unsigned long i = 0; i < count; ++i)
                found |= reinterpret_cast<const Atom*>(data)[i] == wanted;
        if (data) XFree(data);
        return found;
    }
    PluxParamValue* parameter(Plux::ParamID id) const {
        // The device files parameters under tags of its own, so the plug-in's id is translated
        // first. Callers check the result for null.
        return device->findParameterNode(PluxCtrlEffect::tagOfParameter(id));
    }
    std::string picture(const char* name, UWindow* of) { return screenshot(name, of); }
    static std::string title(UWindow* window) { return text8(window->getName()); }

    // Held as plain pointers that start null; TearDown releases those that SetUp got as far as
    // making.
    PluxAudioComponent* processor = nullptr;
    PluxEditController* controller = nullptr;
    PluxComponentHandler* handler = nullptr;
    PDeviceNode* root = nullptr;
    ProbingDevice* device = nullptr;
};

TEST_F(PluxEditorWindowOnX, draggingThePluginsBarChangesTheGainAndTheGenericEditorShowsIt) {
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title(window), "Test Gain");
    EXPECT_EQ(device->getEditValue()->getValue(), 1);
    UView* editor = PluxEditorWindows::findPlugView(window);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isTypeOf("UPlugView", true)) << "the plug-in's own view sits in its child window";
    EXPECT_TRUE(static_cast<UPlugView*>(editor)->isPlugInAttached());
    EXPECT_TRUE(device->getGenericEditorValue()->plugIsEnabled()) << "the plug-in has an editor of its own";
    EXPECT_EQ(PluxEditorWindows::deviceOfWindow(window), device);
    picture("editorwindow-own", window);

    // The bar spans the view's width: a drag from near the left to three quarters sets the gain
    // there (the plug-in reports its edits from its own thread; they reach the device here).
    const plat::Rect bar = screenRect(editor);
    // The drag starts 10 pixels from the left and ends at three quarters, so the view has to be
    // wide enough for the two to lie well apart.
    ASSERT_GT(bar.width(), 100);
    const int32 y = (bar.top + bar.bottom) / 2;
    PluxParamValue* gain = parameter(testplugin::kGainId);
    ASSERT_NE(gain, nullptr);
    const double before = gain->getNormalizedValue();
    // On a bar 300 pixels wide the drag ends at 225, which is 0.75 of the range. The tolerance of
    // 0.05 below would then be 15 pixels.
    ASSERT_TRUE(dragFromTo(plat::Point{bar.left + 10, y}, plat::Point{bar.left + bar.width() * 3 / 4, y}));
    // The edits wait in the handler's queue until the main loop runs, so the value can change only
    // while pumping. On failure the queue length and the edit count tell whether the edits were
    // never reported or never delivered.
    ASSERT_TRUE(pump([&] { return std::fabs(gain->getNormalizedValue() - 0.75) < 0.05; }))
        << "the gain stayed at " << gain->getNormalizedValue() << " (before " << before << "), queued "
        << handler->countQueued() << ", edits reported " << reportedEdits.load();
    picture("editorwindow-dragged", window);

    // The generic editor at the same place, in the same kind of window.
    settle(200);
    // The place is taken twice, from the server and from the editor windows, while the plug-in's
    // window is still the current one. After the swap the old pointer serves for comparison alone.
    const FRect ownClient = serverClient(seamtest::handleOf(window));
    int32 ownX = 0, ownY = 0, ownState = 0;
    PluxEditorWindows::instance().getEditorWindowPlace(window, ownX, ownY, ownState);
    // Turning the switch on while the editor is open swaps it at once: the device now has another
    // window, with the generic editor in it.
    edit(device->getGenericEditorValue(), 1);
    UWindow* generic = editorWindow();
    ASSERT_NE(generic, nullptr);
    ASSERT_NE(generic, window);
    waitShown(generic);
    int32 x = 0, y2 = 0, state = 0;
    PluxEditorWindows::instance().getEditorWindowPlace(generic, x, y2, state);
    EXPECT_EQ(state, ownState);
    EXPECT_EQ(x, ownX);
    EXPECT_EQ(y2, ownY);
    const FRect genericClient = serverClient(seamtest::handleOf(generic));
    // Two pixels of play allow for rounding in the window manager's placement.
    EXPECT_NEAR(genericClient.left, ownClient.left, 2);
    EXPECT_NEAR(genericClient.top, ownClient.top, 2);

    UView* genericEditor = PluxEditorWindows::findPlugView(generic);
    ASSERT_NE(genericEditor, nullptr);
    EXPECT_FALSE(genericEditor->isTypeOf("UPlugView", true));
    UView* rows = viewIn(genericEditor, "plugGenericEditor");
    ASSERT_NE(rows, nullptr);
    struct Control {
        const char8* name;
        const char8* className;
    };
    // One parameter of each kind: a list of choices, an on/off switch and a continuous range, each
    // with the control that suits it.
    const Control controls[] = {{"Mode", "UValueOptionMenu"}, {"Bypass", "UTextSwitch"}, {"Gain", "USlider"}};
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        UView* control = nullptr;
        for (int32 i = 0; rows && i < rows->countSubViews(); ++i) {
            UView* cell = rows->getSubViewAt(i);
            // The label beside a control can carry the same name, so text views are passed over.
            if (text8(cell->getName()) == c.name && !cell->isTypeOf("UTextView", true)) control = cell;
        }
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isTypeOf(c.className, true)) << control->getClassName();
    }
    // The gain's display shows the value the drag left, in the plug-in's own words.
    UView* display = nullptr;
    // Takes the first value display among the rows, which has to be the gain's for the comparison
    // below to hold.
    for (int32 i = 0; i < rows->countSubViews() && !display; ++i)
        if (rows->getSubViewAt(i)->isTypeOf("UValueDisplay", true)) display = rows->getSubViewAt(i);
    ASSERT_NE(display, nullptr);
    String shown, expected;
    static_cast<UValueDisplay*>(display)->getText(shown);
    gain->toString(expected);
    EXPECT_EQ(text8(shown), text8(expected));
    picture("editorwindow-generic", generic);
}

TEST_F(PluxEditorWindowOnX, theMixersOpenEditorTogglesTheDevicesWindow) {
    // The call returns the window it opened, or null when it closed one, and the edit switch
    // follows both ways.
    FObject* opened = PDeviceNode::openEditor(device, true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, device->getEditorWindow());
    waitShown(editorWindow());
    EXPECT_EQ(device->getEditValue()->getValue(), 1);
    EXPECT_EQ(PDeviceNode::openEditor(device, true), nullptr) << "the second call closes it";
    EXPECT_EQ(device->getEditorWindow(), nullptr);
    EXPECT_EQ(device->getEditValue()->getValue(), 0);
}

TEST_F(PluxEditorWindowOnX, theContextMenuSwitchesToTheOtherEditorWhileTheSwitchAllowsIt) {
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    UView* editor = PluxEditorWindows::findPlugView(window);
    ASSERT_NE(editor, nullptr);
    struct Step {
        const char* what;
        bool allowed;
        const char16* entry; // null: none offered
    };
    const Step steps[] = {
        {"own editor", true, u"Switch to Generic Editor"},
        {"generic editor not allowed", false, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        device->setGenericEditorAllowed(step.allowed);
        UMenu* menu = buildContextMenu(editor, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        UMenuItem* item = menu->findItemByTag(PlugTopBaseView::kSwitchEditorTag);
        // Checks both directions at once: the entry must be there when a title is expected and
        // absent when none is.
        EXPECT_EQ(item != nullptr, step.entry != nullptr);
        if (item && step.entry) {
            EXPECT_EQ(text8(item->getTitle()), text8(step.entry));
        }
        // buildContextMenu leaves the menu to the caller, so each step releases its own.
        menu->release();
    }
    // The last step forbade the generic editor; the selection that follows needs it allowed again.
    device->setGenericEditorAllowed(true);

    // Plays the choice of the entry without popping up a menu: the message carries the entry's tag
    // and goes to the plug-in view's parent, the view that holds header and editor.
    FMessage select(UMenuItem::kSelectMessage);
    select.setInt(UMenuItem::kTagAttribute, PlugTopBaseView::kSwitchEditorTag);
    PluxEditorWindows::findPlugView(window)->getParent()->handleMessage(&select);
    EXPECT_EQ(device->getGenericEditorValue()->getValue(), 1);
    UWindow* generic = editorWindow();
    ASSERT_NE(generic, nullptr);
    EXPECT_NE(generic, window) << "the generic editor came in a window of its own";
    waitShown(generic);
    // Built from the new window's view, the same tag now offers the way back, so the title follows
    // the editor that is showing.
    UMenu* menu = buildContextMenu(PluxEditorWindows::findPlugView(generic), nullptr, nullptr);
    ASSERT_NE(menu, nullptr);
    UMenuItem* item = menu->findItemByTag(PlugTopBaseView::kSwitchEditorTag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(text8(item->getTitle()), "Switch to Plug-in Editor");
    menu->release();
}

TEST_F(PluxEditorWindowOnX, closingAndReopeningKeepsTheSizeAndThePlace) {
    device->getGenericEditorValue()->setValue(1); // the generic editor can be sized by the user
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    const plat::HWnd hwnd = seamtest::handleOf(window);
    // The move and the resize go through the window manager, as a user's would, and --sync waits
    // until each has taken effect.
    ASSERT_TRUE(runXdotool({"windowmove", "--sync", std::to_string(hwnd), "230", "180"}));
    // The width is passed unchanged, so only the height differs from the size the editor opened
    // with.
    ASSERT_TRUE(runXdotool({"windowsize", "--sync", std::to_string(hwnd),
                            std::to_string(int(window->getFrameRect().rect.getWidth())), "90"}));
    settle(300);
    // What the server made of the requests is the reference, not the requested numbers, since a
    // frame can shift the client area.
    const FRect placed = serverClient(hwnd);
    // If the resize had not worked, the comparison after reopening would pass on the default size
    // and prove nothing.
    ASSERT_NEAR(placed.getHeight(), 90, 2) << "the window manager did not size the editor";

    edit(device->getEditValue(), 0);
    settle(300);
    EXPECT_EQ(device->getEditorWindow(), nullptr);
    UWindow* again = openEditor();
    ASSERT_NE(again, nullptr);
    const FRect reopened = serverClient(seamtest::handleOf(again));
    EXPECT_NEAR(reopened.left, placed.left, 2);
    EXPECT_NEAR(reopened.top, placed.top, 2);
    EXPECT_NEAR(reopened.getWidth(), placed.getWidth(), 2);
    EXPECT_NEAR(reopened.getHeight(), placed.getHeight(), 2);
    picture("editorwindow-reopened", again);
}

TEST_F(PluxEditorWindowOnX, alwaysOnTopOpensAPanelTheWindowManagerKeepsAbove) {
    struct Case {
        bool onTop;
        bool panel;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.onTop ? "always on top" : "normal");
        // Set while no editor is open, so the next window is made in the wanted kind.
        PluxEditorWindows::setAlwaysOnTop(c.onTop);
        UWindow* window = openEditor();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->isTypeOf("UPanel", true), c.panel);
        const plat::HWnd hwnd = seamtest::handleOf(window);
        // The pump ends early once the state appears. When it is expected there are up to 3000 ms
        // for it; when it is not, the condition gets 300 ms to show up wrongly, and the timeout's
        // false is the right answer.
        EXPECT_EQ(pump([&] { return hasState(hwnd, "_NET_WM_STATE_ABOVE"); }, c.onTop ? 3000 : 300), c.onTop);
        // Closes the editor so that the next round makes a new window instead of finding this one.
        edit(device->getEditValue(), 0);
        settle(200);
    }
}

TEST_F(PluxEditorWindowOnX, aWindowLayoutReopensTheEditorThroughTheFactory) {
    device->getGenericEditorValue()->setValue(1);
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    // The factory looks for devices below this root, by the id kept in the layout.
    auto* factory = new PLUXFXEditorFactory(root);
    EXPECT_STREQ(factory->getFactoryID(), "PLUXFXEditor");
    EXPECT_TRUE(factory->isFactoryOf(window));
    // The local variable hides the fixture's window() method, hence the this->. That window holds
    // no plug-in editor, so the factory must disown it.
    EXPECT_FALSE(factory->isFactoryOf(&this->window()));
    FAttributes layout;
    ASSERT_TRUE(factory->storeWindowState(window, layout, nullptr));
    String id;
    ASSERT_TRUE(layout.getString(PLUXFXEditorFactory::kPlugIdKey, id));
    EXPECT_EQ(text8(id), "fx");
    EXPECT_EQ(layout.getIntValue(PLUXFXEditorFactory::kGenericEditorKey), 1);
    const FRect placed = serverClient(seamtest::handleOf(window));

    edit(device->getEditValue(), 0);
    // The switch goes back to the plug-in's own editor, so the 1 expected after restoring can come
    // only from the layout.
    device->getGenericEditorValue()->setValue(0);
    settle(300);
    ASSERT_EQ(device->getEditorWindow(), nullptr);

    // The layout alone has to find the device, choose the generic editor, open it and put it in
    // its place.
    UWindow* restored = factory->openWindow(layout, nullptr);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored, editorWindow());
    waitShown(restored);
    EXPECT_EQ(device->getGenericEditorValue()->getValue(), 1) << "the layout's editor";
    EXPECT_EQ(device->getEditValue()->getValue(), 1);
    EXPECT_FALSE(PluxEditorWindows::findPlugView(restored)->isTypeOf("UPlugView", true));
    const FRect reopened = serverClient(seamtest::handleOf(restored));
    EXPECT_NEAR(reopened.left, placed.left, 2);
    EXPECT_NEAR(reopened.top, placed.top, 2);
    picture("editorwindow-restored", restored);

    // An id that no device below the root has gives null, with no window opened for it.
    FAttributes unknown;
    unknown.setString(PLUXFXEditorFactory::kPlugIdKey, String("no such device"));
    EXPECT_EQ(factory->openWindow(unknown, nullptr), nullptr);
    // The window manager must forget the factory before its last reference goes, or it would keep
    // a pointer to a deleted object.
    if (UWindowManager* manager = UWindowManager::instance()) manager->unregisterFactory(factory);
    factory->release();
}

// A layout read into a program whose editor is closed places the window where the layout says:
// the stored position is the frame's, and the window opens with its frame there (not its client
// area, which would put the frame one title bar higher).
TEST_F(PluxEditorWindowOnX, aLayoutPlacesAClosedEditorsFrameWhereItWasStored) {
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    auto* factory = new PLUXFXEditorFactory(root);
    FAttributes layout;
    ASSERT_TRUE(factory->storeWindowState(window, layout, nullptr));
    // The editor is closed after its state is stored, so openWindow has to make a window and place
    // it, not move one that is open.
    edit(device->getEditValue(), 0);
    settle(300);
    ASSERT_EQ(device->getEditorWindow(), nullptr);

    struct Case {
        int32 x, y;
    };
    // Two different places, so that a default position, or one remembered from the first round,
    // cannot satisfy both.
    for (const Case c : {Case{310, 260}, Case{120, 90}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Replaces the position in the stored layout and leaves the rest as it was.
        layout.setObject("Position", new UPoint(c.x, c.y), true);
        UWindow* restored = factory->openWindow(layout, nullptr);
        ASSERT_NE(restored, nullptr);
        waitShown(restored);
        UPoint position;
        // The position is checked from two sides: here as the program's window reports it, further
        // down as the server has the frame.
        restored->getPosition(position);
        EXPECT_EQ(position.x, c.x);
        EXPECT_EQ(position.y, c.y) << "the frame stands where the layout put it";
        // The window manager's frame, as the server has it.
        const plat::HWnd hwnd = seamtest::handleOf(restored);
        int frameX = 0, frameY = 0;
        ASSERT_TRUE(serverFrameOrigin(hwnd, frameX, frameY));
        EXPECT_EQ(frameX, c.x);
        EXPECT_EQ(frameY, c.y) << "the frame on screen stands where the layout put it";
        // With the frame at y = 260, for example, the client area has to start below 260, by the
        // height of the title bar. Equal values would mean that the client area was placed there,
        // or that there is no frame.
        EXPECT_GT(serverClient(hwnd).top, c.y) << "the title bar lies above the client area";
        picture("editorwindow-layoutplace", restored);
        edit(device->getEditValue(), 0);
        settle(300);
    }
    if (UWindowManager* manager = UWindowManager::instance()) manager->unregisterFactory(factory);
    factory->release();
}

TEST_F(PluxEditorWindowOnX, aLayoutInAnotherStateReopensTheOpenEditorInThatState) {
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->isTypeOf("UPanel", true));
    // Kept to tell a moved editor from a rebuilt one: the same content must turn up in the new
    // window.
    UBaseView* content = window->getBaseViewContent();
    auto* factory = new PLUXFXEditorFactory(root);
    FAttributes layout;
    ASSERT_TRUE(factory->storeWindowState(window, layout, nullptr));
    // The layout was stored from a normal window; changing this one entry asks for a panel while
    // the editor is still open.
    layout.setInt(PLUXFXEditorFactory::kUserStateKey, PluxCtrlEffect::kStatePanel);

    UWindow* restored = factory->openWindow(layout, nullptr);
    ASSERT_NE(restored, nullptr);
    // Lets the change of window finish before type, content and switch are checked.
    settle(300);
    EXPECT_TRUE(restored->isTypeOf("UPanel", true));
    EXPECT_EQ(restored, editorWindow()) << "the device keeps the window its editor went to";
    EXPECT_EQ(restored->getBaseViewContent(), content) << "the same editor, not a new one";
    EXPECT_EQ(device->getEditValue()->getValue(), 1) << "the editor is still open";
    edit(device->getEditValue(), 0);
    settle(200);
    EXPECT_EQ(device->getEditorWindow(), nullptr);
    if (UWindowManager* manager = UWindowManager::instance()) manager->unregisterFactory(factory);
    factory->release();
}

TEST_F(PluxEditorWindowOnX, theBusyCursorShowsWhileTheEditorIsBuiltAndTheHeaderHasTheSkinsBackground) {
    ASSERT_NE(IDesktopWindows::instance(), nullptr) << "no desktop to show the cursor";
    // The cursor must be normal at the start, or the busy state noted during the build would say
    // nothing.
    ASSERT_FALSE(busyCursorShown());
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    // One request shows that opening builds the plug-in's view once; the cursor flag noted then
    // belongs to this one build.
    EXPECT_EQ(device->editorRequests, 1);
    EXPECT_TRUE(device->busyWhileBuilt) << "the busy cursor while the plug-in's view is made";
    EXPECT_FALSE(busyCursorShown()) << "and the cursor as it was after";

    UView* top = PluxEditorWindows::findPlugView(window)->getParent();
    ASSERT_TRUE(top && top->isTypeOf("PlugTopBaseView", true));
    UView* strip = static_cast<PlugTopBaseView*>(top)->getHeader();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->countSubViews(), 2) << "the background, then the header";
    UView* background = strip->getSubViewAt(0);
    ASSERT_TRUE(background->isTypeOf("UImage", true));
    EXPECT_EQ(static_cast<UImage*>(background)->getDrawMode(), PluxEditorWindows::kHeaderBackgroundDrawMode);
    // Attached on both sides, the background keeps the strip's full width when the window is
    // resized.
    EXPECT_EQ(background->getAttach(), uint32(UView::kAttachLeft | UView::kAttachRight));
    EXPECT_EQ(background->getFrameRect().rect.getWidth(), strip->getFrameRect().rect.getWidth());
    EXPECT_EQ(background->getFrameRect().rect.getHeight(), strip->getFrameRect().rect.getHeight());
    // The strip is two pixels higher than the header it holds: a header of 22 would make a strip
    // of 24.
    EXPECT_EQ(strip->getSubViewAt(1)->getFrameRect().rect.getHeight() + 2,
              strip->getFrameRect().rect.getHeight());
    picture("editorwindow-headerbackground", window);
}

TEST_F(PluxEditorWindowOnX, theEmbeddedKindsGiveThePluginsViewWithoutSizeNegotiation) {
    struct Case {
        int32 kind;
        const char8* type;  // of the view made
        bool holdsPlugView; // the plug-in's view is its subview
    };
    const Case cases[] = {
        {PluxCtrlEffect::kEditorEmbedded, "UPlugView", false},
        {PluxCtrlEffect::kEditorEmbeddedOther, "UPlugView", false},
        {PluxCtrlEffect::kEditorEmbeddedHolder, "UBaseView", true},
        {PluxCtrlEffect::kEditorWindow, "PlugTopBaseView", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Makes the view alone, without a window around it; the caller owns it and releases it at
        // the end of the round.
        FObject* made = device->makeEditorView(c.kind);
        ASSERT_NE(made, nullptr);
        auto* view = static_cast<UView*>(made);
        EXPECT_TRUE(view->isTypeOf(c.type, true)) << text8(view->getName());
        UView* plug = view;
        if (c.holdsPlugView) {
            // Cleared before the search, so that a holder without a plug-in view fails the
            // assertion below instead of passing as its own plug-in view.
            plug = nullptr;
            for (int32 i = 0; i < view->countSubViews(); ++i)
                if (view->getSubViewAt(i)->isTypeOf("UPlugView", true)) plug = view->getSubViewAt(i);
        }
        ASSERT_NE(plug, nullptr);
        ASSERT_TRUE(plug->isTypeOf("UPlugView", true));
        const bool embedded = c.kind != PluxCtrlEffect::kEditorWindow;
        // Size negotiation is on for the kind that gets a window of its own and off for the three
        // embedded ones, whose host decides their size.
        EXPECT_EQ(static_cast<UPlugView*>(plug)->isResizeEnabled(), !embedded)
            << "an embedded view asks the plug-in about no sizes";
        made->release();
        // Puts the switch back without reporting an edit, so that each round starts with the
        // editor marked closed.
        device->getEditValue()->setValue(0);
    }
    // A disabled edit switch refuses the editor: no view is made and the switch stays at 0.
    device->getEditValue()->plugSetEnabled(false);
    EXPECT_EQ(device->makeEditorView(PluxCtrlEffect::kEditorEmbedded), nullptr);
    EXPECT_EQ(device->getEditValue()->getValue(), 0);
    device->getEditValue()->plugSetEnabled(true);
}

TEST_F(PluxEditorWindowOnX, theWindowMenuHoldsTheContextEntriesOfTheViewUnderTheMouseWhileItPopsUp) {
    UValue* found = device->findValue(PluxCtrlEffect::kWindowMenuName);
    ASSERT_NE(found, nullptr);
    // The value is looked up twice by name and has to be the same object, so that whoever holds it
    // keeps the menu in use.
    EXPECT_EQ(found, device->findValue(PluxCtrlEffect::kWindowMenuName)) << "made once";
    UMenuValue* menuValue = device->getWindowMenuValue();
    ASSERT_EQ(static_cast<UValue*>(menuValue), found);
    {
        // The scope stands for the menu being open: the entries are filled in when it begins and
        // taken out when it ends. With no editor window there is nothing to fill in.
        UMenuValue::PopupScope noWindow(menuValue);
        EXPECT_EQ(menuValue->getMenu()->countItems(), 0) << "no editor window, no entries";
    }
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    const FRect client = serverClient(seamtest::handleOf(window));
    // Aims at the middle of the width, 10 pixels above the bottom edge: over the editor and clear
    // of the header at the top. The entries depend on the view under the mouse, so the pointer has
    // to be there before the menu opens.
    ASSERT_TRUE(runXdotool({"mousemove", "--sync", std::to_string(int(client.left + client.getWidth() / 2)),
                            std::to_string(int(client.bottom - 10))}));
    settle(200);
    {
        // The inner braces end the popup before the last check, which expects the menu to be empty
        // again.
        UMenuValue::PopupScope popup(menuValue);
        UMenu* menu = menuValue->getMenu();
        ASSERT_NE(menu, nullptr);
        UMenuItem* item = menu->findItemByTag(PlugTopBaseView::kSwitchEditorTag);
        ASSERT_NE(item, nullptr) << "the editor's own entry";
        EXPECT_EQ(text8(item->getTitle()), "Switch to Generic Editor");
    }
    EXPECT_EQ(menuValue->getMenu()->countItems(), 0) << "emptied when it closed";
}

TEST_F(PluxEditorWindowOnX, thePluginsViewNamesThePluginWhenItTellsOfAFault) {
    UWindow* window = openEditor();
    ASSERT_NE(window, nullptr);
    UView* editor = PluxEditorWindows::findPlugView(window);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isTypeOf("UPlugView", true));
    // The view reaches the plug-in's name through this instance, and the name it gives is the
    // device's title.
    IPlugInInstance* instance = static_cast<UPlugView*>(editor)->getPlugInstance();
    ASSERT_NE(instance, nullptr) << "a fault of the plug-in would be told without its name";
    String name;
    instance->getPlugInName(name);
    EXPECT_EQ(text8(name), "Test Gain");
    edit(device->getEditValue(), 0);
    settle(200);
}

} // namespace
