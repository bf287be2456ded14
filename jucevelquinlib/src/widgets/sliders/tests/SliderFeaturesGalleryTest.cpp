// The features' gallery (gallery/sliders-features.xml) with values set as they are while the plug-in runs:
// the host writes the switches, the regions and the engine's feedback blocks, the modulation manager assigns
// a destination, the mouse hovers, the learn mode marks an amount, the widget's own operations add and set
// regions. The picture is compared with the approved PNG.
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "jucevelquinlib/src/widgets/Highlightable.h"
#include "jucevelquinlib/src/widgets/ModulationManagerDest.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include <boost/any.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

namespace Lib = JuceVelquinLib;

// The notification kind of writes that come from the host, not from a slider.
constexpr std::int32_t kHost = 2;

enum : std::int32_t
{
    kValue = 1,
    kAmount,
    kAmountNeg,
    kAmountZero,
    kActive,
    kInactive,
    kSecond,
    kSwitch,
    kSwitchIdle,
    kSwitchLow,
    kSwitchHigh,
    kRegion,
    kRegionAdded,
    kRegionSet,
    kEdit,
    kHover,
    kOff,
    kFeedback,
    kFeedbackValue,
};

constexpr int kWidth = 710;
constexpr int kHeight = 366;
constexpr std::size_t kSamplesPerBlock = 4;

class SliderFeaturesGallery : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        AddParam(kValue, "FtValue", 0.4f);
        AddParam(kAmount, "FtAmount", 0.75f);
        AddParam(kAmountNeg, "FtAmountNeg", 0.3f);
        AddParam(kAmountZero, "FtAmountZero", 0.5f);
        AddParam(kActive, "FtActive", 1.0f);
        AddParam(kInactive, "FtInactive", 0.0f);
        AddParam(kSecond, "FtSecond", 0.75f);
        AddParam(kSwitch, "FtSwitch", 0.0f);
        AddParam(kSwitchIdle, "FtSwitchIdle", 0.0f);
        AddParam(kSwitchLow, "FtSwitchLow", 0.0f);
        AddParam(kSwitchHigh, "FtSwitchHigh", 1.0f);
        for (const auto& [id, name] : {std::pair{kRegion, "FtRegion"}, std::pair{kRegionAdded, "FtRegionAdded"},
                                       std::pair{kRegionSet, "FtRegionSet"}})
            SetBlock(AddParam(id, name), {-1.0f, -1.0f});
        AddParam(kEdit, "FtEdit", 1.0f);
        AddParam(kHover, "FtHover", 1.0f);
        AddParam(kOff, "FtOff", 0.0f);
        SetBlock(AddParam(kFeedback, "FtFeedback"), std::vector<float>(kSamplesPerBlock, 0.5f));
        AddParam(kFeedbackValue, "FtFeedbackValue", 0.8f);
    }

    static void SetBlock(TestParam& param, const std::vector<float>& floats)
    {
        param.data = true;
        param.bytes.resize(floats.size() * sizeof(float));
        std::memcpy(param.bytes.data(), floats.data(), param.bytes.size());
    }

    // A data block as the host writes it: committed, then reported to every slider bound to it.
    void HostWrites(std::int32_t id, const std::vector<float>& floats)
    {
        mTable.SetData(kHost, id, floats.data(), floats.size() * sizeof(float));
    }

    template <typename T = ISlider>
    T& Cell(const std::string& name)
    {
        auto* found = dynamic_cast<T*>(Find<ISlider>(name));
        if (found == nullptr)
            throw std::runtime_error("no cell " + name);
        return *found;
    }

    static void CallSlot(ISlider& slider, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(slider.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void()>>(entry.value)();
    }

    ShippedFontsFolder mFonts;
    TestMidiAssignmentManager mManager;
};

TEST_F(SliderFeaturesGallery, FeaturesWithValuesSet)
{
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(kWidth, kHeight);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string folder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/sliders/tests/gallery";
    Resources::Instance().AddNewResourcesPath(folder + "/");
    ASSERT_TRUE(mBuilder->BuildUI(folder + "/sliders-features.xml", "", false)) << mBuilder->GetLastError();
    mTable.journal.clear();

    // Modulation: two-sided spans, a hovered ring, an amount in MIDI learn, a destination the manager assigns.
    CallSlot(Cell("Mod Bipolar"), "SetAmountBipolar");
    CallSlot(Cell("Mod Bar Bipolar"), "SetAmountBipolar");
    ISlider& hovered = Cell("Mod Hovered");
    hovered.mouseMove(MouseEventAt(hovered, 20.0f, 3.0f));
    ASSERT_TRUE(hovered.IsHovered());
    for (UI::ParamControllerEntry& entry : Cell("Mod Learn").GetEntries())
        if (entry.paramId == kAmount)
        {
            entry.midi.mManager = &mManager;
            entry.midi.mMidiLearnOn = true;
        }
    auto& manager = Cell<Lib::ModulationManagerDest>("Mod Manager");
    ASSERT_EQ(manager.GetAmountParamIndex(), 1);
    manager.SetAssigned(true);

    // Switches: the host turns them on; each shows its image in place of the view.
    mTable.SetValue(kHost, kSwitch, 1.0f);
    for (const char* name : {"Switch Knob", "Switch Bar", "Switch Sliding", "Switch Image Knob", "Switch Image",
                             "Switch Text", "Switch Magnetic", "Switch Top"})
        EXPECT_EQ(Cell(name).mDisplayState, 1) << name;
    EXPECT_EQ(Cell("Switch Off").mDisplayState, 0);

    // Regions: one the host writes, one added from the value, one set through the widget.
    HostWrites(kRegion, {0.55f, 0.9f});
    Cell<Lib::Highlightable>("Region Added").AddHighlight();
    Cell<Lib::WithHighlightedRegion>("Region Set").SetRegion(0.1f, 0.3f);
    const auto region = [&](std::int32_t id) {
        std::vector<float> edges(2);
        std::memcpy(edges.data(), mTable.Get(id).bytes.data(), sizeof(float) * 2);
        return edges;
    };
    EXPECT_EQ(region(kRegionAdded), (std::vector<float>{0.4f, 0.65f}));
    EXPECT_EQ(region(kRegionSet), (std::vector<float>{0.1f, 0.3f}));

    // Feedback: the engine's blocks of four samples, a slow sweep with a faster wobble, more than the
    // 48-sample history holds.
    for (std::size_t block = 0; block < 16; ++block)
    {
        std::vector<float> samples;
        for (std::size_t i = 0; i < kSamplesPerBlock; ++i)
        {
            const double t = static_cast<double>(block * kSamplesPerBlock + i);
            samples.push_back(static_cast<float>(0.5 + 0.2 * std::sin(t * 0.15) + 0.06 * std::sin(t * 1.3)));
        }
        HostWrites(kFeedback, samples);
    }
    EXPECT_EQ(Cell<Lib::WithFeedback>("History Knob").mHistory.size(), 48u);
    EXPECT_EQ(JournalFault(), "");

    const juce::Image image =
        PaintImage(kWidth, kHeight, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "sliders_features_gallery", 12, 150));
}

} // namespace
} // namespace Velquin::Testing
