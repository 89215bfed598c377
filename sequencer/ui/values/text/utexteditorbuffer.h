// `UTextEditorBuffer`: the text of a note (an event's, a marker's, the project's). A `CmBuffer`
// that holds either 8-bit (Windows-1252) or UTF-16 text followed by one zero character, with line
// breaks as single '\n'; it remembers the cursor and the editor view that shows it. The model
// keeps one as a named attribute and exports it into text files with `writeText`.
//
// Counted like every `CmObject`: the model's attribute and each value that edits the buffer hold
// a reference; the view holds none, and the buffer none on the view. Loading (archive, attributes)
// takes outside data: bad input answers false and leaves the buffer as it was. Main thread only.
#pragma once

#include "sequencer/base/containers/cmbuffer.h"

class FStream;
class String;
class UTextBufferView;

class UTextEditorBuffer : public CmBuffer {
public:
    CMOBJECT_CLASS(UTextEditorBuffer, CmBuffer)

    // detectEncoding looks for its markers within this many bytes.
    static constexpr uint32 kEncodingProbeSize = 128;

    explicit UTextEditorBuffer(bool wide = true);
    // The bytes, the width and the cursor; the copy is shown by no view.
    UTextEditorBuffer(const UTextEditorBuffer& other);
    UTextEditorBuffer& operator=(const UTextEditorBuffer&) = delete;

    // Sets the width and empties the buffer.
    void reset(bool wide);
    void setView(UTextBufferView* newView) { view = newView; }
    void clearView() { view = nullptr; }
    UTextBufferView* getView() const { return view; }
    void setCursor(int32 position) { cursor = position; }
    int32 getCursor() const { return cursor; }
    bool isWide() const { return wide; }

    // Nothing to do (true) when already UTF-16; else converts and becomes wide on success.
    bool toWideString(int32 codePage) override;
    // Nothing to do (true) unless UTF-16; else converts and becomes 8-bit on success.
    bool toMultibyteString(int32 codePage) override;
    // 8-bit content that is marked as UTF-8 (a byte-order mark, or an XML declaration naming
    // encoding="utf-8" within the first 128 bytes) becomes UTF-16; anything else stays as it is.
    void detectEncoding();
    // With a view: detectEncoding, then the view shows the text.
    void refreshView();
    // With a view: the buffer takes the view's text and cursor.
    void updateFromView();

    // The characters before the zero character (or the end of the bytes in use).
    int32 countCharacters() const;
    // The text in the buffer's width.
    void getText(String& out) const;
    // Replaces the content with the UTF-16 text and a zero character, and becomes wide.
    bool setText(const char16* text);
    // Appends the UTF-16 text in place of the zero character the buffer ends with; the buffer
    // becomes UTF-16 first, read as its view would read it (detectEncoding, then Windows-1252).
    bool appendText(const char16* text);

    // True when the text holds a letter or a digit.
    bool hasAlphanumeric() const;
    // The first maxChars characters with line breaks and tabs as blanks, trimmed of blanks; true
    // when that is not empty. An empty buffer answers false and leaves out as it was.
    bool getPreview(String& out, int32 maxChars) const;
    // The bytes and the width of other.
    void copyFrom(const UTextEditorBuffer& other);
    // Writes the text with "\r\n" line ends and a zero character: UTF-16 (little-endian) when
    // wideOutput, else 8-bit text as it is and UTF-16 text as UTF-8. False when nothing or not
    // everything was written.
    bool writeText(FStream& stream, bool wideOutput) const;

    // Five zero words, then the attribute list of storeAttributes. The load also reads the first
    // form (buffer, cursor, two words) when the archive says the stored version is 0.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // "Cursor", and "Text" as a copy of the text in the buffer's width (the view's text first).
    bool storeAttributes(FAttributes& attributes) override;
    // "Data" (an older form: Windows-1252 bytes) over "Text"; then "Cursor".
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new UTextEditorBuffer(*this); }

private:
    uint32 unitSize() const { return wide ? 2 : 1; }
    // Replaces the content with the 8-bit bytes (up to a zero byte) read in codePage, as UTF-16
    // with a zero character; false leaves everything as it was.
    bool takeWideFrom(const char8* bytes, uint32 count, uint32 codePage);
    // Makes sure a zero character follows the text in memory (the fill size stays); the text.
    const void* terminatedText();
    // With a view: the view shows the text as it is.
    void showInView();

    UTextBufferView* view = nullptr;
    int32 cursor = 0;
    bool wide;
};
