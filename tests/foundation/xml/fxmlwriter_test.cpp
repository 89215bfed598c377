/*
 * Checks the exact bytes that the XML writers and their escaping functions produce, and what they
 * report when a call fails. The escaping tests collect output in a Buffer and compare it with
 * literal text; the full form is also decoded again by the reader. The writer tests make a
 * sequence of calls on one memory stream, so the expected document depends on the order of those
 * calls. Other tests use a stream that runs out of room, or count the references on a stack
 * stream, which must be back at one when its writers are gone.
 */
#include "sequencer/foundation/xml/fxmlwriter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/foundation/xml/fxmltextwriter.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

namespace {

// Accepts a fixed number of bytes, then refuses.
class WriterFullStream : public FMemoryStream {
public:
    explicit WriterFullStream(int64 room) : room(room) {}
    int64 writeRaw(const void* buffer, int64 size) override {
        // The check comes before anything is stored, so a refused write leaves the stream as it
        // was; a write that fills the room exactly still passes.
        if (getSize() + size > room) return -1;
        return FMemoryStream::writeRaw(buffer, size);
    }
    int64 room;
};

std::string escaped(const char8* text, bool basic) {
    Buffer out;
    EXPECT_TRUE(appendEscaped(out, text, basic));
    // A buffer that holds nothing may have no data pointer, so "" stands in for null; the length
    // comes from the fill size, not from a terminator.
    return std::string(out.str8() ? out.str8() : "", out.getFillSize());
}

std::string escapedUtf8(const char16* text) {
    Buffer out;
    EXPECT_TRUE(appendEscapedUtf8(out, text));
    return std::string(out.str8() ? out.str8() : "", out.getFillSize());
}

TEST(XmlEscaping, writesOnlyReferencesEveryParserKnows) {
    struct Case {
        const char8* text;
        bool basic;
        std::string expected;
    };
    // The full form names the Unicode character, not the byte: 0x80 is the euro sign in
    // Windows-1252 and becomes &#x20ac;, while 0xE9 keeps its number. The basic form passes such
    // bytes through, and the apostrophe stays plain.
    const std::vector<Case> cases = {
        {"a<b\xE9", false, "a&lt;b&#xe9;"},
        {"a<b\xE9", true, "a&lt;b\xE9"},
        {"\"&'>", true, "&quot;&amp;'&gt;"},
        {"$^`", false, "&#x24;&#x5e;&#x60;"},
        {"a\r\nb\tc", false, "a&#xd;&#xa;b&#x9;c"},
        {"\xA0\x80\x9F", false, "&#xa0;&#x20ac;&#x178;"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escaped(c.text, c.basic), c.expected);
    }
    Buffer out;
    // Null is refused, unlike the empty text in the table, which succeeds with no output.
    EXPECT_FALSE(appendEscaped(out, nullptr, false));
    EXPECT_FALSE(appendEscapedUtf8(out, nullptr));
}

TEST(XmlEscaping, wideTextBecomesUtf8AndKeepsTheApostrophe) {
    // Characters outside ASCII need no reference here: U+20AC goes out as the bytes E2 82 AC. Line
    // ends still become references, but $, ^ and ` stay plain, unlike in the full narrow form.
    EXPECT_EQ(escapedUtf8(u"'<\u20AC>&\"\r\n"), "'&lt;\xE2\x82\xAC&gt;&amp;&quot;&#xd;&#xa;");
    EXPECT_EQ(escapedUtf8(u"$^`\u00A0"), "$^`\xC2\xA0");
}

TEST(XmlEscaping, readerDecodesWhatTheFullEscapeWrites) {
    std::string all;
    // Zero is left out because it would end the C string handed to the escape; the other 255 byte
    // values all take part.
    for (int32 b = 1; b < 256; b++) all.push_back(static_cast<char8>(b));
    std::string text = escaped(all.c_str(), false);
    FXmlReader::decodeEntities(text.data(), nullptr, false);
    // Decoding works in place and shortens the text, but the string keeps its old size; reading
    // through c_str stops at the new terminator.
    EXPECT_EQ(std::string(text.c_str()), all);
}

class FXmlWriterTest : public ::testing::Test {
protected:
    FXmlWriterTest() : writer(&stream, 0) {}
    std::string written() { return streamBytes(stream); }

