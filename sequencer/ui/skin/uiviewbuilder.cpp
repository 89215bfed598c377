#include "sequencer/ui/skin/uiviewbuilder.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/uview.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

FObject* theAccessor = nullptr;

std::string trimmedPiece(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    size_t last = text.size();
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    return text.substr(first, last - first);
}

std::vector<std::string> splitPieces(const std::string& text, char8 separator) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (true) {
        const size_t end = text.find(separator, at);
        pieces.push_back(
            trimmedPiece(text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
        if (end == std::string::npos) return pieces;
        at = end + 1;
    }
}

// The controller interface of the child controller of that name, with a reference; null for none.
IController* childController(IController* controller, const char8* name) {
    FUnknown* object = controller ? controller->getObject(name) : nullptr;
    IController* found = nullptr;
    if (!object || object->queryInterface(IController::iid, reinterpret_cast<void**>(&found)) != kResultOk)
        return nullptr;
    return found;
}

// The controller's value of that name, else its named object; no reference added.
FUnknown* controllerObject(IController* controller, const char8* name) {
    if (UValue* value = controller->findValue(name)) return value;
    return controller->getObject(name);
}

} // namespace

GPreferenceValueAccessor* GPreferenceValueAccessor::instance() {
    if (!theAccessor && !singletonsDestroyed()) {
        theAccessor = new GPreferenceValueAccessor;
        addSingleton(&theAccessor);
    }
    return static_cast<GPreferenceValueAccessor*>(theAccessor);
}

UValue* GPreferenceValueAccessor::getValue(const char8* name) const {
    if (!name || std::strncmp(name, kPrefix, std::strlen(kPrefix)) != 0) return nullptr;
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return nullptr;
    std::vector<std::string> pieces = splitPieces(name, ':');
    pieces.erase(pieces.begin());
    FTranslator* translator = FTranslator::instance();
    std::vector<String> translated;
    for (const std::string& piece : pieces) {
        const String text(piece.c_str());
        translated.emplace_back(translator ? translator->translate(text.text16()) : text.text16());
    }
    // The last piece names the preference, the ones before its page.
    String path;
    for (size_t i = 0; i + 1 < translated.size(); ++i) {
        if (i > 0) path.append(u"/");
        path.append(translated[i]);
    }
    GPreference* found = manager->findPreference(path.text16(), translated.back().text8());
    if (!found || !found->isTypeOf("GPreferenceValue")) return nullptr;
    return static_cast<GPreferenceValue*>(found)->getValue();
}

FUnknown* UIWizard::getValue(const char8* name, IController* controller) {
    if (!name || !*name) return nullptr;
    const std::string substituted = substituteVariables(name, false);
    FUnknown* found = nullptr;
    if (controller && substituted.find('/') != std::string::npos) {
        const std::vector<std::string> pieces = splitPieces(substituted, '/');
        IController* reached = controller;
        reached->addRef();
        for (size_t i = 0; reached && i + 1 < pieces.size(); ++i) {
            IController* child = childController(reached, pieces[i].c_str());
            reached->release();
            reached = child;
        }
        if (reached) {
            found = controllerObject(reached, pieces.back().c_str());
            if (found) found->addRef();
            reached->release();
        }
        if (found) return found;
    }
    // The value-define registry defines no values yet; the controller, then the preferences.
    if (controller) found = controllerObject(controller, substituted.c_str());
    if (!found)
        if (GPreferenceValueAccessor* accessor = GPreferenceValueAccessor::instance())
            found = accessor->getValue(substituted.c_str());
    if (found) found->addRef();
    return found;
}

bool UIWizard::resolveColor(const char8* name, UColor& out) {
    if (!name) return false;
    return parseColorText(substituteVariables(name, false), out);
}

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

bool UIWizard::runDialog(const char8* templateName, IController* controller, uint32 windowFlags,
                         const char16* title, int32 margin) {
    SchemeOverrideScope dialogScheme(UScheme::getDialogScheme());
    UView* view = createView(templateName, nullptr, controller);
    if (!view) return false;
    const String shownTitle(title ? String(title) : view->getName());
    auto* dialog = new UModalDialog(URect(FRect(0, 0, 100, 100)), windowFlags, shownTitle.text16());
    if (margin < 0) {
        UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
        margin = scheme ? scheme->getMetric(0) : 0;
    }
    // The margin goes on every side: the content moves in by it, the dialog grows by it beyond.
    FRect placed = view->getFrameRect().rect;
    placed.moveTo(FPoint(margin, margin));
    view->setSize(URect(placed), false);
    if (!dialog->addSubView(view)) view->release();
    dialog->sizeToContent(margin, margin);
    const FRect& size = dialog->getFrameRect().rect;
    dialog->setSizeLimits(URect(FRect(size.getWidth(), size.getHeight(), INT32_MAX, INT32_MAX)));
    if (controller) dialog->setController(controller);
    const String name(templateName);
    dialog->setName(name.text16());
    dialog->run();
    dialog->release();
    return true;
}
