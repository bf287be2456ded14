#pragma once
// What the benchmarks that measure bundles against a reference share: their own command-line options and
// the summary of repetitions (median, spread, ratio to the reference).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace VelquinBench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// "lowest..highest" of the repetitions, in percent of their median.
inline std::string Spread(const std::vector<double>& values)
{
    const double median = Median(values);
    if (values.empty() || median == 0.0)
        return "-";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof(text), "%+.1f%%..%+.1f%%", 100.0 * (*low / median - 1.0), 100.0 * (*high / median - 1.0));
    return text;
}

// The ratio of each repetition's pair, summed up as "median [lowest..highest]".
inline std::string Ratio(const std::vector<double>& mine, const std::vector<double>& theirs)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
        if (theirs[i] > 0.0)
            ratios.push_back(mine[i] / theirs[i]);
    if (ratios.empty())
        return "-";
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    char text[96];
    std::snprintf(text, sizeof(text), "%5.2f [%4.2f..%4.2f]", Median(ratios), *low, *high);
    return text;
}

// Takes "--name=value" out of the arguments; the value, or fallback.
inline int TakeOption(int& argc, char** argv, const char* name, int fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0)
            continue;
        const int value = std::atoi(argv[i] + prefix.size());
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        return value > 0 ? value : fallback;
    }
    return fallback;
}

} // namespace VelquinBench
