// `FRealtimeThread`: the mark that a thread runs realtime work (the driver's audio thread, the
// engine's realtime slave threads).
//
// The mark is a thread-local flag: the audio I/O component sets it on the first cycle of its
// audio thread and every slave sets it when it starts. Tests read it to count what realtime
// threads must never do (allocate, lock, do I/O); a lazy look-up that may lock asks it to answer
// a fixed value on a realtime thread instead. Marking and asking cost one thread-local access and
// are safe on any thread, realtime ones included.
#pragma once

class FRealtimeThread {
public:
    // Marks the calling thread for the rest of its life.
    static void mark();
    // Removes the calling thread's mark (tests that reuse a thread).
    static void unmark();
    static bool isMarked();
};
