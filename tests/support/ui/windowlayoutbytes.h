// The stored forms of window layouts, as bytes: what the layout writers write (the binary form,
// the attribute form as an XML document, the flat record of earlier project files through
// `UWindowLayouts`), a legacy layout list around binary layouts, and the older binary versions 0
// to 4 that no writer of this program writes any more but old project files carry. The fuzz
// harness's inputs are one of these after a byte naming the form. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/window/application/uwindowlayout.h"

#include <string>
#include <vector>

namespace windowlayoutbytes {

// The first byte of a fuzz input.
enum class Form : uint8 { kBinary = 0, kLegacyList = 1, kFlat = 2, kXml = 3 };
constexpr int32 kFormCount = 4;
// The root element of the XML document of one layout.
constexpr const char8* kXmlRoot = "WindowLayout";

inline std::string bytesOf(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

inline std::string tagged(Form form, const std::string& bytes) {
    return std::string(1, static_cast<char>(form)) + bytes;
}

// A window state with "Position" and "Size", and "Minimized" when asked.
inline UWindowState* windowState(const char8* factoryID, int32 x, int32 y, int32 width, int32 height,
                                 bool minimized = false) {
    auto* tree = new FAttributes;
    tree->setObject("Position", new UPoint(x, y), true);
    tree->setObject("Size", new UPoint(width, height), true);
    if (minimized) tree->setInt("Minimized", 1);
    return new UWindowState(factoryID, tree);
}

// Two tool windows captured on a 2560 x 1440 screen, the second one in front.
inline void fillTwoToolWindows(UWindowLayout& layout) {
    layout.setName(String(u"Two Tools"));
    layout.addState(windowState("ToolWindow", 400, 200, 300, 200));
    layout.addState(windowState("ToolWindow", 1600, 800, 300, 200));
    layout.addZOrder(1);
    layout.addZOrder(0);
    layout.setFlag(UWindowLayout::kCaptured, true);
    layout.setScreenSize(2560, 1440);
}

// The object's own binary record (what `save` writes).
inline std::string binary(CmObject& object) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        object.save(writer);
    }
    return bytesOf(stream);
}

// The layout's attribute form as an XML document.
inline std::string xml(UWindowLayout& layout) {
    FAttributes tree;
    layout.storeAttributes(tree);
    FMemoryStream stream;
    FXmlRootArchive writer(&stream, 1);
    writer.writeTree(kXmlRoot, &tree);
    return bytesOf(stream);
}

// The binary form of an older version (0 to 4) with the layout's name, states, z-order and
// flags as that version has them. Below version 4 every state is its factory ID and a legacy
// block (blockBytes bytes, or the length written when given and different).
inline std::string olderBinary(int32 version, UWindowLayout& layout, int32 blockBytes = 16,
                               int32 writtenLength = -1) {
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    stream.writeInt32(version);
    if (version == 3) stream.writeInt16(7); // the data-format word
    stream.writeStringRecord(layout.getName());
    stream.writeInt32(layout.countStates());
    for (int32 i = 0; i < layout.countStates(); ++i) {
        UWindowState* state = layout.getState(i);
        if (version >= 4) {
            FAttributes tree;
            state->storeAttributes(tree);
            tree.save(writer);
            continue;
        }
        stream.writeStringRecord(state->getFactoryID().c_str());
        stream.writeInt32(writtenLength >= 0 ? writtenLength : blockBytes);
        const std::string block(static_cast<size_t>(blockBytes), '\x5a');
        stream.writeRaw(block.data(), blockBytes);
    }
    if (version >= 1) {
        stream.writeInt32(static_cast<int32>(layout.getZOrder().size()));
        for (int32 entry : layout.getZOrder()) stream.writeInt32(entry);
    }
    if (version >= 2) stream.writeInt16(layout.getFlags());
    return bytesOf(stream);
}

// A legacy layout list: marker 0, the count, the layouts' bytes, the selecting index.
inline std::string legacyList(const std::vector<std::string>& layouts, int32 index) {
    FMemoryStream stream;
    stream.writeInt32(0);
    stream.writeInt32(static_cast<int32>(layouts.size()));
    for (const std::string& layout : layouts)
        stream.writeRaw(layout.data(), static_cast<int64>(layout.size()));
    stream.writeInt32(index);
    return bytesOf(stream);
}

} // namespace windowlayoutbytes
