// libFuzzer target: the velocity-curve profile reader on arbitrary ".vel" text. A read either throws, finds
// no profile, stops at an incomplete point (leaving the caller's points alone) or gives the points; the
// values a curve takes from them lie in 0..1, and writing them and reading back gives the same points.
#include "jucevelquinlib/src/widgets/tavik1/VelocityProfileFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

using namespace Velquin::JuceVelquinLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    VelocityProfilePoints points{{-1.0f, -1.0f}};
    VelocityProfileRead read = VelocityProfileRead::kNoRoot;
    try
    {
        read = ParseVelocityProfile(text, points);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    if (read != VelocityProfileRead::kRead)
    {
        if (points.size() != 1 || points[0].first != -1.0f)
            std::abort();
        return 0;
    }
    VelocityProfilePoints held;
    for (const auto& [x, y] : points)
    {
        const float ux = VelocityProfileUnit(x);
        const float uy = VelocityProfileUnit(y);
        if (!(ux >= 0.0f && ux <= 1.0f && uy >= 0.0f && uy <= 1.0f))
            std::abort();
        held.emplace_back(ux, uy);
    }
    VelocityProfilePoints back;
    if (ParseVelocityProfile(FormatVelocityProfile(held), back) != VelocityProfileRead::kRead || back.size() != held.size())
        std::abort();
    for (std::size_t i = 0; i < held.size(); ++i)
        if (std::fabs(back[i].first - held[i].first) > 1e-6f || std::fabs(back[i].second - held[i].second) > 1e-6f)
            std::abort();
    return 0;
}
