/*
 * Builds the views of a skin's templates and runs dialogs made from them. buildTemplate makes or
 * refills a template's view and hands its children to buildChildren, which sends structural
 * elements to their own builders and view elements through buildView to makeKindView; these
 * recurse, so one walk of the element tree makes the view tree. Names are resolved on the way from
 * skin values, the controller and the preferences. The walk shares the wizard's variable stack,
 * conditions and template depth, and what a step pushes it must take off again. A view passes to
 * the parent that accepts it and is released when the parent refuses.
 */
#include "sequencer/ui/skin/uiviewbuilder.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/ui/controls/buttons/ubitmapcheckbox.h"
#include "sequencer/ui/controls/buttons/ubitmaptextswitch.h"
#include "sequencer/ui/controls/buttons/ublinkswitch.h"
#include "sequencer/ui/controls/buttons/ucrossbox.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/uiconswitch.h"
#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/controls/buttons/uswitch.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/controls/buttons/utransparentbutton.h"
#include "sequencer/ui/controls/displays/ubitmapdisplay.h"
#include "sequencer/ui/controls/displays/ubitmapscale.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/controls/knobs/uknobskin.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixvalue.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"
#include "sequencer/ui/controls/sliders/usliderskin.h"
#include "sequencer/ui/controls/ubitmapscrollbar.h"
#include "sequencer/ui/controls/uscrollbar.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/dialogs/ucustomprogressbar.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/images/uanimatedimage.h"
#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/ui/layout/ualignview.h"
#include "sequencer/ui/layout/ualternateview.h"
#include "sequencer/ui/layout/ucustomview.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/layout/uexchangeableview.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/layout/uextensibleview.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/layout/umultipane.h"
#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/layout/utexture.h"
#include "sequencer/ui/layout/utextureview.h"
#include "sequencer/ui/layout/uviewlistview.h"
#include "sequencer/ui/layout/uwindowcanvas.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/script/ugraphicsview.h"
#include "sequencer/ui/script/uieventcollection.h"
#include "sequencer/ui/script/uiscriptcontext.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/skin/uicontainerelements.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uilayoutelements.h"
#include "sequencer/ui/skin/uisettingselements.h"
#include "sequencer/ui/skin/uiskintext.h"
#include "sequencer/ui/skin/uitaglist.h"
#include "sequencer/ui/skin/uitextelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/skin/uskinvalueregistry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ucursorview.h"
#include "sequencer/ui/views/udependentcontentview.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/urackview.h"
#include "sequencer/ui/views/urationalvaluebox.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/uhelpcontrols.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/uapplication.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The one accessor, made on first use by instance(). It is kept as an FObject pointer because
// addSingleton receives the address of this variable, and the address of a derived class's pointer
// would not convert; instance() casts it back.
FObject* theAccessor = nullptr;

// The kinds built as plain views until their own classes come (docs/architecture.md lists
// them; each line goes when its class lands).
constexpr int32 kStandInKinds[] = {
    UIElement::kRangeSlider,
    UIElement::kUpDownBox,
    UIElement::kOptToggle,
    UIElement::kBitmapText,
    UIElement::kScrollDisplay,
    UIElement::kDragPad,
    UIElement::kKeyCommandMemo,
    UIElement::kPopupOverlayGadget,
    UIElement::kWindowComposerView,
    UIElement::kPathSelector,
    UIElement::kAnchor,
    UIElement::kTextEditor,
};

// A "switch" with the flag "scheme" asks the scheme for its switch control (kind 7).
constexpr uint32 kSchemeSwitchFlag = 0x10000;
constexpr int32 kSchemeSwitchKind = 7;
// A "radiogroup" over a list value lays its buttons out in a column (style bit 0) or a row.
constexpr uint32 kRadioColumnLayout = 512;
constexpr uint32 kRadioRowLayout = 256;

// How wide the bars of a "scrollview" are.
constexpr int32 kSkinScrollBarWidth = 16;
// How wide the bar of a skin's "matrix" is.
constexpr int32 kSkinMatrixScrollBarWidth = 16;

// The property children of an "image": each "bitmap" names a further frame; "animation-mode" is
// the direction of an animated image's film strip.
constexpr const char8* kImageBitmapProperty = "bitmap";
constexpr const char8* kImageAnimationModeProperty = "animation-mode";

// The property children of a "matrix" that name the grid's colours, with their entries.
struct MatrixColorProperty {
    // Compared with the property's name exactly, so "backcolor" would set nothing.
    const char8* name;
    // Goes as the index to setCellColor when the property's text resolves to a colour, else to
    // setCellColorByName.
    int32 index;
};
// The order of the rows has no meaning: a property is compared with every row, and as the names
// differ it sets at most one colour. A further colour needs only a row here.
constexpr MatrixColorProperty kMatrixColorProperties[] = {
    {"backColor", UMatrixDef::kBackColor},
    {"foreColor", UMatrixDef::kForeColor},
    {"selectColor", UMatrixDef::kSelectColor},
    {"selectTextColor", UMatrixDef::kSelectTextColor},
    {"sortedTextColor", UMatrixDef::kSortedTextColor},
    {"lineColor1", UMatrixDef::kLineColor},
    {"lineColor2", UMatrixDef::kLineColor2},
    {"focusColor", UMatrixDef::kFocusColor},
    {"stripedRowColor", UMatrixDef::kStripedRowColor},
};

// The controller's value of that name, else its named object; no reference added.
FUnknown* controllerObject(IController* controller, const char8* name) {
    // A value hides a named object of the same name. Either result is borrowed from the
    // controller, so code that hands it on must add a reference first, as getValue does.
    if (UValue* value = controller->findValue(name)) return value;
    return controller->getObject(name);
}

// The value an object stands for, when it is one; no reference added.
UValue* asValue(FUnknown* unknown) {
    FObject* object = nullptr;
    // A successful query adds a reference, which is given back at once below. The returned pointer
    // therefore lasts only as long as the caller's own hold on unknown; buildView, for instance,
    // keeps its HeldReference alive while makeKindView works with the value.
    if (!unknown || unknown->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) != kResultOk)
        return nullptr;
    // The object is held by the one who handed out unknown.
    object->release();
    // The cast is allowed only after the type test. An object of another class gives null, so a
    // view whose name stands for such an object is built without a value.
    return object->isTypeOf("UValue") ? static_cast<UValue*>(object) : nullptr;
}

// Holds a reference until the end of the scope.
class HeldReference {
public:
    // Takes over a reference the caller already owns and adds none. getValue returns such a
    // reference; a merely borrowed pointer wrapped here would be released once too often. Null is
    // allowed and makes the holder do nothing.
    explicit HeldReference(FUnknown* held) : held(held) {}
    ~HeldReference() {
        if (held) held->release();
    }
    // Two holders of the same reference would each release it, so copying is ruled out.
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;
    FUnknown* get() const { return held; }

private:
    FUnknown* held;
};

// The element's name while the view is built: its variables substituted, the element's own text
// put back at the end of the scope.
class SubstitutedName {
public:
    // The original text is copied in the initializer list, before setName can change the element.
    // Controllers and view factories receive the element itself and read the name from it, which
    // is why the substituted text has to be put into the element and not only passed beside it.
    SubstitutedName(UIWizard& wizard, UIElement& element) : element(element), original(element.getName()) {
        const std::string text = original.text8();
        const std::string substituted = wizard.substituteVariables(text.c_str(), false);
        if (substituted != text) element.setName(substituted.c_str());
    }
    // Runs on every way out of the scope, also when a controller's view is returned early. The
    // element stays in the description and can be built again, for instance in the next pass of a
    // "for" with another counter value; a substituted name left in it would freeze the first
    // value.
    ~SubstitutedName() { element.setName(original.text16()); }
    SubstitutedName(const SubstitutedName&) = delete;
    SubstitutedName& operator=(const SubstitutedName&) = delete;

private:
    UIElement& element;
    const String original;
};

// One nesting level of template builds; entered only below the bound.
class TemplateNesting {
public:
    // The bound is tested against the depth before it is raised: at kMaxTemplateDepth - 1 the
    // level is entered and the depth becomes kMaxTemplateDepth, and the next level is refused. The
    // depth is the wizard's own counter, held by reference, so all nested builds count together.
    explicit TemplateNesting(int32& depth) : depth(depth), entered(depth < UIWizard::kMaxTemplateDepth) {
        if (entered) ++depth;
    }
    ~TemplateNesting() {
        // A refused level never raised the counter; lowering it here would let later builds nest
        // deeper than the bound.
        if (entered) --depth;
    }
    TemplateNesting(const TemplateNesting&) = delete;
    TemplateNesting& operator=(const TemplateNesting&) = delete;
    // Must be asked after construction: a refused level does not stop the build by itself.
    bool isEntered() const { return entered; }

private:
    int32& depth;
    bool entered;
};

// The number of passes of a loop from first to last. A step of 0 counts as 1 and a negative step
// by its size: the direction comes from the range, and the loop must end.
int32 loopPasses(int32 first, int32 last, int32 step) {
    // Worked out in 64 bits because the size of INT32_MIN does not fit into 32 bits.
    const int64 size = step == 0 ? 1 : std::llabs(static_cast<int64>(step));
    // Both ends count, so a range from 3 to 7 spans 5, as does one from 7 to 3; with a step of 1
    // or -1 that makes five passes. The subtraction is widened first because the distance between
    // far ends can exceed 32 bits.
    const int64 span = std::llabs(static_cast<int64>(last) - first) + 1;
    return static_cast<int32>(span / size);
}

// The template of that name built as a "view" builds it (with the element's "data" child
// controller) and unwrapped; null without such a template.
UView* builtNamedTemplate(UIWizard& wizard, const std::string& name, const UIViewElement& element,
                          IController* controller) {
    // An empty name is not looked up at all. The kind is tested next, before the cast to a
    // template element, since findTemplate hands out the general view element type.
    UIViewElement* found = name.empty() ? nullptr : wizard.getDescription()->findTemplate(name.c_str());
    if (!found || found->getKind() != UIElement::kTemplate) return nullptr;
    IController* data = nullptr;
    if (!element.getData().isEmpty())
        data = UIWizard::findChildController(controller, element.getData().text8());
    UView* built =
        wizard.buildTemplate(static_cast<UITemplateElement&>(*found), data ? data : controller, nullptr);
    // The child controller came with a reference of its own, given back only after the build,
    // which may still bind views to it.
    if (data) data->release();
    // buildTemplate also gives null when templates nest too deeply, and unwrapSingleChild is then
    // left out.
    return built ? UIWizard::unwrapSingleChild(built) : nullptr;
}

// The column list of a "matrix" element's first "columns" child: its style gives the list
// flags, each "column" adds a column whose "disable" words are the add flags, and "autosave"
// names the stored arrangement, applied at once. Null without a "columns" child.
UColumnList* matrixColumnsOf(UIWizard& wizard, const UIViewElement& element) {
    const UIColumnsElement* columns = nullptr;
    // Stops at the first match; a second "columns" child has no effect.
    for (int32 i = 0; i < element.countChildren() && !columns; ++i)
        if (element.getChild(i)->getKind() == UIElement::kColumns)
            columns = static_cast<const UIColumnsElement*>(element.getChild(i));
    if (!columns) return nullptr;
    // Returned with the reference it was created with; makeKindView hands it straight to the
    // matrix view.
    auto* list = new UColumnList(columns->getStyle());
    for (int32 i = 0; i < columns->countChildren(); ++i) {
        const UIElement* child = columns->getChild(i);
        if (child->getKind() != UIElement::kColumn) continue;
        const auto& column = static_cast<const UIColumnElement&>(*child);
        UColumn* added = list->addColumn(column.getWidth(),
                                         column.getTitle().isEmpty() ? nullptr : column.getTitle().text16(),
                                         column.getMinWidth(), column.getDisabled(),
                                         column.getTip().isEmpty() ? nullptr : column.getTip().text16());
        // A bitmap column's data names the bitmap its cells show.
        if (added && (column.getStyle() & 0xFF & UIColumnElement::kBitmapCell) &&
            !column.getData().isEmpty()) {
            // The bitmap's name may hold variables, which have their right values only now, while
            // the matrix is built.
            const std::string bitmap = wizard.substituteVariables(column.getData().text8(), false);
            added->setCellBitmap(wizard.findBitmap(bitmap.c_str()));
        }
    }
    const std::string setup = columns->getAutosave().text8();
    // Comes after the last addColumn: the name applies the stored arrangement at once, and that
    // can only arrange columns already in the list.
    if (!setup.empty()) list->setSetupName(setup.c_str());
    return list;
}

