// The seam through which code below the UI asks the user for a user name and a password: the
// HTTP client asks when a server answers with a Basic challenge. The UI's credentials dialog
// installs itself at start-up; without it `askUserAndPassword` answers false ("cancelled"), and
// callers then give up. Tests install a fake.
//
// Installed while static data is initialised, on the main thread at start-up, or by a test;
// called on the main thread (the HTTP client hands the question over from its worker threads).
// The answered password is a secret: callers never log or store it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

// Shows a modal dialog with title, prompt and the two fields, filled in with user and password
// on entry; answers true when the user confirmed, with the typed values in user and password.
using CredentialsHook = bool (*)(const char16* title, const char16* prompt, String& user, String& password);

// Null removes the hook.
void setCredentialsHook(CredentialsHook hook);
// False, user and password unchanged, while no hook is installed.
bool askUserAndPassword(const char16* title, const char16* prompt, String& user, String& password);
