/*
 * Converts skin texts for display and finds named views in an element tree. Titles pass through
 * translateSkinText, whose single shared String is overwritten by each call with a non-null text.
 * The view search asks the current UIWizard which variants are visible, so its answer can change
 * with the wizard's conditions.
 */
#include "sequencer/ui/skin/uiskintext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <string>

namespace {

// The one text translateSkinText answers; kept for the whole run.
String& sharedSkinText() {
    // Allocated once and not deleted, so the buffer outlives static destructors.
    static auto* text = new String;
    return *text;
}

// Whether the current skin manager lets a variant's content be seen; without one it does.
bool variantShows(const UIElement& variant) {
    // The variant's name itself is the condition text.
    UIWizard* wizard = UIWizard::current();
    if (!wizard) return true;
    const std::string condition = variant.getName().text8();
    return wizard->evaluateCondition(condition.c_str(), nullptr);
}

} // namespace

const char16* translateSkinText(const char8* text) {
    if (!text) return nullptr;
    String& shared = sharedSkinText();
    shared.assign(text);
    const bool converted = shared.toWideString(0);
    if (!converted) shared.assign(u"");
    const char16* wide = shared.text16();
    if (!wide) wide = u"";
    if (skinLoaderOptions & kSkinTranslateTexts) return FTranslator::instance()->translate(wide);
    return wide;
}

void readTitleAttribute(String& out, const UIAttributeList& attributes) {
    out.assign(u"");
    // Presence decides, not content: an empty "title" still keeps "titleNT" from being read.
    if (const char8* title = attributes.getValue("title")) {
        out.assign(translateSkinText(title));
        return;
    }
    if (const char8* plain = attributes.getValue("titleNT")) out.assign(plain);
}

// Depth first in child order: each child is tested before its own subtree. The element searched
// from is not tested, so starting at a hidden variant does search its children.
UIElement* UIElement::findViewByName(const char8* text) const {
    if (!text || children.empty()) return nullptr;
    const ConstString key(text);
    for (UIElement* child : children) {
        if (child->isKindOf(kView) && child->getName().compare(key) == 0) return child;
        if (child->children.empty()) continue;
        // A variant whose condition is false hides its views.
        if (child->getKind() == kVariant && !variantShows(*child)) continue;
        if (UIElement* found = child->findViewByName(text)) return found;
    }
    return nullptr;
}
