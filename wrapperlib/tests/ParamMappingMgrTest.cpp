// The mapping manager over live parameters: its index, the macro arithmetic, assignment with undo,
// labels and names, selection and selector choices, control parameters, and the audio push.
#include "MappingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <thread>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::MappingTest;
using Velquin::Testing::RecordingLabel;

namespace {

class MappingManager : public MappingTest
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        Build(Velquin::Testing::MacroVst(), Velquin::Testing::MacroInternal(), Velquin::Testing::MacroMapping());
    }

    // The audio thread's push, with lists reserved as the audio path reserves them.
    std::vector<MappedDestinationValue> Push(const std::string& source, float value, std::size_t room = 64)
    {
        std::vector<MappedDestinationValue> out;
        out.reserve(room);
        std::vector<std::uint64_t> cache;
        for (std::size_t i = 0; i < mMapper->GetBaseValueCacheSize(); ++i)
            cache.push_back(mMapper->GetBaseValueCacheEntry(i));
        std::vector<MappingScratchRecord> scratch;
        scratch.reserve(16);
        mMapper->PushMappedDestinationValues(Id(source), ParamValue(value), out, cache, scratch);
        return out;
    }
    static float Find(const std::vector<MappedDestinationValue>& values, std::uint32_t id)
    {
        for (const auto& v : values)
            if (v.first == id)
                return v.second;
        return NAN;
    }
};

} // namespace

TEST_F(MappingManager, IndexesFamiliesOwnersAndAmounts)
{
    EXPECT_EQ(mMapper->GetMacroIds(), (std::vector<std::uint32_t>{Id("Macro1"), Id("Macro2")}));
    EXPECT_EQ(mMapper->GetMacroNameParamIds(), (std::vector<std::int32_t>{SId("Macro1_Name"), SId("Macro2_Name")}));
    const SlotMappingState& slot = mMapper->GetSlotState(0);
    ASSERT_EQ(slot.mFamilies.count("Macro1_Dest"), 1u);
    const MappingFamily& family = slot.mFamilies.at("Macro1_Dest");
    EXPECT_EQ(family.mMembers, (std::vector<std::int32_t>{SId("Macro1_Dest1"), SId("Macro1_Dest2")}));
    EXPECT_EQ(family.mOwners, (std::vector<std::int32_t>{SId("Macro1"), SId("Macro1")}));
    EXPECT_EQ(family.mAmounts, (std::vector<std::int32_t>{SId("Macro1_Amount1"), SId("Macro1_Amount2")}));
    EXPECT_EQ(family.mBaseValues, (std::vector<std::int32_t>{-1, -1}));

    const std::int32_t mix = SId("Mix");
    mParams->SetParamValue(kOriginEdit, Id("Macro1_Dest2"), ParamValue(&mix, sizeof(mix)));
    std::int32_t d = -1;
    EXPECT_TRUE(mMapper->GetMappedParamId(Id("Macro1"), d, 1));
    EXPECT_EQ(d, SId("Mix"));
    EXPECT_FALSE(mMapper->GetMappedParamId(Id("Macro1"), d, 2)); // n == nb_mapping
    EXPECT_FALSE(mMapper->GetMappedParamId(Id("Macro1"), d, 0)); // unassigned
    EXPECT_EQ(mMapper->GetMappingSources(SId("Mix")), (std::vector<std::uint32_t>{Id("Macro1")}));
    EXPECT_EQ(GetMappingFamilyName("Macro12"), "Macro");
    EXPECT_EQ(GetMappingFamilyName("123"), "123");
    EXPECT_EQ(GetMappingFamilyName("Plain"), "Plain");
}

