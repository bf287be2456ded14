// The parameter name field on the desktop over a pack of one product: typing filters the popup, keys move
// between the field and the popup, a choice fills the field, and the popup goes with a click outside, a
// choice or the editor.
#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TypeaheadEditor.h"
#include "jucevelquinlib/src/SoundDesignManager/tests/SoundDesignerTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::Names;
using Velquin::Testing::MouseAt;

// An editor whose process is in the foreground or not as the test says.
class TestEditor : public TypeaheadEditor
{
public:
    using TypeaheadEditor::TypeaheadEditor;
    bool mForeground = true;

protected:
    bool IsForegroundProcess() const override { return mForeground; }
};

class TypeaheadEditorTest : public SoundDesignerFixture
{
protected:
    TypeaheadEditorTest()
    {
        // Name, part, slot, value.
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.5f}, {"Cutoff", 0, 1, 0.5f}, {"gain_fine", 0, 1, 0.5f},
                                     {"Resonance", 0, 1, 0.5f}};
        Attach({GoodId("Alpha Pad"), GoodId("Beta Pad")});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        EXPECT_TRUE(mDesigner->LoadPack(kPack));
        mEditor = std::make_unique<TestEditor>(*mDesigner);
        mEditor->setBounds(100, 120, 200, 20);
        mEditor->addToDesktop(0);
        mEditor->setVisible(true);
    }
    ~TypeaheadEditorTest() override
    {
        mEditor.reset();
        Settle(); // a chosen popup goes at the next message
    }

    void Check()
    {
        mDesigner->CheckPackProduct();
        ASSERT_TRUE(mDesigner->IsSingleProductPack());
    }
    void Click() { mEditor->mouseDown(MouseAt(mEditor->GetField())); }
    // Types as the user does: the field tells its listeners from a message of its own.
    void Type(const std::string& text)
    {
        mEditor->GetField().setText(text, juce::sendNotification);
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    Names Items() { return mEditor->GetPopup() ? mEditor->GetPopup()->GetItems() : Names{}; }
    static void Settle() { VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(20)); }

    std::unique_ptr<SoundDesigner> mDesigner;
    std::unique_ptr<TestEditor> mEditor;
};

TEST_F(TypeaheadEditorTest, TypingFiltersThePopupBelowTheField)
{
    Check();
    Click();
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    // The slot is 1 until the tab asks for every slot; the empty text matches every name.
    EXPECT_EQ(Items(), (Names{"Cutoff", "gain_fine", "Resonance"}));
    EXPECT_EQ(mDesigner->GetInfoText(), "Retrieving parameters");
    mEditor->SetSlot(0);
    Click();
    EXPECT_EQ(Items(), (Names{"Gain", "Cutoff", "gain_fine", "Resonance"}));

    TypeaheadPopupMenu& popup = *mEditor->GetPopup();
    EXPECT_TRUE(popup.isOnDesktop());
    EXPECT_TRUE(popup.isAlwaysOnTop());
    EXPECT_TRUE(popup.isOpaque());
    const int rowHeight = popup.GetList().getRowHeight();
    const juce::Point<int> origin = mEditor->getScreenPosition();
    EXPECT_EQ(popup.getScreenBounds(), juce::Rectangle<int>(origin.x, origin.y + 20, 500, 4 * rowHeight));
    EXPECT_TRUE(mEditor->isTimerRunning());

    const std::pair<const char*, Names> typed[] = {
        {"GAIN", {"Gain", "gain_fine"}},
        {"n", {"Gain", "gain_fine", "Resonance"}},
        {"", {"Gain", "Cutoff", "gain_fine", "Resonance"}},
    };
    for (const auto& [text, matches] : typed)
    {
        Type(text);
        EXPECT_EQ(Items(), matches) << text;
        EXPECT_EQ(mEditor->GetPopup(), &popup) << text; // the same popup, refilled
    }

    Type("xyz");
    EXPECT_EQ(mEditor->GetPopup(), nullptr);
    EXPECT_FALSE(mEditor->isTimerRunning());
}

TEST_F(TypeaheadEditorTest, ThePopupIsAtMostFifteenRowsHigh)
{
    for (int i = 0; i < 20; ++i)
        mManager.Wrapper().params.push_back({"Level " + std::to_string(i), 0, 1, 0.5f});
    Check();
    Click();
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    EXPECT_EQ(Items().size(), 23u);
    EXPECT_EQ(mEditor->GetPopup()->getHeight(), 15 * mEditor->GetPopup()->GetList().getRowHeight());
}

