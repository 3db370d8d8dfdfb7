/*
 * Turns the screen at fixed clock steps into GIF frames, one frame behind: a picture waits in
 * pending_ while its delay grows, and is encoded only when a different one replaces it or the
 * recording closes. Advance drives Capture, Capture calls Emit, and giflib hands its bytes through
 * Collect to out_, which Flush empties to the file. An interrupt during a frame sets cut_ and
 * drops the unfinished bytes. After Open, either Close or Abandon, which the destructor calls,
 * settles what becomes of the partial file.
 */
#include "platform/host/images/gif.h"

#include "platform/host/images/changes.h"
#include "platform/host/images/output_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace platform::host {

std::unique_ptr<GifRecorder> GifRecorder::Open(const std::string& path, int width, int height, std::string& error,
                                               std::function<bool()> interrupted)
{
    const int fd = CreatePartial(path, error);
    if (fd < 0)
        return nullptr;
    // From here the recorder owns the descriptor, so each early return below removes the partial
    // file through the destructor.
    std::unique_ptr<GifRecorder> recorder(new GifRecorder(fd, path, width, height, std::move(interrupted)));
    int code = 0;
    // giflib writes into memory; whole frames go to the file, so that a
    // frame cut short never reaches it.
    recorder->gif_ = EGifOpen(recorder.get(), Collect, &code);
    if (!recorder->gif_) {
        error = "cannot write " + path + ": " + GifErrorString(code);
        return nullptr;
    }
    GifFileType* gif = recorder->gif_;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
    // Play it over and over.
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, "\x01\x00\x00") == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    recorder->Flush();
    if (!ok || recorder->failed_) {
        error = CannotWrite(path, recorder->writeError_);
        return nullptr;
    }
    return recorder;
}

GifRecorder::GifRecorder(int fd, std::string path, int width, int height, std::function<bool()> interrupted)
    : fd_(fd), interrupted_(std::move(interrupted)), path_(std::move(path)), width_(width), height_(height)
{
}

GifRecorder::~GifRecorder() { Abandon(); }

// Reports all bytes as taken, so a disk error shows up in Flush and not as a giflib error.
int GifRecorder::Collect(GifFileType* gif, const unsigned char* bytes, int n)
{
    auto& out = static_cast<GifRecorder*>(gif->UserData)->out_;
    out.insert(out.end(), bytes, bytes + n);
    return n;
}

