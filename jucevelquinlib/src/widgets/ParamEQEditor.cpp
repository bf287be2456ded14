/*
 * Draws a five-band equalizer curve with draggable points and ties both to parameters. Normalized
 * parameter values pass through EqResponse, which turns them into hertz, decibels and Q, then into
 * filter coefficients and finally into a pixel path. ParamEQ fills the bands from its parameter
 * controllers; a drag writes new values and then reads them back through UpdateViewFromModel. That
 * refresh has a fixed order: plot size, bands and points, coefficients, path. The screen axis is
 * logarithmic while the parameter is piecewise linear between breakpoints, so each direction needs
 * its own conversion.
 */
#include "jucevelquinlib/src/widgets/ParamEQEditor.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;
using DeclarativeUI::IParameterControllerGenerator;
using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
namespace UIBuilderUtils = DeclarativeUI::UIBuilderUtils;

// ---- Laws ----

const std::array<float, 11> EqResponse::kFrequencies = {20.0f,       130.105f,    319.81f,     661.677f,
                                                        1204.197f,   2018.0f,     3242.0581f,  5129.896f,
                                                        8095.8008f,  12761.026f,  20000.0f};
// Linear gain factors, from a tenth to ten times. GainToDb spreads these 19 entries over 18 equal
// segments, so its factor 18 must change with the table. Entry 9 is 1.0, which puts 0 dB exactly
// at a normalized gain of 0.5.
const std::array<float, 19> EqResponse::kGainSteps = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                                      2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
// Six entries make the five segments that QOf counts on.
const std::array<float, 6> EqResponse::kQSteps = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};

// Cuts to one decimal instead of rounding, and drops the decimal when nothing is left of it: 440
// gives 440 and 1234.5 gives 1.2K. DrawGainGrid uses it for decibels too, so negative values must
// work.
std::string FormatFrequency(double value)
{
    const bool thousands = value >= 1000.0;
    double x = thousands ? value * 0.001 : value;
    x = std::floor(x * 10.0) * 0.1;
    std::string text = x != std::floor(x) ? FormatFloat(static_cast<float>(x), 1)
                                          : FormatFloat(static_cast<float>(std::floor(x)), 0);
    if (thousands)
        text += "K";
    return text;
}

// Moving average over at most five values. The sums read the untouched input, so a smoothed value
// never feeds its neighbour. For 0, 0, 10, 0, 0 the result is 0, 3.33, 2, 3.33, 0.
std::vector<float> SmoothCurve(const std::vector<float>& values)
{
    const auto n = static_cast<std::ptrdiff_t>(values.size());
    std::vector<float> smoothed(values.size());
    for (std::ptrdiff_t i = 0; i < n; ++i)
    {
        // The window shrinks near the ends so that it stays symmetric and inside the array. The
        // first and last values get radius 0 and remain unchanged.
        const std::ptrdiff_t r = std::min({i, n - 1 - i, std::ptrdiff_t{2}});
        float sum = 0.0f;
        for (std::ptrdiff_t k = i - r; k <= i + r; ++k)
            sum += values[static_cast<std::size_t>(k)];
        smoothed[static_cast<std::size_t>(i)] = sum / static_cast<float>(2 * r + 1);
    }
    return smoothed;
}

// Index of the last breakpoint at or below minFrequency, or -1 when the minimum lies below 20 Hz.
// Callers use the index plus one, so -1 still leads to a valid entry.
std::int32_t EqResponse::FirstBreakpoint() const
{
    std::int32_t found = -1;
    for (std::size_t i = 0; i < kFrequencies.size(); ++i)
        if (kFrequencies[i] <= static_cast<float>(minFrequency))
            found = static_cast<std::int32_t>(i);
    // The law starts at the breakpoint after this one: at least one must follow.
    return std::min(found, static_cast<std::int32_t>(kFrequencies.size()) - 2);
}

std::int32_t EqResponse::LastBreakpoint() const
{
    std::int32_t found = -1;
    for (std::size_t i = 0; i < kFrequencies.size(); ++i)
        if (kFrequencies[i] <= static_cast<float>(maxFrequency))
            found = static_cast<std::int32_t>(i);
    // Keeps at least one breakpoint after the first index, so iMin + 1 never passes iMax in the
    // conversions below.
    return std::max(found, FirstBreakpoint() + 1);
}

