// The wrapper's UI builder on GUI XML fixtures with an in-process controller: parameter names of the
// slot, strict parameters, bound components that follow the controller and write back with their own
// origin, the parameter listing, and the GUI parameter controller's answers and value texts.
#include "ControllerTestSupport.h"

#include "basictools/CException.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "wrapperlib/src/GUI/DarovGuiParamController.h"
#include "wrapperlib/src/GUI/DarovUIBuilder.h"
#include "wrapperlib/src/GUI/ParamSelector.h"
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
    // Must be called from a thread other than the message thread: the queued call could not run
    // while this wait blocks that thread, and after ten seconds the assertion would fail.
    // Capturing by reference works because the caller stays here until the call has signalled. A
    // failed assertion inside the call returns from the lambda alone, so the test goes on after
    // it.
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
    // The widget is both the component and the view: it hands itself to IViewControlled as the
    // component, and SmartComponent stands first in the base list so that this part already exists
    // then.
    BoundWidget(const std::string& name, UI::IParameterControllerGenerator* generator, std::int32_t paramId)
        : SmartComponent(name), IViewControlled(generator, paramId, this)
    {
    }
    // Records which parameter changed and then reads the value back through the widget's own
    // controller, so mShown proves that the binding can be read and not just that a call arrived.
    void UpdateViewFromModel(std::int32_t paramId) override
    {
        mUpdates.push_back(paramId);
        mShown = GetParameterController(paramId)->GetValue();
    }
    // Keeps the pushed value apart from mShown. A test can thus tell a value handed to the view
    // from a change the view was told to read back.
    void UpdateViewFromModelValue(std::int32_t paramId, float value) override { mValueUpdates.push_back(value); }
    // The answer is the same for each parameter. A test sets mValueText to decide what
    // GetValueText has to format.
    std::string GetParamValueAsString(std::int32_t) override { return mValueText; }

    std::vector<std::int32_t> mUpdates;
    std::vector<float> mValueUpdates;
    // Lies outside the normalized range 0 to 1, so a widget that was not yet updated cannot pass
    // for one showing a real value.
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
        // The tag name is taken with its length, so the comparison does not depend on a
        // terminating zero. Other tags go to the base class, which is how the param-selector
        // fixtures further down still get their component.
        if (std::string(node->name(), node->name_size()) != "bound-widget")
            return DarovUIBuilder::CreateFallbackComponent(node, name);
        // Turns the node's parameter attributes into an id with the builder's context. The builder
        // itself is then passed on as the generator of the widget's parameter controller.
        const UI::ParametersAttributes parameters(node, name, GetContext());
        return new BoundWidget(name, this, parameters.id);
    }
};

// The 400 by 300 area matches the size Build gives the root component.
std::string Gui(const std::string& components)
{
    return R"(<rootnode><components x="0" y="0" w="400" h="300">)" + components + "</components></rootnode>";
}

class DarovUIBuilderTest : public ControllerTest
{
protected:
    // The base set-up comes first because the controller and mEnv are used right after it. The gui
    // folder is where Build writes its main.xml.
    void SetUp() override
    {
        ControllerTest::SetUp();
        mController = &CreateInitialized();
        mMix = IdOf(*mController, "Mix");
        mGuiFolder = mEnv.MakeDir("gui");
    }
    void TearDown() override
    {
        // Components are destroyed on the message thread, as JUCE requires. The builder goes
        // before the root it points to, and both go before the base tear-down, since the builder
        // also holds raw pointers to the controller and its managers.
        OnMessageThread([this] {
            mBuilder.reset();
            mRoot.reset();
            // The build made the process-wide look and feel and image cache.
            JuceVelquinLib::ALookAndFeel::Destroy();
            JuceVelquinLib::VelquinImageManager::Destroy();
        });
        ControllerTest::TearDown();
    }

    // Builds the components on the message thread with the debug switches; the builder stays.
    bool Build(const std::string& components, std::uint32_t debugFlags = 0)
    {
        // The same file is written again on each call, so a second Build within one test replaces
        // the first XML.
        const std::string path = mEnv.WriteFile("gui/main.xml", Gui(components));
        bool built = false;
        OnMessageThread([&] {
            // The old builder holds a raw pointer to the old root, so it has to go before the next
            // line replaces that root.
            mBuilder.reset();
            mRoot = std::make_unique<UI::SmartComponent>("root");
            mRoot->setSize(400, 300);
            mBuilder = std::make_unique<TestBuilder>(nullptr, mController, mRoot.get(), 0);
            mBuilder->SetParamManager(mController);
            // The builder gets its parameter sources and slot before BuildUI, which resolves the
            // names in the XML against them. Configure runs last before the build, so a derived
            // fixture can override what was set here.
            mBuilder->SetParamDescProxy(&mController->GetParamDescProxy());
            mBuilder->SetMappingMgr(mController->GetMappingMgr());
            mBuilder->SetSlotIndex(0);
            mBuilder->SetGuiDebugFlags(debugFlags);
            Configure(*mBuilder);
            // A failed build gives false and leaves the builder in place, so that a test can still
            // read GetLastError from it.
            built = mBuilder->BuildUI(path, "", false);
        });
        return built;
    }

    virtual void Configure(DarovUIBuilder&) {}

    // Gives null when no component has this title and also when the component is of another type.
    // The pointer is borrowed and dies with the next Build.
    BoundWidget* Widget(const std::string& name) const
    {
        return dynamic_cast<BoundWidget*>(mBuilder->GetContext().FindComponent(name));
    }
    // Looks at the first binding, so the widget must have at least one entry; front() on an empty
    // list is undefined. The entry keeps ownership of the controller.
    DarovGuiParamController* ControllerOf(BoundWidget* widget) const
    {
        return dynamic_cast<DarovGuiParamController*>(widget->GetEntries().front().controller.get());
    }

    TestController* mController = nullptr;
    std::int32_t mMix = -1;
    std::string mGuiFolder;
    // Declared before mBuilder so that, members being destroyed in reverse order, the builder
    // would go first even without the tear-down's explicit reset.
    std::unique_ptr<UI::SmartComponent> mRoot;
    std::unique_ptr<TestBuilder> mBuilder;
};

