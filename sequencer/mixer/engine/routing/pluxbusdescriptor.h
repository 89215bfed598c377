// `Plux::BusDescriptor`: the mixer's bus descriptor (`Plux::IBusDescriptor`, see
// sequencer/audio/graph/busses/ibusdescriptor.h): the bus id, one `Pin` per speaker with the device port
// it is connected to, and the descriptors of the child busses. Device busses fill and apply
// descriptors; the I/O configuration builds them from its stored form; the input and output
// channels hand them out and take them on request.
//
// A descriptor is reference counted and made empty (no pins, no children, id 0). It owns its
// pins and children; a pin holds one reference on its connection. A clone copies the id and
// clones every pin (each taking its own reference on the connection) and every child.
//
// Main thread.
#pragma once

#include "sequencer/audio/graph/busses/ibusdescriptor.h"
#include "sequencer/foundation/containers/cmarray.h"

class ASpeakerArrangement;
class ASpeakerProperty;

namespace Plux {

class BusDescriptor : public IBusDescriptor, public CmObject {
public:
    // One speaker of the described bus and the device port it is connected to.
    class Pin : public CmObject {
    public:
        const char8* getClassName() const override { return "Plux::BusDescriptor::Pin"; }
        bool isA(const char8* name) const override { return isTypeOf(name, false); }
        bool isTypeOf(const char8* name, bool checkBases = true) const override;

        explicit Pin(uint64 speaker = 0) : speaker(speaker) {}
        // The speaker and the connection, with a reference of its own.
        Pin(const Pin& other);
        Pin& operator=(const Pin&) = delete;
        // Releases the connection.
        ~Pin() override;

        CmObject* clone() const override { return new Pin(*this); }

        uint64 getSpeaker() const { return speaker; }
        // No reference added.
        FUnknown* getConnection() const { return connection; }
        // Holds a reference on port (null clears), then releases the previous connection.
        void setConnection(FUnknown* port);

    private:
        uint64 speaker;
        FUnknown* connection = nullptr;
    };

    const char8* getClassName() const override { return "Plux::BusDescriptor"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override;

    BusDescriptor();
    // The id, clones of the pins and clones of the children.
    BusDescriptor(const BusDescriptor& other);
    BusDescriptor& operator=(const BusDescriptor&) = delete;
    ~BusDescriptor() override;

    CmObject* clone() const override { return new BusDescriptor(*this); }

    // Both interface ids give the descriptor interface (one reference added); the rest goes to
    // the object.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // --- Plux::IBusDescriptor ---

    tresult setSpeakers(uint64 speakerMask) override;
    int32 getPinCount() override;
    uint64 getPinSpeaker(int32 index) override;
    tresult setPinConnection(int32 index, FUnknown* port) override;
    FUnknown* getPinConnection(int32 index) override;
    tresult clearDescriptor() override;
    int32 getChildCount() override;
    IBusDescriptor* getChild(int32 index) override;

    // --- the engine's own operations ---

    // Takes over the caller's reference on child; null is ignored.
    void addChild(BusDescriptor* child);
    // setSpeakers with the arrangement's speaker mask.
    void setSpeakersFrom(const ASpeakerArrangement& arrangement);
    // The OR of the pins' speaker bits as the arrangement (empty without pins).
    void getArrangement(ASpeakerArrangement& arrangement) const;
    // The first pin whose speaker bit is the speaker's takes port, as setPinConnection does;
    // false when no pin carries that speaker (or the speaker has no bit of its own).
    bool setConnectionForSpeaker(const ASpeakerProperty& speaker, FUnknown* port);

    // The pin at index, or null; no reference added.
    Pin* getPin(int32 index) const;
    // The children as the descriptor owns them (mode 1), for the code that fills and reads
    // descriptors.
    CmArray& getChildList() { return children; }

    // The id of the described bus (or child bus); filled and read directly.
    int32 id = 0;

private:
    void removePinsAndChildren();

    CmArray pins;
    CmArray children;
};

} // namespace Plux
