// `castToFStream`: the program's stream behind an interface pointer, for components that are
// handed only an `FUnknown` (the XML reader's attach, the XML writer's output). Any thread.
#pragma once

class FStream;
class FUnknown;

// Null for a null pointer, an object of another module or an object that is no stream; no
// reference is added.
FStream* castToFStream(FUnknown* pointer);