TEST_F(DarovUIBuilderTest, ParameterNamesResolveInTheBuildersSlot)
{
    // An empty GUI is enough here: the lookups below are called on the builder directly and need
    // no component.
    ASSERT_TRUE(Build(""));
    OnMessageThread([&] {
        bool internal = false;
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "Mix", internal), mMix);
        EXPECT_FALSE(internal) << "without strict parameters the flag is left alone";
        const std::int32_t guiSize = IdOf(*mController, "GUI Size");
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "GUI Size", internal), guiSize);
        // Ids are signed in the GUI and unsigned in the controller, hence the cast. An internal id
        // has the top bit set and is negative as a signed number, so a failed lookup must be
        // recognised by -1 and not by being below zero.
        EXPECT_TRUE(IsInternalParamId(static_cast<std::uint32_t>(guiSize)));
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "Nothing", internal), -1);

        // The same names seen from slot 1, which has no instrument: nothing is found.
        mBuilder->SetSlotIndex(1);
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "Mix", internal), -1);
        mBuilder->SetSlotIndex(0);

        // The switches act on the next lookup; no new build is needed.
        mBuilder->SetGuiDebugFlags(UI::UIBuilder::kDebugStrictParameters);
        internal = false;
        EXPECT_EQ(mBuilder->FindParameterForComponent("c", "GUI Size", internal), guiSize);
        EXPECT_TRUE(internal) << "strict parameters report where the name was found";
        // The incoming value of the flag selects the wording of the error, "Vst" for false and
        // "Internal" for true. The lookup takes the flag by reference, so each call works on its
        // own copy. If nothing is thrown, the result "no error" makes the expectations below fail
        // with a readable text.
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
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a test for the prefix.
        EXPECT_EQ(messageFor(true).rfind("Internal Parameter (name:", 0), 0u) << messageFor(true);
    });
}

TEST_F(DarovUIBuilderTest, StrictBuildFailsOnAnUnknownParameterName)
{
    // The same misspelt name is built twice. By default an unknown name does not stop the build;
    // with strict parameters the lookup's error ends it, and its text is kept as the builder's
    // last error.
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
    // GUI bindings take their origins from kOriginFirstGuiController upwards. A binding recognises
    // its own change by this number, so two widgets on one parameter need different ones, or the
    // second would ignore what the first one set.
    EXPECT_GE(binding->GetOwnOrigin(), kOriginFirstGuiController);
    EXPECT_NE(binding->GetOwnOrigin(), ControllerOf(other)->GetOwnOrigin()) << "each binding has its own origin";

    // The host moves Mix: both widgets hear of it on the message thread.
    EXPECT_EQ(mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(mMix), 0.25), Steinberg::kResultOk);
    // The host's change reaches the widgets through the message queue. Without the flush the
    // checks below could run before it arrives.
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] {
        // Nothing was cleared since the build, so a count of exactly one also shows that building
        // had not already called UpdateViewFromModel.
        ASSERT_EQ(knob->mUpdates.size(), 1u);
        EXPECT_FLOAT_EQ(knob->mShown, 0.25f);
        EXPECT_FLOAT_EQ(other->mShown, 0.25f);

        // The knob sets Mix: its own change does not come back through the listener, the other widget
        // hears of it, and the controller has the value.
        knob->mUpdates.clear();
        other->mUpdates.clear();
        // The second argument is the notify switch; with false the knob gets no direct call back
        // either, so its list has to stay empty after the flush.
        binding->SetValue(0.75f, false);
    });
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] {
        EXPECT_TRUE(knob->mUpdates.empty());
        EXPECT_EQ(other->mUpdates.size(), 1u);
        EXPECT_FLOAT_EQ(other->mShown, 0.75f);
        EXPECT_FLOAT_EQ(binding->GetValue(), 0.75f);
        // 0.75 is exact both as float and as double, so the strict comparison holds although the
        // value was set as a float.
        EXPECT_DOUBLE_EQ(mController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(mMix)), 0.75);

        // With notify the knob is called back directly, once.
        binding->SetValue(0.5f, true);
        // Checked within the same message, so this one update must come from the direct call and
        // not from the queue. The check after the flush shows that no queued echo adds a second.
        EXPECT_EQ(knob->mUpdates.size(), 1u);
    });
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] { EXPECT_EQ(knob->mUpdates.size(), 1u); });

    // A takeover display value reaches the view as a value, not stored.
    OnMessageThread([&] {
        knob->mValueUpdates.clear();
        // Calls the notification directly with the takeover origin. The value arrives through
        // UpdateViewFromModelValue, which gets the number itself instead of reading the parameter.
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
        // The existing controller object is passed in and is pointed at Feedback. The widget's
        // entry is read again afterwards to see the new id and name.
        mBuilder->RebindParameterController(knob->GetEntries().front().controller.get(), feedback);
        EXPECT_EQ(ControllerOf(knob)->GetParamId(), feedback);
        EXPECT_EQ(ControllerOf(knob)->GetName(), "Feedback");
        // A null controller is accepted and changes nothing.
        mBuilder->RebindParameterController(nullptr, feedback);
        // Cleared so that the final check counts just the two host changes below and nothing the
        // rebinding itself may have reported.
        knob->mUpdates.clear();
    });
    mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(mMix), 0.1);
    mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(feedback), 0.2);
    ASSERT_TRUE(FlushMessageThread());
    // The exact list matters: an additional Mix id would mean that the old listener is still
    // registered, and an empty list that the new one was not added.
    OnMessageThread([&] { EXPECT_EQ(knob->mUpdates, std::vector<std::int32_t>{feedback}); });
}

