// Resource and attribute texts of a skin description as skin files bring them.
//
// The input, read as UTF-8 (bytes that are not become replacement text), is taken as a "group"
// attribute and as the value of a "property" element of a property collection, which is read as
// an integer. The group bits must stay within the keywords' bits, and the integer must fall back
// for text that is no number.
//
// The input's bytes are also the value of a tag's attributes, read by every typed reader of the
// attribute list (with and without a default scheme for the colour names), and the size
// expression of views that name each other, so that the depth limit must end every chain. The
// keyword readers must answer only bits and values of their table, and a position-and-size that
// reads must have held no letter.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/win/urect.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const UIKeyword kFuzzFlags[] = {
    {"hue", 0x1},   {"sat", 0x2},         {"lum50", 0x40}, {"left", 0x100}, {"wide", int64(1) << 40},
    {"x-y", 0x800}, {"chassis", 0x10000}, {nullptr, 0}};
constexpr int64 kFuzzFlagBits = 0x1 | 0x2 | 0x40 | 0x100 | (int64(1) << 40) | 0x800 | 0x10000;

// Every view it is asked about has the same size text, so a text that names views makes a chain
// (or cycle) as deep as the evaluator lets it go. Each depth is evaluated once and then
// remembered, as a resolved view keeps its size.
class EchoSizeContext : public IUISizeContext {
public:
    explicit EchoSizeContext(const char8* text) : text(text) {}
    int32 getOwnSizeComponent(const char8* word) override { return word[0] ? 3 : 0; }
    int32 getDefineValue(const char8* name) override { return name[0] ? -4 : 0; }
    bool getViewSizeComponent(const char8*, const char8*, int32 depth, int32& value) override {
        if (depth < 1 || depth > kMaxSizeDepth + 1) __builtin_trap();
        value = 0;
        if (depth > kMaxSizeDepth) return false;
        if (!known[depth]) {
            known[depth] = true;
            FRect out;
            if (evaluateSizeExpression(text, out, depth, *this))
                widths[depth] =
                    static_cast<int32>(static_cast<uint32>(out.right) - static_cast<uint32>(out.left));
        }
        value = widths[depth];
        return true;
    }

private:
    const char8* text;
    bool known[kMaxSizeDepth + 1] = {};
    int32 widths[kMaxSizeDepth + 1] = {};
};

void readEveryAttribute(const char8* text) {
    UIAttributeList list;
    list.setValue("v", text);
    list.setValue(text, "name from the input");
    list.setValue("v", text);
    if (list.count() > 2) __builtin_trap();

    UIAttributeList copy;
    copy.setAll(list);
    auto* clone = static_cast<UIAttributeList*>(copy.clone());
    if (clone->count() != copy.count()) __builtin_trap();
    clone->release();

    list.getInt("v", -1);
    list.getDecimal("v", -1);
    int64 number = 0;
    parseDecimalOrHexText(text, number);
    FPoint point;
    UPoint upoint;
    list.getPoint("v", point);
    list.getPoint("v", upoint);
    FRect rect;
    URect urect;
    list.getRect("v", rect);
    list.getRect("v", urect);
    int32 width = 0;
    int32 height = 0;
    if (list.getPosSize("v", point, width, height))
        for (const char8* p = text; *p; ++p)
            if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) __builtin_trap();
    list.getPosSize("v", upoint, width, height);
    UColor colour;
    list.getColor("v", colour);
    int64 flags = -1;
    if (list.getFlags("v", kFuzzFlags, flags) != (text[0] != 0)) __builtin_trap();
    if ((flags & ~kFuzzFlagBits) != 0) __builtin_trap();
    const int32 word = parseEnumWord(text, kFuzzFlags);
    bool known = word == 0;
    for (const UIKeyword* entry = kFuzzFlags; entry->keyword; ++entry)
        if (static_cast<int32>(entry->value) == word) known = true;
    if (!known) __builtin_trap();
    containsKeywordWord(text, "hue");
}

void evaluateSizes(const char8* text) {
    EchoSizeContext echo(text);
    FRect out;
    evaluateSizeExpression(text, out, 0, echo);

    // Views of one template in a description, all with the input as their pending size, naming
    // each other by "a.", "b." and "c." as the text says.
    auto* description = new UIDescription;
    description->setDefine("d", 5);
    {
        UISkinElement root;
        root.setDescription(description);
        auto* owner = new UITemplateElement;
        root.getTemplates()->addChild(owner);
        const char8* names[] = {"a", "b", "c"};
        UIViewElement* views[3];
        for (int32 i = 0; i < 3; ++i) {
            views[i] = owner->addView(new UIViewElement("View", names[i], FRect(1, 2, 3, 4)));
            views[i]->setSizeText(text);
        }
        for (UIViewElement* view : views)
            if (!view->resolveSize(0)) __builtin_trap();
        evaluateViewSize(*views[0], text, out, 0);
    }
    description->release();
}

UScheme* fuzzScheme() {
    static UScheme* scheme = [] {
        auto* made = new UScheme;
        made->setNamedColor("skin.named", UColor(0xFF010203u));
        return made;
    }();
    return scheme;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    String text;
    if (!text.fromUTF8(bytes.c_str())) text.assign(bytes.c_str());
    const int32 group = UIDescription::parseGroup(text.text16());
    if ((group & ~0x301FF) != 0 || (group & 0x30000) == 0x30000) __builtin_trap();
    const int32 first = UIDescription::matchGroupKeyword(text.text16());
    if (first != 0 && (group & first) == 0) __builtin_trap();
    String keyword;
    UIDescription::getGroupKeyword(first, keyword);

    UIPropertyCollectionElement collection(u"fuzz");
    collection.addChild(new UIPropertyElement(u"value", text.text16()));
    const int32 value = collection.getPropertyInt(u"value", -7);
    if (bytes.empty() && value != 0) __builtin_trap();

    // The attribute texts as they come, 8-bit.
    readEveryAttribute(bytes.c_str());
    UScheme::setDefaultScheme(fuzzScheme());
    readEveryAttribute(bytes.c_str());
    evaluateSizes(bytes.c_str());
    UScheme::setDefaultScheme(nullptr);
    return 0;
}