    // Declared before the writer, so it is built first and outlives the writer that refers to it.
    FMemoryStream stream;
    FXmlWriter writer;
};

TEST_F(FXmlWriterTest, indentsByTheNumberOfOpenElements) {
    CmArray attributes(0, 10);
    attributes.setOwnership(CmContainer::kOwning);
    attributes.add(new FXmlAttribute("x", "1"));
    EXPECT_TRUE(writer.startElement("a", &attributes, false));
    // Passing true closes the tag at once, so b never counts as open: what follows stays one tab
    // deep, and endElement("b") is refused while a is still open.
    EXPECT_TRUE(writer.startElement("b", nullptr, true));
    // The line feed splits the text into two lines, each with its own indent and CR LF.
    EXPECT_TRUE(writer.characters("x\ny", 3));
    EXPECT_TRUE(writer.writeComment("  note  "));
    // A comment of blanks succeeds but writes nothing, while the one before it only loses its
    // outer blanks.
    EXPECT_TRUE(writer.writeComment("   "));
    EXPECT_FALSE(writer.endElement("b"));
    EXPECT_TRUE(writer.endElement("a"));
    EXPECT_FALSE(writer.endElement("a"));
    EXPECT_FALSE(writer.characters("z", 0));
    EXPECT_EQ(written(), "<a x=\"1\">\r\n\t<b/>\r\n\tx\r\n\ty\r\n\t<!-- note -->\r\n</a>\r\n");
}

TEST_F(FXmlWriterTest, leavesOutEmptyAttributesAndEscapesWhenAsked) {
    // With both flags, e disappears because its value is empty, and v gets the full escape, which
    // also turns $ into &#x24;.
    writer.setFlags(FXmlWriter::kSkipEmptyAttributes | FXmlWriter::kEscapeAttributes);
    const char8* names[] = {"e", "v"};
    const char8* values[] = {"", "a<$"};
    EXPECT_TRUE(writer.startElement("t", 2, names, values, true));
    EXPECT_EQ(written(), "<t v=\"a&lt;&#x24;\"/>\r\n");
}

TEST(FXmlWriterFailures, reportsARefusedWrite) {
    WriterFullStream stream(8);
    FXmlWriter writer(&stream, 0);
    // The first element with its CR LF takes 6 of the 8 bytes, so the 11 bytes of the second
    // cannot fit.
    EXPECT_TRUE(writer.startElement("a", nullptr, true));
    EXPECT_FALSE(writer.startElement("longer", nullptr, true));
}

TEST(FXmlWriterComponent, isMadeByClassIdAndEscapes) {
    auto* face = static_cast<IXmlWriter*>(ClassFactory::instance()->createInstance(IXmlWriter::iid));
    ASSERT_NE(face, nullptr);
    FMemoryStream stream;
    EXPECT_EQ(face->setOutput(static_cast<FObject*>(&stream)), kResultOk);
    const char8* names[] = {"v"};
    const char8* values[] = {"\"q\""};
    EXPECT_EQ(face->startElement("a", 1, names, values, false), kResultOk);
    EXPECT_EQ(face->characters("t", 1), kResultOk);
    // A name that does not match the open element gives kResultFalse and leaves a open, so the
    // next call can still close it.
    EXPECT_EQ(face->endElement("b"), kResultFalse);
    EXPECT_EQ(face->endElement("a"), kResultOk);
    face->release();
    EXPECT_EQ(stream.getRefCount(), 1);
    EXPECT_EQ(streamBytes(stream), "<a v=\"&quot;q&quot;\">\r\n\tt\r\n</a>\r\n");
}

TEST(FXmlWriterClone, holdsItsOwnReferenceOnTheOutput) {
    FMemoryStream stream;
    {
        FXmlWriter writer(&stream, 0);
        CmObject* copy = writer.clone();
        // One reference is the stream's own, one the writer's and one the copy's; releasing the
        // copy and leaving the block brings the count back to one.
        EXPECT_EQ(stream.getRefCount(), 3);
        copy->release();
    }
    EXPECT_EQ(stream.getRefCount(), 1);
}

TEST(FXmlTextWriter, buildsTagsPieceByPiece) {
    FMemoryStream stream;
    {
        FXmlTextWriter writer(&stream);
        EXPECT_TRUE(writer.writeDeclaration(true));
        EXPECT_TRUE(writer.writeElement("r", false));
        writer.beginElement("e");
        EXPECT_TRUE(writer.addAttribute("s", "a&b"));
        EXPECT_TRUE(writer.addAttribute("w", u"\u20AC'"));
        EXPECT_TRUE(writer.addAttribute("i", int64(-5)));
        EXPECT_TRUE(writer.addAttribute("u", uint64(18446744073709551615ull)));
        // The digits are those of the double nearest to 0.1, not the short form.
        EXPECT_TRUE(writer.addAttribute("d", 0.1));
        EXPECT_TRUE(writer.endBeginElement(true));
        writer.setSpaces(true);
        // Inline mode keeps t, its text and its end tag on one line; after the end tag written
        // with true, the mode is off again.
        writer.setInline(true);
        EXPECT_TRUE(writer.writeElement("t", false));
        EXPECT_TRUE(writer.writeText("x<y"));
        EXPECT_TRUE(writer.writeText(u"\u00e9"));
        EXPECT_TRUE(writer.writeEndElement("t", true));
        EXPECT_FALSE(writer.getInline());
        EXPECT_TRUE(writer.writeComment(u"c\u00e9"));
        EXPECT_TRUE(writer.writeEndElement("r"));
    }
    EXPECT_EQ(streamBytes(stream),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<r>\r\n"
              "\t<e s=\"a&amp;b\" w=\"\xE2\x82\xAC'\" i=\"-5\" u=\"18446744073709551615\" "
              "d=\"0.1000000000000000055511151231257827021181583404541\"/>\r\n"
              "   <t>x&lt;y\xC3\xA9</t>\r\n"
              "<!-- c\xC3\xA9 -->\r\n"
              "</r>\r\n");
    EXPECT_EQ(stream.getRefCount(), 1);
}

TEST(FXmlTextWriter, reportsARefusedWrite) {
    WriterFullStream stream(10);
    FXmlTextWriter writer(&stream);
    EXPECT_FALSE(writer.writeDeclaration(false));
}

} // namespace
