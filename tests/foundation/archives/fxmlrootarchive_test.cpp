/*
 * Drives the XML archive through memory streams: attribute trees or root objects are written, the
 * text is checked against exact fragments, xmllint or expat, then read back and compared. Two
 * registered classes act as archived objects, one carrying a number and a child reference, the
 * other counting its restores. The helpers open an archive with mode 1 to write and mode 0 to
 * read, so many tests deal only with trees and strings. Root archives need a fixed order: roots
 * are added before write, the stream is rewound, and read must succeed before a root is asked for.
 */
#include "sequencer/foundation/archives/fxmlrootarchive.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/attributes/fattrlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A registered object with a number and an optional child, for definitions and references.
class XmlArchiveNode : public CmObject {
public:
    CMOBJECT_CLASS(XmlArchiveNode, CmObject)

    explicit XmlArchiveNode(int64 value = 0) : value(value) {}
    // Gives back the one reference that child holds, whether it came from restoreAttributes or was
    // set directly by a test.
    ~XmlArchiveNode() override {
        if (child) child->release();
    }

    bool storeAttributes(FAttributes& attributes) override {
        // A false from here has to travel up through the archive and make the whole write fail.
        if (refuse) return false;
        attributes.setInt("value", value);
        // With false the node keeps its own reference to the child; passing true, as other tests
        // do for fresh objects, hands the reference over.
        if (child) attributes.setObject("child", child, false);
        return true;
    }
    bool restoreAttributes(FAttributes& attributes) override {
        attributes.getInt("value", value);
        // A second restore replaces the child, so the old reference is released first. The pointer
        // from getObject already carries a reference for the caller, which the destructor later
        // releases.
        if (child) child->release();
        child = attributes.getObject("child");
        return true;
    }

    int64 value;
    // Owned reference or null. Code that assigns it directly must add a reference first, because
    // the destructor releases it.
    CmObject* child = nullptr;
    // When set, storeAttributes fails before it puts anything into the tree.
    bool refuse = false;
};

} // namespace

CMOBJECT_REGISTER(XmlArchiveNode, CmObject, 0)

namespace {

// Counts how often an object of its class restored itself.
class XmlRestoreCounter : public CmObject {
public:
    CMOBJECT_CLASS(XmlRestoreCounter, CmObject)

    bool restoreAttributes(FAttributes&) override {
        restored++;
        return true;
    }
    // Shared by all objects of the class and kept between tests, so a test sets it to 0 before it
    // counts.
    static int32 restored;
};

} // namespace

int32 XmlRestoreCounter::restored = 0;

CMOBJECT_REGISTER(XmlRestoreCounter, CmObject, 0)