// A view of the text family: "text" a display, "edit" an edit field, "valuebox" a value box,
// "optmenu" an option menu (with its "popup-size"), each with the style, the value, the title as its caption
// and the display width ("displaywidth"; unset stays -1 only for "text"). Then "titlecolor", "just", "offset"
// and "units". A view without a title takes the skin's "no-title": the builder names it after the element so
// that it can be found, and that name is no caption.
UView* makeTextKind(UIWizard& wizard, UITextElement& element, UValue* value, const URect& frame) {
    const int32 kind = element.getKind();
    int32 displayWidth = element.getDisplayWidth();
    // Only a "text" passes the -1 for "no width" on to its view. An "edit" without "displaywidth"
    // gets 0, while a width of 5 reaches all kinds as 5.
    if (displayWidth < 0 && kind != UIElement::kText) displayWidth = 0;
    const String title(
        element.getTitle().isEmpty()
            ? ""
            : wizard.substituteVariables(element.getTitle().text8(), element.isTitleTranslatable()));
    auto style = static_cast<uint32>(element.getStyle());
    if (title.isEmpty()) style |= UTextDisplay::kNoTitle;
    // Points into title, which therefore has to live until the view has been constructed.
    const char16* caption = title.isEmpty() ? nullptr : title.text16();
    UTextDisplay* made = nullptr;
    // The default branch is the option menu, and it casts the element to UIOptMenuElement.
    // makeKindView sends just the four kinds "text", "edit", "valuebox" and "optmenu" here; a
    // further kind needs a branch of its own, or it would be cast to the wrong class.
    switch (kind) {
    case UIElement::kText:
        made = new UTextDisplay(frame, style, value, caption, displayWidth);
        break;
    case UIElement::kEdit:
        made = new UTextEdit(frame, style, value, caption, displayWidth);
        break;
    case UIElement::kValueBox:
        made = new UValueBox(frame, style, value, caption, displayWidth);
        break;
    default: {
        auto* menu = new UValueOptionMenu(frame, style, value, caption, 0);
        menu->setTextWidth(displayWidth);
        const FRect& popup = static_cast<UIOptMenuElement&>(element).getPopupRect();
        // The rectangle is empty when the skin gives no usable "popup-size"; the menu then keeps
        // its own popup size.
        if (!popup.isEmpty()) menu->setPopupSize(URect(popup));
        made = menu;
        break;
    }
    }
    UColor colour;
    // A text that does not resolve to a colour leaves the view's own text colour in place.
    if (!element.getTitleColor().empty() && wizard.resolveColor(element.getTitleColor().c_str(), colour))
        made->setTextColor(colour);
    // 0 means that nothing was asked for and leaves the view's own alignment. An option menu's
    // elements default to 1, so for them the alignment is set even without "just".
    if (element.getJustification()) made->setAlignment(static_cast<uint8>(element.getJustification()));
    const FPoint& offset = element.getOffset();
    if (offset.x || offset.y) made->setTextOffset(UPoint(offset.x, offset.y));
    if (!element.getUnits().empty()) {
        const std::string units = wizard.substituteVariables(element.getUnits().c_str(), true);
        made->setUnit(translateSkinText(units.c_str()));
    }
    return made;
}

// The plain view without any view of its own: the element's size and title.
UView* plainView(const UIViewElement& element) {
    return new UView(URect(element.getSizeRect()), element.getTitle().text16());
}

// The active scheme's control of the kind (kTextButton, kCheckBox, kRadioButton), else the
// default scheme's; a plain view with the title when neither makes one.
UView* schemeControlOf(int32 kind, const URect& frame, const String& title, UValue* value) {
    // The scheme may decline by returning null, and the code then goes on to the controls below.
    // Style 0 is passed because the callers set what they need on the finished control.
    if (UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme()))
        if (UView* made = scheme->createControl(kind, frame, 0, value, title.text16())) return made;
    if (kind == UScheme::kTextButton) return new UTextButton(frame, value, title.text16(), 0);
    if (kind == UScheme::kCheckBox) return new UCustomCheckBox(frame, value, title.text16());
    // Reached by kRadioButton without a scheme control: the title stays, but this view is not
    // bound to the value.
    return new UView(frame, title.text16());
}

// A scroll bar's film strip: a bitmap with a frame for each of its parts.
UFilmStrip* scrollBarStripOf(UBitmap* bitmap) {
    // The type is tested before the cast, because the names in a skin can lead to any sort of
    // bitmap.
    if (!bitmap || !bitmap->isTypeOf("UFilmStrip", true)) return nullptr;
    auto* strip = static_cast<UFilmStrip*>(bitmap);
    // A strip with too few frames counts as none, so the caller tries the next bitmap and in the
    // end the scheme's bar, rather than a bar whose parts have no picture.
    return strip->getFrameCount() >= UBitmapScrollBar::kMinFrames ? strip : nullptr;
}

} // namespace

// After the singletons have been destroyed no new accessor is made, so the result can be null at
// shutdown; getValue tests for it.
GPreferenceValueAccessor* GPreferenceValueAccessor::instance() {
    if (!theAccessor && !singletonsDestroyed()) {
        theAccessor = new GPreferenceValueAccessor;
        addSingleton(&theAccessor);
    }
    return static_cast<GPreferenceValueAccessor*>(theAccessor);
}

// Finds the value behind a preference name: the text is split at each ':', the first piece is
// dropped, the others are translated one by one and the resulting path is looked up in the
// preference manager. Gives null for a name without the prefix, for an unknown path and for a
// preference that holds no value. The result is borrowed. The path is built in member buffers, so
// each call overwrites the one before.
UValue* GPreferenceValueAccessor::resolve(const char8* name) {
    if (!name || std::strncmp(name, kPrefix, std::strlen(kPrefix)) != 0) return nullptr;
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return nullptr;
    std::vector<std::string> english = UIWizard::splitPieces(name, ':');
    // The first piece is the text before the first ':', which belongs to the prefix and names no
    // folder.
    english.erase(english.begin());
    // The path buffer holds kMaxPathNames names: a longer name refers to nothing.
    if (english.empty() || english.size() > static_cast<size_t>(kMaxPathNames)) return nullptr;
    FTranslator* translator = FTranslator::instance();
    size_t count = 0;
    for (const std::string& folder : english) {
        String text;
        // A piece that does not convert from UTF-8 is taken over by assign instead, so that it
        // still gives a name to look up.
        if (!text.fromUTF8(folder.c_str())) text.assign(folder.c_str());
        const char16* shown = translator ? translator->translate(text.text16()) : nullptr;
        // The text is copied into the member first because path keeps only a pointer to it; a
        // pointer to the local String would dangle in the next round. Without a translation the
        // English piece stands.
        names[count].assign(shown ? shown : text.text16());
        path[count] = names[count].text16();
        ++count;
    }
    // Null ends the path. Two pieces fill entries 0 and 1 and put the null at 2; with
    // kMaxPathNames pieces it lands at index kMaxPathNames, so path needs one entry more than
    // there are names.
    path[count] = nullptr;
    GPreference* found = manager->findPreference(path);
    if (!found || !found->isTypeOf("GPreferenceValue")) return nullptr;
    return static_cast<GPreferenceValue*>(found)->getValue();
}

// Finds the object a skin name stands for. The order decides which wins: the skin's own values,
// then a path through child controllers, then the controller itself, then the preferences.
// Whatever is found comes back with a reference added, which the caller must release, usually
// through a HeldReference. Null for an empty or unknown name.
FUnknown* UIWizard::getValue(const char8* name, IController* controller) {
    if (!name || !*name) return nullptr;
    const std::string substituted = substituteVariables(name, false);
    FUnknown* found = nullptr;
    // The skin's own values first: the controller's local ones, then those of no controller.
    if (const SkinValueRegistry* registry = SkinValueRegistry::instance()) {
        UValue* defined = registry->findValue(substituted.c_str(), controller);
        // Asked only with a controller; without one the first lookup was already the one for
        // values of no controller.
        if (!defined && controller) defined = registry->findValue(substituted.c_str(), nullptr);
        if (defined) {
            defined->addRef();
            return static_cast<FObject*>(defined);
        }
    }
    // A name with slashes walks down the child controllers: "a/b/gain" goes to the child "a", to
    // its child "b", and asks that one for "gain". If the walk fails, the whole text is still
    // tried as a plain name below.
    if (controller && substituted.find('/') != std::string::npos) {
        const std::vector<std::string> pieces = UIWizard::splitPieces(substituted.c_str(), '/');
        IController* reached = controller;
        // The starting controller gets a reference too, so that the loop can release every
        // controller it leaves in the same way, whether it came from the caller or from
        // findChildController.
        reached->addRef();
        // Stops before the last piece, which names the value and not a controller.
        for (size_t i = 0; reached && i + 1 < pieces.size(); ++i) {
            IController* child = UIWizard::findChildController(reached, pieces[i].c_str());
            reached->release();
            reached = child;
        }
        if (reached) {
            found = controllerObject(reached, pieces.back().c_str());
            // Added before the controller is released: that may be the last reference to the
            // controller, and the object found could go with it.
            if (found) found->addRef();
            reached->release();
        }
        if (found) return found;
    }
    // The controller, then the preferences.
    if (controller) found = controllerObject(controller, substituted.c_str());
    if (!found)
        if (GPreferenceValueAccessor* accessor = GPreferenceValueAccessor::instance())
            found = accessor->resolve(substituted.c_str());
    if (found) found->addRef();
    return found;
}

// Answers false when the text is no colour, which callers use to try another reading of the same
// text, such as a colour value of the controller or a colour looked up by name later.
bool UIWizard::resolveColor(const char8* name, UColor& out) {
    if (!name) return false;
    return parseColorText(substituteVariables(name, false), out);
}

// Takes over the caller's reference to view and returns one to the result, which is the same view
// or its only child. Only a UBaseView marked kStrippable with exactly one subview is removed; with
// none or two it stays. The name, the limits and the controller set on the container are not
// carried over to the child.
UView* UIWizard::unwrapSingleChild(UView* view) {
    if (!view || !view->isTypeOf("UBaseView")) return view;
    auto* base = static_cast<UBaseView*>(view);
    if (!(base->getViewFlags() & UBaseView::kStrippable) || base->countSubViews() != 1) return view;
    // The subview's reference passes from the container to the caller.
    UView* child = base->getSubViewAt(0);
    base->removeSubView(child);
    base->release();
    return child;
}

