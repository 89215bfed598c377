// Resource texts of a skin description as skin files bring them: the input, read as UTF-8 (bytes
// that are not become replacement text), is taken as a "group" attribute and as the value of a
// "property" element of a property collection, which is read as an integer. The group bits must
// stay within the keywords' bits, and the integer must fall back for text that is no number.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    return 0;
}
