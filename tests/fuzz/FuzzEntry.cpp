// libFuzzer's entry points for a fuzzer program of one target.

#include "tests/fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (fuzz::targets().size() != 1) {
        std::fprintf(stderr, "a fuzzer program links exactly one target, not %zu\n", fuzz::targets().size());
        std::abort();
    }
    fuzz::setUpProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::outcome().clear();
    fuzz::targets().front().run({ data, size });
    return 0;
}
