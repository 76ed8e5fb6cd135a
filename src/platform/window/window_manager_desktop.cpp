#include "platform/window/window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <vector>

#include "platform/compat/loaded_library.h"

namespace tvk {
namespace {

// The few Xlib calls the check needs, from the library SDL has already opened.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XDefaultRootWindow) defaultRootWindow = nullptr;
    bool usable = false;

    Xlib() {
        LoadedLibrary lib("libX11.so.6");
        lib.find(internAtom, "XInternAtom");
        lib.find(getWindowProperty, "XGetWindowProperty");
        lib.find(free, "XFree");
        lib.find(sync, "XSync");
        lib.find(setErrorHandler, "XSetErrorHandler");
        lib.find(defaultRootWindow, "XDefaultRootWindow");
        usable = lib.usable();
    }
};

const Xlib& xlib() {
    static const Xlib x;
    return x;
}

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The values of a 32-bit list property (windows, atoms) of `w`; empty when it has none, or
// when `w` is gone (a window manager that ended and left its marks behind).
std::vector<unsigned long> listProperty(Display* d, Window w, const char* name, Atom type) {
    const Xlib& x = xlib();
    std::vector<unsigned long> out;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    x.sync(d, False);
    auto previous = x.setErrorHandler(ignoreXError);
    int status = x.getWindowProperty(d, w, x.internAtom(d, name, False), 0, 1024, False, type,
                                     &actualType, &format, &count, &left, &data);
    x.sync(d, False);
    x.setErrorHandler(previous);
    if (status == Success && data && actualType == type && format == 32) {
        // Xlib hands 32-bit items back as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) x.free(data);
    return out;
}

}  // namespace

bool fullscreenIsHandledFor(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Wayland's compositor and the other systems always answer.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    const Xlib& x = xlib();
    if (!x.usable) return true;
    Display* d = info.info.x11.display;
    Window root = x.defaultRootWindow(d);
    // A running window manager names a window of its own on the root, and that window names
    // itself; it lists what it does on the root.
    std::vector<unsigned long> check = listProperty(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    std::vector<unsigned long> self =
        listProperty(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (self.empty() || self[0] != check[0]) return false;
    Atom fullscreen = x.internAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long atom : listProperty(d, root, "_NET_SUPPORTED", XA_ATOM)) {
        if (atom == fullscreen) return true;
    }
    return false;
}

}  // namespace tvk
