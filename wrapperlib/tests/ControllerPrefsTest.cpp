// The parameters kept in the preference file: saved when the controller changes them and at terminate,
// applied by the next instance.
#include "ControllerTestSupport.h"

#include "basictools/Resources.h"
#include "jucevelquinlib/src/Midi/MidiLearnFiles.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::TestController;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What tells a rewrite apart: the write-aside-and-rename gives a new inode.
struct FileStamp
{
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileStamp& other) const
    {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return {status.st_ino, status.st_mtim};
}

} // namespace

TEST_F(ControllerTest, PreferencesPersistAcrossInstances)
{
    const std::string file = mEnv.Path("product/tmp/plugin.pref.xml");
    {
        TestController& first = CreateInitialized();
        EXPECT_TRUE(std::filesystem::is_directory(mEnv.Path("product/tmp"))) << "created by initialize";
        const std::uint32_t guiSize = static_cast<std::uint32_t>(IdOf(first, "GUI Size"));
        // A controller change of a kept parameter is written at once.
        std::thread([&] { first.SetParamValue(kOriginEdit, guiSize, ParamValue(1.f)); }).join();
        ASSERT_TRUE(FlushMessageThread());
        EXPECT_NE(ReadFile(file).find("<param name=\"GUI Size\" value=\"1.000000\"/>"), std::string::npos)
            << ReadFile(file);
        // A host change of a kept parameter is not: terminate writes it.
        const std::uint32_t channel = static_cast<std::uint32_t>(IdOf(first, "MIDI Channel"));
        {
            ScopedMessageThreadAccess access;
            first.SetParamValue(kOriginHost, channel, ParamValue(0.5f));
        }
        EXPECT_EQ(ReadFile(file).find("<param name=\"MIDI Channel\" value=\"0.500000\"/>"), std::string::npos);
        first.terminate();
        EXPECT_NE(ReadFile(file).find("<param name=\"MIDI Channel\" value=\"0.500000\"/>"), std::string::npos);
        Destroy(first);
    }
    // The last instance took the log with it.
    CaptureLog();
    TestController& second = CreateInitialized();
    EXPECT_FLOAT_EQ(second.GetParamFloat(static_cast<std::uint32_t>(IdOf(second, "GUI Size"))), 1.f);
    EXPECT_FLOAT_EQ(second.GetParamFloat(static_cast<std::uint32_t>(IdOf(second, "MIDI Channel"))), 0.5f);
    EXPECT_TRUE(mLog->Contains("Controller::SetParamValue(GUI Size) 1 ControllerId:2"));
}

TEST_F(ControllerTest, PreferenceNamesWithoutParameterAreSkipped)
{
    mEnv.WriteFile("product/tmp/plugin.pref.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                                  "<param name=\"Gone\" value=\"0.3\"/>\n"
                                                  "<param name=\"Mix\" value=\"0.75\"/>\n</rootnode>\n");
    TestController& controller = CreateInitialized();
    EXPECT_FLOAT_EQ(controller.GetParamFloat(3), 0.75f);
    EXPECT_FALSE(mLog->Contains("SetParamValue(Gone)"));
}

TEST_F(ControllerTest, EmptySlotsKeepNoPreferences)
{
    TestController& controller = CreateInitialized();
    EXPECT_TRUE(controller.SaveParamsToPreferences(1, -1));
    EXPECT_TRUE(controller.SaveParamsToPreferences(2, -1));
    EXPECT_FALSE(controller.SaveParamsToPreferences(3, -1));
}

// Every instance saves the preferences and the user MIDI learn file at its end: an instance that changed
// nothing leaves both files as they are; a changed preference is written.
TEST_F(ControllerTest, AnUnchangedInstanceRewritesNeitherFileAtItsEnd)
{
    const std::string prefs = mEnv.Path("product/tmp/plugin.pref.xml");
    std::string learn;
    // One instance from start to end, with a host change of a kept parameter when `channel` is given.
    const auto runInstance = [&](float channel) {
        TestController& controller = CreateInitialized();
        learn = JuceVelquinLib::GetUserMidiLearnPath(Resources::Instance().GetResourcesFolder());
        if (channel >= 0.f)
        {
            ScopedMessageThreadAccess access;
            const auto id = static_cast<std::uint32_t>(IdOf(controller, "MIDI Channel"));
            controller.SetParamValue(kOriginHost, id, ParamValue(channel));
        }
        controller.terminate();
        Destroy(controller);
    };
    // The first instance of a fresh folder writes an empty learn file; the next one settles its default set.
    runInstance(-1.f);
    runInstance(-1.f);
    const FileStamp prefsBefore = StampOf(prefs);
    const FileStamp learnBefore = StampOf(learn);
    const std::string learnText = ReadFile(learn);
    ASSERT_NE(prefsBefore.inode, 0u) << "written: " << prefs;
    ASSERT_NE(learnBefore.inode, 0u) << "written: " << learn;

    runInstance(-1.f);
    EXPECT_TRUE(StampOf(prefs) == prefsBefore);
    EXPECT_TRUE(StampOf(learn) == learnBefore) << ReadFile(learn) << "\nwas\n" << learnText;

    runInstance(0.25f);
    EXPECT_FALSE(StampOf(prefs) == prefsBefore);
    EXPECT_NE(ReadFile(prefs).find("<param name=\"MIDI Channel\" value=\"0.250000\"/>"), std::string::npos);
    EXPECT_TRUE(StampOf(learn) == learnBefore) << "no learn change";
}

// Two instances open at once, as on two tracks of a song: what the user changes in one, a MIDI learn and a
// kept parameter, outlives the end of the other, which changed nothing.
TEST_F(ControllerTest, WhatOneOfTwoOpenInstancesChangedOutlivesTheOthersEnd)
{
    // An instance before them wrote both files.
    TestController& first = CreateInitialized();
    first.terminate();
    Destroy(first);
    TestController& changed = CreateInitialized();
    TestController& untouched = CreateInitialized();
    const auto mix = IdOf(changed, "Mix");
    const auto channel = static_cast<std::uint32_t>(IdOf(changed, "MIDI Channel"));
    ASSERT_TRUE(changed.SetMIDICCAssigned(mix, 20, 0, false));
    {
        ScopedMessageThreadAccess access;
        changed.SetParamValue(kOriginHost, channel, ParamValue(0.25f));
    }
    changed.terminate();
    Destroy(changed);
    untouched.terminate();
    Destroy(untouched);

    TestController& next = CreateInitialized();
    std::int32_t cc = -1;
    std::int32_t midiChannel = -1;
    EXPECT_TRUE(next.GetAssignedCC(mix, false, cc, midiChannel));
    EXPECT_EQ(cc, 20);
    EXPECT_EQ(midiChannel, 0);
    EXPECT_FLOAT_EQ(next.GetParamFloat(channel), 0.25f);
}