// Walks the breakpoints from iMin + 1 to iMax in equal steps of x and blends linearly between
// neighbours. With limits of 20 and 20000 Hz, iMin is 0 and iMax is 10: x = 0.5 gives y = 4.5,
// halfway between 2018 and 3242 Hz, about 2630 Hz. x = 0 gives 130.105 Hz, not 20.
float EqResponse::NormalizedToFrequency(float x) const
{
    const std::int32_t iMin = FirstBreakpoint();
    const std::int32_t iMax = LastBreakpoint();
    if (x >= 1.0f)
        return static_cast<float>(maxFrequency);
    // Written as a negation so that NaN also lands here and never reaches the integer cast.
    if (!(x >= 0.0f))
        return kFrequencies[static_cast<std::size_t>(iMin + 1)];
    const float y = static_cast<float>(iMax - iMin - 1) * x;
    const auto k = static_cast<std::int32_t>(y);
    const float u = y - static_cast<float>(k);
    // The clamps keep both indices in the table when y falls on the last breakpoint.
    const auto lo = static_cast<std::size_t>(std::clamp(iMin + 1 + k, 0, 10));
    const auto hi = static_cast<std::size_t>(std::clamp(iMin + 2 + k, 0, 10));
    return (1.0f - u) * kFrequencies[lo] + u * kFrequencies[hi];
}

// For a band with its own range, the position of the frequency between 20 and 20000 Hz is carried
// over linearly to rangeMin and rangeMax. A range of 20 to 20000 therefore leaves the frequency as
// it was, apart from rounding.
double EqResponse::BandFrequency(float x, const EqBand& band) const
{
    const double f = NormalizedToFrequency(x);
    if (!band.HasRange())
        return f;
    const double t = std::clamp((f - kFrequencies[0]) / (kFrequencies[10] - kFrequencies[0]), 0.0, 1.0);
    return (1.0 - t) * band.rangeMin + t * band.rangeMax;
}

// Logarithmic pixel position, rounded down to a whole pixel. With a span of 20 to 20000 Hz, 200 Hz
// is one decade of three and lies a third of the plot width from the left margin.
double EqResponse::FrequencyToX(double f) const
{
    const double x = std::floor(marginLeft + std::log(f / minFrequency) / std::log(static_cast<double>(Ratio())) *
                                                 PlotWidth());
    // A band whose range starts at 0 Hz lies far left, never at an undefined pixel.
    if (std::isnan(x))
        return marginLeft;
    // Bounds infinite results, so that later casts to int stay defined.
    return std::clamp(x, -1.0e6, 1.0e6);
}

// Inverse of BandFrequency followed by FrequencyToX: pixel to hertz, out of the band's range, then
// back to the breakpoint scale. With limits of 20 and 20000 Hz, 2630 Hz falls in the segment from
// index 5, giving (0.5 + 4) / 9 = 0.5.
float EqResponse::XToBandNormalized(double px, const EqBand& band) const
{
    const double W = PlotWidth();
    // A plot without width has no usable scale, and the division below needs W above zero.
    if (W <= 0.0)
        return 0.0f;
    double f = minFrequency * std::pow(10.0, std::log10(static_cast<double>(Ratio())) * (std::trunc(px) - marginLeft) / W);
    if (band.HasRange())
    {
        // Undoes the blend in BandFrequency; a pixel outside the band's range sticks to its nearer
        // end.
        const double t = std::clamp((f - band.rangeMin) / (band.rangeMax - band.rangeMin), 0.0, 1.0);
        f = (1.0 - t) * kFrequencies[0] + t * kFrequencies[10];
    }
    const std::int32_t iMin = FirstBreakpoint();
    const std::int32_t iMax = LastBreakpoint();
    std::int32_t j = -1;
    for (std::int32_t i = iMin + 1; i <= iMax; ++i)
        if (f >= kFrequencies[static_cast<std::size_t>(i)])
            j = i;
    // Below the first usable breakpoint the parameter has no smaller value, so everything left of
    // it maps to 0.
    if (j < 0)
        return 0.0f;
    // Must come before the interpolation, which reads entry J + 1. It also covers iMax == iMin +
    // 1, where the divisor iMax - iMin - 1 would be zero.
    if (j == iMax)
        return 1.0f;
    const auto J = static_cast<std::size_t>(j);
    return static_cast<float>(((f - kFrequencies[J]) / (kFrequencies[J + 1] - kFrequencies[J]) + (j - iMin - 1)) /
                              (iMax - iMin - 1));
}

float EqResponse::GainToDb(float g)
{
    float linear = 0.1f;
    if (g >= 1.0f)
        linear = 10.0f;
    else if (g >= 0.0f)
    {
        // g is below 1 here, so k is at most 17 and k + 1 stays in the table.
        const auto k = static_cast<std::size_t>(18.0f * g);
        const float u = 18.0f * g - static_cast<float>(k);
        linear = (1.0f - u) * kGainSteps[k] + u * kGainSteps[k + 1];
    }
    return 20.0f * std::log10(linear);
}

