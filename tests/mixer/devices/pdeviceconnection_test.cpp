// The device connection record: which records are equal, the kind-8 class id text, the older
// kinds and the spare value carried as they are, and the reference it keeps on its object.
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

PDeviceConnection recordOfKind(uint16 kind, const char8* name, const char8* second, int32 number) {
    PDeviceConnection record;
    record.setKind(kind);
    record.setName(ConstString(name));
    record.setSecondName(ConstString(second));
    record.setNumber(number);
    return record;
}

TEST(DeviceConnectionTest, equalityComparesKindAndBothNamesOnly) {
    struct Case {
        const char* what;
        PDeviceConnection a;
        PDeviceConnection b;
        bool equal;
    };
    const Case cases[] = {
        {"two empty records", PDeviceConnection(), PDeviceConnection(), false},
        {"same device", PDeviceConnection("Mixer"), PDeviceConnection("Mixer"), true},
        {"device names differ in case", PDeviceConnection("Mixer"), PDeviceConnection("mixer"), false},
        {"numbers are not compared", PDeviceConnection("Mixer", 1), PDeviceConnection("Mixer", 7), true},
        {"device and port kinds differ", PDeviceConnection("Card"), PDeviceConnection("Card", "Out 1"),
         false},
        {"same port", PDeviceConnection("Card", "Out 1"), PDeviceConnection("Card", "Out 1"), true},
        {"other port", PDeviceConnection("Card", "Out 1"), PDeviceConnection("Card", "Out 2"), false},
        {"older kind 6 kept as a value", recordOfKind(6, "Bus", "", 3), recordOfKind(6, "Bus", "", 4), true},
        {"older kinds 5 and 7 differ", recordOfKind(5, "Bus", "", 0), recordOfKind(7, "Bus", "", 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equal, c.a == c.b);
        EXPECT_EQ(c.equal, c.b == c.a);
    }
    const PDeviceConnection none;
    EXPECT_FALSE(none == none);
}

TEST(DeviceConnectionTest, classKindHoldsTheIdText) {
    const FUID id(0x7E64890C, 0xFA5C4ECB, 0xB37AD806, 0x65A86C99);
    PDeviceConnection record(id);
    EXPECT_EQ(PDeviceConnection::kDeviceClass, record.getKind());
    EXPECT_EQ("7E64890CFA5C4ECBB37AD80665A86C99", std::string(String(record.getName()).text8()));
    EXPECT_TRUE(record == PDeviceConnection(id));
}

TEST(DeviceConnectionTest, copiesShareTheObjectWithTheirOwnReference) {
    FObject* object = new FObject;
    {
        PDeviceConnection first("Card", "Out 1");
        first.setSpare(12);
        first.setObject(object);
        EXPECT_EQ(2, object->getRefCount());
        PDeviceConnection second(first);
        EXPECT_EQ(3, object->getRefCount());
        EXPECT_EQ(12, second.getSpare());
        PDeviceConnection third;
        third = second;
        EXPECT_EQ(4, object->getRefCount());
        // Assigning a record that holds the same object keeps it alive.
        third = first;
        EXPECT_EQ(4, object->getRefCount());
        PDeviceConnection& self = third;
        third = self;
        EXPECT_EQ(4, object->getRefCount());
        EXPECT_EQ(object, third.getObject());
        third.setObject(object);
        EXPECT_EQ(4, object->getRefCount());
        third.setObject(nullptr);
        EXPECT_EQ(3, object->getRefCount());
    }
    EXPECT_EQ(1, object->getRefCount());
    object->release();
}

} // namespace
