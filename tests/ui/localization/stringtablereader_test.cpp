/*
 * Feeds small tables to the reader and compares the calls its handler receives, the error text and
 * the error line. The start of the data selects one of two forms: UTF-8 tables go through an XML
 * parser, others through a legacy scanner with its own escapes, limits and messages. Both are
 * expected to hand on the same entries for the same table. Reading stops at the first error, and
 * calls made before it stay made. The final test covers the check that compares printf
 * placeholders of a key and its translations.
 */
#include "sequencer/ui/localization/stringtablereader.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/ui/localization/istringtablehandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Writes down every call as "L code=name" or "S key|code|text" (UTF-8); refuses one key when told.
class RecordingTableHandler : public IStringTableHandler {
public:
    int32 addLanguage(const char8* code, const char16* name) override {
        calls.push_back(std::string("L ") + code + "=" + utf16ToUtf8(name));
        return kResultOk;
    }
    int32 addString(const char16* key, const char8* code, const char16* text) override {
        const std::string keyText = utf16ToUtf8(key);
        // Written down before the key is compared, so a refused call still appears as the last one
        // in the list.
        calls.push_back("S " + keyText + "|" + code + "|" + utf16ToUtf8(text));
        return keyText == refusedKey ? kResultFailed : kResultOk;
    }

    Calls calls;
    std::string refusedKey;
};

// The pointer leads into the string itself, which must stay alive and unchanged while a reader
// uses it.
const uint8* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8*>(text.data());
}

struct TableRead {
    bool done;
    Calls calls;
    std::string error;
    int32 line;
};

// Reads one table with a fresh handler and reader, and copies the outcome out before both are
// gone.
TableRead readTable(const std::string& data, bool readLanguageNames = true,
                    const std::string& refusedKey = "") {
    RecordingTableHandler handler;
    handler.refusedKey = refusedKey;
    StringTableReader reader(&handler, bytesOf(data), uint32(data.size()), readLanguageNames);
    const bool done = reader.read(false);
    // The message may have no text, and a std::string cannot be built from null, so that case
    // becomes an empty string.
    return {done, handler.calls, reader.getErrorMessage().text8() ? reader.getErrorMessage().text8() : "",
            reader.getErrorLine()};
}

// The same table in both forms; the legacy one in Windows-1252.
const std::string kUtf8Table = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<Translation>\n"
                               "<LanguageTable>\n"
                               "  <language key=\"de\">Deutsch</language>\n"
                               "  <language key=\"us\">American English</language>\n"
                               "</LanguageTable>\n"
                               "<StringTable>\n"
                               "  <String Key=\"Cancel\"><de>Abbrechen</de><us>=</us></String>\n"
                               "  <String Key=\"Line\\nBreak\">\n    <de> Zeile\\tEnde </de>\n  </String>\n"
                               "  <String Key=\"Greeting\"><de>Gr\xC3\xBC\xC3\x9F"
                               "e</de><fr></fr></String>\n"
                               "</StringTable>\n"
                               "</Translation>\n";
// Without a byte order mark or an encoding this is taken as legacy. The umlaut and sharp s are the
// single bytes FC and DF here, against C3 BC and C3 9F above. The literal is split before "e"
// because a hexadecimal escape would otherwise swallow that letter as a further digit.
const std::string kLegacyTable =
    "<?xml version=\"1.0\"?>\r\n"
    "<!-- the legacy form -->\r\n"
    "<Translation>\r\n"
    "<LanguageTable>\r\n"
    "  <language key=\"de\">Deutsch</language>\r\n"
    "  <language key=\"us\">American English</language>\r\n"
    "</LanguageTable>\r\n"
    "<StringTable>\r\n"
    "  <String Key=\"Cancel\"><de>Abbrechen</de><us>=</us></String>\r\n"
    "  <String Key=\"Line\\nBreak\">\r\n    <de> Zeile\\tEnde </de>\r\n  </String>\r\n"
    "  <String Key=\"Greeting\"><de>Gr\xFC\xDF"
    "e</de><fr></fr></String>\r\n"
    "</StringTable>\r\n"
    "</Translation>\r\n";

