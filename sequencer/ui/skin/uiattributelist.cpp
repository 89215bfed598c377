/*
 * Stores a skin tag's attributes as texts and turns them into numbers, points, rectangles, colours
 * and keyword flags on request. The list's readers fetch a text by name and hand it to the free
 * parse functions, which also work without a list. A size expression takes a longer path: it is
 * split at commas, each part is computed operator by operator, and terms naming something outside
 * the text are asked of an `IUISizeContext`. For a view element that context may first have
 * another view resolve its size, so the depth handed along limits how far such references can
 * nest.
 */
#include "sequencer/ui/skin/uiattributelist.h"

#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/win/urect.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Letters in the sense of the keyword and size syntax: the ASCII letters.
bool isSyntaxLetter(char8 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAttrBlank(char8 c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Every "*" replaced by the largest int32.
std::string expandAttrStars(const char8* text) {
    std::string out;
    for (const char8* p = text; *p; ++p) {
        if (*p == '*')
            out += "2147483647";
        else
            out += *p;
    }
    return out;
}

// Writes numbers only after all four conversions succeeded, so "1,2,3" leaves the array untouched.
// "%d" skips blanks before a number, but a blank before a comma ends the match: "1, 2,3,4" is
// read, "1 ,2,3,4" is not.
bool scanAttrNumbers(const std::string& text, int32 (&numbers)[4]) {
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &a, &b, &c, &d) != 4) return false;
    numbers[0] = a;
    numbers[1] = b;
    numbers[2] = c;
    numbers[3] = d;
    return true;
}

// Keeps the low 32 bits instead of clamping: 4294967295 becomes -1.
int32 attrToInt32(int64 value) {
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(value)));
}

// Wrapping arithmetic, so that no skin text can overflow a signed integer.
int32 attrAddWrapped(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(a) + static_cast<uint32>(b));
}

int32 attrSubtractWrapped(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(a) - static_cast<uint32>(b));
}

int32 combineSizeTerm(int32 running, char8 op, int32 term) {
    switch (op) {
    case '+':
        return attrAddWrapped(running, term);
    case '-':
        return attrSubtractWrapped(running, term);
    case '*':
        return static_cast<int32>(static_cast<uint32>(running) * static_cast<uint32>(term));
    case '/':
        // A zero divisor leaves the running value as it is, so "10/0" gives 10.
        if (term == 0) return running;
        // The smallest int32 divided by -1 does not fit an int32, which is undefined in C++; the
        // unsigned negation wraps back to the smallest value instead.
        if (term == -1) return static_cast<int32>(0u - static_cast<uint32>(running));
        return running / term;
    default:
        return running;
    }
}