// A choice fills the field without telling its listeners, so the popup stays closed; the timer then ends.
TEST_F(TypeaheadEditorTest, ChoosingPutsTheNameInTheField)
{
    Check();
    Click();
    Type("a");
    juce::Component::SafePointer<TypeaheadPopupMenu> popup(mEditor->GetPopup());
    ASSERT_NE(popup, nullptr);
    popup->GetList().selectRow(1);
    popup->listBoxItemClicked(1, MouseAt(*popup));
    EXPECT_EQ(mEditor->GetField().getText(), "Resonance"); // "gain_fine", "Resonance"
    EXPECT_EQ(mEditor->GetPopup(), nullptr);
    EXPECT_FALSE(popup->isVisible());
    Settle();
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(mEditor->GetPopup(), nullptr);

    // The field has no focus here: the next tick ends the timer and the desktop listener.
    EXPECT_TRUE(mEditor->isTimerRunning());
    mEditor->timerCallback();
    EXPECT_FALSE(mEditor->isTimerRunning());

    // The return key chooses the selected row.
    Type("cut");
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    mEditor->GetPopup()->returnKeyPressed(0);
    EXPECT_EQ(mEditor->GetField().getText(), "Cutoff");
    EXPECT_EQ(mEditor->GetPopup(), nullptr);
}

// Through the popup's window as the mouse does it, with the desktop listened to: an unselected row is chosen
// on the press, the selected one on the release.
TEST_F(TypeaheadEditorTest, ARowClickedInThePopupWindowIsChosen)
{
    Check();
    for (const int row : {1, 0})
    {
        mEditor->GetField().clear();
        Click();
        juce::Component::SafePointer<TypeaheadPopupMenu> popup(mEditor->GetPopup());
        ASSERT_NE(popup, nullptr);
        popup->GetList().selectRow(0);
        juce::ComponentPeer* peer = popup->getPeer();
        ASSERT_NE(peer, nullptr);
        const juce::Point<float> at(10.0f, (static_cast<float>(row) + 0.5f) * static_cast<float>(popup->GetList().getRowHeight()));
        const juce::int64 now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, now);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f,
                               0.0f, now + 10);
        EXPECT_EQ(mEditor->GetField().getText(), row == 1 ? "gain_fine" : "Cutoff") << row;
        EXPECT_EQ(mEditor->GetPopup(), nullptr) << row;
        Settle();
        EXPECT_EQ(popup, nullptr) << row;
    }
}

// Without "Check" the field offers the hint: the mouse can't choose it, the return key can.
TEST_F(TypeaheadEditorTest, WithoutOneProductTheHintIsOffered)
{
    RecordingObserver observer;
    mDesigner->AddObserver(&observer);
    Click();
    EXPECT_EQ(mDesigner->GetInfoText(), TypeaheadNames::kHint);
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    EXPECT_FALSE(observer.mCalls.empty());
    // The click only says why; typing part of the hint lists it.
    EXPECT_EQ(mEditor->GetPopup(), nullptr);
    Type("press");
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    EXPECT_EQ(Items(), Names{TypeaheadNames::kHint});
    // A click on the field keeps the popup as it is.
    Click();
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    EXPECT_EQ(Items(), Names{TypeaheadNames::kHint});

    mEditor->GetPopup()->listBoxItemClicked(0, MouseAt(*mEditor->GetPopup()));
    EXPECT_EQ(mEditor->GetField().getText(), "press");
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    mEditor->GetPopup()->returnKeyPressed(0);
    EXPECT_EQ(mEditor->GetField().getText(), TypeaheadNames::kHint);
    mDesigner->RemoveObserver(&observer);
}

