/*
 * Gives criteria that need no search notice an empty default.
 */
#include "sequencer/ui/standard/uobjectfilter.h"

void UObjectFilter::searchStateChanged(UView*, bool) {}
