// A recording of the screen as an animated GIF: frames at fixed steps of
// the host's clock, each frame written only when the screen changed, as the
// part of the screen that changed.
#pragma once

#include "platform/display.h"
#include "platform/host/rgb.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;

namespace platform::host {

class GifRecorder {
public:
    static constexpr int64_t kFrameStepUs = 40000; // 25 frames a second

    // A recording into `path` (written under a temporary name until Close).
    // While `interrupted` says so, a frame being written is cut short and
    // dropped, and no more are taken: the file keeps the frames before it.
    static std::unique_ptr<GifRecorder> Open(const std::string& path, int width, int height, std::string& error,
                                             std::function<bool()> interrupted = nullptr);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // The screen was written to.
    void Touched() { dirty_ = drawn_ = true; }
    // Whether anything was drawn since the recording began.
    bool Drawn() const { return drawn_; }
    // Takes no more frames, not even the one waiting: the program is being
    // stopped and its end is not worth the wait.
    void Stop();
    // The clock moved to `nowUs`: frames up to then show the screen as it is.
    void Advance(const Display& display, int64_t nowUs);
    // Finishes the file; on failure removes it and says why. A recording
    // stopped before its first frame was whole leaves no file.
    bool Close(std::string& error);
    // Gives up the recording and removes its file.
    void Abandon();

private:
    GifRecorder(int fd, std::string path, int width, int height, std::function<bool()> interrupted);
    static int Collect(GifFileType* gif, const unsigned char* bytes, int n);
    // Writes what giflib made since the last whole frame to the file.
    void Flush();
    void Capture(const Display& display);
    bool Emit();

    GifFileType* gif_ = nullptr;
    int fd_;
    std::vector<unsigned char> out_;
    std::function<bool()> interrupted_;
    bool cut_ = false;
    int64_t frames_ = 0;
    std::string path_;
    int width_, height_;
    int64_t nextFrameUs_ = 0;
    bool dirty_ = true;
    bool drawn_ = false;
    bool stopped_ = false;
    bool failed_ = false;
    int writeError_ = 0; // the system's reason for the write that failed
    // The frame waiting to be written (its delay grows while the screen
    // stays the same) and the last frame written.
    std::vector<uint8_t> pending_, written_;
    RgbPalette pendingPalette_{}, writtenPalette_{};
    int64_t pendingDelayUs_ = 0;
};

} // namespace platform::host
