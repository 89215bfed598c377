#include "sequencer/foundation/containers/cmstring.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(CmString, CmObject, 0)

namespace {

template <class C>
int32 splitText(const C* text, CmContainer* out, C separator, bool trim, bool skipEmptyLast) {
    if (!out) return 0;
    out->ownership = CmContainer::kOwning;
    String rest(text);
    auto addPiece = [&](String& piece, bool keepEmpty) {
        if (trim) piece.trim(ConstString::kSpace);
        if (piece.isEmpty() && !keepEmpty) return;
        auto* entry = new CmString(piece);
        if (!out->add(entry)) entry->release();
    };
    for (int32 i = rest.findNext(0, separator); i >= 0; i = rest.findNext(0, separator)) {
        String piece(rest, i);
        addPiece(piece, false);
        rest.remove(0, i + 1);
    }
    addPiece(rest, !skipEmptyLast);
    return out->count();
}

} // namespace

CmString::CmString(const CmString* other) {
    if (other) text = other->text;
}

tresult CmString::queryInterface(const TUID& id, void** obj) {
    if (id == IStringResult::iid) {
        addRef();
        *obj = static_cast<IStringResult*>(this);
        return kResultOk;
    }
    if (id == IString::iid) {
        addRef();
        *obj = static_cast<IString*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

bool CmString::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("CmString")) return CmObject::isEqual(other);
    return text.compare(static_cast<const CmString*>(other)->text) == 0;
}

int32 CmString::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("CmString")) return CmObject::compare(other);
    return text.compare(static_cast<const CmString*>(other)->text);
}

uint32 CmString::hash(uint32 size) const {
    if (size == 0) return 0;
    if (text.isWide()) return hashString(static_cast<const char16*>(text.ptr()), size);
    return hashString(static_cast<const char8*>(text.ptr()), size);
}

bool CmString::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && stream->readStringRecord(text);
}

bool CmString::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && stream->writeStringRecord(text);
}

bool CmString::storeAttributes(FAttributes& attributes) {
    return attributes.setString("s", text, false);
}

bool CmString::restoreAttributes(FAttributes& attributes) {
    return attributes.getString("s", text);
}

int32 CmString::split(const char8* text, CmContainer* out, char8 separator, bool trim, bool skipEmptyLast) {
    return splitText(text, out, separator, trim, skipEmptyLast);
}

int32 CmString::split(const char16* text, CmContainer* out, char16 separator, bool trim, bool skipEmptyLast) {
    return splitText(text, out, separator, trim, skipEmptyLast);
}
