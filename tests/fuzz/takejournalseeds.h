// Seeds of the take journal harness (takejournal_fuzz.cpp), written with the journal's own
// writer: an empty list, one take, several takes with non-ASCII names. Included by the seed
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
}

} // namespace takejournalseeds
