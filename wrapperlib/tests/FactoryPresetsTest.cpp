// The factory presets the build wrote (tools/make-factory-presets): they read back with the preset
// reader, hold exactly the parameters a saved preset holds, each inside its range, and the featured file
// leads every default pack to its own preset.
#include "DescriptionTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/VST3/InitialPreset.h"

#include <cmath>
#include <filesystem>
#include <map>

using namespace Velquin::WrapperLib;
using Velquin::JuceVelquinLib::PresetData;
using Velquin::Testing::DescriptionTest;
namespace fs = std::filesystem;

namespace {

// kProduct names the folder below kRoot that holds the product's packs, and the second test passes
// it to FindInitPresetPath together with the same root. The two must therefore keep matching the
// tree the build writes.
const std::string kProduct = "Redero TESSARIN-Q";
const std::string kRoot = std::string(VELQUIN_BINARY_DIR) + "/tools/make-factory-presets/presets";
const std::string kShipped = std::string(VELQUIN_SOURCE_DIR) + "/resources/TESSARIN-Q.xml";

// Pairs the shipped description with the preset files on disk. The description says which
// parameters a preset must hold and in what range, and the files are then checked against it, so a
// parameter added to the XML without new presets makes the test fail.
class FactoryPresets : public DescriptionTest
{
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        // The shipped XML is copied into the test's own environment and loaded from there, so the
        // source tree is only read.
        const std::string path = mEnv.Path("resources/TESSARIN-Q.xml");
        fs::copy_file(kShipped, path);
        ASSERT_EQ(Load(path), ContentLoader::kRead) << AllLog();
        // Both lists count, automatable or not: a preset holds what carries kSavedInPreset.
        // Streams are left out even when they carry the flag.
        for (const auto* list : {&Instrument().mVstParamDescriptors, &Instrument().mInternalParamDescriptors})
            for (const ParamDescriptor& d : *list)
                if (d.mFlags.test(kSavedInPreset) && !d.mIsStream)
                    mSaved[d.mName] = &d;

        // This check must come before the walk: the iterator throws when the folder is missing,
        // which would hide the reason given here.
        ASSERT_TRUE(fs::is_directory(kRoot + "/" + kProduct + "/Factory")) << "the build writes the presets";
        for (const auto& entry : fs::recursive_directory_iterator(kRoot + "/" + kProduct + "/Factory"))
            if (entry.is_regular_file())
                mFiles.push_back(entry.path());
    }

    // Points into the descriptor lists of the loaded instrument, so the pointers hold only while
    // those lists are not loaded again or resized.
    std::map<std::string, const ParamDescriptor*> mSaved;
    std::vector<fs::path> mFiles;
};

} // namespace

TEST_F(FactoryPresets, ReadBackWithEveryValueInsideItsRange)
{
    // Four is the least that can work, as the end of the test asks for one preset in each of four
    // packs.
    ASSERT_GE(mFiles.size(), 4u);
    std::map<std::string, int> perPack;
    for (const fs::path& file : mFiles)
    {
        SCOPED_TRACE(file.string());
        PresetData preset;
        // No check against the location: that would rewrite a file the build owns.
        ASSERT_TRUE(PresetData::ReadPresetFile(file.string(), preset, false, true));
        EXPECT_EQ(preset.mId.mName, file.filename().string());
        EXPECT_EQ(preset.mId.mPack, file.parent_path().filename().string());
        EXPECT_EQ(preset.mId.mInstrument, Velquin::GetCurrentProductIndex());
        EXPECT_TRUE(preset.mId.mIsFactory);
        EXPECT_EQ(preset.mId.mVersion, Velquin::JuceVelquinLib::kPluginProductVersion);
        EXPECT_EQ(preset.mId.mMulti, 0);
        EXPECT_TRUE(preset.mChildren.empty());
        ++perPack[preset.mId.mPack];

        // Exactly the parameters a saved preset holds.
        EXPECT_EQ(preset.mValues.size() + preset.mStringValues.size(), mSaved.size());
        // The sizes match and each name is looked up in mSaved, so an unknown parameter and a
        // missing one both show up.
        for (const auto& [name, value] : preset.mValues)
        {
            SCOPED_TRACE(name);
            const auto found = mSaved.find(name);
            ASSERT_NE(found, mSaved.end());
            const ParamDescriptor& d = *found->second;
            ASSERT_TRUE(d.mDefaultValue.IsFloat());
            // A destination's base value is kept by an instance; a factory preset keeps none (-1): the
            // destination's value is its base.
            if (d.mIsMappingBaseValueParam)
            {
                EXPECT_FLOAT_EQ(value, -1.f);
                continue;
            }
            EXPECT_GE(value, 0.f);
            EXPECT_LE(value, 1.f);
            if (const std::size_t items = d.GetNbItemNames())
            {
                // With n items the valid values are k / (n - 1). For three items 0.5 gives 1.0 and
                // passes, while 0.4 gives 0.8 and is 0.2 away from an item. A single item gives 0
                // for every value.
                const float steps = value * static_cast<float>(items - 1);
                EXPECT_NEAR(steps, std::round(steps), 1e-5f) << "not on an item";
            }
            const float shown = d.mMapping.NormalizedToValue(value);
            // A mapping may run downwards with mMin above mMax, hence min and max. The margin
            // takes up float rounding at the ends.
            EXPECT_GE(shown, std::min(d.mMapping.mMin, d.mMapping.mMax) - 1e-4f);
            EXPECT_LE(shown, std::max(d.mMapping.mMin, d.mMapping.mMax) + 1e-4f);
        }
        for (const auto& [name, bytes] : preset.mStringValues)
            EXPECT_EQ(mSaved.count(name), 1u) << name;

        // The variation agrees with the pack and with the mode index.
        const float variation = preset.mValues.at("Variations");
        EXPECT_EQ(preset.mId.mModeIndex, variation > 0.5f ? 1 : 0);
        // Compares two truths, so a Mono preset with a low variation fails just as a preset of
        // another pack with a high one does.
        EXPECT_EQ(preset.mId.mPack == "Mono", variation > 0.5f);
    }
    // The lookup adds a missing pack with count 0, which then fails the comparison.
    for (const char* pack : {"Stereo", "Mono", "MonoToStereo", "Factory"})
        EXPECT_GE(perPack[pack], 1) << pack;
}

TEST_F(FactoryPresets, FeaturedFileLeadsEachDefaultPackToItsPreset)
{
    struct Case
    {
        const char* asked;
        const char* pack;
    };
    // The last row asks for no pack at all and must end at Stereo.
    const Case cases[] = {{"Stereo", "Stereo"}, {"Mono", "Mono"}, {"MonoToStereo", "MonoToStereo"},
                          {"Factory", "Factory"}, {"", "Stereo"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        const std::string path = FindInitPresetPath(kProduct, kRoot, kFeaturedPresetsFileName, c.asked);
        ASSERT_FALSE(path.empty());
        PresetData preset;
        ASSERT_TRUE(ReadInitPreset(path, kRoot, preset));
        EXPECT_EQ(preset.mId.mPack, c.pack);
    }
}
