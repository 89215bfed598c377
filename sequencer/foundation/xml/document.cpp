/*
 * Parses a stream into a tree of reference-counted nodes and writes such a tree back as UTF-8 XML.
 * Loading runs a parser whose callbacks go to a builder, which hangs elements, text runs and
 * comments under the element currently open and then hands the root over. Saving walks the tree
 * recursively and each node checks its own content before emitting it, so the first unwritable
 * node or short write ends the save with false, while what went out earlier stays in the stream.
 * Names and values are decoded on reading and encoded again on writing; text runs keep their
 * bytes.
 */
#include "sequencer/foundation/xml/document.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/streams/ipluxstream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/foundation/xml/xmlhandler.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A null stream or a write that takes fewer bytes than asked counts as failure. Zero bytes succeed
// without touching the stream, so an empty text run can be written.
bool writeBytes(IPluxStream* stream, const void* bytes, size_t count) {
    if (count == 0) return true;
    int32 written = 0;
    return stream && stream->write(bytes, static_cast<int32>(count), &written) == kResultOk &&
           written == static_cast<int32>(count);
}

bool writeText(IPluxStream* stream, const char8* text) {
    return writeBytes(stream, text, std::strlen(text));
}

// A UTF-16 string as UTF-8 (the ANSI page when that fails); a narrow one as its bytes.
std::string outputOf(const ConstString& text) {
    if (!text.isWide()) return std::string(text.text8());
    const std::string utf8 = utf16ToUtf8(text.text16());
    // An empty result means failure only when the text itself was not empty; without the second
    // test each empty attribute value would take the ANSI path.
    if (!utf8.empty() || text.isEmpty()) return utf8;
    String narrow(text);
    narrow.toMultiByte(kCodePageAnsi);
    return std::string(narrow.text8());
}

// Ampersand, less-than, greater-than and double quote become references; the apostrophe stays.
// A reader turns a carriage return in text into a line feed, and a tab or line break in an
// attribute value into a space, so those are written as character references too: what a save
// writes reads back unchanged.
enum class EscapeFor { kText, kAttribute };

// Works byte by byte, which suits UTF-8 because the bytes of a non-ASCII character are all 0x80 or
// above and match no case. As an attribute value, a"b followed by a tab becomes a&quot;b&#9; while
// in text the tab stays.
std::string escape(const std::string& text, EscapeFor use) {
    std::string out;
    for (char8 c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
        case '\n':
            if (use == EscapeFor::kAttribute)
                out += c == '\t' ? "&#9;" : "&#10;";
            else
                out.push_back(c);
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Tag and attribute names are written as they are, so only a name the reader takes back as a
// name may be written: ASCII letters, digits, '_', ':', '-' and '.', and any non-ASCII
// character, not starting with a digit, '-' or '.'.
bool isWritableName(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); i++) {
        // Unsigned, because a plain char may be signed and the bytes of a non-ASCII character
        // would then be negative and fail the 0x80 test.
        const auto c = static_cast<unsigned char>(name[i]);
        const bool start =
            c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        const bool inner = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(i == 0 ? start : inner)) return false;
    }
    return true;
}

// A comment ends at the first "--", and one ending in '-' runs into its own end mark.
bool isWritableComment(const std::string& text) {
    return text.find("--") == std::string::npos && (text.empty() || text.back() != '-');
}

// Control characters other than tab, line feed and carriage return have no place in an XML
// document, not even as references, and the document is declared UTF-8: a document holding
// either could not be read back.
bool hasNoControlCharacters(const std::string& text) {
    for (char8 c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
    }
    // The decoded text is thrown away; the conversion only serves as the test for valid UTF-8.
    std::u16string decoded;
    return text.empty() || utf8ToUtf16(text.c_str(), decoded, static_cast<int32>(text.size()));
}

// Bytes that do not decode are kept as a narrow string instead of being lost, and null gives an
// empty string.
String fromUtf8(const char8* text) {
    String result;
    std::u16string wide;
    if (text && utf8ToUtf16(text, wide))
        result.assign(wide.c_str());
    else
        result.assign(text ? text : "");
    return result;
}

