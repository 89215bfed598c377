/*
 * Chooses a GLX configuration, then makes a window and a context from it; making the context
 * current on the window joins the two. Each operation fetches the seam's X connection anew and
 * finds it null when headless. The state kept here is the colormap of each window, so that
 * destroying a window can free both.
 */
#include "sequencer/win/plat/glx.h"

#include "sequencer/win/plat/x11state.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <unordered_map>

namespace plat::glx {

namespace {

// The colormaps of the windows made here, freed with them.
std::unordered_map<HWnd, Colormap>& colormaps() {
    static std::unordered_map<HWnd, Colormap> maps;
    return maps;
}

Display* display() {
    return x11::state().display;
}

} // namespace

// Frame-buffer configurations came with GLX 1.3, so 1.2 is refused while 1.4 and a later major
// version such as 2.0 pass.
bool isAvailable() {
    Display* d = display();
    if (!d) return false;
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    if (!glXQueryExtension(d, &errorBase, &eventBase)) return false;
    if (!glXQueryVersion(d, &major, &minor)) return false;
    return major > 1 || (major == 1 && minor >= 3);
}

void* chooseConfig(int32 colorBits, int32 alphaBits) {
    if (!isAvailable()) return nullptr;
    Display* d = display();
    // Sizes are minimums: colorBits 24 or 32 asks for at least 8 bits per channel, while 16 gives
    // 0 and so sets no lower bound.
    const int channel = colorBits >= 24 ? 8 : 0;
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              channel,
                              GLX_GREEN_SIZE,
                              channel,
                              GLX_BLUE_SIZE,
                              channel,
                              GLX_ALPHA_SIZE,
                              alphaBits,
                              GLX_DEPTH_SIZE,
                              16,
                              GLX_STENCIL_SIZE,
                              8,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(d, x11::state().screen, attributes, &count);
    if (!configs) return nullptr;
    GLXFBConfig chosen = nullptr;
    // The first one with a visual; the list comes best first.
    for (int i = 0; i < count && !chosen; ++i) {
        if (XVisualInfo* visual = glXGetVisualFromFBConfig(d, configs[i])) {
            chosen = configs[i];
            XFree(visual);
        }
    }
    // Frees only the array; the configuration handles in it belong to the display and stay valid,
    // so chosen can be returned.
    XFree(configs);
    return chosen;
}

HWnd createWindow(void* config, HWnd parent, int32 width, int32 height) {
    Display* d = display();
    if (!d || !config) return 0;
    XVisualInfo* visual = glXGetVisualFromFBConfig(d, static_cast<GLXFBConfig>(config));
    if (!visual) return 0;
    x11::State& s = x11::state();
    const Window xParent = parent ? static_cast<Window>(parent) : s.root;
    XSetWindowAttributes attributes{};
    // The configuration's visual may differ from the parent's. Creation would then fail with
    // BadMatch if the colormap or the border were left to be copied from the parent, hence the
    // explicit border pixel too.
    attributes.colormap = XCreateColormap(d, s.root, visual->visual, AllocNone);
    // With no background the server paints nothing on expose or resize, so frames do not flicker.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    // No input: presses, moves and keys go to the window below.
    attributes.event_mask = 0;
    // A window without a parent sits directly under the root; override-redirect keeps the window
    // manager from framing or placing it.
    attributes.override_redirect = parent ? False : True;
    const unsigned long mask = CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask | CWOverrideRedirect;
    const Window window = XCreateWindow(d, xParent, 0, 0, static_cast<unsigned>(std::max(1, width)),
                                        static_cast<unsigned>(std::max(1, height)), 0, visual->depth,
                                        InputOutput, visual->visual, mask, &attributes);
    XFree(visual);
    if (!window) {
        XFreeColormap(d, attributes.colormap);
        return 0;
    }
    colormaps()[static_cast<HWnd>(window)] = attributes.colormap;
    if (parent) {
        XMapWindow(d, window);
    } else {
        XStoreName(d, window, kOwnWindowName);
        XClassHint hint{};
        hint.res_name = const_cast<char*>(kOwnWindowName);
        hint.res_class = const_cast<char*>(kOwnWindowClass);
        XSetClassHint(d, window, &hint);
    }
    // Waits until the server has carried out the requests, so the window exists before its id is
    // handed out.
    XSync(d, False);
    return static_cast<HWnd>(window);
}

bool resizeWindow(HWnd window, int32 width, int32 height) {
    Display* d = display();
    if (!d || !window) return false;
    XResizeWindow(d, window, static_cast<unsigned>(std::max(1, width)),
                  static_cast<unsigned>(std::max(1, height)));
    // The next frame is drawn at the new size: the server has it before the renderer goes on.
    XSync(d, False);
    return true;
}

bool destroyWindow(HWnd window) {
    Display* d = display();
    if (!d || !window) return false;
    // The entry is erased below, so destroying the same window twice answers false the second time
    // instead of raising BadWindow.
    auto it = colormaps().find(window);
    if (it == colormaps().end()) return false; // not one of ours
    XDestroyWindow(d, window);
    XFreeColormap(d, it->second);
    colormaps().erase(it);
    XFlush(d);
    return true;
}

void* createContext(void* config, void* share) {
    Display* d = display();
    if (!d || !config) return nullptr;
    // The final True asks for direct rendering; GLX may still give an indirect context.
    return glXCreateNewContext(d, static_cast<GLXFBConfig>(config), GLX_RGBA_TYPE,
                               static_cast<GLXContext>(share), True);
}

void destroyContext(void* context) {
    Display* d = display();
    if (!d || !context) return;
    // GLX puts off deleting a context that is still current, so it is released first. This sees
    // the calling thread only: current on another thread, the context lives on until that thread
    // lets it go.
    if (glXGetCurrentContext() == static_cast<GLXContext>(context))
        glXMakeContextCurrent(d, None, None, nullptr);
    glXDestroyContext(d, static_cast<GLXContext>(context));
}

bool makeCurrent(HWnd window, void* context) {
    Display* d = display();
    if (!d || !window || !context) return false;
    return glXMakeContextCurrent(d, window, window, static_cast<GLXContext>(context)) == True;
}

bool releaseCurrent() {
    Display* d = display();
    if (!d) return false;
    return glXMakeContextCurrent(d, None, None, nullptr) == True;
}

bool swapBuffers(HWnd window) {
    Display* d = display();
    if (!d || !window) return false;
    // glXSwapBuffers reports nothing back, so true means the swap was requested, not that it was
    // shown.
    glXSwapBuffers(d, window);
    return true;
}

int32 configAttribute(void* config, int32 glxAttribute) {
    Display* d = display();
    if (!d || !config) return -1;
    int value = 0;
    // Sizes are never negative, so -1 cannot be mistaken for one.
    if (glXGetFBConfigAttrib(d, static_cast<GLXFBConfig>(config), glxAttribute, &value) != Success) return -1;
    return value;
}

} // namespace plat::glx