TEST_F(MappingManager, MacroOffsetsFollowAmountsAndSources)
{
    Set("Depth", 0.7f);
    mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
    Set("Macro1", 1.0f);
    EXPECT_FLOAT_EQ(Value("Depth"), 1.0f); // 0.7 + 1.0, clamped
    // The editor sets the shown value: the base is what the macro does not add.
    Set("Depth", 0.9f, kOriginFirstGuiController);
    EXPECT_FLOAT_EQ(mMapper->GetCachedBaseValue(Id("Depth"), -5.f), 0.0f);
    EXPECT_FLOAT_EQ(Value("Depth"), 0.9f);

    // Two macros on one destination: 0.5 x 1.0 - 0.5 x 0.5 = 0.25 over a base of 0.3.
    Set("Macro1", 0.f);
    Set("Depth", 0.3f, kOriginFirstGuiController);
    mMapper->SetMapping(Id("Macro2"), SId("Depth"), 0);
    Set("Macro1_Amount1", 0.75f, kOriginEdit);
    Set("Macro2_Amount1", 0.25f, kOriginEdit);
    Set("Macro1", 1.0f);
    Set("Macro2", 0.5f);
    EXPECT_NEAR(Value("Depth"), 0.55f, 1e-6);

    // An amount of 0.5 leaves the destination at its base.
    Set("Macro1_Amount1", 0.5f, kOriginEdit);
    Set("Macro2_Amount1", 0.5f, kOriginEdit);
    EXPECT_NEAR(Value("Depth"), 0.3f, 1e-6);
    Set("Macro1", 0.2f);
    EXPECT_NEAR(Value("Depth"), 0.3f, 1e-6);
}

TEST_F(MappingManager, AssignmentRecordsUndoAndLabelsAndHostNamesFollow)
{
    RecordingLabel whole(-1);
    RecordingLabel first(0, true);
    mMapper->AddMappingLabel(Id("Macro1"), &whole);
    mMapper->AddMappingLabel(Id("Macro1"), &first);

    mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest1")), SId("Depth"));
    ASSERT_EQ(mHost.mUndo.size(), 1u);
    EXPECT_EQ(mHost.mUndo[0].name, "Macro 1 :  --> Depth");
    EXPECT_EQ(first.mText, "P0 Depth");
    EXPECT_EQ(whole.mText, "Macro 1");
    EXPECT_TRUE(first.mMapped);
    EXPECT_EQ(mHost.mNames[Id("Macro1")], "Macro 1");

    // The same destination again: nothing to undo.
    mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
    EXPECT_EQ(mHost.mUndo.size(), 1u);

    mMapper->SetMapping(Id("Macro1"), SId("Mix"), 0);
    ASSERT_EQ(mHost.mUndo.size(), 2u);
    mHost.Undo();
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest1")), SId("Depth"));
    EXPECT_EQ(mHost.mUndo.size(), 2u); // replaying records nothing
    mHost.Redo();
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest1")), SId("Mix"));

    // A macro's position -1 does nothing; a plain source's is position 0.
    mMapper->SetMapping(Id("Macro1"), -1, -1);
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest1")), SId("Mix"));
    mMapper->SetMapping(Id("Knob"), SId("Depth"), -1);
    EXPECT_EQ(mParams->Int(Id("Knob_Dest1")), SId("Depth"));
    EXPECT_EQ(mHost.mNames[Id("Knob")], "Depth");

    // The macro's name parameter renames the macro's labels and the knobs that drive it.
    mMapper->SetMapping(Id("Knob"), SId("Macro1"), -1);
    const std::string name = "Sweep";
    mParams->SetParamValue(kOriginEdit, Id("Macro1_Name"), ParamValue(name.data(), name.size()));
    EXPECT_EQ(whole.mText, "Sweep");
    EXPECT_EQ(mHost.mNames[Id("Knob")], "Sweep");
    mMapper->RemoveMappingLabel(Id("Macro1"), &whole);
    mMapper->RemoveMappingLabel(Id("Macro1"), &first);
}

