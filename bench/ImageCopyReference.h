#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace bench {

// The floor of any decoder: a fresh buffer of the decoded image's bytes,
// written once by a plain memcpy from memory that is already there.
inline void copyImageBytes(benchmark::State& state, std::size_t imageBytes)
{
    const std::vector<unsigned char> source(imageBytes, 0x5A);
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> image(new unsigned char[imageBytes]);
        std::memcpy(image.get(), source.data(), imageBytes);
        benchmark::DoNotOptimize(image.get());
        benchmark::ClobberMemory();
    }
}

} // namespace bench
