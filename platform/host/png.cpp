/*
 * Saves the display's current picture as an 8-bit RGB PNG, looking up each pixel's palette index
 * row by row. The data goes to the partial file, which takes its final name only after libpng and
 * the closing of the stream have both succeeded.
 */
#include "platform/host/png.h"

#include "platform/host/output_file.h"
#include "platform/host/rgb.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace platform::host {

bool WritePng(const Display& display, const std::string& path, std::string& error)
{
    const int fd = CreatePartial(path, error);
    if (fd < 0)
        return false;
    // Once this succeeds the stream owns the descriptor and fclose closes both; until then it must
    // be closed by hand.
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        RemovePartial(path);
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info; // survives a longjmp out of libpng
    // An error inside libpng jumps back here with a nonzero value and so lands in the else branch.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(display.Width()), png_uint_32(display.Height()), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const RgbPalette palette = RgbOf(display.SystemPalette());
        std::vector<png_byte> row(size_t(display.Width()) * 3);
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
    // fclose stands first so that it runs even after a failure. It flushes buffered data, so a
    // full disk may show only here, before the rename.
    ok = (std::fclose(file) == 0) && ok;
    if (ok && !CommitPartial(path))
        ok = false;
    if (!ok) {
        // A partial file left behind would make the next CreatePartial for this path fail.
        RemovePartial(path);
        error = "cannot write " + path;
    }
    return ok;
}

} // namespace platform::host
