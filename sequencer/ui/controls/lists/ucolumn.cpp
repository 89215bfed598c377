/*
 * Keeps the shown title in step with the key: the constructor that takes a title and setTitle both
 * end in updateDisplayTitle, while a copy takes over the title already shown without asking the
 * translator.
 */
#include "sequencer/ui/controls/lists/ucolumn.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/localization/ftranslator.h"

CMOBJECT_REGISTER(UColumn, CmObject, 2)

UColumn::UColumn() = default;

UColumn::UColumn(int32 width, const char16* title, int32 minWidth, bool translate, const char16* tooltip)
    : width(width), minWidth(minWidth == -1 ? width : minWidth), title(title ? title : u""),
      tooltip(tooltip ? tooltip : u""),
      flags(translate ? kMovable | kVisible : kMovable | kVisible | kVerbatimTitle) {
    // Runs in the body because it reads flags and title, which must be initialised by then.
    updateDisplayTitle();
}

UColumn::UColumn(const UColumn& other)
    : CmObject(other), width(other.width), minWidth(other.minWidth), title(other.title),
      displayTitle(other.displayTitle), tooltip(other.tooltip), flags(other.flags) {}

void UColumn::setTitle(const char16* text) {
    title.assign(text ? text : u"");
    updateDisplayTitle();
}

void UColumn::updateDisplayTitle() {
    // An empty key is never looked up; the shown title simply becomes empty too.
    if ((flags & kVerbatimTitle) || title.isEmpty()) {
        displayTitle.assign(title);
        return;
    }
    const char16* translated = FTranslator::instance()->translate(title.text16());
    // A translation that comes back empty would leave the header blank: show the key instead.
    displayTitle.assign(translated && translated[0] ? translated : title.text16());
}
