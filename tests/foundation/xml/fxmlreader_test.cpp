/*
 * Runs the XML reader over small documents and compares its handler calls, result and error number
 * with expected values. Most tests derive from the reader and override its handlers, either to log
 * the calls as strings or to look at one argument. The case tables also record where the reader is
 * more lenient than XML, such as in end tag names and nested comments. After that come the entity
 * lookup and escape tables, and last the component, which passes the same kind of events to a
 * separate handler object.
 */
#include "sequencer/foundation/xml/fxmlreader.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/foundation/xml/fxmlreadercomponent.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

namespace {

using ReaderEvents = std::vector<std::string>;

// Records "start a x=1 (empty)", "end a", "text ...", "text-end", "comment ... (complete)".
class RecordingReader : public FXmlReader {
public:
    explicit RecordingReader(FStream* stream) : FXmlReader(stream) {}

    bool startElement(const char8* name, CmContainer* attributes, bool empty, void*) override {
        std::string line = std::string("start ") + name;
        for (int32 i = 0; i < attributes->count(); i++) {
            auto* a = static_cast<FXmlAttribute*>(attributes->at(i));
            line += " " + std::string(a->name.text8()) + "=" + a->value.text8();
        }
        if (empty) line += " (empty)";
        events.push_back(line);
        // An empty element is left out because it has no end tag that skipping could run to.
        if (skipName == name && !empty) skipElement();
        // Returning false refuses the element, which ends the whole parse with kHandlerRefused.
        return refuseName != name;
    }
    bool endElement(const char8* name, void*) override {
        events.push_back(std::string("end ") + name);
        return true;
    }
    void characterData(const char8* text, int64 length, void*) override {
        // A call with length zero marks the end of a text and carries no characters.
        if (length == 0) {
            events.push_back("text-end");
            return;
        }
        // A long text comes in several calls, so each piece is added to the entry before it. The
        // entry "text-end" does not start with "text " and so is not extended; the next text
        // begins a new entry.
        if (!events.empty() && events.back().rfind("text ", 0) == 0)
            events.back().append(text, static_cast<size_t>(length));
        else
            events.push_back("text " + std::string(text, static_cast<size_t>(length)));
    }
    void comment(const char8* text, void*, bool complete) override {
        events.push_back(std::string("comment ") + text + (complete ? " (complete)" : ""));
    }

