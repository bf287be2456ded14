// The controller's life: description files, initialize, terminate, destruction, the process-wide
// instance bookkeeping and the JUCE GUI registration.
#include "ControllerTestSupport.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VST3/VstParam.h"
#include "wrapperlib/src/VelquinProcessor/EngineLibraries.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include "pluginterfaces/gui/iplugview.h"

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::TestController;
using Velquin::Testing::TestHostApplication;

namespace {

// A view that counts the references taken and dropped on it.
class CountingView : public Steinberg::IPlugView
{
public:
    // The interface's functions are pure virtual, so each one needs a body here. The tests below
    // read nothing of the view but mRefs, and these answers only have to be harmless refusals.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API attached(void*, Steinberg::FIDString) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API removed() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override { return Steinberg::kResultFalse; }
    // Clears the out pointer and takes no reference, so mRefs moves through addRef and release
    // alone.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Both return the new count, as the interface expects. Release never deletes at zero, because
    // the tests keep the view on the stack; a count of 0 is simply a value they can check.
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++mRefs); }
    Steinberg::uint32 PLUGIN_API release() override { return static_cast<Steinberg::uint32>(--mRefs); }

    int mRefs = 1; // the host's
};

} // namespace

// The controllers are only created, not initialized: the paths are already settled by
// construction, so every file a controller should find has to exist before Create.
TEST_F(ControllerTest, ModuleFileNameGivesTheDescriptionFiles)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", "<rootnode/>");
    mEnv.WriteFile("product/resources/TESSARIN-Q_actions.xml", "<rootnode/>");
    // Both forms of a module name find the same files: with its extension, and without "lib".
    for (const char* moduleName : {"TESSARIN-Q.so", "TESSARIN-Q.vst3"})
    {
        // Both names reduce to the stem TESSARIN-Q, to which ".xml", "_actions.xml" and "_gui.xml"
        // are added.
        TestController& controller = Create(moduleName);
        EXPECT_EQ(controller.GetParamXmlPath(), mResources + "/TESSARIN-Q.xml");
        EXPECT_EQ(controller.GetActionsXmlPath(), mResources + "/TESSARIN-Q_actions.xml");
        EXPECT_EQ(controller.GetGuiXmlPath(), mResources + "/TESSARIN-Q_gui.xml");
        // No hardware controllers file was written for this test, and an absent one gives an empty
        // path instead of an error.
        EXPECT_TRUE(controller.GetControllersMidiPath().empty());
        Destroy(controller);
    }
}

TEST_F(ControllerTest, HardwareControllersFileFallsBackOnTheCommonFile)
{
    mEnv.WriteFile("product/resources/controllers/controllers-common.prefmidi.xml", "<rootnode/>");
    TestController& common = Create();
    EXPECT_EQ(common.GetControllersMidiPath(), mResources + "/controllers/controllers-common.prefmidi.xml");
    // Written while the common file is still there, so the second controller finds both and has to
    // prefer this one. The first controller was created earlier, when only the common file could
    // be found.
    mEnv.WriteFile("product/resources/controllers/controllers.prefmidi.xml", "<rootnode/>");
    TestController& own = Create();
    EXPECT_EQ(own.GetControllersMidiPath(), mResources + "/controllers/controllers.prefmidi.xml");
}

TEST_F(ControllerTest, MissingDescriptionIsLoggedAndInitializeFails)
{
    TestController& controller = Create("Nothing");
    // These four lines are logged by Create alone: the description is already read during
    // construction. The failure is only reported to the host by initialize, further down.
    EXPECT_TRUE(mLog->Contains("assert fail  => fileStatus"));
    EXPECT_TRUE(mLog->Contains("[XML] File not found, unlock and exit."));
    EXPECT_TRUE(mLog->Contains("## filename = Nothing.xml"));
    EXPECT_TRUE(mLog->Contains("There's no parameter actions XML."));
    ::testing::internal::CaptureStderr();
    // Standard error is captured around this call alone, so the text searched below can only come
    // from initialize.
    EXPECT_EQ(controller.initialize(nullptr), Steinberg::kResultFalse);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Redero TESSARIN-Q not started: The description file could not be read: "), std::string::npos)
        << errors;
    EXPECT_TRUE(mLog->Contains("The description file could not be read")) << AllLog();
    EXPECT_FALSE(controller.IsReady());
    // The refused controller can still be asked for its parameters and answers with an empty list.
    EXPECT_EQ(controller.getParameterCount(), 0);
}