// Builds the template, puts it into a modal dialog with a margin and runs it. False means that the
// template gave no view and no dialog was shown; true says only that the dialog ran, not how it
// was closed. A negative margin asks the scheme for it, and a null title falls back to the
// template.
bool UIWizard::runDialog(const char8* templateName, IController* controller, uint32 windowFlags,
                         const char16* title, int32 margin) {
    // Set before createView so that the content is already made from the dialog scheme's controls.
    // It stays in force to the end of the method, and so also for the margin taken from the scheme
    // and while the dialog runs.
    SchemeOverrideScope dialogScheme(UScheme::getDialogScheme());
    UView* view = createView(templateName, nullptr, controller);
    if (!view) return false;
    // A window's name is the title it shows, and the template's view has the template's name:
    // the title is the caller's, else the template's "title", else that name. The dialog is
    // named by its title, which naming it by the template would replace.
    String shownTitle(title ? String(title) : view->getName());
    if (!title)
        if (const UIViewElement* found = getDescription()->findTemplate(templateName))
            if (!found->getTitle().isEmpty()) shownTitle = found->getTitle();
    auto* dialog = new UModalDialog(URect(FRect(0, 0, 100, 100)), windowFlags, shownTitle.text16());
    if (margin < 0) {
        UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
        margin = scheme ? scheme->getMetric(0) : 0;
    }
    // The margin goes on every side: the content moves in by it, the dialog grows by it beyond.
    FRect placed = view->getFrameRect().rect;
    // With a margin of 10, content at 0, 0, 200, 100 moves to 10, 10, 210, 110; its size does not
    // change.
    placed.moveTo(FPoint(margin, margin));
    view->setSize(URect(placed), false);
    // A parent that accepts a view takes over its reference. When it refuses, the reference is
    // still ours and has to be released; the same rule holds for every addSubView and
    // insertSubView in the builder.
    if (!dialog->addSubView(view)) view->release();
    dialog->sizeToContent(margin, margin);
    const FRect& size = dialog->getFrameRect().rect;
    // The limits hold the smallest width and height as left and top and the largest as right and
    // bottom. The dialog can so grow without bound but never shrink below the size that fits its
    // content, which is why this comes after sizeToContent.
    dialog->setSizeLimits(URect(FRect(size.getWidth(), size.getHeight(), INT32_MAX, INT32_MAX)));
    if (controller) dialog->setController(controller);
    dialog->run();
    dialog->release();
    return true;
}

// Builds a template into the given view, which is emptied first, or into a new UBaseView whose
// reference goes to the caller. The order matters: children come before the sizing that measures
// them, the wallpaper after it, and the controller is told last. When templates nest too deeply
// the result is null, and a view passed in has not been touched yet.
UView* UIWizard::buildTemplate(UITemplateElement& element, IController* controller, UView* view) {
    TemplateNesting nesting(templateDepth);
    if (!nesting.isEntered()) return nullptr;
    const FRect size = element.getSizeRect();
    UBaseView* base = nullptr;
    if (view) {
        view->removeAllSubViews();
        if (!element.getTitle().isEmpty()) view->setName(element.getTitle().text16());
        view->setSize(URect(size), false);
    } else {
        base = new UBaseView(URect(size), 0, element.getTitle().text16());
        base->setName(element.getName().text16());
        // The template's view style: focus controller, single child, always resized to content.
        const uint32 viewStyle = element.getViewStyle();
        if (viewStyle & 1) base->setViewFlags(UBaseView::kFocusController, true);
        // This mark is what lets unwrapSingleChild drop the container later.
        if (viewStyle & 2) base->setViewFlags(UBaseView::kStrippable, true);
        if (viewStyle & 4) base->setViewFlags(UBaseView::kAlwaysResizeToContent, true);
        view = base;
    }
    // "data" names the child controller the template binds to.
    IController* data = nullptr;
    if (!element.getData().isEmpty())
        data = UIWizard::findChildController(controller, element.getData().text8());
    // From here on the children, the wallpaper and the final callback all work with the child
    // controller. If the name leads to none, the caller's controller stays.
    if (data) controller = data;
    if (auto* target = view->isTypeOf("UBaseView") ? static_cast<UBaseView*>(view) : nullptr) {
        target->setWindowStyle(element.getWindowStyle());
        if (element.getMinWidth() || element.getMinHeight() || element.getMaxWidth() ||
            element.getMaxHeight())
            target->setSizeLimits(URect(FRect(element.getMinWidth(), element.getMinHeight(),
                                              element.getMaxWidth(), element.getMaxHeight())));
    }
    UScheme* scheme = findScheme(element.getScheme().text8());
    // Has to span the building of the children: default sizes and scheme controls ask for the
    // active scheme at the moment each view is made.
    SchemeOverrideScope schemeScope(scheme);
    if (scheme && view->isTypeOf("UBaseView")) static_cast<UBaseView*>(view)->setSchemeReference(scheme);

    // A background bitmap is shown behind the content, which is built into its image view.
    UView* content = view;
    UBitmap* background = nullptr;
    const std::string backgroundName = element.getBackground().text8();
    if (!backgroundName.empty()) {
        UIBitmapElement* bitmapElement = getDescription()->findBitmapElement(backgroundName.c_str());
        background = bitmapElement ? getDescription()->getBitmap(bitmapElement, 0) : nullptr;
        if (background) {
            // The image view starts at the bitmap's own size, at the client's top left corner.
            const FRect imageSize(0, 0, background->getWidth(), background->getHeight());
            UImage* image = UImage::create(URect(imageSize), background,
                                           static_cast<int32>(element.getBackgroundStyle()), URect());
            if (image) {
                if (element.getBackgroundStyle()) image->setAttach(UView::kAttachAll);
                // Index 0 puts the image behind whatever the view already holds. If the view
                // refuses it, content still points at the view and the children go straight into
                // it.
                if (!view->insertSubView(0, image)) {
                    image->release();
                } else {
                    content = image;
                }
            }
            const FRect& client = view->getClientRect().rect;
            FRect fitted = view->getFrameRect().rect;
            // The client area is to match the bitmap, so the border, the difference between frame
            // and client, is added on. A bitmap 400 wide in a view with a frame of 104 and a
            // client of 100 gives a frame of 404.
            fitted.right = fitted.left + imageSize.getWidth() + (fitted.getWidth() - client.getWidth());
            fitted.bottom = fitted.top + imageSize.getHeight() + (fitted.getHeight() - client.getHeight());
            view->setSize(URect(fitted), false);
        } else {
            UColor colour;
            // A background name that leads to no bitmap is read as a colour. If it is none either,
            // the background stays as it was.
            if (resolveColor(backgroundName.c_str(), colour) && view->isTypeOf("UBaseView"))
                static_cast<UBaseView*>(view)->setBackground(UBrush(colour));
        }
    }
    buildChildren(content, element, controller);
    // With a background style the image view is fitted to what was built into it, before the outer
    // view is measured below; without a style it keeps the bitmap's size.
    if (content != view && element.getBackgroundStyle()) content->sizeToContent(0, 0);
    if (size.isEmpty()) {
        if (!background || element.getBackgroundStyle()) view->sizeToContent(0, 0);
        // A background bitmap gives the template exactly its size.
        if (background) {
            FRect exact = view->getFrameRect().rect;
            exact.right = exact.left + background->getWidth();
            exact.bottom = exact.top + background->getHeight();
            view->setSize(URect(exact), false);
        }
    }
    // The wallpaper template lies behind everything, over the whole client area.
    const std::string wallpaperName = element.getWallpaper().text8();
    // Built only now because it takes the final client size, and inserted at 0 after the children
    // so that it lies behind them. The nested call counts as a template level, so a template that
    // names itself as its wallpaper ends at the depth bound, where the result is null.
    if (UIViewElement* found =
            wallpaperName.empty() ? nullptr : getDescription()->findTemplate(wallpaperName.c_str()))
        if (found->getKind() == UIElement::kTemplate)
            if (UView* wallpaper =
                    buildTemplate(static_cast<UITemplateElement&>(*found), controller, nullptr)) {
                const FRect& client = view->getClientRect().rect;
                wallpaper->setSize(URect(FRect(0, 0, client.getWidth(), client.getHeight())), false);
                wallpaper->setAttach(UView::kAttachAll);
                if (!view->insertSubView(0, wallpaper)) wallpaper->release();
            }
    if (element.getAttach()) view->setAttach(element.getAttach());
    // Only a view made here gets the controller; one passed in keeps whatever it has.
    if (base && controller) base->setController(controller);
    if (scheme && view->isTypeOf("UBaseView")) static_cast<UBaseView*>(view)->setSchemeReference(scheme);
    // Told last, when the view has its children, size and scheme. This comes before data is
    // released, since controller may be that very child controller.
    if (controller) controller->onViewBuilt(view, &element);
    if (data) data->release();
    return view;
}

// Builds the children of an element in document order. Structural kinds make no view for
// themselves, so their children land in the same parent; view kinds become the parent of their own
// children. A null parent builds nothing.
void UIWizard::buildChildren(UView* parent, UIElement& element, IController* controller) {
    if (!parent) return;
    for (int32 i = 0; i < element.countChildren(); ++i) {
        UIElement& child = *element.getChild(i);
        const int32 kind = child.getKind();
        if (child.isKindOf(UIElement::kFrame)) {
            buildRowColumn(parent, child, controller);
        } else if (kind == UIElement::kSeparated) {
            buildSeparated(parent, child, controller);
        } else if (kind == UIElement::kScrollView) {
            buildScrollView(parent, child, controller);
        } else if (kind == UIElement::kVariant) {
            const std::string condition = child.getName().text8();
            // An empty condition counts as true. The children are added directly to the parent, so
            // a "variant" leaves no trace in the view tree.
            if (condition.empty() || evaluateCondition(condition.c_str(), controller))
                buildChildren(parent, child, controller);
        } else if (kind == UIElement::kValueDefine) {
            // The value is entered when the walk reaches it, under the current controller, and
            // getValue asks for values under that controller first. Names are bound while views
            // are built, so the definition must stand before the elements that use it.
            const std::string name = substituteVariables(child.getName().text8(), false);
            if (SkinValueRegistry* registry = SkinValueRegistry::instance())
                registry->define(static_cast<UIValueDefineElement&>(child), name.c_str(), controller);
        } else if (kind == UIElement::kController) {
            const std::string name = substituteVariables(child.getName().text8(), false);
            // Without a child controller of that name the children are left out altogether; they
            // are not bound to the outer controller instead.
            if (IController* sub = UIWizard::findChildController(controller, name.c_str())) {
                buildChildren(parent, child, sub);
                sub->release();
            }
        } else if (kind == UIElement::kFor) {
            buildLoop(parent, child, controller);
        } else if (kind == UIElement::kSet) {
            // "a|b" sets the two conditions a and b. They hold only while this element's children
            // are built, and elements after it no longer see them.
            const std::vector<std::string> names = UIWizard::splitPieces(child.getName().text8(), '|');
            for (const std::string& name : names)
                if (!name.empty()) addCondition(name.c_str());
            buildChildren(parent, child, controller);
            for (const std::string& name : names)
                if (!name.empty()) removeCondition(name.c_str());
        } else if (kind == UIElement::kMutable) {
            buildMutable(parent, child, controller);
        } else if (child.isKindOf(UIElement::kView) && kind != UIElement::kTemplate) {
            auto& viewElement = static_cast<UIViewElement&>(child);
            // The parent owns the view, so nothing is released here. Null means that no view was
            // made or the parent refused it, and the children are then skipped. A controller may
            // have put another view in its place; the children go into that one.
            if (UView* view = buildView(parent, viewElement, controller)) {
                // A radio group built its children itself.
                if (kind != UIElement::kRadioGroup) buildChildren(view, child, controller);
                // buildView already sized the view, but then it was still empty; now its children
                // are in it and can be measured.
                if (viewElement.getSizeRect().isEmpty()) view->sizeToContent(0, 0);
            }
        } else if (kind != UIElement::kTemplate) {
            // An element that is neither a view nor a known structure is passed through: its
            // children are built into the same parent. A template inside another element is not
            // built in place; it is only used by name.
            buildChildren(parent, child, controller);
        }
    }
}

