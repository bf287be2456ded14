#include "basictools/HostDetection.h"

#include "basictools/SysPaths.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace Velquin::WrapperLib {
namespace {

struct DisplayName
{
    int kind;
    const char* name;
};

const DisplayName kDisplayNames[] = {
    {kHostAbletonLive6, "Ableton Live 6"},
    {kHostAbletonLive7, "Ableton Live 7"},
    {kHostAbletonLive8, "Ableton Live 8"},
    {kHostAbletonLive, "Ableton Live"},
    {kHostAdobeAudition, "Adobe Audition"},
    {kHostAdobePremiere, "Adobe Premiere"},
    {kHostAppleLogic, "Apple Logic"},
    {kHostBitwigStudio, "Bitwig Studio"},
    {kHostCakewalkSonar8, "Cakewalk Sonar 8"},
    {kHostCakewalkSonar, "Cakewalk Sonar"},
    {kHostProTools, "ProTools"},
    {kHostDigitalPerformer, "DigitalPerformer"},
    {kHostFruityLoops, "FruityLoops"},
    {kHostMagixSamplitude, "Magix Samplitude"},
    {kHostPyramix, "Pyramix"},
    {kHostMuseReceptor, "Muse Receptor"},
    {kHostReaper, "Reaper"},
    {kHostCubase4, "Steinberg Cubase 4"},
    {kHostCubase5, "Steinberg Cubase 5"},
    {kHostCubase5Bridged, "Steinberg Cubase 5 Bridged"},
    {kHostCubase6, "Steinberg Cubase 6"},
    {kHostCubase7, "Steinberg Cubase 7"},
    {kHostCubase, "Steinberg Cubase"},
    {kHostNuendo3, "Steinberg Nuendo 3"},
    {kHostNuendo4, "Steinberg Nuendo 4"},
    {kHostNuendo5, "Steinberg Nuendo 5"},
    {kHostNuendo, "Steinberg Nuendo"},
    {kHostWavelab5, "Steinberg Wavelab 5"},
    {kHostWavelab6, "Steinberg Wavelab 6"},
    {kHostWavelab7, "Steinberg Wavelab 7"},
    {kHostWavelab8, "Steinberg Wavelab 8"},
    {kHostWavelab, "Steinberg Wavelab"},
    {kHostSteinbergTestHost, "Steinberg TestHost"},
    {kHostStudioOne, "Studio One"},
    {kHostTracktion3, "Tracktion 3"},
    {kHostTracktion, "Tracktion"},
    {kHostWaveBurner, "WaveBurner"},
    {kHostVstScanner, "VBVSTScanner"},
};

enum class Haystack
{
    kFileName,
    kFullPath,
};

struct DetectionRule
{
    const char* needle;
    Haystack haystack;
    int kind;
};

// Tested in order; the first match wins, so the more specific texts come first.
const DetectionRule kDetectionRules[] = {
    {"Live 6.", Haystack::kFileName, kHostAbletonLive6},
    {"Live 7.", Haystack::kFileName, kHostAbletonLive7},
    {"Live 8.", Haystack::kFileName, kHostAbletonLive8},
    {"Live ", Haystack::kFileName, kHostAbletonLive},
    {"Audition", Haystack::kFileName, kHostAdobeAudition},
    {"Adobe Premiere", Haystack::kFileName, kHostAdobePremiere},
    {"ProTools", Haystack::kFileName, kHostProTools},
    {"SONAR 8", Haystack::kFullPath, kHostCakewalkSonar8},
    {"SONAR", Haystack::kFileName, kHostCakewalkSonar},
    {"Logic", Haystack::kFileName, kHostAppleLogic},
    {"Tracktion 3", Haystack::kFullPath, kHostTracktion3},
    {"Tracktion", Haystack::kFileName, kHostTracktion},
    {"reaper", Haystack::kFileName, kHostReaper},
    {"Cubase4", Haystack::kFileName, kHostCubase4},
    {"Cubase5", Haystack::kFileName, kHostCubase5},
    {"Cubase6", Haystack::kFileName, kHostCubase6},
    {"Cubase7", Haystack::kFileName, kHostCubase7},
    {"Cubase", Haystack::kFileName, kHostCubase},
    {"VSTBridgeApp", Haystack::kFileName, kHostCubase5Bridged},
    {"Wavelab 5", Haystack::kFullPath, kHostWavelab5},
    {"Wavelab 6", Haystack::kFullPath, kHostWavelab6},
    {"Wavelab 7", Haystack::kFullPath, kHostWavelab7},
    {"Wavelab 8", Haystack::kFullPath, kHostWavelab8},
    {"Nuendo", Haystack::kFullPath, kHostNuendo},
    {"Wavelab", Haystack::kFileName, kHostWavelab},
    {"TestHost", Haystack::kFileName, kHostSteinbergTestHost},
    {"rm-host", Haystack::kFileName, kHostMuseReceptor},
    {"FL", Haystack::kFileName, kHostFruityLoops},
    {"Studio One", Haystack::kFullPath, kHostStudioOne},
    {"Digital Performer", Haystack::kFullPath, kHostDigitalPerformer},
    {"VST_Scanner", Haystack::kFileName, kHostVstScanner},
    {"Merging Technologies", Haystack::kFullPath, kHostPyramix},
    {"Sam", Haystack::kFileName, kHostMagixSamplitude},
    {"Bitwig Studio", Haystack::kFileName, kHostBitwigStudio},
};

// The text with every character converted to upper case in the current locale, as the search compares them.
std::string UpperCased(const std::string& text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

int DetectHostApplication(const std::string& hostFullPath)
{
    // A case-insensitive search, character by character, is a search in the upper-cased texts: each haystack
    // is converted once rather than at every position of every row.
    const std::string fileName = UpperCased(GetFileName(hostFullPath));
    const std::string fullPath = UpperCased(hostFullPath);
    for (const DetectionRule& rule : kDetectionRules)
    {
        const std::string& haystack = rule.haystack == Haystack::kFileName ? fileName : fullPath;
        if (!haystack.empty() && haystack.find(UpperCased(rule.needle)) != std::string::npos)
            return rule.kind;
    }
    return kHostUnknown;
}

std::string GetHostKindDisplayName(int kind)
{
    const auto found = std::find_if(std::begin(kDisplayNames), std::end(kDisplayNames),
                                    [kind](const DisplayName& entry) { return entry.kind == kind; });
    return found == std::end(kDisplayNames) ? std::string() : std::string(found->name);
}

int GetHostApplication()
{
    // The process's program does not change: every instance asks, one search answers.
    static const int kind = DetectHostApplication(GetHostFullPath());
    return kind;
}

std::string GetHostApplicationName(int kind)
{
    const std::string name = GetHostKindDisplayName(kind);
    return name.empty() ? GetFileName(GetHostFullPath()) : name;
}

} // namespace Velquin::WrapperLib
