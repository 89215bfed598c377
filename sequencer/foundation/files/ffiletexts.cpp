/*
 * Defines the two shared texts that the header declares extern.
 */
#include "sequencer/foundation/files/ffiletexts.h"

#include "sequencer/base/strings/translatedliteral.h"

TRANSLATED(kAllFileTypesText, "All File Types");
TRANSLATED(kReplaceQuestionText, "Do you want to replace ");
