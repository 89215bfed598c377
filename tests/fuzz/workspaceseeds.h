// Seeds of the workspaces harness, written by the window manager's own writers: the binary
// record, the settings file's document and a project's workspace tree, each after the byte that
// names its form (workspaces_fuzz.cpp).
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/support/ui/windowlayoutbytes.h"

#include <string>

namespace workspaceseeds {

template <typename Seed> void write(Seed seed) {
    using windowlayoutbytes::bytesOf;
    auto* manager = new UWindowManager;
    {
        // Two global layouts (one holding two tool windows), the layout IDs on.
        FAttributes settings;
        auto* tools = new UWindowLayout;
        windowlayoutbytes::fillTwoToolWindows(*tools);
        tools->setID(2);
        auto* empty = new UWindowLayout;
        empty->setName(String(u"Empty"));
        for (UWindowLayout* layout : {tools, empty}) {
            auto* entry = new FAttributes;
            layout->storeAttributes(*entry);
            settings.addToSubList(UWindowManager::kLayoutsKey, entry);
            layout->release();
        }
        settings.setInt(UWindowManager::kUseLayoutIDsKey, 1);
        manager->restoreAttributes(settings);
    }
    FMemoryStream binary;
    {
        CmBinaryArchive writer(&binary, true);
        manager->save(writer);
    }
    seed("workspaces", "binary-two-layouts", std::string(1, '\0') + bytesOf(binary));
    {
        FAttributes tree;
        manager->storeAttributes(tree);
        FMemoryStream stream;
        FXmlRootArchive writer(&stream, 1);
        writer.writeTree(UWindowManager::kSettingsRoot, &tree);
        seed("workspaces", "settings-two-layouts", std::string(1, '\1') + bytesOf(stream));
    }
    {
        // A project with the copies of both layouts as workspaces, the first one active.
        manager->resetWorkspaces();
        FAttributes tree;
        manager->storeWorkspaces(tree);
        FMemoryStream stream;
        FXmlRootArchive writer(&stream, 1);
        writer.writeTree("ProjectLayouts", &tree);
        seed("workspaces", "project-two-workspaces", std::string(1, '\2') + bytesOf(stream));
    }
    manager->release();
}

} // namespace workspaceseeds
