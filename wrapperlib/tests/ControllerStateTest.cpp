// The host's state through the controller: what getState writes restores another instance, and what is
// not a state changes nothing.
#include "ControllerTestSupport.h"
#include "HostStateTestSupport.h"

#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/HostState.h"

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::TestController;
using Velquin::Testing::TestStream;

namespace {

class ControllerState : public ControllerTest
{
protected:
    // The state of a controller whose Mix was set to mix.
    std::string SavedState(float mix, bool modified)
    {
        TestController& source = CreateInitialized();
        const auto id = static_cast<std::uint32_t>(IdOf(source, "Mix"));
        EXPECT_TRUE(source.SetParamValue(kOriginEdit, id, ParamValue(mix)));
        EXPECT_TRUE(FlushMessageThread());
        source.GetPresetManager()->SetModified(modified);
        TestStream stream;
        EXPECT_EQ(source.getState(&stream), Steinberg::kResultOk) << AllLog();
        return stream.Bytes();
    }
};

TEST_F(ControllerState, StateOfOneInstanceRestoresAnotherOnTheMessageThread)
{
    for (const bool modified : {false, true})
    {
        SCOPED_TRACE(modified);
        const std::string saved = SavedState(0.25f, modified);
        TestController& target = CreateInitialized();
        const auto mix = static_cast<std::uint32_t>(IdOf(target, "Mix"));
        ASSERT_NE(target.GetParamFloat(mix), 0.25f);

        TestStream stream(saved);
        ASSERT_EQ(target.setState(&stream), Steinberg::kResultOk) << AllLog();
        ASSERT_TRUE(FlushMessageThread());

        EXPECT_FLOAT_EQ(target.GetParamFloat(mix), 0.25f) << AllLog();
        const JuceVelquinLib::PresetData current = target.GetPresetManager()->GetCurrentPreset();
        EXPECT_EQ(current.mId.mName, kStateName);
        EXPECT_EQ(current.mId.mPack, kStateName);
        EXPECT_EQ(target.GetPresetManager()->IsModified(), modified);
        EXPECT_FALSE(target.GetControllerState().mStateLoading.load());
    }
}

TEST_F(ControllerState, WhatIsNotAStateLeavesTheInstanceAsItWas)
{
    const std::string saved = SavedState(0.25f, false);
    struct Case
    {
        const char* label;
        std::string bytes;
        Steinberg::tresult result;
    } const cases[] = {
        {"garbage", "this is not a preset archive", Steinberg::kResultFalse},
        {"truncated", saved.substr(0, saved.size() / 2), Steinberg::kResultFalse},
        {"empty", "", Steinberg::kResultOk},
    };
    TestController& target = CreateInitialized();
    const auto mix = static_cast<std::uint32_t>(IdOf(target, "Mix"));
    const float before = target.GetParamFloat(mix);
    const JuceVelquinLib::PresetDataId idBefore = target.GetPresetManager()->GetCurrentPreset().mId;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestStream stream(c.bytes);
        EXPECT_EQ(target.setState(&stream), c.result);
        ASSERT_TRUE(FlushMessageThread());
        EXPECT_EQ(target.GetParamFloat(mix), before);
        EXPECT_EQ(target.GetPresetManager()->GetCurrentPreset().mId.ToString(), idBefore.ToString());
        EXPECT_FALSE(target.mHostState.HasState());
    }
    EXPECT_EQ(target.setState(nullptr), Steinberg::kResultOk);
}

} // namespace