// Builds a "row" or "column" as one URowColumn. Unlike the views from buildView it binds no value
// and is not shown to the controller. The caller has checked that the element is a frame, which
// the cast relies on.
void UIWizard::buildRowColumn(UView* parent, UIElement& element, IController* controller) {
    auto& frame = static_cast<UIFrameElement&>(element);
    // The direction comes from the element's kind alone: both direction bits are cleared from the
    // style, and then exactly one is set.
    uint32 style = static_cast<uint32>(frame.getStyle()) &
                   ~(URowColumnLayout::kHorizontal | URowColumnLayout::kVertical);
    style |=
        element.getKind() == UIElement::kRow ? URowColumnLayout::kHorizontal : URowColumnLayout::kVertical;
    auto* view = new URowColumn(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())), style);
    view->setName(frame.getTitle().text16());
    view->setMargins(frame.getMargin(), frame.getMargin(), frame.getSpacing(), frame.getSpacing());
    buildChildren(view, element, controller);
    view->sizeToContent(0, 0);
    FRect size = view->getFrameRect().rect;
    // The given size is a minimum. With a width of 200, content of 150 gives 200 and content of
    // 260 stays 260; the height works the same way.
    if (frame.getWidth() > size.getWidth()) size.right = size.left + frame.getWidth();
    if (frame.getHeight() > size.getHeight()) size.bottom = size.top + frame.getHeight();
    view->setSize(URect(size), false);
    if (frame.getAttach()) view->setAttach(static_cast<uint32>(frame.getAttach()));
    if (!parent->addSubView(view)) view->release();
}

// Builds the children once per pass into the same parent, with the loop variable set to the pass's
// value and the views of later passes moved on by the offset. The variable lives on the wizard's
// stack for the length of the loop.
void UIWizard::buildLoop(UView* parent, UIElement& element, IController* controller) {
    auto& loop = static_cast<UIForElement&>(element);
    const std::string variable = loop.getVariable().text8();
    pushVariable(new UIWizardVariable(variable.c_str(), 0));
    // Kept so that each pass changes the value in place. Loops and mutables inside a pass take
    // their own variables off before it ends, so the popVariable at the end removes this one.
    UIWizardVariable* counter = topVariable();
    const int32 first = loop.getRange().x;
    const int32 last = loop.getRange().y;
    const int32 passes = loopPasses(first, last, loop.getStep());
    // The direction follows the range and not the sign of the step: from 5 to 1 with a step of 1
    // or -1 the values are 5, 4, 3, 2, 1.
    const int64 step =
        (last < first ? -1 : 1) * (loop.getStep() == 0 ? 1 : std::llabs(static_cast<int64>(loop.getStep())));
    const std::string condition = loop.getCondition().text8();
    const int32 style = loop.getStyle();
    // Held in 64 bits because it is stepped once more after the last pass, which would overflow 32
    // bits in a range that ends at INT32_MAX.
    int64 value = first;
    int32 moveX = 0;
    int32 moveY = 0;
    for (int32 pass = 0; pass < passes; ++pass, value += step) {
        counter->setInt(static_cast<int32>(value));
        if (!condition.empty() && !evaluateCondition(condition.c_str(), controller)) {
            // "failskip" skips the pass in place; without "failspace" the loop ends; "failspace"
            // skips it and keeps its room.
            if (style & 1) continue;
            if (!(style & 2)) break;
        } else {
            // The views this pass adds are those from this index on; the ones before belong to
            // earlier passes or elements and must not move again.
            const int32 before = parent->countSubViews();
            buildChildren(parent, element, controller);
            if (moveX || moveY)
                for (int32 i = before; i < parent->countSubViews(); ++i) {
                    UView* added = parent->getSubViewAt(i);
                    FRect moved = added->getFrameRect().rect;
                    // With an offset of 20, 0 the first pass stays where its elements put it, the
                    // second moves by 20 and the third by 40. The shift is added to each view's
                    // own position, so the views of one pass keep their arrangement.
                    moved.moveTo(FPoint(moved.left + moveX, moved.top + moveY));
                    added->setSize(URect(moved), false);
                }
        }
        moveX += loop.getOffset().x;
        moveY += loop.getOffset().y;
    }
    popVariable();
}

// Builds its children, or those of a named template, with extra variables and conditions in force.
// Names and settings are lists split at '|' and matched by position: the names "a|b" with the
// single setting "1" give a the text 1 and b an empty text.
void UIWizard::buildMutable(UView* parent, UIElement& element, IController* controller) {
    auto& mutableElement = static_cast<UIMutableElement&>(element);
    const std::vector<std::string> variableNames =
        UIWizard::splitPieces(mutableElement.getText(UIMutableElement::kVariable).text8(), '|');
    const std::vector<std::string> settings =
        UIWizard::splitPieces(mutableElement.getText(UIMutableElement::kSetting).text8(), '|');
    const std::string imposeText = mutableElement.getText(UIMutableElement::kImpose).text8();
    const std::vector<std::string> imposed =
        imposeText.empty() ? std::vector<std::string>() : UIWizard::splitPieces(imposeText.c_str(), '|');
    const std::string condition = mutableElement.getText(UIMutableElement::kCondition).text8();
    int32 pushed = 0;
    // The condition decides only about the variables. The children are built either way; when it
    // fails, they see whatever the variables meant outside.
    if (condition.empty() || evaluateCondition(condition.c_str(), controller))
        for (size_t i = 0; i < variableNames.size(); ++i) {
            // Missing settings are empty texts.
            pushVariable(new UIWizardVariable(variableNames[i].c_str(),
                                              i < settings.size() ? settings[i].c_str() : ""));
            ++pushed;
        }
    for (const std::string& name : imposed)
        if (!name.empty() && !isConditionDefined(name.c_str())) addCondition(name.c_str());
    const std::string child = mutableElement.getText(UIMutableElement::kChild).text8();
    if (!child.empty()) {
        // A template named as the child is built into a holder view of its own, which starts empty
        // and is fitted to its content afterwards. Children written inside the element go straight
        // into the parent.
        auto* holder = new UView(URect(FRect(0, 0, 0, 0)), nullptr);
        if (!parent->addSubView(holder)) {
            holder->release();
            holder = nullptr;
        }
        // If the parent refused the holder nothing is built, but the method still runs on to take
        // its variables off the stack.
        if (holder) {
            buildTemplateChildren(holder, child.c_str(), controller);
            holder->sizeToContent(0, 0);
        }
    } else {
        buildChildren(parent, element, controller);
    }
    while (pushed-- > 0) popVariable();
    for (const std::string& name : imposed)
        if (!name.empty()) removeCondition(name.c_str());
}

// makeKindView asks this before its switch, so a kind in the table never reaches a case there. A
// kind taken out of the table needs its case first, or the default branch makes no view for it.
bool UIWizard::isStandInKind(int32 kind) {
    for (const int32 standIn : kStandInKinds)
        if (standIn == kind) return true;
    return false;
}

// Builds a template, draws it once into a bitmap, cuts and scales that, and returns a view that
// shows the picture. Every early return must first release the bitmap held at that point. Null
// when the template, the drawing, the cut or the scaling yields nothing.
UView* UIWizard::makeRenderView(UIRenderElement& element, IController* controller) {
    if (element.getTemplateName().empty()) return nullptr;
    const std::string name = substituteVariables(element.getTemplateName().c_str(), false);
    UView* content = createViewFromTemplate(name.c_str(), controller);
    if (!content) return nullptr;
    UBitmap* bitmap = WindowCanvas::renderView(content);
    // Only the picture is needed from here on. The result is a still image: what the template's
    // views show later does not reach it.
    content->release();
    if (!bitmap) return nullptr;
    // The part "clip" cuts out, within the bitmap.
    const UIPosSize& clip = element.getClip();
    // The far edges summed wide, so that a skin's huge "clip" cannot overflow.
    const auto farEdge = [](int32 start, int32 extent) {
        // Clamped, since the sum may leave the 32-bit range: a start of 10 with an extent of
        // 2147483647 gives an edge of 2147483647 instead of wrapping to a negative one.
        return static_cast<int32>(std::clamp<int64>(int64(start) + extent, INT32_MIN, INT32_MAX));
    };
    const FRect cut(clip.x, clip.y, farEdge(clip.x, clip.width), farEdge(clip.y, clip.height));
    // Without a "clip" the rectangle is empty and the whole picture is kept.
    if (!cut.isEmpty()) {
        // A cut outside the picture leaves nothing to show.
        FRect inside;
        // Cut down to the picture first, so copyRect is never asked for pixels outside it. A cut
        // from 10 to 200 in a picture 100 wide copies 10 to 100.
        cut.intersection(FRect(0, 0, bitmap->getWidth(), bitmap->getHeight()), inside);
        UBitmap* part = inside.isEmpty() ? nullptr : bitmap->copyRect(URect(inside));
        bitmap->release();
        if (!part) return nullptr;
        bitmap = part;
    }
    if (element.getScale() != 100) {
        const float factor = static_cast<float>(element.getScale()) / 100.0f;
        const float width = static_cast<float>(bitmap->getWidth()) * factor;
        const float height = static_cast<float>(bitmap->getHeight()) * factor;
        // A skin's scale that leaves nothing, or more than a bitmap may hold, makes no view.
        UBitmap* scaled = nullptr;
        // A scale of 0 or below gives sides under 1 and is refused here, before the conversion to
        // whole numbers, as are sides above kMaxRenderSide. The sides are then rounded down: a
        // side of 33 at a scale of 50 is 16.5 and becomes 16.
        if (width >= 1 && height >= 1 && width <= kMaxRenderSide && height <= kMaxRenderSide) {
            const int32 size[2] = {static_cast<int32>(width), static_cast<int32>(height)};
            scaled = bitmap->createScaled(size, 0);
        }
        bitmap->release();
        if (!scaled) return nullptr;
        bitmap = scaled;
    }
    FRect frame = element.getSizeRect();
    // Without a size of its own the view takes that of the finished picture, after cutting and
    // scaling, and keeps the element's position.
    if (frame.isEmpty()) {
        frame.right = frame.left + bitmap->getWidth();
        frame.bottom = frame.top + bitmap->getHeight();
    }
    auto* made = new UTextureImageView(URect(frame), bitmap, element.getAlpha());
    bitmap->release();
    return made;
}

