/*
 * Maps skin XML tags to small integers and integers to element objects, all through one constant
 * table in which a kind is simply a row index. Text goes in through findKind, which scans the rows
 * and answers an index. create then turns that index into a new element, by calling the function
 * pointer stored in the row. getTag goes the other way, from index to text. Since kinds are
 * positions, the rows and the enumerators of UISkinTags::Kind have to be changed together. Nothing
 * here is modified at run time, so the lookups depend on no earlier call.
 */
#include "sequencer/ui/skin/uiskintags.h"

#include "sequencer/ui/skin/uibitmapcollectionelement.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uibitmapfontelement.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/skin/uicontainerelements.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uilayoutelements.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uisettingselements.h"
#include "sequencer/ui/skin/uitaglist.h"
#include "sequencer/ui/skin/uitextelements.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <cstring>

namespace {

// Gives each element class a plain function of the type UISkinTags::Creator, so the table can hold
// its address; a constructor has no address to store. A class named in a row must be complete
// here, have a default constructor and convert to UIElement*, which is why the element headers are
// included above. The object comes from plain new and is handed over as a raw pointer.
template <class Element> UIElement* createSkinElement() {
    return new Element;
}

// One row per kind, in kind order.
constexpr UISkinTags::Entry kSkinTagTable[] = {
    {"unknown", createSkinElement<UIElement>},
    {"comment", createSkinElement<UICommentElement>},
    {"skin", createSkinElement<UISkinElement>},
    {"header", createSkinElement<UIHeaderElement>},
    {"info", createSkinElement<UIInfoElement>},
    {"include", createSkinElement<UIIncludeElement>},
    {"resources", createSkinElement<UIResourcesElement>},
    {"res", createSkinElement<UIResElement>},
    {"bitmap", createSkinElement<UIBitmapElement>},
    {"filmstrip", createSkinElement<UIFilmStripElement>},
    {"dbitmap", createSkinElement<UIDBitmapElement>},
    {"bitmapcollection", createSkinElement<UIBitmapCollectionElement>},
    {"propertycollection", createSkinElement<UIPropertyCollectionElement>},
    {"section", createSkinElement<UISectionElement>},
    {"cursor", createSkinElement<UICursorElement>},
    {"animation", createSkinElement<UIAnimationElement>},
    {"fontres", nullptr},
    {"bitmapfont", createSkinElement<UIBitmapFontElement>},
    {"shape", nullptr},
    {"area", nullptr},
    {"preset", createSkinElement<UIPresetElement>},
    {"scheme", createSkinElement<UISchemeElement>},
    {"color", createSkinElement<UIColorElement>},
    {"size", createSkinElement<UISizeElement>},
    {"brush", nullptr},
    {"pen", nullptr},
    {"surface", createSkinElement<UISurfaceElement>},
    {"translations", createSkinElement<UITranslationsElement>},
    {"scripts", createSkinElement<UIScriptsElement>},
    {"script", createSkinElement<UIScriptElement>},
    {"definitions", createSkinElement<UIDefinitionsElement>},
    {"define", createSkinElement<UIDefineElement>},
    {"customsettings", createSkinElement<UICustomSettingsElement>},
    {"customitem", createSkinElement<UICustomItemElement>},
    {"templates", createSkinElement<UITemplatesElement>},
    {"frame", createSkinElement<UIFrameElement>},
    {"row", createSkinElement<UIRowElement>},
    {"col", createSkinElement<UIColElement>},
    {"font", createSkinElement<UIFontElement>},
    {"variant", createSkinElement<UIVariantElement>},
    {"controller", createSkinElement<UIControllerElement>},
    {"separated", createSkinElement<UISeparatedElement>},
    {"property", createSkinElement<UIPropertyElement>},
    {"for", createSkinElement<UIForElement>},
    {"set", createSkinElement<UISetElement>},
    {"mutable", createSkinElement<UIMutableElement>},
    {"view", createSkinElement<UIViewElement>},
    {"template", createSkinElement<UITemplateElement>},
    {"control", createSkinElement<UIControlElement>},
    {"align", createSkinElement<UIAlignElement>},
    {"alternative", createSkinElement<UIAlternativeElement>},
    {"button", createSkinElement<UIButtonElement>},
    {"helpbutton", createSkinElement<UIHelpButtonElement>},
    {"switch", createSkinElement<UISwitchElement>},
    {"checkbox", createSkinElement<UICheckBoxElement>},
    {"radiobutton", createSkinElement<UIRadioButtonElement>},
    {"radiogroup", createSkinElement<UIRadioGroupElement>},
    {"scrollbar", createSkinElement<UIScrollBarElement>},
    {"slider", createSkinElement<UISliderElement>},
    {"rangeslider", createSkinElement<UIRangeSliderElement>},
    {"knob", createSkinElement<UIKnobElement>},
    {"ringknob", createSkinElement<UIRingKnobElement>},
    {"text", createSkinElement<UITextElement>},
    {"edit", createSkinElement<UIEditElement>},
    {"valuebox", createSkinElement<UIValueBoxElement>},
    {"rationalbox", createSkinElement<UIRationalBoxElement>},
    {"updownbox", createSkinElement<UIUpDownBoxElement>},
    {"optmenu", createSkinElement<UIOptMenuElement>},
    {"opttoggle", createSkinElement<UIOptToggleElement>},
    {"bitmaptext", createSkinElement<UIBitmapTextElement>},
    {"image", createSkinElement<UIImageElement>},
    {"label", createSkinElement<UILabelElement>},
    {"textview", createSkinElement<UITextViewElement>},
    {"expandable", createSkinElement<UIExpandableElement>},
    {"rowcol", createSkinElement<UIRowColElement>},
    {"rack", createSkinElement<UIRackElement>},
    {"bitmapscale", createSkinElement<UIBitmapScaleElement>},
    {"bitmapdisplay", createSkinElement<UIBitmapDisplayElement>},
    {"decor", createSkinElement<UIDecorElement>},
    {"multipane", createSkinElement<UIMultiPaneElement>},
    {"listbox", createSkinElement<UIListBoxElement>},
    {"progressbar", createSkinElement<UIProgressBarElement>},
    {"bitmapradiobutton", createSkinElement<UIBitmapRadioButtonElement>},
    {"graphics", createSkinElement<UIGraphicsElement>},
    {"a", createSkinElement<UIAnchorElement>},
    {"customview", createSkinElement<UICustomViewElement>},
    {"scrolldisplay", createSkinElement<UIScrollDisplayElement>},
    {"texteditor", createSkinElement<UITextEditorElement>},
    {"pathselector", createSkinElement<UIPathSelectorElement>},
    {"scrollview", createSkinElement<UIScrollViewElement>},
    {"matrix", createSkinElement<UIMatrixElement>},
    {"columns", createSkinElement<UIColumnsElement>},
    {"column", createSkinElement<UIColumnElement>},
    {"extensible", createSkinElement<UIExtensibleElement>},
    {"sizehandle", createSkinElement<UISizeHandleElement>},
    {"hoverpad", createSkinElement<UIHoverPadElement>},
    {"dependentcontentview", createSkinElement<UIDependentContentViewElement>},
    {"popupoverlaygadget", createSkinElement<UIPopupOverlayGadgetElement>},
    {"keycommandmemo", createSkinElement<UIKeyCommandMemoElement>},
    {"texture", createSkinElement<UITextureElement>},
    {"render", createSkinElement<UIRenderElement>},
    {"dragpad", createSkinElement<UIDragPadElement>},
    {"bitmaptextswitch", createSkinElement<UIBitmapTextSwitchElement>},
    {"windowcomposer", createSkinElement<UIWindowComposerElement>},
    {"windowcomposerview", createSkinElement<UIWindowComposerViewElement>},
    {"exchangeable", createSkinElement<UIExchangeableElement>},
    {"taglist", createSkinElement<UITagListElement>},
    {"item", createSkinElement<UIItemElement>},
    {"valuedefine", createSkinElement<UIValueDefineElement>},
    {"viewlist", createSkinElement<UIViewListElement>},
};

// Compares row count with enumerator count only: adding a kind without its row, or a row without
// its kind, stops the build. It does not see order. Two swapped rows would still compile, and both
// kinds would then answer the other's tag and create the other's class. A new kind therefore goes
// at the same position in both lists; one added after kViewList also needs kKindCount to be based
// on the new last enumerator.
static_assert(sizeof(kSkinTagTable) / sizeof(kSkinTagTable[0]) == UISkinTags::kKindCount);

} // namespace

