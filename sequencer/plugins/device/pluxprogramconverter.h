// `PluxLegacyProgramConverter`: the programs of a plug-in of the older generation, hosted through a
// wrapper, as a source of preset files. It enumerates either the wrapped plug-in's own program
// list (the list "FXPL", mode 0) or the presets the host kept for the plug-in in its preset pool
// under the plug-in's name (mode 1), with their names and data. The file menu asks it what it can
// offer, and the controller device's conversion (`PluxCtrlInternalEffect::convertPrograms`) turns
// each program into a preset file.
//
// Made on the stack for one use; it does not own its controller device. The XML preset source is
// made on first use and released with the converter. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/presets/upresetlistvalue.h"

class IPluxStream;
class PluxCtrlInternalEffect;
class String;

class PluxLegacyProgramConverter : public CmObject {
public:
    CMOBJECT_CLASS(PluxLegacyProgramConverter, CmObject)

    // The preset pool's kind of the host's XML presets.
    static constexpr int32 kXmlPresetKind = 2;
    // The most characters of a program name.
    static constexpr int32 kMaxNameLength = 128;
    enum Mode : int32 { kProgramList = 0, kXmlPresets = 1 };

    explicit PluxLegacyProgramConverter(PluxCtrlInternalEffect* controller = nullptr,
                                        int32 mode = kProgramList);
    // Every member; the XML preset source is made anew on first use.
    PluxLegacyProgramConverter(const PluxLegacyProgramConverter& other);
    PluxLegacyProgramConverter& operator=(const PluxLegacyProgramConverter&) = delete;
    ~PluxLegacyProgramConverter() override;
    CmObject* clone() const override { return new PluxLegacyProgramConverter(*this); }

    void setMode(int32 value) { mode = value; }
    int32 getMode() const { return mode; }
    PluxCtrlInternalEffect* getController() const { return controller; }

    // Mode 1: the XML count; otherwise the program count.
    int32 count();
    // The program count of the edit controller's first program list "FXPL"; 0 without one.
    int32 countPrograms();
    // The entries of the XML preset source (made on first use); 0 without a controller, a
    // processor or the process-wide preset pool.
    int32 countXmlPresets();
    // The name of program (mode 0) or XML preset (mode 1) index, at most kMaxNameLength
    // characters; false when it cannot be read.
    bool getProgramName(int32 index, String& out);
    // Writes the data of program index into the stream: mode 0 the processor's program data of
    // "FXPL", mode 1 what the XML preset source delivers for the entry. False without a processor
    // (mode 0) or without a source (mode 1).
    bool getProgramData(int32 index, IPluxStream* stream);
    // The XML preset source hands in an entry's data: with an output stream set and a memory
    // stream given, the output is rewound and takes the data's bytes; false otherwise.
    bool receiveData(CmObject* data);

    UPresetListValue* getXmlSource() const { return xmlSource; }

private:
    // The data target of the XML preset source.
    class DataReceiver : public IPresetDataProvider {
    public:
        explicit DataReceiver(PluxLegacyProgramConverter* owner) : owner(owner) {}
        CmObject* getPresetData(FObject*) override { return nullptr; }
        bool setPresetData(FObject*, CmObject* object) override { return owner->receiveData(object); }

    private:
        PluxLegacyProgramConverter* owner;
    };

    DataReceiver dataReceiver{this};
    PluxCtrlInternalEffect* controller = nullptr;
    int32 mode = kProgramList;
    UPresetListValue* xmlSource = nullptr;
    IPluxStream* outputStream = nullptr;
};