TEST_F(DarovUIBuilderTest, ControllerAnswersFromTheDescriptorAndTheLiveParameter)
{
    // The four widgets may overlap because nothing is painted or clicked; they are found by title.
    // Together they cover a discrete host parameter, a continuous one, an internal one and one
    // that holds data.
    ASSERT_TRUE(Build(R"(<bound-widget title="Wave" param="LFO_Waveform" x="0" y="0" w="10" h="10"/>
                         <bound-widget title="Mix" param="Mix" x="0" y="0" w="10" h="10"/>
                         <bound-widget title="Size" param="GUI Size" x="0" y="0" w="10" h="10"/>
                         <bound-widget title="Macro" param="Macro1_Name" x="0" y="0" w="10" h="10"/>)"));
    OnMessageThread([&] {
        DarovGuiParamController* wave = ControllerOf(Widget("Wave"));
        // A macro's name is data whose size follows the name.
        DarovGuiParamController* macro = ControllerOf(Widget("Macro"));
        EXPECT_TRUE(macro->IsDataParameter());
        EXPECT_TRUE(macro->IsVariableSize());
        DarovGuiParamController* mix = ControllerOf(Widget("Mix"));
        DarovGuiParamController* size = ControllerOf(Widget("Size"));
        EXPECT_TRUE(wave->IsDiscrete());
        // The number of steps must agree with the item list, while a continuous parameter answers
        // 0 steps rather than 1.
        EXPECT_EQ(wave->GetNbDiscreteValues(), static_cast<std::int32_t>(wave->GetItemList().size()));
        EXPECT_EQ(size->GetItemList(), (std::vector<std::string>{"80%", "100%", "125%"}));
        EXPECT_FALSE(mix->IsDiscrete());
        EXPECT_EQ(mix->GetNbDiscreteValues(), 0);
        EXPECT_EQ(mix->GetUnit(), "%");
        EXPECT_TRUE(mix->IsResetable());
        EXPECT_FLOAT_EQ(mix->GetDefaultValue(), 0.5f);
        EXPECT_TRUE(mix->CanAutomate());
        EXPECT_FALSE(size->CanAutomate());
        EXPECT_TRUE(mix->AffectsPreset());
        EXPECT_FALSE(mix->IsDataParameter());
        EXPECT_FALSE(mix->IsVariableSize());
        EXPECT_EQ(mix->GetDisplayName(), "Mix");

        // Discrete index: three items, 1.0 is the last one, 0.34 the second.
        size->SetValue(1.f, false);
        EXPECT_EQ(size->GetDiscreteIndex(), 2);
        // 0.34 lies just above one third. It gives index 1 by rounding over the two gaps, 0.34 * 2
        // = 0.68, as well as by cutting into thirds, 0.34 * 3 = 1.02, so this check does not
        // settle which rule is used.
        size->SetValue(0.34f, false);
        EXPECT_EQ(size->GetDiscreteIndex(), 1);
        // The text comes from the item list: the widget itself would have answered "0".
        EXPECT_EQ(size->GetValueText(), "100%");

        // The view's text with the unit.
        Widget("Mix")->mValueText = "42";
        EXPECT_EQ(mix->GetValueText(), "42 %");

        // A data parameter's value text is its text (a tooltip asks for it), not a number.
        const std::string name = "Wobble";
        // The text goes in as bytes with a length, without a terminating zero, and without
        // notifying the view.
        macro->SetData(name.data(), name.size(), false);
        EXPECT_EQ(macro->GetValueText(), "Wobble");
    });
    // Asking a data parameter for a number leaves this line in the log, so a count of zero shows
    // that none of the queries above took that way.
    EXPECT_EQ(CountLog("GetFloat called on a ParamValue containing data."), 0u);
}

TEST_F(DarovUIBuilderTest, ValueTextsByUnit)
{
    // One row: the view's number as text, the parameter's unit string and the text a user should
    // see. The unit string can carry a conversion such as s-ms and, after a space, a precision.
    struct Case
    {
        const char* text;
        const char* unit;
        const char* expected;
    };
    // With s-ms, 0.25 is below one second and becomes 0.25 * 1000 = 250 ms without decimals, while
    // 1.5 stays in seconds with three. With "ms-s prec-1-2" the first digit counts the decimals of
    // seconds and the second those of milliseconds: 12.5 gives 12.50 ms, and 2500 gives 2.5 s. A
    // single digit, as in prec-2, leaves the milliseconds without decimals.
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
    // The static formatter lets the error out for an unreadable number and for an unreadable
    // precision alike. The caller has to deal with it, as GetValueText does in the next test.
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
        // GetValueText must not throw, since a view asks for it while showing itself. It falls
        // back to the raw text followed by a space and the unit.
        EXPECT_NO_THROW(text = ControllerOf(widget)->GetValueText());
        EXPECT_EQ(text, "loud %");
    });
    EXPECT_GE(CountLog("cannot be formatted"), 1u);
}

