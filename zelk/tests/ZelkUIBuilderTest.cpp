// The product's UI builder: its action hook requires a title and answers only "advancedpanelnotifier".
#include "zelk/src/controller/ZelkUIBuilder.h"

#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Velquin::JuceVelquinLib::DeclarativeUI::SmartComponent;

class ZelkUIBuilderTest : public ::testing::Test
{
protected:
    bool Build(const std::string& actions)
    {
        const std::string gui =
            R"(<rootnode><components x="0" y="0" w="100" h="100"/><actions>)" + actions + "</actions></rootnode>";
        const std::string path = mEnv.WriteFile("gui/main.xml", gui);
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<Velquin::Zelk::ZelkUIBuilder>(nullptr, nullptr, mRoot.get(), 0);
        return mBuilder->BuildUI(path, "", false);
    }

    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        Velquin::JuceVelquinLib::ALookAndFeel::Destroy();
        Velquin::JuceVelquinLib::VelquinImageManager::Destroy();
    }

    // JUCE comes with the smart component's header.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Velquin::Testing::TestEnv mEnv;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<Velquin::Zelk::ZelkUIBuilder> mBuilder;
};

TEST_F(ZelkUIBuilderTest, ProductActionsNeedATitleAndOnlyTheNotifierIsKnown)
{
    EXPECT_FALSE(Build(R"(<advancedpanelnotifier open-led="Led" open-button="Open"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (title) required not defined"), std::string::npos)
        << mBuilder->GetLastError();

    // Another tag with a title: the hook makes nothing, and the builder reports the unknown action.
    EXPECT_FALSE(Build(R"(<mystery title="x"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Actions - Node not existing mystery"), std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
