/*
 * Builds the popup window for one extended tip. openTipExView creates a controller from the tip,
 * lets a skin manager build the tip template against it and opens the resulting view. The
 * controller's constructor turns each non-empty text into a named value and a flag; the template
 * asks for the flags through checkCondition to choose its parts. A press on the link button
 * returns through notify, which passes the tip to the tooltip handler.
 */
#include "sequencer/ui/controls/utipexviewcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

#include <cstring>

CMOBJECT_REGISTER_ABSTRACT(UTipExViewController, UValueContainer, 0)

namespace {

// The built-in tip view: a title with an expansion box over the brief and the link button, or
// the title alone, or the brief and link alone.
constexpr const char8* kBuiltInDescription =
    "<Skin> <Templates> "
    "<template name=\"TipExTitleAndExpansion\"> <rowcol style=\"horizontal|equalsize\" spacing=\"4,0,4,0\"> "
    "<control class=\"ExpansionBox\" name=\"expand\" size=\"0,0,15,15\" boxStyle=\"transparent\" "
    "penCol=\"black\"/> <textview name=\"title\" size=\"0,0,10,20\" maxwidth=\"400\" style=\"auto-size\" "
    "just=\"left\"/> </rowcol> </template> "
    "<template name=\"TipExExtendedView\"> <rowcol style=\"vertical\" spacing=\"4,1,4,0\"> "
    "<variant condition=\"hasBrief\"> <textview name=\"brief\" size=\"0,0,200,20\" maxwidth=\"400\" "
    "style=\"auto-size\" just=\"left top\"/> </variant> <variant condition=\"hasLink\"> <button "
    "name=\"link\" "
    "title=\"More...\" size=\"0,0,100,scheme.buttonheight\" style=\"push\"/> </variant> </rowcol> "
    "</template> "
    "<template name=\"TipExView\" attach=\"all\" background=\"tooltipback\" sizelimit=\"1,1,10000,10000\"> "
    "<variant condition=\"hasTitle\"> <variant condition=\"hasBrief OR hasLink\"> <extensible "
    "name=\"expand\" "
    "attach=\"all\" style=\"bottom|resize|no-defsize\" base=\"TipExTitleAndExpansion\" "
    "extension=\"TipExExtendedView\"/> </variant> <variant condition=\"NOT hasBrief AND NOT hasLink\"> "
    "<rowcol style=\"horizontal\" spacing=\"3,2,3,2\" attach=\"all\"> <!-- Just for spacing --> "
    "<textview name=\"title\" size=\"0,0,0,0\" maxwidth=\"400\" style=\"auto-size\" just=\"center\"/> "
    "</rowcol> </variant> </variant> <variant condition=\"NOT hasTitle\"> <view name=\"TipExExtendedView\" "
    "attach=\"all\"/> </variant> </template> "
    "</Templates> </Skin>";

// Stays null as long as the global skin supplies the template.
UIWizard* privateWizard = nullptr;

// The skin manager that builds the tip view: the global one when its skin has the template,
// else the private one with the built-in description.
UIWizard* tipWizard() {
    // The global skin is asked on each call, so one that gains the template later is used even
    // after the private manager exists.
    UIWizard* global = UIWizard::instance();
    if (global && global->getDescription()->findTemplate(UTipExViewController::kTemplateName)) return global;
    if (!privateWizard) {
        // The description is added with the private manager current; the previous one is put back
        // so that callers notice no switch.
        UIWizard* previous = UIWizard::current();
        privateWizard = new UIWizard;
        UIWizard::setCurrent(privateWizard);
        privateWizard->addDescription(kBuiltInDescription);
        UIWizard::setCurrent(previous);
    }
    return privateWizard;
}

} // namespace

