// Checks the filter's single-precision control curves over every float input of their domains against
// the correctly rounded result (worked out in long double), and prints per curve the largest distance
// in ulps and how many inputs are more than one ulp away. Takes about a minute on four threads.
//
//   FilterCurveAccuracy [NAME]   (only the curves whose name starts with NAME)
#include "engine/FilterCurves.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{
struct Curve
{
    const char* name;
    float lowest, highest;
    std::function<float (float)> single;
    std::function<long double (long double)> exact;
};

// Distance in ulps between two positive floats: the count of floats between them.
int64_t ulpsApart (float a, float b)
{
    int32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return std::abs ((int64_t) x - (int64_t) y);
}

// Where the domain splits into one part per thread.
std::vector<float> endpointsOf (float lowest, float highest, int parts)
{
    std::vector<float> points;

    for (int p = 0; p <= parts; ++p)
        points.push_back (lowest + (highest - lowest) * (float) p / (float) parts);

    points.back() = highest;
    return points;
}

struct Result
{
    int64_t worst = 0, beyondOne = 0, inputs = 0;
    float worstInput = 0.0f;
};

Result check (const Curve& curve, float from, float to)
{
    Result result;

    for (float x = from; x <= to; x = std::nextafter (x, INFINITY))
    {
        const float rounded = (float) curve.exact ((long double) x);
        const int64_t apart = ulpsApart (curve.single (x), rounded);
        ++result.inputs;

        if (apart > 1)
            ++result.beyondOne;

        if (apart > result.worst)
        {
            result.worst = apart;
            result.worstInput = x;
        }

        if (x == to)
            break;
    }

    return result;
}
} // namespace

int main (int argc, char** argv)
{
    const long double log2Of900_6 = std::log2 ((long double) 900.6f);
    const Curve curves[] {
        { "cutoff 6.9 x 900.6^cv", -0.05f, 1.15f, [] (float cv) { return filterCurves::cutoffForControl (cv); },
          [log2Of900_6] (long double cv) { return 6.9L * std::exp2 (cv * log2Of900_6); } },
        { "output gain 10^x (rev 3)", -0.2716f, -0.064f, [] (float e) { return filterCurves::outputGainForExponent (e, true); },
          [] (long double e) { return std::pow (10.0L, e); } },
        { "output gain 1.45 x 10^x (rev 1/2)", -0.2716f, -0.064f, [] (float e) { return filterCurves::outputGainForExponent (e, false); },
          [] (long double e) { return 1.45L * std::pow (10.0L, e); } },
        { "tan x", 0.0f, 1.12f, [] (float x) { return filterCurves::tan<float, double> (x); }, [] (long double x) { return std::tan (x); } },
    };

    constexpr int threads = 4;

    for (const auto& curve : curves)
    {
        if (argc > 1 && std::strncmp (curve.name, argv[1], std::strlen (argv[1])) != 0)
            continue;

        // Each part ends on the float below the next one's start, so every input is checked once.
        const auto points = endpointsOf (curve.lowest, curve.highest, threads);
        std::vector<Result> results (threads);
        std::vector<std::thread> workers;

        for (int t = 0; t < threads; ++t)
        {
            const float to = t + 1 < threads ? std::nextafter (points[(size_t) t + 1], -INFINITY) : points[(size_t) t + 1];
            workers.emplace_back ([&, t, to] { results[(size_t) t] = check (curve, points[(size_t) t], to); });
        }

        for (auto& worker : workers)
            worker.join();

        Result total;

        for (const auto& r : results)
        {
            total.inputs += r.inputs;
            total.beyondOne += r.beyondOne;

            if (r.worst > total.worst)
            {
                total.worst = r.worst;
                total.worstInput = r.worstInput;
            }
        }

        std::printf ("%-36s %11lld inputs from %g to %g: at most %lld ulp from the correctly rounded result (at %.9g), %lld beyond 1 ulp\n",
                     curve.name, (long long) total.inputs, curve.lowest, curve.highest, (long long) total.worst, total.worstInput,
                     (long long) total.beyondOne);
    }

    return 0;
}
