// The multi-slot loader over the small catalogue: its voices and build errors, the groups of a single and
// of a multi preset, a pick loaded into a whole group, the assignment menu and its renames, group
// stepping, the reset question, and saving a voice through the save popup.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"
#include "SavePopupTestSupport.h"

#include "jucevelquinlib/src/Preset/GUI/PresetLoaderComponent.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/Preset/GUI/PresetMultiLoaderComponent.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SimpleBrowserToolbarPreset.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetSavePopup.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Keeps what the loader asks of the history; the changes can be undone and redone by hand.
class RecordingUndo : public IUndoSystem
{
public:
    // One recorded change: the two directions as the loader handed them over, and the text it gave
    // the history.
    struct Change
    {
        std::function<bool()> redo, undo;
        std::string name;
    };
    // Stores both functions and runs neither, so the state a test sees right after an assignment
    // was put there by the loader itself, not by a redo from the history.
    void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override
    {
        // A change reported while Run is replaying one is dropped. Without this, undoing an
        // assignment would record a further change, and the test that counts two changes after an
        // undo would fail.
        if (mBusy)
            return;
        calls.push_back("change " + name);
        changes.push_back({std::move(redo), std::move(undo), name});
    }
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    std::int32_t GetCurrentTransactionIndex() const override { return 0; }
    std::size_t GetNbTransactions() const override { return 0; }
    std::string GetTransactionName(std::uint32_t) const override { return {}; }
    // Runs the undo side of the newest change and leaves it in the list, so CanUndo stays true and
    // a second Undo would run the same change again.
    void Undo() override { Run(false); }
    bool CanUndo() const override { return !changes.empty(); }
    void Redo() override { Run(true); }
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return mBusy; }
    void Clear() override {}
    void GoToTransaction(std::uint32_t) override {}
    // Logs the name and opens the transaction until EndTransaction. The bool is ignored. Since
    // begin, change and end go into the same list, a test can compare their order, and a nested
    // begin would show up as an extra entry.
    void BeginTransaction(const std::string& name, bool) override
    {
        calls.push_back("begin " + name);
        mOpen = true;
    }
    void EndTransaction(bool) override
    {
        calls.push_back("end");
        mOpen = false;
    }
    void SetNextTransactionName(const std::string&) override {}
    void OpenTransaction() override {}
    void TouchLastChange() override {}
    bool IsTransactionOpen() const override { return mOpen; }
    bool HasPendingTransactionName() const override { return false; }
    bool NextChangeStartsTransaction() const override { return false; }
    void SetTransactionUndoOrder(bool) override {}

    // Log in call order, such as "begin Group 1 Load : Mono Bass" followed by "end". Tests clear
    // it when they only want what comes after a certain point.
    std::vector<std::string> calls;
    std::vector<Change> changes;

private:
    // Needs at least one recorded change, because it takes the last element without asking whether
    // the list is empty.
    void Run(bool redo)
    {
        // Set before the function runs and cleared after it. Besides stopping new records, it
        // keeps the list from growing during the call, so the reference to the last change and the
        // function being executed stay valid.
        mBusy = true;
        Change& last = changes.back();
        (redo ? last.redo : last.undo)();
        mBusy = false;
    }
    bool mBusy = false;
    bool mOpen = false;
};

// Markup for one voice. n counts from 1 and ends each title, which is how the loader finds the
// parts of a voice. Rows are 30 pixels apart: voice 3 gives y = 30 * 2 = 60. With withLoader false
// the preset loader is left out, for the build error test.
std::string VoiceXml(int n, bool withLoader)
{
    const std::string number = std::to_string(n);
    const std::string y = std::to_string(30 * (n - 1));
    // Captures number and y by reference, so the buttons of a voice share its suffix and row and
    // differ just in name, x and extra attributes.
    const auto button = [&](const std::string& name, int x, const std::string& extra = "") {
        return "<button title=\"PresetMultiLoader_" + name + number + "\" x=\"" + std::to_string(x) + "\" y=\"" + y +
               "\" w=\"24\" h=\"24\" " + extra + "/>";
    };
    std::string xml = button("Button_Single", 0, "toggle=\"1\"") +
                      "<smartcomponent title=\"PresetMultiLoader_SC_Group" + number + "\" x=\"28\" y=\"" + y +
                      "\" w=\"24\" h=\"24\" fontsize=\"12\"/>";
    if (withLoader)
        xml += "<presetloader title=\"PresetMultiLoader_Preset_Single" + number + "\" x=\"56\" y=\"" + y +
               "\" w=\"150\" h=\"24\" mode=\"single\" fontsize=\"12\"/>";
    return xml + button("Button_previous", 210) + button("Button_next", 238) + button("Button_save", 266) +
           button("Button_reset", 294);
}