TEST_F(DarovUIBuilderTest, LearnMarkerFollowsTheReservedParameters)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Mix" param="Mix" x="0" y="0" w="40" h="40"/>)"));
    // The marker follows these two parameters besides the one its widget is bound to. -1 would
    // mean that the controller does not have them, and the casts to unsigned below would then
    // address a wrong id.
    const std::int32_t learn = mController->GetMidiLearnParamId();
    const std::int32_t changed = mController->GetSelectedParamIdParam();
    ASSERT_NE(learn, -1);
    ASSERT_NE(changed, -1);
    OnMessageThread([&] {
        BoundWidget* widget = Widget("Mix");
        JuceVelquinLib::MidiAssignable::Init(*widget, mController, widget);
        // A reference into the widget's entry, not a copy, so it shows each change the controller
        // makes to the marker. It is valid as long as the entry stays where it is.
        JuceVelquinLib::MidiAssignable& marker = widget->GetEntries().front().midi;
        ASSERT_TRUE(marker.mIsMidiAssignable);
        // Set on the message thread, the value reaches the marker before the call returns; the
        // checks follow without a flush, unlike after a host change made from the test's thread.
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(learn), ParamValue(1.f));
        EXPECT_TRUE(marker.mMidiLearnOn);
        EXPECT_TRUE(marker.GetCCLabel()->isVisible());

        // An assignment record of the parameter sets the marker's controller.
        JuceVelquinLib::MidiAssignmentChange record;
        record.mParamId = mMix;
        record.mCC = 74;
        record.mChannel = 0;
        widget->mValueUpdates.clear();
        // The record travels as raw bytes inside a ParamValue, so sender and receiver must agree
        // on its exact layout and size.
        ControllerOf(widget)->ParamChangedNotification(static_cast<std::uint32_t>(changed),
                                                       ParamValue(&record, sizeof(record)), kOriginEdit);
        EXPECT_EQ(marker.mCC, 74);
        // The view hears of the assignment once, through the value callback, with -1. That is no
        // normalized value, so a view must not take it for a position to show.
        EXPECT_EQ(widget->mValueUpdates, std::vector<float>{-1.f});

        // A record of another size is logged and ignored.
        ControllerOf(widget)->ParamChangedNotification(static_cast<std::uint32_t>(changed), ParamValue("abc", 3),
                                                       kOriginEdit);
        // Three bytes arrive where 24 are expected. The size is compared before anything is read,
        // so the marker keeps controller 74 from the valid record.
        EXPECT_EQ(marker.mCC, 74);
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(learn), ParamValue(0.f));
        EXPECT_FALSE(marker.mMidiLearnOn);
    });
    // The message names the bound parameter, since a record of the wrong size has no parameter id
    // that could be relied on. The count of one also shows that the valid record was not reported.
    EXPECT_EQ(CountLog("ParamIdMidiAssignmentChanged data value size is wrong for param :" + std::to_string(mMix) +
                       ", is 3 should be :24"),
              1u);
}

TEST_F(DarovUIBuilderTest, SelectingForAssignmentTurnsLearnOnAndMarksTheParameter)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Mix" param="Mix" x="0" y="0" w="40" h="40"/>
                         <bound-widget title="Size" param="GUI Size" x="0" y="0" w="40" h="40"/>)"));
    OnMessageThread([&] {
        DarovGuiParamController* mix = ControllerOf(Widget("Mix"));
        EXPECT_FALSE(mController->IsMidiLearnOn());
        EXPECT_FALSE(mix->IsSelectedForAssignment());
        // A click with the learn toggle: learning starts with Mix selected.
        EXPECT_TRUE(mix->SelectForAssignment(false, true));
        EXPECT_TRUE(mController->IsMidiLearnOn());
        EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), mMix);
        EXPECT_TRUE(mix->IsSelectedForAssignment());
        mix->ClearMidiAssignSelection();
        // -1 stands for no selection; the same number is expected after the attempt to select an
        // internal parameter.
        EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1);
        EXPECT_FALSE(mix->IsSelectedForAssignment());

        // An internal parameter is never selected.
        ControllerOf(Widget("Size"))->SelectForAssignment(false, false);
        EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1);

        // The same toggle with unselect stops learning.
        mix->SelectForAssignment(true, true);
        EXPECT_FALSE(mController->IsMidiLearnOn());
        EXPECT_FALSE(mix->SelectForAssignment(false, false)) << "Mix is not mappable and learn is off";
    });
}

TEST_F(DarovUIBuilderTest, LearnMarkerShowsTheMappingModes)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Macro" param="Macro1" x="0" y="0" w="40" h="40"/>)"));
    const auto id = [&](const char* name) { return static_cast<std::uint32_t>(IdOf(*mController, name)); };
    const std::int32_t macro = IdOf(*mController, "Macro1");
    OnMessageThread([&] {
        BoundWidget* widget = Widget("Macro");
        JuceVelquinLib::MidiAssignable::Init(*widget, mController, widget);
        JuceVelquinLib::MidiAssignable& marker = widget->GetEntries().front().midi;
        // The mapping flags below concern mappable parameters, so the test uses a macro; Mix is
        // not mappable.
        ASSERT_TRUE(marker.mIsMappable);
        ASSERT_TRUE(marker.mIsAutomatable);
        mController->SetParamValue(kOriginEdit, id("MapAssignModeOn"), ParamValue(1.f));
        EXPECT_TRUE(marker.mMapAssignModeOn);
        // The target's id is sent as a float, which holds each whole number exactly just up to
        // 16777216. Small host ids such as the 3 of Mix survive this, while large ones would be
        // rounded to another parameter's id.
        mController->SetParamValue(kOriginEdit, id("CurrentMapAssignTargetParamId"),
                                   ParamValue(static_cast<float>(macro)));
        EXPECT_TRUE(marker.mIsMapTarget);
        // Any value above zero would not prove more than this one: 0.5 turns macro assignment on,
        // and together with the target set above it makes the target active. Going back to 0 turns
        // it off.
        mController->SetParamValue(kOriginEdit, id("MacroAssignIndex"), ParamValue(0.5f));
        EXPECT_TRUE(marker.mMacroAssignOn);
        EXPECT_TRUE(marker.mMapTargetActive);
        mController->SetParamValue(kOriginEdit, id("MacroAssignIndex"), ParamValue(0.f));
        mController->SetParamValue(kOriginEdit, id("MapAssignModeOn"), ParamValue(0.f));
        EXPECT_FALSE(marker.mMacroAssignOn);
        EXPECT_FALSE(marker.mMapAssignModeOn);

        // A takeover display value leaves the marker alone.
        marker.mMapAssignModeOn = true;
        ControllerOf(widget)->ParamChangedNotification(id("MapAssignModeOn"), ParamValue(0.f), kOriginTakeoverDisplay);
        EXPECT_TRUE(marker.mMapAssignModeOn);
    });
}

TEST_F(DarovUIBuilderTest, ParameterSelectorOnTheControllersMappingManagerOutlivesItsBuilder)
{
    // This fixture sets no selector host, so the selector works on the mapping manager that Build
    // took from the controller, and not on the double used further down.
    ASSERT_TRUE(Build(R"(<param-selector title="Sel" param="Macro1_Dest1" mapping-index="0"
                                         x="0" y="0" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    OnMessageThread([&] {
        auto* selector = dynamic_cast<ParamSelector*>(mBuilder->GetContext().FindComponent("Sel"));
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->GetParamId(), IdOf(*mController, "Macro1_Dest1"));
        const juce::PopupMenu menu = selector->BuildMenu();
        std::vector<std::string> texts;
        // The iterator walks the top level of the menu without entering submenus, so the last text
        // is the last top-level item.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            texts.push_back(it.getItem().text.toStdString());
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "Assign");
        // A new build replaces the builder while the old view still holds its selector.
        mBuilder.reset();
        mRoot.reset();
    });
}

