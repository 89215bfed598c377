/*
 * Swaps one shared pointer and returns the old hook, so callers can reinstate it.
 */
#include "sequencer/ui/doctool/textsubstitutionhook.h"

TextSubstitutionHook* TextSubstitutionHook::installed = nullptr;

TextSubstitutionHook* TextSubstitutionHook::install(TextSubstitutionHook* hook) {
    TextSubstitutionHook* previous = installed;
    installed = hook;
    return previous;
}
