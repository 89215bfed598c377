// Seeds of the plug-in preset archive harness (pluxpresetarchive_fuzz.cpp), written by the
// archive's own writers: a whole preset with component, controller and MetaInfo chunks, one
// with the component state alone, and a file of program data. The plug-in halves whose state is
// a text are shared with the harness. Included by the seed generator, which passes its writer of
// one seed file.
#pragma once

#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/sdk/component.h"
#include "sequencer/plugins/sdk/editcontroller.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"

#include <string>

namespace pluxpresetarchiveseeds {

inline constexpr TUID kSeedClass = makeTUID(0x7E570200, 0x11112222, 0x33334444, 0x55556666);

// Everything a window delivers, read in small blocks so that reads end inside it.
inline std::string readWindow(IPluxStream* stream) {
    std::string all;
    char block[61];
    for (;;) {
        int32 got = 0;
        const tresult result = stream->read(block, int32(sizeof(block)), &got);
        if (got > 0) all.append(block, size_t(got));
        if (result != kResultOk || got <= 0) return all;
    }
}

inline void writeText(IPluxStream* stream, const std::string& text) {
    int32 written = 0;
    stream->write(text.data(), int32(text.size()), &written);
}

// A component whose state is a text: the getter writes `state`, the setter reads `restored`.
class TextStateComponent : public Plux::Component {
public:
    tresult setState(IPluxStream* stream) override {
        restored = readWindow(stream);
        return kResultOk;
    }
    tresult getState(IPluxStream* stream) override {
        writeText(stream, state);
        return kResultOk;
    }
    std::string state, restored;
};

class TextStateController : public Plux::EditController {
public:
    tresult setComponentState(IPluxStream* stream) override {
        componentRestored = readWindow(stream);
        return kResultOk;
    }
    tresult setState(IPluxStream* stream) override {
        restored = readWindow(stream);
        return kResultOk;
    }
    tresult getState(IPluxStream* stream) override {
        writeText(stream, state);
        return kResultOk;
    }
    std::string state, restored, componentRestored;
};

template <typename Seed> void write(Seed seed) {
    using Archive = Plux::PresetArchive;
    auto bytesOf = [](FMemoryStream& stream) {
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    };
    auto* component = new TextStateComponent;
    auto* controller = new TextStateController;
    component->state = std::string("\x01\0\0\0gain=-6.0;mode=1", 21);
    controller->state = "editor=320x200";
    {
        FMemoryStream stream;
        Archive::savePreset(
            &stream, kSeedClass, component, controller,
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<MetaInfo>\r\n</MetaInfo>\r\n");
        seed("pluxpresetarchive", "full", bytesOf(stream));
    }
    {
        FMemoryStream stream;
        Archive::savePreset(&stream, kSeedClass, component);
        seed("pluxpresetarchive", "component-only", bytesOf(stream));
    }
    {
        FMemoryStream source;
        writeText(&source, "program bytes");
        source.rewind();
        FMemoryStream stream;
        Archive archive(&stream);
        archive.setClassId(kSeedClass);
        archive.storeProgramData(&source, 0x4658504C);
        archive.writeChunkList();
        seed("pluxpresetarchive", "program", bytesOf(stream));
    }
    component->release();
    controller->release();
}

} // namespace pluxpresetarchiveseeds
