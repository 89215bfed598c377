/*
 * Defines the five unit words as globals, filled through the wide literal cache during static
 * initialisation; a static initialiser in another source file cannot count on them being filled
 * yet.
 */
#include "sequencer/base/strings/bytesizetext.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"

FTranslatedString kSizeBytes = {WideLiteralCache::instance()->wideString("Bytes"), nullptr};
FTranslatedString kSizeKB = {WideLiteralCache::instance()->wideString("KB"), nullptr};
FTranslatedString kSizeMB = {WideLiteralCache::instance()->wideString("MB"), nullptr};
FTranslatedString kSizeGB = {WideLiteralCache::instance()->wideString("GB"), nullptr};
FTranslatedString kSizeTB = {WideLiteralCache::instance()->wideString("TB"), nullptr};