// Wraps the voices in a loader whose nb-child equals their number; three voices give a height of
// 90. withoutLoader names the voice that lacks its preset loader, and the default 0 matches none
// because n starts at 1.
std::string MultiLoaderXml(int voices, int withoutLoader = 0, const std::string& extra = "")
{
    std::string xml = "<presetmultiloader title=\"Multi\" x=\"0\" y=\"0\" w=\"320\" h=\"" + std::to_string(30 * voices) +
                      "\" nb-child=\"" + std::to_string(voices) + "\" " + extra + ">";
    for (int n = 1; n <= voices; ++n)
        xml += VoiceXml(n, n != withoutLoader);
    return xml + "</presetmultiloader>";
}

// Looks a signal up by name and casts it to its real type. Sig must be the exact signature the
// component registered, since boost::any_cast throws on another type instead of converting.
template <typename Sig>
boost::signals2::signal<Sig>* Signal(DeclarativeUI::SmartComponent& component, const std::string& name)
{
    DeclarativeUI::SignalSlotEntry entry;
    EXPECT_TRUE(component.GetSignal(name, entry)) << name;
    return boost::any_cast<boost::signals2::signal<Sig>*>(entry.value);
}

// Drives the loader through the current preset of mManager: a test sets the parts, builds the
// loader over them, acts, then compares the loader's voices, the preset's children and the values
// caught from the signals.
class PresetMultiLoaderTest : public BrowserCatalogueFixture
{
protected:
    // Puts the recorder in place before a loader is built, so whatever the loader sends to the
    // history lands in mUndo.
    PresetMultiLoaderTest() { mManager.undo = &mUndo; }

    // The current preset: a multi preset of the plug-in whose parts carry these presets.
    void SetParts(const std::vector<std::string>& names, std::int32_t multi = 1)
    {
        PresetData& current = mManager.Current();
        current.mId = Id("Warm Pad");
        current.mId.mMulti = multi;
        // Tests call this more than once on the same preset, so the earlier parts have to go
        // first; an empty list leaves a preset without parts.
        current.mChildren.clear();
        for (const std::string& name : names)
            current.mChildren.push_back(Id(name));
    }
    // Call SetParts first: the loader takes its groups from the current preset while it is built,
    // and tests read Groups() straight after this. It returns void because the ASSERT macros
    // require that.
    void BuildLoader(int voices, const std::string& extra = "")
    {
        // The save popup is part of the markup because the loader refuses to build without one;
        // the message popup serves the reset question.
        ASSERT_TRUE(Build(MultiLoaderXml(voices, 0, extra) + SavePopupXml() + MessagePopupXml(), 420, 400)) << Error();
        mLoader = Find<PresetMultiLoaderComponent>("Multi");
        ASSERT_NE(mLoader, nullptr);
        // Connected after the build, so states sent during the build are not in the string. Each
        // signal appends "voice:state ", with the voice counted from 0; voice 3 switched on adds
        // "2:1 ".
        Signal<void(int, int)>(*mLoader, "Children_State_Changed")->connect([this](int voice, int state) {
            states += std::to_string(voice) + ":" + std::to_string(state) + " ";
        });
        Signal<void(const std::string&)>(*mLoader, "CurrentGroupChanged_PresetName")->connect([this](const std::string& name) {
            groupName = name;
        });
        Signal<void(const std::string&)>(*mLoader, "CurrentGroupChanged_Id")->connect([this](const std::string& id) {
            groupId = id;
        });
    }
    // Makes the loader read the current preset again. The string is cleared first because the
    // handler only appends, and the comparison is meant for this one round.
    void Resync()
    {
        states.clear();
        mLoader->CurrentPresetChanged();
    }
    // One group id per voice in voice order, so "010" means voices 1 and 3 share group 0. Nothing
    // separates the ids, so it is readable only while they stay below 10; the twelve-voice test
    // compares names instead.
    std::string Groups() const
    {
        std::string text;
        for (const MultiLoaderVoice& voice : mLoader->GetVoices())
            text += std::to_string(voice.mGroupId);
        return text;
    }
    // Reads the children of the current preset, not the loader's display, so it shows whether a
    // load or an assignment really reached the preset.
    std::string PartNames()
    {
        std::string text;
        for (const PresetDataId& id : mManager.Current().mChildren)
            text += (text.empty() ? "" : "|") + id.mName;
        return text;
    }
    // index counts from 0, one less than the number in the component titles, and is not range
    // checked.
    PresetLoaderComponent& VoiceLoader(int index) { return *mLoader->GetVoices()[static_cast<std::size_t>(index)].mLoader; }
    // Acts like a choice in the voice's popup menu. The selected part is set to 0 first, so that a
    // part left from an earlier selection does not take part in this pick.
    void Pick(int index, const std::string& name)
    {
        VoiceLoader(index).GetPopupMenu().mSelectedPart = 0;
        VoiceLoader(index).SetPreset(Id(name), true);
    }

