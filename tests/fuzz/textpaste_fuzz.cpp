// Text pasted or dropped into an edit field: the first byte chooses the field's maximum length,
// the second whether the rest is pasted over a selection or dropped at a point, and where. The
// field never holds more than its maximum, never a control character other than tab, never a
// lone surrogate, and the value it writes holds exactly the field's text. The same bytes dropped
// from another program (decoded as the drop target decodes them) on a text edit whose field is
// closed and on a text display leave their values within the same bounds.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/window/mstextedit.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkText(const std::u16string& text, int32 maxLength) {
    check(int32(text.size()) <= maxLength);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16 c = text[i];
        check(c == u'\t' || (c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0)));
        if (c >= 0xD800 && c <= 0xDBFF) {
            check(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
            ++i;
        } else {
            check(c < 0xDC00 || c > 0xDFFF);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32 maxLength = 1 + data[0] % 64;
    const uint8 mode = data[1];
    const std::vector<uint8> bytes(data + 2, data + size);

    auto* field = new MsTextEdit;
    field->setMaxLength(maxLength);
    field->setFrame(URect(FRect(0, 0, 200, 20)));
    field->setText(u"Take 12");
    if (mode & 1) {
        field->dropText(bytes, UPoint(int32(mode >> 1), 10));
    } else {
        field->setSelection(int32(mode >> 1) % 8, int32(mode >> 4) % 8);
        field->pasteBytes(bytes);
    }
    checkText(field->text(), maxLength);
    int32 start = -1, end = -1;
    field->getSelection(start, end);
    check(start >= 0 && start <= end && end <= int32(field->text().size()));

    // The value takes the field's text as it is.
    auto* value = new UStringValue;
    String text;
    field->getText(text);
    value->plugSetText(text.text16() ? text.text16() : u"");
    check(std::u16string(value->getString().text16() ? value->getString().text16() : u"") == field->text());
    value->release();

    // A second paste into the full field changes nothing beyond the limit.
    field->setSelection(-1, -1);
    field->pasteBytes(bytes);
    checkText(field->text(), maxLength);
    field->release();

    // Dropped from another program: the drop target decodes the bytes, the view cleans them.
    const std::u16string decoded = MsTextEdit::decodeOutsideText(bytes.data(), bytes.size(), 1 << 20);
    auto* item = new CmString;
    item->setText16(decoded.c_str());
    auto* drag = new UDragPack(static_cast<FObject*>(item), nullptr, 0);
    item->release();
    auto* editValue = new UStringValue(u"Take 12");
    auto* edit = new UTextEdit(URect(FRect(0, 0, 200, 20)), UTextDisplay::kAcceptsDrops, editValue, nullptr);
    edit->setMaxLength(maxLength);
    check(edit->onDrop(UPoint(), drag) == 2);
    const char16* edited = editValue->getString().text16();
    checkText(edited ? edited : u"", maxLength);
    edit->release();
    editValue->release();
    auto* shownValue = new UStringValue;
    auto* display =
        new UTextDisplay(URect(FRect(0, 0, 200, 20)), UTextDisplay::kAcceptsDrops, shownValue, nullptr);
    check(display->onDrop(UPoint(), drag) == 2);
    const char16* shown = shownValue->getString().text16();
    checkText(shown ? shown : u"", MsTextEdit::kDefaultMaxLength);
    display->release();
    shownValue->release();
    drag->release();
    // The faces the field measured with stay cached for the process otherwise.
    UFontFaceCache::clear();
    return 0;
}
