// The save popup over the small catalogue: what Open fills in, the refusals with their texts, the overwrite
// questions and what reaches the listener, and the build errors.
#include "BrowserCatalogueFixture.h"
#include "SavePopupTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetSavePopup.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledComponent.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "platform/tests/MessageLoop.h"

#include <chrono>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Keeps each answer as a string in order of arrival, so a single comparison checks which answers
// came, how many and in what order. An accepted save of "Warm Pad 2" into the bank "Live" reads
// "ok Live/Warm Pad 2".
struct RecordingListener : SavePopupListener
{
    void PopupSaveOk(const PresetDataId& identity) override
    {
        calls.push_back("ok " + identity.mPack + "/" + identity.mName);
        // Only the latest identity is kept; an earlier save in the same test is overwritten, while
        // its string stays in calls.
        saved = identity;
    }
    void PopupSaveCancel() override { calls.push_back("cancel"); }
    std::vector<std::string> calls;
    PresetDataId saved;
};

// Holds the popup, the message box and the listener the tests share. The two pointers stay null
// until a test has built a layout and looked them up.
class PresetSavePopupTest : public BrowserCatalogueFixture
{
protected:
    // Returns void because the ASSERT_ macros need a function without a result. The message popup
    // is part of the layout since the save popup refuses to build without it.
    void BuildPopup()
    {
        ASSERT_TRUE(Build(SavePopupXml() + MessagePopupXml(), 420, 400)) << Error();
        mPopup = Find<PresetSavePopup>("PresetSavePopup");
        mMessage = Find<MessagePopup>("MessagePopup");
        ASSERT_NE(mPopup, nullptr);
        ASSERT_NE(mMessage, nullptr);
    }
    // Open hands over the identity, the listener and the slot, and Show then makes the popup
    // visible; the tests read the fields only after both. The listener is passed by address, so
    // mListener has to stay in place while the popup is in use.
    void OpenWith(const PresetDataId& id, std::int32_t slot = 0)
    {
        mPopup->Open(id, &mListener, slot);
        mPopup->Show(std::string());
    }
    // Replaces the four mandatory entries and leaves the comment alone, so a test can set or check
    // the comment on its own. The selectors take the text as an edit, not as a pick from their
    // lists.
    void Type(const std::string& name, const std::string& author, const std::string& bank, const std::string& type)
    {
        mPopup->GetNameBox()->SetText(name);
        mPopup->GetAuthorBox()->SetText(author);
        mPopup->GetBankSelector()->SetEditedText(bank);
        mPopup->GetTypeSelector()->SetEditedText(type);
    }
    std::string Bank() const { return mPopup->GetBankSelector()->GetEditedText(); }
    std::string MessageTitle() const { return mMessage->GetTitle()->GetText(); }
    std::string MessageText() const { return mMessage->GetMessage()->GetText(); }

    PresetSavePopup* mPopup = nullptr;
    MessagePopup* mMessage = nullptr;
    RecordingListener mListener;
};

