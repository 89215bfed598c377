#include "sequencer/mixer/devices/pdeviceconnection.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"

PDeviceConnection::PDeviceConnection() = default;

PDeviceConnection::PDeviceConnection(const char8* deviceName) : kind(kDevice), name(deviceName) {}

PDeviceConnection::PDeviceConnection(const char8* deviceName, int32 number)
    : kind(kDeviceNumber), name(deviceName), number(number) {}

PDeviceConnection::PDeviceConnection(const char8* deviceName, const char8* portName)
    : kind(kPort), name(deviceName), secondName(portName) {}

PDeviceConnection::PDeviceConnection(const FUID& classId) : kind(kDeviceClass) {
    char8 text[33] = {};
    classId.toString(text);
    name.assign(text);
}

PDeviceConnection::PDeviceConnection(const PDeviceConnection& other)
    : kind(other.kind), name(other.name), secondName(other.secondName), number(other.number),
      spare(other.spare), object(other.object) {
    if (object) object->addRef();
}

PDeviceConnection& PDeviceConnection::operator=(const PDeviceConnection& other) {
    if (this == &other) return *this;
    kind = other.kind;
    name = other.name;
    secondName = other.secondName;
    number = other.number;
    spare = other.spare;
    // The new object is retained before the old one goes, in case they are the same.
    setObject(other.object);
    return *this;
}

PDeviceConnection::~PDeviceConnection() {
    if (object) object->release();
}

bool PDeviceConnection::operator==(const PDeviceConnection& other) const {
    if (kind != other.kind || kind == kNone) return false;
    return name.compare(other.name, ConstString::kCaseSensitive) == 0 &&
           secondName.compare(other.secondName, ConstString::kCaseSensitive) == 0;
}

void PDeviceConnection::setObject(FObject* newObject) {
    if (newObject) newObject->addRef();
    if (object) object->release();
    object = newObject;
}