TEST_F(MappingManager, CyclesAreRefusedWhenAssignedAndEveryWalkEnds)
{
    mMapper->SetMapping(Id("Knob"), SId("Knob2"), -1);
    mMapper->SetMapping(Id("Knob2"), SId("Knob"), -1);
    EXPECT_EQ(mParams->Int(Id("Knob2_Dest1")), -1);
    EXPECT_TRUE(LoggedError("Can't set mapping: Knob2 would drive itself"));

    // A cycle that arrives with stored values (a preset) still ends every walk.
    const std::int32_t knob = SId("Knob");
    mParams->SetParamValue(kOriginPreset, Id("Knob2_Dest1"), ParamValue(&knob, sizeof(knob)));
    std::int32_t number = 0;
    EXPECT_FALSE(mMapper->GetMacroNumberOfParam(Id("Knob"), number));
    EXPECT_EQ(mMapper->GetMappedParamDisplayName(SId("Knob"), true), "");
    mMapper->RenameMappedSources(SId("Knob"));
    Set("Knob", 0.4f, kOriginFirstGuiController);
    EXPECT_TRUE(LoggedError("ends in a cycle"));
    EXPECT_TRUE(mMapper->FindMappedParamByName("Macro1", "Knob", 0, 1000));

    const auto pushed = Push("Knob", 0.6f);
    EXPECT_LE(pushed.size(), 4u);
    EXPECT_GE(mMapper->GetCutChainCount(), 1u);
    // Counted on the audio thread, written on the message thread.
    mLog->Clear();
    mMapper->WriteDeferredReports();
    EXPECT_TRUE(LoggedError("mapping chains stopped at a source met again"));

    // Loading the slot refuses the stored cycle.
    mMapper->LoadAllSlots();
    EXPECT_NE(mParams->Int(Id("Knob_Dest1")) == SId("Knob2") && mParams->Int(Id("Knob2_Dest1")) == knob, true);
}

TEST_F(MappingManager, AudioPushUsesThePushedValueOfTheMovingSource)
{
    Set("Depth", 0.f);
    Set("Mix", 0.f);
    mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
    mMapper->SetMapping(Id("Macro1"), SId("Mix"), 1);
    // The macro's parameter stays at 0: the host automates it through the audio path alone. Nothing is
    // logged meanwhile: what the push cannot do is counted for the message thread.
    mLog->Clear();
    for (float point : {0.f, 0.25f, 0.6f, 1.f})
    {
        const auto pushed = Push("Macro1", point);
        ASSERT_EQ(pushed.size(), 2u);
        EXPECT_FLOAT_EQ(Find(pushed, Id("Depth")), point);
        EXPECT_FLOAT_EQ(Find(pushed, Id("Mix")), point);
    }
    EXPECT_FLOAT_EQ(Value("Macro1"), 0.f);
    EXPECT_TRUE(mLog->Lines().empty()) << AllLog();

    // A plain source that drives the macro: the chain is followed with the pushed values.
    mMapper->SetMapping(Id("Knob"), SId("Macro1"), -1);
    const auto chained = Push("Knob", 0.5f);
    EXPECT_FLOAT_EQ(Find(chained, Id("Macro1")), 0.5f);
    EXPECT_FLOAT_EQ(Find(chained, Id("Depth")), 0.5f);

    // Sources that are not mapped push nothing; what does not fit is dropped and counted.
    EXPECT_TRUE(Push("Macro2", 1.f).empty());
    const auto cut = Push("Macro1", 1.f, 1);
    EXPECT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut.capacity(), 1u);
    EXPECT_EQ(mMapper->GetDroppedPushCount(), 1u);
    mMapper->WriteDeferredReports();
    EXPECT_TRUE(LoggedError("1 mapped destination values dropped"));
}

