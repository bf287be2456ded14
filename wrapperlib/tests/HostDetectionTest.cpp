#include "basictools/SysPaths.h"
#include "basictools/HostDetection.h"

#include <gtest/gtest.h>

using namespace Velquin::WrapperLib;

TEST(HostDetection, TableOrderAndCaseInsensitiveMatch)
{
    struct Case
    {
        const char* path;
        int kind;
    };
    const Case cases[] = {
        {"/opt/Live 8.2.2", kHostAbletonLive8},
        {"/opt/Ableton Live 8 Suite", kHostAbletonLive},
        {"/opt/Ableton Live 10 Suite", kHostAbletonLive},
        {"/usr/bin/reaper", kHostReaper},
        {"/usr/bin/REAPER", kHostReaper},
        {"/opt/SONAR 8/SONAR", kHostCakewalkSonar8}, // the full path row comes first
        {"/opt/x/SONAR", kHostCakewalkSonar},
        {"/opt/Cubase5", kHostCubase5},
        {"/opt/Cubase", kHostCubase},
        {"/opt/FL64", kHostFruityLoops},
        {"/opt/flow", kHostFruityLoops}, // any file name holding "fl"
        {"/opt/Studio One 4/Studio One", kHostStudioOne},
        {"/opt/Samplitude", kHostMagixSamplitude},
        {"/opt/Bitwig Studio", kHostBitwigStudio},
        {"/opt/Live 7.exe", kHostAbletonLive7},
        {"/opt/Nuendo 4/host", kHostNuendo},
        {"/opt/Live 6/host", kHostUnknown}, // "Live 6." is looked for in the file name only
        {"/usr/bin/MyHost", kHostUnknown},
        {"", kHostUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectHostApplication(c.path), c.kind) << c.path;
}

TEST(HostDetection, DisplayNames)
{
    EXPECT_EQ(GetHostApplicationName(kHostStudioOne), "Studio One");
    EXPECT_EQ(GetHostApplicationName(kHostVstScanner), "VBVSTScanner");
    EXPECT_EQ(GetHostApplicationName(kHostNuendo4), "Steinberg Nuendo 4");
    // Kinds without a display name give the host executable's file name.
    const std::string exe = Velquin::GetFileName(Velquin::GetHostFullPath());
    for (int kind : {0, 8, 15, 17, 42, -1})
        EXPECT_EQ(GetHostApplicationName(kind), exe) << kind;
}

TEST(HostDetection, RunningProcess)
{
    // The test executable is named wrapperlib_tests: no row matches it.
    EXPECT_EQ(GetHostApplication(), DetectHostApplication(Velquin::GetHostFullPath()));
    EXPECT_EQ(GetHostApplication(), kHostUnknown);
}
