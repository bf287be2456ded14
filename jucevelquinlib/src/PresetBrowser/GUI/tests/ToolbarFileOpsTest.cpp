// The preset bar's file operations over a small catalogue: the export of the current preset and of a
// bank (unreadable presets left out), the import of preset archives (the packs selected), playlist
// archives and SysEx files with their messages, and "Delete current", whose answer deletes the preset
// it named. Chooser answers are given by the test.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"

#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

namespace fs = std::filesystem;
using DeclarativeUI::AsyncPopups;
using Toolbar = BrowserViews::BrowserToolbarPreset;

// ATTRS stands where the attributes of one test go, and BuildToolbar fills it in. The popup starts
// hidden and has two buttons, which the tests press by the indexes 0 and 1.
constexpr char kXml[] = R"(
  <browser_toolbar_preset title="Toolbar" x="0" y="0" w="400" h="30" inline-delete="1" ATTRS>
    <button title="Toolbar_Preset_Preset" x="0" y="0" w="150" h="30" monostable="0"/>
    <button title="Toolbar_Preset_Previous" x="150" y="0" w="30" h="30" monostable="1"/>
    <button title="Toolbar_Preset_Next" x="180" y="0" w="30" h="30" monostable="1"/>
    <button title="Toolbar_Settings_Button" x="310" y="0" w="30" h="30" monostable="0"/>
  </browser_toolbar_preset>
  <message-popup title="MessagePopup" x="40" y="100" w="320" h="150" hide="1">
    <button title="MessagePopup Title" x="10" y="8" w="300" h="24"/>
    <smartcomponent title="MessagePopup Message" x="10" y="38" w="300" h="60"/>
    <button title="MessagePopup Buttons 1" x="10" y="112" w="145" h="28" monostable="1"/>
    <button title="MessagePopup Buttons 2" x="165" y="112" w="145" h="28" monostable="1"/>
  </message-popup>)";

class ToolbarFileOpsTest : public BrowserCatalogueFixture
{
protected:
    // Runs before each test body, so every test starts with "Mine" as the current preset and with
    // the user data folder of the fixture.
    ToolbarFileOpsTest()
    {
        mController->SetUserDataFolder(UserDataFolder());
        mManager.savePopupDisabled = true;
        SetCurrent("Mine");
    }

    // Has to be called before Title, Message, Showing or Click, since mPopup is null until the
    // layout is built. A layout that fails to build is recorded as a test failure and gives null,
    // so the callers assert on the result before they use it.
    Toolbar* BuildToolbar(const std::string& attributes = std::string())
    {
        std::string xml = kXml;
        // The 5 is the length of "ATTRS". An empty string simply removes the placeholder.
        xml.replace(xml.find("ATTRS"), 5, attributes);
        if (!Build(xml))
        {
            ADD_FAILURE() << Error();
            return nullptr;
        }
        mPopup = Find<MessagePopup>("MessagePopup");
        return Find<Toolbar>("Toolbar");
    }
    std::string Title() const { return mPopup->GetTitle()->GetText(); }
    std::string Message() const { return mPopup->GetMessage()->GetText(); }
    bool Showing() const { return mPopup->isVisible(); }
    // Hands the popup a click on one of its own buttons, without a real mouse. In the delete
    // question, 0 accepts and 1 cancels. The assertion leaves only this helper, so the calling
    // test goes on after a missing button.
    void Click(int button)
    {
        Button* b = mPopup->GetButton(button);
        ASSERT_NE(b, nullptr);
        mPopup->onSmartComponentClicked(b, Velquin::Testing::MouseEventAt(*b, 2, 2));
    }
    // Reads an archive back with the real importer and gives "pack/name" for each preset, in the
    // order the importer returns them. The import itself must succeed, so an archive without
    // presets has to be readable too.
    std::vector<std::string> Exported(const std::string& archive)
    {
        std::vector<PresetData> presets;
        EXPECT_TRUE(JuceVelquinLib::Import(archive, presets, nullptr, mEnv.MakeDir("unpacked")));
        std::vector<std::string> names;
        for (const PresetData& preset : presets)
            names.push_back(preset.mId.mPack + "/" + preset.mId.mName);
        return names;
    }
    std::string Out(const std::string& name) const { return mEnv.Path(name); }

