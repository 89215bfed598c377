// `PAliasPort`, the placeholder that keeps the connections of a port that is not present (another
// audio interface, an unplugged MIDI device) until a real port that fits takes them over.
//
// Made only by the port registry, from a descriptor it retains for its whole life. It has no
// owner, keeps several connections, is shown as "Missing: ..." and asks the registry to check it
// once its last connection is gone. Main thread only.
#pragma once

#include "sequencer/mixer/ports/iportrole.h"
#include "sequencer/mixer/ports/pport.h"

class PPortDescriptor;

class PAliasPort : public PPort, public IPortRole {
public:
    FOBJECT_TYPE(PAliasPort, PPort)

    // Retains the descriptor; a source port for an "I" ID, an input port otherwise.
    explicit PAliasPort(PPortDescriptor* descriptor);
    PAliasPort(const PAliasPort& other);
    PAliasPort& operator=(const PAliasPort&) = delete;
    ~PAliasPort() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new PAliasPort(*this); }

    const char8* getPortType() override;
    const char8* getPortSubtype() override;
    bool getPortID(String& out) override;
    bool getDeviceName(String& out) override;
    const String& getSystemName() override;
    void getDisplayName(String& out) override;
    bool removeConnection(PPort* other) override;

    // The answers of a port without a channel; the role name is the recorded one.
    float* getBuffer() override { return nullptr; }
    uint32 getLatency() override { return 0; }
    void setSpeakerType(int32) override {}
    int32 getSpeakerType() override { return 0; }
    const char8* getRoleName() override;

    // The subtype of the port this one stands for.
    const char8* getRecordedSubtype() const;
    PPortDescriptor* getDescriptor() const { return descriptor; }

private:
    PPortDescriptor* descriptor;
};
