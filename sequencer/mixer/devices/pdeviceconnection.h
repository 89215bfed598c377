// `PDeviceConnection`, the value record that names what a track, mixer channel or engine bus is
// connected to (a device, a device and a number, a port of a device, a device class, or nothing)
// together with the object it currently resolves to.
//
// A plain value, copied freely; it holds one reference on the resolved object. The older kinds
// 5, 6 and 7 of stored tracks are kept as plain values; `spare` is an extra int32 that tracks keep
// with the record (the mixer index while no channel is connected). Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"

class FObject;
class FUID;

class PDeviceConnection {
public:
    enum Kind : uint16 {
        kDevice = 0,       // a device by name
        kDeviceNumber = 1, // a device by name and number
        kNone = 2,         // no connection
        kPort = 3,         // a port of a device
        kOlderKind5 = 5,   // older stored kinds, carried as they are
        kOlderKind6 = 6,
        kOlderKind7 = 7,
        kDeviceClass = 8, // a device class, the name holding the class id's text
    };

    // Kind 2.
    PDeviceConnection();
    // Kind 0.
    explicit PDeviceConnection(const char8* name);
    // Kind 1.
    PDeviceConnection(const char8* name, int32 number);
    // Kind 3.
    PDeviceConnection(const char8* deviceName, const char8* portName);
    // Kind 8: the name is the id as 32 hexadecimal digits.
    explicit PDeviceConnection(const FUID& classId);
    PDeviceConnection(const PDeviceConnection& other);
    PDeviceConnection& operator=(const PDeviceConnection& other);
    ~PDeviceConnection();

    // False when the kinds differ or either is kind 2; else both names compare case-sensitively.
    // Number, spare and object are not compared.
    bool operator==(const PDeviceConnection& other) const;
    bool operator!=(const PDeviceConnection& other) const { return !(*this == other); }

    uint16 getKind() const { return kind; }
    // For stored records whose kind is read as a plain value (tracks store it as int16).
    void setKind(uint16 value) { kind = value; }
    const String& getName() const { return name; }
    void setName(const ConstString& text) { name = text; }
    const String& getSecondName() const { return secondName; }
    void setSecondName(const ConstString& text) { secondName = text; }
    int32 getNumber() const { return number; }
    void setNumber(int32 value) { number = value; }
    int32 getSpare() const { return spare; }
    void setSpare(int32 value) { spare = value; }

    FObject* getObject() const { return object; }
    // Releases the previous object and keeps the new one with a reference; null allowed.
    void setObject(FObject* newObject);

private:
    uint16 kind = kNone;
    String name;
    String secondName;
    int32 number = 0;
    // The mixer index while no channel is connected.
    int32 spare = 0;
    FObject* object = nullptr;
};