// Makes the view for one element but does not add it to a parent; the caller receives its
// reference. Null drops the element together with its children. The value object is only borrowed
// here and held by buildView during the call. Names, tips, attachment and the like common to all
// kinds are set by buildView afterwards.
UView* UIWizard::makeKindView(UIViewElement& element, IController* controller, FUnknown* valueObject) {
    UValue* value = asValue(valueObject);
    const int32 kind = element.getKind();
    // The element's size, with absent sides filled in from the scheme for the kinds that have a
    // standard size.
    const URect frame(defaultSize(element));
    const String& title = element.getTitle();
    if (isStandInKind(kind)) return new UView(frame, title.text16());
    switch (kind) {
    case UIElement::kView: {
        // In force until the end of the case, so the controller and the view factory below both
        // read the substituted name from the element.
        SubstitutedName name(*this, element);
        const std::string text = element.getName().text8();
        // A "view" is looked for in a fixed order: the controller's own view, a template of that
        // name, a view class registered under it, and last a plain view that keeps the place. The
        // first that answers wins, so a controller can replace a template.
        if (controller)
            if (UView* made = controller->createView(text.c_str(), &element)) return made;
        UIViewElement* found = text.empty() ? nullptr : getDescription()->findTemplate(text.c_str());
        if (found && found->getKind() == UIElement::kTemplate) {
            IController* data = nullptr;
            if (!element.getData().isEmpty())
                data = UIWizard::findChildController(controller, element.getData().text8());
            UView* built =
                buildTemplate(static_cast<UITemplateElement&>(*found), data ? data : controller, nullptr);
            if (data) data->release();
            if (!built) return nullptr;
            // Done before the size is read, so that the placeholder's rectangle goes to the view
            // that remains and not to a container that is thrown away.
            built = unwrapSingleChild(built);
            // A placeholder without a size takes the template's.
            FRect placed = element.getSizeRect();
            const FRect& made = built->getFrameRect().rect;
            // Width and height are filled in separately. A placeholder at 10, 20 with a width of
            // 80 and no height, over a template of 100 by 50, ends up as 10, 20, 90, 70.
            if (placed.getWidth() <= 0) placed.right = placed.left + made.getWidth();
            if (placed.getHeight() <= 0) placed.bottom = placed.top + made.getHeight();
            if (!(placed == made)) built->setSize(URect(placed), false);
            return built;
        }
        if (UView* made = UViewClass::createView(text.c_str(), element, controller)) {
            if (element.getAttach()) made->setAttach(element.getAttach());
            return made;
        }
        return plainView(element);
    }
    case UIElement::kControl: {
        SubstitutedName name(*this, element);
        const std::string text = element.getName().text8();
        if (controller)
            if (UView* made = controller->createView(text.c_str(), &element)) return made;
        // The control's raw "class" attribute names its control class.
        String className;
        // A "class" attribute settles the matter: if its class makes nothing, the result is null
        // and the application is not asked.
        if (static_cast<UIControlElement&>(element).getClassName(className)) {
            UView* made = UControlClass::createControl(className.text8(), element, controller);
            if (made && element.getAttach()) made->setAttach(element.getAttach());
            return made;
        }
        UApplication* application = UApplication::instance();
        return application ? application->createControl(&element, controller) : nullptr;
    }
    case UIElement::kButton: {
        UView* made = schemeControlOf(UScheme::kTextButton, frame, title, value);
        // Tested in this order because the scheme may return any view: the cast is valid only for
        // a UControl, and canBeDefault is asked only for a button marked as default.
        if (made && static_cast<UIButtonElement&>(element).isDefault() && made->isTypeOf("UControl") &&
            static_cast<UControl*>(made)->canBeDefault(true)) {
            static_cast<UControl*>(made)->setStdDefault(true);
            static_cast<UControl*>(made)->setDefault(1);
        }
        return made;
    }
    case UIElement::kProgressBar: {
        // The scheme's progress bar (kind 8) with the element's style, else the drawn one.
        const auto style = static_cast<uint32>(static_cast<UIProgressBarElement&>(element).getStyle());
        UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
        // A null title is passed because a progress bar shows none.
        UView* made =
            scheme ? scheme->createControl(UScheme::kProgressBarControl, frame, int32(style), value, nullptr)
                   : nullptr;
        // A bar has no title: it goes by its element's name (a platform control's name is its title).
        if (made) {
            String name(element.getName());
            made->setName(name.text16());
            return made;
        }
        return new UCustomProgressBar(frame, value, style);
    }
    case UIElement::kSlider:
        return createSkinSlider(*this, static_cast<UISliderElement&>(element), frame, value, controller);
    case UIElement::kKnob:
        return createSkinKnob(*this, static_cast<UIKnobElement&>(element), frame, value);
    case UIElement::kRingKnob:
        return createSkinRingKnob(*this, static_cast<UIRingKnobElement&>(element), frame, value, controller);
    case UIElement::kHelpButton: {
        const std::string locator = static_cast<UIHelpButtonElement&>(element).getLocator();
        return new UHelpButton(frame, title.isEmpty() ? nullptr : title.text16(), locator.c_str());
    }
    case UIElement::kCheckBox: {
        // The title, or the text of the controller's object "title-value" names.
        auto& box = static_cast<UICheckBoxElement&>(element);
        String shown(title);
        if (!box.getTitleValue().empty()) {
            const HeldReference titleValue(getValue(box.getTitleValue().c_str(), controller));
            // The text replaces the title only if the name leads to a value; otherwise the title
            // stays. It is read once here, and the reference is released at the end of the block.
            if (UValue* text = asValue(titleValue.get())) text->toString(shown);
        }
        // A skin bitmap makes a bitmap box, "cross" a cross box, else the scheme's check box.
        const int32 style = box.getStyle();
        UView* made = nullptr;
        // The bitmap comes first, so with a usable bitmap the "cross" flag has no effect. A bitmap
        // name that is not found falls through to the other two.
        if (UBitmap* bitmap = box.getBitmap().empty() ? nullptr : skinBitmap(box.getBitmap()))
            made = new UBitmapCheckBox(frame, value, shown.text16(), bitmap);
        else if (style & UICheckBoxElement::kCross)
            made = new UCrossBox(frame, value, shown.text16());
        else
            made = schemeControlOf(UScheme::kCheckBox, frame, shown, value);
        UFont font;
        // A check box takes the element's font only when its style asks for it; a font attribute
        // alone changes nothing.
        const bool ownFont = (style & UICheckBoxElement::kUseFont) && element.getFont(font);
        if (made && made->isTypeOf("UCheckBoxBase")) {
            auto* checkBox = static_cast<UCheckBoxBase*>(made);
            if (style & UICheckBoxElement::kRadio) checkBox->setRadio(true);
            if (ownFont) checkBox->setFont(font);
            if (style & UICheckBoxElement::kPush) checkBox->setPush(true);
        } else if (made && ownFont && made->isTypeOf("UTextControl")) {
            static_cast<UTextControl*>(made)->setFont(font);
        }
        return made;
    }
    case UIElement::kScrollBar: {
        // "bitmaps" names the bar's bitmaps: a collection holding its film strip, or the strip
        // itself; without one that has a frame for every part, the scheme's scroll bar.
        auto& bar = static_cast<UIScrollBarElement&>(element);
        const uint32 orientation = bar.getOrientation() == UScrollBar::kVertical ? 1u : 0u;
        UFilmStrip* strip = nullptr;
        if (!bar.getBitmaps().empty()) {
            const std::string name = substituteVariables(bar.getBitmaps().c_str(), false);
            // In a collection the first strip with enough frames is taken, and the loop stops
            // there. Only without one is the same name tried as a single bitmap.
            if (UBitmapCollection* collection = getDescription()->findBitmapCollection(name.c_str()))
                for (int32 i = 0; !strip && i < collection->count(); ++i)
                    strip = scrollBarStripOf(collection->at(i));
            if (!strip) strip = scrollBarStripOf(skinBitmap(bar.getBitmaps()));
        }
        UView* made = nullptr;
        if (strip) {
            // The orientation worked out above is 1 for vertical and is handed to the bitmap bar
            // as it is. This stops the build if the bar's own constant ever gets another value.
            static_assert(UBitmapScrollBar::kVertical == 1u);
            made = new UBitmapScrollBar(frame, strip, orientation, value, false, 0, 0);
        } else if (UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme())) {
            made = scheme->createControl(UScheme::kScrollBar, frame, static_cast<int32>(orientation), value,
                                         title.text16());
        }
        // The last resort when there is neither a strip nor a scheme, or the scheme makes no
        // scroll bar.
        if (!made) made = new UScrollBar(frame, static_cast<int32>(orientation), value);
        if (!title.isEmpty()) made->setName(title.text16());
        return made;
    }
    case UIElement::kRadioButton:
    case UIElement::kBitmapRadioButton:
        return schemeControlOf(UScheme::kRadioButton, frame, title, value);
    case UIElement::kText:
    case UIElement::kEdit:
    case UIElement::kValueBox:
    case UIElement::kOptMenu:
        return makeTextKind(*this, static_cast<UITextElement&>(element), value, frame);
    case UIElement::kRationalBox: {
        auto& box = static_cast<UITextElement&>(element);
        return new URationalValueBox(frame, static_cast<uint32>(box.getStyle()), title.text16(), value);
    }
    case UIElement::kLabel: {
        // The title with its variables; the value's text when the label shows a value.
        String text(substituteVariables(element.getTitle().text8(), element.isTitleTranslatable()));
        // Overwrites the title: with a value the title never shows.
        if (value) value->toString(text);
        auto& label = static_cast<UILabelElement&>(element);
        // "autowidth" and "autoheight" size the label to its text.
        return new ULabel(frame, text.text16(), label.getJustification(), label.getStyle());
    }
    case UIElement::kTextView: {
        auto& text = static_cast<UITextViewElement&>(element);
        // With a value the view shows and follows the value's text.
        auto* made = new UTextView(frame, title.text16(), text.getStyle(), value, text.getMaxWidth());
        UFont font;
        if (element.getFont(font)) made->setFont(font);
        return made;
    }
    case UIElement::kSwitch:
        return makeSwitch(static_cast<UISwitchElement&>(element), controller, value, frame);
    case UIElement::kBitmapTextSwitch: {
        // A text switch whose title the skin's bitmap fonts write, one font per look.
        auto& textSwitch = static_cast<UIBitmapTextSwitchElement&>(element);
        const String shown(substituteVariables(title.text8(), textSwitch.isTitleTranslatable()));
        auto* made = new UBitmapTextSwitch(frame, skinBitmap(textSwitch.getBitmap()), shown.text16(),
                                           static_cast<uint32>(textSwitch.getStyle()), value);
        made->setTextOffset(UPoint(static_cast<int32>(textSwitch.getOffset().x),
                                   static_cast<int32>(textSwitch.getOffset().y)));
        made->setAlignment(textSwitch.getJustification());
        made->setTextInset(textSwitch.getMargin());
        // Holds copies of the four names, so the pointers passed below stay valid during the call.
        const std::string looks[] = {textSwitch.getLookFont(0), textSwitch.getLookFont(1),
                                     textSwitch.getLookFont(2), textSwitch.getLookFont(3)};
        made->setFontSet(USkinFontSet::fromSkin(getDescription(), looks[0].c_str(), looks[1].c_str(),
                                                looks[2].c_str(), looks[3].c_str()));
        return made;
    }
    case UIElement::kRadioGroup:
        return makeRadioGroup(static_cast<UIRadioGroupElement&>(element), controller, value, frame);
    case UIElement::kImage: {
        auto& image = static_cast<UIImageElement&>(element);
        UBitmap* bitmap = skinBitmap(image.getBitmap());
        UImage* made = UImage::create(frame, bitmap, image.getStyle(), URect(image.getMargins()));
        if (!made) return nullptr;
        made->setName(title.text16());
        // A collection's bitmaps and the "bitmap" property children are further frames, and the
        // image then shows the frame its value selects.
        bool framed = false;
        if (!image.getCollection().empty()) {
            const std::string name = substituteVariables(image.getCollection().c_str(), false);
            if (UBitmapCollection* collection = getDescription()->findBitmapCollection(name.c_str())) {
                for (int32 i = 0; i < collection->count(); ++i) made->addFrame(collection->at(i));
                framed = true;
            }
        }
        for (int32 i = 0; i < element.countChildren(); ++i) {
            const UIElement* child = element.getChild(i);
            if (child->getKind() != UIElement::kProperty ||
                std::strcmp(child->getName().text8(), kImageBitmapProperty) != 0)
                continue;
            made->addFrame(skinBitmap(static_cast<const UIPropertyElement*>(child)->getValue().text8()));
            framed = true;
        }
        // The value is bound only when further frames were named; an image with a single bitmap
        // has nothing to select.
        if (framed && value) made->setValue(value);
        // An animated image over a film strip runs while its value is not 0.
        if (made->isTypeOf("UAnimatedImage"))
            if (UFilmStripAnimation* animation = static_cast<UAnimatedImage*>(made)->getAnimation()) {
                if (value) static_cast<UAnimatedImage*>(made)->setTriggerValue(value);
                // -1 stands for "not given" and leaves the animation's own mode; 0 is a mode that
                // can be set.
                const int32 mode = element.getPropertyInt(kImageAnimationModeProperty, -1);
                if (mode >= 0) animation->setAnimationMode(mode);
            }
        return made;
    }
    case UIElement::kRowCol:
    case UIElement::kRack: {
        auto& rowCol = static_cast<UIRowColElement&>(element);
        const auto style = static_cast<uint32>(rowCol.getStyle());
        // Only a "rack" passes its value on; a plain row or column has none.
        URowColumn* made =
            kind == UIElement::kRack ? new URackView(frame, style, value) : new URowColumn(frame, style);
        made->setName(title.text16());
        const UIPosSize& spacing = rowCol.getSpacing().getValues();
        made->setMargins(spacing.x, spacing.y, spacing.width, spacing.height);
        // A negative cell size means that none was given, and the layout keeps its own.
        if (kind == UIElement::kRowCol && rowCol.getCellSize() >= 0)
            made->getLayout().setCellSize(rowCol.getCellSize());
        return made;
    }
    case UIElement::kBitmapScale: {
        auto& scale = static_cast<UIBitmapScaleElement&>(element);
        const auto style = static_cast<uint32>(scale.getStyle());
        UBitmap* lit = skinBitmap(scale.getBitmap());
        UBitmap* unlit = skinBitmap(scale.getBackground());
        // Held to the end of the case, because asValue only borrows from it while the scale is
        // constructed.
        const HeldReference maximum(getValue(scale.getMaximum().c_str(), controller));
        UView* made = nullptr;
        // The bitmap scale needs both pictures. With just one of them the drawn scale is used and
        // that one is ignored.
        if (lit && unlit) {
            const UPoint offset(scale.getOffset().x, scale.getOffset().y);
            made = new UBitmapScale(frame, value, asValue(maximum.get()), style, lit, unlit, offset);
        } else {
            made = new UDrawnScale(frame, value, asValue(maximum.get()), style);
        }
        made->setName(title.text16());
        return made;
    }
    case UIElement::kBitmapDisplay: {
        auto& display = static_cast<UIBitmapDisplayElement&>(element);
        UBitmap* strip = skinBitmap(display.getBitmap());
        if (!strip) return nullptr;
        auto* made = new UBitmapDisplay(frame, value, strip, static_cast<uint32>(display.getStyle()),
                                        skinBitmap(display.getIcon()), skinBitmap(display.getIcon2()));
        made->setName(title.text16());
        return made;
    }
    case UIElement::kDecor: {
        auto& decor = static_cast<UIDecorElement&>(element);
        UColor colour;
        if (!decor.getBgColor().empty() && resolveColor(decor.getBgColor().c_str(), colour))
            return new UFrame(frame, decor.getDecorStyle(), colour, title.text16());
        return new UFrame(frame, decor.getDecorStyle(), title.text16());
    }
    case UIElement::kDependentContentView: {
        auto& dependent = static_cast<UIDependentContentViewElement&>(element);
        // The content depends on the value, so without a value there is nothing to show and no
        // view is made.
        if (!value) return nullptr;
        return new UDependentContentView(frame, value, dependent.getTemplateName().c_str(), nullptr, nullptr,
                                         this, dependent.getStyle());
    }
    case UIElement::kMultiPane: {
        // The element's children become its panes as the builder adds them.
        auto& multi = static_cast<UIMultiPaneElement&>(element);
        auto* made = new UMultiPane(frame, multi.getStyle());
        if (!title.isEmpty()) made->setName(title.text16());
        if (multi.getTabWidth() > 0) made->setFixedTabWidth(multi.getTabWidth());
        made->setPaneValue(value);
        return made;
    }
    case UIElement::kSizeHandle:
        // A bottom-right grip that resizes the window.
        return new USizeHandle(frame, 1, 1, false);
    case UIElement::kAlign: {
        auto& align = static_cast<UIAlignElement&>(element);
        return new UAlignView(frame, align.getStyle(), align.getGroup().c_str());
    }
    case UIElement::kTexture: {
        // No bitmap, no view; a style without "tiled" or "scale" gives a view that draws nothing.
        auto& texture = static_cast<UITextureElement&>(element);
        UBitmap* bitmap = skinBitmap(texture.getBitmap());
        if (!bitmap) return nullptr;
        return new UTextureView(
            frame, UTexture::create(bitmap, texture.getStyle(), texture.getAlignTo(), texture.getAlpha()));
    }
    case UIElement::kHoverPad: {
        auto& pad = static_cast<UIHoverPadElement&>(element);
        return new UHoverPad(frame, value, uint32(pad.getStyle()), pad.getShowDelay(), pad.getHideDelay(),
                             pad.getSetting());
    }
    case UIElement::kRender:
        return makeRenderView(static_cast<UIRenderElement&>(element), controller);
    case UIElement::kAlternative:
        return new UAlternateView(frame, value,
                                  uint32(static_cast<UIAlternativeElement&>(element).getStyle()));
    case UIElement::kExchangeable: {
        // The "taglist" resource the element names, else the element's own "item" children; no
        // list, no view.
        auto& exchangeable = static_cast<UIExchangeableElement&>(element);
        const std::string& listName = exchangeable.getTemplateList();
        UTagList* list = listName.empty() ? nullptr : getDescription()->findTagList(listName.c_str());
        // Asked too when the element names a list that the skin does not have, so its own items
        // serve as the fallback.
        if (!list) list = UIDescription::tagListOfItems(element);
        if (!list) return nullptr;
        auto* made =
            new UExchangeableView(list, frame, value, uint32(exchangeable.getStyle()), controller, this);
        // Whichever way the list was found, its reference is given back here, after the view has
        // been made with it.
        list->release();
        return made;
    }
    case UIElement::kCustomView: {
        // The controller may supply the settings under the element's name; else the skin's
        // "customsettings" resource of that name gives them. Without settings no view.
        const std::string key = element.getName().text8();
        UCustomViewSettings* settings = nullptr;
        FUnknown* found = controller && !key.empty() ? controller->getObject(key.c_str()) : nullptr;
        FObject* object = nullptr;
        // getObject only lends the object; the query adds the reference that settings keeps. An
        // object of another class gives that reference back at once.
        if (found && found->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) == kResultOk) {
            if (object->isTypeOf("UCustomViewSettings"))
                settings = static_cast<UCustomViewSettings*>(object);
            else
                object->release();
        }
        // Also reached when the controller has an object of that name which is no
        // UCustomViewSettings; the skin's resource then serves.
        if (!settings && !key.empty()) settings = getDescription()->findCustomSettings(key.c_str());
        if (!settings) return nullptr;
        auto* made = new UCustomView(settings, controller, frame);
        settings->release();
        const UIPosSize& spacing = static_cast<UICustomViewElement&>(element).getSpacing().getValues();
        made->getLayout().setMargins(spacing.x, spacing.y, spacing.width, spacing.height);
        return made;
    }
    case UIElement::kExpandable: {
        // The section takes the element's templates; its content binds to the controller (or
        // to the sub-controller "data" names).
        auto& expandable = static_cast<UIExpandableElement&>(element);
        IController* data = nullptr;
        if (!element.getData().isEmpty())
            data = UIWizard::findChildController(controller, element.getData().text8());
        const String identifier(expandable.getId().c_str());
        auto* made = new UExpandView(frame, expandable.getStyle(), title.text16(),
                                     expandable.getBase().c_str(), expandable.getExpandTemplate().c_str(),
                                     data ? data : controller, value, identifier.text16());
        if (data) data->release();
        if (!expandable.getSizer().empty()) {
            // Looked up in the outer controller, not in the child controller that "data" names for
            // the content.
            const HeldReference sizer(getValue(expandable.getSizer().c_str(), controller));
            if (UValue* found = asValue(sizer.get())) made->setSizerValue(found);
        }
        return made;
    }
    case UIElement::kGraphics: {
        // Drawn by its script; without the script (always without the global script context,
        // which the program never makes) no view is made.
        UIScript* script =
            getDescription()->findScript(static_cast<UIGraphicsElement&>(element).getScript().c_str());
        if (!script) return nullptr;
        return new UGraphicsView(frame, title.text16(), script);
    }
    case UIElement::kViewList: {
        UViewListDescription* description =
            UViewListDescription::create(static_cast<UIViewListElement&>(element));
        if (!description) return nullptr;
        auto* made = new UViewListView(frame, description, controller);
        description->release();
        made->setName(title.text16());
        return made;
    }
    case UIElement::kExtensible: {
        // The base comes from its template with the controller (or the sub-controller "data"
        // names); the extension is made from its template whenever the view extends.
        auto& extensible = static_cast<UIExtensibleElement&>(element);
        // The base is made first, as without it there is no view; returning here leaves nothing to
        // give back.
        UView* base = builtNamedTemplate(*this, extensible.getBase(), element, controller);
        if (!base) return nullptr;
        IController* data = nullptr;
        if (!element.getData().isEmpty())
            data = UIWizard::findChildController(controller, element.getData().text8());
        // A private skin manager makes an extension that opens at once.
        UIWizard* previousCurrent = this != UIWizard::instance() ? UIWizard::setCurrent(this) : nullptr;
        auto* made = new UExtensibleView(frame, value, extensible.getStyle(), base, data ? data : controller,
                                         extensible.getExtension().c_str(), extensible.getMinTopLeft(),
                                         extensible.getMinBottomRight(), extensible.getSeparatorSize());
        // The current manager is shared by the whole program, so the previous one must return as
        // soon as the constructor is done. For extensions made later the view is given this wizard
        // below.
        if (this != UIWizard::instance()) UIWizard::setCurrent(previousCurrent);
        if (data) data->release();
        if (!extensible.getSeparatorValue().empty()) {
            const HeldReference separatorValue(getValue(extensible.getSeparatorValue().c_str(), controller));
            UValue* found = asValue(separatorValue.get());
            // A value of any other type is left out, and the view keeps its own separator
            // handling.
            if (found && found->isTypeOf("UIntValue")) made->setSeparatorValue(found, false);
        }
        if (this != UIWizard::instance()) made->setWizard(this);
        return made;
    }
    case UIElement::kMatrix: {
        // The controller's view-creation hook first; a matrix value gives its definition the
        // view with the element's columns; else a plain view keeps the place.
        if (controller) {
            SubstitutedName name(*this, element);
            if (UView* made = controller->createView(element.getName().text8(), &element)) return made;
        }
        // The class test guards the cast below. The plain view keeps the title and the place in
        // the layout.
        if (!value || !value->isTypeOf("UMatrixValue")) return new UView(frame, title.text16());
        UMatrixDef* definition = static_cast<UMatrixValue*>(value)->getDefinition();
        // The view takes over a reference of its own; the value keeps its one.
        definition->addRef();
        auto* made = new UMatrixView(frame, static_cast<UIMatrixElement&>(element).getStyle(), definition,
                                     matrixColumnsOf(*this, element), kSkinMatrixScrollBarWidth);
        for (int32 i = 0; i < element.countChildren(); ++i) {
            const UIElement* child = element.getChild(i);
            if (child->getKind() != UIElement::kProperty) continue;
            const std::string property = child->getName().text8();
            const std::string colour = static_cast<const UIPropertyElement*>(child)->getValue().text8();
            for (const MatrixColorProperty& entry : kMatrixColorProperties)
                if (property == entry.name) {
                    UColor resolved;
                    // A text that does not resolve now is stored by name instead. Both ways write
                    // into the definition, which belongs to the value and not to this view, so
                    // another view over the same matrix value uses these colours too.
                    if (resolveColor(colour.c_str(), resolved))
                        definition->setCellColor(entry.index, resolved);
                    else
                        definition->setCellColorByName(entry.index, colour.c_str());
                }
        }
        return made;
    }
    case UIElement::kListBox:
        // Until its own view comes, the controller's view-creation hook, else a plain view.
        if (controller) {
            SubstitutedName name(*this, element);
            if (UView* made = controller->createView(element.getName().text8(), &element)) return made;
        }
        return new UView(frame, title.text16());
    default:
        // "template" inside a template, "windowcomposer", "taglist", "item", "valuedefine" and
        // the structural kinds build no view here.
        return nullptr;
    }
}