TEST_F(DarovUIBuilderTest, MidiControllerOnTheViewsMacroDrivesItsActiveParameters)
{
    ASSERT_TRUE(Build(R"(<bound-widget title="Mix" param="Mix" x="0" y="0" w="40" h="40"/>)"));
    const std::int32_t macro = IdOf(*mController, "Macro2");
    OnMessageThread([&] {
        BoundWidget* widget = Widget("Mix");
        // The builder hands the new controller over as a raw pointer that the caller owns; the
        // widget takes it through the unique_ptr. From then on the widget is bound to Mix and also
        // listens to Macro2.
        widget->SetMacroController(std::unique_ptr<UI::IParameterController>(
            mBuilder->CreateParameterController(macro, widget, widget)));
        mController->SetParamValue(kOriginMidiController, static_cast<std::uint32_t>(macro), ParamValue(0.3f));
    });
    ASSERT_TRUE(FlushMessageThread());
    // The expected value is the float 0.3f widened to double, about 0.3000000119. A plain 0.3
    // would fail the comparison, because the value passed through a float on its way.
    EXPECT_DOUBLE_EQ(mController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(mMix)), 0.3f);
}

// The listing file below a private desktop folder.
class ParamListingTest : public DarovUIBuilderTest
{
protected:
    void SetUp() override
    {
        DarovUIBuilderTest::SetUp();
        // The environment belongs to the whole process, so the earlier value is kept for the
        // tear-down. It is copied into a string because the pointer from getenv may go stale with
        // the next setenv, and a string must not be built from null.
        const char* previous = std::getenv("XDG_DESKTOP_DIR");
        mHadDesktop = previous != nullptr;
        if (mHadDesktop)
            mPreviousDesktop = previous;
        mDesktop = mEnv.MakeDir("desk");
        setenv("XDG_DESKTOP_DIR", mDesktop.c_str(), 1);
    }
    void TearDown() override
    {
        // An unset variable is removed again and not set to an empty text, since the two are
        // different states for later tests.
        if (mHadDesktop)
            setenv("XDG_DESKTOP_DIR", mPreviousDesktop.c_str(), 1);
        else
            unsetenv("XDG_DESKTOP_DIR");
        DarovUIBuilderTest::TearDown();
    }
    // Reads the file anew on each call, so it shows the state after the latest dump. A missing
    // file gives an empty string, and the searches for expected text then fail.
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
    // Gives Mix a value that differs from its default of 0.5, so the 0.25 in the listing must come
    // from the live parameter.
    mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(mMix), ParamValue(0.25f));
    ASSERT_TRUE(FlushMessageThread());
    OnMessageThread([&] { mBuilder->DumpParametersInfo(false); });
    const std::string listing = Listing();
    // Padding and trailing blanks are part of the check; a change of the column widths has to be
    // made here as well.
    EXPECT_NE(listing.find("Param: Mix                  - Id:3      - Val: 0.25  \n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Param: GUI Size"), std::string::npos);
    EXPECT_NE(listing.find(" ---- 80%\n ---- 100%\n ---- 125%\n"), std::string::npos);
    // Internal ids start at 0x80000000, which is printed as a signed number: -2147483648 for the
    // first and -2147483647 for the second.
    EXPECT_NE(listing.find("- Id:-2147483648"), std::string::npos) << "the first internal parameter";
    EXPECT_NE(listing.find("- Id:-2147483647"), std::string::npos);
    EXPECT_EQ(listing.find("MIDI CC helper "), std::string::npos);
    // Compares the places of first occurrence: host parameters come before internal ones. If Mix
    // were missing, its position would be npos and the check would fail too.
    EXPECT_LT(listing.find("Param: Mix"), listing.find("Param: GUI Size"));
    EXPECT_EQ(CountLog("Parameters Infos Done"), 1u);

    // The argument decides whether the MIDI CC helper parameters are listed; the run above with
    // false left them out.
    OnMessageThread([&] { mBuilder->DumpParametersInfo(true); });
    EXPECT_NE(Listing().find("MIDI CC helper "), std::string::npos);
}

TEST_F(ParamListingTest, NoDesktopFolderSkipsTheListing)
{
    ASSERT_TRUE(Build(""));
    // Both sources of a desktop folder have to be cut off: an empty variable counts as unknown,
    // and without HOME no default can be derived.
    setenv("XDG_DESKTOP_DIR", "", 1);
    const char* home = std::getenv("HOME");
    // Copied before unsetenv, which may invalidate the pointer from getenv. HOME is put back
    // before the checks, so a failing expectation cannot leave it unset.
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    OnMessageThread([&] { mBuilder->DumpParametersInfo(false); });
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(CountLog("Parameters Infos skipped: no desktop folder is known"), 1u);
    EXPECT_EQ(CountLog("Parameters Infos Done"), 0u);
}

// --- The parameter selector, against a mapping double.

class FakeSelectorHost : public IParamSelectorHost
{
public:
    // One call of FindMappedParamByName with its arguments, kept in order so that a test can see
    // what the selector asked for and in which sequence.
    struct Find
    {
        std::string selector;
        std::string choice;
        std::int32_t index;
        std::int32_t indirection;
    };

