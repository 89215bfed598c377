/*
 * Checks the XML document tree through memory streams: a load builds elements, text and comments
 * in order, a save writes them out, and what was saved must load again. Small helpers put a text
 * into a stream, return the bytes of a save, and hang a new element under a parent. Nodes are
 * reference counted: a test makes one with new, hands it to a parent or document that takes its
 * own reference, then releases the first one. Pointers used after that release are borrowed from
 * the owner.
 */
#include "sequencer/foundation/xml/document.h"

#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlreader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The UTF-8 byte order mark (EF BB BF) and the declaration, which a save puts before the root with
// or without indent.
const std::string kHead = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A test may fill the same stream twice, hence the reset before writing. The rewind puts the
// position back at the start, where the load has to begin.
void fill(FMemoryStream& stream, const std::string& text) {
    stream.reset();
    stream.writeRaw(text.data(), int64(text.size()));
    stream.rewind();
}

// A failed save is recorded by EXPECT_TRUE but does not end the test, so the caller still compares
// whatever was written. The length comes from the stream, so no closing zero is needed.
std::string saved(Document& document, bool indent) {
    FMemoryStream stream;
    EXPECT_TRUE(document.save(&stream, indent));
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

Element* addElement(Element* parent, const char16* name) {
    // Naming the parent here does not yet link the element; addChild does that. After the release
    // the returned pointer lives only as long as something else, here the parent, holds the child.
    auto* child = new Element(name, parent);
    parent->addChild(child);
    child->release();
    return child;
}

TEST(Document, loadsElementsTextAndCommentsInOrder) {
    FMemoryStream stream;
    fill(stream, "<!-- before --><a x=\"1\"><b/>abc<!--note--></a>");
    Document document;
    ASSERT_TRUE(document.load(&stream));
    Element* root = document.getRoot();
    EXPECT_EQ(root->name, u"a");
    ASSERT_EQ(root->countAttributes(), 1);
    EXPECT_EQ(root->findAttribute(u"x")->value, u"1");
    EXPECT_EQ(root->findAttribute(u"y"), nullptr);
    ASSERT_EQ(root->countChildren(), 3);
    EXPECT_TRUE(root->getChild(0)->isTypeOf("Element"));
    EXPECT_EQ(static_cast<Element*>(root->getChild(0))->getParent(), root);
    ASSERT_TRUE(root->getChild(1)->isTypeOf("ElementData"));
    EXPECT_STREQ(static_cast<ElementData*>(root->getChild(1))->getText(), "abc");
    EXPECT_TRUE(root->getChild(2)->isTypeOf("Comment"));
    // A comment keeps its text in the name field.
    EXPECT_EQ(root->getChild(2)->name, u"note");
}

// The document starts with a root, so a null root afterwards shows that a failed load drops the
// earlier tree as well as its own partial one. In the third text the elements a and b are already
// open when the mismatched end tag comes.
TEST(Document, failedLoadLeavesNoRoot) {
    for (const char* text : {"", "no element here", "<a><b></a>"}) {
        SCOPED_TRACE(text);
        FMemoryStream stream;
        fill(stream, text);
        Document document(new Element(u"old", nullptr));
        // Gives up the reference from new, for which no local pointer was kept. It has to happen
        // before the load, after which getRoot returns null.
        document.getRoot()->release();
        EXPECT_FALSE(document.load(&stream));
        EXPECT_EQ(document.getRoot(), nullptr);
    }
}

TEST(Document, nestingIsReadUpToTheReadersDepthAndRefusedBeyond) {
    // Outside data nested without bound would take the stack when the tree is built and freed.
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return text;
    };
    // The first two cases pin the exact limit: kMaxDepth levels load and one more is refused. The
    // third has 500000 levels, 3.5 million bytes of tags, and must fail cleanly instead of
    // exhausting the stack.
    struct Case {
        int depth;
        bool loads;
    } cases[] = {{FXmlReader::kMaxDepth, true}, {FXmlReader::kMaxDepth + 1, false}, {500000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        FMemoryStream stream;
        fill(stream, nested(c.depth));
        Document document;
        EXPECT_EQ(document.load(&stream), c.loads);
        EXPECT_EQ(document.getRoot() != nullptr, c.loads);
    }
}

TEST(Document, savesWithoutAndWithIndent) {
    auto* root = new Element(u"a", nullptr);
    Document document(root);
    root->release();
    // Constructed with root as its parent but not linked, and the insert at index 0 of a root
    // without children is refused. The element therefore must not show up in the saved text below.
    auto* never = new Element(u"never", root);
    EXPECT_FALSE(root->insertChild(0, never));
    never->release();
    addElement(root, u"b");
    EXPECT_EQ(saved(document, false), kHead + "<a><b/></a>");
    addElement(root, u"c");
    EXPECT_EQ(saved(document, true), kHead + "<a>\n\t<b/>\n\t<c/></a>");
}

// The blanks of the source are replaced, not added to: the six spaces before b become one tab and
// c gets two, one for each level. End tags stand on their own lines here, while the tree built by
// hand above keeps the root's end tag right behind its last child.
TEST(Document, reindentsALoadedDocument) {
    FMemoryStream stream;
    fill(stream, "<a>\n      <b>\n  <c/>\n</b>\n</a>");
    Document document;
    ASSERT_TRUE(document.load(&stream));
    EXPECT_EQ(saved(document, true), kHead + "<a>\n\t<b>\n\t\t<c/>\n\t</b>\n</a>");
}

TEST(Document, escapesAttributeValuesAndTextAndReadsThemBack) {
    auto* root = new Element(u"a", nullptr);
    auto* attribute = new Attribute(u"v", u"\"&'<\u20AC");
    root->addAttribute(attribute);
    attribute->release();
    auto* data = new ElementData;
    data->setText("x<y&z", 5);
    root->addChild(data);
    data->release();
    Document document(root);
    root->release();
    const std::string text = saved(document, false);
    // The apostrophe stays as it is because the value stands in double quotes. U+20AC is written
    // as its three UTF-8 bytes, E2 82 AC, not as a reference.
    EXPECT_EQ(text, kHead + "<a v=\"&quot;&amp;'&lt;\xE2\x82\xAC\">x&lt;y&amp;z</a>");

    FMemoryStream stream;
    fill(stream, text);
    Document loaded;
    ASSERT_TRUE(loaded.load(&stream));
    EXPECT_EQ(loaded.getRoot()->findAttribute(u"v")->value, u"\"&'<\u20AC");
    String content;
    EXPECT_TRUE(loaded.getRoot()->getText(content));
    EXPECT_EQ(content, u"x<y&z");
}

// A save that reports success must give a document that reads back: names are written without
// escaping and comments cannot hold their end mark, so what would break the output is refused.
TEST(Document, refusesToSaveWhatCouldNotBeReadBack) {
    enum Part { kTag, kAttributeName, kAttributeValue, kComment, kText };
    struct Case {
        Part part;
        const char16* text;
        bool saves;
    };
    // Each case puts its text in one place and plain text in the others, so a refusal can come
    // only from that place. Names may hold a colon or a letter such as U+00E9 but may not start
    // with a digit. A comment ending in a hyphen would run into its end mark as "--->". Control
    // characters such as U+0001 have no valid form in XML 1.0, not even as a reference.
    const Case cases[] = {
        {kTag, u"ns:a_b-1.c\u00E9", true},
        {kTag, u"a b", false},
        {kTag, u"1a", false},
        {kTag, u"a<b", false},
        {kTag, u"", false},
        {kAttributeName, u"x-y", true},
        {kAttributeName, u"x y", false},
        {kAttributeName, u"a&b", false},
        {kAttributeValue, u"a\tb", true},
        {kAttributeValue, u"a\x01", false},
        {kComment, u" a-b ", true},
        {kComment, u"a--b", false},
        {kComment, u"ends-", false},
        {kText, u"line\nbreak", true},
        {kText, u"bell\x07", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text).text8());
        auto* root = new Element(c.part == kTag ? c.text : u"a", nullptr);
        Document document(root);
        root->release();
        if (c.part == kAttributeName || c.part == kAttributeValue) {
            auto* attribute = new Attribute(c.part == kAttributeName ? c.text : u"v",
                                            c.part == kAttributeValue ? c.text : u"1");
            root->addAttribute(attribute);
            attribute->release();
        } else if (c.part == kComment) {
            auto* comment = new Comment(c.text);
            root->addChild(comment);
            comment->release();
        } else if (c.part == kText) {
            auto* data = new ElementData;
            String utf8(c.text);
            data->setText(utf8.text8(), utf8.length());
            root->addChild(data);
            data->release();
        }
        FMemoryStream stream;
        EXPECT_EQ(document.save(&stream, false), c.saves);
        if (!c.saves) continue;
        stream.rewind();
        Document loaded;
        EXPECT_TRUE(loaded.load(&stream));
    }
}

