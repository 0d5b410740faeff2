#pragma once

// Big listings live in a hundred-odd megabytes of small allocations. glibc backs its heap with
// transparent huge pages only when asked through a tunable, which it reads at start-up: so the
// process starts itself once more with the tunable set, before anything else has happened, and then
// puts GLIBC_TUNABLES back as it was, so the processes it starts get the user's environment. On a
// virtual machine, where every page fault is costly, this cuts the time a 300k listing takes to load
// by about a third (674 to 424 ms on an idle machine).
// Does nothing where the tunable is set already, off glibc, or when the restart is not possible; set
// GLIBC_TUNABLES=glibc.malloc.hugetlb=0 to skip it (under valgrind, say). Call first in main().
//
// Against mimalloc 2.0 linked in with large OS pages (mi_option_large_os_pages; 2.0 has no separate
// arena eager commit), scripts/bench with both binaries side by side, 2 busy cores, best of 5-7:
//   300k films, second launch: this 843, 858, 602 ms; mimalloc 727, 712, 625 ms (three runs)
//   100k films, second launch: this 175, 253 ms;      mimalloc 207, 215 ms
//   300k peak resident memory: this 144-147 MB;       mimalloc 150-156 MB (the target is 150 MB)
// The times trade places from run to run; the memory does not, so glibc with huge pages stays.
void restartWithHugePageHeap(char** argv);
