// `UOpenGLChildWindow`: a child window of the UI whose content is drawn with OpenGL. It owns an
// `MsOpenGLContext`, attaches it to its native window when that window is made, and hands the
// context to its renderer: `contextCreated` once per native window, `contextWillBeDestroyed`
// before that window goes, `draw` whenever the window is to be drawn.
//
// Made by class id through the meta-class registry ({28901D25-C199-49F1-84BD-BFDEE51AC551},
// which hands out its `IOpenGLView`) or directly. The window holds references to its context,
// its renderer and the context it shares display lists with. Main thread only.
#pragma once

#include "sequencer/win/gl/iopengl.h"
#include "sequencer/win/window/uchildwindow.h"

class MsOpenGLContext;

class UOpenGLChildWindow : public UChildWindow, public IOpenGLView {
public:
    CMOBJECT_CLASS(UOpenGLChildWindow, UChildWindow)

    // The window flags of an OpenGL child window.
    static constexpr uint32 kOpenGLStyle = 0x1000200;

    explicit UOpenGLChildWindow(const URect& rect);
    UOpenGLChildWindow(void* parentHandle, const URect& rect, const char16* title);
    // Shares the context, renderer and shared context, with a reference to each.
    UOpenGLChildWindow(const UOpenGLChildWindow& other);
    ~UOpenGLChildWindow() override;

    CmObject* clone() const override { return new UOpenGLChildWindow(*this); }

    // The context id answers the context's context interface, the view id the view part;
    // others as UWindow.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return UChildWindow::addRef(); }
    uint32 release() override { return UChildWindow::release(); }

    void setRenderer(IOpenGLRenderer* renderer) override;
    void setSharedContext(IOpenGLContext* context) override;
    uint32 getRefreshRate() override;

    // The renderer draws; true when there is one.
    bool draw(const URect& update) override;
    // The context's drawing size follows the client size.
    bool resized(const URect& oldClient) override;

    IOpenGLContext* getContext() const;
    IOpenGLRenderer* getRenderer() const { return renderer; }
    IOpenGLContext* getSharedContext() const { return sharedContext; }
    int32 getPixelFormat() const { return pixelFormat; }

protected:
    // After the native window is made: attaches the context to it and tells the renderer.
    bool createPlatformWindow() override;
    // Tells the renderer and lets it go, detaches the context, then the native window goes.
    void destroyPlatformWindow() override;

private:
    MsOpenGLContext* context = nullptr;
    IOpenGLRenderer* renderer = nullptr;
    int32 pixelFormat = 14;
    IOpenGLContext* sharedContext = nullptr;
    // Whether the context is attached to this window's native window (a copy shares the
    // context of the window it was made from).
    bool contextAttachedHere = false;
};
