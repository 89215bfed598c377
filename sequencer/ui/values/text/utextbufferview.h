// `UTextBufferView`: what a text buffer asks of the editor view that shows it. The text editor
// view implements it; the buffer keeps a bare pointer to its view (no reference), which the view
// sets while it shows the buffer and clears before it goes away.
//
// The contract is the buffer's: text handed to `appendText` joins what the view shows, so that
// the next `getText` (a commit, or the buffer's store) hands it back with the rest. A view whose
// editor cannot append must append through its own text. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UTextEditorBuffer;
class UValue;

class UTextBufferView {
public:
    // Replaces the shown text: zero-terminated, UTF-16 when wide, else 8-bit; null empties it.
    virtual void setText(const void* text, bool wide) = 0;
    // Replaces the buffer's content with the shown text in the buffer's width, without '\r' and
    // with one zero character at the end.
    virtual void getText(UTextEditorBuffer& buffer) = 0;
    // Appends the zero-terminated UTF-16 text to the shown text.
    virtual void appendText(const char16* text) = 0;
    // In characters.
    virtual int32 getTextLength() = 0;
    virtual int32 getCursor() = 0;
    virtual void setCursor(int32 position) = 0;
    // True when the view edits the buffer through this value.
    virtual bool showsValue(const UValue* value) = 0;
    // Shows the value's text again.
    virtual void refresh() = 0;

protected:
    ~UTextBufferView() = default;
};
