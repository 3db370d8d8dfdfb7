// The web back end's calls into the page: JavaScript that the page's shell
// (platform/web/shell.html) gives its element and handlers to.
#include "platform/host/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, dovrelin_now_ms, (), { return performance.now(); });

// The browser gives the window in CSS pixels; times devicePixelRatio they become device pixels, so
// 1280 at a ratio of 1.5 is 1920. HEAP32 is indexed in four-byte words, hence the shift of each
// address by 2. A window with no area still counts as 1 by 1.
EM_JS(void, dovrelin_window_size, (int* width, int* height), {
    const ratio = window.devicePixelRatio || 1;
    HEAP32[width >> 2] = Math.max(1, Math.round(window.innerWidth * ratio));
    HEAP32[height >> 2] = Math.max(1, Math.round(window.innerHeight * ratio));
});

// The view comes in device pixels and CSS wants its own, so each length is divided by the ratio:
// 1920 at 1.5 is styled as 1280px.
EM_JS(void, dovrelin_place_canvas, (int width, int height, int x, int y, int w, int h, int smooth), {
    const canvas = document.getElementById("dovrelin");
    const ratio = window.devicePixelRatio || 1;
    if (canvas.width !== width || canvas.height !== height) {
        // Setting either size clears a canvas, even to the value it has, so both are left alone
        // while the desktop's size stays the same.
        canvas.width = width;
        canvas.height = height;
    }
    canvas.style.left = x / ratio + "px";
    canvas.style.top = y / ratio + "px";
    canvas.style.width = w / ratio + "px";
    canvas.style.height = h / ratio + "px";
    canvas.style.imageRendering = smooth ? "auto" : "pixelated";
});

EM_JS(void, dovrelin_put_pixels, (const void* pixels, int cw, int ch, int x, int y, int w, int h), {
    // One ImageData over the program's picture, made again when the
    // picture or the program's memory moves. The picture is opaque: an
    // opaque canvas saves the browser a blend of each frame.
    const canvas = document.getElementById("dovrelin");
    let p = Module.dovrelinPicture;
    if (!p || p.pixels !== pixels || p.width !== cw || p.height !== ch || p.buffer !== HEAPU8.buffer) {
        // A view of the program's memory, not a copy: later frames at the same address show up in
        // the same ImageData. When the memory grows, its old buffer is detached, which is why the
        // buffer is compared as well as the address.
        const view = new Uint8ClampedArray(HEAPU8.buffer, pixels, cw * ch * 4);
        p = Module.dovrelinPicture = { pixels: pixels, width: cw, height: ch, buffer: HEAPU8.buffer,
                                       image: new ImageData(view, cw, ch), context: canvas.getContext("2d", { alpha: false }) };
    }
    p.context.putImageData(p.image, 0, 0, x, y, w, h);
});

// Asyncify unwinds the program's stack so that the browser can run, and wakeUp resumes it. The
// timer and WakeSoon both end in `go`.
EM_JS(void, dovrelin_sleep_ms, (double ms), {
    Asyncify.handleSleep(function(wakeUp) {
        let done = false;
        const go = function() {
            if (done)
                return;
            // wakeUp may be called only once a sleep, yet two events can each queue `go` before
            // the first one runs; the later one stops at this flag.
            done = true;
            clearTimeout(timer);
            Module.dovrelinWake = null;
            wakeUp();
        };
        const timer = setTimeout(go, ms);
        // An event handler runs inside the program: the sleep ends after it.
        Module.dovrelinWake = function() { Promise.resolve().then(go); };
    });
});

// With no sleep under way this does nothing, and the call is not remembered: the next SleepMs
// waits its full time.
EM_JS(void, dovrelin_wake_soon, (), {
    if (Module.dovrelinWake)
        Module.dovrelinWake();
});

// Window and screen are both measured in CSS pixels here, so no ratio is needed.
EM_JS(int, dovrelin_fills_screen, (), {
    if (document.fullscreenElement)
        return 1;
    return window.innerWidth >= screen.width && window.innerHeight >= screen.height ? 1 : 0;
});

EM_JS(void, dovrelin_ask_full_screen, (), {
    const answer = function(granted) { Module._dovrelin_full_screen_answered(granted ? 1 : 0); };
    const element = document.documentElement;
    if (!element.requestFullscreen || !document.fullscreenEnabled) {
        // The refusal is put off until the caller has returned, so the answer comes later on this
        // path too, as it does from the browser's promise.
        Promise.resolve().then(function() { answer(false); });
        return;
    }
    element.requestFullscreen({ navigationUI: "hide" }).then(function() { answer(true); },
                                                             function() { answer(false); });
});

EM_JS(void, dovrelin_show_cursor, (int shown), {
    document.getElementById("dovrelin").style.cursor = shown ? "" : "none";
});

// The text is copied into a JavaScript string before the call returns, so the pointer need not
// outlive it.
EM_JS(void, dovrelin_say, (const char* line), { Module.dovrelinSay(UTF8ToString(line)); });

EM_JS(void, dovrelin_picture, (double count, double us), { Module.dovrelinPictureDone(count, us); });

EM_JS(void, dovrelin_ended, (int code), { Module.dovrelinEnded(code); });
// clang-format on

namespace platform::host::web {

double PageNowMs() { return dovrelin_now_ms(); }
void WindowSize(int& width, int& height) { dovrelin_window_size(&width, &height); }
void PlaceCanvas(Extent desktop, const ScreenRect& view, bool smooth)
{
    dovrelin_place_canvas(desktop.width, desktop.height, view.x, view.y, view.width, view.height, smooth ? 1 : 0);
}
void PutPixels(const uint32_t* pixels, int canvasWidth, int canvasHeight, int x, int y, int width, int height)
{
    dovrelin_put_pixels(pixels, canvasWidth, canvasHeight, x, y, width, height);
}
void SleepMs(double ms) { dovrelin_sleep_ms(ms); }
void WakeSoon() { dovrelin_wake_soon(); }
bool FillsScreen() { return dovrelin_fills_screen() != 0; }
void AskFullScreen() { dovrelin_ask_full_screen(); }
void ShowCursor(bool shown) { dovrelin_show_cursor(shown ? 1 : 0); }
void SayOnPage(const std::string& line) { dovrelin_say(line.c_str()); }
// JavaScript numbers are doubles, exact for whole numbers up to 2^53.
void TellPicture(uint64_t count, int64_t us) { dovrelin_picture(double(count), double(us)); }
void TellEnded(int code) { dovrelin_ended(code); }

} // namespace platform::host::web
