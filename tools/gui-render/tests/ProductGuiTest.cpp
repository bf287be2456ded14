// The product's GUI files built against the product's own controller: every file builds with strict
// parameters at each of its resolutions, which follow the "GUI Size" items; every parameter a user sees
// has its controls; every image the files name exists for every skin and size.
#include "GuiRender.h"

#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "zelk/src/controller/ZelkController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

namespace fs = std::filesystem;
using JuceVelquinLib::DeclarativeUI::UIBuilder;

// The resources as the bundle installs them (fonts included).
const std::string kResources = VELQUIN_BUNDLE_RESOURCES;
const std::vector<std::string> kGuiFiles = {"TESSARIN-Q_gui.xml", "gui_xml/gui-miniview-generated.xml",
                                            "gui_xml/gui-miniview-2-generated.xml",
                                            "gui_xml/gui-miniview-3-generated.xml"};
// The parameters a user sees in the main view and the tags that show them, once each (the macros'
// destinations are chosen elsewhere).
const std::vector<std::pair<std::string, std::set<std::string>>> kUserParameters = {
    {"LFO_Rate", {"softknob", "textslider"}}, {"LFO_Waveform", {"combobox", "circularbutton"}},
    {"Depth", {"softknob", "textslider"}},    {"Mix", {"softknob", "textslider"}},
    {"Feedback", {"softbar", "textslider"}},  {"Macro1", {"softknob", "textslider"}},
    {"Macro2", {"softknob", "textslider"}},   {"Macro1_Name", {"textbox"}},
    {"Macro2_Name", {"textbox"}}};

// One controller for the suite: a second controller of the product in the same process refuses its actions
// file (its reseter finds the source parameter continuous), which is the controller's business, not the GUI's.
class ProductGuiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sEnv = new TestEnv;
        const std::string engines = sEnv->MakeDir("home/.local/share/Velquin/Engines");
        fs::copy_file(VELQUIN_ENGINE_PATH, engines + "/TessarinQEngine.so");
        Resources::Instance().SetResourcesFolder(kResources);
        sController = new Zelk::ZelkController;
        sController->SetDescriptionFiles("TESSARIN-Q");
        sReady = sController->initialize(nullptr) == Steinberg::kResultOk;
    }
    static void TearDownTestSuite()
    {
        if (sController->IsReady())
            sController->terminate();
        sController->release();
        Resources::Instance().SetResourcesFolder(std::string());
        delete sEnv;
    }
    void SetUp() override { ASSERT_TRUE(sReady); }

    static std::int32_t IdOf(const std::string& name)
    {
        std::int32_t inSlotId = -1;
        if (!sController->GetParamDescProxy().GetParamIdFromName(0, name, inSlotId))
            return -1;
        return static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlotId)));
    }

    static inline TestEnv* sEnv = nullptr;
    static inline WrapperLib::BaseController* sController = nullptr;
    static inline bool sReady = false;
};

// Elements of a GUI file by tag, each as its attributes.
std::multimap<std::string, std::map<std::string, std::string>> ElementsOf(const std::string& path)
{
    std::multimap<std::string, std::map<std::string, std::string>> elements;
    const std::unique_ptr<juce::XmlElement> root = juce::parseXML(juce::File(juce::String(path)));
    if (root == nullptr)
        return elements;
    std::vector<const juce::XmlElement*> pending = {root.get()};
    while (!pending.empty())
    {
        const juce::XmlElement* element = pending.back();
        pending.pop_back();
        std::map<std::string, std::string> attributes;
        for (int i = 0; i < element->getNumAttributes(); ++i)
            attributes[element->getAttributeName(i).toStdString()] = element->getAttributeValue(i).toStdString();
        elements.emplace(element->getTagName().toStdString(), attributes);
        for (const juce::XmlElement* child : element->getChildIterator())
            pending.push_back(child);
    }
    return elements;
}

TEST_F(ProductGuiTest, EveryFileBuildsAtEveryResolutionAndTheSizeParameterFollows)
{
    WrapperLib::ScopedMessageThreadAccess access;
    const std::int32_t guiSize = IdOf("GUI Size");
    ASSERT_NE(guiSize, -1);
    const std::vector<std::string> items =
        sController->GetParamDescProxy().GetDescriptorFromParamId(static_cast<std::uint32_t>(guiSize)).GetItems().mItemNames;
    ASSERT_EQ(items, (std::vector<std::string>{"80%", "100%", "125%"}));
    for (const std::string& file : kGuiFiles)
    {
        SCOPED_TRACE(file);
        GuiRender::BuiltView view =
            GuiRender::BuildView(*sController, kResources + "/" + file, UIBuilder::kDebugStrictParameters);
        ASSERT_TRUE(view.built) << view.lastError;
        EXPECT_EQ(view.lastError, "");
        const auto resolutions = view.builder->GetResolutions();
        ASSERT_EQ(resolutions.size(), items.size());
        for (std::size_t i = 0; i < resolutions.size(); ++i)
        {
            EXPECT_EQ(resolutions[i].name, items[i]);
            const GuiRender::Rendering rendering = GuiRender::RenderAt(view, resolutions[i]);
            EXPECT_EQ(rendering.image.getWidth(), resolutions[i].width);
            EXPECT_EQ(rendering.image.getHeight(), resolutions[i].height);
            EXPECT_FLOAT_EQ(sController->GetParamFloat(static_cast<std::uint32_t>(guiSize)),
                            static_cast<float>(i) / static_cast<float>(items.size() - 1));
            // Each width is the largest one scaled by the resolution's percentage.
            const double percent = std::stod(resolutions[i].name) / std::stod(resolutions.back().name);
            EXPECT_NEAR(resolutions[i].width, resolutions.back().width * percent, 1.0);
            EXPECT_NEAR(resolutions[i].height, resolutions.back().height * percent, 1.0);
        }
    }
}