    RecordingUndo mUndo;
    PresetMultiLoaderComponent* mLoader = nullptr;
    // Values caught from the three signals connected in BuildLoader. They stay empty in a test
    // that builds its loader another way, as the gallery test does.
    std::string states;
    std::string groupName;
    std::string groupId;
};

TEST_F(PresetMultiLoaderTest, VoicesAreFoundByNumberAndMissingPartsStopTheBuild)
{
    SetParts({"Deep Bass", "Deep Bass", "Lead One"});
    BuildLoader(3);
    ASSERT_EQ(mLoader->GetVoices().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The index counts from 0 while the titles count from 1: voice.mIndex 0 belongs to
        // "PresetMultiLoader_Preset_Single1".
        const MultiLoaderVoice& voice = mLoader->GetVoices()[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(voice.mIndex, i);
        EXPECT_EQ(voice.mLoader->getName().toStdString(), "PresetMultiLoader_Preset_Single" + n);
        EXPECT_EQ(voice.mResetButton->getName().toStdString(), "PresetMultiLoader_Button_reset" + n);
        EXPECT_EQ(voice.mGroupComponent->getName().toStdString(), "PresetMultiLoader_SC_Group" + n);
        EXPECT_FALSE(voice.mLoader->GetPopupMenu().mShowFilterMenu);
    }

    // Each markup breaks one thing: voice 2 has no preset loader, the save popup is absent, or
    // nb-child is not given. The expected text is searched for inside the error, so the build may
    // add more around it.
    const struct
    {
        std::string xml;
        std::string error;
    } failures[] = {
        {MultiLoaderXml(3, 2) + SavePopupXml() + MessagePopupXml(),
         "The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single2"},
        {MultiLoaderXml(3) + MessagePopupXml(), "Mandatory component preset save popup not found in PresetMultiLoaderComponent"},
        {"<presetmultiloader title=\"Multi\" x=\"0\" y=\"0\" w=\"320\" h=\"90\"/>", "Attribute (nb-child) required not defined"},
    };
    for (const auto& failure : failures)
    {
        EXPECT_FALSE(Build(failure.xml, 420, 400)) << failure.error;
        EXPECT_NE(Error().find(failure.error), std::string::npos) << Error();
    }
}

TEST_F(PresetMultiLoaderTest, GroupsFollowTheSlotPresetAndTheGroupDisplays)
{
    struct Case
    {
        std::vector<std::string> parts;
        std::int32_t multi;
        std::string groups, states, name, id;
    };
    // Expected ids are counted from 0, while the id sent by the signal is counted from 1: current
    // group 0 is announced as "1".
    const std::vector<Case> cases = {
        // A single preset: one group, only the first voice on.
        {{"Deep Bass", "Lead One", "Mine"}, 0, "000", "0:1 1:0 2:0 ", "Deep Bass", "1"},
        // A multi preset: voices sharing a preset share a group, the first voice's is current.
        {{"Deep Bass", "Deep Bass", "Lead One"}, 1, "001", "0:1 1:1 2:0 ", "Deep Bass", "1"},
        {{"Lead One", "Mine", "Lead One"}, 1, "010", "0:1 1:0 2:1 ", "Lead One", "1"},
    };
    // The loader is built once, over the single preset, and then resynced for each case, so the
    // cases also cover switching one loader from a single to a multi preset.
    SetParts(cases.front().parts, 0);
    BuildLoader(3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        SetParts(c.parts, c.multi);
        Resync();
        EXPECT_EQ(Groups(), c.groups);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(groupName, c.name);
        EXPECT_EQ(groupId, c.id);
        // A voice shows its own part even when the group is shared: in the single case voice 3
        // shows "Mine" although it belongs to group 0.
        EXPECT_EQ(VoiceLoader(2).GetText(), c.parts[2]);
        // The group display counts from 1. For "001" the last digit gives '1' - '0' + 1, so the
        // text is "2".
        EXPECT_EQ(mLoader->GetVoices()[2].mGroupComponent->GetText(), std::to_string(c.groups[2] - '0' + 1));
    }

    // Without parts the loaders are off and the voice buttons hidden.
    SetParts({}, 0);
    Resync();
    EXPECT_FALSE(VoiceLoader(0).isEnabled());
    EXPECT_FALSE(mLoader->GetVoices()[0].mSaveButton->isVisible());
}

TEST_F(PresetMultiLoaderTest, APickLoadsIntoTheWholeGroupInOneTransaction)
{
    SetParts({"Deep Bass", "Lead One", "Deep Bass"});
    BuildLoader(3);
    ASSERT_EQ(Groups(), "010");
    // Leaves just the calls made by the pick below in the log.
    mUndo.calls.clear();
    // The pick is made in voice 3, whose group 0 also holds voice 1. Both parts change, while
    // voice 2 in group 1 keeps "Lead One". The transaction calls the group "Group 1", as its text
    // counts from 1.
    Pick(2, "Mono Bass");
    EXPECT_EQ(PartNames(), "Mono Bass|Lead One|Mono Bass");
    EXPECT_EQ(VoiceLoader(0).GetText(), "Mono Bass");
    // The part loads open no transaction of their own inside the group's.
    EXPECT_EQ(mUndo.calls, (std::vector<std::string>{"begin Group 1 Load : Mono Bass", "end"}));
    EXPECT_TRUE(mManager.IsModified());
    // The name is sent with an asterisk now that the preset counts as modified.
    EXPECT_EQ(groupName, "Mono Bass*");

    // A whole multi preset from a "FILTER" row is refused.
    PresetDataId multi = Id("Lead One");
    multi.mMulti = 1;
    // Pick is not used here because it would set the selected part back to 0.
    VoiceLoader(1).GetPopupMenu().mSelectedPart = PresetPopupMenu::kFilterPart;
    VoiceLoader(1).SetPreset(multi, true);
    EXPECT_EQ(PartNames(), "Mono Bass|Lead One|Mono Bass");
}

TEST_F(PresetMultiLoaderTest, TheAssignMenuListsTheGroupsAndANewOne)
{
    SetParts({"Deep Bass", "Lead One", "Deep Bass"});
    BuildLoader(3);
    // Item ids are the group index plus 1, which leaves 0 for the header and the separator. With
    // groups 0 and 1 in use, the entry for a new group gets id 3 and stands for group 2.
    juce::PopupMenu menu = mLoader->BuildAssignMenu(0);
    std::string outline;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        outline += item.isSeparator ? std::string("-") : std::to_string(item.itemID) + " " + item.text.toStdString();
        outline += item.isSectionHeader ? "(header)|" : "|";
    }
    EXPECT_EQ(outline, "0 Assign To(header)|1 G1: Deep Bass|2 G2: Lead One|-|3 Create New group|");
}

