// `UIAttributeList`: the attributes of one skin tag as name and value texts in tag order, and the
// text syntax of every kind of value the skin description holds.
//
// The list owns its `FXmlAttribute` entries. Names are compared exactly; a list may hold a name
// twice, and then only the first counts for reading. Element readers take typed values out of it
// and never fail on bad text: an absent attribute keeps the caller's default, malformed numbers
// give 0 or the default, the point and rectangle readers answer false for too few numbers.
//
// Value syntax:
// - Decimal integers: the first signed decimal number found in the text (tried at the first
//   character, then at each following one); none gives 0.
// - Decimal or hexadecimal: as decimal, but a text beginning with "#" is the first hexadecimal
//   number after it, of which only the low 8 bits count ("#1FF" is 255); no hexadecimal number
//   keeps the default.
// - Rectangles and position-and-size quadruples: every "*" stands for 2147483647 first.
// - Colours: the colour literals of `UColor`, else the 40 colour names of the scheme, else the
//   default scheme's own named colours.
// - Keyword flags and enumerations: a table of (keyword, value) entries ending with an entry
//   without keyword. A keyword counts where it first occurs in the text, when neither the
//   character before nor the one after it is a letter or "-".
// - Size expressions "x,y,width,height" of view elements: each part a number or terms over
//   "+-*/" evaluated strictly left to right, with "scheme." metrics, "def." defines, the
//   element's own size words and other views' "name.word" components.
//
// Main thread.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"

class FXmlAttribute;
class UColor;
class UIViewElement;
class UPoint;
class URect;
struct FPoint;
struct FRect;

// One entry of a keyword table; a table ends with an entry whose keyword is null.
struct UIKeyword {
    const char8* keyword;
    int64 value;
};

// The OR of the values of every table keyword that stands in the text as a word; 0 for null.
int64 parseFlagWords(const char8* text, const UIKeyword* table);
// The value of the first table entry, in table order, whose keyword stands in the text as a
// word; 0 when none does or for null.
int32 parseEnumWord(const char8* text, const UIKeyword* table);
// True when the keyword's first occurrence in the text stands as a word (the rule above).
bool containsKeywordWord(const char8* text, const char8* keyword);
// A colour text into out; false (out unchanged) for null, empty or unknown text.
bool parseColorText(const char8* text, UColor& out);

// The first decimal number found in the text; 0 when there is none (or for null).
int64 parseDecimalText(const char8* text);
// Decimal or, after a leading "#", hexadecimal (low 8 bits kept). False (out unchanged) for a
// null or empty text and for a "#" text without a hexadecimal number.
bool parseDecimalOrHexText(const char8* text, int64& out);

// What a size expression asks of the element it belongs to. Each view element kind answers it
// over its own size, its template and its description root.
class IUISizeContext {
public:
    // A component of the element's own current size: "left", "top", "right", "bottom",
    // "width", "height"; 0 for any other word.
    virtual int32 getOwnSizeComponent(const char8* word) = 0;
    // The value of the "define" of that name in the definitions of the description root that
    // holds the element; 0 when there is none.
    virtual int32 getDefineValue(const char8* name) = 0;
    // The component word of the view element of that name in the element's template, after
    // that element resolved its own pending size at depth. A view not found gives value 0 and
    // true; false only when its size could not be resolved (depth exceeded). The element
    // itself answers its current component.
    virtual bool getViewSizeComponent(const char8* viewName, const char8* word, int32 depth,
                                      int32& value) = 0;

protected:
    ~IUISizeContext() = default;
};

// The deepest chain of sizes that refer to other views' sizes.
constexpr int32 kMaxSizeDepth = 10;
// Evaluates a size expression into out := (x, y, x + width, y + height). False (out unchanged)
// for a null or empty text, for depth above kMaxSizeDepth and when a view it refers to cannot
// be resolved.
bool evaluateSizeExpression(const char8* text, FRect& out, int32 depth, IUISizeContext& context);
// The same for a size expression of that view element: its own size words read its current
// size rectangle, "def." the defines of its description (0 outside a description), and other
// views are looked up by name in its template (`UIElement::findViewByName`; none outside a
// template) and resolve their own pending sizes one level deeper first.
bool evaluateViewSize(UIViewElement& view, const char8* text, FRect& out, int32 depth);

class UIAttributeList : public CmArray {
public:
    FOBJECT_TYPE(UIAttributeList, CmArray)

    // Empty, owning, growing by 10.
    UIAttributeList();
    UIAttributeList(const UIAttributeList& other);
    UIAttributeList& operator=(const UIAttributeList&) = delete;
    ~UIAttributeList() override;

    // A new owning list with a copy of every attribute, same order.
    CmObject* clone() const override { return new UIAttributeList(*this); }

    // The index-th attribute; null outside the list.
    FXmlAttribute* getAttribute(int32 index) const;
    // The value of the first attribute of that name; null when there is none.
    const char8* getValue(const char8* name) const;
    // Assigns the value of the first attribute of that name, or appends a new attribute at the
    // end. Always true.
    bool setValue(const char8* name, const char8* value);
    // setValue for every attribute of the other list, in its order.
    void setAll(const UIAttributeList& other);

    // The value; empty for an absent attribute (the form an element keeps its texts in).
    const char8* getText(const char8* name) const;
    // Decimal or hexadecimal; the default for an absent or empty attribute and for a "#" text
    // without a hexadecimal number. Truncated to 32 bits.
    int32 getInt(const char8* name, int32 fallback) const;
    // getInt kept in 16 bits, sign and all.
    int32 getInt16(const char8* name, int32 fallback) const;
    // Decimal; the default for an absent or empty attribute.
    int64 getDecimal(const char8* name, int64 fallback) const;
    // Decimal into field, truncated to 32 bits, only when the attribute is present and not
    // empty; field stays as it is otherwise.
    void readDecimal(const char8* name, int32& field) const;
    // "%d,%d" with both numbers; false (out unchanged) otherwise.
    bool getPoint(const char8* name, FPoint& out) const;
    bool getPoint(const char8* name, UPoint& out) const;
    // After the star rule, "%d,%d,%d,%d" with all four numbers into left, top, right, bottom;
    // false (out unchanged) otherwise.
    bool getRect(const char8* name, FRect& out) const;
    bool getRect(const char8* name, URect& out) const;
    // After the star rule, four numbers into x, y, width and height; false (outs unchanged) when
    // the text holds a letter (a size expression, evaluated later) or too few numbers.
    bool getPosSize(const char8* name, FPoint& position, int32& width, int32& height) const;
    bool getPosSize(const char8* name, UPoint& position, int32& width, int32& height) const;
    // parseColorText of the value; false for an absent attribute.
    bool getColor(const char8* name, UColor& out) const;
    // For a non-empty value out := parseFlagWords and true; else out := 0 and false.
    bool getFlags(const char8* name, const UIKeyword* table, int64& out) const;
    // parseFlagWords of the value truncated to 32 bits; 0 for an absent attribute.
    int32 getFlags32(const char8* name, const UIKeyword* table) const;
};
