// Seeds of the MIDI input port's forged events (midiinputevents_fuzz.cpp), written by the steps'
// writer (tests/support/plugins/forgedmidievents.h): notes with and without lengths and note ids
// over a few blocks, a stop with pending note-offs, controllers, bends and system kinds, a late
// event with a sample offset, an event sent three seconds later, blocks converted for the plug-in
// with and without parameter changes, and note texts and "Reset MIDI" filled into plug-in records.
// Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "tests/support/plugins/forgedmidievents.h"

namespace midiinputeventsseeds {

template <typename Seed> void write(Seed seed) {
    using namespace forgedmidievents;
    Step block;
    block.op = kBlock;
    block.length = 512;
    Step on;
    on.start = 1000;
    on.length = 20;
    on.noteId = 5;
    on.flags = 0x20;
    Step live = on;
    live.flags = 0x10;
    live.length = 0;
    Step off = live;
    off.status = 0x80;
    off.data2 = 0;
    off.start = 30000;
    Step stop;
    stop.op = kStop;
    Step controller;
    controller.status = 0xB3;
    controller.data1 = 64;
    controller.data2 = 0;
    Step bend = controller;
    bend.status = 0xE0;
    bend.data1 = 0;
    bend.data2 = 64;
    Step clock = controller;
    clock.status = 0xF8;
    Step late = controller;
    late.flags = 0x400;
    late.start = 100;
    late.sampleOffset = 10;
    Step later = live;
    later.op = kSendLater;
    Step idle;
    idle.op = kIdle;
    idle.start = 3500;
    Step text;
    text.op = kText;
    text.status = 0x00;
    text.data1 = 5;
    text.data2 = 'a';
    text.start = 2000;
    text.noteId = 5;
    Step phonetic = text;
    phonetic.status = 0x10;
    phonetic.data1 = 0;
    Step reset;
    reset.op = kReset;
    reset.data1 = 0;
    reset.data2 = 1;
    Step fill;
    fill.op = kFill;
    fill.length = 512;
    seed("midiinputevents", "texts-and-reset",
         forgedmidievents::write({on, text, phonetic, fill, reset, fill, fill, idle, stop, fill}));
    seed("midiinputevents", "notes", forgedmidievents::write({on, live, block, off, block, block}));
    seed("midiinputevents", "stop",
         forgedmidievents::write({block, on, on, on, controller, bend, stop, block}));
    seed("midiinputevents", "kinds",
         forgedmidievents::write({controller, bend, clock, late, block, late, block}));
    seed("midiinputevents", "send-later", forgedmidievents::write({later, idle, block, idle, block}));
    Step convert = block;
    convert.status = kConvertBlock;
    Step asEvents = convert;
    asEvents.status = kConvertBlock | kControllersAsEvents;
    Step sysex = controller;
    sysex.status = 0xF0;
    Step program = controller;
    program.status = 0xC2;
    program.data1 = 5;
    Step wideChannel = on;
    wideChannel.status = 0x9F;
    seed("midiinputevents", "convert",
         forgedmidievents::write({on, controller, bend, program, sysex, wideChannel, convert, off, late,
                                  convert, controller, bend, asEvents, stop, convert}));
}

} // namespace midiinputeventsseeds
