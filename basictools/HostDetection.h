#pragma once
// Which host application loaded the plug-in, told from the host executable's name and path.
// Thread: any (reads the process's executable path on every call).
#include <string>

namespace Velquin::WrapperLib {

enum HostApplication : int
{
    kHostUnknown = 0,
    kHostAbletonLive6 = 1,
    kHostAbletonLive7 = 2,
    kHostAbletonLive8 = 3,
    kHostAbletonLive = 4,
    kHostAdobeAudition = 5,
    kHostAdobePremiere = 6,
    kHostAppleLogic = 7,
    kHostBitwigStudio = 9,
    kHostCakewalkSonar8 = 10,
    kHostCakewalkSonar = 11,
    kHostProTools = 12,
    kHostDigitalPerformer = 13,
    kHostFruityLoops = 14,
    kHostMagixSamplitude = 16,
    kHostPyramix = 18,
    kHostMuseReceptor = 19,
    kHostReaper = 20,
    kHostCubase4 = 21,
    kHostCubase5 = 22,
    kHostCubase5Bridged = 23,
    kHostCubase6 = 24,
    kHostCubase7 = 25,
    kHostCubase = 26,
    kHostNuendo3 = 27,
    kHostNuendo4 = 28,
    kHostNuendo5 = 29,
    kHostNuendo = 30,
    kHostWavelab5 = 31,
    kHostWavelab6 = 32,
    kHostWavelab7 = 33,
    kHostWavelab8 = 34,
    kHostWavelab = 35,
    kHostSteinbergTestHost = 36,
    kHostStudioOne = 37,
    kHostTracktion3 = 38,
    kHostTracktion = 39,
    kHostWaveBurner = 40,
    kHostVstScanner = 41,
};

// The host kind of the running process; kHostUnknown when nothing matches. Detected once per process.
int GetHostApplication();
// The display name of a kind, or the host executable's file name for a kind without one.
std::string GetHostApplicationName(int kind);

// The detection itself, on an executable's full path.
int DetectHostApplication(const std::string& hostFullPath);
// The display name of a kind; empty for a kind without one.
std::string GetHostKindDisplayName(int kind);

} // namespace Velquin::WrapperLib