// A host started in a folder that holds an engine under the data folder's relative layout: without an
// absolute home the instance refuses, says so on standard error, and never runs the library found there;
// with the password database's home it finds its own.
TEST_F(ControllerTest, WithoutAnAbsoluteHomeNothingIsTakenFromTheWorkingFolder)
{
    const std::string here = mEnv.MakeDir("started-here/Velquin/Engines");
    // The copy lies at Velquin/Engines/ below started-here, which becomes the working folder. If
    // the data folder were taken as empty, the relative path "Velquin/Engines/TessarinQEngine.so"
    // would resolve to this real, loadable library, so a wrong lookup would succeed and show up in
    // the checks.
    std::filesystem::copy_file(VELQUIN_STANDIN_ENGINE_PATH, here + "/TessarinQEngine.so");
    const struct
    {
        const char* name;
        const char* home; // nullptr: unset
        bool passwordHome;
        bool initialises;
    } cases[] = {
        {"home unset", nullptr, false, false},
        {"home empty", "", false, false},
        {"home relative", "home", false, false},
        {"home relative, password database", "home", true, true},
    };
    // The working folder belongs to the whole process, so it is kept here and put back in each
    // pass as soon as initialize has returned, before the checks.
    const std::filesystem::path before = std::filesystem::current_path();
    for (const auto& c : cases)
    {
        // The first three cases expect the "No user data folder" line and the last expects its
        // absence, so the capture has to start anew in each pass.
        CaptureLog("process notice\n");
        // XDG_DATA_HOME is removed in every case, which leaves HOME and the password database as
        // the sources that decide the outcome.
        mEnv.Unset("XDG_DATA_HOME");
        if (c.home)
            mEnv.Set("HOME", c.home);
        else
            mEnv.Unset("HOME");
        // In the last case HOME is still the relative "home", exactly as in the case before it.
        // The database entry is the one difference between the two, so it alone accounts for the
        // success.
        mEnv.SetPasswordHome(c.passwordHome ? mEnv.Home() : std::string());
        std::filesystem::current_path(mEnv.Path("started-here"));
        TestController& controller = Create();
        ::testing::internal::CaptureStderr();
        const Steinberg::tresult result = controller.initialize(nullptr);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        std::filesystem::current_path(before);
        EXPECT_EQ(result == Steinberg::kResultOk, c.initialises) << c.name << AllLog();
        // The host hears why, whatever the log's configuration: one line on its standard error.
        std::size_t said = 0;
        // Counts the occurrences, resuming one character after each hit. A refusal must give
        // exactly 1, so a message written twice fails as well as a missing one; a successful start
        // must give 0.
        for (std::size_t at = errors.find("not started: "); at != std::string::npos;
             at = errors.find("not started: ", at + 1))
            ++said;
        EXPECT_EQ(said, c.initialises ? 0u : 1u) << c.name << errors;
        EXPECT_EQ(errors.find("Redero TESSARIN-Q not started: No user data folder: XDG_DATA_HOME and HOME are unset, "
                              "empty or relative, and the password database gives no absolute home for this user\n") !=
                      std::string::npos,
                  !c.initialises)
            << c.name << errors;
        EXPECT_EQ(controller.IsReady(), c.initialises) << c.name;
        EXPECT_EQ(mLog->Contains("No user data folder: XDG_DATA_HOME and HOME are unset"), !c.initialises)
            << c.name << AllLog();
        // A path that starts with "Velquin/" straight after the words "Loading PlugIn " is a
        // relative one, which no case may load. The next check looks for the absolute path below
        // the data folder, expected only where the instance starts.
        EXPECT_FALSE(mLog->Contains("Loading PlugIn Velquin/")) << c.name << AllLog();
        EXPECT_EQ(mLog->Contains("Loading PlugIn " + mEnv.DataHome() + "/Velquin/Engines/"), c.initialises)
            << c.name << AllLog();
        if (c.initialises)
            controller.terminate();
    }
}

