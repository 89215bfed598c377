// Limitation reports: what an edition of the product cannot restore of a project (a surround
// arrangement in an edition without surround, for example), told to the user once after loading.
//
// One process-wide collector, reached through `UApplication::reportLimitation` so that code
// without an application object (and tests) report the same way. Project loading switches
// collecting on, loads, switches it off and takes the queued texts for the message it shows.
// While collecting, each name is recorded once and its text queued; at other times, or for a
// name already reported in this load, a report does nothing. Reports may come from the disk
// threads that restore a project, so the collector keeps its state under a lock.
#pragma once

#include "sequencer/base/strings/fstring.h"

#include <vector>

class LimitationReports {
public:
    // On: a new load begins, with no names reported and no texts queued. Off: later reports
    // are ignored; the texts queued so far stay for `takeTexts`.
    static void setCollecting(bool on);
    static bool isCollecting();
    // Records name and queues text while collecting, when name was not reported yet. A null or
    // empty name is ignored.
    static void report(const char8* name, const ConstString& text);
    // Queues one line of the load report while collecting, whatever was reported before (a
    // line per restored object, such as a slot whose plug-in is missing). Empty texts are
    // ignored.
    static void addLine(const ConstString& text);
    // The queued texts in the order reported; the queue is empty afterwards.
    static std::vector<String> takeTexts();
    // Collecting off, no names, no texts (tests only).
    static void clear();
};