    Velquin::Testing::TestEnv mEnv;
    ChooserStandIn mChooser;
    MenuCatcher mMenus;
    // Found by BuildToolbar in the built layout. The tests only look at it and click it.
    MessagePopup* mPopup = nullptr;
};

TEST_F(ToolbarFileOpsTest, ExportingThePresetStartsInTheDocumentsAndCancelLeavesNoPopup)
{
    Toolbar* toolbar = BuildToolbar("extension=\"preset\"");
    ASSERT_NE(toolbar, nullptr);
    toolbar->HandleSettingsMenuItem(Toolbar::kExportPresetId, {});
    // The chooser stays open until Answer is called, so the waiting message can be checked while
    // the export is still pending.
    ASSERT_EQ(mChooser.count, 1);
    EXPECT_EQ(Title(), "Export Preset");
    EXPECT_EQ(Message(), "Exporting , please wait . . .");
    EXPECT_TRUE(Showing());
    EXPECT_EQ(mChooser.title, "Export Preset User/My Bank/Mine");
    EXPECT_TRUE(mChooser.save);
    EXPECT_EQ(mChooser.patterns, "*.preset");
    EXPECT_EQ(mChooser.start.getParentDirectory().getFullPathName().toStdString(), mEnv.Documents());
    // The name holds a time stamp that differs from run to run, so only its shape is checked:
    // eight digits, an underscore, then two digits, "h" and two digits, as in 12345678_09h05.
    const std::string file = mChooser.start.getFileName().toStdString();
    EXPECT_TRUE(std::regex_match(file, std::regex(GetProductName(GetCurrentProductIndex()) +
                                                  "_Preset_Mine_[0-9]{8}_[0-9]{2}h[0-9]{2}\\.preset")))
        << file;
    // An empty answer stands for a cancelled chooser.
    mChooser.Answer("");
    EXPECT_FALSE(Showing());

    toolbar->ExportPreset();
    mChooser.Answer(Out("one.preset"));
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Exported(Out("one.preset")), std::vector<std::string>{"My Bank/Mine"});
    // The folder remembered is the parent of the chosen file: "one.preset" lies directly in the
    // root of the test environment.
    EXPECT_EQ(toolbar->GetLastFolder().getFullPathName().toStdString(), mEnv.Root());

    // A file that can't be written: the error, the folder still remembered.
    toolbar->ExportPreset();
    mChooser.Answer(Out("missing/sub/two.preset"));
    EXPECT_TRUE(Showing());
    EXPECT_EQ(Title(), "Error");
    EXPECT_EQ(Message(), "An error occured while exporting the preset(s).");
    EXPECT_EQ(toolbar->GetLastFolder().getFullPathName().toStdString(), Out("missing/sub"));
}

TEST_F(ToolbarFileOpsTest, ABankExportLeavesOutPresetsThatCannotBeRead)
{
    // Copies the id of "Mine" and changes only the name, so the broken preset belongs to the same
    // bank and the bank export has to come across it.
    PresetDataId broken = Id("Mine");
    broken.mName = "Broken";
    const std::string brokenPath = WritePreset(broken, "User");
    // The file is first written as a proper preset and then overwritten. The catalogue still gets
    // a row for it, so the failure comes when the export reads the file and not when it looks for
    // presets.
    std::ofstream(brokenPath, std::ios::trunc) << "not a preset";
    ASSERT_GT(mController->AddOrUpdatePreset(broken, brokenPath, 0, true), 0);

    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(static_cast<DeclarativeUI::Slots&>(*toolbar).GetSlot("ExportPack", entry));
    // The cast succeeds only for exactly this function type. A slot registered with another
    // signature would throw here.
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("My Bank");
    ASSERT_EQ(mChooser.count, 1);
    EXPECT_EQ(Title(), "Export Bank");
    EXPECT_EQ(Message(), "Exporting, please wait . . .");
    EXPECT_EQ(mChooser.title, "Export Bank User/My Bank");
    // rfind with position 0 tests for a prefix: the result is 0 only when the name starts with the
    // text. What follows the prefix is left unchecked.
    EXPECT_EQ(mChooser.start.getFileName().toStdString().rfind(
                  GetProductDisplayName(GetCurrentProductIndex()) + "_Bank_My Bank_", 0),
              0u);
    mChooser.Answer(Out("bank"));
    EXPECT_FALSE(Showing());
    // The unreadable preset does not fail the export: no error popup shows, the readable preset is
    // in the archive, and only the log names the one left out.
    EXPECT_EQ(Exported(Out("bank")), std::vector<std::string>{"My Bank/Mine"});
    EXPECT_TRUE(mLog.Contains("The preset Broken of the bank My Bank could not be read"));

    // Factory banks are exported in sound design only.
    toolbar->ExportBank("Factory");
    mChooser.Answer(Out("factory"));
    // The export still writes an archive that can be read, with no presets in it.
    EXPECT_EQ(Exported(Out("factory")), std::vector<std::string>{});
    mManager.soundDesign = true;
    toolbar->ExportBank("Factory");
    mChooser.Answer(Out("factory"));
    EXPECT_EQ(Exported(Out("factory")),
              (std::vector<std::string>{"Factory/Deep Bass", "Factory/Lead One", "Factory/Warm Pad"}));
}

