#pragma once

// glibc gives threads heaps of their own ("arenas"), up to eight per core, and each keeps the memory
// its threads freed. The media engine starts new threads for every stream it opens, so a player that
// reconnects every half minute spread its allocations over more and more arenas: a ten-minute soak
// grew by 120 MB and was still climbing. With two arenas (and the trim the player does when a stream
// starts) it stays flat; opening Live TV on 300k channels took no longer than with sixteen.
// Does nothing off glibc, or when MALLOC_ARENA_MAX or the arena_max tunable is set by hand. Call in
// main() before any thread starts.
void limitHeapArenas();
