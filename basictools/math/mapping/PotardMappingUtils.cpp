/*
 * Turns a curve text into a shared curve object. GetMappingFromString looks the whole text up in
 * one mutex-guarded cache and, on a miss, has BuildCurve pick a class by the name before the first
 * parenthesis, with numbers read by ParseMappingParameters. Failures leave as exceptions, so a
 * returned pointer is never null. The cache owns each curve and nothing here erases one, so
 * callers must not delete what they get.
 */
#include "basictools/math/mapping/PotardMappingUtils.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/InversePotardMapping.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/math/mapping/TableMappings.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Velquin {
namespace MappingTools {

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const char* const kDefaultMappingSpec = "linear";

namespace {

// Names are compared exactly, including case: "x(2)" does not select the "X" curve.
const char* const kTypeLinear = "linear";
const char* const kTypeReverse = "reverse";
const char* const kTypePolynomial = "X";
const char* const kTypeInvPolynomial = "InvX";
const char* const kTypeExp = "Exp";
const char* const kTypeBipolarExp = "BipolarExp";
const char* const kTypeBipolarPolynomial = "BipolarX";
const char* const kTypeVariableCenter = "BipolarVariableCenterInvPow";
const char* const kTypeHarmonic = "Harmonic";
const char* const kTypePiecewiseLinear = "PiecewiseLinear";
const char* const kTypeInverse = "Inverse";
const char* const kTypeStToFreq = "StToFreq";
const char* const kTypePotA = "PotA";
const char* const kTypeEnveloppeTime = "EnveloppeTime";
const char* const kTypeMixerTime = "MixerTime";
const char* const kTypeVuMeter = "VuMeter";

// The "PotA" taper: the exponential curve of k 4.4294891, with its s given as exact float bits.
constexpr float kPotAK = 4.4294891f;
// About 1 / (e^4.4294891 - 1) = 1 / 82.89, which brings the curve to 1 at position 1. A change of
// k needs a new s.
constexpr float kPotAS = 0.012064393f;

struct MappingCache
{
    std::mutex mutex;
    // Held by unique_ptr, so a curve stays at its address when the map rehashes.
    std::unordered_map<std::string, std::unique_ptr<IPotardMapping>> curves;
};

// The local static is built on the first call, under the language's thread-safe initialisation, so
// it also works for callers running during static initialisation.
MappingCache& GetCache()
{
    static MappingCache cache;
    return cache;
}

[[noreturn]] void ThrowNotWellFormed(const std::string& spec)
{
    VTHROW("Not well formed mapping tag " + spec +
           " - Expected: Type(Order,Center), where order is a float and type can be X,InvX,Exp,BipolarExp,BipolarX");
}

// Leading float of text; trailing characters are ignored.
bool ReadFloat(const std::string& text, float& value)
{
    // Fails when no number starts the text or the number is out of range; value is then left
    // untouched.
    const NumberPrefix<float> read = ParseNumberPrefix<float>(text);
    if (read.length == 0 || read.outOfRange)
        return false;
    value = read.value;
    return true;
}

// Scales e^k - 1 to 1, so that the curve ends at 1. For k = 1 this is 1 / 1.71828 = 0.58198.
float ExpScale(float k)
{
    return 1.0f / (std::exp(k) - 1.0f);
}

std::unique_ptr<IPotardMapping> BuildCurve(const std::string& spec)
{
    // Without a parenthesis, find gives npos and substr takes the whole text as the type.
    const std::string type = spec.substr(0, spec.find('('));
    // The four types tested first take no parameters and return before parsing, so text in
    // parentheses after them is not read.
    if (type == kTypePotA)
        return std::make_unique<ExponentialPotardMapping>(kPotAK, kPotAS);
    if (type == kTypeEnveloppeTime)
        return std::make_unique<EnveloppeTimeMapping>();
    if (type == kTypeMixerTime)
        return std::make_unique<MixerTimeMapping>();
    if (type == kTypeVuMeter)
        return std::make_unique<VuMeterMapping>();

    float order = 1.0f;
    float centre = 0.5f;
    // Runs before the remaining types are tested, so malformed parameters throw even for "linear",
    // which ignores them, and for unknown types.
    PotardMappingUtils::ParseMappingParameters(spec, order, centre);
    if (type == kTypeLinear)
        return std::make_unique<LinearPotardMapping>();
    if (type == kTypeReverse)
        return std::make_unique<ReversePotardMapping>();
    if (type == kTypePolynomial)
        return std::make_unique<PolynomialPotardMapping>(order);
    if (type == kTypeInvPolynomial)
        return std::make_unique<InvPolynomialPotardMapping>(order);
    if (type == kTypeExp)
        return std::make_unique<ExponentialPotardMapping>(order, ExpScale(order));
    if (type == kTypeBipolarExp)
        return std::make_unique<BipolarExpPotardMapping>(order, ExpScale(order));
    if (type == kTypeBipolarPolynomial)
        return std::make_unique<BipolarPolynomialPotardMapping>(order);
    if (type == kTypeVariableCenter)
        return std::make_unique<BipolarVariableCenterInvPowPotardMapping>(order, centre);
    if (type == kTypeHarmonic)
        return std::make_unique<HarmonicMapping>(order);
    if (type == kTypePiecewiseLinear)
        return std::make_unique<PiecewiseLinearPotardMapping>(order);
    if (type == kTypeInverse)
        return std::make_unique<InversePotardMapping>(order, centre);
    // Here the two numbers are the base frequency and the semitone count: StToFreq(440,13) runs
    // from 440 to 440 * 2^(12 / 12) = 880.
    if (type == kTypeStToFreq)
        return std::make_unique<SemiToneToFreqMapping>(order, centre);
    VTHROW("Potard Mapping not found " + spec);
}

} // namespace

const IPotardMapping* PotardMappingUtils::GetMappingFromString(const std::string& spec)
{
    MappingCache& cache = GetCache();
    // Held through the build as well, so two threads asking for the same new text cannot build it
    // twice. The mutex is not recursive: a curve constructor must not call back into this method.
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto found = cache.curves.find(spec);
    if (found != cache.curves.end())
        return found->second.get();
    // A curve whose construction throws is not cached.
    std::unique_ptr<IPotardMapping> curve = BuildCurve(spec);
    // The key is the text as written, so "X(2)" and "X(2.0)" get separate curves.
    return cache.curves.emplace(spec, std::move(curve)).first->second.get();
}

void PotardMappingUtils::ParseMappingParameters(const std::string& spec, float& order, float& centre)
{
    const std::size_t open = spec.find('(');
    if (open == std::string::npos)
    {
        order = 1.0f;
        centre = 0.5f;
        return;
    }
    // Everything after the first "(" but the string's last character (the closing parenthesis).
    const std::size_t innerStart = open + 1;
    // For "X(2)", innerStart is 2 and the length is 4 - 1 - 2 = 1, giving "2". "X()" gives an
    // empty text, which is refused below as an order.
    const std::string inner =
        innerStart < spec.size() ? spec.substr(innerStart, spec.size() - 1 - innerStart) : std::string();
    std::string orderText = inner;
    std::string centreText;
    // Splits at the last comma: "3,0.25" gives order 3 and centre 0.25. A comma with nothing after
    // it throws.
    const std::size_t comma = inner.rfind(',');
    float readCentre = 0.5f;
    if (comma != std::string::npos)
    {
        orderText = inner.substr(0, comma);
        centreText = inner.substr(comma + 1);
        if (!ReadFloat(centreText, readCentre))
            ThrowNotWellFormed(spec);
    }
    float readOrder = 0.0f;
    if (!ReadFloat(orderText, readOrder))
        ThrowNotWellFormed(spec);
    // Written only once both numbers have been read, so a throw leaves the caller's variables
    // unchanged. Ranges are left to the curve constructors.
    order = readOrder;
    centre = readCentre;
}

std::string PotardMappingUtils::GetDefaultMappingSpec()
{
    return kDefaultMappingSpec;
}

} // namespace MappingTools
} // namespace Velquin