TEST_F(PresetMultiLoaderTest, AssigningRecordsOnlyRealChangesAndRenamesByTheSuffixItCarries)
{
    SetParts({"Deep Bass", "Deep Bass", "Deep Bass"});
    BuildLoader(3);
    ASSERT_EQ(Groups(), "000");

    // A dismissed menu (-1), the voice's own group and a group past the list change nothing.
    for (const int group : {-1, 0, 3})
        mLoader->AssignVoiceToGroup(2, group);
    // Only voices 0 to 2 exist, so index 5 must be ignored as well.
    mLoader->AssignVoiceToGroup(5, 1);
    EXPECT_TRUE(mUndo.calls.empty());
    EXPECT_EQ(Groups(), "000");

    // A new group while another voice carries the same preset: the moved voice's name gets the group.
    mLoader->AssignVoiceToGroup(2, 2);
    // Group ids need not be consecutive: voice 3 moves to group 2 although group 1 is empty.
    EXPECT_EQ(Groups(), "002");
    // The suffix carries the group id counted from 0, while the history text below counts from 1.
    // The same move therefore reads "(2)" in the name and "1 --> 3" in the change.
    EXPECT_EQ(PartNames(), "Deep Bass|Deep Bass|Deep Bass (2)");
    EXPECT_EQ(mUndo.calls, std::vector<std::string>{"change Assign Voice 3 to Group : 1 --> 3"});

    // Joining an existing group copies its preset; undo goes back.
    mLoader->AssignVoiceToGroup(1, 2);
    // Voice 2 takes over the group's preset with the suffix already in its name; no second suffix
    // is added.
    EXPECT_EQ(Groups(), "022");
    EXPECT_EQ(PartNames(), "Deep Bass|Deep Bass (2)|Deep Bass (2)");
    // Undoing the join restores both the group and the part's name, and leaves the earlier move of
    // voice 3 alone.
    mUndo.Undo();
    EXPECT_EQ(Groups(), "002");
    EXPECT_EQ(PartNames(), "Deep Bass|Deep Bass|Deep Bass (2)");
    EXPECT_EQ(mUndo.changes.size(), 2u); // the undo itself records nothing
}

