#include "heap/arenalimit.h"

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

// Prints how many arenas glibc made once the heap set-up ran and eight threads allocated at the same
// moment, as the media engine's do when a stream opens.
int main()
{
    limitHeapArenas();
    constexpr int threads = 8;
    std::barrier start(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&start] {
            start.arrive_and_wait();
            std::vector<void*> blocks;
            for (int n = 0; n < 2000; ++n)
                blocks.push_back(std::malloc(64 + std::size_t(n % 512)));
            for (void* block : blocks)
                std::free(block);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    malloc_info(0, out);
    std::fclose(out);
    const std::string info(text, size);
    int heaps = 0;
    for (auto at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1))
        ++heaps;
    std::free(text);
    std::printf("%d\n", heaps);
    return 0;
}

