// The initial preset: featured lookup, factory-folder fallback, and a read that is all or nothing.
#include "HostStateTestSupport.h"

#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/VST3/InitialPreset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

using namespace Velquin::WrapperLib;
using Velquin::JuceVelquinLib::PresetData;
using Velquin::JuceVelquinLib::PresetDataId;
using Velquin::Testing::LogCapture;
using Velquin::Testing::TestEnv;
using Velquin::Testing::ArchiveOf;

namespace {

const std::string kProduct = "Redero TESSARIN-Q";

PresetData Preset(const std::string& pack, const std::string& name, float depth)
{
    PresetData preset;
    preset.mId = PresetDataId(pack, name, "Chorus", "Redero");
    preset.mId.mInstrument = 54;
    preset.mId.mIsFactory = true;
    preset.mValues = {{"Depth", depth}};
    return preset;
}

std::string Featured(const std::vector<std::string>& paths)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<rootnode>\n";
    for (const std::string& path : paths)
        xml += "  <item path=\"" + path + "\"/>\n";
    return xml + "</rootnode>\n";
}

class InitialPresetTest : public ::testing::Test
{
protected:
    std::string Root() const { return mEnv.Path("presets"); }
    void WriteFeatured(const std::vector<std::string>& paths)
    {
        mEnv.WriteFile("presets/" + kProduct + "/presets.featured.xml", Featured(paths));
    }
    std::string Find(const std::string& defaultName)
    {
        return FindInitPresetPath(kProduct, Root(), kFeaturedPresetsFileName, defaultName);
    }

    TestEnv mEnv;
    LogCapture mLog{"init debug\n"};
};

} // namespace

TEST_F(InitialPresetTest, FeaturedItemOfTheAskedPack)
{
    const std::string p = "/" + kProduct + "/Factory/";
    WriteFeatured({"/Other Product/Factory/Stereo/X", p + "Mono/Mono Init", p + "Stereo/Init", p + "Stereo/Wide",
                   p + "MonoToStereo/Spread"});
    mEnv.MakeDir("presets/" + kProduct + "/Factory/Stereo");
    struct Case
    {
        const char* defaultName;
        std::string expected;
    };
    const Case cases[] = {
        {"Stereo", p + "Stereo/Init"}, // the first that fits, the third item
        {"Mono", p + "Mono/Mono Init"},
        {"MonoToStereo", p + "MonoToStereo/Spread"},
        {"", p + "Mono/Mono Init"}, // any item of the product
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.defaultName), c.expected) << c.defaultName;
    EXPECT_EQ(FindInitPresetPath("", Root(), kFeaturedPresetsFileName, "Stereo"), "");
}

TEST_F(InitialPresetTest, FactoryFolderWhenNoItemFits)
{
    WriteFeatured({"/" + kProduct + "/Factory/Mono/Only"});
    EXPECT_EQ(Find("Factory"), ""); // no folder either
    mEnv.WriteFile("presets/" + kProduct + "/Factory/Factory/.hidden", "x");
    mEnv.MakeDir("presets/" + kProduct + "/Factory/Factory/a folder");
    EXPECT_EQ(Find("Factory"), "");
    mEnv.WriteFile("presets/" + kProduct + "/Factory/Factory/a", "x"); // one character still counts
    EXPECT_EQ(Find("Factory"), kProduct + "/Factory/Factory/a");
    // "Stereo" has no folder and no item.
    EXPECT_EQ(Find("Stereo"), "");
}

TEST_F(InitialPresetTest, NoFeaturedFileMeansNoPresetAndNoScan)
{
    mEnv.WriteFile("presets/" + kProduct + "/Factory/Factory/Init", "x");
    EXPECT_EQ(Find("Factory"), "");
    // An unreadable featured file is treated alike.
    mEnv.WriteFile("presets/" + kProduct + "/presets.featured.xml", "<rootnode><item path=");
    EXPECT_EQ(Find("Factory"), "");
    // An item without its path is an error of the file's writer.
    mEnv.WriteFile("presets/" + kProduct + "/presets.featured.xml", "<rootnode><item/></rootnode>");
    EXPECT_THROW(Find("Stereo"), Velquin::CException);
}

TEST_F(InitialPresetTest, ARewrittenFeaturedFileIsReadAgain)
{
    // Instances share the items the first one read, until the file changes, even to a text of the same size.
    const std::string p = "/" + kProduct + "/Factory/Stereo/";
    WriteFeatured({p + "A"});
    EXPECT_EQ(Find("Stereo"), p + "A");
    EXPECT_EQ(Find("Stereo"), p + "A");
    const std::string file = mEnv.Path("presets/" + kProduct + "/presets.featured.xml");
    const auto written = std::filesystem::last_write_time(file);
    WriteFeatured({p + "B"});
    std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
    EXPECT_EQ(Find("Stereo"), p + "B");

    // An item without its path still fails every look-up that reaches it, and only those.
    mEnv.WriteFile("presets/" + kProduct + "/presets.featured.xml",
                   "<rootnode><item path=\"" + p + "C\"/><item/></rootnode>");
    EXPECT_EQ(Find("Stereo"), p + "C");
    EXPECT_THROW(Find("Mono"), Velquin::CException);
    EXPECT_THROW(Find("Mono"), Velquin::CException);
}