namespace {

// Widens through the ANSI code page. Values read back go through the same conversion, so a
// comparison does not depend on whether the archive returned them narrow or wide.
std::u16string wideOf(const char8* narrow) {
    String text(narrow);
    text.toWideString(kCodePageAnsi);
    return text.text16();
}

// A failed write is recorded as a test failure, but the text written so far is still returned and
// the calling test goes on.
std::string writeTreeText(FAttributes& tree, const char8* root = "Settings") {
    FMemoryStream stream;
    FXmlRootArchive archive(&stream, 1);
    EXPECT_TRUE(archive.writeTree(root, &tree));
    return streamBytes(stream);
}

// Returns the result of the read instead of expecting success, because the tests with malformed
// documents need to see false.
bool readTreeText(const std::string& text, FAttributes& tree, const char8* root = "Settings") {
    FMemoryStream stream;
    fillStream(stream, text);
    FXmlRootArchive archive(&stream, 0);
    return archive.readTree(root, &tree);
}

// The text of every "string" element and string-list item as expat reads it: the value
// attribute, or the element content without the line break the writer puts before and after it.
class ExpatStrings : public XmlHandler {
public:
    // Decides per element where the text comes from. A value attribute is recorded at once;
    // without one, collecting is switched on and endElement records the content.
    void startElement(IXmlParser*, const char8* name, const char8** attributes) override {
        collecting = false;
        // strcmp gives 0 on a match, so this leaves only when the name is neither of the two.
        if (std::strcmp(name, "string") && std::strcmp(name, "item")) return;
        // expat passes names and values alternating and ends the array with null, hence the step
        // of 2 and the value at i + 1.
        for (int32 i = 0; attributes[i]; i += 2)
            if (!std::strcmp(attributes[i], "value")) {
                add(attributes[i + 1]);
                return;
            }
        collecting = true;
        content.clear();
    }
    void endElement(IXmlParser*, const char8*) override {
        if (!collecting) return;
        collecting = false;
        // XML parsers turn a literal CR LF into a single LF, so the writer's leading line break is
        // one character here.
        if (!content.empty() && content[0] == '\n') content.erase(0, 1);
        // Skips the indentation before the closing tag. The writer's line break stops the loop, so
        // blanks that belong to the value survive: "\nab  \n   " ends up as "ab  ".
        size_t end = content.size();
        while (end > 0 && content[end - 1] == ' ') end--;
        // Cuts just one line break, so a value that itself ends in one keeps it. If there is no
        // line break before the blanks, the content stays whole, blanks included.
        if (end > 0 && content[end - 1] == '\n') content.resize(end - 1);
        add(content.c_str());
    }
    // expat may deliver one text in several pieces, for example around character references, so
    // the pieces are appended until the element ends.
    void characterData(IXmlParser*, const char8* text, int32 length) override {
        if (collecting) content.append(text, size_t(length));
    }
    void add(const char8* utf8) {
        std::u16string wide;
        EXPECT_TRUE(utf8ToUtf16(utf8, wide));
        texts.push_back(wide);
    }

