#include "heap/hugepageheap.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {

constexpr const char* tunables = "GLIBC_TUNABLES";
constexpr const char* hugePages = "glibc.malloc.hugetlb";
// Set only between the restart and the first lines of the restarted process: the tunables as they were.
constexpr const char* tunablesBefore = "ONDRIL_TUNABLES_BEFORE_RESTART";

void restoreTunables(const char* before)
{
    if (before && *before)
        setenv(tunables, before, 1);
    else
        unsetenv(tunables);
}

#if defined(__linux__)
// A start through /proc/self/exe names the process "exe" (in ps, top and killall): give it back the
// name of its file.
void restoreProcessName()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = '\0';
    std::string name(path);
    name = name.substr(name.rfind('/') + 1);
    // A file replaced since the start reads "name (deleted)".
    if (const auto deleted = name.rfind(" (deleted)"); deleted != std::string::npos && deleted > 0)
        name.erase(deleted);
    prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}
#endif

} // namespace

void restartWithHugePageHeap(char** argv)
{
#if defined(__GLIBC__) && defined(__linux__)
    if (const char* before = std::getenv(tunablesBefore)) {
        // glibc read the tunable as this process started; what the program starts later (the media
        // engine's helpers, a browser) gets the environment the user gave.
        restoreTunables(std::string(before).c_str());
        unsetenv(tunablesBefore);
        restoreProcessName();
        return;
    }
    // Set by hand (even to 0): respect it.
    const char* current = std::getenv(tunables);
    if (current && std::string(current).find(hugePages) != std::string::npos)
        return;
    const std::string original = current ? current : "";
    std::string value = original.empty() ? std::string() : original + ':';
    value += hugePages;
    value += "=1";
    if (setenv(tunablesBefore, original.c_str(), 1) != 0 || setenv(tunables, value.c_str(), 1) != 0) {
        unsetenv(tunablesBefore);
        return;
    }
    execv("/proc/self/exe", argv);
    // Only reached when the restart failed: carry on with the ordinary heap.
    restoreTunables(original.c_str());
    unsetenv(tunablesBefore);
#else
    (void)argv;
#endif
}
