#include "core/hugepageheap.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

void restartWithHugePageHeap(char** argv)
{
#if defined(__GLIBC__) && defined(__linux__)
    static constexpr const char* tunables = "GLIBC_TUNABLES";
    static constexpr const char* hugePages = "glibc.malloc.hugetlb";
    // Set by hand (even to 0), or by the first start: never restart twice.
    const char* current = std::getenv(tunables);
    if (current && std::string(current).find(hugePages) != std::string::npos)
        return;
    std::string value = current && *current ? std::string(current) + ':' : std::string();
    value += hugePages;
    value += "=1";
    if (setenv(tunables, value.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Only reached when the restart failed: carry on with the ordinary heap.
#else
    (void)argv;
#endif
}
