// Seeds of the take journal harness (takejournal_fuzz.cpp), written with the journal's own
// writer: an empty list, one take, several takes with non-ASCII names, running takes with where
// they belong, a finished take with its date and the time offset. Included by the seed
// generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/audio/record/pluxtakejournal.h"

#include <string>

namespace takejournalseeds {

template <typename Seed> void write(Seed seed) {
    seed("takejournal", "empty", PluxTakeJournal::format({}));
    seed("takejournal", "one-take",
         PluxTakeJournal::format({"/home/user/Projects/Song/Audio/Audio 01_01.wav"}));
    seed("takejournal", "several-takes",
         PluxTakeJournal::format({"/home/user/Projects/Song/Audio/Bass_03.wav",
                                  "/home/user/Projects/Song/Audio/Gesang \xC3\xBC"
                                  "ber_03.w64",
                                  "/mnt/disk/Live/Drums 12_01.wav"}));
    // Takes running when the journal was written: each with its project, track, start and
    // offset, beside a prepared file.
    PluxTakeEntry kick("/home/user/Live/Show/Audio/Festival - The Band - Kick_07.wav");
    kick.project = "/home/user/Live/Show/Show.rlpr";
    kick.trackId = 3;
    kick.start = 12.5;
    kick.offset = 1.0;
    PluxTakeEntry snare("/home/user/Live/Show/Audio/Festival - The Band - Snare_07.wav");
    snare.project = kick.project;
    snare.trackId = 4;
    snare.start = 0.25;
    snare.offset = 0.25;
    seed("takejournal", "running-takes",
         PluxTakeJournal::formatEntries(
             {kick, snare, PluxTakeEntry("/home/user/Live/Show/Audio/Festival - The Band - Bass_08.wav")}));
    // A take that ended and waits for the save, with its date and the project's time offset.
    PluxTakeEntry dated = kick;
    dated.file = "/home/user/Live/Show/Audio/Festival - The Band - Kick_06.wav";
    dated.recordDate = 63931954507LL;
    dated.timeOffset = 3600.0;
    seed("takejournal", "dated-takes", PluxTakeJournal::formatEntries({dated, snare}));
}

} // namespace takejournalseeds