// Blends between the Q steps, then scales for the displayed span. A q of 0.5 gives 2.5 segments,
// halfway between 4 and 8, so 6 before scaling. Negative values and NaN give 1.
float EqResponse::QOf(float q) const
{
    // Has to happen before the range tests, since it swaps which end gives the highest Q.
    if (invertedQ)
        q = 1.0f - q;
    float value = 1.0f;
    if (q >= 1.0f)
        value = 20.0f;
    else if (q >= 0.0f)
    {
        const auto k = static_cast<std::size_t>(5.0f * q);
        const float u = 5.0f * q - static_cast<float>(k);
        value = (1.0f - u) * kQSteps[k] + u * kQSteps[k + 1];
    }
    const double decades = static_cast<double>(static_cast<std::int32_t>(kFrequencies[10]) /
                                               static_cast<std::int32_t>(kFrequencies[0]));
    // The factor is 1 when Ratio() is 1000, the same span as the breakpoint table. A ratio of 10
    // gives 2 to the power 2/3, about 1.59, so peaks are computed narrower in a shorter span.
    return static_cast<float>(value * std::pow(2.0, 1.0 - std::log10(static_cast<double>(Ratio())) / std::log10(decades)));
}

// Turns each band's normalized values into second-order filter coefficients, with the leading
// denominator coefficient normalized to 1. Run it after any change to frequency, gain, q or shape
// and before CascadeMagnitude, which reads only the stored results.
void EqResponse::ComputeCoefficients()
{
    const double root2 = std::sqrt(2.0);
    for (EqBand& band : bands)
    {
        const double f = BandFrequency(band.frequency, band);
        const double G = GainToDb(band.gain);
        // The tangent compensates for the frequency warping of the bilinear transform, so the
        // corner or centre lands on f itself.
        const double K = std::tan(juce::MathConstants<double>::pi * f / kSampleRate);
        const double K2 = K * K;
        // V comes from the absolute gain and is never below 1. Boost and cut use the same V with
        // numerator and denominator exchanged, so a cut of some decibels exactly mirrors the equal
        // boost. At 0 dB, V is 1, both polynomials match and the band has no effect.
        const double V = std::pow(10.0, std::abs(G) / 20.0);
        const double rootV = std::sqrt(2.0 * V);
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        switch (band.shape)
        {
        case EqBandShape::kLowShelf:
            // In the boost branch the gain V multiplies the K2 terms of the numerator, which
            // dominate at low frequencies: the response is V at 0 Hz and 1 at the top.
            if (G >= 0.0)
            {
                const double D = 1.0 + root2 * K + K2;
                b0 = (1.0 + rootV * K + V * K2) / D;
                b1 = 2.0 * (V * K2 - 1.0) / D;
                b2 = (1.0 - rootV * K + V * K2) / D;
                a1 = 2.0 * (K2 - 1.0) / D;
                a2 = (1.0 - root2 * K + K2) / D;
            }
            else
            {
                const double D = 1.0 + rootV * K + V * K2;
                b0 = (1.0 + root2 * K + K2) / D;
                b1 = 2.0 * (K2 - 1.0) / D;
                b2 = (1.0 - root2 * K + K2) / D;
                a1 = 2.0 * (V * K2 - 1.0) / D;
                a2 = (1.0 - rootV * K + V * K2) / D;
            }
            break;
        case EqBandShape::kHighShelf:
            // Here V multiplies the constant terms of the numerator instead, so the gain V applies
            // at the top and 0 Hz keeps a gain of 1.
            if (G >= 0.0)
            {
                const double D = 1.0 + root2 * K + K2;
                b0 = (V + rootV * K + K2) / D;
                b1 = 2.0 * (K2 - V) / D;
                b2 = (V - rootV * K + K2) / D;
                a1 = 2.0 * (K2 - 1.0) / D;
                a2 = (1.0 - root2 * K + K2) / D;
            }
            else
            {
                // E is V times the D below. The numerator divides by E and the denominator by D,
                // so the leading denominator coefficient stays 1 and the cut of 1 / V appears only
                // at high frequencies.
                const double E = V + rootV * K + K2;
                b0 = (1.0 + root2 * K + K2) / E;
                b1 = 2.0 * (K2 - 1.0) / E;
                b2 = (1.0 - root2 * K + K2) / E;
                const double r = std::sqrt(2.0 / V);
                const double D = 1.0 + r * K + K2 / V;
                a1 = 2.0 * (K2 / V - 1.0) / D;
                a2 = (1.0 - r * K + K2 / V) / D;
            }
            break;
        case EqBandShape::kPeak:
        {
            // Only peaks use Q; the shelves have a fixed slope built on the square root of 2.
            const double Qd = QOf(band.q);
            if (G >= 0.0)
            {
                const double D = 1.0 + K / Qd + K2;
                b0 = (1.0 + V * K / Qd + K2) / D;
                // Numerator and denominator differ only in the K / Qd term, so the middle
                // coefficients are equal in both branches.
                b1 = a1 = 2.0 * (K2 - 1.0) / D;
                b2 = (1.0 - V * K / Qd + K2) / D;
                a2 = (1.0 - K / Qd + K2) / D;
            }
            else
            {
                const double D = 1.0 + V * K / Qd + K2;
                b0 = (1.0 + K / Qd + K2) / D;
                b1 = a1 = 2.0 * (K2 - 1.0) / D;
                b2 = (1.0 - K / Qd + K2) / D;
                a2 = (1.0 - V * K / Qd + K2) / D;
            }
            break;
        }
        }
        // BandMagnitude unpacks the values in this same order.
        band.coefficients = {b0, b1, b2, a1, a2};
    }
}