UTipExViewController::UTipExViewController(UView* view, UTipExItem* entry) : tip(entry) {
    // The reference keeps the entry valid while the popup is up, even if the table that owns it is
    // emptied.
    if (tip) tip->addRef();
    if (!tip) return;
    if (!tip->title.isEmpty()) {
        // Works on a copy, because the entry is shared and the key text depends on the view.
        String title(tip->title);
        String category;
        String command;
        GCommandManager* commands = GCommandManager::instance();
        // Every part must be present: the flag, a view, the command manager and a command on the
        // view. A title "Save" with the key text "Ctrl+S" then reads "Save Ctrl+S"; otherwise the
        // title stays plain.
        if ((tip->flags & UTipExItem::kShowsKeyCode) && view && commands &&
            view->getCommand(category, command)) {
            String keys;
            if (commands->getKeyText(category.text8(), command.text8(), keys) && !keys.isEmpty()) {
                title.append(u' ');
                title.append(keys);
            }
        }
        addStringValue(nullptr, kTitleTag, "title")->setString(title.text16());
        flags |= kHasTitle;
    }
    if (!tip->brief.isEmpty()) {
        addStringValue(nullptr, 0, "brief")->setString(tip->brief.text16());
        flags |= kHasBrief;
    }
    if (!tip->link.isEmpty()) {
        // This value alone is given the controller as its receiver, which is how a press reaches
        // notify.
        addBoolValue(this, kLinkTag, "link");
        flags |= kHasLink;
    }
    // A box makes sense with a title to show and something to unfold. Title and link give flags 1
    // + 4 = 5, and 5 & 6 is not zero, so the box is added and flags become 13; a title alone gives
    // 1 & 6 = 0 and no box.
    if ((flags & kHasTitle) && (flags & (kHasBrief | kHasLink))) {
        addBoolValue(nullptr, kExpandTag, "expand");
        flags |= kHasExpansionBox;
    }
}

UTipExViewController::~UTipExViewController() {
    if (tip) tip->release();
}

const char8* UTipExViewController::getBuiltInDescription() {
    return kBuiltInDescription;
}

// The masked bit converts to bool, so 4 for the link counts as true. Unknown names and null answer
// false, which leaves out the template part that depends on them.
bool UTipExViewController::checkCondition(const char8* name) {
    if (!name) return false;
    if (std::strcmp(name, "hasTitle") == 0) return flags & kHasTitle;
    if (std::strcmp(name, "hasBrief") == 0) return flags & kHasBrief;
    if (std::strcmp(name, "hasLink") == 0) return flags & kHasLink;
    if (std::strcmp(name, "hasExansionBox") == 0) return flags & kHasExpansionBox;
    return false;
}

void UTipExViewController::notify(CmObject* sender, int32 message) {
    UValueContainer::notify(sender, message);
    UValue* link = findValueByTag(kLinkTag);
    // The value is missing when the tip has no link. A value of 0 is the button going back up, so
    // one press opens the link once.
    if (!link || sender != link || link->getValue() == 0) return;
    if (UToolTipHandler* handler = UToolTipHandler::instance(true)) handler->openLink(tip);
}

UPopupWindow* openTipExView(UView* view, UTipExItem* tip) {
    if (!view || !tip) return nullptr;
    auto* controller = new UTipExViewController(view, tip);
    UIWizard* wizard = tipWizard();
    // The chosen manager is current just for the building; the previous one returns before the
    // window is opened.
    UIWizard* previous = UIWizard::setCurrent(wizard);
    UView* built =
        wizard->createView(UTipExViewController::kTemplateName, nullptr, controller->getController());
    UIWizard::setCurrent(previous);
    UPopupWindow* popup = nullptr;
    if (built && built->isTypeOf("UBaseView")) {
        auto* content = static_cast<UBaseView*>(built);
        // The style is added to those the template set, and keeps the popup from taking activation
        // from the window the user works in.
        content->setWindowStyle(content->getWindowStyle() | UWindow::kNoActivate);
        // The popup keeps the controller as long as the view lives.
        content->setController(controller->getController());
        // Once a window exists it has the content, so a window of the wrong type is closed as a
        // whole; the content is released directly when no window came back.
        UWindow* window = UWindow::openView(content, UBaseView::kPopupWindow, false, false, nullptr);
        if (window && window->isTypeOf("UPopupWindow"))
            popup = static_cast<UPopupWindow*>(window);
        else if (window)
            window->close();
        else
            content->release();
    } else if (built) {
        built->release();
    }
    // Drops the reference from the creation above, on success and failure alike. The popup is
    // returned without a position; the tooltip handler places and shows it.
    controller->release();
    return popup;
}
