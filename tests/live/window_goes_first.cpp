// Loaded into the saver for one live test: the window SDL is about to take
// over is destroyed just before SDL looks at it, the few milliseconds in
// which XScreenSaver taking its window away used to go unnoticed.
#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdint>

extern "C" SDL_Window* SDL_CreateWindowFrom(const void* data)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        XDestroyWindow(display, Window(reinterpret_cast<uintptr_t>(data)));
        XSync(display, False);
        XCloseDisplay(display);
    }
    using Take = SDL_Window* (*)(const void*);
    const auto sdl = reinterpret_cast<Take>(dlsym(RTLD_NEXT, "SDL_CreateWindowFrom"));
    return sdl ? sdl(data) : nullptr;
}