// Evaluates both polynomials at a point on the unit circle, multiplied through by z squared, which
// doesn't change the magnitude. The double-angle identities replace further sine and cosine calls:
// c2 is cos(2w), and 2 * c * n is sin(2w).
double EqResponse::BandMagnitude(const EqBand& band, double f)
{
    const auto& [b0, b1, b2, a1, a2] = band.coefficients;
    const double w = 2.0 * juce::MathConstants<double>::pi * f / kSampleRate;
    const double c = std::cos(w);
    const double n = std::sin(w);
    const double c2 = c * c - n * n;
    const double num = std::hypot(b0 * c2 + b1 * c + b2, (2.0 * b0 * c + b1) * n);
    const double den = std::hypot(c2 + a1 * c + a2, (2.0 * c + a1) * n);
    return num / den;
}

// Bands in series multiply their linear magnitudes, which equals adding decibels. With no band on,
// the result is 1, or 0 dB.
double EqResponse::CascadeMagnitude(double f) const
{
    double magnitude = 1.0;
    for (const EqBand& band : bands)
        if (band.IsOn())
            magnitude *= BandMagnitude(band, f);
    return magnitude;
}

// Maps -dbRange to the bottom of the plot, 0 dB to its middle and +dbRange to its top. Levels
// beyond the range, infinite ones included, stick to the edge.
double EqResponse::LevelToY(double db) const
{
    const double H = PlotHeight();
    const double y = (mHeight - marginBottom) - (dbRange + db) * H / (2.0 * dbRange);
    if (std::isnan(y))
        return marginTop + H / 2.0;
    // std::clamp needs its upper bound at or above the lower one, so a negative plot height counts
    // as zero.
    return std::clamp(y, static_cast<double>(marginTop), marginTop + std::max(H, 0.0));
}

// The height follows the normalized gain, not the decibels of the curve: a gain of 0.75 puts the
// point a quarter of the plot height below the top margin. OnPointDragged inverts this same rule,
// so both must change together.
juce::Point<int> EqResponse::PointCentre(const EqBand& band) const
{
    return {static_cast<int>(BandNormalizedToX(band.frequency, band)),
            marginTop + static_cast<int>((1.0f - band.gain) * static_cast<float>(PlotHeight()))};
}

// A gain of exactly 0.5 is 0 dB, where a band does nothing. The first band is tested even when it
// is off; a false answer costs only the shortcut in BuildCurvePath, as the full calculation then
// gives the same level.
bool EqResponse::IsFlat() const
{
    if (bands.empty() || bands.front().gain != 0.5f)
        return false;
    return std::all_of(bands.begin() + 1, bands.end(),
                       [](const EqBand& band) { return !band.IsOn() || band.gain == 0.5f; });
}

// Samples the response once per pixel column and builds two paths: the open line, and a closed
// area that also spans the left and right margins. The coefficients must be up to date.
void EqResponse::BuildCurvePath(juce::Path& curve, juce::Path& fill) const
{
    curve.clear();
    fill.clear();
    const auto level = [this](double f) { return LevelToY(20.0 * std::log10(CascadeMagnitude(f))); };
    const double H = PlotHeight();
    const double W = PlotWidth();
    curve.startNewSubPath(static_cast<float>(marginLeft), static_cast<float>(level(minFrequency)));
    fill.startNewSubPath(0.0f, static_cast<float>(H / 2.0));
    const bool flat = IsFlat();
    const double end = FrequencyToX(maxFrequency) - 0.5;
    const double logRatio = std::log10(static_cast<double>(Ratio()));
    std::vector<float> levels;
    std::vector<float> xs;
    // The width test keeps the loop from dividing by zero below; levels then stays empty, and the
    // later checks guard front() and back().
    for (double x = marginLeft + 1; x < end && W > 0.0; x += 1.0)
    {
        xs.push_back(static_cast<float>(x));
        // A flat response needs one evaluation only; every further column repeats it.
        if (flat && !levels.empty())
            levels.push_back(levels.front());
        else
            levels.push_back(static_cast<float>(level(minFrequency * std::pow(10.0, logRatio * (x - marginLeft) / W))));
    }
    // Smoothing works on pixel heights and rounds off steep corners. It keeps the end values, so
    // the curve still starts and ends at its computed levels.
    if (!flat)
        levels = SmoothCurve(levels);
    // Extends the first level to the left edge, as the last one is extended to the right edge
    // below.
    if (!levels.empty())
        fill.lineTo(0.0f, levels.front());
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        curve.lineTo(xs[i], levels[i]);
        fill.lineTo(xs[i], levels[i]);
    }
    if (!levels.empty())
        fill.lineTo(static_cast<float>(mWidth), levels.back());
    fill.lineTo(static_cast<float>(mWidth), static_cast<float>(H / 2.0));
    fill.closeSubPath();
}

