#include "sequencer/ui/skin/uiwizard.h"

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/skin/uskinlistener.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/views/uview.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
UIWizard* theWizard = nullptr;

// A colour made by name (UColor's name constructor) is first looked up in the current skin.
bool wizardNamedColor(const char8* name, UColor& out) {
    return theWizard && theWizard->getDescription()->findColor(name, out);
}

// The loader that is current decides whether names reach a skin: installed with a loader,
// removed when there is none, so no lookup outlives it.
void followWizard() {
    UColor::setNamedColorLookup(theWizard ? &wizardNamedColor : nullptr);
}

// Skin listeners of a loader that went while they live: the next current loader takes them.
// Never destroyed: listeners that end while the process exits still take themselves out.
std::vector<USkinListener*>& waitingSkinListeners() {
    static auto* waiting = new std::vector<USkinListener*>;
    return *waiting;
}

// Moves listeners to the front of into, before those registered there already.
void handOverSkinListeners(std::vector<USkinListener*>& from, std::vector<USkinListener*>& into) {
    into.insert(into.begin(), from.begin(), from.end());
    from.clear();
}
} // namespace

UIWizard::~UIWizard() {
    if (theWizard == this) {
        theWizard = nullptr;
        followWizard();
        handOverSkinListeners(skinListeners, waitingSkinListeners());
    }
    // The listeners are not told: they unregister from whichever loader is current then.
    skinListeners.clear();
    if (description) description->release();
}

UIWizard* UIWizard::instance() {
    if (!theWizard) {
        theWizard = new UIWizard;
        followWizard();
        handOverSkinListeners(waitingSkinListeners(), theWizard->skinListeners);
    }
    return theWizard;
}

UIWizard* UIWizard::current() {
    return theWizard;
}

void UIWizard::setInstance(UIWizard* wizard) {
    UIWizard* previous = theWizard;
    theWizard = wizard;
    followWizard();
    if (previous == wizard) return;
    // The listeners follow the skin, not one loader: the new loader tells them from now on, and
    // without one they wait for the next.
    if (previous) handOverSkinListeners(previous->skinListeners, waitingSkinListeners());
    if (wizard) handOverSkinListeners(waitingSkinListeners(), wizard->skinListeners);
    if (!previous) return;
    // So do the skin conditions the application defined before the loader was replaced.
    if (wizard)
        for (const std::string& name : previous->defines) wizard->addDefine(name.c_str());
    previous->release();
}

void UIWizard::destroyInstance() {
    UIWizard* wizard = theWizard;
    theWizard = nullptr;
    followWizard();
    if (!wizard) return;
    handOverSkinListeners(wizard->skinListeners, waitingSkinListeners());
    wizard->release();
}

UIDescription* UIWizard::getDescription() {
    if (!description) description = new UIDescription;
    return description;
}

void UIWizard::setDescription(UIDescription* loaded) {
    if (loaded == description) return;
    if (loaded) loaded->addRef();
    UIDescription* previous = description;
    description = loaded;
    if (previous) previous->release();
}

namespace {

// Templates placing templates ("template" property) nest at most this deep, so that a template
// that places itself, directly or through others, ends instead of exhausting the stack.
constexpr int32 kMaxTemplateDepth = 16;

// The controller interface of an object a controller hands out by name, with a reference.
IController* subController(IController* controller, const std::string& name) {
    FUnknown* object = controller ? controller->getObject(name.c_str()) : nullptr;
    IController* found = nullptr;
    if (!object || object->queryInterface(IController::iid, reinterpret_cast<void**>(&found)) != kResultOk)
        return nullptr;
    return found;
}

// Whether the element's "condition" ("!" in front negates) holds: a skin define, else a
// condition of the controller.
bool conditionHolds(const UIWizard& wizard, const UIViewElement& element, IController* controller) {
    std::string condition = element.getPropertyText("condition");
    if (condition.empty()) return true;
    bool negate = false;
    if (condition[0] == '!') {
        negate = true;
        condition.erase(0, 1);
    }
    const bool holds =
        wizard.isDefined(condition.c_str()) || (controller && controller->checkCondition(condition.c_str()));
    return holds != negate;
}

} // namespace

UView* UIWizard::buildElement(const UIViewElement& element, IController* controller, int32 depth) {
    if (!conditionHolds(*this, element, controller)) return nullptr;

    // A "controller" property binds the element and its children to that sub-controller.
    IController* own = nullptr;
    const std::string subName = element.getPropertyText("controller");
    if (!subName.empty()) {
        own = subController(controller, subName);
        if (!own) return nullptr;
        controller = own;
    }

    auto& editable = const_cast<UIViewElement&>(element);
    const std::string name = element.getName().text8();
    UView* view = nullptr;
    if (controller && !name.empty()) {
        view = controller->createView(name.c_str(), &editable);
        // A view the controller made itself goes by the element's name when it has none, so
        // that it can be found by name like the views the skin's classes make.
        if (view && view->getName().isEmpty() && !view->isTypeOf("ULabel"))
            view->setName(element.getName().text16());
    }
    if (!view) {
        const std::string placed = element.getPropertyText("template");
        if (!placed.empty()) {
            if (depth < kMaxTemplateDepth)
                if (UIViewElement* found = description ? description->findTemplate(placed.c_str()) : nullptr)
                    view = buildPlaced(*found, &element, controller, depth + 1);
        } else if (UIViewClasses::Factory factory = UIViewClasses::find(element.getViewClass().c_str())) {
            std::string valueName = element.getPropertyText("value");
            if (valueName.empty()) valueName = name;
            UValue* value =
                controller && !valueName.empty() ? controller->findValue(valueName.c_str()) : nullptr;
            view = factory(element, value, controller);
            // A control bound to a value nobody publishes would work on a private value of its own
            // and do nothing: it is offered disabled.
            if (view && !value && view->isTypeOf("UControl", true)) view->setEnabled(false);
            if (view) {
                // A label's name is its text: it keeps the title it was made with.
                if (!name.empty() && view->getName().isEmpty() && !view->isTypeOf("ULabel"))
                    view->setName(element.getName().text16());
                if (element.getAttach()) view->setAttach(element.getAttach());
                if (const String* tooltip = element.findPropertyValue("tooltip"))
                    view->setTooltip(tooltip->text16());
            }
        }
    }
    if (view)
        for (int32 i = 0; i < element.countViews(); ++i)
            if (UView* child = buildElement(*element.getView(i), controller, depth)) {
                UView* added = controller ? controller->onViewCreated(child, element.getView(i)) : child;
                if (added != child) child->release();
                if (added && !view->addSubView(added)) added->release();
            }
    if (view && controller) controller->onViewBuilt(view, &editable);
    if (own) own->release();
    return view;
}

