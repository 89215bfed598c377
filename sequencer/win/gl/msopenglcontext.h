// `MsOpenGLContext`: one OpenGL rendering context with the window it draws into, behind the
// context and window interfaces. Attached inside a native window it draws into a subwindow of
// that window with the visual of its frame-buffer configuration; attached without one it makes
// a hidden window of its own. Pixel format 14 asks for 8 bits per colour channel and 8 alpha
// bits; every format has a 16-bit depth buffer, an 8-bit stencil and double buffering.
//
// Created empty, attached by `attachWindow`, detached when its window goes or it is destroyed.
// A context made by `createSharedContext` draws into the same window without owning it and is
// detached when the context it was made from detaches.
// Reference counted; main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/win/gl/iopengl.h"
#include "sequencer/win/plat/plattypes.h"

class MsOpenGLContext : public CmObject, public IOpenGLContext, public IOpenGLWindow {
public:
    CMOBJECT_CLASS(MsOpenGLContext, CmObject)

    // The pixel format with 24 colour bits and 8 alpha bits.
    static constexpr int32 kPixelFormatRGBA8888 = 14;

    MsOpenGLContext() = default;
    MsOpenGLContext(const MsOpenGLContext&) = delete;
    MsOpenGLContext& operator=(const MsOpenGLContext&) = delete;

    // A context belongs to its window: never copied.
    CmObject* clone() const override { return nullptr; }

    // Answers the context and window ids with those parts, others as FObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    int32 getPixelFormat() override { return pixelFormat; }
    int32 makeCurrent() override;
    int32 releaseCurrent() override;
    UPoint* getSize() override { return &size; }
    int32 swapBuffers() override;
    IOpenGLContext* createSharedContext() override;
    void reserved1() override {}
    void reserved2() override {}

    bool attachWindow(void* parent, int32 pixelFormat, IOpenGLContext* share) override;
    // Stores the size; the subwindow of an attached context follows it.
    void setSize(const UPoint& size) override;

    // Deletes the rendering context and the window it made: back to unattached. Called before
    // the native window the context draws in goes.
    void detachWindow();

    bool isAttached() const { return renderingContext != nullptr; }
    // The window the context draws into (0 while unattached).
    plat::HWnd getWindow() const { return window; }
    bool ownsWindow() const { return windowOwned; }

    // The context behind an interface pointer when it is one of ours; no reference added.
    static MsOpenGLContext* fromUnknown(FUnknown* unknown);
    // Unregisters the class of the contexts' own windows when it was registered.
    static bool unregisterWindowClass();

private:
    ~MsOpenGLContext() override;
    // Makes the rendering context on window (not owned) for config, sharing with share.
    bool attachTo(plat::HWnd target, void* config, int32 format, MsOpenGLContext* share);

    int32 pixelFormat = 0;
    UPoint size;
    plat::HWnd window = 0;
    void* config = nullptr;
    void* renderingContext = nullptr;
    bool windowOwned = false;
    // The contexts made by createSharedContext draw into this one's window: they are listed
    // here (not referenced) and lose the window with it, so that none draws into a window
    // that is gone. windowOwner is the context whose list holds this one.
    MsOpenGLContext* windowOwner = nullptr;
    MsOpenGLContext* firstSharer = nullptr;
    MsOpenGLContext* nextSharer = nullptr;
};