TEST_F(PresetMultiLoaderTest, ASecondRenameReplacesTheWholeSuffix)
{
    // Eleven voices reach group 10, whose suffix " (10)" is five characters long.
    SetParts(std::vector<std::string>(12, "Mine"));
    BuildLoader(12);
    // Voice 12 opens group 10 and voice 11 then joins it, copying "Mine (10)". The second voice
    // matters: a move to a new group renames only while another voice still carries the same
    // preset.
    mLoader->AssignVoiceToGroup(11, 10);
    mLoader->AssignVoiceToGroup(10, 10);
    ASSERT_EQ(mLoader->GetVoices()[10].mPresetId.mName, "Mine (10)");
    // Leaving for group 3 has to take the whole " (10)" off before adding " (3)". Cutting a fixed
    // four characters would leave a piece of the old suffix in the name.
    mLoader->AssignVoiceToGroup(11, 3);
    EXPECT_EQ(mLoader->GetVoices()[11].mPresetId.mName, "Mine (3)");
    EXPECT_EQ(VoiceLoader(11).GetText(), "Mine (3)");
}

TEST_F(PresetMultiLoaderTest, GroupSteppingSkipsDisabledGroupsAndStaysWithOne)
{
    SetParts({"Deep Bass", "Lead One", "Mine"});
    BuildLoader(3);
    // Looks the button up by voice index. The three parts differ, so voice and group index are the
    // same number in this test.
    const auto single = [&](int voice) { return mLoader->GetVoices()[static_cast<std::size_t>(voice)].mSingleButton; };
    for (int voice = 0; voice < 3; ++voice)
        single(voice)->SetToggleState(true, false);
    // Switches group 1 off, leaving groups 0 and 2 to step between.
    single(1)->SetToggleState(false, false);
    struct Step
    {
        std::function<void()> action;
        std::int32_t group;
    };
    // The steps build on one another, so their order matters: from group 0 the current group goes
    // 2, 0, 2 and stays at 2.
    const std::vector<Step> steps = {
        {[&] { mLoader->SelectNextGroup(); }, 2},   // group 1 is off
        {[&] { mLoader->SelectNextGroup(); }, 0},   // wraps
        {[&] { mLoader->SelectGroup(-1); }, 2},     // back, wrapping
        {[&] { mLoader->SelectGroup(0); }, 2},      // the current group is on: it stays
    };
    for (const Step& step : steps)
    {
        step.action();
        EXPECT_EQ(mLoader->GetCurrentGroup(), step.group);
    }
    // Group 2 holds only voice 3, so the name sent last is that voice's preset.
    EXPECT_EQ(groupName, "Mine");

    // With one enabled group, next keeps it and sends the states again.
    single(0)->SetToggleState(false, false);
    states.clear();
    mLoader->SelectNextGroup();
    EXPECT_EQ(mLoader->GetCurrentGroup(), 2);
    EXPECT_EQ(states, "0:0 1:0 2:1 ");
}

