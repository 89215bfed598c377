/*
 * Fills the main window's place for the track view, paints framed containers and opens the
 * settings window. The track view has two triggers: a change of its bound value drops and remakes
 * the subview through rebuild, while a second value only changes the frame's height through
 * followGrowValue. The settings path runs from handleMessage through openDialog to
 * createDialogView, whose one reference then passes to the presenter or to openInWindow. The
 * presenter is shared by all openers; the other state belongs to the single view.
 */
#include "sequencer/app/live/skin/liveskinviews.h"

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/app/live/rlsettingscontroller.h"
#include "sequencer/app/live/skin/liveskin.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/panelcontent.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER_ABSTRACT(LiveTrackView, UControl, 0)
CMOBJECT_REGISTER_ABSTRACT(LiveSettingsOpener, UView, 0)
CMOBJECT_REGISTER_ABSTRACT(LiveFrameView, UView, 0)

namespace {

constexpr const char16* kSettingsTitle = u"Settings";

// One for the whole program, not one per opener. While it is set, openDialog neither looks for an
// open settings window nor makes one.
LiveSettingsOpener::Presenter presenter = nullptr;

// The window of the view: a floating window over the main window, left open.
void openInWindow(UView* view) {
    UDesktop* desktop = UDesktop::instance();
    UWindow* owner = desktop ? desktop->getMainWindow() : nullptr;
    UWindow* made =
        UWindow::openView(static_cast<UBaseView*>(view), UBaseView::kFloatingWindow, true, true, owner);
    // The reference from createDialogView is dropped here only when no window was made, so callers
    // must not use the view after this call.
    if (!made) view->release();
}

} // namespace

// ---- LiveTrackView ----

LiveTrackView::LiveTrackView(const URect& frame, UValue* value, IController* controller)
    : UControl(frame, nullptr, value, 0), controller(controller) {
    // The value may already be on when the view is built, with no change message to follow, so the
    // first track view is made here.
    rebuild();
}

// The grow value, its pixels and the shown editor start from their defaults in the copy. The
// destructor therefore releases only a reference that this very object took in setGrowValue.
LiveTrackView::LiveTrackView(const LiveTrackView& other) : UControl(other), controller(other.controller) {}

LiveTrackView::~LiveTrackView() {
    if (growValue) {
        // Leaving the dependents comes before the release, so the value cannot notify a view that
        // is being destroyed.
        growValue->removeDependent(this);
        growValue->release();
    }
}

void LiveTrackView::notify(CmObject* sender, int32 message) {
    // Messages of the grow value end here: they may change the height but leave the shown track
    // view in place.
    if (growValue && sender == growValue) {
        if (message == UValue::kChanged) followGrowValue();
        return;
    }
    UControl::notify(sender, message);
    if (sender == getValue() && message == UValue::kChanged) rebuild();
}

void LiveTrackView::setGrowValue(UValue* value, int32 pixels) {
    if (growValue) {
        growValue->removeDependent(this);
        growValue->release();
    }
    growValue = value;
    // Zero or negative pixels turn growing off, since followGrowValue asks for growBy above 0.
    growBy = pixels > 0 ? pixels : 0;
    if (growValue) {
        growValue->addRef();
        growValue->addDependent(this);
    }
    // The new value may already be off, so the height is settled now and not at its next change.
    followGrowValue();
}

void LiveTrackView::followGrowValue() {
    // Off means at or below the value's own minimum, so a value that runs from 0 to 1 is off at 0.
    const bool wanted = growValue && growBy > 0 && growValue->getValue() <= growValue->getMin();
    // Without this test each further message in the same state would move the bottom edge again.
    // With growBy 40 and a bottom of 500, switching off gives 540, a second off message changes
    // nothing, and switching on gives 500.
    if (wanted == grown) return;
    FRect frame = getFrameRect().rect;
    frame.bottom += wanted ? growBy : -growBy;
    // Set before setSize, so a notification that arrives during the resize already finds the new
    // state.
    grown = wanted;
    setSize(URect(frame), true);
}

void LiveTrackView::setValue(UValue* newValue) {
    UControl::setValue(newValue);
    // The newly bound value may differ from the old one without sending a change, so the track
    // view is remade at once.
    rebuild();
}