void GifRecorder::Flush()
{
    for (size_t done = 0; done < out_.size() && !failed_;) {
        const ssize_t n = write(fd_, out_.data() + done, out_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as a full disk, or the loop would never end.
        if (n <= 0) {
            failed_ = true;
            writeError_ = n < 0 ? errno : ENOSPC;
        }
        done += n > 0 ? size_t(n) : 0;
    }
    out_.clear();
}

// Does nothing once fd_ is -1, as both this and Close leave it, so the destructor may follow
// either. What giflib adds on closing lands in out_ and is not flushed.
void GifRecorder::Abandon()
{
    if (fd_ < 0)
        return;
    int code = 0;
    if (gif_)
        EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    RemovePartial(path_, std::exchange(fd_, -1));
}

void GifRecorder::Capture(const Display& display)
{
    std::vector<uint8_t> pixels = display.Pixels();
    const RgbPalette palette = RgbOf(display.SystemPalette());
    if (!pending_.empty() && pixels == pending_ && palette == pendingPalette_) {
        pendingDelayUs_ += kFrameStepUs;
        return;
    }
    if (!pending_.empty())
        Emit();
    pending_ = std::move(pixels);
    pendingPalette_ = palette;
    pendingDelayUs_ = kFrameStepUs;
}

void GifRecorder::Stop()
{
    stopped_ = true;
    pending_.clear();
}

void GifRecorder::Advance(const Display& display, int64_t nowUs)
{
    // One turn for each step that has passed: on a first call with nowUs at 100000, the steps 0,
    // 40000 and 80000 give one capture and two longer delays, 120000 in all, and the next step is
    // 120000.
    while (nextFrameUs_ <= nowUs && gif_ && !stopped_ && !(interrupted_ && interrupted_())) {
        if (dirty_ || pending_.empty()) {
            Capture(display);
            dirty_ = false;
        } else {
            pendingDelayUs_ += kFrameStepUs; // nothing was drawn since the last frame
        }
        nextFrameUs_ += kFrameStepUs;
    }
}

bool GifRecorder::Emit()
{
    if (failed_ || cut_ || !gif_)
        return false;
    // Only the rectangle that differs from the last frame written, unless the
    // palette changed.
    int left = 0, top = 0, right = width_, bottom = height_;
    // written_ is empty until a frame has been written, so the first one fails the size test and
    // goes out whole.
    if (pendingPalette_ == writtenPalette_ && written_.size() == pending_.size()) {
        // Only the bound is used, so the rectangle cost does not matter. Pixels differing at (5,
        // 10) and (50, 20) give columns 5 to 51 and rows 10 to 21, ends excluded: an image of 46
        // by 11.
        Changes changes(0);
        for (int y = 0; y < height_; ++y) {
            if (interrupted_ && interrupted_()) {
                cut_ = true;
                return false;
            }
            const size_t row = size_t(y) * size_t(width_);
            changes.Add(y, Differ(pending_.data() + row, written_.data() + row, 0, width_));
        }
        const RECT bound = changes.Bound();
        left = bound.left;
        top = bound.top;
        right = bound.right;
        bottom = bound.bottom;
        if (right <= left) { // a palette-equal, pixel-equal frame: one pixel keeps the delay
            left = top = 0;
            right = bottom = 1;
        }
    }
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{pendingPalette_[size_t(i)].red, pendingPalette_[size_t(i)].green,
                                  pendingPalette_[size_t(i)].blue};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    GraphicsControlBlock gcb{};
    // The old picture must stay in place, since a frame may cover just the part that changed.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    // GIF delays are hundredths of a second in 16 bits: 120000 microseconds become 12, and longer
    // waits stop at 65535.
    gcb.DelayTime = int(std::min<int64_t>((pendingDelayUs_ + 5000) / 10000, 65535));
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const int length = int(EGifGCBToExtension(&gcb, extension));
    bool ok = map && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, left, top, right - left, bottom - top, false, map) == GIF_OK;
    for (int y = top; ok && y < bottom && !cut_; ++y) {
        cut_ = interrupted_ && interrupted_();
        uint8_t* row = pending_.data() + size_t(y) * size_t(width_) + size_t(left);
        ok = cut_ || EGifPutLine(gif_, row, right - left) == GIF_OK;
    }
    GifFreeMapObject(map);
    if (cut_) {
        out_.clear();
        return false;
    }
    written_ = pending_;
    writtenPalette_ = pendingPalette_;
    // Set before Flush, which writes nothing once failed_ is true. frames_ still goes up, so that
    // Close reports the failure instead of finding no frame.
    failed_ = !ok;
    Flush();
    ++frames_;
    return ok;
}

bool GifRecorder::Close(std::string& error)
{
    if (!gif_)
        return false;
    if (!pending_.empty())
        Emit();
    int code = 0;
    bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    if (cut_) { // giflib's end follows a frame it never finished: the file ends after the last whole one
        out_.assign(1, ';');
        closed = true;
    }
    Flush();
    // Taken out of the recorder, so that the destructor leaves the finished file alone.
    const int fd = std::exchange(fd_, -1);
    if (frames_ == 0) { // stopped before a frame was whole: nothing to keep
        RemovePartial(path_, fd);
        return true;
    }
    if (failed_ || !closed) {
        RemovePartial(path_, fd);
        error = failed_ ? CannotWrite(path_, writeError_) : "cannot write " + path_ + ": " + GifErrorString(code);
        return false;
    }
    return CommitPartial(path_, fd, error);
}

} // namespace platform::host
