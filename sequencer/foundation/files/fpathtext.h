// The text a user reads for a path: in questions, file selectors and lists of recent files.
// Any thread.
#pragma once

class FPath;
class String;

// The path as the user reads and types it: its operating-system text ("/" separators) where it
// has one (FNFileSystem::toNativePath), else the program's full form.
String displayTextOf(const FPath& path);