    std::int32_t FindParamId(const std::string& name) override
    {
        const auto found = mIds.find(name);
        return found == mIds.end() ? -1 : found->second;
    }
    // An id without a stored value gives false and leaves the caller's variable as it was.
    bool GetParamFloat(std::int32_t id, float& value) override
    {
        const auto found = mValues.find(id);
        if (found == mValues.end())
            return false;
        value = found->second;
        return true;
    }
    void SetParamFloat(std::int32_t id, float value) override { mValues[id] = value; }
    // The position is written even when the answer is false; -1 then says that the parameter is on
    // no page.
    bool GetPageIndexOfParam(std::int32_t, std::int32_t& position) override
    {
        position = mPosition;
        return mPosition != -1;
    }
    void SetCurrentMappingPage(std::int32_t page) override { mPages.push_back(page); }
    std::vector<MappingChoice> GetMappingChoices(std::int32_t, bool withPrefix) override
    {
        mPrefixAsked = withPrefix;
        return mChoices;
    }
    // The call is recorded before the answer is given, so a refused choice shows up in mFinds as
    // well. "Refused" is the one name that fails.
    bool FindMappedParamByName(const std::string& selector, const std::string& choice, std::int32_t index,
                               std::int32_t indirection) override
    {
        mFinds.push_back({selector, choice, index, indirection});
        return choice != "Refused";
    }
    std::int32_t SelectParamForMapping(std::int32_t id) override
    {
        mSelected.push_back(id);
        return mDestination;
    }
    // Reads the same store that SetParamFloat writes, so a selector that sets the mode parameter
    // sees the mode change at its next question.
    bool IsAssignModeOn() override { return mValues[kModeId] > 0.f; }
    bool IsSlotPageMode(std::int32_t) override { return mSlotPage; }
    void AddSelector(std::int32_t id, IMappingLabel* selector) override { mSelectors[selector] = id; }
    // Removes the selector just when it is registered under this id; signing off with an outdated
    // id leaves the current entry alone.
    void RemoveSelector(std::int32_t id, IMappingLabel* selector) override
    {
        if (mSelectors.count(selector) != 0 && mSelectors[selector] == id)
            mSelectors.erase(selector);
    }

    // The short name "P1" and the shown text "Param 1" differ on purpose, so a test can tell which
    // of them the selector shows and which it hands to the mapping side. Counting starts at 1,
    // like the menu ids.
    void SetChoices(std::size_t count)
    {
        mChoices.clear();
        for (std::size_t i = 1; i <= count; ++i)
            mChoices.emplace_back("P" + std::to_string(i), "Param " + std::to_string(i));
    }

    static constexpr std::int32_t kSelectorParamId = 100;
    static constexpr std::int32_t kModeId = 200;
    static constexpr std::int32_t kMacroEditedId = 201;
    static constexpr std::int32_t kSelectedId = 202;
    std::map<std::string, std::int32_t> mIds{{"Macro1_Dest1", kSelectorParamId},
                                             {"MapAssignModeOn", kModeId},
                                             {"Macro Edited", kMacroEditedId},
                                             {"CurrentParamIdSelectedForMidiCCAssignment", kSelectedId}};
    std::map<std::int32_t, float> mValues{{kModeId, 0.f}};
    std::int32_t mPosition = -1;
    std::vector<std::int32_t> mPages;
    std::vector<MappingChoice> mChoices;
    bool mPrefixAsked = false;
    std::vector<Find> mFinds;
    std::vector<std::int32_t> mSelected;
    std::int32_t mDestination = -1;
    bool mSlotPage = false;
    std::map<IMappingLabel*, std::int32_t> mSelectors;
};

// A copy of one menu item that outlives the JUCE menu. It holds its submenu's items in the same
// form, so a whole menu can be compared as plain data.
struct MenuItemSeen
{
    int id;
    std::string text;
    bool ticked;
    std::vector<MenuItemSeen> sub;
};

// Calls itself for submenus. An item without a submenu and one with an empty submenu both end up
// with an empty list.
std::vector<MenuItemSeen> ItemsOf(const juce::PopupMenu& menu)
{
    std::vector<MenuItemSeen> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        items.push_back({item.itemID, item.text.toStdString(), item.isTicked,
                         item.subMenu ? ItemsOf(*item.subMenu) : std::vector<MenuItemSeen>()});
    }
    return items;
}

class ParamSelectorTest : public DarovUIBuilderTest
{
protected:
    // Builds one selector from the attributes through the builder's fallback hook.
    ParamSelector* BuildSelector(const std::string& attributes, bool rootAccepted = true)
    {
        // Has to be set before Build, which calls Configure and reads it there.
        mRootAccepted = rootAccepted;
        if (!Build(R"(<param-selector title="Sel" )" + attributes + R"( x="0" y="0" w="100" h="24"/>)"))
            return nullptr;
        return dynamic_cast<ParamSelector*>(mBuilder->GetContext().FindComponent("Sel"));
    }
    void Configure(DarovUIBuilder& builder) override
    {
        // The double lives as long as the test.
        builder.SetParamSelectorHost(std::shared_ptr<IParamSelectorHost>(&mHost, [](IParamSelectorHost*) {}));
        // Tells the builder whether its root counts as a plug-in view. With false, building a
        // selector fails with an error.
        builder.SetRootIsPluginView(mRootAccepted);
    }

    // As a member of the derived fixture it is destroyed before the base's mRoot and mBuilder. The
    // tear-down has emptied both by then, so no selector signs off from a double that is gone.
    FakeSelectorHost mHost;
    bool mRootAccepted = true;
};

TEST_F(ParamSelectorTest, ReadsItsConfigurationAndRegistersWithTheMappingSide)
{
    // Index and indirection are arithmetic expressions: "2 - 1" gives 1 and "1 + 1" gives 2. The
    // popup switch is not given and so shows its default, on.
    ParamSelector* selector = BuildSelector(
        R"(param="Macro1_Dest1" mapping-index="2 - 1" indirection="1 + 1" show-prefix="1" arrow-color="FFFF0000")");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(selector->GetConfig().mParamName, "Macro1_Dest1");
    EXPECT_EQ(selector->GetConfig().mMappingIndex, 1);
    EXPECT_EQ(selector->GetConfig().mIndirection, 2);
    EXPECT_TRUE(selector->GetConfig().mShowPrefix);
    EXPECT_TRUE(selector->GetConfig().mShowPopup);
    EXPECT_EQ(selector->GetParamId(), FakeSelectorHost::kSelectorParamId);
    ASSERT_EQ(mHost.mSelectors.count(selector), 1u);
    EXPECT_FALSE(selector->GetArrow().isEmpty()) << "an arrow colour draws the arrow";
    OnMessageThread([&] { mBuilder.reset(), mRoot.reset(); });
    EXPECT_TRUE(mHost.mSelectors.empty()) << "a destroyed selector leaves the mapping side";
}