// Reads the number in 64 bits and limits it to the 32-bit range, so an oversized value ends at the
// nearest limit instead of wrapping around.
std::int32_t GetPlainIntAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                  std::int32_t defaultValue)
{
    const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    const std::int64_t value = ParseLeadingInteger(attribute->value());
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// ---- Widget ----

namespace {

// Bands 1 to 3 are peaks; 0 and 4 are the shelves, which have no Q entry.
bool IsPeak(std::size_t band)
{
    return band >= 1 && band <= 3;
}

std::size_t GainEntry(std::size_t frequencyEntry)
{
    return frequencyEntry + 1;
}

} // namespace

// Start of a band's block in the parameter list. Shelves take three entries (frequency, gain,
// enabled) and peaks four, with Q before enabled. The blocks start at 0, 3, 7, 11 and 15, so the
// last entry is 17.
std::size_t ParamEQ::FrequencyEntry(std::size_t band)
{
    if (band == 0)
        return 0;
    if (band == 4)
        return 15;
    return 3 + 4 * (band - 1);
}

// Reads the attributes shared by equalizer widgets. The function and line arguments go into the
// exception, so an error names the calling reader.
EqCommonAttributes ReadEqCommonAttributes(XmlNode* node, UIBuilder& builder, const char* function, int line)
{
    auto& context = builder.GetContext();
    EqCommonAttributes common;
    common.style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                context.mPredefinedStyles, context.mStringConstants);
    const XmlNode* style = common.style;
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("color", node, style))
        common.colour = AColour::GetColourFromAttribute(colour, context);
    common.pointSize = GetPlainIntAttribute("point-size", node, style, 10);
    common.numDbLines = GetPlainIntAttribute("dB-lines", node, style, 2);
    // Only the value 1 switches the grid on; other numbers count as off.
    common.drawGrid = GetPlainIntAttribute("draw-grid", node, style, 1) == 1;
    common.drawGlow = GetPlainIntAttribute("draw-glow", node, style, 0) == 1;
    common.pinImage = UIBuilderUtils::GetStringAttribute("pin-image", node, style, "", context.mStringConstants);
    // A missing image is reported here, before the widget is constructed.
    if (!common.pinImage.empty())
    {
        std::string key;
        if (!VelquinImageManager::Instance().FindImageFile(common.pinImage, key, false, true))
            throw CException("Can't find image " + common.pinImage + " for param-eq ", function, line);
    }
    return common;
}

