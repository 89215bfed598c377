/*
 * Keeps a message as an id plus a lazily made attribute list, and registers it with the class
 * factory. Typed setters pass the address of the list pointer to the attribute helpers, so the
 * first set can create the list; the value getters look the name up through cell and read what
 * they find. Components reach the same state through the embedded MessageData, which forwards to
 * its owner and turns bool answers into result codes. Saving and loading both handle the id first
 * and the attributes second.
 */
#include "sequencer/foundation/messages/fmessage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/attributelistarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>
#include <new>

CMOBJECT_REGISTER(FMessage, CmObject, 0)

namespace {

// Components make messages through the class factory by either interface id.
FUnknown* newMessageData() {
    // Hands out the embedded interface part; its addRef and release forward to the message, so
    // holding the part keeps the whole message alive.
    auto* message = new (std::nothrow) FMessage;
    return message ? message->getMessageData() : nullptr;
}

MetaClass messageById(nullptr, &newMessageData, &IMessageData::iid, &FMessage::metaClass);
MetaClass messageByAlternativeId(nullptr, &newMessageData, &IMessageData::kAlternativeIid,
                                 &FMessage::metaClass);

tresult resultOf(bool done) {
    return done ? kResultOk : kResultFalse;
}

} // namespace

FMessage::FMessage() : data(this) {}

FMessage::FMessage(const char8* id) : data(this), id(id ? id : "") {}

// The part is bound to this message and not copied from the other, because a copied part would
// still forward to the source.
FMessage::FMessage(const FMessage& other) : CmObject(other), data(this), id(other.id) {
    copyAttributeList(&attributes, other.attributes);
}

FMessage::~FMessage() {
    if (attributes) attributes->release();
}

tresult FMessage::queryInterface(const TUID& iid, void** obj) {
    if (iid == IMessageData::iid || iid == IMessageData::kAlternativeIid) {
        // The reference is counted on the message, since the part has no count of its own; the
        // caller must release it.
        addRef();
        *obj = static_cast<IMessageData*>(&data);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

FMessage* FMessage::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    // The interface part answers the object id through its message.
    return object && object->isTypeOf("FMessage") ? static_cast<FMessage*>(object) : nullptr;
}

bool FMessage::isMessage(const char8* other) const {
    // A null argument matches nothing, not even a message with an empty id.
    return other && strcmp(id.text8(), other) == 0;
}

FStringIDAttribute* FMessage::cell(const char8* name) const {
    return name ? findAttributeValue(attributes, name) : nullptr;
}

bool FMessage::setInt(const char8* name, int64 value) {
    return setAttributeValueInt(&attributes, name, value);
}

int64 FMessage::getInt(const char8* name) const {
    FStringIDAttribute* found = cell(name);
    return found ? found->getInt() : 0;
}

bool FMessage::setFloat(const char8* name, double value) {
    return setAttributeValueFloat(&attributes, name, value);
}

double FMessage::getFloat(const char8* name) const {
    FStringIDAttribute* found = cell(name);
    return found ? found->getFloat() : 0;
}

bool FMessage::setString(const char8* name, const char16* text) {
    // Null removes the attribute, and the result then tells how the removal went.
    if (!text) return removeAttribute(name);
    return setAttributeValueString(&attributes, name, text, false);
}

bool FMessage::setString(const char8* name, const ConstString& text) {
    return setAttributeValueText(&attributes, name, text);
}

const char16* FMessage::getString(const char8* name) const {
    FStringIDAttribute* found = cell(name);
    // The type check makes a number answer null here, while getInt has no such check and leaves
    // conversion to the value.
    return found && found->isString() ? found->getString16() : nullptr;
}

bool FMessage::setString8(const char8* name, const char8* text) {
    if (!text) return removeAttribute(name);
    return setAttributeValueString8(&attributes, name, text, false);
}

const char8* FMessage::getString8(const char8* name) const {
    FStringIDAttribute* found = cell(name);
    return found && found->isString() ? found->getString8() : nullptr;
}

void* FMessage::getPointer(const char8* name) const {
    FStringIDAttribute* found = cell(name);
    return found ? found->getPointer() : nullptr;
}

bool FMessage::setObject(const char8* name, CmObject* object, int32 ownership) {
    // Removal still answers false, so false does not mean that nothing changed;
    // MessageData::setObject tests for null itself to answer kResultOk.
    if (!object) {
        removeAttribute(name);
        return false;
    }
    // Values other than 1 and 2 fall back to 0: passing 3 stores a bare pointer, which the caller
    // must keep alive.
    return setAttributeValueObject(&attributes, name, object,
                                   ownership == 1 || ownership == 2 ? ownership : 0);
}

bool FMessage::setUnknown(const char8* name, FUnknown* object) {
    if (!object) {
        removeAttribute(name);
        return false;
    }
    // A CmObject is stored as an object so that getObject finds it directly; both paths use
    // ownership 2, so the caller keeps its own reference.
    if (CmObject* cmObject = castToCmObject(object)) return setObject(name, cmObject, 2);
    return setAttributeValueUnknown(&attributes, name, object, 2);
}

CmObject* FMessage::getObject(const char8* name) const {
    FStringIDAttribute* found = cell(name);
    if (!found) return nullptr;
    if (CmObject* object = found->getObject()) return object;
    if (FUnknown* unknown = found->getInterface()) return castToCmObject(unknown);
    return nullptr;
}

FUnknown* FMessage::getUnknown(const char8* name) const {
    FStringIDAttribute* found = cell(name);
    if (!found) return nullptr;
    if (CmObject* object = found->getObject()) return static_cast<FObject*>(object);
    return found->getInterface();
}

bool FMessage::removeAttribute(const char8* name) {
    return name && removeAttributeValue(attributes, name);
}

bool FMessage::hasAttribute(const char8* name) const {
    return cell(name) != nullptr;
}

bool FMessage::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeStringRecord(id.text8())) {
        archive.setError(CmArchive::kStreamError, "FMessage");
        return false;
    }
    return saveAttributeListToArchive(attributes, archive);
}

