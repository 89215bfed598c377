#include "sequencer/plugins/host/pluxmessage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/model/media/imediaattributes.h"

#include <cstring>

CMOBJECT_REGISTER(PluxAttributeList, CmObject, 0)
CMOBJECT_REGISTER(PluxMessage, CmObject, 0)
CMOBJECT_REGISTER(PluxStream, CmObject, 0)

namespace {

template <typename Interface, typename Self> tresult answer(Self* self, void** obj) {
    self->addRef();
    *obj = static_cast<Interface*>(self);
    return kResultOk;
}

} // namespace

void copyToString128(const char16* text, Plux::String128 out) {
    int32 n = 0;
    if (text)
        for (; n < Plux::kString128Units - 1 && text[n]; n++) out[n] = text[n];
    out[n] = 0;
}

// -- PluxAttributeList ------------------------------------------------------------------------------

PluxAttributeList::PluxAttributeList() : values(new FAttributes) {}

PluxAttributeList::PluxAttributeList(const PluxAttributeList& other)
    : CmObject(other), IPluxAttributeList(), values(static_cast<FAttributes*>(other.values->clone())) {}

PluxAttributeList::~PluxAttributeList() {
    values->release();
}

tresult PluxAttributeList::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxAttributeList::iid) return answer<IPluxAttributeList>(this, obj);
    return CmObject::queryInterface(iid, obj);
}

tresult PluxAttributeList::setInt(const char8* id, int64 value) {
    return id && values->setInt(id, value) ? kResultOk : kResultFalse;
}

tresult PluxAttributeList::getInt(const char8* id, int64* value) {
    if (!id || !value) return kInvalidArgument;
    FTaggedValue stored;
    tresult found = values->get(id, stored);
    *value = found == kResultOk && stored.getKind() == FTaggedValue::kInteger ? stored.value.intValue : 0;
    return found;
}

tresult PluxAttributeList::setFloat(const char8* id, double value) {
    return id && values->setFloat(id, value) ? kResultOk : kResultFalse;
}

tresult PluxAttributeList::getFloat(const char8* id, double* value) {
    if (!id || !value) return kInvalidArgument;
    FTaggedValue stored;
    tresult found = values->get(id, stored);
    *value = found == kResultOk && stored.getKind() == FTaggedValue::kFloat ? stored.value.floatValue : 0.0;
    return found;
}

tresult PluxAttributeList::setString(const char8* id, const char16* text) {
    return id && values->setString(id, text ? text : u"") ? kResultOk : kResultFalse;
}

tresult PluxAttributeList::getString(const char8* id, char16* buffer, uint32 sizeInBytes) {
    if (!buffer || sizeInBytes < sizeof(char16)) return kResultFalse;
    String text;
    FTaggedValue stored;
    if (id && values->get(id, stored) == kResultOk) {
        if (stored.getKind() == FTaggedValue::kString16)
            text.assign(stored.value.string16);
        else if (stored.getKind() == FTaggedValue::kString8)
            text.assign(stored.value.string8);
    }
    text.toWideString();
    const uint32 room = sizeInBytes / 2 - 1;
    uint32 n = 0;
    const char16* units = text.text16();
    for (; n < room && units && units[n]; n++) buffer[n] = units[n];
    buffer[n] = 0;
    return kResultOk;
}

tresult PluxAttributeList::setBinary(const char8* id, const void* data, uint32 size) {
    return id && values->setBinary(id, data, size, true) ? kResultOk : kResultFalse;
}

tresult PluxAttributeList::getBinary(const char8* id, const void** data, uint32* size) {
    if (!id || !data || !size) return kInvalidArgument;
    *data = values->getBinaryData(id);
    *size = *data ? values->getBinarySize(id) : 0;
    return *data && *size ? kResultOk : kResultFalse;
}

void PluxAttributeList::copyFrom(IMediaAttributes& attributes) {
    int32 count = attributes.countAttributes();
    for (int32 i = 0; i < count; i++) {
        int32 flags = 0;
        FTaggedValue value;
        const char8* id = attributes.getAttributeAt(i, flags, &value);
        if (!id || !id[0] || (flags & IMediaAttributes::kDeleted) ||
            value.getKind() == FTaggedValue::kObject || value.getKind() == FTaggedValue::kEmpty)
            continue;
        values->set(id, value);
    }
}

// -- PluxMessage -----------------------------------------------------------------------------------

PluxMessage::PluxMessage(const char8* id) : attributes(new PluxAttributeList) {
    if (id && id[0]) setMessageID(id);
}

