// Prints the cost of decimating one channel, per host output sample, for each oversampling factor.
#include "engine/Decimator.h"
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
// The decimator takes factor input samples per output sample, so the input is blockSize × factor
// long, and the same block is fed every time.
void timeFactor (int factor)
{
    constexpr int blockSize = 512;
    constexpr int blocks = 20000;

    Decimator decimator;
    decimator.setFactor (factor);
    std::vector<float> input (static_cast<size_t> (blockSize * factor));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> ((i * 7919) % 1000) * 0.002f - 1.0f;
    std::vector<float> output (blockSize);

    // 100 untimed blocks first.
    for (int i = 0; i < 100; ++i)
        decimator.process (input.data(), output.data(), blockSize);

    float checksum = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i)
    {
        decimator.process (input.data(), output.data(), blockSize);
        // Summing one output per block keeps the results in use, so the processing can't be
        // optimised away.
        checksum += output[static_cast<size_t> (i % blockSize)];
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const double nsPerOutput = elapsed.count() / (static_cast<double> (blocks) * blockSize) * 1.0e9;
    std::printf ("decimator factor %d %4d taps %8.2f ns per output sample (checksum %g)\n",
                 decimator.factor, factor == 1 ? 0 : decimator.numTaps, nsPerOutput, static_cast<double> (checksum));
}
} // namespace

int main()
{
    for (int factor : { 4, 2, 1 })
        timeFactor (factor);
    return 0;
}
