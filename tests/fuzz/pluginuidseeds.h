// Seeds of the plug-in id string harness (pluginuid_fuzz.cpp): the id strings older projects
// store, built from their published layout (no writer of the program makes them any more): the
// current form ("V3"/"V5" and 32 hexadecimal digits in byte order, then the name) and the older
// form (a 32-bit plug-in id in hexadecimal, filler to index 34, then the name). Included by the
// seed generator, which passes its writer of one seed file.
#pragma once

#include <string>

namespace pluginuidseeds {

template <typename Seed> void write(Seed seed) {
    seed("pluginuid", "current", std::string("V3") + "0102030405060708090A0B0C0D0E0F10" + "Test Gain");
    seed("pluginuid", "current-unnamed", std::string("V5") + "AABBCCDDEEFF00112233445566778899");
    seed("pluginuid", "older",
         std::string("V1") + "12345678" + std::string(24, ' ') + "Echo Delay Long Name");
    seed("pluginuid", "older-short", std::string("V1") + "0000ABCD");
}

} // namespace pluginuidseeds
