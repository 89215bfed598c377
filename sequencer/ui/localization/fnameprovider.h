// `FNameProvider`: the base of process-wide objects that list the names of one kind of thing (the
// names of MIDI ports, say), so that such names are recognised as names and not as texts to
// translate; and its process-wide registry.
//
// A provider joins the registry when it is built and stays until the process ends (providers are
// static objects and are never removed). The registry is made on first use. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmContainer;
class String;

class FNameProvider {
public:
    FNameProvider();
    virtual ~FNameProvider() = default;
    FNameProvider(const FNameProvider&) = delete;
    FNameProvider& operator=(const FNameProvider&) = delete;

    // The kind's name ("MIDIPorts").
    virtual const char8* getName() const = 0;
    // Its title for the user ("MIDI Port Names"); false when it has none.
    virtual bool getTitle(String& out) const = 0;
    // Appends the names of the kind to the container.
    virtual void fillNames(CmContainer& names) const = 0;

    // Fills names from the first registered provider whose name is exactly name; nothing when
    // there is none. Answers whether one was found.
    static bool fillNamesOf(const char8* name, CmContainer& names);
};