bool FMessage::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    // Reading into a local text leaves the current id untouched on failure. Once assigned, the new
    // id stays even if the attribute list then fails to load.
    String text;
    if (!stream || !stream->readStringRecord(text)) {
        archive.setError(CmArchive::kStreamError, "FMessage");
        return false;
    }
    id.assign(text.text8());
    return loadAttributeListFromArchive(&attributes, archive);
}

tresult FMessage::MessageData::setMessageID(const char8* newId) {
    owner->setID(newId);
    return kResultOk;
}

tresult FMessage::MessageData::setInt(const char8* name, int64 value) {
    return resultOf(owner->setInt(name, value));
}

tresult FMessage::MessageData::getInt(const char8* name, int64* out) {
    // Looks up the cell itself because owner->getInt answers 0 both for a missing attribute and
    // for a stored 0. A stored 0 gives 0 with kResultOk, a missing one 0 with kResultFalse. A null
    // out turns the call into an existence test.
    FStringIDAttribute* found = owner->cell(name);
    if (out) *out = found ? found->getInt() : 0;
    return resultOf(found != nullptr);
}

tresult FMessage::MessageData::setFloat(const char8* name, double value) {
    return resultOf(owner->setFloat(name, value));
}

tresult FMessage::MessageData::getFloat(const char8* name, double* out) {
    FStringIDAttribute* found = owner->cell(name);
    if (out) *out = found ? found->getFloat() : 0;
    return resultOf(found != nullptr);
}

tresult FMessage::MessageData::setString8(const char8* name, const char8* text) {
    return resultOf(owner->setString8(name, text));
}

tresult FMessage::MessageData::setObject(const char8* name, FUnknown* object) {
    // Clearing answers success whether or not the attribute existed.
    if (!object) {
        owner->removeAttribute(name);
        return kResultOk;
    }
    return resultOf(owner->setUnknown(name, object));
}

tresult FMessage::MessageData::setString16(const char8* name, const char16* text) {
    return resultOf(owner->setString(name, text));
}