    std::string skipName;
    std::string refuseName;
    ReaderEvents events;
};

// One document with the flags to read it under and everything it must produce. In the table below,
// error 1 stands for broken tags, attributes or declarations, and 3 for a comment that does not
// end properly.
struct ReadCase {
    const char* name;
    std::string document;
    int32 flags;
    bool result;
    int32 error;
    ReaderEvents events;
};

// Some rows differ from strict XML. A text runs to the end tag of its element, so <b/> inside it
// arrives as characters and not as an element. An end tag need only begin with the open name:
// </ab> closes a, </b> does not. Input that ends inside an open element succeeds, and its
// unfinished text is dropped. A name of 48 characters or a value of 2048 is refused.
std::vector<ReadCase> readCases() {
    // By default a comment inside a comment must be closed as well, and both are delivered as one
    // text without the inner marks. With kFlatComments the inner opening mark ends the first
    // comment and starts a second. kStopAtRootEnd reacts to an end tag, so an empty root does not
    // stop the reader. The last row passes the length 14 because its zero byte would otherwise cut
    // the text short.
    return {
        {"text runs to the innermost end tag",
         "<a>x<b/>y</a>",
         0,
         true,
         0,
         {"start a", "text x<b/>y", "text-end", "end a"}},
        {"empty element gets no end", "<a><b/></a>", 0, true, 0, {"start a", "start b (empty)", "end a"}},
        {"unfinished text is dropped", "<a>text that ends there", 0, true, 0, {"start a"}},
        {"unclosed comment", "<a><!-- never closed", 0, false, 3, {"start a"}},
        {"end tag without element", "</a>", 0, false, 1, {}},
        {"mismatched end tag", "<a></b>", 0, false, 1, {"start a"}},
        {"longer end tag name is accepted", "<a></ab>", 0, true, 0, {"start a", "end a"}},
        {"attributes in both quotes", "<a x=\"1\" y = '2'/>", 0, true, 0, {"start a x=1 y=2 (empty)"}},
        {"attribute without value", "<a x>", 0, false, 1, {}},
        {"attribute name too long", "<a " + std::string(48, 'n') + "=\"1\"/>", 0, false, 1, {}},
        {"attribute value too long", "<a v=\"" + std::string(2048, 'v') + "\"/>", 0, false, 1, {}},
        {"end of input inside a start tag", "<a x=\"1\"", 0, false, 1, {}},
        {"declaration over two lines", "<?xml version=\"1.0\"\nencoding=\"utf-8\"?><a/>", 0, false, 1, {}},
        {"doctype with internal subset",
         "<!DOCTYPE a [<!ENTITY e \"x>y\"> ]><a/>",
         0,
         true,
         0,
         {"start a (empty)"}},
        {"cdata is skipped", "<a><![CDATA[ <b> ]]></a>", 0, true, 0, {"start a", "end a"}},
        {"comments delivered",
         "<a><!-- a-b <c --></a>",
         FXmlReader::kDeliverComments,
         true,
         0,
         {"start a", "comment  a-b <c  (complete)", "end a"}},
        {"comments skipped", "<a><!-- a-b <c --></a>", 0, true, 0, {"start a", "end a"}},
        {"nested comments",
         "<a><!-- x <!-- y --> z --></a>",
         FXmlReader::kDeliverComments,
         true,
         0,
         {"start a", "comment  x  y  z  (complete)", "end a"}},
        {"flat comments",
         "<a><!-- x <!-- y --></a>",
         FXmlReader::kDeliverComments | FXmlReader::kFlatComments,
         true,
         0,
         {"start a", "comment  x  (complete)", "comment  y  (complete)", "end a"}},
        {"hyphens before the comment end",
         "<a><!-- x ---></a>",
         FXmlReader::kDeliverComments,
         true,
         0,
         {"start a", "comment  x - (complete)", "end a"}},
        {"stop at root end", "<a></a><b></b>", FXmlReader::kStopAtRootEnd, true, 0, {"start a", "end a"}},
        {"empty elements do not stop",
         "<a/><b></b>",
         FXmlReader::kStopAtRootEnd,
         true,
         0,
         {"start a (empty)", "start b", "end b"}},
        {"backslash escapes the quote",
         "<a v=\"x\\\"y\"/>",
         FXmlReader::kBackslashEscapes,
         true,
         0,
         {"start a v=x\"y (empty)"}},
        {"leading blanks are split off",
         "<a>  x y</a>",
         0,
         true,
         0,
         {"start a", "text x y", "text-end", "end a"}},
        {"blanks kept",
         "<a>  x y</a>",
         FXmlReader::kKeepBlanks,
         true,
         0,
         {"start a", "text   x y", "text-end", "end a"}},
        {"zero byte inside a comment", std::string("<a><!-- x\0 -->", 14), 0, false, 3, {"start a"}},
    };
}

TEST(FXmlReader, readsTheCasesOfTheTable) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        FMemoryStream stream;
        fillStream(stream, c.document);
        RecordingReader reader(&stream);
        // Flags have to be set before parse, which does all the reading in one call.
        reader.setFlags(c.flags);
        EXPECT_EQ(reader.parse(nullptr), c.result);
        EXPECT_EQ(reader.getError(), c.error);
        EXPECT_EQ(reader.events, c.events);
    }
}

