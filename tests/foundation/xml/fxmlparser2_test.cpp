/*
 * Feeds documents from memory to the event parser and compares the handler calls, noted as short
 * strings, with the expected list. The fixture holds one recorder and one parser that reports to
 * it; both keep state between documents, so a test that goes on to a new one resets the parser and
 * clears the events. Other tests cover error texts, the stream position after a parse, suspending,
 * stopping, and the parser made by the class factory. The last one checks who owns the objects on
 * the handler stack.
 */
#include "sequencer/foundation/xml/fxmlparser2.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/foundation/xml/xmltesting.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

namespace {

using ParserEvents = std::vector<std::string>;

struct ParseCase {
    const char* name;
    std::string document;
    bool result;
    ParserEvents events;
};

class FXmlParser2Test : public ::testing::Test {
protected:
    // The parser takes a reference of its own to the recorder, which therefore stands at two until
    // the parser lets go.
    FXmlParser2Test() : recorder(new XmlEventRecorder), parser(new FXmlParser2(recorder)) {}
    ~FXmlParser2Test() override {
        parser->release();
        recorder->release();
    }

    // Does not reset the parser, so a test that has already parsed a document must do that before
    // calling again.
    bool parseText(const std::string& text) {
        fillStream(stream, text);
        return parser->parse(&stream);
    }

    std::string errorText() {
        TextReceiver receiver;
        if (!parser->getErrorText(&receiver)) return "";
        return receiver.text;
    }

