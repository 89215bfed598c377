// Helpers of the iXML tests: a media attribute set read from a document through the component,
// documents built from a body, and the typed values of a set.
#pragma once

#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/ui/window/core/uhostlist.h"

#include <optional>
#include <string>

namespace ixmltest {

// A complete document whose root element holds body.
inline std::string document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BWFXML>" + body + "</BWFXML>";
}

inline tresult read(IMediaAttributes& set, const std::string& text) {
    AIXmlProcessor processor;
    return processor.readIXml(text.data(), static_cast<int32>(text.size()), &set);
}

inline std::optional<int64> intOf(IMediaAttributes& set, const char8* key) {
    FTaggedValue value;
    if (set.getAttribute(key, value) != kResultOk || value.getKind() != FTaggedValue::kInteger)
        return std::nullopt;
    return value.value.intValue;
}

inline std::optional<double> floatOf(IMediaAttributes& set, const char8* key) {
    FTaggedValue value;
    if (set.getAttribute(key, value) != kResultOk || value.getKind() != FTaggedValue::kFloat)
        return std::nullopt;
    return value.value.floatValue;
}

// 16-bit texts come back as they are; 8-bit texts widened byte by byte (tests use ASCII there).
inline std::optional<std::u16string> attributeText(IMediaAttributes& set, const char8* key) {
    FTaggedValue value;
    if (set.getAttribute(key, value) != kResultOk) return std::nullopt;
    if (value.getKind() == FTaggedValue::kString16) return std::u16string(value.value.string16);
    if (value.getKind() == FTaggedValue::kString8) {
        std::u16string wide;
        for (const char8* c = value.value.string8; *c; c++)
            wide += static_cast<char16>(static_cast<uint8>(*c));
        return wide;
    }
    return std::nullopt;
}

inline int32 flagsOf(IMediaAttributes& set, const char8* key) {
    int32 flags = -1;
    set.getAttributeFlags(key, flags);
    return flags;
}

// The list object under key (no reference kept: the set holds it), null when there is none.
inline IHostList* listOf(IMediaAttributes& set, const char8* key) {
    FTaggedValue value;
    if (set.getAttribute(key, value) != kResultOk || value.getKind() != FTaggedValue::kObject) return nullptr;
    void* face = nullptr;
    if (value.value.object->queryInterface(IHostList::iid, &face) != kResultOk) return nullptr;
    auto* list = static_cast<IHostList*>(face);
    list->release();
    return list;
}

// The set at index of a list, null when the entry is none.
inline IMediaAttributes* setAt(IHostList& list, int32 index) {
    FUnknown* entry = list.at(index);
    void* face = nullptr;
    if (!entry || entry->queryInterface(IMediaAttributes::iid, &face) != kResultOk) return nullptr;
    auto* set = static_cast<IMediaAttributes*>(face);
    set->release();
    return set;
}

} // namespace ixmltest