    std::vector<std::u16string> texts;
    std::string content;
    // True only between the start of a string or item without a value attribute and the next start
    // or end of an element.
    bool collecting = false;
};

// Parses with the plain expat wrapper, independent of the archive's reader, so that a mistake
// shared by the archive's writer and reader would still show.
std::vector<std::u16string> expatStrings(const std::string& document) {
    FMemoryStream stream;
    fillStream(stream, document);
    auto* handler = new ExpatStrings;
    auto* parser = new FXmlParser2(handler);
    EXPECT_TRUE(parser->parse(&stream));
    parser->release();
    // Copied before the handler is released, since the vector goes away with it.
    std::vector<std::u16string> texts = handler->texts;
    handler->release();
    return texts;
}

// One list of expected texts is compared with two readers of the same document. It is filled in
// the order narrow, wide, list items, and the expat comparison relies on the document keeping that
// order: sorted by name, n10 would come before n2.
TEST(FXmlRootArchiveTest, stringsReadBackEqualPassXmllintAndAgreeWithExpat) {
    // 5 + 2990 + 13 = 3008 bytes, which puts blanks at both ends, a line break and non-ASCII bytes
    // into a text beyond 2048 bytes.
    const std::string longText = " lead" + std::string(2990, 'x') + "$^`\r\n\xA0\x80 end  ";
    // The lengths 2048 and 2049 are neighbours, and the next test shows 2049 being written as
    // element content. The 700 ampersands are short as a value but take 3500 bytes once each is
    // written as &amp;.
    const std::vector<std::string> narrow = {
        "$ ^ ` \r\n end",
        "\xA0no-break",
        "euro \x80",
        "   leading blanks",
        "trailing blanks   ",
        "quote \" amp & lt < gt > apos '",
        "tab\there",
        std::string(2048, 'y'),
        std::string(2049, 'z'),
        std::string(700, '&'),
        longText,
        "",
        "\xE9t\xE9",
    };
    // Encoded size and character count differ widely here: the fifth text has 2992 characters but
    // takes 2 + 3 + 2990 * 3 = 8975 bytes in UTF-8.
    const std::vector<std::u16string> wide = {
        u"$ ^ ` \r\n end",
        u"\u00a0nbsp",
        u"\u20ac euro",
        u"  lead",
        u"\u00e9\u4e2d" + std::u16string(2990, u'\u20ac'),
        std::u16string(u" ") + std::u16string(3000, u'w') + u"\r\n",
    };
    FAttributes tree;
    std::vector<std::u16string> expected;
    for (size_t i = 0; i < narrow.size(); i++) {
        tree.setString8(("n" + std::to_string(i)).c_str(), narrow[i].c_str());
        expected.push_back(wideOf(narrow[i].c_str()));
    }
    for (size_t i = 0; i < wide.size(); i++) {
        tree.setString(("w" + std::to_string(i)).c_str(), wide[i].c_str());
        expected.push_back(wide[i]);
    }
    // The same texts go through a list as well, because items are separate elements with their own
    // value or content.
    for (const std::u16string& item : wide) {
        tree.addToStringList("items", item.c_str(), true);
        expected.push_back(item);
    }

    const std::string document = writeTreeText(tree);
    // rfind with position 0 can match only at the very start, so this tests a prefix, including
    // the CR LF line ends.
    EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Settings>\r\n", 0), 0u);
    EXPECT_TRUE(passesXmllint(document));

    FAttributes back;
    ASSERT_TRUE(readTreeText(document, back));
    std::vector<std::u16string> own;
    for (size_t i = 0; i < narrow.size(); i++) {
        String text;
        ASSERT_TRUE(back.getString(("n" + std::to_string(i)).c_str(), text)) << i;
        // A value may come back narrow, so it is widened before its 16-bit text is taken.
        text.toWideString(kCodePageAnsi);
        own.push_back(text.text16());
    }
    for (size_t i = 0; i < wide.size(); i++) own.push_back(back.getString(("w" + std::to_string(i)).c_str()));
    String item;
    while (back.getNextFromStringList("items", item)) own.push_back(item.text16());

    // Must stop the test on a mismatch, since the loop below indexes both vectors with one
    // counter.
    ASSERT_EQ(own.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) EXPECT_TRUE(own[i] == expected[i]) << "entry " << i;
    EXPECT_TRUE(expatStrings(document) == expected);

    // ASCII-only narrow values stay narrow; others come back wide.
    EXPECT_FALSE(back.find("n0")->isWide());
    // n12 is the last narrow value, the one with \xE9 at both ends.
    EXPECT_TRUE(back.find("n12")->isWide());
}

TEST(FXmlRootArchiveTest, shortAndLongStringForms) {
    FAttributes tree;
    tree.setString8("short", "0123456789");
    tree.setString8("long", std::string(2049, 'a').c_str());
    const std::string document = writeTreeText(tree);
    EXPECT_NE(document.find("<string name=\"short\" value=\"0123456789\"/>"), std::string::npos);
    // The long form puts the text on lines of its own and indents the closing tag by three blanks,
    // which is the padding that ExpatStrings strips again.
    EXPECT_NE(document.find("<string name=\"long\">\r\n" + std::string(2049, 'a') + "\r\n   </string>"),
              std::string::npos);
}

// The first mention of an object carries its class and content, and a later mention only the same
// ID. Reading must turn both back into one pointer, not two equal copies.
TEST(FXmlRootArchiveTest, sharedObjectIsDefinedOnceAndSharedAfterReading) {
    auto* node = new XmlArchiveNode(7);
    FAttributes tree;
    tree.setObject("a", node, false);
    tree.setObject("b", node, false);
    const std::string document = writeTreeText(tree);
    // Released before the document is read, so the identity checked below can come only from the
    // IDs in the text.
    node->release();
    EXPECT_NE(document.find("<obj class=\"XmlArchiveNode\" name=\"a\" ID=\"1\">"), std::string::npos);
    EXPECT_NE(document.find("<obj name=\"b\" ID=\"1\"/>"), std::string::npos);

    FAttributes back;
    ASSERT_TRUE(readTreeText(document, back));
    CmObject* a = back.getObject("a");
    CmObject* b = back.getObject("b");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<XmlArchiveNode*>(a)->value, 7);
    // Each getObject call returned a reference of its own, so the one object is released twice.
    a->release();
    b->release();
}

