// `FUrlStream`: the network stream a URL handler opens, which also knows the URL it belongs to, so
// that `FFileSystem::closeStream` can hand it back to that URL's handler. The link is a back
// pointer: the handler clears it when the URL goes away or the handler lets the stream go, so a
// stream that outlives its URL never reaches it.
#pragma once

#include "sequencer/foundation/net/nstream.h"

class FUrl;

class FUrlStream : public NStream {
public:
    CMOBJECT_CLASS(FUrlStream, NStream)

    explicit FUrlStream(FUrl* url = nullptr) : url(url) {}
    CmObject* clone() const override;

    // The URL whose handler holds this stream; null once it is gone.
    FUrl* getUrl() const { return url; }
    void setUrl(FUrl* owner) { url = owner; }

private:
    FUrl* url = nullptr;
};
