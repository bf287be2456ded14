#pragma once
// What the benchmarks that measure bundles against a reference share: their own command-line options and
// the summary of repetitions (median, spread, ratio to the reference).
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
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

// A figure for the printed tables without the process locale: printf's "%.Nf", or "%+.Nf" with `sign`.
inline std::string Fixed(double value, int decimals, bool sign = false)
{
    std::string text = Velquin::FormatNumber(value, Velquin::NumberFormat::kFixed, decimals);
    if (sign && text.front() != '-')
        text.insert(0, "+");
    return text;
}

// "lowest..highest" of the repetitions, in percent of their median.
inline std::string Spread(const std::vector<double>& values)
{
    const double median = Median(values);
    if (values.empty() || median == 0.0)
        return "-";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return Fixed(100.0 * (*low / median - 1.0), 1, true) + "%.." + Fixed(100.0 * (*high / median - 1.0), 1, true) + "%";
}

// "lowest..highest" of the repetitions, in their unit.
inline std::string Range(const std::vector<double>& values)
{
    if (values.empty())
        return "-";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return Fixed(*low, 2) + ".." + Fixed(*high, 2);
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
    std::snprintf(text, sizeof(text), "%5s [%4s..%4s]", Fixed(Median(ratios), 2).c_str(), Fixed(*low, 2).c_str(),
                  Fixed(*high, 2).c_str());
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

// The process's resident memory now, in KiB.
inline double ResidentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Figures of one kind per bundle, one value per repetition.
using Figures = std::map<std::string, std::vector<double>>;

// One "key value" figure of a child run, on a line of its own, without the process locale.
inline void PrintFigure(const char* key, double value, int decimals)
{
    std::printf("%s %s\n", key, Fixed(value, decimals).c_str());
}

// Runs `self` with `arguments` (already quoted) and adds each "key value" pair it prints to the figures;
// false when it failed or printed none.
inline bool RunChild(const std::string& self, const std::string& arguments, Figures& figures)
{
    const std::string command = "'" + self + "' " + arguments;
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return false;
    char line[512];
    bool read = false;
    while (std::fgets(line, sizeof(line), child))
    {
        // "key value key value …", numbers without the process locale, as PrintFigure writes them.
        std::string key;
        std::size_t at = 0;
        const std::string text(line);
        while (at < text.size())
        {
            const std::size_t begin = text.find_first_not_of(" \t\n", at);
            if (begin == std::string::npos)
                break;
            const std::size_t end = std::min(text.find_first_of(" \t\n", begin), text.size());
            const std::string word = text.substr(begin, end - begin);
            at = end;
            if (key.empty())
            {
                key = word;
                continue;
            }
            const auto number = Velquin::ParseNumberPrefix<double>(word.c_str());
            if (number.length != word.size())
                break;
            figures[key].push_back(number.value);
            key.clear();
            read = true;
        }
    }
    return pclose(child) == 0 && read;
}

} // namespace VelquinBench
