// The program's one diagnostic log: a single line per event (a refused datagram, a failed
// certificate check, a process that could not start), written to stderr unless a sink is
// installed. Tests install a sink to read the lines back.
//
// Callable from any thread but the audio thread (formatting and writing may allocate and
// block). Lines never carry secrets: callers log reasons and addresses, not keys, tags or
// passwords.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// Receives one finished line (no line break) with the context given to `setDiagLogSink`.
using DiagLogSink = void (*)(void* context, const char8* line);

// Installs sink (null: back to stderr); answers nothing. Lines already being written finish
// on the sink they started on.
void setDiagLogSink(DiagLogSink sink, void* context);

// Writes "<area>: <text>" as one line; text is printf-formatted. Lines longer than 1023
// characters are cut.
void diagLog(const char8* area, const char8* format, ...) __attribute__((format(printf, 2, 3)));
