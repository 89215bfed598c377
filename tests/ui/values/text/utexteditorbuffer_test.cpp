#include "sequencer/ui/values/text/utexteditorbuffer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/text/itexteditorvalue.h"
#include "sequencer/ui/values/text/utextbufferview.h"
#include "sequencer/ui/values/text/utexteditorvalue.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"
#include "tests/support/ui/valuetest.h"

#include <string>
#include <vector>

namespace {

// An editor view over a plain UTF-16 text that keeps the buffer's view contract: what it is asked
// to append joins what it shows.
class FakeView : public UTextBufferView {
public:
    void setText(const void* text, bool wide) override {
        shown.clear();
        setCalls++;
        // Null means no text; the view has been cleared already and the call still counts.
        if (!text) return;
        if (wide) {
            shown = static_cast<const char16*>(text);
            return;
        }
        // The cast through uint8 prevents sign extension: the byte E9 becomes U+00E9 and not
        // U+FFE9 where char8 is signed.
        for (const char8* c = static_cast<const char8*>(text); *c; c++) shown.push_back(char16(uint8(*c)));
    }
    void getText(UTextEditorBuffer& buffer) override {
        // The old text is dropped but the width kept, so the view answers in whatever form the
        // buffer has at that moment.
        buffer.reset(buffer.isWide());
        std::u16string text;
        for (char16 c : shown)
            if (c != u'\r') text.push_back(c);
        // Either form ends with a zero of its own width, which counts towards the fill size.
        if (buffer.isWide()) {
            buffer.put(text.c_str());
            buffer.put(char16(0));
        } else {
            // Each character keeps its low byte only, so an 8-bit buffer gets back characters up
            // to U+00FF intact and no others.
            for (char16 c : text) buffer.put(char8(c));
            buffer.put(char8(0));
        }
    }
    // Adds to the shown text without counting as a setText call, so edits already in the view are
    // kept.
    void appendText(const char16* text) override { shown += text; }
    int32 getTextLength() override { return int32(shown.size()); }
    int32 getCursor() override { return cursor; }
    void setCursor(int32 position) override { cursor = position; }
    // With shownValue null no real value matches, so a test has to name the value before the view
    // counts as showing it.
    bool showsValue(const UValue* value) override { return value == shownValue; }
    void refresh() override { refreshCalls++; }

    std::u16string shown;
    int32 cursor = 0;
    const UValue* shownValue = nullptr;
    int32 setCalls = 0;
    int32 refreshCalls = 0;
};

// Fills an 8-bit buffer with the bytes as they are.
void fill8(UTextEditorBuffer& buffer, const std::string& bytes) {
    buffer.reset(false);
    // The length is passed along, so zeros inside the bytes are kept and no terminator is added.
    buffer.put(bytes.data(), uint32(bytes.size()));
}

void fill16(UTextEditorBuffer& buffer, const std::u16string& text) {
    buffer.reset(true);
    // The text is put first and its zero separately, so the fill size includes one terminator of 2
    // bytes.
    buffer.put(text.c_str());
    buffer.put(char16(0));
}

// The UTF-16 text or the 8-bit bytes, whichever form the case names.
void editorBufferFill(UTextEditorBuffer& buffer, bool wide, const std::u16string& text,
                      const std::string& bytes) {
    if (wide)
        fill16(buffer, text);
    else
        fill8(buffer, bytes);
}

std::u16string editorBufferTextOf(const UTextEditorBuffer& buffer) {
    // Reads through the buffer's own conversion, so the result is UTF-16 for either width.
    String text;
    buffer.getText(text);
    return text.text16();
}

std::string bytesOf(const UTextEditorBuffer& buffer) {
    // Takes exactly the fill size, with any zeros in it, so a terminator that became part of the
    // text shows up in a comparison.
    return std::string(static_cast<const char*>(buffer.getMemory()) ? buffer.str8() : "",
                       buffer.getFillSize());
}

std::string written(const UTextEditorBuffer& buffer, bool wideOutput) {
    FMemoryStream stream;
    // A failed write is reported but does not stop the test; the bytes written so far are still
    // returned.
    EXPECT_TRUE(buffer.writeText(stream, wideOutput));
    return streamBytes(stream);
}

// The first form of the stored buffer: size, fill size, the bytes (padded with zeros to a small
// size; a forged large size gets no more bytes), the cursor and two words.
std::string firstForm(const std::string& bytes, uint32 size, int32 cursor) {
    // For six bytes with size 16 and cursor 3 the stream holds 16, 6, the six bytes, ten zeros, 3
    // and the two words.
    FMemoryStream stream;
    stream.writeUInt32(size);
    stream.writeUInt32(uint32(bytes.size()));
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    // The first test keeps the subtraction from wrapping below zero. The limit keeps a forged size
    // such as 0x7FFFFFF0 from building a padding string of that length.
    if (size > bytes.size() && size < 1024) {
        const std::string padding(size - bytes.size(), '\0');
        stream.writeRaw(padding.data(), int64(padding.size()));
    }
    stream.writeInt32(cursor);
    stream.writeInt32(7);
    stream.writeInt32(8);
    return streamBytes(stream);
}

// A reading archive that tells the loading object the stored version of its class, as the class
// record of an object archive would.
class StoredVersionArchive : public CmBinaryArchive {
public:
    StoredVersionArchive(FStream* stream, int32 version) : CmBinaryArchive(stream, false), version(version) {}
    // The buffer's load chooses the stored form by this number: the tests pass 0 for the first
    // form and 1 for the second.
    int32 getVersion() override { return version; }

private:
    int32 version;
};

class TextBufferTest : public ValueTest {};

} // namespace