TEST_F(PresetSavePopupTest, OpenFillsTheFieldsAndTitlesThePart)
{
    BuildPopup();
    struct Case
    {
        std::string pack;
        std::int32_t product;
        std::int32_t multi;
        std::int32_t slot;
        bool soundDesign;
        std::string bank;
        std::string title;
    };
    const std::int32_t own = GetCurrentProductIndex();
    // The bank follows the preset's pack when that bank is offered and falls back to "User"
    // otherwise. The title depends on product, multi flag and slot together: the host instrument
    // with the flag set gives the long title at slot 0 and "(Part 2)" at slot 2, yet with the flag
    // at 0 it is plain "Save As".
    const std::vector<Case> cases = {
        {"My Bank", own, 0, 0, false, "My Bank", "Save As"},
        {"Factory", own, 0, 0, false, "User", "Save As"},
        {"Factory", own, 0, 0, true, "Factory", "Save As"},
        {"Mono", own, 0, 0, false, "User", "Save As"},     // a factory bank: not offered outside sound design
        {"Mono", own, 0, 0, true, "Mono", "Save As"},
        {"Elsewhere", own, 0, 0, true, "User", "Save As"}, // no such bank
        {"My Bank", kHostInstrumentProduct, 1, 0, false, "My Bank", "Save As Pelmira Preset"},
        {"My Bank", kHostInstrumentProduct, 0, 0, false, "My Bank", "Save As"},
        {"My Bank", kHostInstrumentProduct, 1, 2, false, "My Bank", "Save As (Part 2)"},
        {"My Bank", 13, 1, 2, false, "My Bank", "Save As (Voice 2)"},
        {"My Bank", 7, 1, 1, false, "My Bank", "Save As (Upper)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pack + " " + c.title);
        // Has to be set before the popup opens, since the same pack gives a different bank in each
        // mode: "Factory" becomes "User" without sound design and stays "Factory" with it.
        mManager.soundDesign = c.soundDesign;
        // Name, designer and type are left as the catalogue has them, which is where the expected
        // "Mine", "Designer" and "Pad" come from.
        PresetDataId id = Id("Mine");
        id.mPack = c.pack;
        id.mInstrument = c.product;
        id.mMulti = c.multi;
        // Starts from a value other than zero, so that the zero expected after opening shows the
        // popup cleared it and did not just copy it.
        id.mPlaylistPreset = 3;
        id.mComment = "soft";
        OpenWith(id, c.slot);
        EXPECT_EQ(Bank(), c.bank);
        EXPECT_EQ(mPopup->GetTitle()->GetText(), c.title);
        EXPECT_EQ(mPopup->GetNameBox()->GetText(), "Mine");
        EXPECT_EQ(mPopup->GetAuthorBox()->GetText(), "Designer");
        EXPECT_EQ(mPopup->GetTypeSelector()->GetEditedText(), "Pad");
        EXPECT_EQ(mPopup->GetCommentBox()->GetText(), "soft");
        EXPECT_TRUE(mPopup->GetNameBox()->IsEditing());
        EXPECT_EQ(mPopup->GetIdentity().mPlaylistPreset, 0);
        mPopup->Hide(std::string());
    }
}

TEST_F(PresetSavePopupTest, TheNameTakesTheKeysSelectedFromTheMomentThePopupShows)
{
    BuildPopup();
    // Keyboard focus needs a native window: without addToDesktop the component has no peer, and
    // getPeer would return null below.
    mRootComponent->addToDesktop(0);
    mRootComponent->setVisible(true);
    // As in a host, the editor's window has the keyboard when the popup opens.
    mRootComponent->getPeer()->grabFocus();
    // The window system may grant the focus later, so the loop runs until it has, for five seconds
    // at most. Opening the popup earlier would test a window without the keyboard.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mRootComponent->getPeer()->isFocused(); }, std::chrono::seconds(5)));
    OpenWith(Id("Mine"));
    // No message dispatched, no timer run: the first keys typed replace the name.
    juce::TextEditor& editor = mPopup->GetNameBox()->GetEditor();
    EXPECT_TRUE(mPopup->GetNameBox()->IsEditing());
    EXPECT_TRUE(editor.hasKeyboardFocus(true));
    EXPECT_EQ(editor.getHighlightedText(), "Mine");
    // Inserting at the caret replaces the highlighted text, so "Mine" becomes "my". Without the
    // selection the old name would remain beside the new letters.
    editor.insertTextAtCaret("my");
    // The popup's later focus check leaves what was typed where it is.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(700));
    // The wait above never meets its condition and so runs the message loop for its full 700 ms.
    // Had the focus check selected the text again, this insertion would replace "my" and leave
    // only " preset".
    editor.insertTextAtCaret(" preset");
    EXPECT_EQ(mPopup->GetNameBox()->GetText(), "my preset");
    mPopup->Hide(std::string());
    mRootComponent->removeFromDesktop();
}

TEST_F(PresetSavePopupTest, EntriesThatCannotBeSavedAreRefusedWithTheirTextAndThePopupStays)
{
    BuildPopup();
    struct Case
    {
        std::string name, author, bank, type;
        bool rawBank; // the bank as a menu pick from the catalogue puts it, past the typing filter
        std::string title, text;
    };
    const std::string missing = "Missing information";
    const std::string canceled = "Action canceled";
    // The rows also fix the order of the checks: missing entries come first, in the order name,
    // author, bank, type, and blanks alone count as missing. A bank of " " is therefore reported
    // as missing, while " Live" has content and is refused as not allowed. The reserved name is
    // matched whatever its case but quoted back as typed.
    const std::vector<Case> cases = {
        {"   ", "Me", "Live", "Pad", false, missing, "Preset Name's name is mandatory."},
        {"", "Me", "Live", "Pad", false, missing, "Preset Name's name is mandatory."},
        {"Pad", "  ", "Live", "Pad", false, missing, "Author's name is mandatory."},
        {"Pad", "Me", " ", "Pad", false, missing, "Bank's name is mandatory."},
        {"Pad", "Me", "Live", "", false, missing, "Type's name is mandatory."},
        // The first missing entry is the one named.
        {"", "", "", "", false, missing, "Preset Name's name is mandatory."},
        {"Pad", "Me", "factory", "Pad", false, "Reserved bank name", "factory is a reserved bank name"},
        {"Pad", "Me", "FacTory", "Pad", false, "Reserved bank name", "FacTory is a reserved bank name"},
        {"Pad", "Me", "CON", "Pad", false, canceled, "This bank name is not allowed"},
        {"Pad", "Me", "Live.", "Pad", false, canceled, "This bank name is not allowed"},
        {"Pad", "Me", " Live", "Pad", false, canceled, "This bank name is not allowed"},
        {"Pad", "Me", "..", "Pad", true, canceled, "This bank name is not allowed"},
        {"Pad", "Me", "Live/../..", "Pad", true, canceled, "This bank name is not allowed"},
        {"Pad", "Me", "a\\b", "Pad", true, canceled, "This bank name is not allowed"},
        {"Pad", "Me", "Live/Pads", "Pad", true, canceled, "This bank name is not allowed"},
        {"lpt9", "Me", "Live", "Pad", false, canceled, "This preset name is not allowed"},
        {"nul", "Me", "Live", "Pad", false, canceled, "This preset name is not allowed"},
        {"Pad ", "Me", "Live", "Pad", false, canceled, "This preset name is not allowed"},
        {".Pad", "Me", "Live", "Pad", false, canceled, "This preset name is not allowed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("'" + c.name + "' '" + c.author + "' '" + c.bank + "' '" + c.type + "'");
        OpenWith(Id("Mine"));
        // Empties the record so that the check after Save speaks for this row alone, without
        // answers left by earlier ones.
        mListener.calls.clear();
        Type(c.name, c.author, c.bank, c.type);
        // Writes straight into the selector's inner editor, without notification, so that texts
        // such as ".." or "a\b" reach Save unchanged.
        if (c.rawBank)
            mPopup->GetBankSelector()->GetTextBox()->GetEditor().setText(c.bank, juce::dontSendNotification);
        // Guards the row itself: if the selector had altered the text, Save could refuse it for
        // another reason than the one listed.
        ASSERT_EQ(Bank(), c.bank);
        mPopup->Save();
        EXPECT_EQ(MessageTitle(), c.title);
        EXPECT_EQ(MessageText(), c.text);
        EXPECT_TRUE(mMessage->isVisible());
        EXPECT_TRUE(mPopup->isVisible());
        EXPECT_TRUE(mListener.calls.empty());
        // A refusal leaves the entry exactly as typed, blanks included: "Pad " is not trimmed to
        // "Pad".
        EXPECT_EQ(mPopup->GetNameBox()->GetText(), c.name);
        // Puts the message away so that its visibility in the next row can only come from that
        // row's own Save.
        mMessage->Hide(std::string());
    }
}

TEST_F(PresetSavePopupTest, ANewPresetReachesTheListenerOnceAndThePopupHides)
{
    BuildPopup();
    OpenWith(Id("Warm Pad")); // a factory preset saved as a user one
    // The blanks at the end of author and type are deliberate: both are expected without them
    // below, whereas the comment keeps its own. A preset name gets no such trimming; with a blank
    // at its end it is refused.
    Type("Warm Pad 2", "Me  ", "Live", "Keys ");
    mPopup->GetCommentBox()->SetText("ends in blanks  ");
    mPopup->Save();
    // A direct save gives two calls: the "ok" and then the "cancel" that comes with the popup
    // hiding. A "cancel" therefore does not mean that nothing was saved.
    EXPECT_EQ(mListener.calls, (std::vector<std::string>{"ok Live/Warm Pad 2", "cancel"}));
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_FALSE(mMessage->isVisible());
    const PresetDataId& saved = mListener.saved;
    EXPECT_EQ(saved.mDesigner, "Me");
    EXPECT_EQ(saved.mType, "Keys");
    EXPECT_EQ(saved.mComment, "ends in blanks  ");
    EXPECT_FALSE(saved.mIsFactory);
    // The factory preset it was made from stays on record under its old pack and name, although
    // the new preset has a name and bank of its own.
    EXPECT_EQ(saved.mOriginalPackName, "Factory");
    EXPECT_EQ(saved.mOriginalPresetName, "Warm Pad");
    EXPECT_GT(saved.mDate, 0u);

    // In sound-design mode the bank "Factory" is taken and the preset becomes a factory one.
    mManager.soundDesign = true;
    // Resets the listener by assignment, which keeps its address, so the pointer given to the
    // popup remains good.
    mListener = RecordingListener();
    OpenWith(Id("Mine"));
    Type("New Factory", "Me", "Factory", "Pad");
    mPopup->Save();
    EXPECT_EQ(mListener.calls, (std::vector<std::string>{"ok Factory/New Factory", "cancel"}));
    EXPECT_TRUE(mListener.saved.mIsFactory);
    // The source here is the user preset "Mine", and no original name is recorded for it, unlike
    // the save from a factory preset above.
    EXPECT_TRUE(mListener.saved.mOriginalPresetName.empty());
}

TEST_F(PresetSavePopupTest, AnExistingPresetIsOnlyOverwrittenAfterTheQuestion)
{
    BuildPopup();
    // Name and bank stay as opened, so the save aims at the very preset it started from.
    OpenWith(Id("Mine"));
    mPopup->GetCommentBox()->SetText("kept");
    mPopup->Save();
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(MessageTitle(), "Overwrite existing file ?");
    EXPECT_EQ(MessageText(), "The preset you chose already exists. Are you sure you want to overwrite it ? This "
                             "operation can not be reverted.");
    // The popup hides while the question is up, which already reports "cancel"; no "ok" may come
    // before the question is answered.
    EXPECT_EQ(mListener.calls, std::vector<std::string>{"cancel"});

    // "Cancel" brings the popup back with what was typed.
    Click(*mMessage, *mMessage->GetButton(1));
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_FALSE(mMessage->isVisible());
    EXPECT_EQ(mPopup->GetCommentBox()->GetText(), "kept");
    EXPECT_EQ(mListener.calls, std::vector<std::string>{"cancel"});

    // "Ok" saves.
    mPopup->Save();
    Click(*mMessage, *mMessage->GetButton(0));
    // The order is the reverse of a direct save. Each of the two Save calls hid the popup and gave
    // a "cancel" before its question was answered, and the "ok" follows only the click on the
    // first button.
    EXPECT_EQ(mListener.calls, (std::vector<std::string>{"cancel", "cancel", "ok My Bank/Mine"}));
    EXPECT_EQ(mListener.saved.mComment, "kept");

    // In sound-design mode the question names the kind; over a factory preset from a user one it warns.
    mManager.soundDesign = true;
    OpenWith(Id("Deep Bass"));
    mPopup->Save();
    EXPECT_EQ(MessageTitle(), "Overwrite existing file ?");
    EXPECT_EQ(MessageText(), "The preset you chose already exists (FACTORY). Are you sure you want to overwrite it ? "
                             "This operation can not be reverted.");
    // Puts the question away without pressing either button, so nothing is saved before the next
    // case.
    mMessage->Hide(std::string());
    OpenWith(Id("Mine"));
    // The target is the same factory preset as before, but the popup was opened from the user
    // preset "Mine"; that difference alone changes the title of the question.
    Type("Deep Bass", "Me", "Factory", "Bass");
    mPopup->Save();
    EXPECT_EQ(MessageTitle(), "Overwrite Factory file ?");
}

TEST_F(PresetSavePopupTest, AFileTheCatalogueDoesNotListIsNotOverwritten)
{
    BuildPopup();
    // Copies the identity of "Mine" and changes only the name, so the file lands in "My Bank" on
    // disk while the catalogue has no entry for it.
    PresetDataId stray = Id("Mine");
    stray.mName = "Stray";
    WritePreset(stray, "User");
    OpenWith(Id("Mine"));
    Type("Stray", "Me", "My Bank", "Pad");
    mPopup->Save();
    // This is a refusal, not a question: the popup stays open, and the listener gets neither "ok"
    // nor "cancel".
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(MessageTitle(), "Overwriting (Case-Sensitive)");
    EXPECT_EQ(MessageText(), "You are trying to update to an existing preset.\nOperation not permitted.");
    EXPECT_TRUE(mListener.calls.empty());
}

TEST_F(PresetSavePopupTest, CancelAndTheReturnKeyActLikeTheButtons)
{
    BuildPopup();
    OpenWith(Id("Mine"));
    Click(*mPopup, *Find<Button>("Save Buttons Cancel"));
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mListener.calls, std::vector<std::string>{"cancel"});

    OpenWith(Id("Mine"));
    Type("Fresh", "Me", "Live", "Pad");
    // Return in a selector picks from its own box; in the name box it saves.
    mPopup->onSmartComponentReturnKeyPressed(mPopup->GetBankSelector());
    EXPECT_TRUE(mPopup->isVisible());
    mPopup->onSmartComponentReturnKeyPressed(mPopup->GetNameBox());
    // The first "cancel" is left from the Cancel button above. Return in the selector added
    // nothing, and Return in the name box added the usual pair of a direct save.
    EXPECT_EQ(mListener.calls, (std::vector<std::string>{"cancel", "ok Live/Fresh", "cancel"}));
}

TEST_F(PresetSavePopupTest, MissingPartsStopTheBuild)
{
    // Each pass leaves one child out of the popup's layout. The message is the same for all of
    // them, even for the parts that are not buttons, so the trace prints the child's name.
    for (const char* child : {"Save Preset Name Editor", "Save Pack Selector", "Save Viewer Characteristics",
                              "Toolbar_Save_Title"})
    {
        EXPECT_FALSE(Build(SavePopupXml(child) + MessagePopupXml())) << child;
        EXPECT_NE(Error().find("Missing mandatory button in PresetSavePopup"), std::string::npos) << Error();
    }
    // Here the popup itself is complete and only the message popup is absent, which has an error
    // of its own.
    EXPECT_FALSE(Build(SavePopupXml()));
    EXPECT_NE(Error().find("Mandatory component MessagePopup not found"), std::string::npos) << Error();
}

// Placed to fit the 420 by 400 area the tests build: the bar ends at 360 + 30 = 390 in height, and
// its buttons end at 310 + 30 = 340 of its 400 in width.
constexpr char kPresetBarXml[] = R"(
      <browser_toolbar_preset title="Toolbar" x="0" y="360" w="400" h="30">
        <button title="Toolbar_Preset_Preset" x="0" y="0" w="150" h="30" monostable="0"/>
        <button title="Toolbar_Preset_Previous" x="150" y="0" w="30" h="30" monostable="1"/>
        <button title="Toolbar_Preset_Next" x="180" y="0" w="30" h="30" monostable="1"/>
        <button title="Toolbar_Preset_Type" x="210" y="0" w="100" h="30" monostable="0"/>
        <button title="Toolbar_Settings_Button" x="310" y="0" w="30" h="30" monostable="0"/>
      </browser_toolbar_preset>)";