PluxMessage::PluxMessage(const PluxMessage& other)
    : CmObject(other), IPluxMessage(),
      attributes(static_cast<PluxAttributeList*>(other.attributes->clone())) {}

PluxMessage::~PluxMessage() {
    attributes->release();
}

tresult PluxMessage::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxMessage::iid) return answer<IPluxMessage>(this, obj);
    return CmObject::queryInterface(iid, obj);
}

const char8* PluxMessage::getMessageID() {
    return attributes->getValues().getString8(kMessageIdKey);
}

void PluxMessage::setMessageID(const char8* id) {
    if (!id)
        attributes->getValues().remove(kMessageIdKey);
    else
        attributes->getValues().setString8(kMessageIdKey, id);
}

IPluxAttributeList* PluxMessage::getAttributes() {
    return attributes;
}

namespace {

// The class registry makes messages by the message interface's id (the class has no name).
FUnknown* newMessage() {
    return static_cast<IPluxMessage*>(new PluxMessage);
}

MetaClass messageById(nullptr, &newMessage, &IPluxMessage::iid, &CmObject::metaClass);

} // namespace

// -- PluxStream ------------------------------------------------------------------------------------

PluxStream::PluxStream(IPluxStream* source, FNPath* file, IPluxAttributeList* list)
    : stream(source), path(file), attributes(list) {
    if (stream) stream->addRef();
    if (path) path->addRef();
    if (attributes) attributes->addRef();
    if (path && attributes) {
        String full;
        path->getFullPath(full);
        full.toWideString();
        attributes->setString(kFilePathKey, full.text16());
    }
}

PluxStream::PluxStream(const PluxStream& other)
    : CmObject(other), IPluxStream(), IPluxStreamAttributes(), stream(other.stream), path(other.path),
      attributes(other.attributes) {
    if (stream) stream->addRef();
    if (path) path->addRef();
    if (attributes) attributes->addRef();
}

PluxStream::~PluxStream() {
    if (stream) stream->release();
    if (path) path->release();
    if (attributes) attributes->release();
}

tresult PluxStream::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxStream::iid) return answer<IPluxStream>(this, obj);
    if (iid == IPluxStreamAttributes::iid) return answer<IPluxStreamAttributes>(this, obj);
    return CmObject::queryInterface(iid, obj);
}

tresult PluxStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    return stream ? stream->read(buffer, numBytes, numBytesRead) : kResultFalse;
}

tresult PluxStream::write(const void* buffer, int32 numBytes, int32* numBytesWritten) {
    return stream ? stream->write(buffer, numBytes, numBytesWritten) : kResultFalse;
}

tresult PluxStream::seek(int64 position, int32 mode, int64* result) {
    return stream ? stream->seek(position, mode, result) : kResultFalse;
}

tresult PluxStream::tell(int64* position) {
    return stream ? stream->tell(position) : kResultFalse;
}

tresult PluxStream::getFileName(Plux::String128 name) {
    if (!name) return kInvalidArgument;
    String text;
    if (!path || !path->getNameWithoutExtension(text, false)) return kResultFalse;
    text.toWideString();
    copyToString128(text.text16(), name);
    return kResultOk;
}

// -- PluxHostApplication -----------------------------------------------------------------------------

PluxHostApplication& PluxHostApplication::instance() {
    static PluxHostApplication application;
    return application;
}

tresult PluxHostApplication::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxHostApplication::iid) {
        *obj = static_cast<IPluxHostApplication*>(this);
        return kResultOk;
    }
    if (iid == IPluxHostLevel::iid) {
        *obj = static_cast<IPluxHostLevel*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PluxHostApplication::getName(Plux::String128 name) {
    if (!name) return kInvalidArgument;
    IApplicationServices* services = getApplicationServices();
    const char16* product =
        services ? services->getProductText(IApplicationServices::kProductNameText) : nullptr;
    copyToString128(product ? product : u"", name);
    return kResultOk;
}

tresult PluxHostApplication::createInstance(const TUID& classId, const TUID& iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (!(classId == IPluxMessage::iid)) return kResultFalse;
    auto* message = new PluxMessage;
    tresult result = message->queryInterface(iid, object);
    message->release();
    return result;
}

namespace {

bool addHostApplication() {
    FHostContext::instance().addProvider(PluxHostApplication::instance().asUnknown());
    return true;
}

const OneTimeProcedure hostContextProcedure(true, &addHostApplication, PluxHostApplication::kProcedureName,
                                            0);

} // namespace