TEST(FXmlReader, decodesAttributeReferences) {
    struct Case {
        const char* value;
        int32 flags;
        std::string expected;
    };
    // Known references become one byte each: &eacute; gives E9, or 8E under kMacRomanEntities.
    // Unknown names, &#0; and a reference without its semicolon stay as written. &#x20ac; and
    // &#8364; are the same number and both give 80, while U+0100 and U+1F600 have no byte in the
    // code page and are left alone.
    const std::vector<Case> cases = {
        {"&lt;&#65;&#x42;&eacute;", 0, "<AB\xE9"},
        {"&lt;&#65;&#x42;&eacute;", FXmlReader::kMacRomanEntities, "<AB\x8E"},
        {"&Agrave;&Aacute;&Acirc;", 0, "\xC0\xC1\xC2"},
        {"&Agrave;&Aacute;&Acirc;", FXmlReader::kMacRomanEntities, "\xCB\xE7\xE5"},
        {"&unknown;&#0;&amp", 0, "&unknown;&#0;&amp"},
        // Older files: the undefined named entities and the Windows-1252 bytes as references.
        {"&dollar;&circ;&grave;&nl;&cr;&nbsp;&#x80;", 0, "$^`\n\r\xA0\x80"},
        // Newer files: code points, mapped to the narrow code page.
        {"&#x20ac;&#x201c;&#8364;&#xa0;&#x24;", 0, "\x80\x93\x80\xA0$"},
        {"&#x100;&#x1F600;", 0, "&#x100;&#x1F600;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        FMemoryStream stream;
        fillStream(stream, std::string("<a v=\"") + c.value + "\"/>");
        RecordingReader reader(&stream);
        reader.setFlags(c.flags);
        ASSERT_TRUE(reader.parse(nullptr));
        // Stops the test here if the count is wrong, since the next line reads the first event.
        ASSERT_EQ(reader.events.size(), 1u);
        EXPECT_EQ(reader.events[0], "start a v=" + c.expected + " (empty)");
    }
}

TEST(FXmlReader, widensDecodedHighValuesWhenAsked) {
    FMemoryStream stream;
    fillStream(stream, "<a v=\"caf&#xe9;\" w=\"plain\"/>");
    struct Reader : FXmlReader {
        using FXmlReader::FXmlReader;
        bool startElement(const char8*, CmContainer* attributes, bool, void*) override {
            auto* v = static_cast<FXmlAttribute*>(attributes->at(0));
            auto* w = static_cast<FXmlAttribute*>(attributes->at(1));
            // Checked inside the handler, where the attributes are at hand. The value with the
            // decoded U+00E9 must be wide, and the plain one stays narrow although the flag is
            // set.
            wide = v->value.isWide() && v->value == u"caf\u00e9";
            narrow = !w->value.isWide();
            return true;
        }
        // Both results start as false, so the test also fails if the handler is not called.
        bool wide = false;
        bool narrow = false;
    } reader(&stream);
    reader.setFlags(FXmlReader::kWideDecodedValues);
    ASSERT_TRUE(reader.parse(nullptr));
    EXPECT_TRUE(reader.wide);
    EXPECT_TRUE(reader.narrow);
}

TEST(FXmlReader, readsLongTextsInPiecesAndEndsThem) {
    // Long enough to be delivered in pieces, which the recorder joins again. The single "text-end"
    // shows that the end is reported once for the whole text and not for each piece.
    const std::string text(10000, 't');
    FMemoryStream stream;
    fillStream(stream, "<a>" + text + "</a>");
    RecordingReader reader(&stream);
    ASSERT_TRUE(reader.parse(nullptr));
    EXPECT_EQ(reader.events, (ReaderEvents{"start a", "text " + text, "text-end", "end a"}));
}

TEST(FXmlReader, handlerReadsChildrenAndSkipsElements) {
    FMemoryStream stream;
    fillStream(stream, "<r><s><x>1</x><y/></s><t/></r>");
    RecordingReader reader(&stream);
    // The start handler of s calls skipElement, which reads past </s>. That is why "end s" is
    // missing from the list too, while t and the end of r arrive as usual.
    reader.skipName = "s";
    ASSERT_TRUE(reader.parse(nullptr));
    // Start tags are still delivered while skipping; ends and texts are not.
    EXPECT_EQ(reader.events,
              (ReaderEvents{"start r", "start s", "start x", "start y (empty)", "start t (empty)", "end r"}));
}

TEST(FXmlReader, handlerRefusalIsErrorTwo) {
    FMemoryStream stream;
    fillStream(stream, "<a><b/></a>");
    RecordingReader reader(&stream);
    // Refusing the inner element fails the parse as a whole; the reader does not carry on with the
    // rest of a.
    reader.refuseName = "b";
    EXPECT_FALSE(reader.parse(nullptr));
    EXPECT_EQ(reader.getError(), FXmlReader::kHandlerRefused);
    EXPECT_EQ(String(reader.getErrorText()), String("Unexpected tag or invalid attributes!"));
}

TEST(FXmlReader, countsLinesAndReadsTheDeclaredEncoding) {
    FMemoryStream stream;
    fillStream(stream, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>\n<!-- one\ntwo -->\n</b>");
    RecordingReader reader(&stream);
    EXPECT_FALSE(reader.parse(nullptr));
    // 65001 is the Windows number for UTF-8, taken from the declaration.
    EXPECT_EQ(reader.getCodePage(), 65001);
    String line;
    reader.formatLine(line);
    EXPECT_EQ(line, String("Line 5"));
    EXPECT_EQ(String(reader.getErrorText()), String("Xml data malformed!"));

    // Line breaks inside text count too, in its first piece and in the pieces after it.
    struct Case {
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"<a>\none\r\ntwo\rthree\n</a>\n</b>", "Line 6"},
        {"<a>x" + std::string(5000, ' ') + "\n\n" + std::string(5000, ' ') + "\r\n</a>\n</b>", "Line 5"},
    };
    for (const Case& c : cases) {
        fillStream(stream, c.text);
        RecordingReader lines(&stream);
        EXPECT_FALSE(lines.parse(nullptr));
        lines.formatLine(line);
        // Shows only the first 20 characters on failure, since the second text is over 10000 long.
        EXPECT_EQ(line, String(c.line)) << c.text.substr(0, 20);
    }
}

TEST(FXmlReader, refusesNestingBeyondTheLimit) {
    std::string deep;
    // The loop includes the limit and so opens kMaxDepth + 1 elements. The missing end tags are
    // not what fails, as the table above accepts input that ends with an element still open.
    for (int32 i = 0; i <= FXmlReader::kMaxDepth; i++) deep += "<e>";
    FMemoryStream stream;
    fillStream(stream, deep);
    struct Reader : FXmlReader {
        using FXmlReader::FXmlReader;
        bool startElement(const char8*, CmContainer*, bool empty, void*) override {
            // Reads the children by calling parse from inside the handler, so the call stack grows
            // with the nesting. An empty element has no children and ends the descent.
            return empty || parse(nullptr);
        }
    } reader(&stream);
    EXPECT_FALSE(reader.parse(nullptr));
    // Every handler on the way out returns false, yet the error stays kMalformed and is not
    // replaced by kHandlerRefused.
    EXPECT_EQ(reader.getError(), FXmlReader::kMalformed);
}

TEST(FXmlReader, normalizesTextLines) {
    struct Case {
        const char* name;
        std::string text;
        int32 flags;
        std::string expected;
    };
    // Without flags, blanks at line starts go, blanks at line ends stay, and a run of breaks
    // becomes one line feed. Flag 0x01 turns such a run into one space, and 0x02 decodes
    // references. The last row is given its length because of the zero byte, which must not end
    // the name early.
    const std::vector<Case> cases = {
        {"blanks at line starts", "  a b  \r\n\t c\n\nd", 0, "a b  \nc\nd"},
        {"breaks become spaces", "a\r\nb\n\rc", 0x01, "a b c"},
        {"references decoded", "x&amp;y&#65;&eacute;", 0x02, "x&yA\xE9"},
        {"unknown references stay", "&nope; &amp &verylongname;", 0x02, "&nope; &amp &verylongname;"},
        {"references left alone", "&amp;", 0, "&amp;"},
        {"zero byte inside a name", std::string("\x02&amp\0x;", 8), 0x02, std::string("\x02&amp\0x;", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As long as the input, which is enough because no result here is longer than its text.
        // The returned count, not a closing zero, marks the end of the output.
        std::string out(c.text.size(), '\0');
        const int32 n = FXmlReader::normalizeText(c.flags, out.data(), c.text.data(), int32(c.text.size()));
        EXPECT_EQ(out.substr(0, size_t(n)), c.expected);
    }
}

TEST(FXmlEntities, tableServesReadingAndWriting) {
    int32 count = 0;
    const FXmlEntity* table = getXmlEntities(count);
    EXPECT_EQ(count, 130);
    EXPECT_STREQ(table[0].name, "quot");
    EXPECT_EQ(findXmlEntity("half", 4)->iso, 189);
    EXPECT_EQ(findXmlEntity("shy", 3), nullptr);
    EXPECT_EQ(findXmlEntity("nl", 2)->iso, '\n');
    // Built before the first getXmlEscape call below. A null escape means that the character is
    // written as it is, as for the apostrophe. Byte 0x80 is escaped by its Unicode number, 20ac,
    // and not by its own value.
    EXPECT_TRUE(buildXmlEscapeTables());
    EXPECT_STREQ(getXmlEscape('&'), "&amp;");
    EXPECT_STREQ(getXmlEscape('$'), "&#x24;");
    EXPECT_STREQ(getXmlEscape(0x80), "&#x20ac;");
    EXPECT_EQ(getXmlEscape('a'), nullptr);
    EXPECT_EQ(getXmlEscape('\''), nullptr);
}

TEST(FXmlEntities, nameHoldingZeroByteMatchesNothing) {
    // Every entity name followed by a zero byte and up to 16 more bytes: compared as C text, the
    // lookup would match the prefix and read past the table's name.
    int32 count = 0;
    const FXmlEntity* table = getXmlEntities(count);
    for (int32 i = 0; i < count; i++) {
        const std::string name = table[i].name;
        for (size_t tail = 1; tail <= 16; tail++) {
            // The zero is appended as a character, since a "\0" literal would add nothing. tail
            // counts it too: for "quot" and a tail of 3 the body is the name, the zero and "xx", 7
            // bytes in all.
            std::string body = name + '\0' + std::string(tail - 1, 'x');
            EXPECT_EQ(findXmlEntity(body.data(), int32(body.size())), nullptr) << name << " + " << tail;
        }
    }
}

// Component

class HandlerLog : public IXmlReaderHandler {
public:
    // Attributes come as two parallel arrays with count entries each, where names[i] belongs to
    // values[i].
    bool elementStart(IXmlReader*, const char8* name, int32 count, const char8** names, const char8** values,
                      bool, void*) override {
        std::string line = std::string("start ") + name;
        for (int32 i = 0; i < count; i++) line += std::string(" ") + names[i] + "=" + values[i];
        events.push_back(line);
        return true;
    }
    bool elementEnd(IXmlReader*, const char8* name, void*) override {
        events.push_back(std::string("end ") + name);
        return true;
    }
    void characterData(IXmlReader*, const char8* text, uint32 length, void*) override {
        // Leaves out the zero-length call that ends a text. Pieces are not joined here, so this
        // log suits short texts.
        if (length) events.push_back("text " + std::string(text, length));
    }
    ReaderEvents events;
};

TEST(FXmlReaderComponent, readsThroughItsInterface) {
    // Both ids must make a reader that behaves the same.
    for (const TUID& id : {IXmlReader::iid, IXmlReader::kAlternativeIid}) {
        FUnknown* made = ClassFactory::instance()->createInstance(id);
        ASSERT_NE(made, nullptr);
        auto* reader = static_cast<IXmlReader*>(made);
        HandlerLog log;
        // Without a stream attached there is nothing to read, and parse reports kUnexpected.
        EXPECT_EQ(reader->parse(nullptr), kUnexpected);

        FMemoryStream stream;
        fillStream(stream, "<a x=\"1\"><b>t</b></a>tail");
        EXPECT_EQ(reader->attach(static_cast<FObject*>(&stream), &log), kResultOk);
        // A reader can be attached once; the second call is turned down even with the same stream
        // and handler.
        EXPECT_EQ(reader->attach(static_cast<FObject*>(&stream), &log), kResultFalse);
        reader->stopAtRootEnd();
        EXPECT_EQ(reader->parse(nullptr), kResultOk);
        EXPECT_EQ(log.events, (ReaderEvents{"start a x=1", "start b", "text t", "end b", "end a"}));
        // The reader takes in more of the stream than it has parsed. Giving that back sets the
        // position right behind the root's end tag, at 21, where "tail" begins.
        EXPECT_EQ(reader->giveBackReadAhead(), kResultOk);
        EXPECT_EQ(stream.tell(), int64(std::string("<a x=\"1\"><b>t</b></a>").size()));
        // Released while the stream and the log it was attached to still exist.
        reader->release();
    }
}

// Even an attach that fails on a null stream counts as the one allowed, so a good stream
// afterwards gets kResultFalse. Setting an error still works on such a reader.
TEST(FXmlReaderComponent, refusedStreamUsesUpTheAttach) {
    auto* reader = static_cast<IXmlReader*>(ClassFactory::instance()->createInstance(IXmlReader::iid));
    ASSERT_NE(reader, nullptr);
    HandlerLog log;
    EXPECT_EQ(reader->attach(nullptr, &log), kInvalidArgument);
    FMemoryStream stream;
    EXPECT_EQ(reader->attach(static_cast<FObject*>(&stream), &log), kResultFalse);
    EXPECT_EQ(reader->setError(1), kResultOk);
    reader->release();
}

} // namespace