bool isSizeOperator(char8 c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// An unknown metric name and a missing default scheme both count as 0, so the expression still
// evaluates.
int32 sizeSchemeMetric(const char8* name) {
    UScheme* scheme = UScheme::getDefaultScheme();
    if (!scheme) return 0;
    const int32 index = UScheme::getMetricIndex(name);
    return index >= 0 ? scheme->getMetric(index) : 0;
}

// The value of one term (blanks already removed); false when a view it names cannot be resolved.
bool evaluateSizeTerm(const std::string& term, int32 depth, IUISizeContext& context, int32& value) {
    value = 0;
    // The term is not empty here, because `flush` skips empty ones. Whatever does not begin with a
    // letter is read as a number.
    if (!isSyntaxLetter(term[0])) {
        value = attrToInt32(parseDecimalText(term.c_str()));
        return true;
    }
    // Only the first dot splits, so "a.b.c" asks the view "a" for the component "b.c". The heads
    // "scheme" and "def" are tested before views, so a view with one of these names cannot be
    // reached from an expression.
    const size_t dot = term.find('.');
    if (dot == std::string::npos) {
        value = context.getOwnSizeComponent(term.c_str());
        return true;
    }
    const std::string head = term.substr(0, dot);
    const std::string tail = term.substr(dot + 1);
    if (head == "scheme") {
        value = sizeSchemeMetric(tail.c_str());
        return true;
    }
    if (head == "def") {
        value = context.getDefineValue(tail.c_str());
        return true;
    }
    return context.getViewSizeComponent(head.c_str(), tail.c_str(), depth + 1, value);
}

// One part of a size: a leading "-" is one signed number, anything else an expression over
// "+-*/" strictly from left to right.
bool evaluateSizePart(const std::string& part, int32 depth, IUISizeContext& context, int32& value) {
    value = 0;
    if (part.empty()) return true;
    // The rest of the part is not computed after a leading minus: "-5+3" gives -5.
    if (part[0] == '-') {
        value = attrToInt32(parseDecimalText(part.c_str()));
        return true;
    }
    // Starting from 0 with a pending "+" lets the first term go through the same step as the
    // others. There is no operator precedence: "2+3*4" runs 0+2, 2+3, 5*4 and gives 20.
    int32 running = 0;
    char8 pending = '+';
    std::string term;
    auto flush = [&](char8 next) -> bool {
        // The earlier operator stays pending, so "8+*2" gives 10.
        if (term.empty()) return true; // an operator directly after another one is dropped
        int32 termValue = 0;
        if (!evaluateSizeTerm(term, depth, context, termValue)) return false;
        running = combineSizeTerm(running, pending, termValue);
        if (next) pending = next;
        term.clear();
        return true;
    };
    for (char8 c : part) {
        if (isSizeOperator(c)) {
            if (!flush(c)) return false;
        } else if (!isAttrBlank(c)) {
            // Blanks are dropped even inside a term, so "1 0" is read as 10.
            term += c;
        }
    }
    // No operator follows the last term, so it is still waiting to be combined here.
    if (!flush(0)) return false;
    value = running;
    return true;
}

// The trimming matters for the sign: `evaluateSizePart` looks for a minus at the very first
// character, and with a blank before it "-5" would be taken as an operator and the number 5.
std::string trimmedSizePart(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isAttrBlank(text[begin])) ++begin;
    while (end > begin && isAttrBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Answers the questions of one evaluation from the view's present state. It keeps only a
// reference, so the view must outlive it.
class ViewSizeContext : public IUISizeContext {
public:
    explicit ViewSizeContext(UIViewElement& view) : view(view) {}

    int32 getOwnSizeComponent(const char8* word) override { return view.getSizeComponent(word); }

    int32 getDefineValue(const char8* name) override {
        UIDescription* description = view.getDescription();
        int32 value = 0;
        return description && description->findDefine(name, value) ? value : 0;
    }

    bool getViewSizeComponent(const char8* viewName, const char8* word, int32 depth, int32& value) override {
        value = 0;
        UIElement* owner = view.getTemplate();
        if (!owner) return true;
        // The same lookup as every search of a template's views by name.
        auto* other = static_cast<UIViewElement*>(owner->findViewByName(viewName));
        if (!other) return true;
        // The view itself is not resolved again, since a size mentioning its own view's name would
        // otherwise keep asking for itself until the depth limit.
        if (other != &view && !other->resolveSize(depth)) return false;
        value = other->getSizeComponent(word);
        return true;
    }

private:
    UIViewElement& view;
};

} // namespace

bool evaluateViewSize(UIViewElement& view, const char8* text, FRect& out, int32 depth) {
    ViewSizeContext context(view);
    return evaluateSizeExpression(text, out, depth, context);
}

// With the keyword "left", the texts "left top" and "left2" match and "top-left" does not. A later
// occurrence is not tried, so "top-left left" does not match either.
bool containsKeywordWord(const char8* text, const char8* keyword) {
    if (!text || !keyword || !*keyword) return false;
    const char8* found = std::strstr(text, keyword);
    if (!found) return false;
    if (found > text) {
        const char8 before = found[-1];
        if (isSyntaxLetter(before) || before == '-') return false;
    }
    // At the end of the text this reads the terminating zero, which counts as a word boundary.
    const char8 after = found[std::strlen(keyword)];
    if (after && (isSyntaxLetter(after) || after == '-')) return false;
    return true;
}

int64 parseFlagWords(const char8* text, const UIKeyword* table) {
    if (!text || !table) return 0;
    int64 flags = 0;
    for (const UIKeyword* entry = table; entry->keyword; ++entry)
        if (containsKeywordWord(text, entry->keyword)) flags |= entry->value;
    return flags;
}

int32 parseEnumWord(const char8* text, const UIKeyword* table) {
    if (!text || !table) return 0;
    for (const UIKeyword* entry = table; entry->keyword; ++entry)
        if (containsKeywordWord(text, entry->keyword)) return attrToInt32(entry->value);
    return 0;
}

bool parseColorText(const char8* text, UColor& out) {
    if (!text || !*text) return false;
    if (UColor::fromString(text, out)) return true;
    UScheme* scheme = UScheme::getDefaultScheme();
    if (!scheme) return false;
    // The fixed names come before the scheme's own colours, so an own colour with the same name is
    // not reached.
    const int32 index = UScheme::getColorIndex(text);
    if (index >= 0) {
        out = scheme->getColor(index);
        return true;
    }
    return scheme->findColor(text, out);
}

int64 parseDecimalText(const char8* text) {
    int64 value = 0;
    if (!text || !scanInt64(text, value, true)) return 0;
    return value;
}

bool parseDecimalOrHexText(const char8* text, int64& out) {
    if (!text || !*text) return false;
    if (text[0] == '#') {
        uint8 low = 0;
        if (!scanHex(text + 1, low, true)) return false;
        out = low;
        return true;
    }
    // Any other non-empty text succeeds, even one without a number, which gives 0. `getInt`
    // therefore answers 0 for "abc", not its default.
    out = parseDecimalText(text);
    return true;
}

bool evaluateSizeExpression(const char8* text, FRect& out, int32 depth, IUISizeContext& context) {
    if (!text || !*text || depth > kMaxSizeDepth) return false;
    // Parts that the text leaves out stay 0: "10,20" gives the empty rectangle (10, 20, 10, 20).
    // Parts after the fourth are ignored.
    int32 values[4] = {0, 0, 0, 0};
    const std::string whole(text);
    size_t start = 0;
    for (int32 i = 0; i < 4 && start <= whole.size(); ++i) {
        size_t comma = whole.find(',', start);
        if (comma == std::string::npos) comma = whole.size();
        if (!evaluateSizePart(trimmedSizePart(whole.substr(start, comma - start)), depth, context, values[i]))
            return false;
        start = comma + 1;
    }
    // Width and height become edges here: "10,20,100,50" gives (10, 20, 110, 70). This is the only
    // write to out, so a failing part leaves it unchanged.
    out = FRect(values[0], values[1], attrAddWrapped(values[0], values[2]),
                attrAddWrapped(values[1], values[3]));
    return true;
}

UIAttributeList::UIAttributeList() : CmArray(0, 10) {
    setOwnership(kOwning);
}

// Both lists own their entries, so each attribute is copied; sharing them would have two owners
// delete the same object.
UIAttributeList::UIAttributeList(const UIAttributeList& other) : CmArray(0, 10) {
    setOwnership(kOwning);
    for (int32 i = 0; i < other.count(); ++i)
        if (FXmlAttribute* attribute = other.getAttribute(i)) add(new FXmlAttribute(*attribute));
}

UIAttributeList::~UIAttributeList() = default;

FXmlAttribute* UIAttributeList::getAttribute(int32 index) const {
    if (index < 0 || index >= count()) return nullptr;
    CmObject* entry = at(index);
    return entry && entry->isTypeOf("FXmlAttribute") ? static_cast<FXmlAttribute*>(entry) : nullptr;
}

// The text belongs to the entry, so don't keep the pointer across a change to the list.
const char8* UIAttributeList::getValue(const char8* name) const {
    if (!name) return nullptr;
    for (int32 i = 0; i < count(); ++i) {
        FXmlAttribute* attribute = getAttribute(i);
        if (attribute && std::strcmp(attribute->name.text8(), name) == 0) return attribute->value.text8();
    }
    return nullptr;
}

// A null name addresses the entry with the empty name, and a null value is stored as an empty
// text.
bool UIAttributeList::setValue(const char8* name, const char8* value) {
    if (!name) name = "";
    for (int32 i = 0; i < count(); ++i) {
        FXmlAttribute* attribute = getAttribute(i);
        if (attribute && std::strcmp(attribute->name.text8(), name) == 0) {
            attribute->value.assign(value ? value : "");
            return true;
        }
    }
    add(new FXmlAttribute(name, value ? value : ""));
    return true;
}

// When the other list holds a name twice, its last value wins here, although reading that list
// gives the first.
void UIAttributeList::setAll(const UIAttributeList& other) {
    if (&other == this) return;
    for (int32 i = 0; i < other.count(); ++i)
        if (FXmlAttribute* attribute = other.getAttribute(i))
            setValue(attribute->name.text8(), attribute->value.text8());
}

const char8* UIAttributeList::getText(const char8* name) const {
    const char8* value = getValue(name);
    return value ? value : "";
}

// The default is cut to 16 bits as well: 40000 comes back as -25536.
int32 UIAttributeList::getInt16(const char8* name, int32 fallback) const {
    return static_cast<int16>(getInt(name, fallback));
}

int32 UIAttributeList::getInt(const char8* name, int32 fallback) const {
    int64 value = 0;
    return parseDecimalOrHexText(getValue(name), value) ? attrToInt32(value) : fallback;
}

// A "#" has no meaning here: "#10" gives 10, where `getInt` gives 16.
int64 UIAttributeList::getDecimal(const char8* name, int64 fallback) const {
    const char8* text = getValue(name);
    return text && *text ? parseDecimalText(text) : fallback;
}

void UIAttributeList::readDecimal(const char8* name, int32& field) const {
    const char8* text = getValue(name);
    if (text && *text) field = static_cast<int32>(parseDecimalText(text));
}

bool UIAttributeList::getPoint(const char8* name, FPoint& out) const {
    const char8* text = getValue(name);
    int x = 0, y = 0;
    // Scanning into locals keeps out unchanged when only the first number is there. Text after the
    // second number is ignored.
    if (!text || std::sscanf(text, "%d,%d", &x, &y) != 2) return false;
    out = FPoint(x, y);
    return true;
}

bool UIAttributeList::getPoint(const char8* name, UPoint& out) const {
    FPoint point;
    if (!getPoint(name, point)) return false;
    out.set(point.x, point.y);
    return true;
}

// The last two numbers are the right and bottom edges, whereas `getPosSize` takes them as width
// and height.
bool UIAttributeList::getRect(const char8* name, FRect& out) const {
    const char8* text = getValue(name);
    int32 numbers[4];
    if (!text || !scanAttrNumbers(expandAttrStars(text), numbers)) return false;
    out = FRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

bool UIAttributeList::getRect(const char8* name, URect& out) const {
    return getRect(name, out.rect);
}

bool UIAttributeList::getPosSize(const char8* name, FPoint& position, int32& width, int32& height) const {
    const char8* text = getValue(name);
    if (!text) return false;
    const std::string expanded = expandAttrStars(text);
    // Without this test "0,0,100,20+width" would scan as a height of 20, because "%d" stops at the
    // "+".
    for (char8 c : expanded)
        if (isSyntaxLetter(c)) return false;
    int32 numbers[4];
    if (!scanAttrNumbers(expanded, numbers)) return false;
    position = FPoint(numbers[0], numbers[1]);
    width = numbers[2];
    height = numbers[3];
    return true;
}

bool UIAttributeList::getPosSize(const char8* name, UPoint& position, int32& width, int32& height) const {
    FPoint point;
    if (!getPosSize(name, point, width, height)) return false;
    position.set(point.x, point.y);
    return true;
}

bool UIAttributeList::getColor(const char8* name, UColor& out) const {
    return parseColorText(getValue(name), out);
}

// Flags above bit 31 are lost here; `getFlags` keeps all 64 bits.
int32 UIAttributeList::getFlags32(const char8* name, const UIKeyword* table) const {
    return static_cast<int32>(parseFlagWords(getValue(name), table));
}

// True with out at 0 means that the text is there but holds no keyword of the table, which differs
// from an absent attribute.
bool UIAttributeList::getFlags(const char8* name, const UIKeyword* table, int64& out) const {
    const char8* text = getValue(name);
    if (!text || !*text) {
        out = 0;
        return false;
    }
    out = parseFlagWords(text, table);
    return true;
}
