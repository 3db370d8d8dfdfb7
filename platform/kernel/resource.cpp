#include "platform/resources.h"
#include "platform/win31.h"

#include <map>
#include <vector>

namespace {

std::span<const platform::Resource>& ResourceTable()
{
    static std::span<const platform::Resource> table;
    return table;
}

// Loaded resources: each LoadResource copies its resource into a block of
// its own, as Windows loaded one from the program file into global memory.
struct Blocks {
    std::map<uintptr_t, std::vector<unsigned char>> live;
    uintptr_t next = 1;
};

Blocks& TheBlocks()
{
    static Blocks blocks;
    return blocks;
}

std::vector<unsigned char>* Block(HGLOBAL h)
{
    auto& live = TheBlocks().live;
    auto it = live.find(reinterpret_cast<uintptr_t>(h));
    return it == live.end() ? nullptr : &it->second;
}

} // namespace

namespace platform {

void InstallResources(std::span<const Resource> resources) { ResourceTable() = resources; }

} // namespace platform

HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type)
{
    const uintptr_t id = reinterpret_cast<uintptr_t>(name), kind = reinterpret_cast<uintptr_t>(type);
    const auto& table = ResourceTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id && table[i].type == kind)
            return reinterpret_cast<HRSRC>(uintptr_t(i + 1));
    return nullptr; // names and types given as strings are not used here
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource)
{
    const uintptr_t i = reinterpret_cast<uintptr_t>(resource);
    if (i == 0 || i > ResourceTable().size())
        return nullptr;
    const platform::Resource& r = ResourceTable()[i - 1];
    Blocks& blocks = TheBlocks();
    const uintptr_t h = blocks.next++;
    blocks.live.emplace(h, std::vector<unsigned char>(r.data, r.data + r.size));
    return reinterpret_cast<HGLOBAL>(h);
}

void* LockResource(HGLOBAL block)
{
    std::vector<unsigned char>* b = Block(block);
    return b ? b->data() : nullptr;
}

DWORD GlobalSize(HGLOBAL block)
{
    const std::vector<unsigned char>* b = Block(block);
    return b ? DWORD(b->size()) : 0;
}

// Locks are not counted: after an unlock the block is unlocked, which
// Windows reports as FALSE.
BOOL GlobalUnlock(HGLOBAL) { return FALSE; }

// FALSE when the block was freed, as on Windows.
BOOL FreeResource(HGLOBAL block) { return TheBlocks().live.erase(reinterpret_cast<uintptr_t>(block)) ? FALSE : TRUE; }
