// The ids of events' additional attributes: four characters packed into a 32-bit value with the
// first character in the lowest byte (the four bytes read as a little-endian int32), and the ids
// that the event base and the track model use.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// The id of a four-character key: key[0] in bits 0..7, key[3] in bits 24..31.
constexpr int32 eventAttributeId(const char (&key)[5]) {
    return int32(uint32(uint8(key[0])) | (uint32(uint8(key[1])) << 8) | (uint32(uint8(key[2])) << 16) |
                 (uint32(uint8(key[3])) << 24));
}

namespace EventAttributes {

// The event's cached controller (owned, never stored or deep-copied).
inline constexpr int32 kController = eventAttributeId("Ctrl");
// The event's notepad, a `UTextEditorBuffer` (owned, stored).
inline constexpr int32 kNotepad = eventAttributeId("NPad");
// A colour value; an event has either this or a colour index.
inline constexpr int32 kColor = eventAttributeId("Colr");
// An index into the colour set.
inline constexpr int32 kColorIndex = eventAttributeId("Farb");
// 1: the project window's track list leaves the track out (never stored).
inline constexpr int32 kHidden = eventAttributeId("THid");
// 1: the track list leaves the track out as well (stored, not deep-copied).
inline constexpr int32 kListExcluded = eventAttributeId("TBan");
// The event a copy was made from (not owned, never stored).
inline constexpr int32 kCopySource = eventAttributeId("CSrc");
// Used by the track model.
inline constexpr int32 kSelection = eventAttributeId("Slct");
inline constexpr int32 kFixedHeight = eventAttributeId("FixH");
inline constexpr int32 kFrozen = eventAttributeId("frzn");
inline constexpr int32 kCopied = eventAttributeId("Cpyd");
inline constexpr int32 kTrackListId = eventAttributeId("TLID");

// Entry options of the typed setters (the creation flags of `FAttributeValue`).
enum Options : int32 {
    // The entry is never written (entry flag 0x40).
    kNotStored = 0x1,
    // The entry is left out of a track's in-memory deep copy (entry flag 0x80).
    kNotCopied = 0x2,
    // A new entry is added without looking for one with the same id.
    kAppend = 0x4,
    // Entry flag 0x800.
    kWrittenWhole = 0x8,
};

// How `MEvent::setAttributeObjectByKind` holds an object.
enum ObjectKind : int32 {
    // The entry takes over the caller's reference.
    kOwnedObject = 1,
    // The entry takes a reference of its own.
    kSharedObject = 2,
};

} // namespace EventAttributes