// The glow call draws the line itself, so the plain stroke is an alternative and not an addition.
// Widths grow with the scale s.
void StrokeEqCurve(juce::Graphics& g, const juce::Path& curve, juce::Colour colour, bool glow, float s)
{
    if (glow)
    {
        ALookAndFeel::Instance().StrokePathWithGlow(g, curve, 3.0f * s, 30.0f * s, colour);
        return;
    }
    g.setColour(colour);
    g.strokePath(curve, juce::PathStrokeType(3.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// An id of -1 means that the role has no parameter. That case, an unbound controller and a NaN or
// infinite value all give the fallback, so the response starts from finite values.
float ReadRoleValue(IViewControlled& view, std::int32_t id, float fallback)
{
    IParameterController* controller = id == -1 ? nullptr : FindBoundController(view, id);
    if (controller == nullptr)
        return fallback;
    const float value = controller->GetValue();
    return std::isfinite(value) ? value : fallback;
}

ParamEQAttributes ParamEQ::GetParamEQAttribute(XmlNode* node, UIBuilder& builder)
{
    const EqCommonAttributes common =
        ReadEqCommonAttributes(node, builder, "Velquin::JuceVelquinLib::ParamEQ::GetParamEQAttribute", 937);
    ParamEQAttributes attributes;
    attributes.colour = common.colour;
    attributes.pointSize = common.pointSize;
    attributes.numDbLines = common.numDbLines;
    attributes.numGridLines = GetPlainIntAttribute("freq-lines", node, common.style, 1);
    attributes.drawGrid = common.drawGrid;
    attributes.drawGlow = common.drawGlow;
    attributes.invertedQ = GetPlainIntAttribute("inverted-q", node, common.style, 0) == 1;
    attributes.pinImage = common.pinImage;
    return attributes;
}

// The entry count is checked before any read, and the points are created before the final refresh,
// which moves them through mPoints.
ParamEQ::ParamEQ(const std::string& name, const ParamEQAttributes& attributes, IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mGestures(*this, *this)
{
    SetClickOnMouseDown(true);
    // Entries 0 to 17 are read unchecked further on.
    if (mParamIds.size() < kRoles)
        throw CException("param-eq " + name + ": " + std::to_string(kRoles) + " parameters needed, " +
                             std::to_string(mParamIds.size()) + " given",
                         "jucevelquinlib/src/widgets/ParamEQEditor", __LINE__);
    mColour = attributes.colour;
    mPointSize = attributes.pointSize;
    mNumDbLines = attributes.numDbLines;
    mNumGridLines = attributes.numGridLines;
    mDrawGrid = attributes.drawGrid;
    mDrawGlow = attributes.drawGlow;
    mResponse.invertedQ = attributes.invertedQ;
    // DrawFrequencyGrid divides by this count.
    if (mNumGridLines < 1)
        throw std::runtime_error("mNumGridLines must be greater than 0. widgets/ParamEQEditor");

    mResponse.bands.resize(kBands);
    for (std::size_t band = 0; band < kBands; ++band)
    {
        EqBand& b = mResponse.bands[band];
        b.shape = band == 0 ? EqBandShape::kLowShelf : band == 4 ? EqBandShape::kHighShelf : EqBandShape::kPeak;
        const std::size_t entry = FrequencyEntry(band);
        // Fallbacks place unbound bands at the left end, the middle or the right part of the
        // scale.
        b.frequency = ReadValue(entry, band == 0 ? 0.0f : band == 4 ? 0.7f : 0.5f);
        b.gain = ReadValue(GainEntry(entry), IsPeak(band) ? 0.5f : 0.6f);
        if (IsPeak(band))
            b.q = ReadValue(entry + 2, 0.5f);
        // Rounding up makes any value above 0 and up to 1 count as 1; 0.3 gives 1. The entry comes
        // after Q for peaks and after gain for shelves.
        b.enabled = static_cast<std::int32_t>(std::ceil(ReadValue(entry + (IsPeak(band) ? 3 : 2), 0.0f)));
        if (band == 0)
        {
            b.rangeMin = 20.0f;
            b.rangeMax = 20000.0f;
        }
        if (IParameterController* controller = FindBoundController(*this, mParamIds[entry]))
        {
            const MappingTools::Mapping mapping = controller->GetMapping();
            // A mapping other than 0 to 1 becomes the band's range in hertz and also replaces the
            // low shelf default set above.
            if (mapping.mMin != 0.0f || mapping.mMax != 1.0f)
            {
                b.rangeMin = mapping.mMin;
                b.rangeMax = mapping.mMax;
            }
        }
    }

    for (std::size_t band = 0; band < kBands; ++band)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(band), this, static_cast<int>(band),
                                                      juce::Point<int>(0, 0));
        point->setSize(GetPointSize(), GetPointSize());
        if (point->mColour != mColour)
        {
            point->mColour = mColour;
            point->repaint();
        }
        // JUCE doesn't take ownership here; mPoints keeps the point alive.
        addAndMakeVisible(point.get());
        // A temporary place; the refresh at the end of the constructor moves the point.
        point->SetCenterPosition(100, 100);
        mPoints.push_back(std::move(point));
    }
    // An entry after the fixed roles is optional and holds the selected band.
    if (mParamIds.size() > kRoles)
        mSelectedBandParamId = mParamIds[kRoles];
    if (!attributes.pinImage.empty())
        AddImage("pin-image", attributes.pinImage, true);
    // The cast picks the 8-bit overload of withAlpha; 0x33 is 51 of 255, a fifth of full opacity.
    mGridColour = mColour.withAlpha(static_cast<juce::uint8>(0x33));
    UpdateViewFromModel(-1);
}

ParamEQ::~ParamEQ()
{
    // Ends a running drag first, then detaches the points before mPoints deletes them.
    CloseGestures();
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

float ParamEQ::ReadValue(std::size_t entry, float fallback)
{
    return ReadRoleValue(*this, mParamIds[entry], fallback);
}

// Clearing mDraggedBand makes OnPointDragged ignore the remaining moves of the same mouse press.
void ParamEQ::CloseGestures()
{
    mDraggedBand = kNoBand;
    mGestures.Release();
}

// Ends the gesture before the id changes, so a drag doesn't carry over to another parameter.
void ParamEQ::OnParamIdChanging(std::size_t)
{
    CloseGestures();
}

void ParamEQ::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled())
        CloseGestures();
}

int ParamEQ::GetPointSize() const
{
    return static_cast<int>(static_cast<float>(mPointSize) * GetScale());
}

// Ratio of the current height to the one recorded after loading: 300 against 200 gives 1.5 and a
// curve 4.5 pixels wide. Without a reference height it is 1.
float ParamEQ::Scale() const
{
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

// Current values serve as fallbacks, so a role that can't be read keeps its last state. The
// point's place depends on the plot size, so mResponse.SetSize has to come first.
void ParamEQ::UpdateBand(std::size_t band)
{
    EqBand& b = mResponse.bands[band];
    const std::size_t entry = FrequencyEntry(band);
    b.frequency = ReadValue(entry, b.frequency);
    b.gain = ReadValue(GainEntry(entry), b.gain);
    if (IsPeak(band))
        b.q = ReadValue(entry + 2, b.q);
    b.enabled = static_cast<std::int32_t>(std::ceil(ReadValue(entry + (IsPeak(band) ? 3 : 2), static_cast<float>(b.enabled))));
    const juce::Point<int> centre = mResponse.PointCentre(b);
    mPoints[band]->SetCenterPosition(centre.x, centre.y);
    mPoints[band]->setVisible(b.IsOn());
    // A point that hides under the mouse gets no release: its gesture ends here.
    if (!b.IsOn() && mDraggedBand == band)
        CloseGestures();
}

void ParamEQ::BuildCurvePath()
{
    mResponse.BuildCurvePath(mCurvePath, mFillPath);
}

// An id of -1 asks for a full refresh. A change of the selected band only moves the mark and
// leaves the curve alone; any other id rebuilds all bands, since they share one curve.
void ParamEQ::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId != -1 && paramId == mSelectedBandParamId)
    {
        if (IParameterController* controller = FindBoundController(*this, paramId))
            SelectBand(static_cast<std::size_t>(std::max(controller->GetDiscreteIndex(), 0)), false);
        return;
    }
    mResponse.SetSize(getWidth(), getHeight());
    for (std::size_t band = 0; band < kBands; ++band)
        UpdateBand(band);
    mResponse.ComputeCoefficients();
    BuildCurvePath();
    repaint();
}