bool isWhiteByte(char8 c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Turns parser events into a tree. It owns one reference on root and none on current, which is the
// innermost open element and stays alive through root. Once done is set, by the end of the root or
// by too deep nesting, later events are ignored.
class TreeBuilder : public XmlHandler {
public:
    ~TreeBuilder() override {
        if (root) root->release();
    }

    void startElement(IXmlParser* parser, const char8* name, const char8** attributeList) override {
        if (done) return;
        // Elements nest no deeper than the streaming reader allows: a tree of outside data is
        // taken apart recursively, and a document nested without bound would exhaust the stack.
        if (++depth > FXmlReader::kMaxDepth) {
            tooDeep = true;
            done = true;
            if (parser) parser->stop();
            return;
        }
        const String tag = fromUtf8(name);
        auto* element = new Element(tag.text16(), current);
        for (int32 i = 0; attributeList && attributeList[i] && attributeList[i + 1]; i += 2) {
            const String key = fromUtf8(attributeList[i]);
            const String value = fromUtf8(attributeList[i + 1]);
            auto* attribute = new Attribute(key.text16(), value.text16());
            element->addAttribute(attribute);
            attribute->release();
        }
        // The first element becomes the root and gets a second reference here, as the one from new
        // is dropped below. Later elements are kept alive by their parent's child list.
        if (!root) {
            root = element;
            element->addRef();
        }
        if (current) current->addChild(element);
        current = element;
        element->release();
    }

    void endElement(IXmlParser*, const char8*) override {
        if (done || !current) return;
        --depth;
        if (current == root)
            done = true;
        else
            current = current->getParent();
    }

    void characterData(IXmlParser*, const char8* text, int32 length) override {
        if (done || !current) return;
        auto* data = new ElementData;
        data->setText(text, length);
        current->addChild(data);
        data->release();
    }

    void comment(IXmlParser*, const char8* text) override {
        if (done || !current) return;
        const String value = fromUtf8(text);
        auto* note = new Comment(value.text16());
        current->addChild(note);
        note->release();
    }

    // Hands the builder's reference to the caller, who must release it. The tree may be incomplete
    // when parsing failed.
    Element* takeRoot() {
        Element* result = root;
        root = nullptr;
        return result;
    }
    bool nestedTooDeep() const { return tooDeep; }

private:
    Element* root = nullptr;
    Element* current = nullptr;
    int32 depth = 0;
    bool done = false;
    bool tooDeep = false;
};

} // namespace

// Nodes

bool Attribute::write(IPluxStream* stream) {
    const std::string attributeName = outputOf(name);
    const std::string attributeValue = outputOf(value);
    if (!isWritableName(attributeName) || !hasNoControlCharacters(attributeName) ||
        !hasNoControlCharacters(attributeValue))
        return false;
    const std::string text = escape(attributeName, EscapeFor::kAttribute) + "=\"" +
                             escape(attributeValue, EscapeFor::kAttribute) + "\"";
    return writeText(stream, text.c_str());
}

bool Comment::write(IPluxStream* stream) {
    const std::string body = outputOf(name);
    if (!isWritableComment(body) || !hasNoControlCharacters(body)) return false;
    const std::string text = "<!--" + body + "-->";
    return writeText(stream, text.c_str());
}

ElementData::ElementData() = default;

ElementData::ElementData(const ElementData& other) : Node(other), text(other.text) {}

// The zero that endString8 appends is counted in the fill size, so three bytes of text give a fill
// size of 4 and getLength answers 3. The old text is dropped first and is gone even when this
// fails; a zero or negative length leaves an empty run.
bool ElementData::setText(const void* bytes, int32 length) {
    text.setFillSize(0);
    if (length > 0 && (!bytes || !text.put(bytes, static_cast<uint32>(length)))) return false;
    return text.endString8();
}

int32 ElementData::getLength() const {
    return text.getFillSize() > 0 ? static_cast<int32>(text.getFillSize() - 1) : 0;
}

