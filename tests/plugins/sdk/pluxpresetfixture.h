// A preset file written by hand from the file format, byte by byte: the class
// {ABCDEF01-2345-6789-0A1B-2C3D4E5F6071}, a component state "comp", a controller state "ctrl!"
// and the MetaInfo text "<x/>", saved in that order. The writer must produce exactly these bytes
// and the reader must find the three chunks in them.
#pragma once

namespace pluxpresetfixture {

// Hexadecimal pairs; spaces and line breaks are ignored.
inline constexpr const char* kCompContInfo =
    // 0: magic "PLX3", version 1 (int32)
    "50 4C 58 33  01 00 00 00 "
    // 8: the class id as 32 upper-case digits: ABCDEF01 2345 6789 0A1B2C3D4E5F6071
    "41 42 43 44 45 46 30 31  32 33 34 35 36 37 38 39 "
    "30 41 31 42 32 43 33 44  34 45 35 46 36 30 37 31 "
    // 40: the offset of the chunk list, int64 61
    "3D 00 00 00 00 00 00 00 "
    // 48: "comp", 52: "ctrl!", 57: "<x/>"
    "63 6F 6D 70  63 74 72 6C 21  3C 78 2F 3E "
    // 61: "List", 3 entries
    "4C 69 73 74  03 00 00 00 "
    // "Comp" at 48, 4 bytes
    "43 6F 6D 70  30 00 00 00 00 00 00 00  04 00 00 00 00 00 00 00 "
    // "Cont" at 52, 5 bytes
    "43 6F 6E 74  34 00 00 00 00 00 00 00  05 00 00 00 00 00 00 00 "
    // "Info" at 57, 4 bytes
    "49 6E 66 6F  39 00 00 00 00 00 00 00  04 00 00 00 00 00 00 00";

} // namespace pluxpresetfixture