TEST_F(ToolbarFileOpsTest, ImportingAPresetArchiveSelectsItsPack)
{
    // The packs are mixed on purpose, Alpha, Beta, Alpha, so that the test can tell the pack of
    // the first preset from the others.
    std::vector<PresetData> presets;
    for (const auto& [pack, name] : {std::pair{"Alpha", "A1"}, std::pair{"Beta", "B1"}, std::pair{"Alpha", "A2"}})
    {
        PresetData preset;
        preset.mId = PresetDataId(pack, name, "Pad", "Designer");
        preset.mId.mInstrument = GetCurrentProductIndex();
        preset.mValues["Gain"] = 0.5f;
        presets.push_back(preset);
    }
    ASSERT_TRUE(JuceVelquinLib::Export(Out("two packs.preset"), presets, nullptr));

    Toolbar* toolbar = BuildToolbar("extension=\"preset\"");
    ASSERT_NE(toolbar, nullptr);
    int successes = 0;
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(toolbar->GetSignal("ImportSuccessful", entry));
    // Counts through a local variable, which is compared after the message was answered: one
    // import must give exactly one success.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++successes; });

    toolbar->HandleSettingsMenuItem(Toolbar::kImportId, {});
    ASSERT_EQ(mChooser.count, 1);
    EXPECT_EQ(mChooser.title, "Import");
    EXPECT_EQ(mChooser.patterns, "*.preset;*.pelplaylist");
    EXPECT_FALSE(mChooser.save);
    EXPECT_EQ(Title(), "Import");
    EXPECT_EQ(Message(), "Importing, please wait . . .");
    mChooser.Answer(Out("two packs.preset"));
    EXPECT_EQ(Title(), "Import");
    EXPECT_EQ(Message(), "Presets imported successfully.");
    // An import stores its presets in the first one's pack: that pack is selected.
    EXPECT_EQ(mController->GetPacksController().GetSelectedItems(), (std::vector<std::string>{"Alpha"}));
    // B1 was exported from the pack Beta and yet appears among the rows while Alpha is selected.
    // The names are sorted because the order of the rows is not what is tested.
    std::vector<std::string> rows;
    for (const PresetRow& row : mController->GetModel().mRows)
        rows.push_back(row.mId.mName);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"A1", "A2", "B1"}));
    Click(0);
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(toolbar->GetLastFolder().getFullPathName().toStdString(), mEnv.Root());
}

