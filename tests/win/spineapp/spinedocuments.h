// The documents of the spine test program (with SPINE_DOCUMENTS set): a test document class
// (a text in a file of type "spd" written through the frame's document archive), the frame's
// command table with its keys, and stand-ins for what a user answers: the file selector answers
// the path written in the file SPINE_SELECTOR_FILE names (empty: cancelled), the alert box the
// button number written in SPINE_ALERT_FILE (read again before every key). Keys of the test
// besides the frame's: "m" changes the active document (it is then modified), Ctrl+R reverts
// it, Ctrl+1 opens the first entry of the recent documents list as its menu does. What happens
// is reported as lines on standard output:
//   "new <title>"                        File / New made a document
//   "saved <path> <0|1>"                 a save to that file ended (1 when it was written)
//   "opened <path> <documents>"          a document was opened (the number listed after it)
//   "open failed"                        an open gave no document
//   "changed <title>"                    "m" changed the document
//   "alert <text>"                       a question was asked
//   "documents <n>"                      after every key of the test: the documents listed
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <functional>
#include <string>

class FFileType;
class FNPath;
class GApplication;
class GDocument;
class UKeyCode;

namespace spinedocuments {

using Report = std::function<void(const std::string&)>;

bool enabled();
// Once the application started: installs the stand-ins and registers the frame's commands.
void start(const Report& report);
const FFileType& fileType();
// File / New: a new modified document "Untitled", listed in the application.
GDocument* newDocument(GApplication& application, const Report& report);
// The path as the system writes it.
std::string nativePath(const FNPath& path);
// A key for the application: true when it was one of the test's own. Every key first takes the
// next alert answer.
bool handleKey(GApplication& application, const UKeyCode& key, const Report& report);
// After a key was handled.
void afterKey(GApplication& application, const Report& report);

} // namespace spinedocuments
