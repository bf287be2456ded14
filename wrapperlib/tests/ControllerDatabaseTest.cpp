// The preset browser controller that initialize creates over the shared preset database.
#include "ControllerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include <filesystem>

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

} // namespace