TEST_F(ToolbarFileOpsTest, ImportFailuresShowTheirErrorAndNoSuccess)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    // Without an extension the filter takes every file.
    toolbar->Import(toolbar->GetPresetFilter());
    EXPECT_EQ(mChooser.patterns, "*;*.pelplaylist");
    // Cancelling the import takes the waiting message away and shows no error.
    mChooser.Answer("");
    EXPECT_FALSE(Showing());

    std::ofstream(Out("junk.bin")) << "not an archive";
    // The upper-case endings check that the case of an extension does not matter: "junk.SYX" must
    // get the SysEx message and not the general one.
    std::ofstream(Out("junk.PELPLAYLIST")) << "not an archive";
    std::ofstream(Out("junk.SYX")) << "F0 F7";
    // A hostile archive: its only entry would lead outside; nothing comes in.
    PresetData escaping;
    escaping.mId = PresetDataId("../..", "N", "Pad", "");
    std::vector<PresetData> hostile{escaping};
    ASSERT_TRUE(JuceVelquinLib::Export(Out("hostile.preset"), hostile, nullptr));
    const struct
    {
        std::string file;
        std::string message;
    } cases[] = {
        {"junk.bin", "An error occured while importing " + Out("junk.bin")},
        {"hostile.preset", "An error occured while importing " + Out("hostile.preset")},
        {"junk.PELPLAYLIST", "An error occured while importing " + Out("junk.PELPLAYLIST")},
        {"junk.SYX", "The Sysex file could not be converted."},
    };
    for (const auto& c : cases)
    {
        toolbar->ImportFile(juce::File(juce::String::fromUTF8(Out(c.file).c_str())));
        EXPECT_TRUE(Showing()) << c.file;
        EXPECT_EQ(Title(), "Error") << c.file;
        EXPECT_EQ(Message(), c.message) << c.file;
    }
    // The log line goes on after the colon with a reason, which the popup does not show.
    EXPECT_TRUE(mLog.Contains("An error occured while importing " + Out("junk.bin") + " : "));
    EXPECT_FALSE(fs::exists(fs::path(Root()).parent_path() / "N"));
    EXPECT_TRUE(mController->GetPacksController().GetSelectedItems().empty());
}

TEST_F(ToolbarFileOpsTest, DeleteCurrentDeletesThePresetItNamed)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    // The path is taken while the preset is still in the catalogue, so that the file can be looked
    // for after its entry is gone.
    const std::string minePath = mController->FindPresetPath(Id("Mine"), true);
    ASSERT_TRUE(fs::exists(minePath));

    // Factory presets outside sound design are refused.
    SetCurrent("Deep Bass");
    toolbar->HandlePresetListItem(Toolbar::kDeleteCurrentId);
    EXPECT_EQ(Title(), "Delete Presets");
    EXPECT_EQ(Message(), "You are not allowed to delete the selected preset");
    // A refusal has nothing to choose, so the second button is hidden and the first one just
    // closes the message.
    EXPECT_FALSE(mPopup->GetButton(1)->isVisible());
    Click(0);
    EXPECT_FALSE(mController->FindPresetPath(Id("Deep Bass"), true).empty());

    // Cancel deletes nothing.
    SetCurrent("Mine");
    toolbar->HandlePresetListItem(Toolbar::kDeleteCurrentId);
    EXPECT_EQ(Message(), "Are you sure you want to delete preset Mine?");
    Click(1);
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(fs::exists(minePath));

    // Another preset becomes current while the question shows: the one named goes, not the current one.
    toolbar->HandlePresetListItem(Toolbar::kDeleteCurrentId);
    // Sound design is switched on so that "Warm Pad" could be deleted as well. If the answer acted
    // on the current preset instead of the named one, that deletion would go through and the
    // checks below would fail.
    mManager.soundDesign = true;
    SetCurrent("Warm Pad");
    Click(0);
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(fs::exists(minePath));
    // RowOf gives -1 for a preset that has no row in the model.
    EXPECT_EQ(RowOf("Mine"), -1);
    EXPECT_GE(RowOf("Warm Pad"), 0);
    EXPECT_FALSE(mController->FindPresetPath(Id("Warm Pad"), true).empty());

    // Sound design deletes factory presets; a question whose toolbar went does nothing.
    toolbar->HandlePresetListItem(Toolbar::kDeleteCurrentId);
    EXPECT_EQ(Message(), "Are you sure you want to delete preset Warm Pad?");
    Click(0);
    EXPECT_EQ(RowOf("Warm Pad"), -1);
    SetCurrent("Lead One");
    {
        // This toolbar lives only to the end of the block, while the popup with its question
        // stays. The click after the block therefore answers for a toolbar that no longer exists,
        // and "Lead One" must keep its row.
        Toolbar gone("Gone", &mManager, "", false, 0);
        gone.InitAfterAllGUILoaded(mRootComponent.get());
        gone.AskDeleteDisplayedPreset();
        EXPECT_EQ(Message(), "Are you sure you want to delete preset Lead One?");
    }
    Click(0);
    EXPECT_GE(RowOf("Lead One"), 0);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
