// The translated texts that the file selector and the file-saving code share: the type filter's
// entry for every file and the start of the question whether a file is overwritten. Each holds
// its English text as key and is translated on first use.
#pragma once

struct FTranslatedString;

// "All File Types": the file type filter's entry that shows every file.
extern FTranslatedString kAllFileTypesText;
// "Do you want to replace ": the overwrite question starts with it, the file's name follows.
extern FTranslatedString kReplaceQuestionText;