bool ElementData::isWhitespace() const {
    const char8* bytes = getText();
    for (int32 i = 0; i < getLength(); i++)
        if (!isWhiteByte(bytes[i])) return false;
    return true;
}

bool ElementData::write(IPluxStream* stream) {
    // Taken by length, not as C text, so a zero byte inside the run reaches the check and fails it
    // instead of cutting the text short.
    const std::string bytes(getText(), static_cast<size_t>(getLength()));
    if (!hasNoControlCharacters(bytes)) return false;
    const std::string escaped = escape(bytes, EscapeFor::kText);
    return writeBytes(stream, escaped.data(), escaped.size());
}

// Element

Element::Element(const char16* name, Element* parent) : Node(name), parent(parent) {}

// The copy starts without a parent, whatever the source had. Every new node is released after it
// is added, which leaves the list's reference as the only one.
Element::Element(const Element& other) : Node(other), parent(nullptr) {
    for (Attribute* attribute : other.attributes) {
        auto* copy = new Attribute(*attribute);
        addAttribute(copy);
        copy->release();
    }
    for (Node* child : other.children) {
        Node* copy = nullptr;
        if (child->isTypeOf("Element")) {
            auto* element = new Element(*static_cast<Element*>(child));
            // The recursive copy comes back with a null parent and addChild does not set one, so
            // it is set here.
            element->parent = this;
            copy = element;
        } else if (child->isTypeOf("Comment")) {
            copy = new Comment(*static_cast<Comment*>(child));
        } else if (child->isTypeOf("ElementData")) {
            copy = new ElementData(*static_cast<ElementData*>(child));
        }
        if (!copy) continue;
        addChild(copy);
        copy->release();
    }
}

Element::~Element() {
    for (Node* child : children) child->release();
    for (Attribute* attribute : attributes) attribute->release();
}

// Does not touch the child's parent pointer, which comes from the Element constructor or
// setParent. Nor does it look for duplicates: a node added twice is listed twice and holds two
// references.
void Element::addChild(Node* child) {
    if (!child) return;
    child->addRef();
    children.push_back(child);
}

bool Element::insertChild(int32 index, Node* child) {
    // With two children, 0 and 1 are accepted and 2 is not, and an empty element accepts no index;
    // appending is addChild's work.
    if (!child || index < 0 || index >= countChildren()) return false;
    child->addRef();
    children.insert(children.begin() + index, child);
    return true;
}

bool Element::removeChild(Node* child) {
    auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end()) return false;
    // Out of the list before the release, which may destroy the child. A caller that goes on using
    // it needs a reference of its own.
    children.erase(found);
    child->release();
    return true;
}

bool Element::removeChildAt(int32 index) {
    if (index < 0 || index >= countChildren()) return false;
    Node* child = children[static_cast<size_t>(index)];
    children.erase(children.begin() + index);
    child->release();
    return true;
}

Node* Element::getChild(int32 index) const {
    return index >= 0 && index < countChildren() ? children[static_cast<size_t>(index)] : nullptr;
}

void Element::addAttribute(Attribute* attribute) {
    if (!attribute) return;
    attribute->addRef();
    attributes.push_back(attribute);
}

bool Element::removeAttribute(Attribute* attribute) {
    auto found = std::find(attributes.begin(), attributes.end(), attribute);
    if (found == attributes.end()) return false;
    attributes.erase(found);
    attribute->release();
    return true;
}

Attribute* Element::getAttribute(int32 index) const {
    return index >= 0 && index < countAttributes() ? attributes[static_cast<size_t>(index)] : nullptr;
}

Attribute* Element::findAttribute(const char16* key) const {
    if (!key) return nullptr;
    // Searches in the order of adding; addAttribute accepts a name twice, and the earlier one is
    // found.
    for (Attribute* attribute : attributes)
        if (attribute->name == key) return attribute;
    return nullptr;
}

