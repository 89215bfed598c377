#include "sequencer/ui/skin/uiwizard.h"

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

void UIWizard::prepare() {
    errorText = String();
    contextText = String();
}

bool UIWizard::load(const FNPath&) {
    errorText = u"No skin description reader";
    return false;
}
