/*
 * Checks the type-ahead list of parameter names, and the loading of a pack's first preset, on a
 * designer with four made-up parameters. The fixture loads a two-preset pack, and the first two
 * tests follow a click through to the collected names and their matching, before and after the
 * product check. The last test swaps in a browser that records loads and compares what it was
 * asked for.
 */
#include "SoundDesignerTestSupport.h"

#include "jucevelquinlib/src/SoundDesignManager/TypeaheadNames.h"

#include <gtest/gtest.h>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::Names;

class TypeaheadNamesTest : public SoundDesignerFixture
{
protected:
    TypeaheadNamesTest()
    {
        // Name, part, slot, value.
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.5f}, {"Cutoff", 0, 1, 0.5f}, {"gain_fine", 0, 1, 0.5f},
                                     {"\xC3\x89" "CHO", 0, 1, 0.5f}};
        Attach({GoodId("Alpha Pad"), GoodId("Beta Pad")});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        mDesigner->AddObserver(&mObserver);
        EXPECT_TRUE(mDesigner->LoadPack(kPack));
        // Whatever loading the pack reported is dropped, so that the size tested later counts the
        // clicks alone.
        mObserver.mCalls.clear();
    }

    std::unique_ptr<SoundDesigner> mDesigner;
    RecordingObserver mObserver;
};

TEST_F(TypeaheadNamesTest, WithoutOneProductAClickOffersTheHint)
{
    TypeaheadNames names(*mDesigner);
    names.OnClick();
    names.OnClick();
    // Hints pile up, one for each click, unlike collected names, which replace the earlier ones.
    EXPECT_EQ(names.GetNames(), (Names{TypeaheadNames::kHint, TypeaheadNames::kHint}));
    EXPECT_EQ(mDesigner->GetInfoText(), "Press Check ! The instrument must be the same for all presets");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    EXPECT_EQ(mObserver.mCalls.size(), 2u);
    EXPECT_EQ(names.Match("press check").size(), 2u);
}

TEST_F(TypeaheadNamesTest, AfterCheckAClickCollectsTheNamesOfItsSlot)
{
    mDesigner->CheckPackProduct();
    ASSERT_TRUE(mDesigner->IsSingleProductPack());
    TypeaheadNames names(*mDesigner);
    names.OnClick();
    // "Gain" is in slot 0 and stays out; the three others are in slot 1 and keep the wrapper's
    // order.
    EXPECT_EQ(names.GetNames(), (Names{"Cutoff", "gain_fine", "\xC3\x89" "CHO"}));
    EXPECT_EQ(mDesigner->GetInfoText(), "Retrieving parameters");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoBusy);
    EXPECT_TRUE(mObserver.mCalls.empty());

    // Every slot; the names are collected anew, not added.
    names.SetSlot(0);
    names.OnClick();
    names.OnClick();
    EXPECT_EQ(names.GetNames(), (Names{"Gain", "Cutoff", "gain_fine", "\xC3\x89" "CHO"}));

    // The text may sit anywhere in a name, as "off" does in "Cutoff", and an empty text matches
    // every name.
    const std::pair<const char*, Names> typed[] = {
        {"GAIN", {"Gain", "gain_fine"}},
        {"", {"Gain", "Cutoff", "gain_fine", "\xC3\x89" "CHO"}},
        {"off", {"Cutoff"}},
        {"cho", {"\xC3\x89" "CHO"}},
        {"\xC3\xA9" "cho", {}}, // only A to Z change case
        {"xyz", {}},
    };
    for (const auto& [text, matches] : typed)
        EXPECT_EQ(names.Match(text), matches) << text;

    // Without a parameter wrapper there is nothing to offer.
    mManager.DropWrapper();
    names.OnClick();
    EXPECT_TRUE(names.GetNames().empty());
}

// The parameter names are those of the pack's product: the utilities tab loads the pack's first preset, unless
// it is already the current one.
TEST_F(TypeaheadNamesTest, TheFirstPresetOfThePackIsLoadedUnlessCurrent)
{
    LoadRecordingBrowser& loads = AttachLoadRecordingBrowser();
    ASSERT_TRUE(mDesigner->LoadPack(kPack));
    mDesigner->LoadFirstPackPreset();
    EXPECT_EQ(loads.mLoads, std::vector<std::string>{"0 " + mPaths[0] + " checked"});

    mManager.SetCurrentPresetId(GoodId("Alpha Pad"), GetCurrentProductIndex());
    mDesigner->LoadFirstPackPreset();
    // Still one load: Alpha Pad is current now, so the second call asks for nothing.
    EXPECT_EQ(loads.mLoads.size(), 1u);

    mManager.SetPresetBrowserController(nullptr);
    // Alpha Pad was made current above, yet the call throws: the controller is needed even with
    // nothing to load.
    EXPECT_THROW(mDesigner->LoadFirstPackPreset(), std::runtime_error);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
