/*
 * Gives loaded modules a skin of their own: requests arrive through the service, skin or colour
 * interface and end at a skin manager private to this component. Skin content has to be loaded or
 * added first, because views, dialogs and lookups draw on what that manager holds. createView is
 * the common path: the window and popup operations reach it through openWindow, and both plug-in
 * view operations wrap its result. Opened windows sit in a list shared by the closing notification
 * and the destructor, so that the destructor does not touch windows that have already gone.
 */
#include "sequencer/ui/skin/uiwizardservice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/uplugincontroller.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/uhostplugview.h"
#include "sequencer/win/plugview/uhostplugviewobsolete.h"

#include <algorithm>
#include <cstring>

namespace {

FUnknown* createWizardService() {
    auto* service = new UIWizardService;
    // The cast picks one interface branch. The class inherits FUnknown through several interfaces,
    // so a direct conversion to FUnknown* would be ambiguous.
    return static_cast<IUIWizardService*>(service);
}

// Registered by class id only: the component has no class name.
const MetaClass serviceClass0(nullptr, &createWizardService, &UIWizardService::kClassIds[0], nullptr);
const MetaClass serviceClass1(nullptr, &createWizardService, &UIWizardService::kClassIds[1], nullptr);
const MetaClass serviceClass2(nullptr, &createWizardService, &UIWizardService::kClassIds[2], nullptr);
const MetaClass serviceClass3(nullptr, &createWizardService, &UIWizardService::kClassIds[3], nullptr);

// Loader option "reset the default scheme" is off while a module's skin loads, and on again at
// the end of the scope.
class KeepDefaultScheme {
public:
    // Clears just this one bit, so other loader options pass through. The destructor sets the bit
    // instead of restoring a saved value, so these scopes are not meant to be nested: the end of
    // an inner one would turn the option on for the rest of the outer one.
    KeepDefaultScheme() { skinLoaderOptions &= ~kSkinResetScheme; }
    ~KeepDefaultScheme() { skinLoaderOptions |= kSkinResetScheme; }
    KeepDefaultScheme(const KeepDefaultScheme&) = delete;
    KeepDefaultScheme& operator=(const KeepDefaultScheme&) = delete;
};

// The private skin manager is the current one for the life of the scope.
class CurrentWizard {
public:
    // setCurrent hands back the manager it replaces. Keeping that value lets scopes nest: if
    // building one view leads into another component's build, each destructor puts back what its
    // own constructor found.
    explicit CurrentWizard(UIWizard* wizard) : previous(UIWizard::setCurrent(wizard)) {}
    ~CurrentWizard() { UIWizard::setCurrent(previous); }
    CurrentWizard(const CurrentWizard&) = delete;
    CurrentWizard& operator=(const CurrentWizard&) = delete;

private:
    UIWizard* previous;
};

bool sameId(const TUID& a, const TUID& b) {
    return std::memcmp(&a, &b, sizeof(TUID)) == 0;
}

} // namespace

UIWizardService::UIWizardService() : wizard(new UIWizard) {}

UIWizardService::~UIWizardService() {
    wizard->release();
    wizard = nullptr;
    // Each window leaves the list and loses its listener before close is called, so closing it
    // cannot call windowClosing on a component that is being destroyed. Taking windows from the
    // back keeps the loop valid while the list shrinks.
    while (!windows.empty()) {
        UWindow* window = windows.back();
        windows.pop_back();
        window->getWindowInterface()->removeListener(this);
        window->close();
    }
}

