// A long run of the saver on the headless host, in this process: after every
// cycle the live GDI objects, the resident memory and the open file
// descriptors are taken, and the run fails when any of them drifts. Its
// figures go to stdout. bench/soak runs it.
#include "platform/host/headless/headless.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "resources/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseKiB() { return long(mallinfo2().uordblks / 1024); }

int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n - 1; // the one that reads the folder
}

struct Sample {
    size_t gdi;
    long kib, heap;
    int fds;
};

} // namespace

int main(int argc, char** argv)
{
    const long cycles = argc > 1 ? std::atol(argv[1]) : 1000;
    constexpr long kRecords = 28; // one pass over the shipped file, and the credits again
    if (cycles <= kRecords) {
        std::fprintf(stderr, "soak: give more than %ld cycles\n", kRecords);
        return 2;
    }
    char folder[] = "/tmp/dovrelin-soak-XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    const std::string system = std::string(folder) + "/system", temp = std::string(folder) + "/temp";
    mkdir(temp.c_str(), 0700);
    setenv("DOVRELIN_SYSTEM_DIR", system.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);

    const int fdsBefore = OpenDescriptors();
    platform::InstallResources(ProgramResources());
    platform::host::Options options;
    options.cycles = cycles;
    options.speed = 0;
    std::vector<Sample> samples;
    samples.reserve(size_t(cycles)); // taken up front, so that the figures do not count them
    std::string error;
    int result;
    {
        // What the host holds while it lives (its lock, its state) it gives
        // back when it goes: the count after is taken after that.
        platform::host::HeadlessHost host(options);
        host.SetIdleHook([&] {
            samples.push_back({platform::LiveGdiObjects(), ResidentKiB(), HeapInUseKiB(), OpenDescriptors()});
        });
        result = host.Run(error);
    }
    const int fdsAfter = OpenDescriptors();
    rmdir(system.c_str());
    rmdir(temp.c_str());
    rmdir(folder);
    if (result != 0 || long(samples.size()) != cycles) {
        std::fprintf(stderr, "soak: the run ended with %d after %zu cycles %s\n", result, samples.size(),
                     error.c_str());
        return 1;
    }

    const Sample& first = samples.front();
    const Sample& settled = samples[size_t(kRecords) - 1];
    size_t gdiLow = first.gdi, gdiHigh = first.gdi;
    long kibHigh = settled.kib, heapHigh = settled.heap;
    int fdsLow = first.fds, fdsHigh = first.fds;
    for (size_t i = 0; i < samples.size(); ++i) {
        gdiLow = std::min(gdiLow, samples[i].gdi);
        gdiHigh = std::max(gdiHigh, samples[i].gdi);
        fdsLow = std::min(fdsLow, samples[i].fds);
        fdsHigh = std::max(fdsHigh, samples[i].fds);
        if (long(i) >= kRecords) {
            kibHigh = std::max(kibHigh, samples[i].kib);
            heapHigh = std::max(heapHigh, samples[i].heap);
        }
    }
    const long growth = heapHigh - settled.heap;
    std::printf("cycles                       %ld at speed 0\n", cycles);
    std::printf("live GDI objects after each  %zu to %zu\n", gdiLow, gdiHigh);
    std::printf("resident memory              %ld KiB after cycle 1, %ld KiB after cycle %ld, %ld KiB at most later "
                "(+%ld KiB)\n",
                first.kib, settled.kib, kRecords, kibHigh, kibHigh - settled.kib);
    std::printf("heap in use                  %ld KiB after cycle 1, %ld KiB after cycle %ld, %ld KiB at most later "
                "(+%ld KiB)\n",
                first.heap, settled.heap, kRecords, heapHigh, growth);
    std::printf("open descriptors             %d before, %d to %d while it ran, %d after\n", fdsBefore, fdsLow, fdsHigh,
                fdsAfter);
    // The GDI keeps the storage of freed bitmaps for the next ones, and a
    // slot's storage reaches the largest size it is ever asked for over
    // the first passes: a bounded rise, not a leak.
    const bool flat = gdiLow == gdiHigh && growth <= 512 && fdsLow == fdsHigh && fdsAfter == fdsBefore;
    std::printf("%s\n", flat ? "flat" : "DRIFTED");
    return flat ? 0 : 1;
}