void ParamEQ::SelectBand(std::size_t band, bool fromUser)
{
    // Without a selection parameter no point is marked, and an index beyond the last band changes
    // nothing.
    if (mSelectedBandParamId == -1 || band >= kBands)
        return;
    if (mSelectedBand < kBands)
        mPoints[mSelectedBand]->SetCircled(false);
    mSelectedBand = band;
    mPoints[band]->SetCircled(true);
    // A host change only moves the mark: writing it back would answer the host's own automation.
    if (fromUser)
        mGestures.WriteValue(mSelectedBandParamId, static_cast<float>(band) * 0.25f);
}

void ParamEQ::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
}

// Point positions and the curve are stored in pixels, so a new size needs the full refresh.
void ParamEQ::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    for (auto& point : mPoints)
        point->setSize(GetPointSize(), GetPointSize());
    UpdateViewFromModel(-1);
}

void ParamEQ::OnPointPressed(DraggablePoint*, int index, const juce::Point<int>&, const juce::MouseEvent&)
{
    try
    {
        // A negative index becomes a huge unsigned number, so the one comparison below rejects it
        // too.
        const auto band = static_cast<std::size_t>(index);
        if (band >= kBands)
            return;
        // The hold starts before SelectBand writes its parameter, so that write belongs to the
        // same gesture.
        mGestures.Hold();
        mDraggedBand = band;
        SelectBand(band, true);
        // Q drags count from this value, not from the last move, so rounding doesn't add up over a
        // long drag.
        if (IsPeak(band))
            mQAtPress = mResponse.bands[band].q;
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
}

void ParamEQ::OnPointDragged(DraggablePoint*, int index, const juce::Point<int>& centre, const juce::MouseEvent& e)
{
    try
    {
        const auto band = static_cast<std::size_t>(index);
        // Also drops moves that arrive after CloseGestures, for example when the band was switched
        // off during the drag.
        if (band >= kBands || mDraggedBand != band)
            return;
        const float H = static_cast<float>(mResponse.PlotHeight());
        const std::size_t entry = FrequencyEntry(band);
        if (e.mods.isRightButtonDown())
        {
            if (!IsPeak(band) || H <= 0.0f)
                return;
            const float d = std::round(static_cast<float>(e.getDistanceFromDragStartY()));
            // Dragging up raises Q, and one plot height covers the whole range. From 0.5, moving
            // up 50 pixels in a plot 200 high gives 0.75.
            const float q = std::clamp(mQAtPress - std::clamp(d / H, -1.0f, 1.0f), 0.0f, 1.0f);
            mGestures.WriteValue(mParamIds[entry + 2], q);
        }
        else
        {
            const float fN = std::clamp(mResponse.XToBandNormalized(centre.x, mResponse.bands[band]), 0.0f, 1.0f);
            // Inverse of PointCentre: with a top margin of 10 and a plot height of 200, a centre
            // at 60 gives 0.75. A plot without height gives 0.5, which is 0 dB.
            const float gN = H > 0.0f ? std::clamp(1.0f - static_cast<float>(centre.y - mResponse.marginTop) / H, 0.0f, 1.0f)
                                      : 0.5f;
            mGestures.WriteValue(mParamIds[entry], fN);
            mGestures.WriteValue(mParamIds[GainEntry(entry)], gN);
        }
        // Reads the parameters back, so point and curve show what the controllers hold and not the
        // raw mouse position.
        UpdateViewFromModel(-1);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": drag ignored: ", ex.what());
    }
}

void ParamEQ::OnPointReleased(DraggablePoint*, int, const juce::Point<int>&, const juce::MouseEvent&)
{
    CloseGestures();
}

