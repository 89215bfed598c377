// A port of any type and subtype for the port registry tests ("midi" "virtual", "audio"
// "merged", ...), keeping several connections, and a device that makes them.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/ports/pport.h"

#include <string>

class TypedPort : public PPort {
public:
    FOBJECT_TYPE(TypedPort, PPort)

    TypedPort(PDevice* owner, const char8* name, bool isInput, const char8* type, const char8* subtype)
        : PPort(owner, name), type(type ? type : ""), subtype(subtype ? subtype : "") {
        setFlag(kPortMulti, true);
        setFlag(kPortInput, isInput);
    }
    TypedPort(const TypedPort& other) = default;

    CmObject* clone() const override { return new TypedPort(*this); }
    const char8* getPortType() override { return type.empty() ? nullptr : type.c_str(); }
    const char8* getPortSubtype() override { return subtype.empty() ? nullptr : subtype.c_str(); }

private:
    std::string type;
    std::string subtype;
};

// A device whose ports are added one at a time.
class TypedPortDevice : public PDevice {
public:
    FOBJECT_TYPE(TypedPortDevice, PDevice)

    explicit TypedPortDevice(const char8* name) : PDevice(name, nullptr) {}
    CmObject* clone() const override { return new TypedPortDevice(*this); }

    TypedPort* input(const char8* name, const char8* type, const char8* subtype = nullptr,
                     bool registerIt = true) {
        auto* port = new TypedPort(this, name, true, type, subtype);
        addInput(port, registerIt);
        return port;
    }
    TypedPort* output(const char8* name, const char8* type, const char8* subtype = nullptr,
                      bool registerIt = true) {
        auto* port = new TypedPort(this, name, false, type, subtype);
        addOutput(port, registerIt);
        return port;
    }
};