// Picks the control for a "switch" step by step: the scheme's switch if the style asks for it,
// then a titled switch, then by its pictures a blinking, transparent, icon or plain film-strip
// switch. What they have in common, such as events, name, opacity and popup, is applied at the end
// to whichever was made.
UView* UIWizard::makeSwitch(UISwitchElement& element, IController* controller, UValue* value,
                            const URect& frame) {
    const auto style = static_cast<uint32>(element.getStyle());
    const String& title = element.getTitle();
    UView* made = nullptr;
    // If there is no scheme, or it makes no such switch, the code goes on as though the flag were
    // not set.
    if ((style & kSchemeSwitchFlag))
        if (UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme()))
            made = scheme->createControl(kSchemeSwitchKind, frame, static_cast<int32>(style), value,
                                         title.text16());
    UBitmap* bitmap = made ? nullptr : skinBitmap(element.getBitmap());
    UBitmap* icon = made ? nullptr : skinBitmap(element.getIcon());
    // Made for the events' animations; the switch takes a reference of its own.
    UAnimatedBitmap* animated = nullptr;
    if (made) {
        // The scheme's switch.
    } else if (!title.isEmpty()) {
        made = makeTitledSwitch(element, controller, value, frame, bitmap, icon);
    } else {
        UBitmap* icon2 = skinBitmap(element.getIcon2());
        if (element.hasEventHandlers()) {
            // The events' animations draw through an animated bitmap over the icon, else over
            // the bitmap, which takes its place.
            UBitmap*& drawn = icon ? icon : bitmap;
            if (drawn) {
                animated = new UAnimatedBitmap(drawn);
                drawn = animated;
            }
        }
        const HeldReference blink(
            element.getBlink().empty() ? nullptr : getValue(element.getBlink().c_str(), controller));
        // Only a name that leads to a value makes the switch blink; any other "blink" goes on to
        // the usual choice. Both references are held until the switch has been made.
        if (asValue(blink.get())) {
            if (bitmap) {
                const HeldReference rate(
                    element.getRate().empty() ? nullptr : getValue(element.getRate().c_str(), controller));
                // Without a rate value, "rate" is the number of blinks per minute (120 when no number).
                char* end = nullptr;
                const long perMinute = std::strtol(element.getRate().c_str(), &end, 10);
                // The whole text has to be a number: "90" gives 90, while "90x" stops at the x and
                // an empty text reads nothing, so both give 120. A name that leads to a rate value
                // usually ends at 120 as well, and the value is passed beside it.
                const int32 ratePerMinute = (end && end != element.getRate().c_str() && *end == 0)
                                                ? static_cast<int32>(perMinute)
                                                : 120;
                made = new UBlinkSwitch(frame, bitmap, value, asValue(blink.get()), asValue(rate.get()),
                                        ratePerMinute);
            } else {
                made = new UTransparentButton(frame, value, icon, style, nullptr);
            }
        } else if (!bitmap) {
            made = new UTransparentButton(frame, value, icon, style, nullptr);
        } else if (icon || icon2) {
            // One of the two icons is enough; the other is passed as null.
            auto* iconSwitch = new UIconSwitch(frame, bitmap, icon, icon2, style, value);
            made = iconSwitch;
        } else {
            made = new USwitch(frame, value, bitmap, style);
        }
    }
    // Must come before the release below, since the handlers still receive the animated bitmap. It
    // is null for a scheme's switch and for a titled one.
    if (made && element.hasEventHandlers()) registerSwitchEvents(element, *made, animated);
    if (animated) animated->release();
    if (made && made->isTypeOf("USwitchBase") && !element.getName().isEmpty()) {
        // The program finds its switches by the element's name; a title is only shown.
        const String name(substituteVariables(element.getName().text8(), false));
        static_cast<USwitchBase*>(made)->setViewName(name.text16());
    }
    // A negative opacity means that none was given; 0 is a real one and is set.
    if (made && made->isTypeOf("USwitchBase") && element.getOpacity() >= 0)
        static_cast<USwitchBase*>(made)->setBitmapOpacity(element.getOpacity());
    if (made && made->isTypeOf("UControl") && !element.getPopupTemplate().empty()) {
        const String templateName(element.getPopupTemplate().c_str());
        const String controllerId(element.getControllerId().c_str());
        static_cast<UControl*>(made)->setPopupTemplate(
            templateName.text16(), nullptr, controllerId.isEmpty() ? nullptr : controllerId.text16());
    }
    return made;
}