// Resets the band's gain to 0 dB and leaves frequency and Q as they are.
void ParamEQ::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent& e)
{
    try
    {
        const auto band = static_cast<std::size_t>(index);
        if (band >= kBands || e.mods.isRightButtonDown())
            return;
        {
            // The inner block ends the one-off gesture before the view is refreshed.
            const EditGestures::OneOff oneOff(mGestures);
            mGestures.WriteValue(mParamIds[GainEntry(FrequencyEntry(band))], 0.5f);
        }
        UpdateViewFromModel(-1);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": double-click ignored: ", ex.what());
    }
}

void ParamEQ::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    if (mDrawGrid)
    {
        DrawFrequencyGrid(g);
        DrawGainGrid(g);
    }
    StrokeEqCurve(g, mCurvePath, mColour, mDrawGlow, Scale());
    // The fill uses a fifth of the curve colour's own alpha: 51 for an opaque colour.
    g.setColour(mColour.withAlpha(static_cast<juce::uint8>(std::min(255, static_cast<int>(std::lround(mColour.getAlpha() * 0.2))))));
    g.fillPath(mFillPath);
}

// Divides the span into n equal parts on the logarithmic axis. With two parts from 20 to 20000 Hz,
// one dashed line stands at about 632 Hz; with one part only the two end labels remain.
void ParamEQ::DrawFrequencyGrid(juce::Graphics& g)
{
    const float s = Scale();
    const juce::Font font = GetEffectiveFont();
    g.setFont(font);
    const int fh = static_cast<int>(font.getHeight());
    const int n = mNumGridLines;
    const int height = getHeight();
    const double R = mResponse.Ratio();
    const float dashes[] = {5.0f * s, 2.0f * s};
    for (int i = 0; i <= n; ++i)
    {
        const double fi = mResponse.minFrequency * std::pow(R, static_cast<double>(i) / n);
        const double xi = mResponse.FrequencyToX(fi);
        std::string label;
        double left = 0.0;
        int extra = 0;
        if (i > 0 && i < n)
        {
            g.setColour(mGridColour);
            g.drawDashedLine(juce::Line<float>(static_cast<float>(xi), static_cast<float>(mResponse.marginTop),
                                               static_cast<float>(xi), static_cast<float>(height - mResponse.marginBottom)),
                             dashes, 2, s);
            label = FormatFrequency(fi);
            left = xi - 3.0;
        }
        else if (i == 0)
        {
            label = FormatFrequency(fi) + "Hz";
            left = xi;
        }
        else
        {
            // Prints the limit itself: a power that came out just under 20000 would be cut to
            // 19.9K.
            label = FormatFrequency(mResponse.maxFrequency);
            left = xi - 12.0;
            // The last label is centred in a box widened by the right margin.
            extra = mResponse.marginRight;
        }
        const int tw = font.getStringWidth(label);
        g.setColour(mGridColour);
        g.drawText(label, static_cast<int>(left - tw / 2), height - fh, tw + extra, fh, juce::Justification::centred,
                   false);
    }
}

// Goes from the bottom to the top of the range in steps. With two lines per side and a range of 20
// dB it visits -20, -10, 0, 10 and 20: the zero line is solid, the two at 10 dB are dashed, and
// the outermost levels get only their labels.
void ParamEQ::DrawGainGrid(juce::Graphics& g)
{
    const float s = Scale();
    g.setFont(juce::Font(8.0f));
    // Without lines on either side only the 0 dB line and its label are drawn.
    const int n = std::max(mNumDbLines, 0);
    const int range = mResponse.dbRange;
    const int step = n > 0 ? range / n : 0;
    const double H = mResponse.PlotHeight();
    const int bottom = getHeight() - mResponse.marginBottom;
    // Ends the lines where the curve's sampling ends.
    const float xEnd = static_cast<float>(static_cast<int>(mResponse.FrequencyToX(mResponse.maxFrequency) - 0.5));
    const float left = static_cast<float>(mResponse.marginLeft);
    const float dashes[] = {5.0f * s, 2.0f * s};
    for (int i = -n; i <= n; ++i)
    {
        const float yi = static_cast<float>(std::floor(bottom - (i * step + range) * H / (2.0 * range)));
        g.setColour(mGridColour);
        if (i == 0)
            g.drawLine(left, yi, xEnd, yi, 1.0f);
        else if (i > -n && i < n)
            g.drawDashedLine(juce::Line<float>(left, yi, xEnd, yi), dashes, 2, s);
        const int labelWidth = mResponse.marginLeft - 4;
        // Labels live in the left margin, so a margin of 4 pixels or less leaves them out.
        if (labelWidth > 0)
        {
            g.setColour(mColour);
            g.drawText(FormatFrequency(n > 0 ? static_cast<double>(range) / n * i : 0.0) + " db",
                       0, static_cast<int>(yi) - 4, labelWidth, 8, juce::Justification::centred, false);
        }
    }
}

} // namespace Velquin::JuceVelquinLib
