// `UValueFormat`: the text functions that turn numbers into the texts the UI shows. No state;
// every operation replaces the content of the string it is given. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

class UValueFormat {
public:
    // A float with the precision's number of decimals. A negative precision prints two decimals
    // and drops the trailing zeros (both: "2.", one: "1.5"); otherwise a negative value that would
    // print as zero prints without its minus sign.
    static void printFloat(String& out, double value, int32 precision);
};