TEST_F(ProductGuiTest, EveryNamedParameterExistsAndEachUserParameterHasItsControls)
{
    for (const std::string& file : kGuiFiles)
        for (const auto& [tag, attributes] : ElementsOf(kResources + "/" + file))
        {
            const auto param = attributes.find("param");
            if (param != attributes.end())
            {
                EXPECT_NE(IdOf(param->second), -1) << file << ": " << tag << " names " << param->second;
            }
        }
    const auto main = ElementsOf(kResources + "/TESSARIN-Q_gui.xml");
    for (const auto& [name, expected] : kUserParameters)
    {
        SCOPED_TRACE(name);
        std::multiset<std::string> tags;
        for (const auto& [tag, attributes] : main)
        {
            const auto param = attributes.find("param");
            if (param != attributes.end() && param->second == name)
                tags.insert(tag);
        }
        for (const std::string& tag : expected)
        {
            EXPECT_EQ(tags.count(tag), 1u) << tag;
        }
    }
}

TEST_F(ProductGuiTest, EveryImageExistsForEverySkinAndSize)
{
    // The names the shared constants and the main view's own give, with the skins of the look and feel and
    // the resolution names; a name ending in '_' is a button's four looks.
    std::vector<std::string> images;
    for (const std::string file : {"gui_xml/tessarin-common.xml", "TESSARIN-Q_gui.xml"})
        for (const auto& [tag, attributes] : ElementsOf(kResources + "/" + file))
            if (tag == "string" && attributes.at("name").rfind("IMG_", 0) == 0)
                images.push_back(attributes.at("value"));
    ASSERT_EQ(images.size(), 7u);
    std::set<std::string> skins;
    for (const auto& [tag, attributes] : ElementsOf(kResources + "/TESSARIN-Q_gui.xml"))
        if (tag == "skin")
            skins.insert(attributes.at("name"));
    ASSERT_EQ(skins, (std::set<std::string>{"dark", "light"}));
    const auto replace = [](std::string text, const std::string& macro, const std::string& value) {
        return text.replace(text.find(macro), macro.size(), value);
    };
    for (const std::string& skin : skins)
        for (const std::string size : {"80%", "100%", "125%"})
            for (const std::string& image : images)
            {
                std::string path = kResources + "/" + replace(replace(image, "__SKIN__", skin), "__SIZE__", size);
                if (path.back() == '_')
                {
                    for (const std::string look : {"Off", "On", "HoverOff", "HoverOn"})
                        EXPECT_TRUE(fs::exists(path + look + ".png")) << path << look;
                    continue;
                }
                EXPECT_TRUE(fs::exists(path)) << path;
            }
}

TEST_F(ProductGuiTest, ABrokenFileReportsTheBuildersErrorAndStillRenders)
{
    WrapperLib::ScopedMessageThreadAccess access;
    const std::string path = sEnv->WriteFile("broken_gui.xml", R"(<rootnode><resolutions>
        <resolution name="100%" w="300" h="200"/></resolutions></rootnode>)");
    GuiRender::BuiltView view = GuiRender::BuildView(*sController, path, UIBuilder::kDebugStrictParameters);
    EXPECT_FALSE(view.built);
    EXPECT_EQ(view.lastError.rfind("[XML] Error on parse file " + path + " : Node (components) required not defined", 0),
              0u)
        << view.lastError;
    EXPECT_EQ(GuiRender::CountComponents(view), 1u); // the root alone
    const GuiRender::Rendering rendering = GuiRender::RenderAt(view, view.builder->GetResolutions().at(0));
    EXPECT_EQ(rendering.image.getWidth(), 300);
    EXPECT_EQ(rendering.image.getHeight(), 200);
}

TEST(GuiRenderCompare, CountsPixelsBeyondTheLevelToleranceAndMarksThem)
{
    juce::Image approved(juce::Image::ARGB, 8, 4, true, juce::SoftwareImageType());
    approved.clear(approved.getBounds(), juce::Colour(0xFF102030));
    juce::Image actual = approved.createCopy();
    actual.setPixelAt(1, 1, juce::Colour(0xFF102030 + 10)); // within 16 levels
    actual.setPixelAt(2, 3, juce::Colour(0xFF1020F0));      // far off
    const GuiRender::Comparison same = GuiRender::Compare(approved, approved, 0);
    EXPECT_TRUE(same.sameSize);
    EXPECT_EQ(same.differingPixels, 0);
    const GuiRender::Comparison near = GuiRender::Compare(actual, approved, 16);
    EXPECT_EQ(near.totalPixels, 32);
    EXPECT_EQ(near.differingPixels, 1);
    EXPECT_EQ(near.maxDifference, 0xF0 - 0x30);
    EXPECT_EQ(near.difference.getPixelAt(2, 3), juce::Colours::red);
    EXPECT_NE(near.difference.getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(GuiRender::Compare(actual, approved, 0).differingPixels, 2);
    const juce::Image smaller(juce::Image::ARGB, 8, 3, true, juce::SoftwareImageType());
    EXPECT_FALSE(GuiRender::Compare(smaller, approved, 16).sameSize);
}

} // namespace
} // namespace Velquin::Testing