//------------------------------------------------------------------------------------------------
// Encoding

TEST_F(TextBufferTest, detectEncodingReadsMarkedUtf8AndLeavesTheRest) {
    // The declaration is 38 bytes long. After 80 spaces it ends at byte 118 and is found; after
    // 100 it would end at 138, past the 128 bytes that are looked at.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case {
        const char* name;
        std::string bytes;
        bool wide;
        std::u16string text; // when wide
    };
    // The mark is a literal of its own before "A" and "caf", because a hex escape takes in all hex
    // digits that follow and would swallow the first letter. A mark that is read is removed from
    // the text; one before invalid UTF-8 stays, together with all the other bytes.
    const Case cases[] = {
        {"mark and one letter",
         "\xEF\xBB\xBF"
         "A",
         true, u"A"},
        {"mark alone", "\xEF\xBB\xBF", false, u""},
        {"mark before UTF-8",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         true, u"caf\u00E9"},
        {"mark before bytes that are no UTF-8", "\xEF\xBB\xBF\xFF\xFE", false, u""},
        {"declaration in capitals", declaration + "\xC3\xBC", true,
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\u00FC"},
        {"declaration within 128 bytes", std::string(80, ' ') + declaration, true,
         std::u16string(80, u' ') + u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"declaration that ends beyond byte 128", std::string(100, ' ') + declaration, false, u""},
        {"declaration after byte 128", std::string(130, ' ') + declaration, false, u""},
        {"plain Windows-1252", "caf\xE9", false, u""},
        {"declaration of another encoding", "<?xml encoding=\"latin1\"?>\xE9", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEditorBuffer buffer(false);
        fill8(buffer, c.bytes);
        buffer.detectEncoding();
        EXPECT_EQ(buffer.isWide(), c.wide);
        if (c.wide)
            EXPECT_EQ(editorBufferTextOf(buffer), c.text);
        else
            EXPECT_EQ(bytesOf(buffer), c.bytes) << "8-bit text stays as it was";
    }

    // The character U+FEFF is the same mark in UTF-16. Here it stays in the text, since detection
    // works on 8-bit buffers only.
    UTextEditorBuffer wide(true);
    fill16(wide, u"\uFEFFx");
    wide.detectEncoding();
    EXPECT_EQ(editorBufferTextOf(wide), u"\uFEFFx") << "UTF-16 text is left alone";
}

TEST_F(TextBufferTest, convertsBetweenWidthsOnlyWhenNeeded) {
    UTextEditorBuffer buffer(false);
    fill8(buffer, "caf\xE9");
    // With 0 the byte E9 becomes U+00E9; with 65001, the code page of UTF-8, the same letter
    // stands for the two bytes C3 A9, as the way back below shows.
    ASSERT_TRUE(buffer.toWideString(0));
    EXPECT_TRUE(buffer.isWide());
    EXPECT_EQ(editorBufferTextOf(buffer), u"caf\u00E9");
    // The code page does not matter here: a wide buffer is left as it is and the call still
    // succeeds.
    EXPECT_TRUE(buffer.toWideString(65001)) << "already wide: nothing to do";
    EXPECT_EQ(editorBufferTextOf(buffer), u"caf\u00E9");

    ASSERT_TRUE(buffer.toMultibyteString(65001));
    EXPECT_FALSE(buffer.isWide());
    // countCharacters() gives the length without the terminator, five bytes here, so the
    // comparison sees the text alone.
    EXPECT_EQ(std::string(buffer.str8(), uint32(buffer.countCharacters())), "caf\xC3\xA9");
    EXPECT_TRUE(buffer.toMultibyteString(0)) << "already 8-bit: nothing to do";

    UTextEditorBuffer utf8(false);
    // C3 opens a sequence of two bytes, and "(" cannot continue it, so this is no valid UTF-8.
    fill8(utf8, "\xC3(");
    EXPECT_FALSE(utf8.toWideString(65001));
    EXPECT_FALSE(utf8.isWide()) << "a failed conversion keeps the width";
    EXPECT_EQ(bytesOf(utf8), "\xC3(");
}

//------------------------------------------------------------------------------------------------
// Export, preview and letters

TEST_F(TextBufferTest, writeTextWritesWindowsLineEndsAndOneZero) {
    struct Case {
        const char* name;
        bool wide;
        std::u16string text16;
        std::string text8;
        bool wideOutput;
        std::string bytes;
    };
    using namespace std::string_literals;
    // The s suffix keeps the zeros inside the expected bytes, where a plain literal would end at
    // the first one. A line end that already has its carriage return is not doubled, and one
    // standing after the line feed disappears. The terminator has the width of the output: one
    // byte for UTF-8, two for UTF-16, and it is written for empty text too.
    const Case cases[] = {
        {"UTF-16 to UTF-8", true, u"a\nb\r\nc", "", false, "a\r\nb\r\nc\0"s},
        {"UTF-16 letters to UTF-8", true, u"\u00E9\u2713", "", false, "\xC3\xA9\xE2\x9C\x93\0"s},
        {"UTF-16 as it is", true, u"a\n", "", true, "a\0\r\0\n\0\0\0"s},
        {"8-bit as it is", false, u"", "\xE9\n\r", false, "\xE9\r\n\0"s},
        {"8-bit to UTF-16", false, u"", "x\n\xE9", true, "x\0\r\0\n\0\xE9\0\0\0"s},
        {"empty UTF-16", true, u"", "", false, "\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEditorBuffer buffer(c.wide);
        editorBufferFill(buffer, c.wide, c.text16, c.text8);
        EXPECT_EQ(written(buffer, c.wideOutput), c.bytes);
    }
}

TEST_F(TextBufferTest, exportedNoteIsUtf8ThatIconvReads) {
    // Without the tool the test fails and is not skipped, so the machine that runs it needs iconv.
    ASSERT_TRUE(toolInstalled("iconv"));
    UTextEditorBuffer buffer(true);
    // The last character lies beyond U+FFFF and takes two UTF-16 units, so the export has to join
    // the pair into one UTF-8 sequence of four bytes.
    fill16(buffer, u"Gr\u00FC\u00DFe\n\u2713 done \U0001F3B5");
    const std::string note = written(buffer, false);
    // UTF-16LE fixes the byte order and writes no mark, so the output can be compared byte by
    // byte.
    const ToolRun run = runTool({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, note);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::u16string expected = u"Gr\u00FC\u00DFe\r\n\u2713 done \U0001F3B5";
    std::string expectedBytes;
    for (char16 unit : expected) {
        // The low byte goes first, whatever the byte order of the machine.
        expectedBytes.push_back(char(unit & 0xFF));
        expectedBytes.push_back(char(unit >> 8));
    }
    // The zero at the end of the note is converted along with the text and comes out as two bytes.
    expectedBytes.append(2, '\0');
    EXPECT_EQ(run.output, expectedBytes);
    // Plain UTF-16 leaves the mark and the byte order to the tool, so here the exit code alone is
    // checked.
    const ToolRun withMark = runTool({"iconv", "-f", "UTF-8", "-t", "UTF-16"}, note);
    EXPECT_EQ(withMark.exitCode, 0) << withMark.output;
}

TEST_F(TextBufferTest, previewIsTheTrimmedStartOnOneLine) {
    struct Case {
        std::u16string text;
        int32 maxChars;
        bool found;
        std::u16string preview;
    };
    // The limit counts characters before trimming: two spaces, "first", the tab and "line" make
    // 12, which leaves "first line". Tabs and line ends inside the text become spaces. U+00A0 is
    // no space to trim.
    const Case cases[] = {
        {u"  first\tline\nsecond", 12, true, u"first line"},
        {u"  first\tline\nsecond", 100, true, u"first line second"},
        {u"\r\n\t  ", 10, false, u""},
        {u"abc", 0, false, u""},
        {u"abc", -3, false, u""},
        {u"a\u00A0", 5, true, u"a\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        UTextEditorBuffer buffer(true);
        fill16(buffer, c.text);
        // Starts with old text to show that a failed preview of a filled buffer empties the
        // string; an empty buffer, further down, leaves it alone.
        String out("old");
        EXPECT_EQ(buffer.getPreview(out, c.maxChars), c.found);
        EXPECT_EQ(std::u16string(out.text16()), c.preview);
    }

    UTextEditorBuffer narrow(false);
    // 8-bit letters are converted on the way out, and the space and the line end around them are
    // trimmed.
    fill8(narrow, " \xE9t\xE9\n");
    String out;
    ASSERT_TRUE(narrow.getPreview(out, 10));
    EXPECT_EQ(std::u16string(out.text16()), u"\u00E9t\u00E9");

    UTextEditorBuffer empty(true);
    String kept("kept");
    EXPECT_FALSE(empty.getPreview(kept, 10));
    EXPECT_STREQ(kept.text8(), "kept") << "an empty buffer leaves the preview as it was";
}

TEST_F(TextBufferTest, hasAlphanumericLooksForALetterOrADigit) {
    struct Case {
        const char* name;
        bool wide;
        std::u16string text16;
        std::string text8;
        bool expected;
    };
    // Each width has a case that finds something and one that does not; U+00DF shows that letters
    // outside ASCII count too.
    const Case cases[] = {
        {"UTF-16 punctuation", true, u" .,;\n", "", false},
        {"UTF-16 letter beyond ASCII", true, u" \u00DF", "", true},
        {"UTF-16 digit", true, u"-7", "", true},
        {"8-bit digit", false, u"", " 7 ", true},
        {"8-bit punctuation", false, u"", "!?", false},
        {"empty", false, u"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEditorBuffer buffer(c.wide);
        editorBufferFill(buffer, c.wide, c.text16, c.text8);
        EXPECT_EQ(buffer.hasAlphanumeric(), c.expected);
    }
    UTextEditorBuffer oneByte(true);
    // One byte in a wide buffer is half a character; reading it as a whole one would go past the
    // fill size.
    oneByte.put(uint8('a'));
    EXPECT_FALSE(oneByte.hasAlphanumeric()) << "a UTF-16 buffer under 2 bytes holds no character";
}

//------------------------------------------------------------------------------------------------
// Appending

TEST_F(TextBufferTest, appendTextJoinsTheTextAsUtf16WithOneZero) {
    struct Case {
        const char* name;
        bool wide;
        std::u16string text16;
        std::string text8;
        std::u16string appended;
        std::u16string expected;
    };
    // An 8-bit buffer is turned into UTF-16 before the new text joins it, and a UTF-8 mark decides
    // how its bytes are read. A zero that ends the old text has to go, or the appended part would
    // stand behind it, out of reach.
    const Case cases[] = {
        {"UTF-16 with its zero", true, u"ab", "", u"x", u"abx"},
        {"empty", true, u"", "", u"x", u"x"},
        {"Windows-1252", false, u"", "caf\xE9", u"\u00FC", u"caf\u00E9\u00FC"},
        {"UTF-8 with a mark", false, u"",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         u"!", u"caf\u00E9!"},
        {"8-bit with its zero", false, u"", std::string("ab\0", 3), u"c", u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEditorBuffer* buffer = new UTextEditorBuffer(c.wide);
        if (c.wide)
            fill16(*buffer, c.text16);
        else
            fill8(*buffer, c.text8);
        // The value shares the buffer and does not copy it, so the append can be checked on the
        // buffer directly.
        UTextEditorValue value(buffer);
        value.appendText(c.appended.c_str(), false);
        EXPECT_TRUE(buffer->isWide());
        EXPECT_EQ(editorBufferTextOf(*buffer), c.expected);
        // For "abx" that is (3 + 1) * 2 = 8 bytes, with the zero at index 3.
        EXPECT_EQ(buffer->getFillSize(), (c.expected.size() + 1) * 2) << "one zero character at the end";
        EXPECT_EQ(buffer->str16()[c.expected.size()], 0);
        buffer->release();
    }
}

TEST_F(TextBufferTest, appendTextKeepsTheLastCharacterOfATextWithoutItsZero) {
    // A restored text keeps its zero character beyond the fill size: the last character in use
    // is text, and removing it would lose a letter.
    FAttributes attributes;
    attributes.setString("Text", u"ab");
    UTextEditorBuffer* buffer = new UTextEditorBuffer(false);
    ASSERT_TRUE(buffer->restoreAttributes(attributes));
    // Two characters of 2 bytes each: the fill size covers "ab" without a zero, unlike a buffer
    // filled by fill16.
    ASSERT_EQ(buffer->getFillSize(), 4u);
    UTextEditorValue value(buffer);
    // The append has to look at the last character before dropping it; cutting one off regardless
    // would give "ax".
    value.appendText(u"x", false);
    EXPECT_EQ(editorBufferTextOf(*buffer), u"abx");
    buffer->release();
}

TEST_F(TextBufferTest, appendedTextSurvivesAStoreThroughTheView) {
    UTextEditorValue value;
    UTextEditorBuffer* buffer = value.getBuffer();
    FakeView view;
    buffer->setText(u"old");
    buffer->setView(&view);
    // The text was set before the view was attached, so it takes this call to show it.
    buffer->refreshView();
    ASSERT_EQ(view.shown, u"old");
    // Stands for typing in the editor: the view is now ahead of the buffer, which still holds
    // "old".
    view.shown = u"old, edited";

    // The new text has to reach the view as well as the buffer. The second argument asks for
    // scrolling, which puts the cursor at the end, here 19.
    value.appendText(u" and new", true);
    EXPECT_EQ(view.shown, u"old, edited and new");
    EXPECT_EQ(view.cursor, int32(view.shown.size())) << "scrolled to the end";

    FAttributes attributes;
    // Storing first takes the text back from the view, so anything the view had not been given
    // would be lost at this point.
    ASSERT_TRUE(buffer->storeAttributes(attributes));
    String stored;
    ASSERT_TRUE(attributes.getString("Text", stored));
    EXPECT_EQ(std::u16string(stored.text16()), u"old, edited and new") << "the appended text is kept";
    // The view is destroyed before the value and its buffer, so the buffer has to let go of it
    // first.
    buffer->clearView();
}

TEST_F(TextBufferTest, textInterfaceAppendsAndCountsOnTheValue) {
    UTextEditorValue* value = new UTextEditorValue;
    ITextEditorValue* text = nullptr;
    ASSERT_EQ(value->queryInterface(ITextEditorValue::iid, reinterpret_cast<void**>(&text)), kResultOk);
    ASSERT_EQ(text, value->getTextEditorInterface());
    // One reference belongs to the test and one to the interface query; both are given back
    // separately below.
    EXPECT_EQ(value->getRefCount(), 2);
    EXPECT_EQ(text->appendText(u"one", false), kResultOk);
    // Null is refused with an error, and the text appended before stays as it was.
    EXPECT_EQ(text->appendText(nullptr, false), kInvalidArgument);
    EXPECT_EQ(editorBufferTextOf(*value->getBuffer()), u"one");
    IValuePlug* plug = nullptr;
    // The text interface also leads to the plug of the same value; the query adds a reference that
    // has to be released.
    ASSERT_EQ(text->queryInterface(IValuePlug::iid, reinterpret_cast<void**>(&plug)), kResultOk);
    EXPECT_EQ(plug, value->getPlug());
    plug->release();
    // The returned count is what remains: the reference that came from new.
    EXPECT_EQ(text->release(), 1u);
    value->release();
}

//------------------------------------------------------------------------------------------------
// The value

TEST_F(TextBufferTest, valueSharesItsBufferAndCountsIt) {
    // The count runs 1 for the test, 2 with the value, 3 with its clone, 2 after the clone is
    // released and 1 once the value takes another buffer.
    UTextEditorBuffer* buffer = new UTextEditorBuffer(true);
    {
        UTextEditorValue value(buffer);
        EXPECT_EQ(buffer->getRefCount(), 2);
        UTextEditorValue* copy = static_cast<UTextEditorValue*>(value.clone());
        EXPECT_EQ(copy->getBuffer(), buffer);
        EXPECT_EQ(buffer->getRefCount(), 3);
        copy->release();
        UTextEditorBuffer* other = new UTextEditorBuffer(false);
        value.setBuffer(other);
        EXPECT_EQ(buffer->getRefCount(), 1);
        EXPECT_EQ(other->getRefCount(), 2);
        // The value is now the sole holder of the second buffer, and setting the first one again
        // gives it up.
        other->release();
        value.setBuffer(buffer);
        EXPECT_EQ(buffer->getRefCount(), 2);
    }
    EXPECT_EQ(buffer->getRefCount(), 1);
    buffer->release();

    // A value made without a buffer creates a wide one and holds the only reference to it.
    UTextEditorValue own;
    ASSERT_NE(own.getBuffer(), nullptr);
    EXPECT_TRUE(own.getBuffer()->isWide());
    EXPECT_EQ(own.getBuffer()->getRefCount(), 1);
}

TEST_F(TextBufferTest, plugSetTextReplacesTheTextWithoutAnEdit) {
    EditRecorder controller;
    UTextEditorValue value;
    value.setController(&controller, 3, false);
    // Starts with an 8-bit buffer to show that setting a text through the plug makes it wide.
    value.getBuffer()->reset(false);
    FakeView view;
    value.getBuffer()->setView(&view);

    value.getPlug()->setText(u"caf\u00E9");
    EXPECT_TRUE(value.getBuffer()->isWide());
    EXPECT_EQ(editorBufferTextOf(*value.getBuffer()), u"caf\u00E9");
    // shownValue is still null, so the view says it does not show this value and is not refreshed.
    EXPECT_EQ(view.refreshCalls, 0) << "the view shows another value";
    view.shownValue = &value;
    value.getPlug()->setText(u"x");
    EXPECT_EQ(view.refreshCalls, 1);
    // Unlike a menu value, whose plug reports a matching text as an edit, this one tells neither
    // the controller nor the observer.
    EXPECT_TRUE(controller.journal.empty());
    EXPECT_TRUE(observer.values.empty());

    String shown;
    value.toString(shown);
    EXPECT_STREQ(shown.text8(), "x");
    value.getBuffer()->clearView();
}

TEST_F(TextBufferTest, bufferIsMadeByNameAndTheValueByClassIdOnly) {
    ClassFactory* factory = ClassFactory::instance();
    const MetaClass* bufferClass = factory->findByName("UTextEditorBuffer");
    ASSERT_NE(bufferClass, nullptr);
    // This is the version that goes with the second archive form; the first form goes with version
    // 0.
    EXPECT_EQ(bufferClass->getVersion(), 1);
    FUnknown* made = factory->createInstance("UTextEditorBuffer");
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("CmBuffer"));
    EXPECT_TRUE(static_cast<UTextEditorBuffer*>(object)->isWide());
    // made and object are the same instance, so a single release ends it.
    object->release();

    EXPECT_EQ(factory->findByName("UTextEditorValue"), nullptr) << "the text value is made by class id only";

    made = factory->createInstance(UTextEditorValue::classId);
    ASSERT_NE(made, nullptr);
    UValue* value = castToUValue(made);
    ASSERT_NE(value, nullptr);
    // The creator returns the plug part and not the value, so the result has to go through
    // castToUValue before it is used as a value.
    EXPECT_EQ(made, static_cast<FUnknown*>(value->getPlug())) << "the creator answers the plug";
    EXPECT_STREQ(value->getClassName(), "UTextEditorValue");
    EXPECT_NE(static_cast<UTextEditorValue*>(value)->getBuffer(), nullptr);
    // Releasing the plug gives back the one reference the creator handed out.
    made->release();
}

//------------------------------------------------------------------------------------------------
// Attributes

TEST_F(TextBufferTest, storedTextIsACopyThatOutlivesTheBuffersMemory) {
    UTextEditorBuffer buffer(true);
    buffer.setText(u"first note");
    buffer.setCursor(4);
    FAttributes attributes;
    ASSERT_TRUE(buffer.storeAttributes(attributes));
    // The longer text and the reset both disturb the buffer's memory, which would show if the
    // attribute merely pointed into it.
    buffer.setText(u"a much longer note that needs memory of its own");
    buffer.reset(true);
    String stored;
    ASSERT_TRUE(attributes.getString("Text", stored));
    EXPECT_EQ(std::u16string(stored.text16()), u"first note");
    EXPECT_EQ(attributes.getIntValue("Cursor"), 4);

    UTextEditorBuffer narrow(false);
    // The length 5 includes the zero byte, so this buffer ends with its terminator as fill16 does
    // for wide text.
    fill8(narrow, std::string("caf\xE9\0", 5));
    FAttributes narrowAttributes;
    ASSERT_TRUE(narrow.storeAttributes(narrowAttributes));
    ASSERT_NE(narrowAttributes.find("Text"), nullptr);
    EXPECT_FALSE(narrowAttributes.find("Text")->isWide()) << "8-bit text is stored as 8-bit text";
    EXPECT_STREQ(narrowAttributes.getString8("Text"), "caf\xE9");
}

TEST_F(TextBufferTest, restoreTakesDataOverTextAndKeepsWhatIsMissing) {
    struct Case {
        const char* name;
        bool data;
        bool wideText;
        bool narrowText;
        bool cursor;
        bool wide;
        std::u16string text;
        int32 expectedCursor;
    };
    const Case cases[] = {
        {"data over text", true, true, false, true, true, u"d\u00E9j\u00E0", 9},
        {"wide text", false, true, false, false, true, u"wide \u2713", 1},
        {"8-bit text", false, false, true, true, false, u"caf\u00E9", 9},
        {"nothing", false, false, false, false, true, u"kept", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FAttributes attributes;
        // These four bytes are 8-bit text, E9 and E0 being the accented letters, yet the buffer
        // comes out wide. Text stored under "Text" keeps the width it was stored with.
        if (c.data) attributes.setBinary("Data", "d\xE9j\xE0", 4, true);
        if (c.wideText) attributes.setString("Text", u"wide \u2713");
        if (c.narrowText) attributes.setString8("Text", "caf\xE9");
        if (c.cursor) attributes.setInt("Cursor", 9);
        UTextEditorBuffer buffer(true);
        // Text, width and cursor start with known values, so the cases that lack an attribute can
        // show that each one is kept on its own.
        buffer.setText(u"kept");
        buffer.setCursor(1);
        ASSERT_TRUE(buffer.restoreAttributes(attributes));
        EXPECT_EQ(buffer.isWide(), c.wide);
        String text;
        buffer.getText(text);
        EXPECT_EQ(std::u16string(text.text16()), c.text);
        EXPECT_EQ(buffer.getCursor(), c.expectedCursor);
    }
}

TEST_F(TextBufferTest, restoreAndLoadShowTheTextInTheView) {
    FakeView view;
    UTextEditorBuffer buffer(true);
    buffer.setView(&view);
    FAttributes attributes;
    attributes.setString("Text", u"restored");
    ASSERT_TRUE(buffer.restoreAttributes(attributes));
    EXPECT_EQ(view.shown, u"restored");

    FMemoryStream stream;
    // Size and byte count are both 6, so there is neither padding nor a terminator, and the load
    // has to take the length from the fill size.
    fillStream(stream, firstForm("loaded", 6, 2));
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(buffer.load(reader));
    EXPECT_EQ(view.shown, u"loaded");
    buffer.clearView();
}

//------------------------------------------------------------------------------------------------
// Archives

TEST_F(TextBufferTest, archiveRoundTripsThroughItsClassRecord) {
    struct Case {
        bool wide;
        std::u16string text;
    };
    const Case cases[] = {{true, u"line one\nline \u2713"}, {false, u"caf\u00E9"}, {true, u""}};
    for (const Case& c : cases) {
        UTextEditorBuffer* buffer = new UTextEditorBuffer(c.wide);
        // The text is given as UTF-16, so the 8-bit case converts the buffer back to bytes
        // afterwards.
        buffer->setText(c.text.c_str());
        if (!c.wide) {
            ASSERT_TRUE(buffer->toMultibyteString(0));
        }
        buffer->setCursor(5);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            // Writing as an object adds the class record, from which the reader learns the class
            // and its stored version.
            ASSERT_TRUE(writer.writeObject(buffer));
        }
        buffer->release();
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        CmObject* object = reader.readObject("UTextEditorBuffer");
        ASSERT_NE(object, nullptr);
        auto* back = static_cast<UTextEditorBuffer*>(object);
        EXPECT_EQ(back->isWide(), c.wide);
        String text;
        back->getText(text);
        EXPECT_EQ(std::u16string(text.text16()), c.text);
        EXPECT_EQ(back->getCursor(), 5);
        // A copy has to keep the width and the cursor as well as the bytes, and compare equal to
        // its source.
        CmObject* copy = object->clone();
        EXPECT_EQ(static_cast<UTextEditorBuffer*>(copy)->isWide(), c.wide);
        EXPECT_EQ(static_cast<UTextEditorBuffer*>(copy)->getCursor(), 5);
        EXPECT_TRUE(copy->isEqual(object));
        copy->release();
        object->release();
    }
}

TEST_F(TextBufferTest, firstFormIsReadAsWindows1252) {
    UTextEditorBuffer buffer(false);
    FMemoryStream stream;
    // Six of the 16 bytes are in use, the sixth being the zero. The text read back has five
    // characters, without the zero or the padding.
    fillStream(stream, firstForm(std::string("caf\xE9\n\0", 6), 16, 3));
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(buffer.load(reader));
    // The buffer started as 8-bit; loading the first form converts the bytes and leaves it wide.
    EXPECT_TRUE(buffer.isWide());
    EXPECT_EQ(editorBufferTextOf(buffer), u"caf\u00E9\n");
    EXPECT_EQ(buffer.getCursor(), 3);
}

TEST_F(TextBufferTest, cutOrForgedArchivesChangeNothing) {
    std::string secondForm;
    {
        UTextEditorBuffer* buffer = new UTextEditorBuffer(true);
        buffer->setText(u"stored note");
        FMemoryStream stream;
        CmBinaryArchive writer(&stream, true);
        // Saved directly, without a class record, so the version has to be supplied by
        // StoredVersionArchive when these bytes are read.
        ASSERT_TRUE(buffer->save(writer));
        secondForm = streamBytes(stream);
        buffer->release();
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool secondFormVersion;
    };
    std::vector<Case> cases;
    const std::string first = firstForm("abc", 3, 1);
    // Takes every shorter beginning, from no bytes to one byte less than the whole. For "abc" the
    // whole is 4 + 4 + 3 + 12 = 23 bytes, which gives 23 cuts.
    for (size_t n = 0; n < first.size(); n++) cases.push_back({"first form cut", first.substr(0, n), false});
    for (size_t n = 0; n < secondForm.size(); n++)
        cases.push_back({"second form cut", secondForm.substr(0, n), true});
    // The stream holds three bytes of text, far fewer than the size claims, so the size cannot be
    // believed before it is compared with what is there.
    cases.push_back({"size beyond the stream", firstForm("abc", 0x7FFFFFF0, 1), false});
    cases.push_back({"size of four gigabytes", firstForm("abc", 0xFFFFFFFF, 1), false});
    {
        // A fill size above the size.
        FMemoryStream stream;
        // The size announces 2 bytes and the fill size 9, so using the fill size would read beyond
        // the memory set aside for the text.
        stream.writeUInt32(2);
        stream.writeUInt32(9);
        stream.writeRaw("ab", 2);
        stream.writeInt32(0);
        stream.writeInt32(0);
        stream.writeInt32(0);
        cases.push_back({"fill above size", streamBytes(stream), false});
    }
    {
        // Five words, then an attribute list that claims a huge count of entries.
        FMemoryStream stream;
        for (int i = 0; i < 5; i++) stream.writeInt32(0);
        // Two words follow the huge count, itself included, so the list ends long before the
        // number of entries it claims.
        stream.writeInt32(0x7FFFFFFF);
        stream.writeInt32(1);
        cases.push_back({"forged list count", streamBytes(stream), true});
    }
    for (const Case& c : cases) {
        // The length in the trace tells the cuts apart, since they all share one name.
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.bytes.size()));
        UTextEditorBuffer* buffer = new UTextEditorBuffer(false);
        // The previous state differs from the defaults in width, text and cursor, so a load that
        // stored any part before it had read everything would be noticed.
        fill8(*buffer, "safe");
        buffer->setCursor(2);
        FMemoryStream stream;
        fillStream(stream, c.bytes);
        bool loaded = false;
        if (c.secondFormVersion) {
            // The version decides which form the bytes are read as, so each case is read in the
            // form it was cut from.
            StoredVersionArchive reader(&stream, 1);
            loaded = buffer->load(reader);
        } else {
            StoredVersionArchive reader(&stream, 0);
            loaded = buffer->load(reader);
        }
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(buffer->isWide());
        EXPECT_EQ(bytesOf(*buffer), "safe");
        EXPECT_EQ(buffer->getCursor(), 2);
        buffer->release();
    }
}