// While an instance starts, its mapping changes publish nothing: the audio path and the host threads still see
// what was published before, and the outermost hold's end publishes the changes once.
TEST_F(MappingManager, AStartHoldPublishesTheMappingsOnceWhenItEnds)
{
    Set("Depth", 0.f);
    {
        ParamMappingMgr::ScopedPublishHold hold(*mMapper);
        {
            ParamMappingMgr::ScopedPublishHold inner(*mMapper);
            mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
        }
        EXPECT_TRUE(Push("Macro1", 0.5f).empty()) << "still held by the outer hold";
        EXPECT_FALSE(mMapper->IsMacroDestination(Id("Depth")));
    }
    const auto pushed = Push("Macro1", 0.5f);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_FLOAT_EQ(Find(pushed, Id("Depth")), 0.5f);
    EXPECT_TRUE(mMapper->IsMacroDestination(Id("Depth")));
}

// The audio path reads the base values from what the message thread published, never from the cache it
// is writing: each read is one publication, whole, however the cache is being emptied and refilled.
TEST_F(MappingManager, BaseValuesTsanAreReadWholeWhileTheMessageThreadRewritesThem)
{
    const std::uint32_t destinations[] = {Id("Depth"), Id("Mix"), Id("Feedback"), Id("Rate")};
    constexpr int kRounds = 1500;
    // Round r stores destination k at r / 128 + k / 4096 (r below 128): the round comes back by rounding.
    auto valueOf = [](int round, std::size_t k) {
        return static_cast<float>(round % 128) / 128.f + static_cast<float>(k) / 4096.f;
    };
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> reads{0};
    std::atomic<std::uint64_t> torn{0};
    std::thread audio([&] {
        while (!done.load())
        {
            const BaseValuePublisher::ReadGuard guard(mMapper->GetBaseValues());
            // The destinations come in their order, each from the same round.
            std::size_t next = 0;
            long round = -1;
            for (const std::uint64_t entry : guard->mEntries)
            {
                const auto position = std::find(std::begin(destinations), std::end(destinations),
                                                static_cast<std::uint32_t>(entry >> 32));
                if (position == std::end(destinations))
                    continue;
                const std::size_t k = static_cast<std::size_t>(position - std::begin(destinations));
                const std::uint32_t bits = static_cast<std::uint32_t>(entry);
                float value = 0.f;
                std::memcpy(&value, &bits, sizeof(value));
                const long entryRound = std::lround((value - static_cast<float>(k) / 4096.f) * 128.f);
                if (k != next++ || (round != -1 && entryRound != round))
                    ++torn;
                round = entryRound;
            }
            ++reads;
        }
    });
    for (int round = 0; round < kRounds; ++round)
    {
        mMapper->ClearPushedDestinationValues();
        for (std::size_t k = 0; k < std::size(destinations); ++k)
            mMapper->ApplyMacroOffset(kOriginEdit, static_cast<std::int32_t>(destinations[k]), valueOf(round, k));
    }
    done.store(true);
    audio.join();
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(torn.load(), 0u);
    // The last publication is the cache as the message thread left it.
    const BaseValuePublisher::ReadGuard last(mMapper->GetBaseValues());
    ASSERT_EQ(last->mEntries.size(), mMapper->GetBaseValueCacheSize());
    for (std::size_t i = 0; i < last->mEntries.size(); ++i)
        EXPECT_EQ(last->mEntries[i], mMapper->GetBaseValueCacheEntry(i));
}

TEST_F(MappingManager, ClearingAnotherSlotLeavesMappingsIntoSlotZeroAlone)
{
    mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
    mMapper->SetMapping(Id("Knob"), SId("Mix"), -1);
    mMapper->ClearSlot(2);
    mMapper->ClearSlot(1);
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest1")), SId("Depth"));
    EXPECT_EQ(mParams->Int(Id("Knob_Dest1")), SId("Mix"));
    // Clearing slot 0 forgets its families and listeners, but not the stored destinations.
    mMapper->ClearSlot(0);
    EXPECT_TRUE(mMapper->GetSlotState(0).mFamilies.empty());
    EXPECT_TRUE(mMapper->GetSlotState(0).mListened.empty());
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest1")), SId("Depth"));
}

