/*
 * Builds views from template elements by class name: a table of factory functions reads an
 * element's properties and returns a newly allocated view, bound to a value where the kind takes
 * one. The factories share small readers for frame, title, font and style bits, and the row/column
 * and rack factories also go through the public style and layout methods of `UIViewClasses`.
 * Registration, removal and lookup work on the registry kept by `UViewClass`, and each of them
 * first makes sure the built-in factories have been entered, so their order among callers does not
 * matter.
 */
#include "sequencer/ui/skin/uiviewclasses.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/controls/displays/uvalueswitchview.h"
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/urackview.h"
#include "sequencer/ui/views/urationalvaluebox.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uvaluebox.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

URect frameOf(const UIViewElement& element) {
    return URect(element.getSizeRect());
}

// A missing "title" and an empty one both come back as an empty string, so callers cannot tell
// them apart. The result is a copy; keep it in a local while a pointer from `text16()` is in use.
String titleOf(const UIViewElement& element) {
    const String* title = element.findPropertyValue("title");
    return title ? *title : String();
}

UView* makeView(const UIViewElement& element, UValue*, IController*) {
    return new UView(frameOf(element), element.getName().text16());
}

UView* makeLabel(const UIViewElement& element, UValue*, IController*) {
    auto* label = new ULabel(frameOf(element), titleOf(element).text16(),
                             element.getPropertyInt("align", ULabel::kLeft), 0);
    // Without a font on the element the label keeps the one it was constructed with.
    if (const UFont* font = element.getFont()) label->setTextFont(*font);
    return label;
}

// The control the scheme makes for the kind, or the standard one without a scheme.
UView* schemeControl(int32 kind, const UIViewElement& element, UValue* value) {
    const String title = titleOf(element);
    // Read as a single number here, unlike the word lists that `styleWordsOf` takes apart for the
    // value boxes and row/column views.
    const int32 style = element.getPropertyInt("style", 0);
    UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    // A scheme may also answer null for a kind; control then falls through to the standard
    // controls below, just as without a scheme.
    if (scheme)
        if (UView* view = scheme->createControl(kind, frameOf(element), style, value, title.text16()))
            return view;
    if (kind == UScheme::kTextButton)
        return new UTextButton(frameOf(element), value, title.text16(), static_cast<uint32>(style));
    // Any kind other than `kTextButton` ends here, so a new kind needs its own branch above. The
    // style number is not passed on: for a standard check box it has no effect.
    return new UCustomCheckBox(frameOf(element), value, title.text16());
}

UView* makeTextButton(const UIViewElement& element, UValue* value, IController*) {
    UView* view = schemeControl(UScheme::kTextButton, element, value);
    // The scheme decides which class it creates, so the type is tested before the cast; a control
    // of another class is returned without the element's font.
    if (view && element.getFont() && view->isTypeOf("UTextButton"))
        static_cast<UTextButton*>(view)->setFont(*element.getFont());
    return view;
}

UView* makeCheckBox(const UIViewElement& element, UValue* value, IController*) {
    UView* view = schemeControl(UScheme::kCheckBox, element, value);
    if (view && element.getFont() && view->isTypeOf("UCustomCheckBox"))
        static_cast<UCustomCheckBox*>(view)->setFont(*element.getFont());
    return view;
}

UView* makeValueText(const UIViewElement& element, UValue* value, IController*) {
    auto* display =
        new UValueDisplay(frameOf(element), value, element.getPropertyInt("align", ULabel::kLeft));
    if (const UFont* font = element.getFont()) display->setFont(*font);
    return display;
}

UView* makeTextEdit(const UIViewElement& element, UValue* value, IController*) {
    // The local string keeps the 8-bit name alive for the whole constructor call, which receives
    // only a pointer to it.
    const std::string name = element.getName().text8();
    auto* edit = new UTextEdit(frameOf(element), value, name.c_str());
    edit->setMaxLength(element.getPropertyInt("maxlength", UTextEdit::kDefaultMaxLength));
    return edit;
}

// One "style" token as bits: a number's own, a known word's bit, else none.
uint32 textStyleToken(const std::string& token) {
    if (token.empty()) return 0;
    // Only a leading digit marks a number; a token such as "-1" is looked up as a word.
    if (token[0] >= '0' && token[0] <= '9') {
        char* end = nullptr;
        const unsigned long long number = std::strtoull(token.c_str(), &end, 0);
        // The whole token must be a number that fits 32 bits. Base 0 accepts prefixes, so "0x10"
        // gives 16 and "010" gives 8, while "12px" and "0x100000000" give no bits at all rather
        // than a truncated value.
        return end && *end == '\0' && number <= 0xFFFFFFFFull ? static_cast<uint32>(number) : 0;
    }
    return UTextDisplay::styleOfWords(token.c_str());
}

