// The preset browser controller over the shared preset database, which initialize prepares and the first
// ask opens.
#include "ControllerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "platform/tests/MessageLoop.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <filesystem>
#include <thread>

using Velquin::Testing::ControllerTest;

namespace {

class ControllerDatabaseTest : public ControllerTest
{
protected:
    // The shared presets root exists (installers make it), so that it is the one taken.
    std::string DatabasePath() { return mEnv.MakeDir("home/.local/share/Velquin/Presets") + "/db.db3"; }
};

TEST_F(ControllerDatabaseTest, InitializeOpensThePresetDatabaseOfTheGuiXml)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", "<rootnode><database/></rootnode>");
    const std::string database = DatabasePath();
    auto& controller = CreateInitialized();
    ASSERT_TRUE(controller.GetPresetManager()->HasPresetBrowserController()) << AllLog();
    EXPECT_EQ(controller.GetPresetManager()->GetPresetBrowserController().GetDatabasePath(), database);
    EXPECT_TRUE(std::filesystem::exists(database));
}

// Most instances never show the browser: the database opens on the first ask, not in initialize.
TEST_F(ControllerDatabaseTest, TheDatabaseOpensWhenTheBrowserIsFirstNeeded)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", "<rootnode><database/></rootnode>");
    const std::string database = DatabasePath();
    auto& controller = CreateInitialized();
    auto* manager = controller.GetPresetManager();
    EXPECT_TRUE(manager->IsPresetBrowserDeferred());
    EXPECT_FALSE(std::filesystem::exists(database));

    ASSERT_TRUE(manager->HasPresetBrowserController()) << AllLog();
    EXPECT_FALSE(manager->IsPresetBrowserDeferred());
    EXPECT_TRUE(std::filesystem::exists(database));
    EXPECT_EQ(manager->GetPresetBrowserController().GetDatabasePath(), database);
}

TEST_F(ControllerDatabaseTest, WithoutGuiXmlTheInstanceRunsWithoutBrowser)
{
    auto& controller = CreateInitialized();
    EXPECT_FALSE(controller.GetPresetManager()->HasPresetBrowserController());
    EXPECT_EQ(CountLog("GUI XML file not found for database initialization"), 1u);
}

TEST_F(ControllerDatabaseTest, WithAnUnopenableDatabaseTheInstanceRunsWithoutBrowser)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", "<rootnode/>");
    std::filesystem::create_directories(DatabasePath() + "/not a file");
    auto& controller = CreateInitialized();
    EXPECT_FALSE(controller.GetPresetManager()->HasPresetBrowserController());
    EXPECT_EQ(CountLog("The preset database cannot be opened; no preset browser"), 1u) << AllLog();
}

TEST_F(ControllerDatabaseTest, AnUnknownInstrumentOfTheGuiXmlFailsInitialize)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml",
                   std::string("<rootnode><database><instruments>") + Velquin::kCurrentProductDisplayName +
                       ",No Such Product</instruments></database></rootnode>");
    auto& controller = Create();
    EXPECT_EQ(controller.initialize(nullptr), Steinberg::kResultFalse);
}

// Instances of a process read the GUI XML's database list once, and again once the file changed.
TEST_F(ControllerDatabaseTest, AGuiXmlRewrittenBetweenInstancesIsReadAgain)
{
    const std::string gui = "product/resources/TESSARIN-Q_gui.xml";
    mEnv.WriteFile(gui, "<rootnode><database/></rootnode>");
    DatabasePath();
    EXPECT_TRUE(CreateInitialized().GetPresetManager()->HasPresetBrowserController()) << AllLog();
    EXPECT_TRUE(CreateInitialized().GetPresetManager()->HasPresetBrowserController()) << AllLog();

    mEnv.WriteFile(gui, "<rootnode><database><instruments>No Such Product</instruments></database></rootnode>");
    EXPECT_EQ(Create().initialize(nullptr), Steinberg::kResultFalse) << "the new list names an unknown product";

    std::filesystem::remove(mEnv.Path(gui));
    EXPECT_FALSE(CreateInitialized().GetPresetManager()->HasPresetBrowserController());
    EXPECT_EQ(CountLog("GUI XML file not found for database initialization"), 1u) << AllLog();
}

