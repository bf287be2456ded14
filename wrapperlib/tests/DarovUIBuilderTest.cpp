// The wrapper's UI builder on GUI XML fixtures with an in-process controller: parameter names of the
// slot, strict parameters, bound components that follow the controller and write back with their own
// origin, the parameter listing, and the GUI parameter controller's answers and value texts.
#include "ControllerTestSupport.h"

#include "basictools/CException.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"
#include "wrapperlib/src/GUI/DarovGuiParamController.h"
#include "wrapperlib/src/GUI/DarovUIBuilder.h"
#include "wrapperlib/src/Params/ParamOrigins.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::TestController;
namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;

namespace {

// Runs the call on the message thread and waits for it.
void OnMessageThread(const std::function<void()>& call)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&] {
        call();
        done.signal();
    });
    ASSERT_TRUE(done.wait(10000));
}

// A widget bound to the parameter of its "param" attribute; it records what its binding tells it.
class BoundWidget : public UI::SmartComponent, public UI::IViewControlled
{
public:
    BoundWidget(const std::string& name, UI::IParameterControllerGenerator* generator, std::int32_t paramId)
        : SmartComponent(name), IViewControlled(generator, paramId, this)
    {
    }
    void UpdateViewFromModel(std::int32_t paramId) override
    {
        mUpdates.push_back(paramId);
        mShown = GetParameterController(paramId)->GetValue();
    }
    void UpdateViewFromModelValue(std::int32_t paramId, float value) override { mValueUpdates.push_back(value); }
    std::string GetParamValueAsString(std::int32_t) override { return mValueText; }

    std::vector<std::int32_t> mUpdates;
    std::vector<float> mValueUpdates;
    float mShown = -1.f;
    std::string mValueText = "0";
};

// The wrapper's builder with the test widget behind the tag "bound-widget".
class TestBuilder : public DarovUIBuilder
{
public:
    using DarovUIBuilder::DarovUIBuilder;
    SmartComponent* CreateFallbackComponent(XmlNode* node, const std::string& name) override
    {
        if (std::string(node->name(), node->name_size()) != "bound-widget")
            return DarovUIBuilder::CreateFallbackComponent(node, name);
        const UI::ParametersAttributes parameters(node, name, GetContext());
        return new BoundWidget(name, this, parameters.id);
    }
};

std::string Gui(const std::string& components)
{
    return R"(<rootnode><components x="0" y="0" w="400" h="300">)" + components + "</components></rootnode>";
}

class DarovUIBuilderTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        mController = &CreateInitialized();
        mMix = IdOf(*mController, "Mix");
        mGuiFolder = mEnv.MakeDir("gui");
    }
    void TearDown() override
    {
        OnMessageThread([this] {
            mBuilder.reset();
            mRoot.reset();
        });
        ControllerTest::TearDown();
    }

    // Builds the components on the message thread with the debug switches; the builder stays.
    bool Build(const std::string& components, std::uint32_t debugFlags = 0)
    {
        const std::string path = mEnv.WriteFile("gui/main.xml", Gui(components));
        bool built = false;
        OnMessageThread([&] {
            mBuilder.reset();
            mRoot = std::make_unique<UI::SmartComponent>("root");
            mRoot->setSize(400, 300);
            mBuilder = std::make_unique<TestBuilder>(nullptr, mController, mRoot.get(), 0);
            mBuilder->SetParamManager(mController);
            mBuilder->SetParamDescProxy(&mController->GetParamDescProxy());
            mBuilder->SetMappingMgr(mController->GetMappingMgr());
            mBuilder->SetSlotIndex(0);
            mBuilder->SetGuiDebugFlags(debugFlags);
            built = mBuilder->BuildUI(path, "", false);
        });
        return built;
    }

    BoundWidget* Widget(const std::string& name) const
    {
        return dynamic_cast<BoundWidget*>(mBuilder->GetContext().FindComponent(name));
    }
    DarovGuiParamController* ControllerOf(BoundWidget* widget) const
    {
        return dynamic_cast<DarovGuiParamController*>(widget->GetEntries().front().controller.get());
    }

    TestController* mController = nullptr;
    std::int32_t mMix = -1;
    std::string mGuiFolder;
    std::unique_ptr<UI::SmartComponent> mRoot;
    std::unique_ptr<TestBuilder> mBuilder;
};

