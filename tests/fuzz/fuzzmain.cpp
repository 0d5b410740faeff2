#include "entries/fuzzentries.h"
#include "core/log.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

// One libFuzzer executable per reader: ONDRIL_FUZZ_TARGET names the entry it drives.
namespace {
const FuzzEntries::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Every entry calls its reader directly: no application, event loop or thread is needed.
    (void)argc;
    (void)argv;
    std::setlocale(LC_NUMERIC, "C");
    log().setEcho(false);
    target = FuzzEntries::find(ONDRIL_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz entry named %s\n", ONDRIL_FUZZ_TARGET);
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    target->run({data, size});
    return 0;
}
