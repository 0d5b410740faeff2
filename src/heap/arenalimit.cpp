/*
 * Caps glibc malloc's arenas with mallopt unless the environment already does; even an empty
 * MALLOC_ARENA_MAX counts, as only presence is tested.
 */
#include "heap/arenalimit.h"

#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int arenas = 2;

} // namespace

void limitHeapArenas()
{
#if defined(__GLIBC__)
    if (std::getenv("MALLOC_ARENA_MAX"))
        return;
    if (const char* tunables = std::getenv("GLIBC_TUNABLES"); tunables && std::strstr(tunables, "arena_max"))
        return;
    mallopt(M_ARENA_MAX, arenas);
#endif
}
