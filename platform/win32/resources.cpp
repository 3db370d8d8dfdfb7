// Resource sizes as Windows 3.1 gave them: GlobalSize of a loaded resource.
// On Win32 a loaded resource is no global memory block, so the size that
// SizeofResource reports is remembered when it is loaded.
#include "platform/win32/adapter.h"

#include <vector>

namespace win32 {

namespace {

struct Loaded {
    HGLOBAL hMem;
    SIZE_T cbSize;
};

std::vector<Loaded>& LoadedResources()
{
    static std::vector<Loaded> loaded;
    return loaded;
}

} // namespace

HGLOBAL LoadSizedResource(HMODULE hModule, HRSRC hResInfo)
{
    const HGLOBAL hMem = ::LoadResource(hModule, hResInfo);
    if (hMem)
        LoadedResources().push_back({hMem, SizeofResource(hModule, hResInfo)});
    return hMem;
}

SIZE_T ResourceGlobalSize(HGLOBAL hMem)
{
    for (const Loaded& loaded : LoadedResources())
        if (loaded.hMem == hMem)
            return loaded.cbSize;
    return ::GlobalSize(hMem);
}

} // namespace win32
