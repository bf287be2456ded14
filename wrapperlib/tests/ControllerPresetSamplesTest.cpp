// The sample files that travel with an exported or imported preset: the controller finds the samples
// configuration of the preset's product (slot 0's manager for this product, the manager of the slot that
// holds another product, else that product's own actions file) and hands it to the transfer.
#include "ControllerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <filesystem>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::JuceVelquinLib::FileToExport;
using Velquin::JuceVelquinLib::FileToImport;
using Velquin::JuceVelquinLib::PresetData;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::TestController;

namespace {

std::string ManagerElement(const std::string& subfolder)
{
    return "<rootnode><samplesmanager><indexer param=\"Indexer\"/>"
           "<sample param=\"Sample\" processor_param=\"SamplePath\" export-subfolder=\"" +
           subfolder + "\"/></samplesmanager></rootnode>";
}

class ControllerPresetSamples : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        WriteProductDescription("<param name=\"Knob\" paramid=\"0\"/>",
                                "<param name=\"Indexer\" is_file_indexer=\"1\" transmittedtoprocessor=\"0\"/>"
                                "<param name=\"Sample\" is_audio_sample_object=\"1\" "
                                "transmittedtoprocessor=\"0\"/>"
                                "<param name=\"SamplePath\" is_audio_sample_path=\"1\" transmittedtoprocessor=\"0\"/>");
    }

    static PresetData PresetOf(int product)
    {
        PresetData preset;
        preset.mId.mInstrument = product;
        preset.mId.mPack = "P";
        ISamplesManager::AudioSample sample;
        sample.SetName("Pads/a.wav");
        sample.indexerId = 0;
        sample.pathIndex = 0;
        preset.mStringValues["Sample"] = sample.ToBinaryString();
        return preset;
    }

    // Exports a preset of the product; answers the archive names of its files.
    static std::vector<std::string> Exported(TestController& controller, int product)
    {
        PresetData preset = PresetOf(product);
        std::vector<FileToExport> files;
        controller.AddPresetSamplesToExport(preset, files);
        std::vector<std::string> names;
        for (const FileToExport& file : files)
            names.push_back(file.mArchivePath.generic_string());
        return names;
    }
};

} // namespace

// This product's presets follow slot 0's manager; another product's its own actions file.
TEST_F(ControllerPresetSamples, PresetsGoThroughTheSamplesConfigurationOfTheirProduct)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_actions.xml", ManagerElement("Own"));
    mEnv.WriteFile("product/resources/" + GetProductDisplayName(kHostInstrumentProduct) + "_actions.xml",
                   ManagerElement("Other"));
    TestController& controller = CreateInitialized();
    ASSERT_NE(controller.GetSlotSamplesManager(0), nullptr);

    EXPECT_EQ(Exported(controller, GetCurrentProductIndex()), std::vector<std::string>{"User/Own/P/a.wav"});
    EXPECT_EQ(Exported(controller, kHostInstrumentProduct), std::vector<std::string>{"User/Other/P/a.wav"});
    SamplesExportConfig config;
    ASSERT_TRUE(controller.GetSamplesConfigForProduct(kHostInstrumentProduct, config));
    EXPECT_EQ(config.mSampleParams, std::vector<std::string>{"Sample"});
    EXPECT_EQ(config.mProcessorParams, std::vector<std::string>{"SamplePath"});

    // A slot that holds the product without a manager: no configuration, whatever its file says.
    controller.mSlots[1].mProductIndex = kHostInstrumentProduct;
    EXPECT_TRUE(Exported(controller, kHostInstrumentProduct).empty());
    EXPECT_FALSE(controller.GetSamplesConfigForProduct(kHostInstrumentProduct, config));
    controller.mSlots[1].mProductIndex = 0;
}

// Without a samples configuration for the preset's product, presets travel without their samples.
TEST_F(ControllerPresetSamples, WithoutAConfigurationNoSamplesTravel)
{
    TestController& controller = CreateInitialized();
    EXPECT_EQ(controller.GetSlotSamplesManager(0), nullptr);
    EXPECT_TRUE(Exported(controller, GetCurrentProductIndex()).empty());
    EXPECT_TRUE(Exported(controller, kHostInstrumentProduct).empty());

    PresetData preset = PresetOf(GetCurrentProductIndex());
    std::vector<FileToImport> files{{"User/P/a.wav", "RIFF", {}}};
    controller.RestorePresetSamplesFromImport(preset, files);
    EXPECT_EQ(files.size(), 1u);
    SamplesExportConfig config;
    EXPECT_FALSE(controller.GetSamplesConfigForProduct(kHostInstrumentProduct, config));
}