TEST_F(MappingManager, ListenersAreAllRemovedBeforeDestruction)
{
    mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
    mMapper->SetMapping(Id("Knob"), SId("Mix"), -1);
    ParamMappingMgr* raw = mMapper.get();
    EXPECT_GT(mParams->CountListeners(raw), 4u); // control parameters and destinations
    EXPECT_EQ(mParams->CountListeners(raw), mMapper->GetListenerCount());
    mMapper.reset();
    mParams->mMapper = nullptr;
    EXPECT_EQ(mParams->CountListeners(raw), 0u);
}

TEST_F(MappingManager, SelectorChoicesAndAssignmentByName)
{
    const std::vector<MappingChoice> macro = mMapper->GetMappingChoices(Id("Macro1"), true);
    EXPECT_EQ(macro, (std::vector<MappingChoice>{{"Depth", "P0 Depth"}, {"Mix", "P0 Mix"}, {"Feedback", "P0 Feedback"},
                                                 {"-", "-"}}));
    // No empty choice unless allowed; a mapped plain source is shown by its destination's name.
    mMapper->SetMapping(Id("Knob"), SId("Feedback"), -1);
    EXPECT_EQ(mMapper->GetMappingChoices(Id("Knob2"), false),
              (std::vector<MappingChoice>{{"Mix", "Mix"}, {"Knob", "Feedback"}}));

    EXPECT_TRUE(mMapper->FindMappedParamByName("Macro1", "Mix", 1, 0));
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest2")), SId("Mix"));
    EXPECT_EQ(mHost.mModifiedMarks, 1);
    EXPECT_FALSE(mMapper->FindMappedParamByName("Macro1", "Nothing", 1, 0));
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest2")), -1);
    // Through the chain: Knob2 -> Knob -> Feedback.
    EXPECT_TRUE(mMapper->FindMappedParamByName("Knob2", "Knob", 0, 2));
    EXPECT_EQ(mParams->Int(Id("Knob2_Dest1")), SId("Feedback"));

    std::int32_t number = 0;
    mMapper->SetMapping(Id("Knob"), SId("Macro2"), -1);
    EXPECT_TRUE(mMapper->GetMacroNumberOfParam(Id("Knob"), number));
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(mMapper->IsMappedToMacro(Id("Knob")));
    EXPECT_FALSE(mMapper->IsMappedToNonMappable(Id("Knob")));
    EXPECT_TRUE(mMapper->IsMappedToNonMappable(Id("Knob2")));

    mMapper->SetEditedMacro(2);
    EXPECT_EQ(mParams->GetParameter(Id("Macro Edited"))->GetParamValue().GetFloat(), 1.0f);
}

TEST_F(MappingManager, SelectionPublishesTheTargetOfTheMacroPosition)
{
    mMapper->SetMapping(Id("Macro1"), SId("Mix"), 1);
    Set("MacroAssignIndex", 0.7f, kOriginEdit); // item 2: position 1
    EXPECT_EQ(mMapper->SetLastSelectedParam(SId("Macro1")), SId("Macro1"));
    EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), static_cast<float>(SId("Mix")));
    mMapper->AssignSelectedMappingTo(SId("Feedback"));
    EXPECT_EQ(mParams->Int(Id("Macro1_Dest2")), SId("Feedback"));
    Set("MacroAssignIndex", 0.f, kOriginEdit);
    EXPECT_EQ(mMapper->SetLastSelectedParam(SId("Macro1")), -1);
    EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), -1.f);
    // A plain source that is not map-assignable takes the first free assignable source of the tab.
    EXPECT_EQ(mMapper->SetLastSelectedParam(SId("Knob")), -1);
}