TEST(StringTableReader, choosesTheFormFromTheStart) {
    struct Case {
        std::string data;
        bool utf8;
    };
    const std::string padding(120, ' ');
    // The mark alone is not enough; something has to follow it. The declared encoding needs double
    // quotes but not a particular case, and a zero byte ends the search, hence the explicit length
    // of 26. The search also stops early: a declaration ending at byte 126 is found, one ending at
    // byte 136 is not.
    const Case cases[] = {
        {"", false},
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB\xBF<a/>", true},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", true},
        {"<?xml version=\"1.0\" ENCODING=\"UTF-8\"?><a/>", true},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>", false},
        {"<?xml version=\"1.0\" encoding='utf-8'?><a/>", false},
        {std::string("<?xml \0 encoding=\"utf-8\"?>", 26), false},
        {padding + "encoding=\"utf-8\"", false},
        {std::string(110, ' ') + "encoding=\"utf-8\"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringTableReader::isUtf8Form(bytesOf(c.data), uint32(c.data.size())), c.utf8) << c.data;
}

TEST(StringTableReader, readsBothFormsAlike) {
    // The empty French text of "Greeting" produces no call, while "=" is handed on as written.
    // Blanks around a text are kept, and the two-character escapes arrive as a line feed and a
    // tab.
    const Calls expected = {
        "L de=Deutsch",
        "L us=American English",
        "S Cancel|de|Abbrechen",
        "S Cancel|us|=",
        "S Line\nBreak|de| Zeile\tEnde ",
        "S Greeting|de|Gr\xC3\xBC\xC3\x9F"
        "e",
    };
    for (const std::string* table : {&kUtf8Table, &kLegacyTable}) {
        const TableRead read = readTable(*table);
        EXPECT_TRUE(read.done) << read.error;
        EXPECT_EQ(read.calls, expected);
        EXPECT_EQ(read.line, -1);
        // Without language names the languages are still checked, but not handed on.
        const TableRead unnamed = readTable(*table, false);
        EXPECT_TRUE(unnamed.done);
        // The first two calls are the languages, so the rest must be unchanged without them.
        EXPECT_EQ(unnamed.calls, Calls(expected.begin() + 2, expected.end()));
    }
}

TEST(StringTableReader, decodesEachFormInItsOwnWay) {
    struct Case {
        std::string data;
        Calls calls;
    };
    const std::string utf8 = "\xEF\xBB\xBF";
    const Case cases[] = {
        // Entities are the XML parser's; the legacy scanner keeps them as written.
        {utf8 + "<StringTable><String Key=\"A &amp; B\"><de>A &amp; B</de></String></StringTable>",
         {"S A & B|de|A & B"}},
        {"<StringTable><String Key=\"A &amp; B\"><de>A &amp; B</de></String></StringTable>",
         {"S A &amp; B|de|A &amp; B"}},
        // Legacy escapes in values and texts.
        {"<StringTable><String Key=\"Say \\\"hi\\\" \\\\ \\x\"><de>\\<b> \\\"x\\\" \\\\ "
         "\\q</de></String></StringTable>",
         {"S Say \"hi\" \\ \\x|de|<b> \"x\" \\ \\q"}},
        // The Japanese element keeps its bytes (backslashes included) and converts them from 932.
        {"<StringTable><String Key=\"Yes\"><jp>\x83\x65\x5C\x6E</jp><JP>\x83\x58</JP></String></StringTable>",
         {"S Yes|jp|\xE3\x83\x86\\n", "S Yes|JP|\xE3\x82\xB9"}},
        // A Japanese text that is no Shift-JIS is skipped.
        {"<StringTable><String Key=\"No\"><jp>\x83</jp><de>Nein</de></String></StringTable>",
         {"S No|de|Nein"}},
        // A String without its key is refused in the UTF-8 form.
        {utf8 + "<StringTable><String><de>x</de></String></StringTable>", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readTable(c.data).calls, c.calls) << c.data;
}

TEST(StringTableReader, acceptsEmptyAndBlankLegacyTables) {
    struct Case {
        std::string data;
        bool done;
    };
    // Nothing but white space counts as a complete table. Text outside a table and an unknown tag
    // both fail.
    const Case cases[] = {{"", true}, {"  ", true}, {" \r\n\t", true}, {"abc", false}, {"<a>", false}};
    for (const Case& c : cases) EXPECT_EQ(readTable(c.data).done, c.done) << c.data;
}

std::string attributes(int32 count) {
    std::string text;
    // For a count of 2 this gives a0="v" a1="v", each with a leading blank, ready to follow a tag
    // name.
    for (int32 i = 0; i < count; i++) text += " a" + std::to_string(i) + "=\"v\"";
    return text;
}

TEST(StringTableReader, namesEveryLegacyError) {
    struct Case {
        std::string data;
        const char8* message; // "" for the failures without a message of their own
    };
    // As long as the whole token buffer, so not even the terminator would still fit.
    const std::string huge(StringTableReader::kTokenBufferSize, 'x');
    std::string deep;
    // One level more than allowed; the tag may be nested in itself, so depth is the only thing
    // wrong.
    for (int32 i = 0; i < StringTableReader::kMaxDepth + 1; i++) deep += "<Translation>";
    // Each table opens just enough tags to reach the state in which its error can arise. Limits
    // are tried from both sides: nine attributes are too many, while eight pass and the unknown
    // tag is reported instead. For a buffer of N units, "a" takes 2 with its terminator and N - 3
    // letters take N - 2, which fills it. One letter fewer leaves a single place for the empty
    // value, and the complaint moves on to the tag.
    const Case cases[] = {
        {"<!DOCTYPE x>", StringTableReader::kUnsupportedBangTag},
        {"<!-- open", StringTableReader::kCommentNotClosed},
        {"<!--" + huge + "-->", StringTableReader::kCommentTooLong},
        {"<? open", StringTableReader::kInstructionNotClosed},
        {"<?" + huge + "?>", StringTableReader::kInstructionTooLong},
        {"<Translation></Translation x>", StringTableReader::kEndTagSyntax},
        {"<Translation></StringTable>", StringTableReader::kUnexpectedEndTag},
        {"<Translation></-x>", StringTableReader::kUnexpectedEndTag},
        {"</Translation>", StringTableReader::kUnexpectedEndTag},
        {"<Other" + attributes(9) + ">", StringTableReader::kTooManyAttributes},
        {"<Other" + attributes(8) + ">", StringTableReader::kNoAttributesOrUnknown},
        {"<Translation a>", StringTableReader::kAttributeNotValid},
        {"<-x>", StringTableReader::kNameNotLegal},
        {"<" + huge + ">", StringTableReader::kNameTooLong},
        {"<Translation a='1'>", StringTableReader::kValueNotValid},
        {"<Translation a=\"" + huge + "\">", StringTableReader::kValueNotValid},
        // Names that fill the buffer leave no room for an empty value's terminator.
        {"<a " + std::string(StringTableReader::kTokenBufferSize - 3, 'b') + "=\"\">",
         StringTableReader::kValueNotValid},
        {"<a " + std::string(StringTableReader::kTokenBufferSize - 4, 'b') + "=\"\">",
         StringTableReader::kNoAttributesOrUnknown},
        {"<LanguageTable><language key=\"de\" x=\"1\">", StringTableReader::kLanguageAttributeCount},
        {"<LanguageTable><language>", StringTableReader::kLanguageAttributeCount},
        {"<LanguageTable><language code=\"de\">", StringTableReader::kLanguageAttributeName},
        {"<LanguageTable><String Key=\"a\">", StringTableReader::kTagNotSupported},
        {"<StringTable><String Key=\"a\"><String Key=\"b\">", StringTableReader::kKeyAlreadySet},
        {"<StringTable><String key=\"a\">", StringTableReader::kStringAttributeName},
        {"<StringTable><String>", StringTableReader::kStringAttributeCount},
        {"<StringTable><language key=\"de\">", StringTableReader::kKeyFirst},
        {"<StringTable><String Key=\"a\"><de x=\"1\">", StringTableReader::kNoAttributesHere},
        {"<StringTable><String Key=\"a\"><de><fr>", StringTableReader::kTranslationNotFinished},
        {"<LanguageTable a=\"1\">", StringTableReader::kNoAttributesOrUnknown},
        {"<Other>", StringTableReader::kTagNotSupported},
        {"<LanguageTable>Deutsch", StringTableReader::kLanguageCodeNotSet},
        {"<StringTable>text", StringTableReader::kKeyNotSet},
        {"<StringTable><String Key=\"a\">text", StringTableReader::kLanguageNotSet},
        {"text", StringTableReader::kNoContextForText},
        {"<Translation/>", ""},
        {"<Translation>", ""},
        {"<StringTable><String Key=\"a\"><de>" + huge + "</de></String></StringTable>", ""},
        {deep, StringTableReader::kNestedTooDeeply},
    };
    for (const Case& c : cases) {
        const TableRead read = readTable(c.data);
        EXPECT_FALSE(read.done) << c.data.substr(0, 60);
        // Two more characters than the message, so the blank line after it is checked too. An
        // empty message means that the error starts with that blank line.
        EXPECT_EQ(read.error.substr(0, std::strlen(c.message) + 2), std::string(c.message) + "\n\n")
            << c.data.substr(0, 60);
        EXPECT_NE(read.error.find(StringTableReader::kErrorMarker), std::string::npos);
    }
    // The handler's refusal ends the read too; what came before stays handed on.
    const TableRead refused = readTable(kLegacyTable, true, "Cancel");
    EXPECT_FALSE(refused.done);
    // The refused call itself is the last one; the "us" text of the same key is never handed on.
    EXPECT_EQ(refused.calls.back(), "S Cancel|de|Abbrechen");
    EXPECT_EQ(refused.error.substr(0, 2), "\n\n");
}

TEST(StringTableReader, saysTooLongInItsLimitTexts) {
    // Written out here: the texts of the over-long comment, instruction, name and value.
    const std::string huge(StringTableReader::kTokenBufferSize, 'x');
    struct Case {
        std::string data;
        std::string message;
    };
    // The test above compares with the reader's own constants and would follow a changed wording,
    // whereas these literals do not.
    const Case cases[] = {
        {"<!--" + huge + "-->", "Too long comment"},
        {"<?" + huge + "?>", "Too long processing instruction"},
        {"<" + huge + ">", "Name too long"},
        {"<Translation a=\"" + huge + "\">", "Attribute value invalid (or too long)"},
        {"<Translation a=1>", "Attribute value invalid (or too long)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readTable(c.data).error.substr(0, c.message.size() + 2), c.message + "\n\n");
}

TEST(StringTableReader, showsTheContextOfALegacyError) {
    const std::string marker = StringTableReader::kErrorMarker;
    // Lines of comments: an empty one takes 8 bytes with its line feed.
    auto comment = [](int32 length, char8 fill) {
        // The opening and closing marks take 4 + 3 = 7 bytes, so the length must be at least 7.
        return "<!--" + std::string(size_t(length - 7), fill) + "-->";
    };
    // Four lines of 8 bytes. Two of them and the 7 bytes of the tag make 23, still under 30, so a
    // third is added for 31, and only the first line is cut off.
    std::string shortLines;
    for (int32 i = 0; i < 4; i++) shortLines += comment(7, ' ') + "\n";
    // Each line has 40 + 2 = 42 bytes. Two of them already pass 30 bytes, so the context starts at
    // 3 * 42 = 126.
    std::string longLines;
    for (int32 i = 0; i < 5; i++) longLines += comment(40, char8('0' + i)) + "\r\n";
    // Each line has 351 bytes. One exceeds 300 already, so the second is not added and the context
    // starts at 2 * 351 = 702.
    std::string wideLines;
    for (int32 i = 0; i < 3; i++) wideLines += comment(350, char8('a' + i)) + "\n";
    const std::string tail(400, 't');
    struct Case {
        std::string data;
        std::string context; // before the marker
        std::string after;
        int32 line;
    };
    const std::string message = std::string(StringTableReader::kTagNotSupported) + "\n\n";
    const Case cases[] = {
        // An error in the first line shows everything from the first byte on.
        {"<Other>rest", "<Other>", "rest", 0},
        // Short lines: further back until at least 30 bytes, or the beginning.
        {shortLines + "<Other>rest", shortLines.substr(8) + "<Other>", "rest", 4},
        // Two whole lines before the error's own, a line break pair counting once.
        {longLines + "<Other>x", longLines.substr(126) + "<Other>", "x", 5},
        // No further line once the context holds 300 bytes.
        {wideLines + "<Other>", wideLines.substr(702) + "<Other>", "", 3},
        // At most 200 bytes after the error position.
        {"<Other>" + tail, "<Other>", tail.substr(0, 200), 0},
    };
    for (const Case& c : cases) {
        const TableRead read = readTable(c.data);
        EXPECT_EQ(read.error, message + c.context + marker + c.after) << c.data.substr(0, 40);
        // Legacy lines count from 0, so four full lines before the tag give 4.
        EXPECT_EQ(read.line, c.line);
    }
}

TEST(StringTableReader, reportsTheXmlParsersErrors) {
    // The end tag on the third line closes Translation while StringTable is still open. Lines
    // count from 1 in this form, so the message and the reported line both say 3.
    const std::string broken = "\xEF\xBB\xBF<Translation>\n<StringTable>\n</Translation>";
    const TableRead read = readTable(broken);
    EXPECT_FALSE(read.done);
    EXPECT_EQ(read.error.rfind("Xml Error: ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find("\r\nLine: 3"), std::string::npos) << read.error;
    EXPECT_EQ(read.line, 3);
    // A stop from the table's rules fails the read as well.
    const TableRead stopped =
        readTable("\xEF\xBB\xBF<Translation><language key=\"de\">x</language></Translation>");
    // The XML is well formed, but a language belongs inside LanguageTable, so nothing is handed
    // on.
    EXPECT_FALSE(stopped.done);
    EXPECT_TRUE(stopped.calls.empty());
}

TEST(StringTableReader, checksPrintfFormats) {
    struct Case {
        std::string text; // the German text of "Track %d of %s"
        bool done;
        std::string error;
    };
    // Placeholders must agree in number and order: the key has %d and then %s, so swapping them
    // fails just as leaving one out does. The "%)" in the third text is no placeholder.
    const Case cases[] = {
        {"Spur %d von %s", true, ""},
        {"=", true, ""},
        {"Spur %d von %s (100%)", true, ""},
        {"Spur %s von %d", false, "printf mismatch at line 2"},
        {"Spur %d", false, "printf mismatch at line 2"},
        {"Spur", false, "printf mismatch at line 2"},
    };
    for (const Case& c : cases) {
        // The added "100% " shows that a percent sign before a blank is not counted either. "="
        // stays bare, since with a prefix it would no longer stand for the key.
        const std::string text = c.text == "=" ? c.text : "100% " + c.text;
        const std::string table = "<StringTable>\n<String Key=\"100% of Track %d of %s\">\n<de>" + text +
                                  "</de></String></StringTable>";
        String error;
        // A value no line can have, so a failure that forgot to set the line would show.
        int32 line = -7;
        EXPECT_EQ(checkStringTableFormats(bytesOf(table), uint32(table.size()), error, line), c.done)
            << c.text;
        if (c.done) continue;
        EXPECT_EQ(std::string(error.text8()), c.error);
        EXPECT_EQ(line, 2);
    }
    // A table that cannot be read names the reader's error.
    const std::string broken = "<Other>";
    String error;
    int32 line = -7;
    EXPECT_FALSE(checkStringTableFormats(bytesOf(broken), uint32(broken.size()), error, line));
    // Only the beginning is compared, because the reader's message goes on with the context of the
    // error.
    EXPECT_EQ(std::string(error.text8()).rfind(StringTableReader::kTagNotSupported, 0), 0u);
    EXPECT_EQ(line, 0);
}

} // namespace
