#pragma once

// Big listings live in a hundred-odd megabytes of small allocations. glibc backs its heap with
// transparent huge pages only when asked through a tunable, which it reads at start-up: so the
// process starts itself once more with the tunable set, before anything else has happened. On a
// virtual machine, where every page fault is costly, this halves the time a 300k listing takes to load.
// Does nothing where the tunable is set already, off glibc, or when the restart is not possible; set
// GLIBC_TUNABLES=glibc.malloc.hugetlb=0 to skip it (under valgrind, say). Call first in main().
void restartWithHugePageHeap(char** argv);