TEST_F(ParamSelectorTest, RefusesARootThatIsNoPluginViewAndBadExpressions)
{
    EXPECT_EQ(BuildSelector(R"(param="Macro1_Dest1")", false), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("[ParamSelector] RootComponent should be a DarovViewComp"),
              std::string::npos)
        << mBuilder->GetLastError();
    // The expression is read up to the x, which it does not know. The whole build fails instead of
    // going on with the 2.
    EXPECT_EQ(BuildSelector(R"(param="Macro1_Dest1" mapping-index="2x")"), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("Unknown character in expression"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(ParamSelectorTest, MenusAreFlatUpToTwentyChoicesThenPartsAndLive)
{
    ParamSelector* selector = BuildSelector(R"(param="Macro1_Dest1" mapping-index="0")");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    OnMessageThread([&] {
        // Twenty choices are the most that stay flat: 20 items, then "-" and the assign item make
        // 22. Ids start at 1 because JUCE reports 0 for a dismissed menu, so the item at place 2
        // has id 3, "-" has 20 + 1 = 21 and the assign item 22.
        mHost.SetChoices(20);
        // The tick is found by comparing the shown text with the label, so the label must hold the
        // display text and not the short name.
        selector->SetLabelText("Param 3");
        std::vector<MenuItemSeen> items = ItemsOf(selector->BuildMenu());
        ASSERT_EQ(items.size(), 22u);
        EXPECT_EQ(items[2].text, "Param 3");
        EXPECT_TRUE(items[2].ticked);
        EXPECT_FALSE(items[3].ticked);
        EXPECT_EQ(items[20].text, "-");
        EXPECT_EQ(items[20].id, 21);
        EXPECT_EQ(items[21].text, "Assign");
        EXPECT_EQ(items[21].id, 22);

        mHost.mValues[FakeSelectorHost::kModeId] = 1.f;
        EXPECT_EQ(ItemsOf(selector->BuildMenu()).back().text, "Quit Assign");
        mHost.mSlotPage = true;
        EXPECT_EQ(ItemsOf(selector->BuildMenu()).size(), 21u) << "no assign item in the slot-page mode";
        mHost.mSlotPage = false;

        // One choice more splits the menu: 21 = 1 * 20 + 1 gives one full part and a "Live"
        // submenu with the remaining one. Neither "-" nor the assign item is at the top level any
        // more. The ids run on across the submenus.
        mHost.SetChoices(21);
        items = ItemsOf(selector->BuildMenu());
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].text, "Part 1");
        EXPECT_EQ(items[0].sub.size(), 20u);
        EXPECT_EQ(items[1].text, "Live");
        ASSERT_EQ(items[1].sub.size(), 1u);
        EXPECT_EQ(items[1].sub[0].id, 21);

        // 40 divides evenly into two parts, and "Live" is still added although nothing remains for
        // it.
        mHost.SetChoices(40);
        items = ItemsOf(selector->BuildMenu());
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[1].text, "Part 2");
        EXPECT_EQ(items[1].sub.front().id, 21);
        EXPECT_EQ(items[2].text, "Live");
        EXPECT_TRUE(items[2].sub.empty());
    });
}

TEST_F(ParamSelectorTest, AnswersOfTheMenuGoThroughTheMappingSide)
{
    ParamSelector* selector = BuildSelector(R"(param="Macro1_Dest1" mapping-index="1" indirection="2")");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    OnMessageThread([&] {
        mHost.SetChoices(3);
        mHost.mChoices[2] = {"Refused", "Refused Param"};
        // With three choices the ids used below are 1 to 3 for the choices, 4 for "-" and 5 for
        // the assign item.
        selector->BuildMenu();

        // The label gets the shown text "Param 2", while the mapping side is asked with the short
        // name "P2" and the index and indirection from the XML.
        selector->HandleMenuResult(2);
        EXPECT_EQ(selector->GetText(), "Param 2");
        ASSERT_EQ(mHost.mFinds.size(), 1u);
        EXPECT_EQ(mHost.mFinds[0].selector, "Macro1_Dest1");
        EXPECT_EQ(mHost.mFinds[0].choice, "P2");
        EXPECT_EQ(mHost.mFinds[0].index, 1);
        EXPECT_EQ(mHost.mFinds[0].indirection, 2);

        // A choice the mapping side cannot apply resets to "-".
        selector->HandleMenuResult(3);
        EXPECT_EQ(selector->GetText(), "-");
        EXPECT_EQ(mHost.mFinds.back().choice, "-");

        // The "-" item.
        selector->HandleMenuResult(2);
        selector->HandleMenuResult(4);
        EXPECT_EQ(selector->GetText(), "-");
        EXPECT_EQ(mHost.mFinds.back().choice, "-");

        // Dismissed: nothing.
        const std::size_t finds = mHost.mFinds.size();
        selector->HandleMenuResult(0);
        EXPECT_EQ(mHost.mFinds.size(), finds);

        // The assign item turns the assign mode on and selects the destination to show.
        mHost.mDestination = 42;
        selector->HandleMenuResult(5);
        EXPECT_EQ(mHost.mValues[FakeSelectorHost::kModeId], 1.f);
        EXPECT_EQ(mHost.mSelected, std::vector<std::int32_t>{FakeSelectorHost::kSelectorParamId});
        // The destination's id is handed on as the value of the selected-parameter parameter,
        // converted to float.
        EXPECT_EQ(mHost.mValues[FakeSelectorHost::kSelectedId], 42.f);
        // While it is on, the same item quits it.
        selector->HandleMenuResult(5);
        EXPECT_EQ(mHost.mValues[FakeSelectorHost::kModeId], 0.f);

        // An empty text names "Empty" before the assignment starts.
        selector->SetLabelText("");
        selector->HandleMenuResult(5);
        EXPECT_EQ(mHost.mFinds.back().choice, "Empty");
    });
    EXPECT_GE(CountLog("[param selector] update text to  Param 2"), 1u);
}