TEST_F(DarovUIBuilderTest, ParameterNamesResolveInTheBuildersSlot)
{
    ASSERT_TRUE(Build(""));
    OnMessageThread([&] {
        bool internal = false;
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "Mix", internal), mMix);
        EXPECT_FALSE(internal) << "without strict parameters the flag is left alone";
        const std::int32_t guiSize = IdOf(*mController, "GUI Size");
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "GUI Size", internal), guiSize);
        EXPECT_TRUE(IsInternalParamId(static_cast<std::uint32_t>(guiSize)));
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "Nothing", internal), -1);

        // The same names seen from slot 1, which has no instrument: nothing is found.
        mBuilder->SetSlotIndex(1);
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "Mix", internal), -1);
        mBuilder->SetSlotIndex(0);

        mBuilder->SetGuiDebugFlags(UI::UIBuilder::kDebugStrictParameters);
        internal = false;
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "GUI Size", internal), guiSize);
        EXPECT_TRUE(internal) << "strict parameters report where the name was found";
        const auto messageFor = [&](bool asInternal) {
            bool flag = asInternal;
            try
            {
                mBuilder->FindParameterForComponent("Knob", "Nothing", flag);
            }
            catch (const CException& error)
            {
                return std::string(error.what());
            }
            return std::string("no error");
        };
        EXPECT_NE(messageFor(false).find("Vst Parameter (name:Nothing,idx:-1) not defined for component Knob"),
                  std::string::npos)
            << messageFor(false);
        EXPECT_EQ(messageFor(true).rfind("Internal Parameter (name:", 0), 0u) << messageFor(true);
    });
}

TEST_F(DarovUIBuilderTest, StrictBuildFailsOnAnUnknownParameterName)
{
    EXPECT_TRUE(Build(R"(<bound-widget title="Knob" param="Mixx" x="0" y="0" w="10" h="10"/>)"));
    EXPECT_FALSE(Build(R"(<bound-widget title="Knob" param="Mixx" x="0" y="0" w="10" h="10"/>)",
                       UI::UIBuilder::kDebugStrictParameters));
    EXPECT_NE(mBuilder->GetLastError().find("Vst Parameter (name:Mixx"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(DarovUIBuilderTest, BoundWidgetFollowsTheControllerAndWritesBackWithItsOwnOrigin)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="MixKnob" param="Mix" x="0" y="0" w="10" h="10"/>
                         <bound-widget title="OtherMix" param="Mix" x="0" y="20" w="10" h="10"/>)"));
    BoundWidget* knob = Widget("MixKnob");
    BoundWidget* other = Widget("OtherMix");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(other, nullptr);
    DarovGuiParamController* binding = ControllerOf(knob);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->GetParamId(), mMix);
    EXPECT_GE(binding->GetOwnOrigin(), kOriginFirstGuiController);
    EXPECT_NE(binding->GetOwnOrigin(), ControllerOf(other)->GetOwnOrigin()) << "each binding has its own origin";

    // The host moves Mix: both widgets hear of it on the message thread.
    EXPECT_EQ(mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(mMix), 0.25), Steinberg::kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] {
        ASSERT_EQ(knob->mUpdates.size(), 1u);
        EXPECT_FLOAT_EQ(knob->mShown, 0.25f);
        EXPECT_FLOAT_EQ(other->mShown, 0.25f);

        // The knob sets Mix: its own change does not come back through the listener, the other widget
        // hears of it, and the controller has the value.
        knob->mUpdates.clear();
        other->mUpdates.clear();
        binding->SetValue(0.75f, false);
    });
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] {
        EXPECT_TRUE(knob->mUpdates.empty());
        EXPECT_EQ(other->mUpdates.size(), 1u);
        EXPECT_FLOAT_EQ(other->mShown, 0.75f);
        EXPECT_FLOAT_EQ(binding->GetValue(), 0.75f);
        EXPECT_DOUBLE_EQ(mController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(mMix)), 0.75);

        // With notify the knob is called back directly, once.
        binding->SetValue(0.5f, true);
        EXPECT_EQ(knob->mUpdates.size(), 1u);
    });
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] { EXPECT_EQ(knob->mUpdates.size(), 1u); });

    // A takeover display value reaches the view as a value, not stored.
    OnMessageThread([&] {
        knob->mValueUpdates.clear();
        binding->ParamChangedNotification(static_cast<std::uint32_t>(mMix), ParamValue(0.3f), kOriginTakeoverDisplay);
        EXPECT_EQ(knob->mValueUpdates, std::vector<float>{0.3f});
    });
}