UView* UIWizard::buildPlaced(const UIViewElement& found, const UIViewElement* placeholder,
                             IController* controller, int32 depth) {
    UView* view = buildElement(found, controller, depth);
    if (!view || !placeholder) return view;
    // The placeholder decides where the view goes and how it follows its parent.
    const FRect& size = placeholder->getSizeRect();
    if (size.getWidth() > 0 && size.getHeight() > 0) view->setSize(URect(size), false);
    if (placeholder->getAttach()) view->setAttach(placeholder->getAttach());
    if (!placeholder->getName().isEmpty() && !view->isTypeOf("ULabel"))
        view->setName(placeholder->getName().text16());
    return view;
}

UView* UIWizard::createView(const char8* templateName, UIViewElement* element, IController* controller) {
    UIDescription* loaded = getDescription();
    UIViewElement* found = loaded && templateName ? loaded->findTemplate(templateName) : nullptr;
    if (!found) return nullptr;
    return buildPlaced(*found, element, controller, 0);
}

void UIWizard::addSkinListener(USkinListener* listener) {
    if (listener) skinListeners.push_back(listener);
}

void UIWizard::removeSkinListener(USkinListener* listener) {
    const auto found = std::find(skinListeners.begin(), skinListeners.end(), listener);
    if (found != skinListeners.end()) skinListeners.erase(found);
}

void UIWizard::forgetSkinListener(USkinListener* listener) {
    if (theWizard) theWizard->removeSkinListener(listener);
    std::vector<USkinListener*>& waiting = waitingSkinListeners();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), listener), waiting.end());
}

void UIWizard::notifySkinListeners() {
    // A listener may unregister others or itself while it is told: walk a copy and skip those
    // that are gone.
    const std::vector<USkinListener*> told = skinListeners;
    for (USkinListener* listener : told)
        if (std::find(skinListeners.begin(), skinListeners.end(), listener) != skinListeners.end())
            listener->skinChanged();
}

void UIWizard::apply() {
    if (UIDescription* description = getDescription()) description->registerCursors();
}

void UIWizard::prepare() {
    errorText = String();
    contextText = String();
}

void UIWizard::finish() {
    notifySkinListeners();
}

bool UIWizard::load(const FNPath&) {
    errorText = u"No skin description reader";
    return false;
}

UScheme* UIWizard::findScheme(const char8* name) {
    if (!name || !*name) return nullptr;
    if (UScheme* scheme = USchemeClass::lookup(name)) return scheme;
    if (std::strcmp(name, "main") == 0) return UScheme::getDefaultScheme();
    if (std::strcmp(name, "dialog") == 0) return UScheme::getDialogScheme();
    return nullptr;
}

bool UIWizard::parseFrameStyle(const char8* keyword, int32& out) {
    struct Style {
        const char8* keyword;
        int32 type;
    };
    static const Style kStyles[] = {
        {"workarea", UScheme::kWorkArea},          {"dialogframe", UScheme::kDialogFrame},
        {"groupframe", UScheme::kGroupFrame},      {"toptab-inactive", UScheme::kTopTabInactive},
        {"separator", UScheme::kSeparator},        {"menuarrow", UScheme::kMenuArrow},
        {"solidrect", UScheme::kSolidRect},        {"solidroundrect", UScheme::kSolidRoundRect},
        {"framerect", UScheme::kFrameRect},        {"frameroundrect", UScheme::kFrameRoundRect},
        {"invisible", UScheme::kInvisible},        {"mousedowntrue", UScheme::kMouseDownTrue},
        {"wheelmovetrue", UScheme::kWheelMoveTrue}};
    if (!keyword) return false;
    for (const Style& style : kStyles)
        if (std::strcmp(style.keyword, keyword) == 0) {
            out = style.type;
            return true;
        }
    return false;
}

void UIWizard::addDefine(const char8* name) {
    if (!name || !*name || isDefined(name)) return;
    defines.emplace_back(name);
}

void UIWizard::undefine(const char8* name) {
    if (!name) return;
    defines.erase(std::remove(defines.begin(), defines.end(), std::string(name)), defines.end());
}

bool UIWizard::isDefined(const char8* name) const {
    if (!name) return false;
    return std::find(defines.begin(), defines.end(), std::string(name)) != defines.end();
}

UView* UIWizard::createViewFromTemplate(const char8* templateName, IController* controller, UView* parent) {
    UView* view = createView(templateName, nullptr, controller);
    if (view && parent) {
        view->addRef(); // the parent takes this one; the caller keeps the first
        if (!parent->addSubView(view)) view->release();
    }
    return view;
}

UBitmap* UIWizard::findBitmap(const char8* name, int32 flags) const {
    return description ? description->findBitmap(name, flags) : nullptr;
}