// What a save writes reads back as it was: a reader turns a tab or a line break written plainly
// in an attribute value into a space, and a carriage return in text into a line feed, so those
// are written as character references; text that is no UTF-8 cannot be read back at all.
TEST(Document, savedValuesAndTextReadBackUnchanged) {
    struct Case {
        const char* what;
        const char16* value; // the attribute "v"
        std::string text;    // one text run
        bool saves;
    };
    // In UTF-8 the byte E9 opens a three-byte sequence, so "caf\xE9" ends too early. E2 82 is the
    // euro sign without its last byte.
    const Case cases[] = {
        {"tab and line breaks in a value", u"a\tb\nc\rd", "x", true},
        {"line breaks in text", u"1", "x\r\ny\rz\n", true},
        {"tab in text", u"1", "a\tb", true},
        {"text that is no UTF-8", u"1", "caf\xE9", false},
        {"a cut UTF-8 sequence", u"1", "\xE2\x82", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* root = new Element(u"a", nullptr);
        auto* attribute = new Attribute(u"v", c.value);
        root->addAttribute(attribute);
        attribute->release();
        auto* data = new ElementData;
        data->setText(c.text.data(), int32(c.text.size()));
        root->addChild(data);
        data->release();
        Document document(root);
        root->release();
        FMemoryStream stream;
        EXPECT_EQ(document.save(&stream, false), c.saves);
        if (!c.saves) continue;
        stream.rewind();
        Document loaded;
        ASSERT_TRUE(loaded.load(&stream));
        EXPECT_EQ(loaded.getRoot()->findAttribute(u"v")->value, c.value);
        // The loaded text may be split over several children, so the runs are joined before
        // comparing. The cast holds because the root was given nothing but text.
        std::string read;
        for (int32 i = 0; i < loaded.getRoot()->countChildren(); i++) {
            auto* run = static_cast<ElementData*>(loaded.getRoot()->getChild(i));
            read.append(run->getText(), size_t(run->getLength()));
        }
        EXPECT_EQ(read, c.text);
    }
}

TEST(Document, getTextTrimsAndSkipsWhitespaceRuns) {
    FMemoryStream stream;
    fill(stream, "<a>  hello <!-- c --> </a>");
    Document document;
    ASSERT_TRUE(document.load(&stream));
    String text;
    EXPECT_TRUE(document.getRoot()->getText(text));
    EXPECT_EQ(text, u"hello");

    // Loads into the same document again, so the new tree has to replace the one that held
    // "hello". With nothing but whitespace, getText returns false.
    fill(stream, "<a> \n\t</a>");
    ASSERT_TRUE(document.load(&stream));
    EXPECT_FALSE(document.getRoot()->getText(text));
}

// A copied element gets children of its own whose parent is the copy, not the original. Saving the
// copy through a second document shows that attributes, nested text and comments came along.
TEST(Document, copiesElementsDeeply) {
    FMemoryStream stream;
    fill(stream, "<a k=\"v\"><b>t</b><!--n--></a>");
    Document document;
    ASSERT_TRUE(document.load(&stream));
    auto* copy = new Element(*document.getRoot());
    ASSERT_EQ(copy->countChildren(), 2);
    auto* b = static_cast<Element*>(copy->getChild(0));
    EXPECT_EQ(b->getParent(), copy);
    EXPECT_NE(b, document.getRoot()->getChild(0));
    EXPECT_EQ(copy->findAttribute(u"k")->value, u"v");
    Document second(copy);
    copy->release();
    EXPECT_EQ(saved(second, false), kHead + "<a k=\"v\"><b>t</b><!--n--></a>");
}

} // namespace