TEST_F(PresetMultiLoaderTest, TheStepButtonsLoadTheNeighbourEntriesOfThePackMenu)
{
    SetParts({"Deep Bass", "Lead One", "Mine"});
    BuildLoader(3);
    PresetPopupMenu& menu = VoiceLoader(0).GetPopupMenu();
    // As a step builds them: the entries without the menu.
    menu.BuildEntries(PresetPopupMenu::kPackMenu);
    // The first entry: "ALL PACKS", "ALL TYPES", "Deep Bass"; the presets follow by name.
    ASSERT_FALSE(menu.GetEntries().empty());
    // Stepping starts from the menu's selected identity, so it is put on the first entry to give
    // the clicks a known start.
    menu.mSelectedId = menu.GetEntryId(menu.GetEntries().front()).value_or(PresetDataId());
    ASSERT_EQ(menu.mSelectedId.mName, "Deep Bass");
    struct Step
    {
        bool next;
        const char* name;
    };
    const Step steps[] = {{true, "Lead One"}, {true, "Mine"},       {false, "Lead One"},
                          {false, "Deep Bass"}, {false, "Deep Bass"}}; // nothing before the first entry
    for (const Step& step : steps)
    {
        const MultiLoaderVoice& voice = mLoader->GetVoices()[0];
        // A click must move the menu's selection and also load the preset. The checks below
        // therefore look at both the selected identity and the first part, which is the text
        // before the first "|".
        Click(*mLoader, step.next ? *voice.mNextButton : *voice.mPreviousButton);
        EXPECT_EQ(menu.mSelectedId.mName, step.name) << step.next;
        EXPECT_EQ(PartNames().substr(0, PartNames().find('|')), step.name) << step.next;
    }
    // An identity that no entry names steps nowhere.
    menu.mSelectedId = Id("Mine");
    // The name still matches an entry, but the changed comment makes it a different identity. The
    // click must leave both the selection and the part loaded by the last step, "Deep Bass", as
    // they are.
    menu.mSelectedId.mComment = "another";
    Click(*mLoader, *mLoader->GetVoices()[0].mNextButton);
    EXPECT_EQ(menu.mSelectedId.mComment, "another");
    EXPECT_EQ(PartNames().substr(0, PartNames().find('|')), "Deep Bass");
}

TEST_F(PresetMultiLoaderTest, ResetAsksFirstAndEmptiesTheVoice)
{
    SetParts({"Deep Bass", "Lead One", "Mine"});
    // The single-type attribute is given as "voice", the word the question uses for what is being
    // reset.
    BuildLoader(3, "single-type=\"voice\"");
    std::vector<int> resets;
    // Collects the voice indices the signal carries, so a cancelled question can be told from a
    // confirmed one.
    Signal<void(int)>(*mLoader, "SingleWasReset")->connect([&](int voice) { resets.push_back(voice); });
    auto* message = Find<MessagePopup>("MessagePopup");
    Click(*mLoader, *mLoader->GetVoices()[1].mResetButton);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->GetTitle()->GetText(), "Reset");
    EXPECT_EQ(message->GetMessage()->GetText(), "Are you sure you want to reset this voice ?");

    Click(*message, *message->GetButton(1)); // "Cancel"
    EXPECT_TRUE(resets.empty());
    EXPECT_EQ(VoiceLoader(1).GetText(), "Lead One");

    // Cancelling ended the first question, so the button is clicked again to ask it anew.
    Click(*mLoader, *mLoader->GetVoices()[1].mResetButton);
    Click(*message, *message->GetButton(0)); // "Reset"
    // The signal counts voices from 0, so voice 2 is reported as 1.
    EXPECT_EQ(resets, std::vector<int>{1});
    EXPECT_EQ(VoiceLoader(1).GetText(), "");
    // The reset empties the loader's text, but the voice keeps the identity of its preset.
    EXPECT_EQ(mLoader->GetVoices()[1].mPresetId.mName, "Lead One");
}

