/*
 * Adds a hint, made of a text and a bitmap, on top of a text edit's own drawing. Each draw asks
 * showsHint anew, so no hint state is stored; the mouse handlers request a redraw for the hover
 * style. The text's width is measured when the text is set and the bitmap's when the control is
 * built, and drawing relies on both. A start-up object registers the factory through which a skin
 * makes the control.
 */
#include "sequencer/ui/views/ulabeledtextedit.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(ULabeledTextEdit, UTextEdit, 0)

namespace {

constexpr int32 kHintFont = 5;
constexpr int32 kHintColor = 8;

UFont hintFont() {
    const UScheme* scheme = UScheme::getDefaultScheme();
    // The font is returned by value, so drawing can colour its copy and leave the scheme's font
    // alone.
    return scheme ? scheme->getFont(kHintFont) : UFont();
}

const OneTimeProcedure textControlsStartUp(true, &ULabeledTextEdit::registerSkinClass, "TextControls", 50);

} // namespace

bool ULabeledTextEdit::registerSkinClass() {
    UIViewClasses::registerClass(kSkinClass, &createFromSkin);
    return true;
}

ULabeledTextEdit::ULabeledTextEdit()
    : ULabeledTextEdit(URect(FRect(0, 0, 100, 20)), 0, nullptr, nullptr, -1, nullptr, nullptr) {}

ULabeledTextEdit::ULabeledTextEdit(const URect& frame, uint32 style, UValue* value, const char16* name,
                                   int32 width, UBitmap* bitmap, const char16* text)
    : UTextEdit(frame, style, value, name, width), labelBitmap(bitmap) {
    if (labelBitmap) {
        // This reference is the control's own; the copy constructor takes another, and the
        // destructor gives one back.
        labelBitmap->addRef();
        bitmapWidth = labelBitmap->getWidth();
    }
    setLabelText(text);
}

ULabeledTextEdit::ULabeledTextEdit(const ULabeledTextEdit& other)
    : UTextEdit(other), labelBitmap(other.labelBitmap), labelText(other.labelText),
      bitmapWidth(other.bitmapWidth), labelTextWidth(other.labelTextWidth) {
    if (labelBitmap) labelBitmap->addRef();
}

ULabeledTextEdit::~ULabeledTextEdit() {
    if (labelBitmap) labelBitmap->release();
}

void ULabeledTextEdit::setLabelText(const char16* text) {
    labelText = String(text ? text : u"");
    // Capitals come before the measuring, so that the stored width belongs to the text as it is
    // drawn.
    if (getStyle() & kAllCaps) labelText.toUpper();
    const char16* chars = labelText.text16();
    labelTextWidth = chars ? hintFont().getStringWidth(chars) : 0;
    invalidate();
}

bool ULabeledTextEdit::showsHint() const {
    UValue* value = getValue();
    if (!value || value->getValue() != 0 || hasFocus()) return false;
    // The style is compared whole, not by its bit: kHover together with another bit shows the hint
    // without the pointer.
    return getStyle() != kHover || (getFlags() & kMouseOver) != 0;
}

bool ULabeledTextEdit::onMouseEnter(const UPoint& where) {
    // With other styles the hint does not depend on the pointer, so they need neither the flag nor
    // a redraw here.
    if (getStyle() == kHover) {
        setMouseOver(true);
        invalidate();
    }
    return UTextEdit::onMouseEnter(where);
}

bool ULabeledTextEdit::onMouseExit(const UPoint& where) {
    if (getStyle() == kHover) {
        setMouseOver(false);
        invalidate();
    }
    return UTextEdit::onMouseExit(where);
}

bool ULabeledTextEdit::drawSubViews(const URect& update) {
    const bool result = UTextEdit::drawSubViews(update);
    if (!showsHint()) return result;
    const FRect client(0, 0, getClientWidth(), getClientHeight());
    // Text and bitmap show together or not at all: a text 60 wide and a bitmap 16 wide need 76, so
    // a client 75 wide draws neither.
    if (client.getWidth() < labelTextWidth + bitmapWidth) return result;
    UDrawPort port(this);
    UFont font = hintFont();
    UColor color;
    color.setStandardColor(kHintColor);
    font.setColor(color);
    port.setFont(font);
    if (const char16* chars = labelText.text16()) port.drawString(chars, URect(client), kAlignLeft, 0);
    if (labelBitmap) {
        const int32 height = labelBitmap->getHeight();
        const URect source(FRect(0, 0, bitmapWidth, height));
        // The bitmap keeps its own size and ends at the right edge: in a client 100 wide, one of
        // 16 runs from 84 to 100.
        const URect target(FRect(client.right - bitmapWidth, client.top, client.right, client.top + height));
        port.drawBitmap(labelBitmap, source, target, 0);
    }
    return result;
}

UView* ULabeledTextEdit::createFromSkin(const UIViewElement& element, UValue* value, IController*) {
    // Only the "hover" word counts; bits of other words are left out.
    static constexpr StyleWord kLabeledStyleWords[] = {{"hover", kHover}};
    const uint32 style = styleOfWords(element.getPropertyText("style").c_str(), kLabeledStyleWords, 1);
    const std::string bitmapName = element.getPropertyText("labelBitmap");
    UIWizard* wizard = UIWizard::instance();
    UIDescription* skin = wizard ? wizard->getDescription() : nullptr;
    UBitmap* bitmap = skin && !bitmapName.empty() ? skin->findBitmap(bitmapName.c_str(), 0) : nullptr;
    // A missing wizard or skin, an empty bitmap name and a name the skin does not find all end
    // here, before the control is made, so there is nothing to free.
    if (!bitmap) return nullptr;
    String label;
    if (const String* text = element.findPropertyValue("labelString")) label = *text;
    auto* edit = new ULabeledTextEdit(URect(element.getSizeRect()), style, value, element.getName().text16(),
                                      -1, bitmap, label.isEmpty() ? nullptr : label.text16());
    edit->setAlignment(static_cast<uint8>(element.getPropertyInt("just", 0)));
    return edit;
}
