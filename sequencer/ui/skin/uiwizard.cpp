#include "sequencer/ui/skin/uiwizard.h"

#include "sequencer/ui/graphics/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uschemeclass.h"

#include <cstring>

namespace {
UIWizard* current = nullptr;
} // namespace

UIWizard::~UIWizard() {
    if (current == this) current = nullptr;
}

UIWizard* UIWizard::instance() {
    if (!current) current = new UIWizard;
    return current;
}

void UIWizard::setInstance(UIWizard* wizard) {
    UIWizard* previous = current;
    current = wizard;
    if (previous && previous != wizard) previous->release();
}

void UIWizard::destroyInstance() {
    UIWizard* wizard = current;
    current = nullptr;
    if (wizard) wizard->release();
}

void UIWizard::apply() {
    if (UIDescription* description = getDescription()) description->registerCursors();
}

void UIWizard::prepare() {
    errorText = String();
    contextText = String();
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
