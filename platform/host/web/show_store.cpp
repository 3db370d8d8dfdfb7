// Where a page keeps a show's place: the browser's local storage for the
// page's origin, one item per quotation file, holding the same text as a
// desktop's file. A browser that keeps nothing for the page (storage turned
// off, a sandboxed frame) has no place to give, and cannot keep one.
#include "platform/host/show_place.h"

#include <emscripten.h>

#include <cinttypes>
#include <cstdio>

namespace platform::host {
namespace {

constexpr size_t kLongest = 4096; // a kept place is a few dozen bytes

std::string ItemName(uint64_t key)
{
    char name[40];
    std::snprintf(name, sizeof name, "dovrelin-show-%016" PRIx64, key);
    return name;
}

// clang-format off
// The item's length in UTF-8 bytes, its text in `out` when it fits in
// `size` bytes with its terminating zero; -1 when there is none.
EM_JS(int, dovrelin_load_item, (const char* name, char* out, int size), {
    let text = null;
    try {
        text = window.localStorage.getItem(UTF8ToString(name));
    } catch (e) {
        return -1;
    }
    if (text === null)
        return -1;
    const length = lengthBytesUTF8(text);
    if (length < size)
        stringToUTF8(text, out, size);
    return length;
});

// 0 when kept; 1 when the page's storage is full; 2 when the browser keeps
// nothing for the page.
EM_JS(int, dovrelin_save_item, (const char* name, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
        return 0;
    } catch (e) {
        return e && e.name === "QuotaExceededError" ? 1 : 2;
    }
});
// clang-format on

} // namespace

std::optional<std::string> LoadShowText(uint64_t key)
{
    char text[kLongest + 1];
    const int length = dovrelin_load_item(ItemName(key).c_str(), text, int(sizeof text));
    if (length <= 0 || size_t(length) > kLongest)
        return std::nullopt;
    return std::string(text, size_t(length));
}

bool SaveShowText(uint64_t key, const std::string& text, std::string& error)
{
    switch (dovrelin_save_item(ItemName(key).c_str(), text.c_str())) {
    case 0: return true;
    case 1: error = "cannot keep where the show stopped: the browser's storage for this page is full"; break;
    default: error = "cannot keep where the show stopped: the browser keeps nothing for this page"; break;
    }
    return false;
}

} // namespace platform::host