// Each interface is a separate base with its own address inside the object, so every branch casts
// to the exact interface asked for before storing the pointer. The reference is added before the
// pointer is handed out, and the caller must release it.
tresult UIWizardService::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    for (const TUID& id : kClassIds)
        if (sameId(iid, id)) {
            addRef();
            *obj = static_cast<IUIWizardService*>(this);
            return kResultOk;
        }
    if (sameId(iid, IUIWizardSkin::iid)) {
        addRef();
        *obj = static_cast<IUIWizardSkin*>(this);
        return kResultOk;
    }
    if (sameId(iid, IUIWizardColors::iid)) {
        addRef();
        *obj = static_cast<IUIWizardColors*>(this);
        return kResultOk;
    }
    // The program's object interface: the private skin manager.
    if (sameId(iid, FObject::iid)) {
        // The reference is counted on the skin manager, not on this component. A caller holding
        // this pointer therefore keeps the manager alive but not the service.
        wizard->addRef();
        *obj = static_cast<FObject*>(wizard);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

tresult UIWizardService::loadSkin(FUnknown* path) {
    CmObject* object = path ? castToCmObject(path) : nullptr;
    // The type test by name must come before the static_cast below, which does no checking of its
    // own. A null path and an object of another type are both answered with kInvalidArgument, and
    // the loaded skin stays untouched.
    if (!object || !object->isTypeOf("FNPath")) return kInvalidArgument;
    bool loaded = false;
    {
        KeepDefaultScheme keep;
        loaded = wizard->loadSkin(*static_cast<FNPath*>(object));
    }
    // The error is shown after the inner scope has ended, so the loader option is already on again
    // while the message is up.
    if (!loaded) wizard->showValidationError();
    return loaded ? kOk : kFailed;
}

tresult UIWizardService::loadSkinFromMemory(const void* data, int32 size) {
    bool loaded = false;
    {
        KeepDefaultScheme keep;
        loaded = wizard->loadSkinText(static_cast<const char8*>(data), size);
    }
    if (!loaded) wizard->showValidationError();
    return loaded ? kOk : kFailed;
}

tresult UIWizardService::loadSkinPackage(const void* data, int32 size) {
    if (!data || size <= 0) return kFailed;
    auto* stream = new FMemoryStream(const_cast<void*>(data), size);
    bool loaded = false;
    {
        KeepDefaultScheme keep;
        loaded = wizard->loadSkinPackage(stream);
    }
    // Drops the creation reference whether or not loading worked, so no path out of the function
    // leaves the stream behind.
    stream->release();
    if (!loaded) wizard->showValidationError();
    return loaded ? kOk : kFailed;
}

tresult UIWizardService::addDescription(const char8* text) {
    wizard->addDescription(text);
    return kOk;
}

tresult UIWizardService::runDialog(const char8* templateName, IPlugComponentController* controller) {
    auto* wrapped = new UPluginController(controller);
    bool confirmed = false;
    {
        // The dialog call takes no skin manager argument, so the private one has to be made
        // current around it. A dialog that is cancelled and one that cannot be shown both come
        // back as false and give kFailed.
        CurrentWizard current(wizard);
        confirmed = UStandardDialog::runDialog(templateName, wrapped, 0, nullptr);
    }
    wrapped->release();
    return confirmed ? kOk : kFailed;
}

tresult UIWizardService::createView(const char8* templateName, IPlugComponentController* controller,
                                    UView** view) {
    // The result is cleared before any check, so a caller that ignores the status finds null
    // instead of an old pointer.
    if (view) *view = nullptr;
    if (!templateName || !*templateName) return kFailed;
    auto* wrapped = new UPluginController(controller);
    UView* built = nullptr;
    {
        CurrentWizard current(wizard);
        built = wizard->createView(templateName, nullptr, wrapped->getController());
    }
    // The wrapper is needed by this function just for the build. Its creation reference is dropped
    // on success and failure alike, before the result is looked at.
    wrapped->release();
    if (!built) return kFailed;
    // Without a place to put the view nobody would own it, so it is released again. The call still
    // returns kOk, which tells the caller that the template can be built.
    if (view)
        *view = built;
    else
        built->release();
    return kOk;
}

tresult UIWizardService::openWindow(const char8* templateName, IPlugComponentController* controller,
                                    int32 type, IWindow** window, UWindow** opened) {
    if (window) *window = nullptr;
    if (opened) *opened = nullptr;
    UView* view = nullptr;
    if (createView(templateName, controller, &view) != kOk) return kFailed;
    // createView was given a place for the result, so kOk guarantees a view here. The template's
    // root must be a UBaseView because the cast below relies on it; a template with another root
    // view is refused and its view released.
    if (!view->isTypeOf("UBaseView")) {
        view->release();
        return kFailed;
    }
    const String name(templateName);
    view->setName(name.text16());
    UWindow* shown = UWindow::openView(static_cast<UBaseView*>(view), type, true, true, nullptr);
    // An open window holds the view; without one nobody needs it.
    if (!shown) {
        view->release();
        return kFailed;
    }
    // The list stores plain pointers and adds no reference. That holds because the component
    // listens to each window it stores and windowClosing removes the entry; a window added without
    // the listener would leave a dangling pointer for the destructor.
    windows.push_back(shown);
    shown->getWindowInterface()->addListener(this);
    if (window) *window = shown->getWindowInterface();
    if (opened) *opened = shown;
    return kOk;
}

tresult UIWizardService::openDocumentWindow(const char8* templateName, IPlugComponentController* controller,
                                            IWindow** window) {
    return openWindow(templateName, controller, UBaseView::kDocumentWindow, window);
}

tresult UIWizardService::openFloatingWindow(const char8* templateName, IPlugComponentController* controller,
                                            IWindow** window) {
    return openWindow(templateName, controller, UBaseView::kFloatingWindow, window);
}

tresult UIWizardService::openPopup(const char8* templateName, IPlugComponentController* controller,
                                   bool keepOpen, IWindow** window) {
    UWindow* opened = nullptr;
    const tresult result = openWindow(templateName, controller, UBaseView::kPopupWindow, window, &opened);
    if (result == kOk && keepOpen && opened && opened->isTypeOf("UPopupWindow"))
        static_cast<UPopupWindow*>(opened)->setPopupFlag(UPopupWindow::kCloseOnDeactivate, true);
    return result;
}

tresult UIWizardService::openPopupWithTime(const char8* templateName, IPlugComponentController* controller,
                                           int32 time, IWindow** window) {
    UWindow* opened = nullptr;
    const tresult result = openWindow(templateName, controller, UBaseView::kPopupWindow, window, &opened);
    // The window's type is tested before the cast, since openWindow returns a general UWindow. A
    // time of 0 or less sets no automatic closing, and the popup still opens with kOk.
    if (result == kOk && time > 0 && opened && opened->isTypeOf("UPopupWindow"))
        static_cast<UPopupWindow*>(opened)->setAutoClose(time);
    return result;
}

tresult UIWizardService::findBitmap(const char8* name, UBitmap** bitmap) {
    UBitmap* found = name ? wizard->findBitmap(name, 1) : nullptr;
    if (bitmap) *bitmap = found;
    return found ? kOk : kFailed;
}

tresult UIWizardService::createPlugView(const char8* templateName, IPlugComponentController* controller,
                                        FUnknown** out) {
    if (out) *out = nullptr;
    UView* view = nullptr;
    // A null or empty template name is refused inside createView, so no host is made for it.
    if (createView(templateName, controller, &view) != kOk || !view) return kFailed;
    // The host view holds the view; the caller gets the host view's reference.
    auto* host = new UHostPlugViewObsolete(view);
    view->release();
    if (out)
        *out = static_cast<IPluginEditorViewOld2*>(host);
    else
        host->release();
    return kOk;
}

tresult UIWizardService::createHostPlugView(const char8* templateName, IPlugComponentController* controller,
                                            FUnknown** out) {
    if (out) *out = nullptr;
    UView* view = nullptr;
    if (createView(templateName, controller, &view) != kOk || !view) return kFailed;
    auto* host = new UHostPlugView(view);
    view->release();
    // A template with size limits makes an editor the host may resize.
    const UIViewElement* found =
        templateName ? wizard->getDescription()->findTemplate(templateName) : nullptr;
    // The kind is checked before the cast, because the size limits exist on template elements. One
    // nonzero limit is enough: a minimum width of 200 with the other three at 0 makes the editor
    // resizable, while four zeros leave the host's own setting alone.
    if (found && found->getKind() == UIElement::kTemplate) {
        const auto& element = static_cast<const UITemplateElement&>(*found);
        if (element.getMinWidth() || element.getMinHeight() || element.getMaxWidth() ||
            element.getMaxHeight())
            host->setResizable(true);
    }
    if (out)
        *out = static_cast<IPluxPlugView*>(host);
    else
        host->release();
    return kOk;
}

tresult UIWizardService::applySkin(FUnknown* list) {
    IUIWizardSkinList* entries = nullptr;
    if (!list ||
        list->queryInterface(IUIWizardSkinList::iid, reinterpret_cast<void**>(&entries)) != kResultOk ||
        !entries)
        return kInvalidArgument;
    processActiveEntries(*entries, *wizard);
    // Balances the reference that queryInterface added. The entries fetched during the walk are
    // borrowed from the list, so the list has to stay held until the walk is over.
    entries->release();
    return kOk;
}

tresult UIWizardService::getSkinObject(FUnknown** out) {
    if (out) *out = nullptr;
    return kFailed;
}

tresult UIWizardService::releaseSkin() {
    return kFailed;
}

void UIWizardService::processActiveEntries(IUIWizardSkinList& list, UIWizard& wizard) {
    constexpr uint32 kColorGroupFlags = 0x1FF;
    UIDescription* description = wizard.getDescription();
    if (!description) return;
    const int32 count = list.countEntries();
    for (int32 i = 0; i < count; ++i) {
        IUIWizardSkinEntry* entry = list.getEntry(i);
        // A null entry or an inactive one is passed over and the walk goes on, so a gap in the
        // list does not cut off later entries.
        if (!entry || !entry->isActive()) continue;
        const uint32 typeFlags = entry->getTypeFlags();
        UIElement& resources = description->getResources();
        for (int32 r = 0; r < resources.countChildren(); ++r) {
            UIElement* child = resources.getChild(r);
            if (!child->isKindOf(UIElement::kBitmap)) continue;
            auto* bitmapElement = static_cast<UIBitmapElement*>(child);
            // All three values must share a bit. A group of 0x204 is masked to 0x004 and meets
            // type flags of 0x006, so the bitmap is applied; a group of 0x200 is masked to 0 and
            // meets no flags at all.
            if (!(static_cast<uint32>(bitmapElement->getGroup()) & kColorGroupFlags & typeFlags)) continue;
            if (UBitmap* bitmap = description->getBitmap(bitmapElement, 0))
                entry->applyBitmap(child->getName().text8(), bitmap);
        }
        UIElement& scheme = description->getScheme();
        for (int32 c = 0; c < scheme.countChildren(); ++c) {
            UIElement* child = scheme.getChild(c);
            // Colours are not filtered by type flags: an active entry receives each colour of the
            // scheme that resolves, even when its flags are 0 and it got no bitmap.
            if (child->getKind() != UIElement::kColor) continue;
            UColor colour;
            if (description->findColor(child->getName().text8(), colour))
                entry->applyColor(child->getName().text8(), colour.getARGB());
        }
    }
}

tresult UIWizardService::findColorEntry(const char8* name, uint32* argb, int32* index) {
    if (!name) return kFailed;
    UIElement& scheme = wizard->getDescription()->getScheme();
    for (int32 i = 0; i < scheme.countChildren(); ++i) {
        UIElement* child = scheme.getChild(i);
        if (child->getKind() != UIElement::kColor || std::strcmp(child->getName().text8(), name) != 0)
            continue;
        UColor colour;
        // A matching name whose colour does not resolve is skipped, not reported. Both outputs are
        // written after this point, so on kFailed they keep the caller's values.
        if (!wizard->getDescription()->findColor(name, colour)) continue;
        if (argb) *argb = colour.getARGB();
        if (index) *index = static_cast<UIColorElement*>(child)->getGroup();
        return kOk;
    }
    return kFailed;
}

// Asks the description directly instead of walking the scheme section, so it has no element to
// take a group from. On failure argb is left unwritten.
tresult UIWizardService::findColor(const char8* name, uint32* argb) {
    UColor colour;
    if (!name || !wizard->getDescription()->findColor(name, colour)) return kFailed;
    if (argb) *argb = colour.getARGB();
    return kOk;
}

void UIWizardService::windowClosing(IWindow* window) {
    // Matches by interface pointer, since that is what the notification carries. A window that is
    // not in the list is ignored.
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [window](UWindow* open) { return open->getWindowInterface() == window; });
    if (found != windows.end()) windows.erase(found);
}