TEST_F(PresetSavePopupTest, ThePresetBarNeedsThePopupUnlessTheProductSavesWithoutIt)
{
    SetCurrent("Deep Bass");
    EXPECT_FALSE(Build(kPresetBarXml + MessagePopupXml(), 420, 400));
    EXPECT_NE(Error().find("Mandatory component preset save popup not found in BrowserToolbarPreset"),
              std::string::npos)
        << Error();
    // With this flag the same layout, still without a save popup, has to build.
    mManager.savePopupDisabled = true;
    EXPECT_TRUE(Build(kPresetBarXml + MessagePopupXml(), 420, 400)) << Error();
}

TEST_F(PresetSavePopupTest, ThePresetBarsSaveAsGoesThroughThePopupAndWritesThePreset)
{
    const std::string toolbar = kPresetBarXml;
    SetCurrent("Deep Bass");
    mManager.SetModified(true);
    // Sends the written preset into the test's own folder; the path check further down relies on
    // it.
    mManager.SetPresetsFolder(Root());
    ASSERT_TRUE(Build(toolbar + SavePopupXml() + MessagePopupXml(), 420, 400)) << Error();
    auto* bar = Find<BrowserViews::BrowserToolbarPreset>("Toolbar");
    // Looked up here and not through BuildPopup, because this layout also holds the bar. The bar
    // is the popup's listener in this test, so mListener records nothing.
    mPopup = Find<PresetSavePopup>("PresetSavePopup");
    mMessage = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(bar, nullptr);
    bar->SavePreset(true);
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetListener(), bar);
    EXPECT_EQ(Bank(), "User"); // a factory preset is saved as a user one

    Type("My Chorus", "Me", "Live", "Pad");
    mPopup->Save();
    EXPECT_FALSE(mPopup->isVisible());
    // Rebuilds the identity for the lookup from a user preset, with the name and bank typed above,
    // since no recording listener holds the saved one.
    PresetDataId saved = Id("Mine");
    saved.mName = "My Chorus";
    saved.mPack = "Live";
    const std::string path = mController->FindPresetPath(saved, true);
    EXPECT_TRUE(fs::exists(path)) << path;
    // A result of 0 from rfind with start position 0 means that the path begins with the root
    // folder, not merely that it contains it.
    EXPECT_EQ(path.rfind(Root(), 0), 0u) << path;
    EXPECT_NE(path.find("/User/Live/My Chorus"), std::string::npos) << path;
    // The bar shows the new name after the save, no longer "Deep Bass".
    EXPECT_EQ(bar->GetPresetButton()->GetText(), "My Chorus");

    // Saving again asks first.
    bar->SavePreset(true);
    Type("My Chorus", "Me", "Live", "Pad");
    mPopup->Save();
    EXPECT_EQ(MessageTitle(), "Overwrite existing file ?");
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