TEST_F(PresetMultiLoaderTest, SaveOpensThePopupTitledWithThePartAndSavesThatVoice)
{
    SetParts({"Deep Bass", "Lead One", "Mine"});
    // The title takes its word for a part from the part's product, so the product is changed
    // before the loader is built.
    for (PresetDataId& part : mManager.Current().mChildren)
        part.mInstrument = 13; // a product whose parts are voices
    BuildLoader(3);
    auto* popup = Find<PresetSavePopup>("PresetSavePopup");
    Click(*mLoader, *mLoader->GetVoices()[1].mSaveButton);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitle()->GetText(), "Save As (Voice 2)");
    EXPECT_EQ(popup->GetListener(), mLoader);

    // Saved as a single preset of its own, then loaded into the voice's group.
    for (PresetDataId& part : mManager.Current().mChildren)
        part.mInstrument = GetCurrentProductIndex();
    mLoader->CurrentPresetChanged();
    Click(*mLoader, *mLoader->GetVoices()[1].mSaveButton);
    popup->GetNameBox()->SetText("Voice Two");
    popup->GetBankSelector()->SetEditedText("My Bank");
    popup->Save();
    EXPECT_FALSE(popup->isVisible());
    // The expected identity is that of "Mine" with another name. Finding a path for it shows that
    // the voice was stored as a preset of its own, and the part names show it was then loaded into
    // voice 2 alone.
    PresetDataId saved = Id("Mine");
    saved.mName = "Voice Two";
    EXPECT_FALSE(mController->FindPresetPath(saved, true).empty());
    EXPECT_EQ(PartNames(), "Deep Bass|Voice Two|Mine");
}