// The one range check that getTag and create rely on. kind is signed, so the lower bound matters:
// kNoKind (-1) ends here as null instead of indexing before the table. The pointer leads into
// static storage, stays valid for the whole run and must not be freed.
const UISkinTags::Entry* UISkinTags::getEntry(int32 kind) {
    return kind >= 0 && kind < kKindCount ? &kSkinTagTable[kind] : nullptr;
}

// Also answers for kinds without a class, since those rows still carry a tag: getTag(16) is
// "fontres" although create(16) is null.
const char8* UISkinTags::getTag(int32 kind) {
    const Entry* entry = getEntry(kind);
    return entry ? entry->tag : nullptr;
}

// A linear scan in kind order. The result has to be tested against kNoKind and not against 0,
// because 0 is a real answer: the text "unknown" matches row 0. For example, "rowcol" with length
// 3 is treated as "row": "resources" fails on length, "res" has the right length but other bytes,
// and row 36 matches, so the answer is 36 (kRow).
int32 UISkinTags::findKind(const char8* tag, int32 length) {
    if (!tag) return kNoKind;
    // Any negative length means zero-terminated, not just -1. With an explicit length the text
    // need not be terminated, so a tag name can be looked up in place inside a larger buffer.
    const size_t size = length < 0 ? std::strlen(tag) : static_cast<size_t>(length);
    for (int32 kind = 0; kind < kKindCount; ++kind) {
        const char8* entry = kSkinTagTable[kind].tag;
        // Most tags differ in their first byte; "" never matches a table tag.
        if (size == 0 || entry[0] != tag[0]) continue;
        // The length test comes first and guards the memcmp: once both sizes agree, the comparison
        // stays inside both texts. It also rules out prefix matches, so "script" does not stop at
        // "scripts", which stands one row earlier.
        if (std::strlen(entry) == size && std::memcmp(entry, tag, size) == 0) return kind;
    }
    return kNoKind;
}

// Two separate nulls are handled: no row at all, and a row whose creator is null. The result of
// findKind can thus be passed on unchecked, but the returned pointer has to be tested before use,
// because a known tag such as "brush" yields null too.
UIElement* UISkinTags::create(int32 kind) {
    const Entry* entry = getEntry(kind);
    return entry && entry->create ? entry->create() : nullptr;
}