// Attaches a handler to the view for each event that has a text. The text is a script's name or
// source, told apart by its prefix, or else the description of an animation. An event whose script
// or animation cannot be made is left without a handler, and the others go on.
void UIWizard::registerSwitchEvents(const UISwitchElement& element, UView& view, UBitmap* animated) {
    for (int32 event = 0; event < UISwitchElement::kEventCount; ++event) {
        const std::string& text = element.getEventHandler(event);
        if (text.empty()) continue;
        // Scripts, named or inline, run only on the global script context, which the program
        // never makes: findScript answers none and inline source is not compiled.
        const bool named = text.rfind(UISwitchElement::kScriptPrefix, 0) == 0;
        if (named || text.rfind(UISwitchElement::kInlineScriptPrefix, 0) == 0) {
            UIScript* script = nullptr;
            if (named) {
                script =
                    getDescription()->findScript(text.c_str() + std::strlen(UISwitchElement::kScriptPrefix));
                // findScript only lends its script while compile hands over a new one; with this
                // reference added both can be released in the same way below.
                if (script) script->addRef();
            } else if (UIScriptContext::getGlobal()) {
                script = UIScript::compile(text.c_str() + std::strlen(UISwitchElement::kInlineScriptPrefix),
                                           nullptr);
            }
            if (script) {
                UIEventCollection::instance().setHandler(&view, event, new UIScriptExecutor(script, &view));
                script->release();
            }
            continue;
        }
        CmObject* animation = getDescription()->createAnimation(text.c_str(), &view, animated);
        if (!animation) continue;
        // The description may yield an object of another class; that one is released, and the
        // event stays without a handler.
        if (!animation->isTypeOf("UAnimation")) {
            animation->release();
            continue;
        }
        // The animation draws in place of the switch's animated bitmap while it runs.
        auto* drawn = animated && animated->isTypeOf("UAnimatedBitmap", true)
                          ? static_cast<UAnimatedBitmap*>(animated)
                          : nullptr;
        UIEventCollection::instance().setHandler(
            &view, event, new UAnimationExecutor(static_cast<UAnimation*>(animation), drawn));
    }
}

// Makes a switch that shows text: with an icon a transparent button, over a string value one that
// shows and edits that value, and otherwise one with a fixed title. A plain push or button switch
// of standard height becomes the scheme's text button. Offset, alignment and font are set only on
// the text switches.
UView* UIWizard::makeTitledSwitch(UISwitchElement& element, IController* controller, UValue* value,
                                  const URect& frame, UBitmap* bitmap, UBitmap* icon) {
    const auto style = static_cast<uint32>(element.getStyle());
    const String& title = element.getTitle();
    if (icon) return new UTransparentButton(frame, value, icon, style, title.text16());
    // The title may name a string value of the controller that the switch shows and edits.
    FUnknown* titled = controller ? controllerObject(controller, title.text8()) : nullptr;
    UTextSwitch* made = nullptr;
    if (UValue* text = asValue(titled); text && text->isTypeOf("UStringValue")) {
        made = new UTextSwitch(frame, bitmap, style, value, static_cast<UStringValue*>(text));
    } else {
        const UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
        // defaultSize gives a titled switch without a height the scheme's button height, so such a
        // switch meets this test: with a metric of 20 the frame is 20 high. One that the skin
        // makes 24 high stays a text switch.
        const bool buttonHigh = scheme && frame.rect.getHeight() == scheme->getMetric(UScheme::kButtonHeight);
        // The style must be exactly one of the two values; any further flag keeps the text switch,
        // as does a bitmap or an object behind the title.
        if (!titled && !bitmap && buttonHigh &&
            (style == USwitchBase::kPush || style == USwitchBase::kButton))
            return schemeControlOf(UScheme::kTextButton, frame, title, value);
        String shown(substituteVariables(title.text8(), element.isTitleTranslatable()));
        made = new UTextSwitch(frame, bitmap, shown.text16(), style, value);
    }
    made->setTextOffset(
        UPoint(static_cast<int32>(element.getOffset().x), static_cast<int32>(element.getOffset().y)));
    made->setAlignment(element.getJustification());
    UFont font;
    if (element.getFont(font)) made->setFont(font);
    return made;
}

// Without children and over a string list the buttons come from the list, and one control shows
// them all. Otherwise the group is filled with the element's children, and controls nested in its
// containers are made its buttons as well.
UView* UIWizard::makeRadioGroup(UIRadioGroupElement& element, IController* controller, UValue* value,
                                const URect& frame) {
    const auto style = static_cast<uint32>(element.getStyle());
    if (element.countChildren() == 0 && value && value->isTypeOf("UStringListValue")) {
        UBitmapCollection* bitmaps =
            element.getBitmaps().empty()
                ? nullptr
                : getDescription()->findBitmapCollection(element.getBitmaps().c_str());
        return new URadioGroupControl(frame, (style & 1) ? kRadioColumnLayout : kRadioRowLayout,
                                      static_cast<UStringListValue*>(value), bitmaps);
    }
    auto* group = new URadioGroup(frame, element.getTitle().text16(), value, style, element.getItemHeight());
    const UIPosSize& spacing = element.getSpacing().getValues();
    group->setMargins(spacing.x, spacing.y, spacing.width, spacing.height);
    // The group's children are built here, once: the builder does not build them again.
    buildChildren(group, element, controller);
    // The search below the group is left out when either of the two low style bits is set.
    if (!(style & 3)) {
        // Every control below the group's own subviews is one of its buttons too.
        std::vector<UView*> pending;
        // The group's own subviews are only the starting points and are not added here. For a
        // group with one column that holds two radio buttons, the column is the start and its two
        // buttons are added.
        for (UView* sub = group->getFirstSubView(); sub; sub = group->getNextSubView(sub))
            pending.push_back(sub);
        while (!pending.empty()) {
            UView* next = pending.back();
            pending.pop_back();
            for (UView* sub = next->getFirstSubView(); sub; sub = next->getNextSubView(sub)) {
                if (sub->isTypeOf("UControl")) group->addButton(sub);
                // Each view found is searched in turn, controls included, so buttons at any depth
                // are reached. The list replaces recursion and empties because every view enters
                // it once.
                pending.push_back(sub);
            }
        }
    }
    return group;
}

// Fills in a width or height the skin left out, from the active scheme's standard sizes. The two
// sides are treated separately and the position is kept. Kinds without a standard size, and all
// kinds when there is no scheme, keep the element's rectangle as it is.
FRect UIWizard::defaultSize(const UIViewElement& element) const {
    FRect size = element.getSizeRect();
    int32 widthMetric = -1;
    int32 heightMetric = -1;
    switch (element.getKind()) {
    case UIElement::kSwitch:
        // Only a titled switch is a button; a film-strip switch keeps its own size.
        if (element.getTitle().isEmpty()) return size;
        [[fallthrough]];
    case UIElement::kButton:
    case UIElement::kHelpButton:
    case UIElement::kRationalBox:
        widthMetric = UScheme::kButtonWidth;
        heightMetric = UScheme::kButtonHeight;
        break;
    case UIElement::kCheckBox:
        // One metric serves both sides, so a box without any size becomes a square.
        widthMetric = heightMetric = UScheme::kCheckBoxHeight;
        break;
    case UIElement::kRadioButton:
    case UIElement::kBitmapRadioButton:
        widthMetric = heightMetric = UScheme::kRadioButtonHeight;
        break;
    case UIElement::kScrollBar:
        widthMetric = heightMetric = UScheme::kScrollBarWidth;
        break;
    case UIElement::kText:
    case UIElement::kEdit:
    case UIElement::kValueBox:
    case UIElement::kOptMenu:
    case UIElement::kOptToggle:
    case UIElement::kBitmapText:
    case UIElement::kLabel:
        widthMetric = UScheme::kDataFieldWidth;
        heightMetric = UScheme::kDataFieldHeight;
        break;
    case UIElement::kUpDownBox:
        widthMetric = heightMetric = UScheme::kButtonHeight;
        break;
    default:
        return size;
    }
    const UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    if (!scheme) return size;
    // A side counts as absent when its two edges are equal. A button at 10, 10, 10, 30 with a
    // standard width of 80 becomes 10, 10, 90, 30: the width is filled in and the height of 20
    // stays.
    if (size.right == size.left) size.right = size.left + scheme->getMetric(widthMetric);
    if (size.bottom == size.top) size.bottom = size.top + scheme->getMetric(heightMetric);
    return size;
}

