// `UTextEditorValue`: the observable value through which an editor view edits a text buffer
// (`UTextEditorBuffer`), and through which plug-ins append to it (`ITextEditorValue`). It has a
// class name for type tests but no registration by name: it is made by class id alone, with a
// buffer of its own, answering its plug interface.
//
// The value holds one reference on its buffer; copies share the buffer. Main thread only.
#pragma once

#include "sequencer/ui/values/text/itexteditorvalue.h"
#include "sequencer/ui/values/uvalue.h"

class UTextEditorBuffer;

class UTextEditorValue : public UValue {
public:
    FOBJECT_TYPE(UTextEditorValue, UValue)

    // {32EFCFF0-C281-4E9D-942E-ECED219C4688}: a text value with a new UTF-16 buffer.
    static constexpr TUID classId = makeTUID(0x32EFCFF0, 0xC2814E9D, 0x942EECED, 0x219C4688);

    // Takes a reference on the buffer; without one the value makes its own UTF-16 buffer.
    explicit UTextEditorValue(UTextEditorBuffer* buffer = nullptr);
    // Shares the other value's buffer.
    UTextEditorValue(const UTextEditorValue& other);
    ~UTextEditorValue() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new UTextEditorValue(*this); }

    // No reference added.
    UTextEditorBuffer* getBuffer() const { return buffer; }
    void setBuffer(UTextEditorBuffer* newBuffer);
    // The buffer's text in the buffer's width; out unchanged without a buffer.
    void toString(String& out) override;
    using UValue::toString;
    // The buffer becomes UTF-16 holding the text; a view that shows this value refreshes. No edit
    // is reported.
    void plugSetText(const char16* text) override;
    // Appends to the buffer and to the view that shows it; with scrollToEnd the view's cursor
    // moves to the end of its text.
    void appendText(const char16* text, bool scrollToEnd);

    ITextEditorValue* getTextEditorInterface() { return &textPart; }

private:
    class TextPart : public ITextEditorValue {
    public:
        explicit TextPart(UTextEditorValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        tresult appendText(const char16* text, bool scrollToEnd) override;

    private:
        UTextEditorValue* owner;
    };

    UTextEditorBuffer* buffer = nullptr;
    TextPart textPart{this};
};
