// The parameters kept in the preference file: saved when the controller changes them and at terminate,
// applied by the next instance.
#include "ControllerTestSupport.h"

#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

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