TEST_F(DarovUIBuilderTest, RebindingMovesTheListenerToTheNewParameter)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Knob" param="Mix" x="0" y="0" w="10" h="10"/>)"));
    BoundWidget* knob = Widget("Knob");
    const std::int32_t feedback = IdOf(*mController, "Feedback");
    OnMessageThread([&] {
        mBuilder->RebindParameterController(knob->GetEntries().front().controller.get(), feedback);
        EXPECT_EQ(ControllerOf(knob)->GetParamId(), feedback);
        EXPECT_EQ(ControllerOf(knob)->GetName(), "Feedback");
        mBuilder->RebindParameterController(nullptr, feedback);
        knob->mUpdates.clear();
    });
    mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(mMix), 0.1);
    mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(feedback), 0.2);
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] { EXPECT_EQ(knob->mUpdates, std::vector<std::int32_t>{feedback}); });
}

TEST_F(DarovUIBuilderTest, ControllerAnswersFromTheDescriptorAndTheLiveParameter)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Wave" param="LFO_Waveform" x="0" y="0" w="10" h="10"/>
                         <bound-widget title="Mix" param="Mix" x="0" y="0" w="10" h="10"/>
                         <bound-widget title="Size" param="GUI Size" x="0" y="0" w="10" h="10"/>)"));
    OnMessageThread([&] {
        DarovGuiParamController* wave = ControllerOf(Widget("Wave"));
        DarovGuiParamController* mix = ControllerOf(Widget("Mix"));
        DarovGuiParamController* size = ControllerOf(Widget("Size"));
        EXPECT_TRUE(wave->IsDiscrete());
        EXPECT_EQ(wave->GetNbDiscreteValues(), static_cast<std::int32_t>(wave->GetItemList().size()));
        EXPECT_EQ(size->GetItemList(), (std::vector<std::string>{"Small", "Medium", "Large"}));
        EXPECT_FALSE(mix->IsDiscrete());
        EXPECT_EQ(mix->GetNbDiscreteValues(), 0);
        EXPECT_EQ(mix->GetUnit(), "%");
        EXPECT_TRUE(mix->IsResetable());
        EXPECT_FLOAT_EQ(mix->GetDefaultValue(), 0.5f);
        EXPECT_TRUE(mix->CanAutomate());
        EXPECT_FALSE(size->CanAutomate());
        EXPECT_TRUE(mix->AffectsPreset());
        EXPECT_FALSE(mix->IsDataParameter());
        EXPECT_EQ(mix->GetDisplayName(), "Mix");

        // Discrete index: three items, 1.0 is the last one, 0.34 the second.
        size->SetValue(1.f, false);
        EXPECT_EQ(size->GetDiscreteIndex(), 2);
        size->SetValue(0.34f, false);
        EXPECT_EQ(size->GetDiscreteIndex(), 1);
        EXPECT_EQ(size->GetValueText(), "Medium");

        // The view's text with the unit.
        Widget("Mix")->mValueText = "42";
        EXPECT_EQ(mix->GetValueText(), "42 %");
    });
}

TEST_F(DarovUIBuilderTest, ValueTextsByUnit)
{
    struct Case
    {
        const char* text;
        const char* unit;
        const char* expected;
    };
    const Case cases[] = {
        {"-3.5", "dB", "-3.5 dB"},
        {"-3.5", "", "-3.5"},
        {"0.25", "s-ms", "250 ms"},
        {"1.5", "s-ms", "1.500 s"},
        {"12.5", "ms-s prec-1-2", "12.50 ms"},
        {"2500", "ms-s prec-1-2", "2.5 s"},
        {"0.5", "s-ms prec-2", "500 ms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DarovGuiParamController::FormatValueText(c.text, c.unit), c.expected) << c.text << " " << c.unit;
    EXPECT_THROW(DarovGuiParamController::FormatValueText("abc", "s-ms"), std::invalid_argument);
    EXPECT_THROW(DarovGuiParamController::FormatValueText("1", "s-ms prec-x"), std::invalid_argument);
}

TEST_F(DarovUIBuilderTest, UnreadableValueTextIsLoggedAndShownAsItIs)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Mix" param="Mix" x="0" y="0" w="10" h="10"/>)"));
    OnMessageThread([&] {
        BoundWidget* widget = Widget("Mix");
        widget->mValueText = "loud";
        std::string text;
        EXPECT_NO_THROW(text = ControllerOf(widget)->GetValueText());
        EXPECT_EQ(text, "loud %");
    });
    EXPECT_GE(CountLog("cannot be formatted"), 1u);
}