TEST_F(ParamSelectorTest, MacroSelectorClickSwitchesTheEditedMacroPage)
{
    ParamSelector* selector = BuildSelector(R"(param="Macro1_Dest1")");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    OnMessageThread([&] {
        // The click compares the selector's position with the edited page. Position 8 equals page
        // 8, so it goes back to page 0; position 3 differs, so page 3 is opened.
        mHost.mValues[FakeSelectorHost::kMacroEditedId] = 1.f; // edited page 8
        mHost.mPosition = 8;
        EXPECT_TRUE(selector->HandleMacroClick());
        mHost.mPosition = 3;
        EXPECT_TRUE(selector->HandleMacroClick());
        EXPECT_EQ(mHost.mPages, (std::vector<std::int32_t>{0, 3}));
        mHost.mPosition = -1;
        EXPECT_FALSE(selector->HandleMacroClick()) << "without a position the popup follows";
    });
}

// The selector's menu, open when its editor closes (the view kept) or goes, goes at once, before any message
// runs: a host may release the plug-in, and JUCE with it, right after closing the editor.
TEST_F(ParamSelectorTest, AMenuOpenWhenTheEditorClosesOrGoesGoesAtOnce)
{
    // The windows that show on the desktop, the editor's left out.
    const auto shownWindows = [this] {
        // Once the root has been destroyed mRoot is null, which matches no window, so the same
        // count works for both ways of closing the editor.
        int shown = 0;
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (juce::Component* window = desktop.getComponent(i); window != mRoot.get() && window->isVisible())
                ++shown;
        return shown;
    };
    // Asks up to 500 times with 10 ms between, about five seconds. Each question is a message of
    // its own, so the message thread can do other work in between, such as opening the menu or
    // deleting a closed window.
    const auto until = [](const std::function<bool()>& holds) {
        for (int tries = 0; tries < 500; ++tries)
        {
            bool held = false;
            OnMessageThread([&] { held = holds(); });
            if (held)
                return true;
            juce::Thread::sleep(10);
        }
        return false;
    };
    for (const bool released : {false, true})
    {
        ParamSelector* selector = BuildSelector(R"(param="Macro1_Dest1" mapping-index="0")");
        ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
        int windows = 0;
        OnMessageThread([&] {
            // Counted after the new build and before the root is put on the desktop, so it serves
            // as the base for the final count whatever windows exist already.
            windows = juce::Desktop::getInstance().getNumComponents();
            mHost.SetChoices(3);
            mRoot->addToDesktop(0);
            mRoot->setVisible(true);
        });
        // JUCE closes a menu by itself once no window of the process has the focus, which another test's
        // window on the same display may take: the menu is opened again until it is seen open, and the
        // editor goes in the same message that saw it.
        bool closed = false;
        for (int attempt = 0; attempt < 5 && !closed; ++attempt)
        {
            OnMessageThread([&] {
                const juce::Point<float> at(10.0f, 10.0f);
                // The click is made by hand and given straight to the selector, so the test does
                // not depend on the real pointer or on which window is in front.
                selector->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                                     juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                                                     0.0f, selector, selector, juce::Time::getCurrentTime(), at,
                                                     juce::Time::getCurrentTime(), 1, false));
            });
            until([&] {
                juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
                // One foreign window and one modal component together mean that the menu is really
                // open; closing the editor before that would test nothing. When this is not
                // reached in time, the outer loop clicks again.
                if (shownWindows() == 1 && modal.getNumModalComponents() == 1)
                {
                    if (released)
                    {
                        mBuilder.reset();
                        mRoot.reset();
                    }
                    else
                        mRoot->setVisible(false);
                    // Still within the message that closed the editor: a menu that went away by a
                    // later message would be counted here.
                    EXPECT_EQ(shownWindows(), 0) << "released " << released;
                    EXPECT_EQ(modal.getNumModalComponents(), 0) << "released " << released;
                    closed = true;
                }
                return closed;
            });
        }
        ASSERT_TRUE(closed) << "the menu never stayed open; released " << released;
        // The modal manager deletes the closed window on its next message.
        EXPECT_TRUE(until([&] {
            // Hiding the editor leaves its root on the desktop list, so one window more than
            // before is expected then, and none more when the root was destroyed.
            return juce::Desktop::getInstance().getNumComponents() == windows + (mRoot != nullptr ? 1 : 0);
        })) << "released " << released;
    }
    EXPECT_TRUE(mHost.mFinds.empty()) << "a menu closed with its editor chooses nothing";
}

TEST_F(ParamSelectorTest, MappedStateDrivesSetParamDefinedOutsideTheAssignMode)
{
    ParamSelector* selector = BuildSelector(R"(param="Macro1_Dest1" mapping-index="0")");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    OnMessageThread([&] {
        std::vector<int> defined;
        // The signal has to be created by name before it can be fetched or connected; the entry
        // then holds a pointer to it.
        ASSERT_TRUE(selector->CreateSignal("SetParamDefined"));
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(selector->GetSignal("SetParamDefined", entry));
        // The cast must name the exact stored type, including the int argument, or boost throws
        // bad_any_cast.
        auto* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value);
        signal->connect([&](int value) { defined.push_back(value); });
        selector->SetMappedState(false);
        mHost.mValues[FakeSelectorHost::kModeId] = 1.f;
        selector->SetMappedState(true);
        // The first call, with the mode off, sent 0. The second sent nothing because the assign
        // mode was on, yet the state itself did change, as the next check shows.
        EXPECT_EQ(defined, std::vector<int>{0});
        EXPECT_TRUE(selector->GetMappedState());
    });
}

} // namespace
