#include "platform/host/images/png.h"

#include "platform/host/images/output_file.h"
#include "platform/host/rgb.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <unistd.h>
#include <vector>

namespace platform::host {
namespace {

// Where libpng's bytes go: straight to the file, the system's reason kept
// when a write fails.
struct Sink {
    int fd;
    volatile int error = 0; // set before a longjmp out of libpng
};

void Write(png_structp png, png_bytep bytes, png_size_t size)
{
    Sink& sink = *static_cast<Sink*>(png_get_io_ptr(png));
    for (png_size_t done = 0; done < size;) {
        const ssize_t n = write(sink.fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            sink.error = n < 0 ? errno : ENOSPC;
            png_error(png, "write");
        }
        done += png_size_t(n);
    }
}

void Flush(png_structp) {}

// libpng's own complaint would be a second line on stderr; the caller says why.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

} // namespace

bool WritePng(const Display& display, const std::string& path, std::string& error)
{
    const int fd = CreatePartial(path, error);
    if (fd < 0)
        return false;
    Sink sink{fd};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;                         // survives a longjmp out of libpng
    std::vector<png_byte> row(size_t(display.Width()) * 3); // made here, so that a longjmp does not leak it
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &sink, Write, Flush);
        png_set_IHDR(png, info, png_uint_32(display.Width()), png_uint_32(display.Height()), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const RgbPalette palette = RgbOf(display.SystemPalette());
        for (int y = 0; y < display.Height(); ++y) {
            const uint8_t* in = display.Row(y);
            for (int x = 0; x < display.Width(); ++x) {
                const Rgb& c = palette[in[x]];
                row[size_t(x) * 3] = c.red;
                row[size_t(x) * 3 + 1] = c.green;
                row[size_t(x) * 3 + 2] = c.blue;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok) {
        RemovePartial(path, fd);
        error = CannotWrite(path, sink.error);
        return false;
    }
    return CommitPartial(path, fd, error);
}

} // namespace platform::host
