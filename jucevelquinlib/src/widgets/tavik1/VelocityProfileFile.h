#pragma once
// Velocity-curve profiles (".vel"): an XML document whose "rootnode" holds one "velocity-curve-point" per
// point, in x order, each with "x" then "y" written with six decimals through the locale-free number pair; y grows
// upwards. No JUCE here, so that the reader can be fuzzed alone.
// Thread: any.
#include "basictools/xml_tools/XmlTools.h"

#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

using VelocityProfilePoints = std::vector<std::pair<float, float>>;

enum class VelocityProfileRead
{
    kRead,       // every point element had both values
    kNoRoot,     // no "rootnode": not a profile
    kIncomplete, // a point element lacks "x" or "y": nothing is taken
};

// The points of a parsed document, in document order. A value without a leading number, or beyond the
// float range, throws (std::invalid_argument, std::out_of_range); what follows the number is ignored.
VelocityProfileRead ReadVelocityProfile(const XmlDocument& document, VelocityProfilePoints& points);

// The same on a file's text; a malformed document throws CException "Failed to parse file: ...".
VelocityProfileRead ParseVelocityProfile(std::string text, VelocityProfilePoints& points);

// The document as written to a ".vel" file.
std::string FormatVelocityProfile(const VelocityProfilePoints& points);

// A profile's value as a curve takes it: within 0..1, NaN as 0.
float VelocityProfileUnit(float value);

} // namespace Velquin::JuceVelquinLib