TEST_F(ControllerTest, InitializeTerminateAndTheReadyFlag)
{
    TestHostApplication host(u"Some Host");
    TestController& controller = CreateInitialized(&host);
    EXPECT_TRUE(controller.IsReady());
    EXPECT_FALSE(controller.IsTerminating());
    EXPECT_EQ(controller.GetHostApplicationName(), "Some Host");
    EXPECT_FALSE(controller.IsStandalone());
    EXPECT_EQ(Resources::Instance().GetResourcesFolder(), mResources + "/");
    EXPECT_EQ(controller.GetSlotProductIndex(0), GetCurrentProductIndex());

    // Called while the host object on this test's stack still exists. Afterwards IsTerminating
    // stays true although the call has returned, and the parameter, unit and program lists are
    // empty.
    EXPECT_EQ(controller.terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(controller.IsReady());
    EXPECT_TRUE(controller.IsTerminating());
    EXPECT_EQ(controller.getParameterCount(), 0);
    EXPECT_EQ(controller.getUnitCount(), 0);
    EXPECT_EQ(controller.getProgramListCount(), 0);
}

TEST_F(ControllerTest, SecondInitializeIsRefusedBeforeAnythingStarts)
{
    TestController& controller = CreateInitialized();
    // Taken after the first initialize, so any registration attempted by the second call would
    // raise the count. An unchanged count shows that the refusal comes before JUCE is touched, and
    // the checks after it show that the running instance keeps its parameters and stays ready.
    const std::size_t juceLines = CountLog("JUCE ");
    const Steinberg::int32 count = controller.getParameterCount();
    EXPECT_EQ(controller.initialize(nullptr), Steinberg::kResultFalse);
    EXPECT_EQ(CountLog("JUCE "), juceLines) << "no second registration with JUCE";
    EXPECT_EQ(controller.getParameterCount(), count);
    EXPECT_TRUE(controller.IsReady());
}

TEST_F(ControllerTest, HostApplicationNamesOfTheMakersWrappers)
{
    struct Case
    {
        const char16_t* name;
        bool aax, vst2, standalone;
    };
    const Case cases[] = {
        {u"Velquin AAX Wrapper", true, false, false},
        {u"VST2 Wrapper", false, true, false},
        {u"Standalone Velquin", false, false, true},
        {u"standalone velquin", false, false, false}, // case matters
        {u"VST2 Wrapper ", false, false, false},      // no prefix match
    };
    for (const Case& c : cases)
    {
        TestHostApplication host(c.name);
        TestController& controller = CreateInitialized(&host);
        // The three flags depend on the exact host name. A name that differs in case or by one
        // trailing space sets none of them, and the instance treats the host as any other.
        EXPECT_EQ(controller.IsAaxWrapper(), c.aax);
        EXPECT_EQ(controller.IsVst2Wrapper(), c.vst2);
        EXPECT_EQ(controller.IsStandalone(), c.standalone);
        // Destroyed inside the loop because the host object lives for one pass only; a controller
        // left alive would outlast the host it was initialized with.
        Destroy(controller);
    }
}

TEST_F(ControllerTest, TwoInstancesShareTheJuceSupportAndOnlyTheFirstReadsLogConf)
{
    // The first instance reads log.conf (which keeps the capture's channels and adds one).
    const std::string conf = std::string(kDefaultLog) + "controllertest debug\n";
    mEnv.WriteFile("product/resources/log.conf", conf);
    TestController& first = CreateInitialized();
    EXPECT_EQ(CLog::Instance().GetThreshold("controllertest"), CLog::kDebug);
    // The file now asks for "error" where it asked for "debug", so a second reading would change
    // the threshold and be noticed.
    mEnv.WriteFile("product/resources/log.conf", std::string(kDefaultLog) + "controllertest error\n");
    TestController& second = CreateInitialized();
    EXPECT_EQ(CLog::Instance().GetThreshold("controllertest"), CLog::kDebug) << "read by the first instance only";
    EXPECT_EQ(BaseController::GetInstanceCount(), 2);

    EXPECT_EQ(CountLog("JUCE INITIALIZE GUI"), 1u);
    // The number in the message is the count before the second instance joins, hence 1 and not 2.
    EXPECT_EQ(CountLog("JUCE already initialized, 1 running."), 1u);
    // The look and feel (with JUCE's Desktop behind it) waits for the first editor.
    EXPECT_FALSE(JuceVelquinLib::ALookAndFeel::Exists());
    {
        // Building the GUI needs the message thread's access. The inner block gives it up again
        // before the instances are terminated.
        const ScopedMessageThreadAccess access;
        first.BuildGui(false);
    }
    ASSERT_TRUE(JuceVelquinLib::ALookAndFeel::Exists());
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &JuceVelquinLib::ALookAndFeel::Instance());
    // The registrations fall from 2 to 1 here and to 0 at the second terminate. The look and feel
    // is shared by the process, so it may go only at 0; removing it earlier would take it from
    // under the second instance.
    first.terminate();
    EXPECT_EQ(CountLog("JUCE shutdowned asked, still 1 running."), 1u);
    EXPECT_TRUE(JuceVelquinLib::ALookAndFeel::Exists()) << "still used by the second instance";
    second.terminate();
    EXPECT_EQ(CountLog("JUCE SHUTDOWN GUI 0 instance"), 1u);
    EXPECT_FALSE(JuceVelquinLib::ALookAndFeel::Exists());
    EXPECT_FALSE(JuceVelquinLib::AColour::Exists()) << "the look and feel takes the colours with it";
    // JUCE keeps a pointer to the default look and feel. The cast giving null shows that the
    // default was switched back to another object and does not still name the one just destroyed.
    EXPECT_EQ(dynamic_cast<JuceVelquinLib::ALookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // Both instances are terminated by now, yet the log and the message thread are still there:
    // they follow the destruction of the last instance, not its terminate. JUCE's support, by
    // contrast, ended with the last terminate.
    Destroy(first);
    EXPECT_TRUE(CLog::Exists());
    EXPECT_TRUE(PluginMessageThread::IsRunning());
    Destroy(second);
    EXPECT_EQ(BaseController::GetInstanceCount(), 0);
    EXPECT_FALSE(CLog::Exists()) << "the last instance destroys the log";
    EXPECT_FALSE(PluginMessageThread::IsRunning());
}

TEST_F(ControllerTest, FurtherInstancesShareTheEngineLibraryAndKeepTheirOwnEnginesAndValues)
{
    TestController& first = CreateInitialized();
    TestController& second = CreateInitialized();
    EXPECT_EQ(WrapperLib::CountOpenEngineLibraries(), 1u);
    WrapperLib::PlugInHandler* firstEngine = first.GetPlugInsManager()->GetHandler(0);
    WrapperLib::PlugInHandler* secondEngine = second.GetPlugInsManager()->GetHandler(0);
    ASSERT_TRUE(firstEngine && secondEngine);
    // One library is open, but each handler has its own processor made from it. That is why the
    // two Mix values set below, 0.2 and 0.7, do not overwrite each other.
    EXPECT_NE(firstEngine->GetProcessor(), secondEngine->GetProcessor());

    const auto mix = static_cast<std::uint32_t>(IdOf(first, "Mix"));
    {
        const ScopedMessageThreadAccess access;
        first.SetParamValue(kOriginEdit, mix, ParamValue(0.2f));
        second.SetParamValue(kOriginEdit, mix, ParamValue(0.7f));
    }
    EXPECT_FLOAT_EQ(first.GetParamFloat(mix), 0.2f);
    EXPECT_FLOAT_EQ(second.GetParamFloat(mix), 0.7f);

    // The first one's end leaves the library, and an engine that still runs, to the second.
    first.terminate();
    Destroy(first);
    // The count is of open libraries, not of users: it stays 1 while the second instance needs the
    // library and reaches 0 only when that one is gone too.
    EXPECT_EQ(WrapperLib::CountOpenEngineLibraries(), 1u);
    EXPECT_TRUE(secondEngine->IsInitialized());
    EXPECT_FLOAT_EQ(second.GetParamFloat(mix), 0.7f);
    second.terminate();
    Destroy(second);
    EXPECT_EQ(WrapperLib::CountOpenEngineLibraries(), 0u);
}

// A further instance builds its parameters from what the process kept for the descriptions, without comparing
// them again; a description changed meanwhile through an instance (a unit, a mapping) is what the next
// instance's parameter shows, and each instance's values stay its own.
TEST_F(ControllerTest, FurtherInstancesBuildTheirParametersFromTheDescriptionsAsTheyStand)
{
    TestController& first = CreateInitialized();
    const auto mix = static_cast<std::uint32_t>(IdOf(first, "Mix"));
    TestController& second = CreateInitialized();
    ASSERT_TRUE(first.FindParameter(mix) && second.FindParameter(mix));
    // Addresses are compared, not contents: two equal mappings stored separately would fail here.
    EXPECT_EQ(&first.FindParameter(mix)->GetMapping(), &second.FindParameter(mix)->GetMapping()) << "kept once";
    EXPECT_EQ(first.FindParameter(mix)->GetKeptHostName(), second.FindParameter(mix)->GetKeptHostName());

    const MappingTools::Mapping wider(-10.0f, 10.0f);
    {
        const ScopedMessageThreadAccess access;
        // Changed after the second instance was built and before the third exists, so the third
        // can only have these values from what the process keeps for the description.
        first.ApplyParamUnit(mix, "dB");
        first.SetParamMapping(mix, wider);
    }
    TestController& third = CreateInitialized();
    VstParam* thirdMix = third.FindParameter(mix);
    ASSERT_TRUE(thirdMix);
    EXPECT_EQ(thirdMix->GetUnit(), "dB");
    EXPECT_FLOAT_EQ(thirdMix->GetMapping().mMin, -10.0f);
    EXPECT_FLOAT_EQ(thirdMix->GetMapping().mMax, 10.0f);

    const float thirdBefore = third.GetParamFloat(mix);
    {
        const ScopedMessageThreadAccess access;
        // Picks a value that surely differs from the third instance's: if that holds 0.3 the
        // second gets 0.6, otherwise 0.3. Without the choice, the inequality below could fail by
        // coincidence.
        second.SetParamValue(kOriginEdit, mix, ParamValue(thirdBefore == 0.3f ? 0.6f : 0.3f));
    }
    EXPECT_NE(second.GetParamFloat(mix), third.GetParamFloat(mix));
    EXPECT_FLOAT_EQ(third.GetParamFloat(mix), thirdBefore);
    for (TestController* controller : {&first, &second, &third})
    {
        controller->terminate();
        Destroy(*controller);
    }
}

// Every instance's parameter of one description reads one record of the process; what an instance makes its
// own (a value, a default, a listener) stays in that instance, and a description changed through one instance
// is what the next instance's record holds, while the instances already built keep theirs.
TEST_F(ControllerTest, InstancesShareOneRecordPerDescriptionAndKeepTheirOwnValuesAndDefaults)
{
    TestController& first = CreateInitialized();
    TestController& second = CreateInitialized();
    const auto mix = static_cast<std::uint32_t>(IdOf(first, "Mix"));
    const Steinberg::int32 count = first.getParameterCount();
    ASSERT_EQ(count, second.getParameterCount());
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        const VstParam* a = first.HostParameterAt(i);
        const VstParam* b = second.HostParameterAt(i);
        ASSERT_TRUE(a && b);
        // An instance may hold its own copy of a record, and then the addresses rightly differ.
        // The texts must still be the same object, since mTexts is a pointer and the pointers are
        // compared.
        if (!a->Record().mOwnCopy && !b->Record().mOwnCopy)
            EXPECT_EQ(&a->Record(), &b->Record()) << a->GetName();
        else
            EXPECT_EQ(a->Record().mTexts, b->Record().mTexts) << a->GetName();
    }
    VstParam& firstMix = *first.FindParameter(mix);
    VstParam& secondMix = *second.FindParameter(mix);
    // Held by reference so that later checks can compare addresses, while the default on the next
    // line is copied by value. A change written into the shared record itself would therefore
    // still be noticed.
    const ParamRecord& shared = secondMix.Record();
    const float sharedDefault = shared.mSettings.mDefaultNormalized;
    Steinberg::Vst::ParameterInfo info{};
    {
        const ScopedMessageThreadAccess access;
        // The new default is 0.875 if the shared one is 0.125, and 0.125 otherwise, so it always
        // differs. The next line chooses the value in the same way.
        first.SetParamDefaultNormalized(mix, sharedDefault == 0.125f ? 0.875f : 0.125f);
        first.SetParamValue(kOriginEdit, mix, ParamValue(second.GetParamFloat(mix) == 0.3f ? 0.6f : 0.3f));
    }
    EXPECT_NE(first.GetParamFloat(mix), second.GetParamFloat(mix));
    EXPECT_NE(firstMix.GetDefaultNormalized(), secondMix.GetDefaultNormalized());
    EXPECT_FLOAT_EQ(secondMix.GetDefaultNormalized(), sharedDefault);
    EXPECT_EQ(&secondMix.Record(), &shared);
    // The host's own query has to agree with the parameter object: the second instance still
    // reports the shared default, not the one set through the first.
    ASSERT_EQ(second.getParameterInfo(static_cast<Steinberg::int32>(mix), info), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(static_cast<float>(info.defaultNormalizedValue), sharedDefault);

    const MappingTools::Mapping wider(-20.0f, 20.0f);
    {
        const ScopedMessageThreadAccess access;
        first.ApplyParamUnit(mix, "dB");
        first.SetParamMapping(mix, wider);
    }
    TestController& third = CreateInitialized();
    const ParamRecord& thirdRecord = third.FindParameter(mix)->Record();
    // The changed unit and mapping led to a new record instead of an edit of the shared one, which
    // the second instance is still reading. It is the process's record too, not a private copy, as
    // mOwnCopy shows.
    EXPECT_NE(&thirdRecord, &shared);
    EXPECT_FALSE(thirdRecord.mOwnCopy);
    EXPECT_EQ(*thirdRecord.mTexts->mUnit, "dB");
    EXPECT_FLOAT_EQ(thirdRecord.mMapping->mMax, 20.0f);
    // The default set through the first instance does not come along: unit and mapping belong to
    // the description, a changed default only to its instance.
    EXPECT_FLOAT_EQ(thirdRecord.mSettings.mDefaultNormalized, sharedDefault) << "the description's own default";
    EXPECT_EQ(thirdRecord.mSettings.mFlags, shared.mSettings.mFlags);
    EXPECT_EQ(&secondMix.Record(), &shared) << "an instance already built keeps its record";
    EXPECT_FLOAT_EQ(secondMix.GetMapping().mMax, shared.mMapping->mMax);
    for (TestController* controller : {&first, &second, &third})
    {
        controller->terminate();
        Destroy(*controller);
    }
}

TEST_F(ControllerTest, TerminateForgetsTheViewWithoutReleasingTheHostsReference)
{
    CountingView view;
    TestController& controller = CreateInitialized();
    controller.mPlugView = &view;
    EXPECT_EQ(controller.terminate(), Steinberg::kResultOk);
    // The pointer is cleared without a release. One release too many would leave mRefs at 0, and a
    // reference kept would leave it at 2.
    EXPECT_EQ(controller.mPlugView, nullptr);
    EXPECT_EQ(view.mRefs, 1) << "the host's reference is the host's";
}

TEST_F(ControllerTest, DestroyingWithAViewStillSetIsReportedAndCompletes)
{
    CountingView view;
    TestController& controller = Create();
    controller.mPlugView = &view;
    TestController& other = Create(); // keeps the log alive
    // This controller was neither initialized nor terminated, so its view pointer is still set
    // when the destructor runs. The failed assertion is logged and destruction goes on, again
    // without touching the reference count.
    Destroy(controller);
    EXPECT_TRUE(mLog->Contains("assert fail  => mPlugView == 0"));
    EXPECT_TRUE(mLog->Contains("PlugView should have been reset in terminate"));
    EXPECT_EQ(view.mRefs, 1);
    Destroy(other);
}

TEST_F(ControllerTest, AFailedInitializeLeavesNoJuceRegistrationBehind)
{
    TestController& broken = Create("Nothing");
    EXPECT_EQ(broken.initialize(nullptr), Steinberg::kResultFalse);
    TestController& keeper = Create(); // keeps the log alive
    Destroy(broken);                   // the host releases it without terminate
    EXPECT_EQ(CountLog("JUCE SHUTDOWN GUI 0 instance"), 1u);
    // Drops the lines of the broken instance, so that the count below covers the keeper's
    // initialize alone. Had a registration been left over, the keeper would log "JUCE already
    // initialized" and not "JUCE INITIALIZE GUI".
    mLog->Clear();
    EXPECT_EQ(keeper.initialize(nullptr), Steinberg::kResultOk);
    EXPECT_EQ(CountLog("JUCE INITIALIZE GUI"), 1u) << "no stale registration";
}

TEST_F(ControllerTest, HardwareControllersNameTheMidiControllerChoice)
{
    mEnv.WriteFile("product/resources/controllers/controllers.prefmidi.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode><defaultcontroller name=\"Pad\"/>"
                   "<controller name=\"Keys\" midiname=\"Keys Out\"/><controller name=\"Pad\" midiname=\"Pad Out\"/>"
                   "<defaultmidiconfig name=\"Pad\"/><midiconfig name=\"Pad\"/></rootnode>\n");
    TestController& controller = CreateInitialized();
    BaseParameter* choice = controller.GetParamInterface(static_cast<std::uint32_t>(IdOf(controller, "MIDI Controller")));
    // The default controller's name comes first, followed by the controllers in file order. "Pad"
    // is therefore listed twice, once as the default and once as itself, and value 0 selects the
    // first entry.
    EXPECT_EQ(choice->GetItemNames(), (std::vector<std::string>{"Pad", "Keys", "Pad"}));
    // No connected controller: the default one is chosen.
    EXPECT_FLOAT_EQ(choice->GetParamValue().GetFloat(), 0.f);
}

TEST_F(ControllerTest, InitializeFindsTheInitialPresetAmongTheInstalledFactoryPresets)
{
    std::filesystem::create_directories(mEnv.DataHome() + "/Velquin/Presets");
    // Installed before the controller is made, because it is initialize that looks for the initial
    // preset in this folder.
    std::filesystem::copy(std::string(VELQUIN_BINARY_DIR) + "/tools/make-factory-presets/presets",
                          mEnv.DataHome() + "/Velquin/Presets", std::filesystem::copy_options::recursive);
    TestController& controller = CreateInitialized();
    EXPECT_EQ(controller.mInitialPreset.mId.mPack, "Stereo");
    EXPECT_EQ(controller.mInitialPreset.mId.mName, "Init");
}

TEST_F(ControllerTest, TerminateWritesTheSessionsUsageStatistics)
{
    CaptureLog("stats notice\n");
    TestController& controller = CreateInitialized();
    const std::filesystem::path folder = mEnv.Desktop() + "/stats_data";
    // Still absent after initialize, so the folder found below was made by terminate.
    EXPECT_FALSE(std::filesystem::exists(folder));

    EXPECT_EQ(controller.terminate(), Steinberg::kResultOk);
    // An assertion that ends the test, because iterating over a missing folder would throw.
    ASSERT_TRUE(std::filesystem::exists(folder)) << AllLog();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().filename().string().find("_stats.json") != std::string::npos ? 1 : 0;
    // Exactly one file for the session: none means nothing was written, more than one that it was
    // written repeatedly.
    EXPECT_EQ(files, 1u);
}