TEST_F(DarovUIBuilderTest, LearnMarkerFollowsTheReservedParameters)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Mix" param="Mix" x="0" y="0" w="40" h="40"/>)"));
    const std::int32_t learn = mController->GetMidiLearnParamId();
    const std::int32_t changed = mController->GetSelectedParamIdParam();
    ASSERT_NE(learn, -1);
    ASSERT_NE(changed, -1);
    OnMessageThread([&] {
        BoundWidget* widget = Widget("Mix");
        JuceVelquinLib::MidiAssignable::Init(*widget, mController, widget);
        JuceVelquinLib::MidiAssignable& marker = widget->GetEntries().front().midi;
        ASSERT_TRUE(marker.mIsMidiAssignable);
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(learn), ParamValue(1.f));
        EXPECT_TRUE(marker.mMidiLearnOn);
        EXPECT_TRUE(marker.GetCCLabel()->isVisible());

        // An assignment record of the parameter sets the marker's controller.
        JuceVelquinLib::MidiAssignmentChange record;
        record.mParamId = mMix;
        record.mCC = 74;
        record.mChannel = 0;
        widget->mValueUpdates.clear();
        ControllerOf(widget)->ParamChangedNotification(static_cast<std::uint32_t>(changed),
                                                       ParamValue(&record, sizeof(record)), kOriginEdit);
        EXPECT_EQ(marker.mCC, 74);
        EXPECT_EQ(widget->mValueUpdates, std::vector<float>{-1.f});

        // A record of another size is logged and ignored.
        ControllerOf(widget)->ParamChangedNotification(static_cast<std::uint32_t>(changed), ParamValue("abc", 3),
                                                       kOriginEdit);
        EXPECT_EQ(marker.mCC, 74);
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(learn), ParamValue(0.f));
        EXPECT_FALSE(marker.mMidiLearnOn);
    });
    EXPECT_EQ(CountLog("ParamIdMidiAssignmentChanged data value size is wrong for param :" + std::to_string(mMix) +
                       ", is 3 should be :24"),
              1u);
}

// The listing file below a private desktop folder.
class ParamListingTest : public DarovUIBuilderTest
{
protected:
    void SetUp() override
    {
        DarovUIBuilderTest::SetUp();
        const char* previous = std::getenv("XDG_DESKTOP_DIR");
        mHadDesktop = previous != nullptr;
        if (mHadDesktop)
            mPreviousDesktop = previous;
        mDesktop = mEnv.MakeDir("desk");
        setenv("XDG_DESKTOP_DIR", mDesktop.c_str(), 1);
    }
    void TearDown() override
    {
        if (mHadDesktop)
            setenv("XDG_DESKTOP_DIR", mPreviousDesktop.c_str(), 1);
        else
            unsetenv("XDG_DESKTOP_DIR");
        DarovUIBuilderTest::TearDown();
    }
    std::string Listing() const
    {
        std::ifstream file(mDesktop + "/param.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string mDesktop;
    std::string mPreviousDesktop;
    bool mHadDesktop = false;
};

TEST_F(ParamListingTest, ListsHostThenInternalParametersWithTheirItems)
{
    ASSERT_TRUE(Build(""));
    mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(mMix), ParamValue(0.25f));
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] { mBuilder->DumpParametersInfo(false); });
    const std::string listing = Listing();
    EXPECT_NE(listing.find("Param: Mix                  - Id:3      - Val: 0.25  \n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Param: GUI Size"), std::string::npos);
    EXPECT_NE(listing.find(" ---- Small\n ---- Medium\n ---- Large\n"), std::string::npos);
    EXPECT_NE(listing.find("- Id:-2147483648"), std::string::npos) << "the first internal parameter";
    EXPECT_NE(listing.find("- Id:-2147483647"), std::string::npos);
    EXPECT_EQ(listing.find("MIDI CC helper "), std::string::npos);
    EXPECT_LT(listing.find("Param: Mix"), listing.find("Param: GUI Size"));
    EXPECT_EQ(CountLog("Parameters Infos Done"), 1u);

    OnMessageThread([&] { mBuilder->DumpParametersInfo(true); });
    EXPECT_NE(Listing().find("MIDI CC helper "), std::string::npos);
}

TEST_F(ParamListingTest, NoDesktopFolderSkipsTheListing)
{
    ASSERT_TRUE(Build(""));
    setenv("XDG_DESKTOP_DIR", "", 1);
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    OnMessageThread([&] { mBuilder->DumpParametersInfo(false); });
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(CountLog("Parameters Infos skipped: no desktop folder is known"), 1u);
    EXPECT_EQ(CountLog("Parameters Infos Done"), 0u);
}

} // namespace