// The text display properties every field shares: the font and, when given, the alignment.
void applyTextProperties(UTextDisplay& display, const UIViewElement& element) {
    if (const UFont* font = element.getFont()) display.setFont(*font);
    // Tested for presence first, so that an element without "just" leaves the display's own
    // alignment alone instead of forcing 0.
    if (element.findPropertyValue("just"))
        display.setAlignment(static_cast<uint8>(element.getPropertyInt("just", 0)));
}

// A numeric field; "style" is the box's style word, "title" its caption, "displaywidth" the
// width of its text area. Without a title the element's name names the view but is not shown.
UView* makeValueBox(const UIViewElement& element, UValue* value, IController*) {
    const String title = titleOf(element);
    uint32 style = UIViewClasses::textStyleOf(element);
    if (title.isEmpty()) style |= UTextDisplay::kNoTitle;
    // An absent title is passed as null, together with the `kNoTitle` bit set above. The value
    // comes before the title here, the reverse of the `URationalValueBox` constructor.
    auto* box = new UValueBox(frameOf(element), style, value, title.isEmpty() ? nullptr : title.text16(),
                              element.getPropertyInt("displaywidth", -1));
    if (title.isEmpty()) box->setName(element.getName().text16());
    applyTextProperties(*box, element);
    return box;
}

// A fraction edited as text with a stepper for each of its parts; "style", "title" and "just"
// as for the value box.
UView* makeRationalValueBox(const UIViewElement& element, UValue* value, IController*) {
    const String title = titleOf(element);
    uint32 style = UIViewClasses::textStyleOf(element);
    if (title.isEmpty()) style |= UTextDisplay::kNoTitle;
    auto* box =
        new URationalValueBox(frameOf(element), style, title.isEmpty() ? nullptr : title.text16(), value);
    if (title.isEmpty()) box->setName(element.getName().text16());
    applyTextProperties(*box, element);
    return box;
}

UView* makeSwitch(const UIViewElement& element, UValue* value, IController*) {
    return new UValueSwitchView(frameOf(element), value);
}

// The choices of the bound value in a popup; "title" is the control's name, "style" its style.
UView* makeOptionMenu(const UIViewElement& element, UValue* value, IController*) {
    const String title = titleOf(element);
    return new UValueOptionMenu(frameOf(element), static_cast<uint32>(element.getPropertyInt("style", 0)),
                                value, title.isEmpty() ? nullptr : title.text16(), 0);
}

// A row or column of the element's children (`rowColumnStyleOf`, `applyRowColumnLayout`); "title"
// names the view.
UView* makeRowColumn(const UIViewElement& element, UValue*, IController*) {
    auto* view = new URowColumn(frameOf(element), UIViewClasses::rowColumnStyleOf(element));
    // The layout takes its direction from the style given to the constructor, so the view has to
    // exist with its style before the spacing and cell size are applied.
    UIViewClasses::applyRowColumnLayout(element, view->getLayout());
    const String title = titleOf(element);
    if (!title.isEmpty()) view->setName(title.text16());
    return view;
}

// A rack of expandable panels: the row/column style words and spacing as for "RowColumn"; the
// bound value hears the panels' toggles.
UView* makeRack(const UIViewElement& element, UValue* value, IController*) {
    auto* rack = new URackView(frameOf(element), UIViewClasses::rowColumnStyleOf(element), value);
    UIViewClasses::applyRowColumnLayout(element, rack->getLayout());
    // Unlike the row/column view, which is named by its title, a rack takes the element's name,
    // and "title" is not read.
    rack->setName(element.getName().text16());
    return rack;
}

// The built-in classes go into the view class registry before the first registration or lookup
// of this interface.
void registerBuiltInClasses() {
    // The initializer of the static runs once per process. A built-in class that is unregistered
    // later therefore stays gone, and one that is replaced is not put back.
    static const bool registered = [] {
        const std::pair<const char8*, UIViewClasses::Factory> builtIn[] = {
            {"View", makeView},
            {"", makeView},
            {"Label", makeLabel},
            {"TextButton", makeTextButton},
            {"CheckBox", makeCheckBox},
            {"ValueText", makeValueText},
            {"Switch", makeSwitch},
            {"TextEdit", makeTextEdit},
            {"OptionMenu", makeOptionMenu},
            {"ValueBox", makeValueBox},
            {"RationalValueBox", makeRationalValueBox},
            {"RowColumn", makeRowColumn},
            {"rack", makeRack}};
        // Entered directly in `UViewClass`: going through `registerClass` would call this function
        // again while its static is still being initialized, which is undefined behaviour.
        for (const auto& [name, factory] : builtIn) UViewClass::registerBoundClass(name, factory);
        return true;
    }();
    (void)registered;
}

} // namespace

