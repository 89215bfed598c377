// Seeds of the tip file harness (tipex_fuzz.cpp): tip files in the layout the documentation
// folders use (the program reads them and writes none): full tips, link-only entries, a tip
// without identifier, "keyCode" tips, non-ASCII texts, and the nested tips that fail a file.
// Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include <string>

namespace tipexseeds {

template <typename Seed> void write(Seed&& seed) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tips>\n";
    const std::string tail = "</tips>\n";
    seed("tipex", "full",
         head +
             "<tip ID=\"Mixer/Solo\"><title>Solo</title><brief>Hear only this channel.</brief>"
             "<link>mixer.html#solo</link><dynamic style=\"keyCode\"/></tip>\n" +
             tail);
    seed("tipex", "links",
         head +
             "<link ID=\"Help\">manual.html</link>\n<link ID=\"Empty\"></link>\n<tip "
             "ID=\"A\"><link>a.html</link></tip>\n" +
             tail);
    seed("tipex", "no-id",
         head + "<tip><title>Lost</title></tip>\n<tip ID=\"B\"><title>Kept</title></tip>\n" + tail);
    seed("tipex", "texts",
         head +
             "<tip ID=\"Preset/Name\"><title>  Gr\xC3\xBC\xC3\x9F"
             "e \xE2\x82\xAC  </title><brief>Zeile 1\nZeile 2</brief></tip>\n" +
             tail);
    seed("tipex", "nested", head + "<tip ID=\"A\"><tip ID=\"B\"/></tip>\n" + tail);
}

} // namespace tipexseeds
