// Program streams over the plug-in stream interface of a component: `IStreamProxy` wraps the
// interface as an `FStream`, and `FPluginStreamProxy` also belongs to a removable file system,
// whose open-stream count it holds up while it lives.
//
// The proxy holds references on the wrapped interface and on its file system; it is owned by
// whoever opened it and handed back through the file system's `closeStream`. A stream is used by
// one thread at a time; its count change is atomic because it may end on any thread.
#pragma once

#include "sequencer/foundation/streams/fstream.h"

class FRemovableFileSystem;

class IStreamProxy : public FStream {
public:
    CMOBJECT_CLASS(IStreamProxy, FStream)

    IStreamProxy() = default;
    // Holds a reference on wrapped.
    explicit IStreamProxy(IPluxStream* wrapped);
    IStreamProxy(const IStreamProxy& other);
    ~IStreamProxy() override;

    // Own plug-in stream interface, then the object's ids, then the wrapped interface's.
    tresult queryInterface(const TUID& iid, void** obj) override;

    CmObject* clone() const override { return new IStreamProxy(*this); }
    void rewind() override { seek(0, kSeekSet); }

    // readRaw answers -1 when the component reports failure or leaves its count untouched.
    FSTREAM_DECLARE_RAW_OPS

protected:
    IPluxStream* wrapped = nullptr;
};

class FPluginStreamProxy : public IStreamProxy {
public:
    CMOBJECT_CLASS(FPluginStreamProxy, IStreamProxy)

    FPluginStreamProxy() = default;
    // Holds references on both; the caller counted the stream as opened.
    FPluginStreamProxy(IPluxStream* wrapped, FRemovableFileSystem* fileSystem);
    // Counts as one more open stream of the same file system.
    FPluginStreamProxy(const FPluginStreamProxy& other);
    ~FPluginStreamProxy() override;

    CmObject* clone() const override { return new FPluginStreamProxy(*this); }

private:
    FRemovableFileSystem* fileSystem = nullptr;
};