    // Declared before the parser because members are initialized in this order and the parser's
    // constructor is given the recorder.
    XmlEventRecorder* recorder;
    FXmlParser2* parser;
    // A member, not a local of parseText, so that a suspended parse can go on reading from it in
    // resume.
    FMemoryStream stream;
};

TEST_F(FXmlParser2Test, deliversEventsOfWellFormedDocuments) {
    const std::string big(100000, 'x');
    // Text and values arrive as UTF-8 whatever the input was: the ISO-8859-1 byte E9 comes as C3
    // A9, and &#x20AC; as E2 82 AC. Namespace declarations are reported like ordinary attributes.
    const std::vector<ParseCase> cases = {
        {"elements and attributes",
         "<?xml version=\"1.0\"?><a x=\"1\" y='2'><b/>abc<!-- note --></a>",
         true,
         {"start a x=1 y=2", "start b", "end b", "text abc", "comment  note ", "end a"}},
        {"prefixes stay in names",
         "<p:a xmlns:p=\"urn:x\" p:v=\"1\"/>",
         true,
         {"start p:a xmlns:p=urn:x p:v=1", "end p:a"}},
        {"references are resolved",
         "<a v=\"&lt;&amp;&#x20AC;\">&quot;&#65;</a>",
         true,
         {"start a v=<&\xE2\x82\xAC", "text \"A", "end a"}},
        {"declared encoding arrives as UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
         true,
         {"start a", "text \xC3\xA9", "end a"}},
        {"text longer than one buffer", "<a>" + big + "</a>", true, {"start a", "text " + big, "end a"}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        parser->reset(nullptr);
        recorder->events.clear();
        EXPECT_EQ(parseText(c.document), c.result);
        EXPECT_EQ(recorder->events, c.events);
    }
}

TEST_F(FXmlParser2Test, reportsMalformedInputWithMessageAndLine) {
    struct Case {
        const char* name;
        std::string document;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"mismatched tag", "<a><b></a>", "Xml Error: mismatched tag \r\nLine: 1"},
        {"empty stream", "", "Xml Error: no element found \r\nLine: 1"},
        {"error on a later line", "<a>\n\n<b x=1/></a>",
         "Xml Error: not well-formed (invalid token) \r\nLine: 3"},
        {"undefined entity", "<a>&dollar;</a>", "Xml Error: undefined entity \r\nLine: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parser->reset(nullptr);
        EXPECT_FALSE(parseText(c.document));
        EXPECT_EQ(errorText(), c.error);
    }
}

TEST_F(FXmlParser2Test, leavesTheStreamAtTheDocumentThatFollows) {
    const std::string first = "<?xml version=\"1.0\"?>\n<a><b/></a>\n";
    const std::string second = "<c>2</c>";
    // The stream does not start at the first document: positions count from where parse began.
    fillStream(stream, "HEAD" + first + second);
    stream.seek(4, FStreamer::kSeekSet);
    ASSERT_TRUE(parser->parse(&stream));
    // The first document is 34 bytes with its final line feed, so the position is 4 + 34 = 38,
    // right at the "<" of the second. The parser has to give back what it read beyond that.
    EXPECT_EQ(stream.tell(), int64(4 + first.size()));

    parser->reset(nullptr);
    recorder->events.clear();
    EXPECT_TRUE(parser->parse(&stream));
    EXPECT_EQ(recorder->events, (ParserEvents{"start c", "text 2", "end c"}));
}

// A suspended parse still returns true, and the event that caused it is delivered. Resume goes on
// with the text after it, so the list grows without a gap or a repeat.
TEST_F(FXmlParser2Test, suspendsAndResumesFromTheNextEvent) {
    recorder->suspendAt = "b";
    ASSERT_TRUE(parseText("<a><b>x</b><c/></a>"));
    EXPECT_EQ(recorder->events, (ParserEvents{"start a", "start b"}));

    recorder->suspendAt.clear();
    EXPECT_TRUE(parser->resume(&stream));
    EXPECT_EQ(recorder->events,
              (ParserEvents{"start a", "start b", "text x", "end b", "start c", "end c", "end a"}));
    // A parser that is not suspended refuses to resume.
    EXPECT_FALSE(parser->resume(&stream));
}

TEST_F(FXmlParser2Test, stopEndsTheParseForGood) {
    recorder->stopAt = "b";
    EXPECT_FALSE(parseText("<a><b>x</b><c/></a>"));
    EXPECT_EQ(recorder->events, (ParserEvents{"start a", "start b"}));
    EXPECT_EQ(errorText(), "Xml Error: parsing aborted \r\nLine: 0");
    EXPECT_FALSE(parser->resume(&stream));
}

TEST_F(FXmlParser2Test, refusesANewEncodingOnceParsingHasBegun) {
    // Accepted because no input has been read yet. The recorder's attempt while the parse is
    // running must be refused.
    EXPECT_TRUE(parser->setEncoding("UTF-8"));
    recorder->encodingDuringParse = true;
    ASSERT_TRUE(parseText("<a/>"));
    EXPECT_FALSE(recorder->encodingAccepted);
}

TEST_F(FXmlParser2Test, parsesWithoutHandler) {
    parser->setHandler(nullptr);
    EXPECT_TRUE(parseText("<a><b/>text</a>"));
    // Taking the handler away released the parser's reference, so only the fixture's is left.
    EXPECT_EQ(recorder->getRefCount(), 1);
}

TEST(FXmlParser2Component, isMadeByClassIdAndAnswersItsInterfaces) {
    FUnknown* made = ClassFactory::instance()->createInstance(IXmlParser::iid);
    ASSERT_NE(made, nullptr);
    // This cast is right only if the factory returns the FUnknown that belongs to IXmlParser. The
    // query below confirms it by comparing addresses.
    auto* parser = static_cast<IXmlParser*>(made);
    void* asParser = nullptr;
    ASSERT_EQ(made->queryInterface(IXmlParser::iid, &asParser), kResultOk);
    EXPECT_EQ(asParser, static_cast<void*>(parser));
    // Pays back the reference that queryInterface added; the one from createInstance stays until
    // the end of the test.
    parser->release();

    void* object = nullptr;
    ASSERT_EQ(made->queryInterface(FObject::iid, &object), kResultOk);
    EXPECT_TRUE(static_cast<FObject*>(object)->isTypeOf("FXmlParser2"));
    EXPECT_TRUE(static_cast<FObject*>(object)->isTypeOf("CmObject"));
    static_cast<FObject*>(object)->release();

    auto* recorder = new XmlEventRecorder;
    parser->setHandler(recorder);
    FMemoryStream stream;
    fillStream(stream, "<a/>");
    EXPECT_TRUE(parser->parse(&stream));
    EXPECT_EQ(recorder->events, (ParserEvents{"start a", "end a"}));
    // The last release destroys the parser, which must let go of the recorder and leave it at one
    // reference.
    parser->release();
    EXPECT_EQ(recorder->getRefCount(), 1);
    recorder->release();
}

TEST(XmlHandlerStack, keepsTheNewestEntryOnTop) {
    XmlHandler* handler = new XmlHandler;
    EXPECT_EQ(handler->top(), nullptr);
    auto* first = new CmObject;
    auto* second = new CmObject;
    // Push takes over the caller's reference. With this extra one second stands at 2, and the pop
    // brings it down to 1, so the test can still read the count. first is handed over with its
    // sole reference and is therefore not released here.
    second->addRef();
    handler->push(first);
    handler->push(second);
    EXPECT_EQ(handler->top(), second);
    EXPECT_TRUE(handler->pop());
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_EQ(handler->top(), first);

    void* face = nullptr;
    ASSERT_EQ(handler->queryInterface(IXmlHandler::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<void*>(static_cast<IXmlHandler*>(handler)));
    // One release is for the reference added by queryInterface, the other for the one from new.
    handler->release();
    handler->release();
    second->release();
}

} // namespace