void LiveTrackView::rebuild() {
    removeAllSubViews();
    // The old view and its editor are let go before anything is tested, so each early return below
    // leaves the place empty and getShownEditor null.
    shownEditor = nullptr;
    UValue* value = getValue();
    if (!value || value->getValue() <= 0 || !controller) return;
    FController* editor = FController::fromInterface(controller->getObject("project"));
    IEditorHooks* editors = EditorHooks::get();
    if (!editor || !editors) return;
    const FRect& frame = getFrameRect().rect;
    // A subview's frame counts from its parent's corner: a view at 10, 20 to 810, 620 gives its
    // track view 0, 0 to 800, 600.
    UView* tracks = editors->createTrackView(editor, URect(FRect(0, 0, frame.getWidth(), frame.getHeight())));
    if (!tracks) return;
    tracks->setAttach(UView::kAttachAll);
    // A track view that was not taken in still belongs to this method and has to be released here.
    if (!addSubView(tracks)) {
        tracks->release();
        return;
    }
    shownEditor = editor;
}

// ---- LiveFrameView ----

LiveFrameView::LiveFrameView(const URect& frame, const char16* name, int32 elementType)
    : UView(frame, name), elementType(elementType) {}

bool LiveFrameView::drawSubViews(const URect& update) {
    // Without a scheme only the subviews are drawn. With one, the order is background, frame
    // lines, subviews, and the port's scope ends before the subviews draw.
    if (UScheme* scheme = getScheme()) {
        UDrawPort port(this);
        const URect client(FRect(0, 0, getClientWidth(), getClientHeight()));
        // The frame's lines go on the background, which nothing else paints.
        const bool workArea =
            elementType == UScheme::kWorkArea || elementType == UScheme::kWorkAreaScrollCorner;
        const UBrush* background =
            workArea ? getBackgroundBrush(this) : scheme->getBrush(UScheme::kDialogBack);
        if (background) {
            port.setBrush(*background);
            port.fillRect(client);
        }
        scheme->drawElement(port, client, elementType, nullptr);
    }
    return UView::drawSubViews(update);
}

// ---- LiveSettingsOpener ----

LiveSettingsOpener::LiveSettingsOpener(const URect& frame, IController* controller)
    : UView(frame, u"settingsOpener"), controller(controller) {
    hide();
}

void LiveSettingsOpener::setPresenter(Presenter replacement) {
    presenter = replacement;
}

int32 LiveSettingsOpener::handleMessage(FMessage* message) {
    // The query and the command pass through the same tests, so both agree on what is answered
    // here; only the command opens the dialog.
    const bool interpret = message && message->isMessage(GAction::kInterpretMessage);
    if (!message || (!interpret && !message->isMessage(GAction::kCanInterpretMessage)))
        return UView::handleMessage(message);
    auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute));
    if (!action || !(action->getCategory() == ConstString(GCommand::kProjectCategory)) ||
        !(action->getName() == ConstString(PLiveCommandTable::kSettings)))
        return UView::handleMessage(message);
    if (interpret) openDialog();
    return 1;
}

UView* LiveSettingsOpener::createDialogView() {
    // The creation context is the main window's controller (the settings take its project).
    FController* context = controller ? FController::fromInterface(controller) : nullptr;
    FUnknown* made = FComponentRegistry::instance().createInstance(
        static_cast<FObject*>(context), RLSettingsController::kComponentCategory,
        ConstString(RLSettingsController::kSettingsComponent));
    FController* settings = FController::fromInterface(made);
    // The component may exist and yet be no controller; its reference is then dropped through
    // made, the pointer that still leads to it.
    if (!settings) {
        if (made) made->release();
        return nullptr;
    }
    UView* view =
        UIWizard::instance()->createViewFromTemplate(LiveSkin::kSettingsDialog, settings->getController());
    if (!view) {
        settings->release();
        return nullptr;
    }
    // The window's content: the settings view inside a panel that holds the controller.
    UBaseView* content = panelAround(view, kSettingsTitle, settings->getController());
    // Keys typed in the settings never reach the key commands: a stroke that no control takes
    // must not start, stop or lock a take behind the window.
    content->setKeyCommandsOff(true);
    // Must come after panelAround: until the panel has the controller, this reference is what
    // keeps it alive for the view.
    settings->release();
    return content;
}

void LiveSettingsOpener::openDialog() {
    if (!presenter)
        if (UDesktop* desktop = UDesktop::instance())
            if (UWindow* open = desktop->findWindowByControllerClass("RLSettingsController")) {
                open->bringToFront();
                return;
            }
    UView* view = createDialogView();
    // Null when the component or template is missing; handleMessage still answers 1, because the
    // command was recognised.
    if (!view) return;
    if (presenter)
        presenter(view);
    else
        openInWindow(view);
}