TEST_F(MappingManager, ControlParametersSwitchModesAndTabs)
{
    Set("MacroAssignIndex", 0.5f, kOriginEdit);
    EXPECT_TRUE(mMapper->IsMacroAssignOn());
    EXPECT_TRUE(mMapper->IsMappingInProgress(0));
    EXPECT_EQ(mHost.mUsage, (std::vector<std::string>{"Macro/Assign"}));
    Set("MapAssignModeOn", 1.f, kOriginEdit);
    EXPECT_TRUE(mMapper->IsAssignModeOn());
    EXPECT_FALSE(mMapper->IsMacroAssignOn());
    EXPECT_FLOAT_EQ(Value("MacroAssignIndex"), 0.f);
    Set("MapAssignModeOn", 0.f, kOriginEdit);
    EXPECT_FALSE(mMapper->IsMappingInProgress(0));

    struct Case
    {
        float value;
        std::int32_t origin;
        std::int32_t tab;
    };
    // A single preset keeps the tab on its slot; a multi preset moves it.
    Set("MapControllerTab", 0.5f, kOriginEdit);
    EXPECT_EQ(mMapper->GetControllerTab(), 0);
    mHost.mFlags.mMulti = true;
    const Case cases[] = {{0.5f, kOriginEdit, 1}, {1.0f, kOriginEdit, 2}, {0.3f, kOriginEdit, 0},
                          {0.5f, kOriginPreset, 0}};
    for (const Case& c : cases)
    {
        Set("MapControllerTab", c.value, c.origin);
        EXPECT_EQ(mMapper->GetControllerTab(), c.tab) << c.value;
    }
}

TEST_F(MappingManager, SlotLoadDerivesBaseValuesAgainSoAMacroDoesNotJump)
{
    mMapper->SetMapping(Id("Macro1"), SId("Depth"), 0);
    Set("Macro1", 0.5f);
    // A preset brings its own values silently: the destination's base is derived again on load.
    mParams->SetParamValue(kOriginPreset, Id("Depth"), ParamValue(0.8f));
    mParams->SetParamValue(kOriginPreset, Id("Macro1"), ParamValue(0.5f));
    mMapper->LoadAllSlots();
    EXPECT_EQ(mMapper->GetCurrentSlot(), 0u);
    EXPECT_EQ(mMapper->GetControllerTab(), 0);
    EXPECT_FLOAT_EQ(mMapper->GetCachedBaseValue(Id("Depth"), -1.f), 0.3f);
    Set("Macro1", 0.6f);
    EXPECT_NEAR(Value("Depth"), 0.9f, 1e-6);
    const auto pushed = Push("Macro1", 0.6f);
    EXPECT_NEAR(Find(pushed, Id("Depth")), 0.9f, 1e-6);
}

TEST_F(MappingManager, MappingInfoPrintFollowsASourceToWhatItDrives)
{
    mMapper->SetMapping(Id("Knob2"), SId("Mix"), 0);
    const auto print = [this](const std::string& name) { return mMapper->PrintMappingInfo(SId(name)); };
    EXPECT_EQ(print("Depth"), "ParamName: Depth mappable : 0\n");
    EXPECT_EQ(print("Knob"), "ParamName: Knob mappable : 1\n"); // nothing assigned yet
    EXPECT_EQ(print("Macro1"), "ParamName: Macro1 mappable : 1\n"); // a macro is no plain source

    const struct
    {
        const char* destination;
        const char* tail;
    } cases[] = {
        {"Depth", "Mapped: Depth\nMapped - NbMapping: 1\nMapped - Mappable:0\n"},
        {"Knob2", "Mapped: Knob2\nMapped - NbMapping: 1\nMapped - Mappable:1\nMappedMapped: Mix\n"},
        {"Macro1", "Mapped: Macro1\nMapped - NbMapping: 2\nMapped - Mappable:1\nMappedMapped: NONE\n"},
    };
    for (const auto& c : cases)
    {
        mMapper->SetMapping(Id("Knob"), SId(c.destination), 0);
        EXPECT_EQ(print("Knob"), std::string("ParamName: Knob mappable : 1\n") + c.tail) << c.destination;
    }
}
