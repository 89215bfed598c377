#include "sequencer/ui/skin/uiwizard.h"

#include "sequencer/ui/graphics/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/skin/uskinlistener.h"

#include <algorithm>
#include <cstring>

namespace {
UIWizard* theWizard = nullptr;
} // namespace

UIWizard::~UIWizard() {
    if (theWizard == this) theWizard = nullptr;
    // The listeners are not told: they unregister from whichever loader is current then.
    skinListeners.clear();
    if (description) description->release();
}

UIWizard* UIWizard::instance() {
    if (!theWizard) theWizard = new UIWizard;
    return theWizard;
}

UIWizard* UIWizard::current() {
    return theWizard;
}

void UIWizard::setInstance(UIWizard* wizard) {
    UIWizard* previous = theWizard;
    theWizard = wizard;
    if (!previous || previous == wizard) return;
    // The listeners follow the skin, not one loader: the new loader tells them from now on.
    if (wizard)
        wizard->skinListeners.insert(wizard->skinListeners.begin(), previous->skinListeners.begin(),
                                     previous->skinListeners.end());
    previous->skinListeners.clear();
    previous->release();
}

void UIWizard::destroyInstance() {
    UIWizard* wizard = theWizard;
    theWizard = nullptr;
    if (wizard) wizard->release();
}

void UIWizard::setDescription(UIDescription* loaded) {
    if (loaded == description) return;
    if (loaded) loaded->addRef();
    UIDescription* previous = description;
    description = loaded;
    if (previous) previous->release();
}

UView* UIWizard::createView(const char8*, UIViewElement*, IController*) {
    return nullptr;
}

void UIWizard::addSkinListener(USkinListener* listener) {
    if (listener) skinListeners.push_back(listener);
}

void UIWizard::removeSkinListener(USkinListener* listener) {
    const auto found = std::find(skinListeners.begin(), skinListeners.end(), listener);
    if (found != skinListeners.end()) skinListeners.erase(found);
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
