// Seeds of the application frame's harnesses, written with the frame's own writers: the window
// layouts in their stored forms, a link collection with two languages (first byte: the language
// choice), the recent-projects list in its three forms, the help map, the documentation list,
// the user's key commands as their settings file and the legacy binary key commands file. The
// generator passes its writer of one seed file; the settings files go to the folder the
// generator's settings live in.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/cmstreamarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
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

// The generator's application object is running meanwhile; the recent list written is one of the
// seeds' own.
template <class Write> void write(Write seed, GApplication&) {
    windowLayoutSeeds(seed);
    {
        // A document file as the frame saves one: a document with a title as its root.
        auto* document = new GDocument;
        document->setTitle(String(u"Show"));
        FMemoryStream stream;
        {
            CmStreamArchive writer(&stream, true);
            writer.writeRoot(document);
        }
        document->release();
        seed("documentfile", "plain-document",
             std::string(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize())));
        // A root of another class, which the reader refuses before making it.
        FMemoryStream foreign;
        {
            CmStreamArchive writer(&foreign, true);
            auto* path = new FNPath(u"/shows/Show.rlpr", FPath::kFile);
            writer.writeRoot(path);
            path->release();
        }
        seed(
            "documentfile", "foreign-root",
            std::string(static_cast<const char*>(foreign.getData()), static_cast<size_t>(foreign.getSize())));
    }
    seed("linkcollection", "two-languages",
         std::string(1, '\1') + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LinkCollection>\n"
                                " <languages><language code=\"us\"/><language code=\"de\"/></languages>\n"
                                " <entry id=\"manual\"><all><url>https://tolvane.example/manual</url></all>"
                                "<us><title>Manual</title></us><de><title>Handbuch</title></de></entry>\n"
                                " <entry id=\"Separator\"><all/></entry>\n"
                                " <entry id=\"local\"><all><title>Local</title><url>help/index.html</url>"
                                "<category>Help Files</category></all></entry>\n"
                                "</LinkCollection>\n");

    {
        // The recent list in its three forms (first byte): 0 its binary record, 1 the "Defaults"
        // file that keeps it, 2 the settings file of earlier builds.
        GRecentDocumentPaths list;
        for (const char16* path : {u"/shows/Club/Club.rlpr", u"/shows/Festival/Festival.rlpr"}) {
            const FNPath entry(path, FPath::kFile);
            list.add(&entry);
        }
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            list.save(writer);
        }
        seed("recentfiles", "binary-two-projects",
             std::string(1, '\0') + std::string(static_cast<const char*>(stream.getData()),
                                                static_cast<size_t>(stream.getSize())));
        FDefaultPool pool;
        pool.addAutoSaver(&list);
        pool.afterLoad();
        if (pool.save(false))
            seed("recentfiles", "defaults-two-projects",
                 std::string(1, '\1') + settingsFileText(u"Defaults"));
        pool.removeAutoSaver(&list);
        FAttributes tree;
        for (int32 i = 0; i < list.count(); ++i) {
            String text;
            list.at(i)->getFullPath(text);
            tree.addToStringList(GRecentDocumentPaths::kPathsList, text.text16(), true);
        }
        if (saveSettingsTree(GRecentDocumentPaths::kLegacySettingsName, GRecentDocumentPaths::kLegacyRoot,
                             &tree, false))
            seed("recentfiles", "earlier-two-projects",
                 std::string(1, '\2') + settingsFileText(GRecentDocumentPaths::kLegacySettingsName));
    }

    // The help map and the documentation list have no writer in the program: their seeds are
    // the forms the help folder ships.
    seed("helpmap", "two-documents",
         "// the windows' help keys\n<Live Help>\nmixerWindow: mixer.html#faders\n  two  words : a  "
         "page.html \n"
         "<Reference>\nprojectWindow:project.html\n");
    seed("helpdocuments", "two-documents",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<documents>\n"
         " <doc file=\"Manual.pdf\" title=\"Manual\"><translation id=\"de\" file=\"Manual_de.pdf\" "
         "title=\"Handbuch\"/></doc>\n <doc file=\"Live.pdf\" title=\"Live\" condition=\"live\"/>\n"
         "</documents>\n");

    // The key commands: the settings file with a command of two keys, a grouped command, a
    // keyless one and a macro; and the legacy binary file of the same bindings (a character
    // beyond eight bits among them).
    const GCommandRow rows[] = {
        {"File", "Save", 'S', 0, 4, nullptr, nullptr},
        {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
        {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
        {"Quantize Category", "Quantize", 'Q', 0, 0, nullptr, "MIDI"},
        {"File", "Keyless", 0, 0, 0, nullptr, nullptr},
    };
    GCommandManager commands;
    commands.registerCommands(rows, 5);
    const UKeyCode wide(0x3020, 0, 4);
    commands.registerCommand("Edit", "Wide", nullptr, &wide);
    commands.setMacrosEnabled(true);
    if (GMacroCommand* macro = commands.addMacro("Save And Record", u"Save And Record")) {
        macro->appendCommand(commands.findCommand("File", "Save"));
        macro->appendCommand(commands.findCommand("Quantize Category", "Quantize"));
    }
    if (commands.saveKeyCommandsFile())
        seed("keycommands", "commands-and-macro", settingsFileText(GCommandManager::kKeyCommandsFile));
    FMemoryStream legacy;
    {
        CmBinaryArchive writer(&legacy, true);
        commands.save(writer);
    }
    seed("keycommandsbin", "bindings-and-keyless",
         std::string(static_cast<const char*>(legacy.getData()), static_cast<size_t>(legacy.getSize())));
}

} // namespace frameseeds
