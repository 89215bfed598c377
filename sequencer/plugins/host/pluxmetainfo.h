// The MetaInfo XML of plug-in preset files: the payload of a preset's "Info" chunk, which carries
// the preset's media attributes.
//
// Written UTF-8 with a byte order mark, CR LF line ends and one tab of indentation per level:
//   <?xml version="1.0" encoding="utf-8"?>
//   <MetaInfo>
//   	<Attribute id="..." value="..." type="int|float|string" flags="hidden|writeProtected"/>
//   </MetaInfo>
// Attributes flagged not-stored (0x08) and values of other kinds or with an empty text are left
// out. Reading is outside data: every "Attribute" element with a non-empty id and value is set
// into the attribute set with its flags (at most kMaxAttributes of them); an unknown type or an
// unparsable number stores nothing, other elements are ignored, and a parse error leaves what was
// set so far. Any thread, one set at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>

class IMediaAttributes;

namespace PluxMetaInfo {

inline constexpr const char8* kRootElement = "MetaInfo";
inline constexpr const char8* kAttributeElement = "Attribute";
inline constexpr const char8* kIdKey = "id";
inline constexpr const char8* kValueKey = "value";
inline constexpr const char8* kTypeKey = "type";
inline constexpr const char8* kFlagsKey = "flags";
inline constexpr const char8* kTypeInt = "int";
inline constexpr const char8* kTypeFloat = "float";
inline constexpr const char8* kTypeString = "string";
inline constexpr const char8* kFlagHidden = "hidden";
inline constexpr const char8* kFlagWriteProtected = "writeProtected";
inline constexpr const char8* kFlagBoth = "hidden|writeProtected";

// Media attribute flag bits the XML carries, and the one that keeps an attribute out of it.
enum Flags : int32 { kHidden = 0x01, kWriteProtected = 0x02, kNotStored = 0x08 };

// The most "Attribute" elements one MetaInfo sets.
inline constexpr int32 kMaxAttributes = 128;

// The XML of the set's stored attributes, in set order; false when nothing could be written.
bool write(IMediaAttributes& attributes, std::string& out);
// Sets the attributes the XML holds; false when the XML does not parse (attributes set before the
// error stay).
bool read(const void* data, int64 size, IMediaAttributes& attributes);

// "%lf" without trailing zeros but one digit after the point ("2.5", "3.0").
std::string formatFloat(double value);

} // namespace PluxMetaInfo