// An initialised controller with its catalogue holding three user presets of the product, "Preset 0" to
// "Preset 2", whose Mix is 0.2, 0.5 and 0.8.
class ControllerBrowserTest : public ControllerDatabaseTest
{
protected:
    void SetUp() override
    {
        ControllerDatabaseTest::SetUp();
        using namespace Velquin::JuceVelquinLib;
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", "<rootnode><database/></rootnode>");
        const std::string database = DatabasePath();
        BeforeInitialize();
        controller = &CreateInitialized();
        manager = controller->GetPresetManager();
        ASSERT_TRUE(manager->HasPresetBrowserController()) << AllLog();
        browser = dynamic_cast<PresetBrowserController*>(&manager->GetPresetBrowserController());
        ASSERT_NE(browser, nullptr);
        {
            // The catalogue's watch would refresh the list between a step and its load, dropping the pending
            // row. Its timer also checks the update job on the plug-in's message thread: stopped first, it
            // leaves the job's future to this thread alone.
            const Velquin::WrapperLib::ScopedMessageThreadAccess access;
            browser->stopTimer(0);
        }
        browser->WaitForUpdateJob();

        const PresetData base = Live();
        ASSERT_EQ(base.mValues.count("Mix"), 1u);
        const float mixes[] = {0.2f, 0.5f, 0.8f};
        const std::string folder = std::filesystem::path(database).parent_path().string() + "/" +
                                   Velquin::GetProductDisplayName(Velquin::GetCurrentProductIndex()) + "/User/Bank";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 3; ++i)
        {
            PresetData preset = base;
            preset.mId = PresetDataId("Bank", "Preset " + std::to_string(i), "Bass", "Me");
            preset.mId.mInstrument = Velquin::GetCurrentProductIndex();
            preset.mValues["Mix"] = mixes[i];
            const std::string path = folder + "/" + preset.mId.mName;
            ASSERT_TRUE(PresetData::WritePresetFile(path, preset));
            ASSERT_GT(browser->AddOrUpdatePreset(preset.mId, path, 0, true), 0);
        }
        browser->UpdatePresetList(true, true);
        ASSERT_EQ(browser->GetModel().mRows.size(), 3u);
    }

    virtual void BeforeInitialize() {}

    Velquin::JuceVelquinLib::PresetData Live()
    {
        manager->GetPresetParamWrapper()->SelectParametersForSave();
        return manager->GetCurrentPresetData();
    }
    float Mix() { return Live().mValues.at("Mix"); }
    // The load is over once timer 1 has stopped itself. The plug-in's own message thread runs the timers, so
    // this thread only looks, under its lock: dispatching here too would run JUCE's loop on two threads.
    bool Loaded(const std::string& name)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        for (;;)
        {
            {
                const Velquin::WrapperLib::ScopedMessageThreadAccess access;
                if (!browser->isTimerRunning(1) && manager->GetCurrentPreset().mId.mName == name)
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    Velquin::Testing::TestController* controller = nullptr;
    Velquin::JuceVelquinLib::IPresetManager* manager = nullptr;
    Velquin::JuceVelquinLib::PresetBrowserController* browser = nullptr;
};

TEST_F(ControllerBrowserTest, BrowserRowsAndStepsLoadThroughTheProductsPresetManager)
{
    auto mix = [&] { return Mix(); };
    auto loaded = [&](const std::string& name) { return Loaded(name); };

    EXPECT_TRUE(browser->LoadPresetAtRow(1));
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Preset 1");
    EXPECT_NEAR(mix(), 0.5f, 1e-4);

    // A step makes the next row pending; timer 1 loads it.
    EXPECT_EQ(browser->StepPreset(1).second, "Preset 2");
    browser->LoadPendingRow();
    EXPECT_TRUE(loaded("Preset 2"));
    EXPECT_NEAR(mix(), 0.8f, 1e-4);
    EXPECT_EQ(browser->GetModel().mCurrentRow, 2);
    EXPECT_EQ(browser->SelectNextPreset(), -1); // the last row: next stops

    // Stepping on from the last row wraps to the first.
    browser->StepForward(true);
    EXPECT_TRUE(loaded("Preset 0"));
    EXPECT_NEAR(mix(), 0.2f, 1e-4);
}

TEST_F(ControllerBrowserTest, HardwareBrowseAndValidateRowsStepAndLoad)
{
    using namespace Velquin;
    using namespace Velquin::WrapperLib;
    ASSERT_TRUE(browser->LoadPresetAtRow(0));
    ASSERT_TRUE(Loaded("Preset 0"));
    const auto set = [&](const char* name, float value) {
        controller->SetParamValue(kOriginMidiController, static_cast<std::uint32_t>(IdOf(*controller, name)),
                                  ParamValue(value));
        ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
    };
    const auto display = [&] {
        std::string text;
        controller->GetParamDataString(static_cast<std::uint32_t>(IdOf(*controller, "Hardware Display")), text);
        return std::string(text.c_str());
    };

    // An encoder turned one step up selects the next preset, shows it and centres itself again.
    set("Browse Preset", 65.f / 127.f);
    EXPECT_EQ(display(), "Preset:\n Preset 1");
    EXPECT_FLOAT_EQ(controller->GetParamFloat(static_cast<std::uint32_t>(IdOf(*controller, "Browse Preset"))),
                    64.f / 127.f);
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Preset 0");
    // Validating loads it; releasing shows the current preset.
    set("Validate Preset", 1.f);
    EXPECT_TRUE(Loaded("Preset 1"));
    EXPECT_NEAR(Mix(), 0.5f, 1e-4);
    set("Validate Preset", 0.f);
    EXPECT_EQ(display(), "Preset:\n*Preset 1");

    // Next and previous step and load through the browser.
    set("Next Preset", 1.f);
    EXPECT_TRUE(Loaded("Preset 2"));
    set("Previous Preset", 1.f);
    EXPECT_TRUE(Loaded("Preset 1"));

    // A timeout step moves on and loads a second later; the control is centred again at once.
    set("Select Preset Timeout", 65.f / 127.f);
    EXPECT_FLOAT_EQ(controller->GetParamFloat(static_cast<std::uint32_t>(IdOf(*controller, "Select Preset Timeout"))),
                    64.f / 127.f);
    EXPECT_TRUE(Loaded("Preset 2"));

    // The filter buttons enter and leave the browser's category navigation.
    set("Active Filter Category", 1.f);
    EXPECT_TRUE(browser->IsCategoryNavigation());
    set("Active Filter Preset", 1.f);
    EXPECT_FALSE(browser->IsCategoryNavigation());
    EXPECT_EQ(display(), "Preset:\n Preset 2");
}

// A preset loaded beside the browser (a host's state, an undo, a preset of the editor) becomes the browser's
// selection: its previous and next go on from there.
TEST_F(ControllerBrowserTest, APresetLoadedBesideTheBrowserBecomesItsSelection)
{
    using namespace Velquin::JuceVelquinLib;
    ASSERT_TRUE(browser->LoadPresetAtRow(0));
    ASSERT_TRUE(Loaded("Preset 0"));
    const std::string path = std::filesystem::path(DatabasePath()).parent_path().string() + "/" +
                             Velquin::GetProductDisplayName(Velquin::GetCurrentProductIndex()) + "/User/Bank/Preset 1";
    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, preset, false, false));
    {
        const Velquin::WrapperLib::ScopedMessageThreadAccess access;
        controller->setStateFromPresetData(preset, false);
    }
    ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Preset 1");
    EXPECT_EQ(browser->GetModel().mCurrentPresetId.mName, "Preset 1");
    EXPECT_EQ(browser->GetModel().mCurrentRow, 1);

    controller->SetParamValue(Velquin::WrapperLib::kOriginMidiController,
                              static_cast<std::uint32_t>(IdOf(*controller, "Next Preset")), ParamValue(1.f));
    ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
    EXPECT_TRUE(Loaded("Preset 2"));
}

