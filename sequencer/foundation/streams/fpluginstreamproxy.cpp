#include "sequencer/foundation/streams/fpluginstreamproxy.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fremovablefilesystem.h"

#include <limits>

CMOBJECT_REGISTER(IStreamProxy, FStream, 0)
CMOBJECT_REGISTER(FPluginStreamProxy, IStreamProxy, 0)

namespace {

int32 clampSize(int64 size) {
    if (size < 0) return 0;
    return size > std::numeric_limits<int32>::max() ? std::numeric_limits<int32>::max()
                                                    : static_cast<int32>(size);
}

} // namespace

IStreamProxy::IStreamProxy(IPluxStream* wrapped) : wrapped(wrapped) {
    if (wrapped) wrapped->addRef();
}

IStreamProxy::IStreamProxy(const IStreamProxy& other) : FStream(other), wrapped(other.wrapped) {
    if (wrapped) wrapped->addRef();
}

IStreamProxy::~IStreamProxy() {
    if (wrapped) wrapped->release();
}

tresult IStreamProxy::queryInterface(const TUID& id, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FStream::queryInterface(id, obj) == kResultOk) return kResultOk;
    if (wrapped && wrapped->queryInterface(id, obj) == kResultOk) return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

int64 IStreamProxy::readRaw(void* buffer, int64 size) {
    if (!wrapped) return -1;
    int32 wanted = clampSize(size);
    int32 done = -1;
    wrapped->read(buffer, wanted, &done);
    // A count beyond the request cannot be true; callers would read past what they asked for.
    return done > wanted ? -1 : done;
}

int64 IStreamProxy::writeRaw(const void* buffer, int64 size) {
    if (!wrapped) return -1;
    int32 wanted = clampSize(size);
    int32 done = -1;
    wrapped->write(buffer, wanted, &done);
    return done > wanted ? -1 : done;
}

int64 IStreamProxy::seek(int64 position, int32 mode) {
    if (!wrapped) return -1;
    int32 passed = mode == kSeekCurrent ? 1 : mode == kSeekEnd ? 2 : 0;
    int64 result = -1;
    wrapped->seek(position, passed, &result);
    return result;
}

int64 IStreamProxy::tell() {
    if (!wrapped) return -1;
    int64 position = -1;
    wrapped->tell(&position);
    return position;
}

FPluginStreamProxy::FPluginStreamProxy(IPluxStream* wrapped, FRemovableFileSystem* fileSystem)
    : IStreamProxy(wrapped), fileSystem(fileSystem) {
    if (fileSystem) fileSystem->addRef();
}

FPluginStreamProxy::FPluginStreamProxy(const FPluginStreamProxy& other)
    : IStreamProxy(other), fileSystem(other.fileSystem) {
    if (fileSystem) {
        fileSystem->addRef();
        fileSystem->streamOpened();
    }
}

FPluginStreamProxy::~FPluginStreamProxy() {
    if (fileSystem) {
        fileSystem->streamClosed();
        fileSystem->release();
    }
}
