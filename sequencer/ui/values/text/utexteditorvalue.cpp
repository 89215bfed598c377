/*
 * Presents a shared text buffer as a value and keeps the view that shows the buffer in step with
 * it. An edit goes to the buffer first, and the view is touched only if that succeeded. Replacing
 * the text makes the view show it afresh, while appending hands the view just the added piece. The
 * value holds one counted reference on its buffer, which copies of the value share.
 */
#include "sequencer/ui/values/text/utexteditorvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/text/utextbufferview.h"
#include "sequencer/ui/values/text/utexteditorbuffer.h"

namespace {

// The class-id creator: a value with a buffer of its own, handed out as its plug interface.
FUnknown* createTextEditorValue() {
    return (new UTextEditorValue)->getPlug();
}

MetaClass textEditorValueById(nullptr, &createTextEditorValue, &UTextEditorValue::classId, nullptr);

} // namespace

// A buffer created here already carries the value's reference, so only a given one needs `addRef`.
UTextEditorValue::UTextEditorValue(UTextEditorBuffer* initial) : buffer(initial) {
    if (buffer)
        buffer->addRef();
    else
        buffer = new UTextEditorBuffer(true);
}

UTextEditorValue::UTextEditorValue(const UTextEditorValue& other) : UValue(other), buffer(other.buffer) {
    if (buffer) buffer->addRef();
}

UTextEditorValue::~UTextEditorValue() {
    if (buffer) buffer->release();
    buffer = nullptr;
}

tresult UTextEditorValue::queryInterface(const TUID& id, void** obj) {
    if (id == ITextEditorValue::iid) {
        addRef();
        *obj = static_cast<ITextEditorValue*>(&textPart);
        return kResultOk;
    }
    return UValue::queryInterface(id, obj);
}

// Null is accepted: `toString` then leaves its output untouched and edits do nothing.
void UTextEditorValue::setBuffer(UTextEditorBuffer* newBuffer) {
    if (newBuffer == buffer) return;
    // The new one first: the old buffer may be the last holder of the new one.
    if (newBuffer) newBuffer->addRef();
    if (buffer) buffer->release();
    buffer = newBuffer;
}

void UTextEditorValue::toString(String& out) {
    if (buffer) buffer->getText(out);
}

void UTextEditorValue::plugSetText(const char16* text) {
    if (!buffer || !buffer->setText(text)) return;
    UTextBufferView* view = buffer->getView();
    // Several values can share the buffer, so the view is asked whether it edits through this one.
    if (view && view->showsValue(this)) view->refresh();
}

void UTextEditorValue::appendText(const char16* text, bool scrollToEnd) {
    if (!buffer || !buffer->appendText(text)) return;
    UTextBufferView* view = buffer->getView();
    if (!view) return;
    // The view needs the text too: its next `getText` replaces the buffer's content and would
    // otherwise lose the addition.
    view->appendText(text ? text : u"");
    if (scrollToEnd) view->setCursor(view->getTextLength());
}

tresult UTextEditorValue::TextPart::appendText(const char16* text, bool scrollToEnd) {
    // Null is turned away only here; the owner's method takes it as an empty text.
    if (!text) return kInvalidArgument;
    owner->appendText(text, scrollToEnd);
    return kResultOk;
}