TEST_F(InitialPresetTest, ReadIsAllOrNothing)
{
    const PresetData good = Preset("Stereo", "Init", 0.3f);
    const std::string bytes = ArchiveOf(good);
    mEnv.WriteFile("presets/good", bytes);
    mEnv.WriteFile("presets/cut", bytes.substr(0, bytes.size() * 2 / 3));

    PresetData initial = Preset("Stereo", "Before", 0.9f);
    EXPECT_FALSE(ReadInitPreset("cut", Root(), initial));
    EXPECT_EQ(initial, Preset("Stereo", "Before", 0.9f)); // nothing half-read reaches the caller
    EXPECT_TRUE(mLog.Contains("Read preset failed : "));
    EXPECT_TRUE(mLog.Contains("[LOG] ## initPresetPath = cut"));

    EXPECT_FALSE(ReadInitPreset("missing", Root(), initial));
    EXPECT_FALSE(ReadInitPreset("", Root(), initial));
    EXPECT_TRUE(mLog.Contains("Load preset failed [File not found] "));
    EXPECT_EQ(initial, Preset("Stereo", "Before", 0.9f));

    ASSERT_TRUE(ReadInitPreset("good", Root(), initial));
    EXPECT_EQ(initial, good);
    // Without a root the relative path stands alone.
    PresetData alone;
    EXPECT_TRUE(ReadInitPreset(mEnv.Path("presets/good"), "", alone));
}

TEST_F(InitialPresetTest, ARewrittenPresetIsReadAgain)
{
    // Instances share what the first one read, until the file changes, even to another text of the same size.
    const PresetData first = Preset("Stereo", "Init", 0.3f);
    const PresetData second = Preset("Stereo", "Init", 0.4f);
    ASSERT_EQ(ArchiveOf(first).size(), ArchiveOf(second).size());
    mEnv.WriteFile("presets/shared", ArchiveOf(first));
    PresetData a;
    PresetData b;
    ASSERT_TRUE(ReadInitPreset("shared", Root(), a));
    ASSERT_TRUE(ReadInitPreset("shared", Root(), b));
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, first);

    const auto written = std::filesystem::last_write_time(mEnv.Path("presets/shared"));
    mEnv.WriteFile("presets/shared", ArchiveOf(second));
    std::filesystem::last_write_time(mEnv.Path("presets/shared"), written + std::chrono::seconds(1));
    PresetData c;
    ASSERT_TRUE(ReadInitPreset("shared", Root(), c));
    EXPECT_EQ(c, second);

    // A file that became unreadable is no longer answered from what was read before.
    mEnv.WriteFile("presets/shared", ArchiveOf(second).substr(0, 10));
    PresetData kept = first;
    EXPECT_FALSE(ReadInitPreset("shared", Root(), kept));
    EXPECT_EQ(kept, first);
}

TEST_F(InitialPresetTest, LoadLooksUnderThePresetsRootOfTheProgramDataFolder)
{
    const std::string root = mEnv.DataHome() + "/Velquin/Presets";
    const PresetData mono = Preset("Mono", "Mono Init", 0.6f);
    mEnv.WriteFile("home/.local/share/Velquin/Presets/" + kProduct + "/Factory/Mono/Mono Init", ArchiveOf(mono));
    mEnv.WriteFile("home/.local/share/Velquin/Presets/" + kProduct + "/presets.featured.xml",
                   Featured({"/" + kProduct + "/Factory/Mono/Mono Init"}));
    PresetData initial;
    ASSERT_TRUE(LoadInitPreset("Mono", initial));
    EXPECT_EQ(initial, mono);

    PresetData kept = Preset("Stereo", "Kept", 0.1f);
    EXPECT_FALSE(LoadInitPreset("MonoToStereo", kept));
    EXPECT_EQ(kept, Preset("Stereo", "Kept", 0.1f));
    // A damaged featured file is no failure of the caller.
    mEnv.WriteFile("home/.local/share/Velquin/Presets/" + kProduct + "/presets.featured.xml",
                   "<rootnode><item/></rootnode>");
    EXPECT_FALSE(LoadInitPreset("Mono", kept));
    EXPECT_TRUE(mLog.Contains("the initial preset could not be looked up: "));
}
