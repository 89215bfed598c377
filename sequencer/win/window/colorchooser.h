// The platform's colour chooser: `runColorChooser` shows the system colour dialog for a colour
// selector, starting from the selector's colour, and on OK gives the chosen colour to the
// selector (`UColorSelector::setColor`) and answers true; cancelled, false.
//
// There is no system colour dialog on this platform yet: without a hook the chooser answers as
// cancelled. Tests script the dialog through a hook that stands in for the user. UI thread only.
#pragma once

class UColorSelector;

// Plays the user of the dialog: sets the selector's colour and answers true for OK, or answers
// false for Cancel.
using ColorChooserHook = bool (*)(UColorSelector* selector);
// Installs hook (null: the chooser answers cancel again); answers the one it replaces.
ColorChooserHook setColorChooserHook(ColorChooserHook hook);

bool runColorChooser(UColorSelector* selector);
