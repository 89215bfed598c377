// Seeds of the application frame's harnesses, written with the frame's own writers: the window
// layouts' binary record, a link collection with two languages (first byte: the language
// choice), the recent-projects list and the user's key commands as their settings files. The
// generator passes its writer of one seed file; the settings files go to the folder the
// generator's settings live in.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/support/ui/windowlayoutbytes.h"

#include <fstream>
#include <iterator>
#include <string>

namespace frameseeds {

inline std::string settingsFileText(const char16* name) {
    String file(name);
    file.append(u".xml");
    FNPath path(file.text16(), FNPath::kUserDataFolder, FPath::kFile);
    std::string native;
    if (!FNFileSystem::toNativePath(&path, native)) return std::string();
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The window layouts harness: its first byte chooses the form (windowlayoutbytes.h), the rest is
// what the writers write: a layout of two tool windows in the binary form, the same in the
// attribute form as XML, a legacy layout list holding it, the flat record of earlier project
// files and the binary forms of versions 0 to 4 (legacy blocks included) that old files carry.
template <class Write> void windowLayoutSeeds(Write seed) {
    using windowlayoutbytes::Form;
    UWindowLayout layout;
    windowlayoutbytes::fillTwoToolWindows(layout);
    seed("windowlayouts", "binary-two-windows",
         windowlayoutbytes::tagged(Form::kBinary, windowlayoutbytes::binary(layout)));
    seed("windowlayouts", "attributes-two-windows",
         windowlayoutbytes::tagged(Form::kXml, windowlayoutbytes::xml(layout)));
    seed("windowlayouts", "legacy-list",
         windowlayoutbytes::tagged(Form::kLegacyList,
                                   windowlayoutbytes::legacyList({windowlayoutbytes::binary(layout)}, 0)));
    UWindowLayouts flat;
    for (int32 i = 0; i < layout.countStates(); ++i) flat.addState(new UWindowState(*layout.getState(i)));
    seed("windowlayouts", "flat-record",
         windowlayoutbytes::tagged(Form::kFlat, windowlayoutbytes::binary(flat)));
    for (int32 version = 0; version <= 4; ++version)
        seed("windowlayouts", ("binary-version-" + std::to_string(version)).c_str(),
             windowlayoutbytes::tagged(Form::kBinary, windowlayoutbytes::olderBinary(version, layout)));
}

// application: the generator's application object, whose recent list is written and emptied again.
template <class Write> void write(Write seed, GApplication& application) {
    windowLayoutSeeds(seed);
    seed("linkcollection", "two-languages",
         std::string(1, '\1') + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LinkCollection>\n"
                                " <languages><language code=\"us\"/><language code=\"de\"/></languages>\n"
                                " <entry id=\"manual\"><all><url>https://tolvane.example/manual</url></all>"
                                "<us><title>Manual</title></us><de><title>Handbuch</title></de></entry>\n"
                                " <entry id=\"Separator\"/>\n"
                                " <entry id=\"local\"><all><title>Local</title><url>help/index.html</url>"
                                "<category>Help Files</category></all></entry>\n"
                                "</LinkCollection>\n");

    const bool storing = application.isStoringRecentPaths();
    application.setStoreRecentPaths(false);
    application.clearRecentPaths();
    for (const char16* path : {u"/shows/Festival/Festival.rlpr", u"/shows/Club/Club.rlpr"})
        application.addRecentPath(FNPath(path, FPath::kFile));
    if (application.storeRecentPaths())
        seed("recentfiles", "two-projects", settingsFileText(GApplication::kRecentSettingsName));
    application.clearRecentPaths();
    application.setStoreRecentPaths(storing);

    const GCommandRow rows[] = {
        {"File", "Save", 'S', 0, 4, nullptr, nullptr},
        {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
        {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
    };
    GCommandManager commands;
    commands.registerCommands(rows, 3);
    commands.setKeyCommandsFileEnabled(true);
    if (commands.storeKeyCommands())
        seed("keycommands", "two-commands", settingsFileText(GCommandManager::kKeyCommandsFile));
}

} // namespace frameseeds