TEST_F(TypeaheadEditorTest, KeysMoveBetweenTheFieldAndThePopup)
{
    Check();
    juce::TextEditor& field = mEditor->GetField();
    // Without popup the down arrow is taken and does nothing; other keys are the field's.
    EXPECT_TRUE(mEditor->keyPressed(juce::KeyPress(juce::KeyPress::downKey), &field));
    EXPECT_FALSE(mEditor->keyPressed(juce::KeyPress('a', {}, 'a'), &field));
    EXPECT_FALSE(mEditor->keyPressed(
        juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), &field));

    field.grabKeyboardFocus();
    Click();
    TypeaheadPopupMenu* popup = mEditor->GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(mEditor->keyPressed(juce::KeyPress(juce::KeyPress::downKey), &field));
    EXPECT_EQ(popup->GetList().getSelectedRow(), 0);
    EXPECT_TRUE(popup->GetList().hasKeyboardFocus(true));
    // The focus stays within the popup: its timer keeps it.
    mEditor->timerCallback();
    EXPECT_EQ(mEditor->GetPopup(), popup);

    // A letter typed in the popup goes to the field, which has the focus again.
    EXPECT_TRUE(mEditor->keyPressed(juce::KeyPress('c', {}, 'c'), popup));
    EXPECT_EQ(field.getText(), "c");
    EXPECT_TRUE(field.hasKeyboardFocus(true));
    // Keys from anything else are not the editor's.
    EXPECT_FALSE(mEditor->keyPressed(juce::KeyPress('c', {}, 'c'), mEditor.get()));
}

TEST_F(TypeaheadEditorTest, ThePopupClosesWhenTheFocusOrTheProcessLeaves)
{
    Check();
    juce::Component elsewhere;
    elsewhere.setBounds(400, 400, 50, 50);
    elsewhere.setWantsKeyboardFocus(true);
    elsewhere.addToDesktop(0);
    elsewhere.setVisible(true);

    // A click on the field keeps the popup, a click elsewhere on the desktop closes it.
    mEditor->GetField().grabKeyboardFocus();
    Click();
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    Click();
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    mDesigner->SetInfo(kInfoSuccess, "Selected Pack Deep Bass");
    mEditor->mouseDown(MouseAt(elsewhere));
    EXPECT_EQ(mEditor->GetPopup(), nullptr);
    EXPECT_EQ(mDesigner->GetInfoText(), "Selected Pack Deep Bass"); // no names collected for it
    EXPECT_FALSE(mEditor->isTimerRunning());

    // The focus going elsewhere deletes the popup; the timer ends at its next tick.
    Click();
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    elsewhere.grabKeyboardFocus();
    mEditor->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(mEditor->GetPopup(), nullptr);
    mEditor->timerCallback();
    EXPECT_FALSE(mEditor->isTimerRunning());

    // The process in the background.
    mEditor->GetField().grabKeyboardFocus();
    Click();
    ASSERT_NE(mEditor->GetPopup(), nullptr);
    mEditor->mForeground = false;
    mEditor->timerCallback();
    EXPECT_EQ(mEditor->GetPopup(), nullptr);
    EXPECT_FALSE(mEditor->isTimerRunning());
}

// The popup goes with the editor, and the designer stops telling it anything.
TEST_F(TypeaheadEditorTest, ThePopupGoesWithTheEditor)
{
    Check();
    const int before = juce::Desktop::getInstance().getNumComponents();
    Click();
    juce::Component::SafePointer<TypeaheadPopupMenu> popup(mEditor->GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before + 1);
    mEditor.reset();
    Settle();
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before - 1);
    // The designer no longer tells the gone editor anything.
    mDesigner->SetCurrentTab(2);
    mDesigner->NotifyObservers();
}

// On the "Utilities" tab with one product, the pack's first preset becomes the current one; a missing
// browser is shown, not thrown out of the notification.
TEST_F(TypeaheadEditorTest, TheUtilitiesTabLoadsTheFirstPreset)
{
    LoadRecordingBrowser& loads = AttachLoadRecordingBrowser();
    ASSERT_TRUE(mDesigner->LoadPack(kPack));
    mEditor->OnSoundDesignerChanged(2);
    EXPECT_TRUE(loads.mLoads.empty()); // "Check" not pressed
    Check();
    mEditor->OnSoundDesignerChanged(0);
    EXPECT_TRUE(loads.mLoads.empty());
    mEditor->OnSoundDesignerChanged(2);
    EXPECT_EQ(loads.mLoads, std::vector<std::string>{"0 " + mPaths[0] + " checked"});

    mManager.SetPresetBrowserController(nullptr);
    EXPECT_NO_THROW(mEditor->OnSoundDesignerChanged(2));
    EXPECT_EQ(mDesigner->GetInfoText(), "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
