// `PluxCtrlInternalEffect`'s view factory for the plug-in editor window's header: the skin loader
// asks the device for a view per element; the device node's views come first, then the program
// name field ("programName") and the plug-in name label ("name"), which the window side makes
// through the maker it installs (the skin's elements are the window side's). Main thread only.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include <cstring>

namespace {

PluxCtrlInternalEffect::IEditorViews* installedEditorViews = nullptr;

bool textHolds(const char8* text, const char8* word) {
    return text && std::strstr(text, word) != nullptr;
}

} // namespace

void PluxCtrlInternalEffect::setEditorViews(IEditorViews* views) {
    installedEditorViews = views;
}

PluxCtrlInternalEffect::IEditorViews* PluxCtrlInternalEffect::getEditorViews() {
    return installedEditorViews;
}

uint32 PluxCtrlInternalEffect::programFieldStyle(const char8* style) {
    struct Word {
        const char8* text;
        uint32 bit;
    };
    static constexpr Word kWords[] = {
        {"transparent", 0x200}, {"led", 0x20}, {"nodraw", 0x2000}, {"fit-string", 0x80}};
    uint32 bits = 0x800;
    for (const Word& word : kWords)
        if (textHolds(style, word.text)) bits |= word.bit;
    return bits;
}

int32 PluxCtrlInternalEffect::programFieldJustification(const char8* just) {
    if (textHolds(just, "left")) return 1;
    if (textHolds(just, "right")) return 2;
    return 0;
}

UView* PluxCtrlInternalEffect::createView(const char8* name, UIViewElement* element) {
    if (!element) return nullptr;
    if (UView* view = PluxCtrlEffect::createView(name, element)) return view;
    return installedEditorViews ? installedEditorViews->createHeaderView(this, name, element) : nullptr;
}
