// The OpenGL interfaces of the window system: a rendering context (`IOpenGLContext`), the window
// side of a context (`IOpenGLWindow`), a view that draws with OpenGL (`IOpenGLView`) and the
// renderer such a view hands its context to (`IOpenGLRenderer`).
//
// Results of the context operations are 0 for success and 1 for failure. Main thread only; a
// context is made current by the renderer on the thread that draws.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UPoint;

class IOpenGLContext : public FUnknown {
public:
    // {08C8678E-E799-4A9F-B5BF-2AD56094918F}
    static constexpr TUID iid = makeTUID(0x08C8678E, 0xE7994A9F, 0xB5BF2AD5, 0x6094918F);

    virtual int32 getPixelFormat() = 0;
    virtual int32 makeCurrent() = 0;
    virtual int32 releaseCurrent() = 0;
    // The drawing size; the context keeps the point.
    virtual UPoint* getSize() = 0;
    virtual int32 swapBuffers() = 0;
    // A new context on the same window that shares display lists with this one, with one
    // reference; null when it cannot be made.
    virtual IOpenGLContext* createSharedContext() = 0;
    // Reserved slots: do nothing.
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;

protected:
    ~IOpenGLContext() = default;
};

class IOpenGLWindow : public FUnknown {
public:
    // {92377B2B-B1EC-4008-939B-ADCE900A17C7}
    static constexpr TUID iid = makeTUID(0x92377B2B, 0xB1EC4008, 0x939BADCE, 0x900A17C7);

    // Attaches the context to a window inside the native window parent (or to a hidden window
    // of its own when parent is null) with the pixel format, sharing display lists with share
    // when given. False when no window, pixel format or context can be had.
    virtual bool attachWindow(void* parent, int32 pixelFormat, IOpenGLContext* share) = 0;
    virtual void setSize(const UPoint& size) = 0;

protected:
    ~IOpenGLWindow() = default;
};

class IOpenGLRenderer : public FUnknown {
public:
    // Once per native window, after it was made (also when attaching the context failed).
    virtual void contextCreated(IOpenGLContext* context) = 0;
    // Before that native window goes when the view removes it. A view destroyed after its
    // native window already went (its parent closed without removing it) tells this from its
    // destructor, after the window: the renderer then only forgets the context, and neither
    // makes it current nor draws with it.
    virtual void contextWillBeDestroyed(IOpenGLContext* context) = 0;
    virtual void draw(IOpenGLContext* context) = 0;

protected:
    ~IOpenGLRenderer() = default;
};

class IOpenGLView : public FUnknown {
public:
    // {28901D25-C199-49F1-84BD-BFDEE51AC551}
    static constexpr TUID iid = makeTUID(0x28901D25, 0xC19949F1, 0x84BDBFDE, 0xE51AC551);

    // Both hold a reference to what they are given and release what they held.
    virtual void setRenderer(IOpenGLRenderer* renderer) = 0;
    virtual void setSharedContext(IOpenGLContext* context) = 0;
    // The refresh rate of the monitor the window is on, in Hz.
    virtual uint32 getRefreshRate() = 0;

protected:
    ~IOpenGLView() = default;
};
