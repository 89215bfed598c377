/*
 * Hooks plug-in editor windows into the program at start-up, and saves and reopens them as part of
 * a window layout. A one-time procedure installs the window side, files the "Always on Top"
 * preference and creates the factory. The preference value works on one file-level flag, which is
 * passed on to `PluxEditorWindows` after each restore or notification. When a layout is stored,
 * the device's path, the window form and the editor switch are written; reopening reads them back,
 * finds the device and either reuses its window or builds a new one. Both directions resolve the
 * path from the same lookup root, so a path stored under one root need not resolve under another.
 */
#include "sequencer/plugins/editor/pluxfxeditorfactory.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdevicetree.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <string>

namespace {

FTranslatedString kPluginsFolder = {u"Plug-ins", nullptr};
FTranslatedString kPluginEditors = {u"Plug-in Editors", nullptr};

// The program-wide flag the preference shows; the editor windows read it when they open.
bool alwaysOnTopFlag = false;

void alwaysOnTopFollows() {
    PluxEditorWindows::setAlwaysOnTop(alwaysOnTopFlag);
}

// Passes the flag on whenever the value may have changed. In both overrides the base class runs
// first, because `alwaysOnTopFollows` reads the flag this value was constructed over.
class AlwaysOnTopPreference : public GPrefBoolValue {
public:
    using GPrefBoolValue::GPrefBoolValue;
    void restore() override {
        GPrefBoolValue::restore();
        alwaysOnTopFollows();
    }
    void notify(CmObject* sender, int32 message) override {
        GPrefBoolValue::notify(sender, message);
        // Runs for any message, so `setAlwaysOnTop` can be called with the value it already has.
        alwaysOnTopFollows();
    }
};

void fileAlwaysOnTop() {
    PLUXFXEditorFactory::registerPreference();
}

bool startEditorWindows() {
    PluxEditorWindows::install(true);
    // The preference manager may not exist yet. The hook files the preference when one is created
    // later, and the direct call below covers one that is already there; with no manager the
    // direct call just returns false.
    GPreferenceManager::addCreationHook(&fileAlwaysOnTop);
    PLUXFXEditorFactory::registerPreference();
    // The window manager keeps the factory.
    new PLUXFXEditorFactory;
    return true;
}

const OneTimeProcedure editorWindowsProcedure(true, &startEditorWindows, PLUXFXEditorFactory::kProcedureName,
                                              50);

} // namespace

PLUXFXEditorFactory::PLUXFXEditorFactory(FNode* root) : root(root) {}

// Safe to call repeatedly: a preference already found under the same path counts as success, so
// the start-up call and the creation hook cannot file it twice.
bool PLUXFXEditorFactory::registerPreference() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return false;
    String title(FTranslatedString::get(kPluginEditors));
    title.append(" \"Always on Top\"");
    title.toWideString();
    // The path is page, folder, title and a closing null. The pointers in it borrow their text, so
    // `title` has to stay unchanged while the path is in use.
    const char16* path[] = {kPluxPreferencePage, FTranslatedString::get(kPluginsFolder), title.text16(),
                            nullptr};
    if (manager->findPreference(path)) return true;
    auto* preference = new AlwaysOnTopPreference(title.text16(), &alwaysOnTopFlag);
    preference->setSettingsKey(kPreferenceSection, kAlwaysOnTopKey);
    // The lookup needed the full path, but adding takes the path of the folder that receives the
    // preference, so the title entry becomes the terminator.
    path[2] = nullptr;
    return manager->addPreference(preference, path);
}

// A root given at construction wins. Otherwise the studio is asked on each call, since it may not
// exist yet when the factory is made; the answer is null without a studio or device tree.
FNode* PLUXFXEditorFactory::lookupRoot() {
    if (root) return root;
    PStudio* studio = PStudio::instance();
    PDeviceTree* tree = studio ? studio->getDeviceTree() : nullptr;
    return tree ? tree->getRootNode() : nullptr;
}

bool PLUXFXEditorFactory::isFactoryOf(UWindow* window) {
    return PluxEditorWindows::deviceOfWindow(window) != nullptr;
}

bool PLUXFXEditorFactory::isDisposable(UWindow*, FObject*) {
    return true;
}

