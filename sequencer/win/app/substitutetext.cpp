/*
 * Builds the text in one pass over the pattern, so a "%s" inside the argument stays literal.
 */
#include "sequencer/win/app/substitutetext.h"

String substituteText(const char16* pattern, const ConstString& argument) {
    String text;
    for (const char16* c = pattern; c && *c; ++c) {
        if (c[0] == u'%' && c[1] == u's') {
            text.append(argument);
            ++c;
        } else {
            text.append(*c);
        }
    }
    return text;
}