// An object nested deeply enough is written in place as a bare reference, and its definition
// follows later in the document. The reader therefore meets the ID before the definition and has
// to connect them afterwards.
TEST(FXmlRootArchiveTest, deepObjectIsDeferredAndRestored) {
    auto* node = new XmlArchiveNode(99);
    auto* top = new FAttributes;
    FAttributes* level = top;
    for (int32 i = 0; i < 7; i++) {
        auto* inner = new FAttributes;
        // The fresh tree is handed over with true, so the raw pointer kept in level needs no
        // release.
        level->setObject("m", inner, true);
        level = inner;
    }
    level->setObject("deep", node, true);
    FAttributes tree;
    tree.setObject("m", top, true);
    const std::string document = writeTreeText(tree);
    EXPECT_NE(document.find("<obj name=\"deep\" ID=\"1\"/>"), std::string::npos);
    // The postponed definition stands after an empty line at the outermost indentation and has no
    // name, because only the ID ties it to its place.
    EXPECT_NE(document.find("\r\n\r\n   <obj class=\"XmlArchiveNode\" ID=\"1\">"), std::string::npos);
    EXPECT_TRUE(passesXmllint(document));

    FAttributes back;
    ASSERT_TRUE(readTreeText(document, back));
    FAttributes* walk = &back;
    // Eight steps: one from the outer tree to top and seven through the inner trees. getAttributes
    // results are not released here, unlike those of getObject.
    for (int32 i = 0; i < 8 && walk; i++) walk = walk->getAttributes("m");
    ASSERT_NE(walk, nullptr);
    CmObject* deep = walk->getObject("deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(static_cast<XmlArchiveNode*>(deep)->value, 99);
    deep->release();
}

TEST(FXmlRootArchiveTest, listsNumbersAndBinaryRoundTrip) {
    FAttributes tree;
    tree.setInt("int", -1234567890123LL);
    tree.setFloat("float", 0.1);
    tree.addToIntList("ints", 5);
    tree.addToIntList("ints", -6);
    tree.addToFloatList("floats", 2.5e-300);
    auto* sub = new FAttributes;
    sub->setInt("x", 1);
    tree.addToSubList("trees", sub);
    auto* listed = new XmlArchiveNode(3);
    tree.addToObjectList("objects", listed, false);
    tree.addToObjectList("objects", listed, false);
    // An empty list leaves no trace in the document, so after reading the name is absent rather
    // than bound to an empty list.
    tree.setObject("emptyInts", new FIntList, true);
    // Starts with a zero byte, so handling the data as a terminated string would lose all of it.
    const uint8 bytes[] = {0x00, 0xFF, 0x10, 0xAB};
    tree.setBinary("bin", bytes, sizeof(bytes), true);
    const std::string document = writeTreeText(tree);
    listed->release();
    EXPECT_TRUE(passesXmllint(document));
    EXPECT_EQ(document.find("emptyInts"), std::string::npos);

    FAttributes back;
    ASSERT_TRUE(readTreeText(document, back));
    EXPECT_EQ(back.getIntValue("int"), -1234567890123LL);
    // Compared exactly: the text must carry enough digits to give the same double, and 0.1 has no
    // exact binary form.
    EXPECT_EQ(back.getFloatValue("float"), 0.1);
    int64 value = 0;
    ASSERT_TRUE(back.getNextFromIntList("ints", value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(back.getNextFromIntList("ints", value));
    EXPECT_EQ(value, -6);
    double real = 0;
    ASSERT_TRUE(back.getNextFromFloatList("floats", real));
    EXPECT_EQ(real, 2.5e-300);
    FAttributes* item = back.getNextFromSubList("trees");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getIntValue("x"), 1);
    item->release();
    CmObject* first = back.getNextFromObjectList("objects");
    CmObject* second = back.getNextFromObjectList("objects");
    ASSERT_NE(first, nullptr);
    // Sharing holds inside object lists too: both items lead to one object, with one reference
    // each.
    EXPECT_EQ(first, second);
    first->release();
    second->release();
    EXPECT_FALSE(back.contains("emptyInts"));
    uint8 read[4] = {};
    ASSERT_EQ(back.getBinarySize("bin"), 4u);
    ASSERT_TRUE(back.getBinary("bin", read, 4));
    EXPECT_EQ(std::memcmp(read, bytes, 4), 0);
}

// An ID without a definition does not fail the read. The entry keeps its place with a null object,
// so the list still counts 2, and the elements after it are read as usual.
TEST(FXmlRootArchiveTest, unresolvedReferencesReadAsNullObjects) {
    const std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Settings>\r\n"
                                 "   <obj name=\"missing\" ID=\"77\"/>\r\n"
                                 "   <list name=\"objects\" type=\"obj\">\r\n"
                                 "      <item value=\"0\"/>\r\n"
                                 "      <item value=\"78\"/>\r\n"
                                 "   </list>\r\n"
                                 "   <int name=\"after\" value=\"5\"/>\r\n"
                                 "</Settings>\r\n";
    FAttributes back;
    ASSERT_TRUE(readTreeText(document, back));
    EXPECT_EQ(back.getObject("missing"), nullptr);
    EXPECT_EQ(back.getListCount("objects"), 2);
    EXPECT_EQ(back.getIntValue("after"), 5);

    // Written again, the missing objects become id 0 and the file still reads.
    const std::string again = writeTreeText(back);
    EXPECT_NE(again.find("<obj name=\"missing\" ID=\"0\"/>"), std::string::npos);
    FAttributes third;
    EXPECT_TRUE(readTreeText(again, third));
    EXPECT_EQ(third.getListCount("objects"), 2);
}

TEST(FXmlRootArchiveTest, refusesMalformedDocuments) {
    struct Case {
        const char8* body;
        const char8* what;
    };
    // Each body is well-formed XML, so the refusal has to come from the archive's own rules about
    // elements, names and nesting, not from the parser.
    const Case cases[] = {
        {"<unknown/>", "unknown element"},
        {"<list name=\"f\" type=\"float\"><item value=\"1\">x</item></list>", "float item with content"},
        {"<list name=\"i\" type=\"int\"><item value=\"1\"><int/></item></list>", "int item with content"},
        {"<root name=\"r\" ID=\"1\"/>", "root in a tree document"},
        {"<list type=\"int\"/>", "list without name"},
        {"<bin/>", "bin without name"},
        {"<string name=\"s\"><int name=\"x\" value=\"1\"/></string>", "element inside a string"},
    };
    for (const Case& c : cases) {
        std::string document = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Settings>\r\n") +
                               c.body + "\r\n</Settings>\r\n";
        FAttributes back;
        EXPECT_FALSE(readTreeText(document, back)) << c.what;
    }
    FAttributes tree;
    tree.setInt("a", 1);
    FAttributes back;
    // The root element must have the name the reader asks for: "Other" is written, "Settings" is
    // expected.
    EXPECT_FALSE(readTreeText(writeTreeText(tree, "Other"), back));
    FAttributes back2;
    EXPECT_FALSE(readTreeText("", back2));
}

// Containers that the reader cannot turn into an entry of their own, a member without name or a
// list of unknown type, pass their children on to the tree around them.
TEST(FXmlRootArchiveTest, memberWithoutNameFillsEnclosingTree) {
    const std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Settings>\r\n"
                                 "<member><int name=\"x\" value=\"3\"/></member>\r\n"
                                 "<list name=\"l\" type=\"strange\"><int name=\"y\" value=\"4\"/></list>\r\n"
                                 "</Settings>\r\n";
    FAttributes back;
    ASSERT_TRUE(readTreeText(document, back));
    EXPECT_EQ(back.getIntValue("x"), 3);
    EXPECT_EQ(back.getIntValue("y"), 4);
}

TEST(FXmlRootArchiveTest, rootObjectArchiveRoundTrip) {
    auto* referenced = new XmlArchiveNode(11);
    auto* inPlace = new XmlArchiveNode(22);
    inPlace->child = referenced;
    // The node now has two owners, this test and inPlace, whose destructor releases its child.
    referenced->addRef();
    FMemoryStream stream;
    {
        FXmlRootArchive archive(&stream, 1);
        // A root reference is listed by ID only and defined elsewhere in the document, while
        // addRoot takes an object that is later restored into an existing one.
        archive.addRootReference("main", referenced);
        archive.addRoot("settings", inPlace);
        ASSERT_TRUE(archive.write("Project"));
    }
    inPlace->release();
    referenced->release();
    const std::string document = streamBytes(stream);
    EXPECT_TRUE(passesXmllint(document));
    EXPECT_NE(document.find("      <root name=\"main\" ID=\"1\"/>"), std::string::npos);

    // Writing left the position at the end, so without this the read would find nothing.
    stream.rewind();
    FXmlRootArchive archive(&stream, 0);
    ASSERT_TRUE(archive.read("Project"));
    CmObject* main = archive.getRootReference("main", "XmlArchiveNode");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(static_cast<XmlArchiveNode*>(main)->value, 11);
    // The root exists but is of another class, so the answer is null and there is nothing to
    // release.
    EXPECT_EQ(archive.getRootReference("main", "FAttributes"), nullptr);
    // Restored in place on the stack. It takes its own reference to the child, separate from the
    // one in main, and its destructor gives that back.
    XmlArchiveNode restored;
    ASSERT_TRUE(archive.restoreRoot("settings", &restored));
    EXPECT_EQ(restored.value, 22);
    // The child of the root in place and the root reference are one object.
    EXPECT_EQ(restored.child, main);
    EXPECT_FALSE(archive.restoreRoot("nothing", &restored));
    main->release();
}

// As a 32-bit pattern -1 is 0xFFFFFFFF, which is 4294967295 unsigned, so the root entry and the
// definition carry the same ID.
TEST(FXmlRootArchiveTest, negativeRootIdIsItsUnsignedPattern) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project>\r\n<rootObjects>\r\n"
        "<root name=\"main\" ID=\"-1\"/>\r\n</rootObjects>\r\n"
        "<obj class=\"XmlArchiveNode\" ID=\"4294967295\"><int name=\"value\" value=\"5\"/>"
        "</obj>\r\n</Project>\r\n";
    FMemoryStream stream;
    fillStream(stream, document);
    FXmlRootArchive archive(&stream, 0);
    ASSERT_TRUE(archive.read("Project"));
    CmObject* main = archive.getRootReference("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(static_cast<XmlArchiveNode*>(main)->value, 5);
    main->release();
}

TEST(FXmlRootArchiveTest, wantedRootTakesOnlyItsDefinition) {
    auto* first = new XmlArchiveNode(1);
    auto* second = new XmlArchiveNode(2);
    FMemoryStream stream;
    {
        FXmlRootArchive archive(&stream, 1);
        archive.addRootReference("first", first);
        archive.addRootReference("second", second);
        ASSERT_TRUE(archive.write("Pool"));
    }
    first->release();
    second->release();
    stream.rewind();
    FXmlRootArchive archive(&stream, 0);
    // The second argument limits the read to one root; the other one, though present in the
    // document, then answers null.
    ASSERT_TRUE(archive.read("Pool", "second"));
    EXPECT_EQ(archive.getRootReference("first"), nullptr);
    CmObject* wanted = archive.getRootReference("second");
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(static_cast<XmlArchiveNode*>(wanted)->value, 2);
    wanted->release();
}

// Accepts limit bytes, then refuses every write, as a full disk does.
class RootArchiveFullStream : public FMemoryStream {
public:
    explicit RootArchiveFullStream(int64 limit) : limit(limit) {}
    int64 writeRaw(const void* buffer, int64 size) override {
        // Compares the size after the write, so a write that would cross the limit is refused
        // whole: with limit 10 and 4 bytes stored, 6 more fit and 7 do not.
        if (getSize() + size > limit) return 0;
        return FMemoryStream::writeRaw(buffer, size);
    }
    int64 limit;
};

TEST(FXmlRootArchiveTest, reportsRefusedWritesAndRefusingObjects) {
    FAttributes tree;
    for (int32 i = 0; i < 50; i++) tree.setString8(("s" + std::to_string(i)).c_str(), "some text");
    tree.setString8("long", std::string(3000, 'q').c_str());
    FMemoryStream whole;
    // An unlimited write comes first to learn the exact size from which the limits below are
    // derived.
    ASSERT_TRUE(FXmlRootArchive(&whole, 1).writeTree("Settings", &tree));
    // The limits hit different moments: the first write, the opening lines, the short strings, the
    // long text, and the very last byte, where an unchecked final write would go unnoticed.
    for (int64 limit : {int64(0), int64(10), int64(200), whole.getSize() - 3000, whole.getSize() - 1}) {
        RootArchiveFullStream stream(limit);
        EXPECT_FALSE(FXmlRootArchive(&stream, 1).writeTree("Settings", &tree)) << limit;
    }
    // Exactly the needed size succeeds, which shows that the failures above come from the limit
    // and not from the tree.
    RootArchiveFullStream enough(whole.getSize());
    EXPECT_TRUE(FXmlRootArchive(&enough, 1).writeTree("Settings", &tree));

    auto* refusing = new XmlArchiveNode(1);
    refusing->refuse = true;
    FAttributes withObject;
    withObject.setObject("o", refusing, true);
    FMemoryStream stream;
    EXPECT_FALSE(FXmlRootArchive(&stream, 1).writeTree("Settings", &withObject));
}

TEST(FXmlRootArchiveTest, readObjectFromXmlRestoresOnlyAfterGoodRead) {
    FAttributes tree;
    tree.setInt("value", 42);
    const std::string document = writeTreeText(tree, "Node");
    FMemoryStream stream;
    fillStream(stream, document);
    XmlArchiveNode node;
    EXPECT_TRUE(FXmlRootArchive::readObjectFromXml(&stream, "Node", &node));
    EXPECT_EQ(node.value, 42);
    // The first read consumed the stream, so it is filled again.
    fillStream(stream, document);
    XmlArchiveNode other(5);
    EXPECT_FALSE(FXmlRootArchive::readObjectFromXml(&stream, "Wrong", &other));
    // The root name did not match, so the object must keep the value it was built with.
    EXPECT_EQ(other.value, 5);
}

} // namespace

// Integer values are read as the attribute tree reads numbers from texts: the first number in
// the text, found by scanning forward.
TEST(FXmlRootArchiveTest, integerValuesTakeTheFirstNumberInTheirText) {
    struct Case {
        const char8* value;
        int64 expected;
    };
    // A text without a number gives 0 and the read still succeeds. The largest value shows that
    // integers do not pass through a double, which would round it up to 2^63.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"  12", 12},
        {"x12", 12},
        {"abc", 0},
        {"", 0},
        {"9223372036854775807", INT64_MAX},
    };
    for (const Case& c : cases) {
        // The same text is used as a named value and as a list item, so both paths must agree.
        const std::string document =
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Settings>\r\n") +
            "<int name=\"n\" value=\"" + c.value + "\"/>\r\n" +
            "<list name=\"l\" type=\"int\"><item value=\"" + c.value + "\"/></list>\r\n" + "</Settings>\r\n";
        FAttributes back;
        ASSERT_TRUE(readTreeText(document, back)) << c.value;
        EXPECT_EQ(back.getIntValue("n"), c.expected) << c.value;
        // Starts at -1 so that an expected 0 proves the item was really written.
        int64 item = -1;
        EXPECT_TRUE(back.getNextFromIntList("l", item)) << c.value;
        EXPECT_EQ(item, c.expected) << c.value;
    }
}

// A root reference asked for with a class is made and type-tested before it restores itself:
// an object of another class read from the file never runs its restore.
TEST(FXmlRootArchiveTest, rootReferenceOfAnotherClassIsNeverRestored) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project>\r\n<rootObjects>\r\n"
        "<root name=\"main\" ID=\"7\"/>\r\n</rootObjects>\r\n"
        "<obj class=\"XmlRestoreCounter\" ID=\"7\"><int name=\"value\" value=\"5\"/></obj>\r\n"
        "</Project>\r\n";
    FMemoryStream stream;
    fillStream(stream, document);
    FXmlRootArchive archive(&stream, 0);
    ASSERT_TRUE(archive.read("Project"));
    // The count is static and may hold restores from elsewhere in the same run.
    XmlRestoreCounter::restored = 0;
    EXPECT_EQ(archive.getRootReference("main", "XmlArchiveNode"), nullptr);
    EXPECT_EQ(XmlRestoreCounter::restored, 0);
    // The refusal above does not spoil the entry: asked for with the right class, the object is
    // made and restored exactly once.
    CmObject* main = archive.getRootReference("main", "XmlRestoreCounter");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(XmlRestoreCounter::restored, 1);
    main->release();
}