bool Element::getText(String& result) const {
    // Joined as bytes and decoded once at the end, so a character whose bytes fall into two runs
    // still decodes.
    std::string bytes;
    for (Node* child : children) {
        if (!child->isTypeOf("ElementData")) continue;
        auto* data = static_cast<ElementData*>(child);
        if (!data->isWhitespace()) bytes.append(data->getText(), static_cast<size_t>(data->getLength()));
    }
    size_t first = 0;
    while (first < bytes.size() && isWhiteByte(bytes[first])) first++;
    size_t last = bytes.size();
    while (last > first && isWhiteByte(bytes[last - 1])) last--;
    result = fromUtf8(bytes.substr(first, last - first).c_str());
    return !result.isEmpty();
}

// Changes the tree itself, not just the output. At level 0 the children newline, element, newline
// become newline plus one tab, element, newline: whitespace runs are erased, and each element or
// comment gets a break of level + 1 tabs before it.
void Element::indent(int32 level) {
    bool trailingWhitespace = false;
    auto makeBreak = [](int32 tabs) {
        // The reference from new goes straight into the child list, so the break needs neither
        // addRef nor release.
        auto* data = new ElementData;
        const std::string text = "\n" + std::string(static_cast<size_t>(tabs), '\t');
        data->setText(text.data(), static_cast<int32>(text.size()));
        return data;
    };
    for (size_t i = 0; i < children.size();) {
        Node* child = children[i];
        if (child->isTypeOf("Element") || child->isTypeOf("Comment")) {
            ElementData* lineBreak = makeBreak(level + 1);
            children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), lineBreak);
            // Steps over the new break and the child; stopping on the child would put another
            // break before it, without end.
            i += 2;
            if (child->isTypeOf("Element")) static_cast<Element*>(child)->indent(level + 1);
            continue;
        }
        if (child->isTypeOf("ElementData")) {
            if (static_cast<ElementData*>(child)->isWhitespace()) {
                children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
                child->release();
                trailingWhitespace = true;
                continue;
            }
            trailingWhitespace = false;
        }
        i++;
    }
    // The flag is set by a dropped whitespace run and cleared by text that is not blank, so an
    // element ending in such text keeps its end tag right behind it.
    if (trailingWhitespace) children.push_back(makeBreak(level));
}

bool Element::write(IPluxStream* stream) {
    const std::string tag = outputOf(name);
    if (!isWritableName(tag) || !hasNoControlCharacters(tag)) return false;
    if (!writeText(stream, "<") || !writeText(stream, tag.c_str())) return false;
    for (Attribute* attribute : attributes)
        if (!writeText(stream, " ") || !attribute->write(stream)) return false;
    if (children.empty()) return writeText(stream, "/>");
    if (!writeText(stream, ">")) return false;
    for (Node* child : children)
        if (!child->write(stream)) return false;
    return writeText(stream, "</") && writeText(stream, tag.c_str()) && writeText(stream, ">");
}

// Document

Document::Document(Element* root) : root(root) {
    if (root) root->addRef();
}

Document::~Document() {
    if (root) root->release();
}

void Document::setRoot(Element* element) {
    // The new root is referenced before the old one is released, so passing the current root again
    // does not destroy it.
    if (element) element->addRef();
    if (root) root->release();
    root = element;
}

bool Document::load(IPluxStream* stream) {
    // The old tree goes first, so a failed load leaves the document empty instead of with its
    // former content.
    setRoot(nullptr);
    auto* builder = new TreeBuilder;
    auto* parser = new FXmlParser2(builder);
    const bool parsed = parser->parse(stream) && !builder->nestedTooDeep();
    // Taken before the builder is released, as its destructor would release the tree.
    Element* built = builder->takeRoot();
    parser->release();
    builder->release();
    // The builder's reference moves into root without another addRef; a partial tree from a failed
    // parse is released.
    if (parsed)
        root = built;
    else if (built)
        built->release();
    return root != nullptr;
}

bool Document::save(IPluxStream* stream, bool indent) {
    if (!root) return false;
    if (!writeText(stream, "\xEF\xBB\xBF") ||
        !writeText(stream, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"))
        return false;
    if (indent) root->indent(0);
    return root->write(stream);
}
