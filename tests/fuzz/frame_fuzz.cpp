// Message frames of the network messenger (`parseNetFrame`), as any peer may send them: the
// receiver name, the reserved value and the message archive. Each input is tried as it came (it
// must be refused, having no valid tag) and as a frame body that carries a valid trailer, so that
// the frame header and the archive reader behind the authentication are reached. A message taken
// holds objects of the class `CmString` only, and is written and read back again.
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/net/nmessage.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/messengerfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NMessageAuth& auth = fuzz::messengerAuth();
    const int64 now = NMessageAuth::now();
    std::string name;
    FMessage* message = nullptr;
    const char8* reason = nullptr;
    if (parseNetFrame(data, size, auth, now, name, message, reason))
        fuzz::fail("a frame without a valid tag was taken");
    if (message) fuzz::fail("a refused frame left a message");

    std::vector<uint8> signedData(data,
                                  data + std::min<size_t>(size, kNetMaxFrame - NMessageAuth::kTrailerSize));
    if (!auth.appendTrailer(signedData, NMessageAuth::kFrame, now)) fuzz::fail("no trailer made");
    if (!parseNetFrame(signedData.data(), signedData.size(), auth, now, name, message, reason)) {
        if (message) fuzz::fail("a refused frame left a message");
        return 0;
    }
    if (!message) fuzz::fail("a taken frame gave no message");
    if (name.size() >= static_cast<size_t>(kNetMaxReceiverName)) fuzz::fail("receiver name too long");
    if (CmOrderedArray* list = message->getAttributeList()) {
        for (int32 i = 0; i < list->count(); i++) {
            auto* cell = static_cast<FStringIDAttribute*>(list->at(i));
            if (!cell) continue;
            CmObject* object = cell->isObject() ? cell->getObject() : nullptr;
            if (object && !object->isTypeOf("CmString", true))
                fuzz::fail("an object of another class was made");
        }
    }
    std::vector<uint8> rebuilt;
    if (buildNetFrame(name.c_str(), *message, auth, rebuilt)) {
        std::string nameAgain;
        FMessage* again = nullptr;
        if (!parseNetFrame(rebuilt.data(), rebuilt.size(), auth, now, nameAgain, again, reason))
            fuzz::fail("a built frame was refused");
        if (nameAgain != name || std::string(again->getID()) != message->getID())
            fuzz::fail("frame changed on the way");
        again->release();
    }
    message->release();
    return 0;
}
