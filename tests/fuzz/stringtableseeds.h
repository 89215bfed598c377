// Seeds of the string-table harness (stringtable_fuzz.cpp), built from the table layouts: the
// UTF-8 form with its byte-order mark or its declaration, the legacy form in Windows-1252 with a
// Japanese element in code page 932, and tables that end in each kind of legacy error. The first
// byte is the harness's choice (0 read, 2 read with language names, 1 format check). Included by
// the seed generator, which passes its writer of one seed file. The corpus also holds the
// program's built-in table as the build writes it (builtin-table, builtin-table-check).
#pragma once

#include <string>

namespace stringtableseeds {

template <typename Seed> void write(Seed&& seed) {
    const std::string languages = "<LanguageTable><language key=\"de\">Deutsch</language>"
                                  "<language key=\"us\">American English</language>"
                                  "<language key=\"jp\">Japanese</language></LanguageTable>";
    const std::string strings = "<StringTable>\n"
                                "<String Key=\"Cancel\"><de>Abbrechen</de><us>=</us></String>\n"
                                "<String Key=\"Track %d of %s\"><de>Spur %d von %s</de></String>\n"
                                "<String Key=\"Line\\nBreak\"><de> Zeile\\tEnde </de><fr></fr></String>\n"
                                "</StringTable>\n";
    const std::string utf8 = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Translation>" +
                             languages + strings + "</Translation>\n";
    const std::string declared =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Translation>" + languages +
        "<StringTable><String Key=\"A &amp; B\"><de>A &amp; B</de></String></StringTable>"
        "</Translation>";
    const std::string legacy = "<?xml version=\"1.0\"?>\r\n<!-- legacy -->\r\n<Translation>" + languages +
                               strings +
                               "<StringTable><String Key=\"Greeting \\\"x\\\"\"><de>Gr\xFC\xDF"
                               "e</de><jp>\x83\x65\x5C\x6E</jp></String></StringTable>"
                               "</Translation>\r\n";
    const std::string mismatch =
        "<StringTable>\n<String Key=\"Track %d of %s\"><de>Spur %s von %d</de></String>"
        "</StringTable>";
    const std::string tables[] = {
        utf8,
        declared,
        legacy,
        mismatch,
        "",
        " \r\n",
        "<Translation/>",
        "<!-- open",
        "<? open",
        "<Translation></Translation x>",
        "<Other a0=\"v\" a1=\"v\" a2=\"v\" a3=\"v\" a4=\"v\" a5=\"v\" a6=\"v\" a7=\"v\" a8=\"v\">",
        "<StringTable><String Key=\"a\"><de><fr>",
        "<LanguageTable><language code=\"de\">x</language></LanguageTable>",
        "<Translation><Translation><Translation><Translation><Translation></Translation></Translation>"
        "</Translation></Translation></Translation>",
        // Names that fill the scanner's token buffer up to its last byte.
        "<a " + std::string(32764, 'b') + "=\"\">",
    };
    int32 count = 0;
    for (const std::string& table : tables)
        for (char choice : {'\0', '\2', '\1'})
            seed("stringtable", "table-" + std::to_string(count++), std::string(1, choice) + table);
}

} // namespace stringtableseeds