namespace {

// The bits of the element's "style": its words and numbers (separated by blanks, commas or "|"),
// each read by bitsOf.
template <typename BitsOf> uint32 styleWordsOf(const UIViewElement& element, BitsOf bitsOf) {
    const String* text = element.findPropertyValue("style");
    if (!text) return 0;
    const std::string words = text->text8();
    uint32 style = 0;
    size_t at = 0;
    // The bound includes the size itself, so a trailing separator yields one last empty token. "3,
    // 0x10" splits into "3", "" and "0x10"; the empty token adds nothing and the result is 3 | 16
    // = 19.
    while (at <= words.size()) {
        const size_t end = words.find_first_of(" ,|", at);
        style |= bitsOf(words.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return style;
}

} // namespace

// Words are looked up among the text display styles and may be mixed with numbers; an element
// without "style" gives 0.
uint32 UIViewClasses::textStyleOf(const UIViewElement& element) {
    return styleWordsOf(element, [](const std::string& token) { return textStyleToken(token); });
}

uint32 UIViewClasses::rowColumnStyleOf(const UIViewElement& element) {
    return styleWordsOf(element, [](const std::string& token) -> uint32 {
        if (token.empty()) return 0;
        // Only numbers are handed to `textStyleToken`; a word sent there would be looked up among
        // the text display styles instead of the row/column ones.
        if (token[0] >= '0' && token[0] <= '9') return textStyleToken(token);
        return URowColumnLayout::styleOfWord(token.c_str());
    });
}

// Reads up to four margins from "spacing", in the order `setMargins` takes them, and then the cell
// size. Numbers left out stay 0, so "4, 2" sets 4, 2, 0, 0. Both calls are made even when the
// element has neither property, so earlier margins and cell size of the layout are overwritten.
void UIViewClasses::applyRowColumnLayout(const UIViewElement& element, URowColumnLayout& layout) {
    int32 spacing[4] = {0, 0, 0, 0};
    const std::string numbers = element.getPropertyText("spacing");
    const char8* p = numbers.c_str();
    for (int32 i = 0; i < 4 && *p; i++) {
        char* end = nullptr;
        const long number = std::strtol(p, &end, 10);
        // Text that is not a number ends the list: "4,x,3" keeps the 4 and leaves the other three
        // at 0.
        if (end == p) break;
        // Where `long` is 64 bits wide, a larger number is held at the int32 limits instead of
        // wrapping in the cast.
        spacing[i] = static_cast<int32>(std::clamp<long>(number, INT32_MIN, INT32_MAX));
        p = end;
        while (*p == ',' || *p == ' ') p++;
    }
    layout.setMargins(spacing[0], spacing[1], spacing[2], spacing[3]);
    // The direction picks the property: a horizontal layout reads "colwidth", any other
    // "rowheight", and the one that does not apply is ignored. Without it the cell size is -1.
    const bool row = (layout.getStyle() & URowColumnLayout::kHorizontal) != 0;
    layout.setCellSize(element.getPropertyInt(row ? "colwidth" : "rowheight", -1));
}

void UIViewClasses::registerClass(const char8* className, Factory factory) {
    if (!className || !factory) return;
    // The built-ins must be in place first. Otherwise a caller's factory for "Label" would be
    // entered before the built-in of the same name; this way it finds that entry and replaces its
    // factory.
    registerBuiltInClasses();
    if (UViewClass* entry = UViewClass::lookupBound(className))
        entry->setBoundCreate(factory);
    else
        UViewClass::registerBoundClass(className, factory);
}

// Removing a name does not bring back a factory that was replaced earlier, since `registerClass`
// overwrites it in the entry.
void UIViewClasses::unregisterClass(const char8* className) {
    if (!className) return;
    registerBuiltInClasses();
    UViewClass::unregisterBoundClass(className);
}

// Null means that the name is null, is not registered, or has an entry without a bound factory.
// The empty name is not an error: it is registered as a plain view.
UIViewClasses::Factory UIViewClasses::find(const char8* className) {
    if (!className) return nullptr;
    registerBuiltInClasses();
    UViewClass* entry = UViewClass::lookupBound(className);
    return entry ? entry->getBoundCreate() : nullptr;
}