bool PLUXFXEditorFactory::storeWindowState(UWindow* window, FAttributes& state, FObject* context) {
    PluxCtrlEffect* device = PluxEditorWindows::deviceOfWindow(window);
    FNode* from = lookupRoot();
    // Nothing has been written to `state` at this point, so a window without a device leaves it
    // untouched.
    if (!device) return false;
    String path;
    device->getPath(path, from);
    state.setString(kPlugIdKey, path);
    state.setInt(kUserStateKey, window->isTypeOf("UPanel", true) ? PluxCtrlEffect::kStatePanel
                                                                 : PluxCtrlEffect::kStateDocument);
    state.setInt(kGenericEditorKey, device->getGenericEditorValue()->getValue());
    return UWindowFactory::storeWindowState(window, state, context);
}

UWindow* PLUXFXEditorFactory::openWindow(FAttributes& state, FObject*) {
    String id;
    if (const void* data = state.getBinaryData(kPlugNodeIdKey)) {
        // A stored string: its bytes, up to the first zero or the end.
        const uint32 size = state.getBinarySize(kPlugNodeIdKey);
        const auto* bytes = static_cast<const char8*>(data);
        // The length is bounded by the stored size, so data without a closing zero is not read
        // past its end. The eight bytes "ab", zero and five more give the id "ab".
        uint32 length = 0;
        while (length < size && bytes[length] != 0) ++length;
        id.assign(std::string(bytes, length).c_str());
    }
    if (id.isEmpty() && !state.getString(kPlugIdKey, id)) return nullptr;
    FNode* from = lookupRoot();
    if (id.isEmpty() || !from) return nullptr;
    id.toMultiByte();
    auto* device = static_cast<PluxCtrlEffect*>(PDeviceNode::cast(from->findNode(id.text8(), false)));
    // The cast above is unchecked; this type test has to pass before any member of
    // `PluxCtrlEffect` is used.
    if (!device || !device->isTypeOf("PluxCtrlEffect", true)) return nullptr;

    // Stays in force when the state has no such key. An open window then keeps its present form,
    // as the comparison below is skipped for it.
    int32 userState = PluxCtrlEffect::kStateSaved;
    state.getInt(kUserStateKey, userState);
    int32 generic = 0;
    // Set before a window is looked up or built, so a new window is made with the stored choice of
    // editor already in place.
    if (state.getInt(kGenericEditorKey, generic)) device->getGenericEditorValue()->setValue(generic);

    auto* window = UWindow::cast(device->getEditorWindow());
    if (window && window->getBaseViewContent() && userState != PluxCtrlEffect::kStateSaved) {
        UBaseView* content = window->getBaseViewContent();
        const int32 now =
            window->isTypeOf("UPanel", true) ? PluxCtrlEffect::kStatePanel : PluxCtrlEffect::kStateDocument;
        // A panel cannot turn into a document window in place, so its content is opened again in a
        // window of the other form. For a stored document state and a window that is a `UPanel`,
        // the two values differ and the view moves.
        if (now != userState) {
            // Holds the view across the change of windows; the matching release follows once
            // `openView` has returned.
            content->addRef();
            window = UWindow::openView(content, userState, false, false);
            content->release();
            device->setEditorWindow(window);
        }
    } else if (!window) {
        // Built but not shown: the window's own attributes place it before it appears.
        window = UWindow::cast(
            device->openEditorWindow(String(), PluxCtrlEffect::kEditorWindow, userState, false));
    }
    if (!window) return nullptr;
    if (window->isShowing()) {
        // The window's own attributes, marked restored, then shown.
        restoreWindowState(window, state);
        return window;
    }
    // The same for a window not open yet, whose stored place is the frame's. A window placed
    // before it has a native window would take that place for its client area, one title bar
    // lower than the frame was: the device moves the window there on its "Before Open" instead,
    // when the native window exists and the frame's place is kept.
    const bool collecting = window->isCollectingUpdates();
    window->collectUpdates(true);
    window->restoreAttributes(state);
    window->setStateFlags(UWindow::kStateRestored, true);
    window->collectUpdates(collecting);
    if (!collecting) window->redraw();
    UPoint frame;
    window->getPosition(frame);
    int32 savedX = -1, savedY = -1;
    // The device's saved position is only borrowed to carry the frame's place through `open`. The
    // earlier values go back right afterwards, so reopening a layout doesn't change what the
    // device had saved.
    device->getSavedWindowPosition(savedX, savedY);
    device->setSavedWindowPosition(frame.x, frame.y);
    window->open();
    device->setSavedWindowPosition(savedX, savedY);
    return window;
}
