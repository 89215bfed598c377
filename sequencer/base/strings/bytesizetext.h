// The translated unit words of byte counts ("Bytes", "KB", "MB", "GB", "TB"): one constant each,
// shared by the file system's size text and the UI's value texts. Any thread may read them.
#pragma once

struct FTranslatedString;

extern FTranslatedString kSizeBytes;
extern FTranslatedString kSizeKB;
extern FTranslatedString kSizeMB;
extern FTranslatedString kSizeGB;
extern FTranslatedString kSizeTB;