// The same with a Torvane as the hardware controller: its previous and next buttons step the filter values
// in filter mode.
class ControllerBrowserTorvaneTest : public ControllerBrowserTest
{
protected:
    void BeforeInitialize() override
    {
        mEnv.WriteFile("product/resources/controllers/controllers.prefmidi.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <defaultcontroller name="Torvane mkII"/>
  <controller name="Torvane mkII" midiname="Torvane Out"/>
  <defaultmidiconfig name="Torvane mkII"/>
  <midiconfig name="Torvane mkII"/>
</rootnode>
)");
    }
};

TEST_F(ControllerBrowserTorvaneTest, PreviousAndNextHoldTheBrowsersFlagsAndShowTheFilter)
{
    using namespace Velquin;
    using namespace Velquin::WrapperLib;
    ASSERT_TRUE(browser->LoadPresetAtRow(0));
    ASSERT_TRUE(Loaded("Preset 0"));
    const auto id = [&](const char* name) { return static_cast<std::uint32_t>(IdOf(*controller, name)); };
    const auto set = [&](const char* name, float value) {
        controller->SetParamValue(kOriginMidiController, id(name), ParamValue(value));
        ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
    };
    const auto display = [&] {
        std::string text;
        controller->GetParamDataString(id("Hardware Display"), text);
        return std::string(text.c_str());
    };
    const auto held = [&](std::size_t button) {
        const ScopedMessageThreadAccess access;
        return browser->IsControllerButtonHeld(button);
    };
    const auto filterName = [&] {
        const ScopedMessageThreadAccess access;
        return browser->GetCategoryNavigationName();
    };

    // Outside filter mode the buttons step presets; held, they keep the editor's own controls still.
    set("Next Preset", 1.f);
    EXPECT_TRUE(held(1));
    EXPECT_FALSE(held(0));
    EXPECT_TRUE(Loaded("Preset 1"));
    EXPECT_FLOAT_EQ(controller->GetParamFloat(id("Next Preset")), 1.f);
    set("Next Preset", 0.f);
    EXPECT_FALSE(held(1));
    set("Previous Preset", 1.f);
    EXPECT_TRUE(held(0));
    EXPECT_TRUE(Loaded("Preset 0"));
    set("Previous Preset", 0.f);
    EXPECT_FALSE(held(0));

    // In filter mode they step the filter values instead, show the browser's filter text (without filter
    // panes on screen there is no value to reach: the text is empty), and the button goes out at once.
    set("Active Filter Category", 1.f);
    ASSERT_TRUE(browser->IsCategoryNavigation());
    controller->SetHardwareDisplayText("stale");
    ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
    set("Next Preset", 1.f);
    EXPECT_TRUE(held(1));
    EXPECT_FLOAT_EQ(controller->GetParamFloat(id("Next Preset")), 0.f);
    EXPECT_EQ(display(), filterName());
    {
        const ScopedMessageThreadAccess access;
        EXPECT_FALSE(browser->isTimerRunning(1)) << "no preset is loaded";
        EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Preset 0");
    }
}

} // namespace