// Looks up a bitmap by a name that may hold variables, or null for an empty name. Its callers in
// the builder do not release the result.
UBitmap* UIWizard::skinBitmap(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string substituted = substituteVariables(name.c_str(), false);
    return findBitmap(substituted.c_str());
}

// Makes an element's view, applies what all kinds have in common, shows it to the controller and
// adds it to the parent. With a parent the result is only borrowed, since the parent owns it;
// without one the caller gets the reference. Null when no view was made, the controller dropped it
// or the parent refused it.
UView* UIWizard::buildView(UView* parent, UIViewElement& element, IController* controller) {
    const int32 kind = element.getKind();
    // Every kind but these binds the value its name stands for.
    const bool binds = kind != UIElement::kView && kind != UIElement::kControl && kind != UIElement::kAlign &&
                       kind != UIElement::kCustomView;
    // Holds the value's reference until the method ends; makeKindView and the views it constructs
    // see only a borrowed pointer.
    HeldReference value(binds ? getValue(element.getName().text8(), controller) : nullptr);
    UView* view = makeKindView(element, controller, value.get());
    if (!view) return nullptr;
    // A view goes by its element's name with its variables (a label and a text view by their
    // text, a platform control by its title), so that it can be found by name.
    if (view->getName().isEmpty() && !element.getName().isEmpty() && !view->isTypeOf("ULabel") &&
        !view->isTypeOf("UTextView") && !view->isTypeOf("UPlatformControl")) {
        const String name(substituteVariables(element.getName().text8(), false));
        view->setName(name.text16());
    }

    if (element.isKindOf(UIElement::kText) && view->isTypeOf("UTextDisplay")) {
        // The text kinds' "bgcolor": a colour, else the controller's colour value of that name.
        auto* display = static_cast<UTextDisplay*>(view);
        const std::string& background = static_cast<const UITextElement&>(element).getBgColor();
        UColor colour;
        // The text is tried as a colour first, so a colour wins over a controller's object of the
        // same name. A colour is fixed now, while a colour value is handed to the display as an
        // object.
        if (!background.empty() && resolveColor(background.c_str(), colour)) {
            display->setBackgroundColor(colour);
        } else if (!background.empty() && controller) {
            FObject* object = nullptr;
            FUnknown* found = controller->getObject(background.c_str());
            if (found &&
                found->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) == kResultOk) {
                if (object->isTypeOf("UColorValue"))
                    display->setBackgroundColorValue(static_cast<UColorValue*>(object));
                // Gives back the reference the query added, whether or not the object was a colour
                // value.
                object->release();
            }
        }
    }
    if (kind == UIElement::kControl) {
        const auto& control = static_cast<const UIControlElement&>(element);
        // A raw "bgcolor" that reads as a colour is the background; "default" among the raw
        // "style" words makes the control its dialog's default control.
        UColor colour;
        if (view->isTypeOf("UTextDisplay") && parseColorText(control.getXmlAttribute("bgcolor"), colour))
            static_cast<UTextDisplay*>(view)->setBackgroundColor(colour);
        if (view->isTypeOf("UControl") && containsKeywordWord(control.getXmlAttribute("style"), "default") &&
            static_cast<UControl*>(view)->canBeDefault(true))
            static_cast<UControl*>(view)->setStdDefault(true);
    }
    UFont font;
    const bool hasFont = element.getFont(font);
    if (hasFont && view->isTypeOf("UTextDisplay")) static_cast<UTextDisplay*>(view)->setFont(font);
    if (hasFont && view->isTypeOf("ULabel")) static_cast<ULabel*>(view)->setTextFont(font);
    if (!element.getTip().isEmpty()) {
        const std::string tip = substituteVariables(element.getTip().text8(), true);
        view->setTooltip(String(tip.c_str()).text16());
    }
    if (!element.getTipExId().isEmpty()) view->setTooltipID(element.getTipExId().text16());
    if (UToolTipHandler::isAutoAssign()) {
        // Automatic tip identifiers: a named view without its own keeps the skin's name for
        // them, and "off" keeps the view out of them.
        if (element.getTipExId().isEmpty() && !element.getName().isEmpty()) {
            const String name(substituteVariables(element.getName().text8(), false));
            UToolTipHandler::setViewName(view, name.text16());
        } else if (element.getTipExId() == UToolTipHandler::kTipExIdOff) {
            UToolTipHandler::disableAutoAssign(view);
        }
    }
    // The "embedded" properties go with the view as one collection.
    UPropertyCollection* embedded = nullptr;
    for (int32 i = 0; i < element.countChildren(); ++i) {
        UIElement* child = element.getChild(i);
        // Style bit 0 marks a property as "embedded"; the others are read by the kinds they belong
        // to.
        if (child->getKind() != UIElement::kProperty ||
            !(static_cast<UIPropertyElement*>(child)->getStyle() & 1))
            continue;
        // Made with the first such property, so a view without any gets no attribute.
        if (!embedded) embedded = new UPropertyCollection;
        embedded->addProperty(child->getName().text16(),
                              static_cast<UIPropertyElement*>(child)->getValue().text16());
    }
    if (embedded) {
        setAttributeValueUnknown(view->getAttributeList(), kPropertyCollectionAttribute, embedded, 2);
        // The creation reference is dropped once the attribute list has the collection. The view's
        // attributes then decide how long it lives.
        embedded->FObject::release();
    }
    const std::vector<std::string> command = UIWizard::splitPieces(element.getCommand().text8(), '|');
    // Needs exactly two pieces: "Edit|Undo" gives the category Edit and the name Undo, while a
    // text without '|' or with two of them sets no command at all.
    if (command.size() == 2) {
        const std::string category = substituteVariables(command[0].c_str(), false);
        const std::string name = substituteVariables(command[1].c_str(), false);
        setAttributeValueText(view->getAttributeList(), kCommandCategoryAttribute, String(category.c_str()));
        setAttributeValueText(view->getAttributeList(), kCommandNameAttribute, String(name.c_str()));
    }
    if (element.getAttach()) view->setAttach(element.getAttach());
    if (element.getSizeRect().isEmpty()) view->sizeToContent(0, 0);
    if (element.isNoRemote())
        view->setRemoteFocusExcluded(1, true);
    else if (element.isFocusOff())
        view->setFocusable(false);
    if (controller) {
        // The controller may return the view itself, another one in its place, or null to drop it.
        // Our reference to the first view is released when the result differs, so a controller
        // that wraps it must hold a reference of its own.
        UView* wrapped = controller->onViewCreated(view, &element);
        if (wrapped != view) view->release();
        view = wrapped;
    }
    // A view without a parent goes to the caller as it is, and a "cursor" attribute has no effect
    // on it.
    if (!view || !parent) return view;
    // A skin cursor over the view is shown by a cursor area laid under it.
    if (!element.getCursor().isEmpty())
        if (UCursor* cursor = getDescription()->findCursor(element.getCursor().text8())) {
            // Added before the view so that it lies below it. It takes the view's frame and
            // attachment, and so must come after both are settled and after the controller may
            // have exchanged the view.
            auto* area = new UCursorView(view->getFrameRect(), cursor, nullptr);
            area->setAttach(view->getAttach());
            if (!parent->addSubView(area)) area->release();
        }
    if (!parent->addSubView(view)) {
        view->release();
        view = nullptr;
    }
    return view;
}

// Builds only the children of a template into the parent. The template's own size, background,
// scheme and "data" controller are not applied. An unknown name or too deep a nesting adds
// nothing, and the caller is not told.
void UIWizard::buildTemplateChildren(UView* parent, const char8* name, IController* controller) {
    TemplateNesting nesting(templateDepth);
    UIViewElement* found = name && *name ? getDescription()->findTemplate(name) : nullptr;
    if (found && nesting.isEntered()) buildChildren(parent, *found, controller);
}

// Builds the children into the parent and puts a separator between each two neighbours: three
// views get two separators, while one view or none gets no separator.
void UIWizard::buildSeparated(UView* parent, UIElement& element, IController* controller) {
    auto& separated = static_cast<UISeparatedElement&>(element);
    const int32 before = parent->countSubViews();
    buildChildren(parent, element, controller);
    const int32 after = parent->countSubViews();
    // The views built here, noted before the separators go in between them.
    std::vector<UView*> panes;
    // The pointers are collected first because each separator added below changes the number of
    // subviews in the parent.
    for (int32 i = before; i < after; ++i) panes.push_back(parent->getSubViewAt(i));
    UBitmap* bitmap = separated.getBitmap().empty() ? nullptr : findBitmap(separated.getBitmap().c_str());
    for (size_t i = 0; i + 1 < panes.size(); ++i) {
        UView* separator =
            new USeparatorView(panes[i], panes[i + 1], static_cast<uint32>(separated.getStyle()), bitmap,
                               USeparatorView::getDefaultDividerSize());
        // Set before the controller sees the separator, since what it returns may be a view of
        // another class, for which this cast would not hold.
        static_cast<USeparatorView*>(separator)->setMinFirst(separated.getMinTopLeft());
        static_cast<USeparatorView*>(separator)->setMinSecond(separated.getMinBottomRight());
        if (controller) {
            UView* wrapped = controller->onViewCreated(separator, &separated);
            // The same exchange as in buildView: a different result replaces the separator, and
            // null leaves this gap without one.
            if (wrapped != separator) separator->release();
            separator = wrapped;
        }
        if (separator && !parent->addSubView(separator)) separator->release();
    }
}

// Collects the content in a temporary view and makes it the client of a new scroll view. The
// content comes from the named template, else from the element's own children; with neither, no
// scroll view is made.
void UIWizard::buildScrollView(UView* parent, UIElement& element, IController* controller) {
    auto& scroll = static_cast<UIScrollViewElement&>(element);
    auto* content = new UView(URect(FRect(0, 0, 0, 0)), nullptr);
    if (!scroll.getChild().empty()) {
        buildTemplateChildren(content, scroll.getChild().c_str(), controller);
    } else if (element.countChildren() > 0) {
        buildChildren(content, element, controller);
    } else {
        content->release();
        return;
    }
    UView* client = content;
    if (content->countSubViews() == 1) {
        // The one view becomes the client itself.
        client = content->getSubViewAt(0);
        // Taken out before the temporary view is released, so the reference passes to client
        // instead of ending with its container.
        content->removeSubView(client);
        content->release();
    } else {
        content->sizeToContent(0, 0);
    }
    FRect frame = scroll.getSizeRect();
    const FRect& clientFrame = client->getFrameRect().rect;
    // Sides the skin left out are taken from the client, each on its own. A frame at 5, 5 with a
    // width of 100 and no height over a client 300 high becomes 5, 5, 105, 305, so only the width
    // scrolls.
    if (frame.getWidth() <= 0) frame.right = frame.left + clientFrame.getWidth();
    if (frame.getHeight() <= 0) frame.bottom = frame.top + clientFrame.getHeight();
    // Skin scroll views have bars of a fixed width, whatever the scheme says.
    auto* view = new UScrollView(URect(frame), static_cast<UScrollView::StyleBits>(scroll.getStyle()), client,
                                 -1, kSkinScrollBarWidth);
    if (scroll.getAttach()) view->setAttach(scroll.getAttach());
    // An empty or unknown name gives null, and the scroll view keeps its own value for that
    // direction. The reference is held only until the method ends.
    const HeldReference horizontal(getValue(scroll.getHorizontalValue().c_str(), controller));
    if (UValue* value = asValue(horizontal.get())) view->setHScrollValue(value);
    const HeldReference vertical(getValue(scroll.getVerticalValue().c_str(), controller));
    if (UValue* value = asValue(vertical.get())) view->setVScrollValue(value);
    UColor background;
    if (!scroll.getBgColor().empty() && resolveColor(scroll.getBgColor().c_str(), background))
        view->setBackground(UBrush(background));
    if (!parent->addSubView(view)) view->release();
}
