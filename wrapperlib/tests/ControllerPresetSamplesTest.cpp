// The sample files that travel with an exported or imported preset: the controller finds the samples
// configuration of the preset's product and hands it to the samples manager.
#include "ControllerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/actions/ISamplesManager.h"

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::JuceVelquinLib::FileToExport;
using Velquin::JuceVelquinLib::FileToImport;
using Velquin::JuceVelquinLib::PresetData;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::TestController;

namespace {

// Hands out its configuration and records each transfer with the configuration and prefix it got.
class FakeSamplesManager : public ISamplesManager
{
public:
    struct Call
    {
        char mKind; // 'e' export, 'i' import
        std::string mSamplesFolder;
        std::vector<std::string> mSampleParams;
        std::string mPrefix;
    };

    void GetSamplesExportConfig(SamplesExportConfig& config) const override
    {
        config.mSampleParams = {"Sample A", "Sample B"};
        config.mSamplesFolder = "/samples/own";
    }
    void CollectSamplesForExport(PresetData&, std::vector<FileToExport>& files, const SamplesExportConfig& config,
                                 const std::string& partPrefix) const override
    {
        mCalls.push_back({'e', config.mSamplesFolder, config.mSampleParams, partPrefix});
        files.push_back({"/samples/own/a.wav", "User/a.wav", {}});
    }
    void RestoreSamplesFromImport(PresetData&, std::vector<FileToImport>& files, const SamplesExportConfig& config,
                                  const std::string& partPrefix) const override
    {
        mCalls.push_back({'i', config.mSamplesFolder, config.mSampleParams, partPrefix});
        files.clear(); // taken into place
    }

    mutable std::vector<Call> mCalls;
};

class ControllerPresetSamples : public ControllerTest
{
protected:
    static PresetData PresetOf(int product)
    {
        PresetData preset;
        preset.mId.mInstrument = product;
        return preset;
    }

    // Exports and then imports a preset of the product; answers the files each left.
    void Transfer(TestController& controller, int product, std::size_t& exported, std::size_t& imported)
    {
        PresetData preset = PresetOf(product);
        std::vector<FileToExport> toExport;
        controller.AddPresetSamplesToExport(preset, toExport);
        exported = toExport.size();
        std::vector<FileToImport> toImport{{"User/a.wav", "RIFF"}};
        controller.RestorePresetSamplesFromImport(preset, toImport);
        imported = toImport.size();
    }
};

} // namespace

// This product's presets go through slot 0's samples manager, another product's through the manager of
// the slot that holds it.
TEST_F(ControllerPresetSamples, PresetsGoThroughTheSamplesManagerOfTheirProduct)
{
    const struct
    {
        std::uint32_t slot;
        int product;
    } cases[] = {{0, GetCurrentProductIndex()}, {1, kHostInstrumentProduct}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        TestController& controller = Create();
        auto manager = std::make_unique<FakeSamplesManager>();
        FakeSamplesManager& fake = *manager;
        controller.mSlots[c.slot].mSamplesManager = std::move(manager);
        if (c.slot != 0)
            controller.mSlots[c.slot].mProductIndex = c.product;

        std::size_t exported = 0;
        std::size_t imported = 0;
        Transfer(controller, c.product, exported, imported);
        EXPECT_EQ(exported, 1u);
        EXPECT_EQ(imported, 0u);
        ASSERT_EQ(fake.mCalls.size(), 2u);
        for (const FakeSamplesManager::Call& call : fake.mCalls)
        {
            EXPECT_EQ(call.mSamplesFolder, "/samples/own");
            EXPECT_EQ(call.mSampleParams, (std::vector<std::string>{"Sample A", "Sample B"}));
            EXPECT_EQ(call.mPrefix, "");
        }
        EXPECT_EQ(fake.mCalls[0].mKind, 'e');
        EXPECT_EQ(fake.mCalls[1].mKind, 'i');
    }
}

// Without a samples configuration for the preset's product, presets travel without their samples.
TEST_F(ControllerPresetSamples, WithoutAConfigurationNoSamplesTravel)
{
    TestController& controller = Create();
    std::size_t exported = 9;
    std::size_t imported = 9;
    Transfer(controller, GetCurrentProductIndex(), exported, imported);
    EXPECT_EQ(exported, 0u) << "slot 0 has no samples manager";
    EXPECT_EQ(imported, 1u);

    // Another product's configuration is not slot 0's.
    auto manager = std::make_unique<FakeSamplesManager>();
    FakeSamplesManager& fake = *manager;
    controller.mSlots[0].mSamplesManager = std::move(manager);
    Transfer(controller, kHostInstrumentProduct, exported, imported);
    EXPECT_EQ(exported, 0u);
    EXPECT_EQ(imported, 1u);
    EXPECT_TRUE(fake.mCalls.empty());
    SamplesExportConfig config;
    EXPECT_FALSE(controller.GetSamplesConfigForProduct(kHostInstrumentProduct, config));
}
