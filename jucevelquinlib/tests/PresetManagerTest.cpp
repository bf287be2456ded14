// The preset manager's state: listeners and the notification path to the message thread, the modified
// mark and the identity it reports, renames, the current identity and parts, and the lock that lets host
// threads read the current preset while the message thread changes it.
#include "PresetManagerTestSupport.h"
#include "UndoTestSupport.h"

#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;

namespace {

using Heard = std::vector<std::string>;

class PresetManagerTest : public ::testing::Test
{
protected:
    PresetManagerTest() { manager.AddListener(&listener); }

    // Two slots of a host-instrument multi preset; slot 1 holds a multi preset of two parts.
    void MakeMulti()
    {
        PresetData& current = manager.Current();
        current.mId = MakeId("Pack", "Whole", 1);
        current.mId.mMulti = 1;
        current.mChildren = {MakeId("A", "Slot1", 13), MakeId("B", "Slot2", 5)};
        current.mChildren[0].mMulti = 1;
        current.mNestedChildren = {{MakeId("A", "Part1", 13), MakeId("A", "Part2", 13)}, {}};
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TestPresetManager manager;
    RecordingListener listener;
};

TEST_F(PresetManagerTest, ABrowserTakenOverGetsItsPlaylistsThenStartsItsBackgroundUpdate)
{
    struct RecordingBrowser : FakeBrowser
    {
        IPresetManager* host = nullptr;
        void CreatePlaylistController(IPresetManager& manager) override
        {
            host = &manager;
            calls.push_back("playlists");
        }
        void StartDatabaseUpdate(bool asynchronous) override
        {
            calls.push_back(asynchronous ? "update in the background" : "update");
        }
    };
    auto owned = std::make_unique<RecordingBrowser>();
    RecordingBrowser& browser = *owned;
    manager.SetPresetBrowserController(std::move(owned));
    EXPECT_EQ(Heard({"playlists", "update in the background"}), browser.calls);
    EXPECT_EQ(&manager, browser.host);
}

// A deferred browser opens once, when an operation first needs it: a name lookup in the catalogue opens it
// and later asks find it; an open that fails leaves the manager without browser, as a missing one does.
TEST_F(PresetManagerTest, ADeferredBrowserOpensOnceWhenFirstNeeded)
{
    for (const bool opens : {true, false})
    {
        SCOPED_TRACE(opens ? "the open succeeds" : "the open fails");
        TestPresetManager deferring;
        int opened = 0;
        deferring.DeferPresetBrowser([&] {
            if (!deferring.TakeDeferredPresetBrowser())
                return;
            ++opened;
            if (opens)
            {
                auto browser = std::make_unique<FakeBrowser>();
                browser->presetNames.insert("Bass");
                deferring.SetPresetBrowserController(std::move(browser));
            }
        });
        EXPECT_TRUE(deferring.IsPresetBrowserDeferred());
        EXPECT_EQ(opened, 0);

        EXPECT_EQ(deferring.MakeUniquePresetName("Bass"), opens ? "Bass_1" : "Bass");
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(deferring.IsPresetBrowserDeferred());
        EXPECT_EQ(deferring.HasPresetBrowserController(), opens);
        if (opens)
            EXPECT_NO_THROW(deferring.GetPresetBrowserController());
        else
            EXPECT_THROW(deferring.GetPresetBrowserController(), std::runtime_error);
        EXPECT_EQ(opened, 1);
    }
}

// Two threads asking at once while the catalogue opens: the second waits for the first's opening and finds
// the browser it set, rather than none or a pointer being written.
TEST_F(PresetManagerTest, TsanASecondAskerWaitsForTheDeferredBrowser)
{
    for (int round = 0; round < 20; ++round)
    {
        TestPresetManager deferring;
        std::atomic<int> opened{0};
        deferring.DeferPresetBrowser([&] {
            if (!deferring.TakeDeferredPresetBrowser())
                return;
            ++opened;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            deferring.SetPresetBrowserController(std::make_unique<FakeBrowser>());
        });
        std::atomic<int> found{0};
        std::thread other([&] { found += deferring.HasPresetBrowserController() ? 1 : 0; });
        found += deferring.HasPresetBrowserController() ? 1 : 0;
        other.join();
        EXPECT_EQ(found.load(), 2);
        EXPECT_EQ(opened.load(), 1);
    }
}

TEST_F(PresetManagerTest, NotificationsOnTheMessageThreadArriveBeforeNotifyReturns)
{
    manager.NotifyListeners(IPresetManager::kNotifyCurrentPresetChanged);
    manager.NotifyListeners(IPresetManager::kNotifyPresetManagerChanged);
    manager.NotifyListeners(7); // no such notification
    EXPECT_EQ(Heard({"current", "manager"}), listener.heard);
}

TEST_F(PresetManagerTest, NotificationsFromAnotherThreadArriveLaterCarryingTheLatestState)
{
    manager.Current().mId = MakeId("Pack", "First");
    std::thread host([&] {
        manager.MarkPresetModified(0, -1);
        manager.MarkPresetModified(0, -1);
        manager.NotifyListeners(IPresetManager::kNotifyCurrentPresetChanged);
    });
    host.join();
    EXPECT_TRUE(listener.heard.empty()); // nothing before the message loop turns
    manager.Current().mId = MakeId("Pack", "Second");
    manager.MarkPresetModified(0, -1); // on the message thread: heard at once, with the new name
    ASSERT_TRUE(RunMessageLoopUntil([&] { return listener.heard.size() == 4; }));
    EXPECT_EQ(Heard({"modified Second 0 -1", "modified Second 0 -1", "modified Second 0 -1", "current"}),
              listener.heard);
}

TEST_F(PresetManagerTest, APostedNotificationIsDroppedOnceTheManagerIsGone)
{
    RecordingListener other;
    {
        TestPresetManager shortLived;
        shortLived.AddListener(&other);
        std::thread([&] { shortLived.NotifyListeners(IPresetManager::kNotifyCurrentPresetChanged); }).join();
    }
    RunMessageLoop(20);
    EXPECT_TRUE(other.heard.empty());
}

TEST_F(PresetManagerTest, ListenersAreASetAndMayLeaveWhileTold)
{
    struct Leaving : RecordingListener
    {
        IPresetManager* manager = nullptr;
        void CurrentPresetChanged() override
        {
            RecordingListener::CurrentPresetChanged();
            manager->RemoveListener(this);
        }
    } leaving;
    leaving.manager = &manager;
    manager.AddListener(&listener); // twice: still one entry
    manager.AddListener(&leaving);
    manager.RemoveListener(nullptr); // unknown: ignored
    manager.NotifyCurrentPresetChanged();
    manager.NotifyCurrentPresetChanged();
    manager.NotifyPresetManagerChanged();
    EXPECT_EQ(Heard({"current", "current", "manager"}), listener.heard);
    EXPECT_EQ(Heard({"current"}), leaving.heard);
}

TEST_F(PresetManagerTest, MarkPresetModifiedReportsTheIdentityOfTheSlotAndPart)
{
    MakeMulti();
    struct Case
    {
        std::int32_t slot;
        std::int32_t part;
        const char* heard; // nullptr: nothing reported
    };
    const Case cases[] = {
        {0, 1, "modified Slot2 0 1"},   // a part of a multi preset is one of its children
        {0, 5, "modified Whole 0 -1"},  // a part beyond the children is the whole preset
        {0, -1, "modified Whole 0 -1"},
        {1, 1, "modified Part2 1 1"},   // a part of a multi slot
        {2, 0, "modified Slot2 2 -1"},  // slot 2 holds a single preset: no parts
        {3, 0, nullptr},                // no such slot
    };
    for (const Case& c : cases)
    {
        listener.heard.clear();
        manager.SetModified(false);
        manager.MarkPresetModified(c.slot, c.part);
        EXPECT_TRUE(manager.IsModified());
        EXPECT_EQ(c.heard ? Heard({c.heard}) : Heard(), listener.heard) << c.slot << " " << c.part;
    }
}

TEST_F(PresetManagerTest, MarkPresetModifiedWithoutListenersOnlySetsTheMark)
{
    manager.RemoveListener(&listener);
    manager.Current().mId = MakeId("Pack", "Name");
    manager.MarkPresetModified(0, -1);
    EXPECT_TRUE(manager.IsModified());
    EXPECT_EQ("*", manager.GetModifiedMarker());
    EXPECT_EQ("", manager.GetDisplayedId().mName);
    EXPECT_EQ(0, manager.GetDisplayedSlot());
    EXPECT_EQ(-1, manager.GetDisplayedPart());
}

TEST_F(PresetManagerTest, RenamePartPresetRenamesExistingPartsOnly)
{
    MakeMulti();
    manager.RenamePartPreset("Lead", 0, 1);
    manager.RenamePartPreset("Pad", 1, 0);
    manager.RenamePartPreset("Nope", 2, 0); // slot 2 has no parts
    manager.RenamePartPreset("Nope", 0, 4);
    manager.RenamePartPreset("Nope", 0, -1);
    EXPECT_EQ("Lead", manager.Current().mChildren[1].mName);
    EXPECT_EQ("Pad", manager.Current().mNestedChildren[0][0].mName);
    EXPECT_EQ(Heard({"modified Lead 0 1", "modified Slot1 1 0"}), listener.heard);
    EXPECT_TRUE(manager.IsModified());
}

TEST_F(PresetManagerTest, SetCurrentPresetIdOfTheHostInstrumentProduct)
{
    const PresetDataId single = MakeId("Pack", "Other product", 13);
    manager.SetCurrentPresetId(single, 1);
    const PresetData& current = manager.Current();
    EXPECT_EQ(1, current.mId.mInstrument);
    EXPECT_EQ(0, current.mId.mMulti);
    ASSERT_EQ(2u, current.mChildren.size());
    EXPECT_EQ(single, current.mChildren[0]);
    EXPECT_EQ(PresetDataId(), current.mChildren[1]);

    PresetDataId multi = MakeId("Pack", "Multi", 1);
    multi.mMulti = 1;
    manager.Current().mChildren = {MakeId("A", "Kept")};
    manager.SetCurrentPresetId(multi, 1);
    EXPECT_EQ(1, manager.Current().mId.mMulti);
    ASSERT_EQ(1u, manager.Current().mChildren.size());
    EXPECT_EQ("Kept", manager.Current().mChildren[0].mName);

    PresetDataId multiOfAnother = MakeId("Pack", "Multi elsewhere", 13);
    multiOfAnother.mMulti = 1;
    manager.SetCurrentPresetId(multiOfAnother, 1); // becomes single: the multi flag belonged to product 13
    EXPECT_EQ(0, manager.Current().mId.mMulti);
    EXPECT_EQ(2u, manager.Current().mChildren.size());

    manager.SetCurrentPresetId(single, 13); // another product: the identity only
    EXPECT_EQ(single, manager.Current().mId);
}

TEST_F(PresetManagerTest, CurrentPartsListFollowsTheEditedSlot)
{
    MakeMulti();
    EXPECT_EQ(&manager.Current().mChildren, &manager.GetCurrentPartsList());
    manager.SetCurrentSlot(1);
    EXPECT_EQ(&manager.Current().mNestedChildren[0], &manager.GetCurrentPartsList());
    manager.SetCurrentSlot(3); // no such child: the top-level children
    EXPECT_EQ(&manager.Current().mChildren, &manager.GetCurrentPartsList());
}

TEST_F(PresetManagerTest, MissingBrowserAndWrapperAreReported)
{
    try
    {
        manager.GetPresetBrowserController();
        FAIL() << "no browser controller";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("The preset Browser Controller hasn't been created yet", e.what());
    }
    manager.DropWrapper();
    try
    {
        manager.RequirePresetParamWrapper();
        FAIL() << "no wrapper";
    }
    catch (const Velquin::CException& e)
    {
        EXPECT_NE(std::string::npos,
                  std::string(e.what()).find("You need to define a mPresetParamWrapper to use this function "));
        EXPECT_NE(std::string::npos, std::string(e.what()).find("jucevelquinlib/src/Preset/IPresetManager"));
    }
    EXPECT_EQ("", manager.GetParamName(0));
    EXPECT_EQ("", manager.GetParamDisplayName(0));
    EXPECT_THROW(manager.GetPresetParameterIds(0), Velquin::CException);
}

TEST_F(PresetManagerTest, ParameterNamesAndIdsComeFromTheWrapper)
{
    manager.Wrapper().params = {{"Cutoff", 0, 0, 0.1f}, {"Res", 0, 1, 0.2f}};
    manager.Wrapper().SelectParametersForLoad();
    EXPECT_EQ("Cutoff", manager.GetParamName(0));
    EXPECT_EQ("Label Res", manager.GetParamDisplayName(1));
    EXPECT_EQ(std::vector<std::uint32_t>({1}), manager.GetPresetParameterIds(1));
    const PresetData live = manager.GetCurrentPresetData();
    EXPECT_EQ((std::map<std::string, float>{{"Cutoff", 0.1f}, {"_Slot1_Res", 0.2f}}), live.mValues);
}

TEST_F(PresetManagerTest, HostThreadsReadACompleteCurrentPresetWhileTheMessageThreadLoads)
{
    manager.RemoveListener(&listener);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread host([&] {
        while (!stop.load())
        {
            const PresetData copy = manager.GetCurrentPreset();
            // Every preset set below has as many values as its name has characters.
            if (copy.mValues.size() != copy.mId.mName.size())
                ++torn;
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        PresetData preset;
        preset.mId = MakeId("Pack", std::string(1 + i % 7, 'x'));
        for (std::size_t v = 0; v < preset.mId.mName.size(); ++v)
            preset.mValues["p" + std::to_string(v)] = 0.5f;
        manager.SetCurrentPreset(preset, 0);
    }
    stop.store(true);
    host.join();
    EXPECT_EQ(0, torn.load());
}

} // namespace