TEST_F(PresetMultiLoaderTest, TheGalleryShowsAGroupPickTheAssignMenuTheResetQuestionAndTheFilterMenu)
{
    const Velquin::Testing::ShippedFontsFolder fonts;
    // Has to exist before the first click that opens a menu: it keeps the request, so the test can
    // read the menu and answer it.
    MenuCatcher catcher;
    SetParts({"Deep Bass", "Deep Bass", "Lead One"});
    // Only the third part gets this product, which is why the reset and save steps further down
    // use voice 3.
    mManager.Current().mChildren[2].mInstrument = 13; // a product whose parts are voices
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/gallery/browser-save-multi.xml";
    ASSERT_TRUE(BuildFile(gallery, 660, 400)) << Error();
    mLoader = Find<PresetMultiLoaderComponent>("Gallery Multi");
    ASSERT_NE(mLoader, nullptr);
    for (const MultiLoaderVoice& voice : mLoader->GetVoices())
        voice.mSingleButton->SetToggleState(true, false);
    // Paints the root component as it is when called, so it must be taken again after each change
    // of the view.
    const auto snapshot = [&] { return mRootComponent->createComponentSnapshot(mRootComponent->getLocalBounds(), true, 1.0f); };

    // A pick in voice 2 loads the group of voices 1 and 2 in one step.
    Pick(1, "Mono Bass");
    EXPECT_EQ(PartNames(), "Mono Bass|Mono Bass|Lead One");
    EXPECT_EQ(mUndo.calls, (std::vector<std::string>{"begin Group 1 Load : Mono Bass", "end"}));

    // Voice 2's group display opens "Assign To", painted open beside it.
    const MultiLoaderVoice& second = mLoader->GetVoices()[1];
    Click(*mLoader, *second.mGroupComponent);
    ASSERT_EQ(catcher.count, 1);
    EXPECT_EQ(Outline(catcher.request->menu), "0 Assign To|1 G1: Mono Bass|2 G2: Lead One|-|3 Create New group");
    juce::LookAndFeel& look = mLoader->getLookAndFeel();
    const juce::Image assign = PaintMenu(look, catcher.request->menu, "Create New group", 170);
    // Screen position relative to the root component, which gives the display's place inside the
    // snapshot, where the menu image is drawn.
    const juce::Rectangle<int> display = second.mGroupComponent->getScreenBounds() - mRootComponent->getScreenPosition();
    const juce::Image view = snapshot();
    // The menu is not part of the component tree that the snapshot paints, so the two images are
    // put together before the comparison.
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(Velquin::Testing::PaintImage(660, 400, [&](juce::Graphics& g) {
        g.drawImageAt(view, 0, 0);
        g.drawImageAt(assign, display.getX(), display.getBottom());
    }), "browser_save_multi_assign", 12, 80));
    // Item 3 stands for group 2, so "001" becomes "021". Voice 1 still carries "Mono Bass", which
    // is why voice 2's name gets the suffix " (2)".
    catcher.answer(3);
    EXPECT_EQ(Groups(), "021");
    EXPECT_EQ(PartNames(), "Mono Bass|Mono Bass (2)|Lead One");

    // Reset's question.
    auto* message = Find<MessagePopup>("MessagePopup");
    Click(*mLoader, *mLoader->GetVoices()[2].mResetButton);
    EXPECT_EQ(message->GetMessage()->GetText(), "Are you sure you want to reset this voice ?");
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(snapshot(), "browser_save_multi_reset", 12, 80));
    // Button 1 cancels, so voice 3 keeps its preset for the save step.
    Click(*message, *message->GetButton(1));

    // Save, titled with the part's name.
    auto* popup = Find<PresetSavePopup>("PresetSavePopup");
    Click(*mLoader, *mLoader->GetVoices()[2].mSaveButton);
    EXPECT_EQ(popup->GetTitle()->GetText(), "Save As (Voice 3)");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(snapshot(), "browser_save_multi_popup", 12, 80));
    // Closes the popup so that it does not cover the toolbar picture.
    Click(*popup, *Find<Button>("Save Buttons Cancel"));

    // The simple toolbar's filter menu, its banks painted open beside it.
    auto* toolbar = Find<BrowserViews::SimpleBrowserToolbarPreset>("Gallery Simple Toolbar");
    ASSERT_NE(toolbar, nullptr);
    toolbar->ShowTypeMenu();
    // The count runs over the whole test, so this is the second menu after "Assign To".
    ASSERT_EQ(catcher.count, 2);
    const juce::PopupMenu& filters = catcher.request->menu;
    // Ids run on through the submenus in order: 1 for "ALL", 2 to 4 for the banks and 5 to 7 for
    // the types. The separator and the two submenu titles take none.
    EXPECT_EQ(Outline(filters), "1 ALL*|-|Banks{2 Factory|3 Mono|4 My Bank}|Types{5 Bass|6 Lead|7 Pad}");
    const juce::Image filterMenu = PaintMenu(look, filters, "Banks", 120);
    const juce::Image bankMenu = PaintMenu(look, *SubMenu(filters, "Banks"), "", 120);
    const juce::Rectangle<int> type = toolbar->GetTypeButton()->getScreenBounds() - mRootComponent->getScreenPosition();
    const juce::Image bar = snapshot();
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(Velquin::Testing::PaintImage(660, 400, [&](juce::Graphics& g) {
        g.drawImageAt(bar, 0, 0);
        g.drawImageAt(filterMenu, type.getX(), type.getBottom());
        // Drawn 120 pixels to the right, the size passed to PaintMenu for the filter menu, so the
        // banks appear beside it.
        g.drawImageAt(bankMenu, type.getX() + 120, type.getBottom() + 30);
    }), "browser_save_multi_toolbar", 12, 80));
    // 0 is what a JUCE popup menu returns when it is closed without a choice, so the filter stays
    // as it was.
    catcher.answer(0);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
