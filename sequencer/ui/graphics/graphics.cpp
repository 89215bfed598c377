#include "sequencer/ui/graphics/graphics.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/ui/graphics/interimbackend.h"
#include "sequencer/ui/window/uwindow.h"
#include "sequencer/win/window/uscreen.h"

namespace Graphics {
namespace {

// Main thread only, like every drawing call.
IFactory* processFactory = nullptr;

constexpr const char8* kPermanentDevice = "permanentDD";

// {8F42CCBF-88AC-43E5-A075-D3786D8ED9F9}
constexpr TUID kFactoryClassId = makeTUID(0x8F42CCBF, 0x88AC43E5, 0xA075D378, 0x6D8ED9F9);

// The process factory as a class of the registry, known by its id only: each creation hands out
// the process factory with one reference for the caller.
FUnknown* createProcessFactory() {
    IFactory* factory = getFactory(true);
    if (factory) factory->addRef();
    return factory;
}

const MetaClass factoryClass("", &createProcessFactory, &kFactoryClassId, nullptr);

} // namespace

IFactory* createFactory(const ConstString& name) {
    const char16* text = name.text16();
    if (!text) return nullptr;
    const String asked(text);
    if (asked == String(u"default") || asked == String(u"interim")) return createInterimFactory();
    return nullptr;
}

IFactory* getFactory(bool create) {
    if (!processFactory && create) processFactory = createFactory(ConstString(u"default"));
    return processFactory;
}

void setFactory(IFactory* factory) {
    if (factory == processFactory) return;
    if (factory) factory->addRef();
    IFactory* old = processFactory;
    processFactory = factory;
    if (old) old->release();
}

IWindowDrawDevice* getPermanentDevice(UWindow* window, bool create) {
    if (!window) return nullptr;
    CmOrderedArray** attributes = window->getAttributeList();
    if (FStringIDAttribute* cell = findAttributeValue(*attributes, kPermanentDevice)) {
        if (CmObject* kept = cell->getObject()) {
            IWindowDrawDevice* device = nullptr;
            if (kept->queryInterface(IWindowDrawDevice::iid, reinterpret_cast<void**>(&device)) ==
                kResultOk) {
                // The attribute keeps the reference.
                device->release();
                return device;
            }
        }
    }
    if (!create) return nullptr;
    void* handle = UScreen::nativeHandleOf(window);
    IFactory* factory = getFactory(true);
    if (!handle || !factory) return nullptr;
    IDeviceFactory* devices = nullptr;
    if (factory->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices)) != kResultOk)
        return nullptr;
    IDrawDevice* made = devices->createPermanentWindowDevice(static_cast<HWND>(handle), nullptr);
    devices->release();
    if (!made) return nullptr;
    IWindowDrawDevice* device = nullptr;
    made->queryInterface(IWindowDrawDevice::iid, reinterpret_cast<void**>(&device));
    made->release();
    if (!device) return nullptr;
    CmObject* object = castToCmObject(device);
    if (!object || !setAttributeValueObject(attributes, kPermanentDevice, object, 1)) {
        device->release();
        return nullptr;
    }
    return device;
}

void dropPermanentDevice(UWindow* window) {
    if (!window) return;
    removeAttributeValue(*window->getAttributeList(), kPermanentDevice);
}

} // namespace Graphics
