/*
 * Turns text typed in a field into a popup list of matching names and puts the chosen name back
 * into the field. Clicks in the field and changes of its text lead to UpdatePopup, which asks
 * mNames for matches, builds the popup on the first match and refills it afterwards. The popup,
 * the timer and the desktop mouse listener start together but may end apart: DeletePopup drops
 * only the popup, while HidePopup ends all three. The timer therefore keeps running after a
 * choice, and calls HidePopup once the focus leaves the editor.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/TypeaheadEditor.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <exception>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

constexpr int kUtilitiesTab = 2;
constexpr float kPopupWidthFactor = 2.5f;

} // namespace

TypeaheadPopupMenu::TypeaheadPopupMenu(const std::string& currentText)
    : mCurrentText(currentText)
{
    setAlwaysOnTop(true);
    setOpaque(true);
    mList.setModel(this);
    mList.updateContent();
    mList.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(mList);
}

void TypeaheadPopupMenu::SetItems(std::vector<std::string> items)
{
    mItems = std::move(items);
    mList.updateContent();
    mList.repaint();
}

void TypeaheadPopupMenu::paint(juce::Graphics& g)
{
    // Opaque: below the last row too.
    g.fillAll(juce::Colours::black);
}

void TypeaheadPopupMenu::resized()
{
    mList.setBounds(getLocalBounds());
}

int TypeaheadPopupMenu::getNumRows()
{
    return static_cast<int>(mItems.size());
}

void TypeaheadPopupMenu::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows past the last item to fill the list's height; mItems must not be
    // indexed for those.
    if (row < 0 || row >= getNumRows())
        return;
    g.fillAll(selected ? juce::Colours::white : juce::Colours::black);
    g.setColour(selected ? juce::Colours::black : juce::Colours::white);
    g.drawText(juce::String::fromUTF8(mItems[static_cast<std::size_t>(row)].c_str()), 0, 0, width, height,
               juce::Justification::centredLeft, true);
}

void TypeaheadPopupMenu::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (!mOnSelect || row < 0 || row >= getNumRows())
        return;
    // A copy: the choice replaces the items.
    const std::string item = mItems[static_cast<std::size_t>(row)];
    if (item != mCurrentText)
        mOnSelect(item);
}

void TypeaheadPopupMenu::returnKeyPressed(int row)
{
    if (mOnSelect && row >= 0 && row < getNumRows())
        mOnSelect(std::string(mItems[static_cast<std::size_t>(row)]));
}

TypeaheadEditor::TypeaheadEditor(SoundDesigner& designer)
    : mNames(designer)
    , mDesigner(designer)
{
    mDesigner.AddObserver(this);
    addAndMakeVisible(mField);
    mField.addListener(this);
    // The field covers the whole editor, so presses land on it or its children; passing true
    // brings the children's events to mouseDown as well.
    mField.addMouseListener(this, true);
    mField.addKeyListener(this);
    mField.setTextToShowWhenEmpty("Parameters", juce::Colours::white);
}

TypeaheadEditor::~TypeaheadEditor()
{
    // No event of the popup can be under way here: it goes now.
    mPopup.reset();
    // With mPopup already null, DeletePopup returns at once and posts nothing; what remains is to
    // stop the timer and leave the desktop's listeners, which would otherwise call a destroyed
    // editor.
    HidePopup();
    mField.removeKeyListener(this);
    mField.removeMouseListener(this);
    mField.removeListener(this);
    mDesigner.RemoveObserver(this);
}

// Presses arrive from the field's listener and, while registered, from the desktop's global one,
// so eventComponent decides what a press means.
void TypeaheadEditor::mouseDown(const juce::MouseEvent& event)
{
    // A press on the popup is its own: a selected row is chosen on the release, which must find it.
    if (mPopup && Holds(mPopup.get(), event.eventComponent))
        return;
    // A press elsewhere on the desktop only closes the popup.
    if (!Holds(this, event.eventComponent))
    {
        HidePopup();
        return;
    }
    // Nothing thrown may leave the mouse event.
    try
    {
        // Without one product the click only says why: the hint is listed once the user types part of it.
        if (mNames.OnClick())
            UpdatePopup();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "sound design parameter field: ", e.what());
    }
}

void TypeaheadEditor::textEditorTextChanged(juce::TextEditor&)
{
    UpdatePopup();
}

void TypeaheadEditor::textEditorFocusLost(juce::TextEditor&)
{
    // The field, not the editor, holds the focus.
    focusLost(focusChangedDirectly);
}

void TypeaheadEditor::UpdatePopup()
{
    mMatches = mNames.Match(mField.getText().toStdString());
    if (mMatches.empty())
    {
        HidePopup();
        return;
    }
    if (!mPopup)
    {
        // The hint is handed over as the current text, so a click on the hint row does not end up
        // in the field.
        mPopup = std::make_unique<TypeaheadPopupMenu>(TypeaheadNames::kHint);
        mPopup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mPopup->setVisible(true);
        mPopup->mOnSelect = [this](const std::string& name) {
            // Without dontSendNotification the new text would come back through
            // textEditorTextChanged and open the popup again on the chosen name.
            mField.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
            DeletePopup();
        };
        mPopup->addKeyListener(this);
        // After a choice the popup is gone but the listener may still be registered; the flag
        // keeps one registration for one removal.
        if (!mListeningToDesktop)
            juce::Desktop::getInstance().addGlobalMouseListener(this);
        mListeningToDesktop = true;
        startTimer(kTimerMs);
    }
    const juce::Point<int> origin = getScreenPosition();
    // At most 15 rows are shown and the list scrolls through the rest: 40 matches with rows of 22
    // pixels give a height of 330. An editor 200 wide gets a popup 500 wide.
    const int rows = std::min(static_cast<int>(mMatches.size()), kMaxRows);
    mPopup->setBounds(origin.x, origin.y + getHeight(), juce::roundToInt(kPopupWidthFactor * static_cast<float>(getWidth())),
                      mPopup->GetList().getRowHeight() * rows);
    mPopup->SetItems(mMatches);
}

void TypeaheadEditor::DeletePopup()
{
    if (!mPopup)
        return;
    // Releasing first makes mPopup null, so a focus change caused by hiding finds no popup to
    // delete again. The pointer is shared because callAsync stores a std::function, which needs a
    // copyable lambda; that lambda holds the last reference.
    std::shared_ptr<TypeaheadPopupMenu> leaving(mPopup.release());
    leaving->mOnSelect = nullptr;
    leaving->removeKeyListener(this);
    leaving->setVisible(false);
    juce::MessageManager::callAsync([leaving] {});
}

void TypeaheadEditor::HidePopup()
{
    DeletePopup();
    stopTimer();
    if (mListeningToDesktop)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mListeningToDesktop = false;
}

bool TypeaheadEditor::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == &mField)
    {
        // Only a plain Down moves into the list; with a modifier the field keeps the key, for
        // instance Shift and Down to select text. Down is consumed even when no popup is shown.
        if (key.getKeyCode() != juce::KeyPress::downKey || key.getModifiers().isShiftDown()
            || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown())
            return false;
        if (mPopup)
        {
            mPopup->toFront(true);
            mPopup->GetList().grabKeyboardFocus();
            mPopup->GetList().selectRow(0);
        }
        return true;
    }
    // Keys the list does not use climb to the popup. They are handed to the field along with the
    // focus, so typing a letter while a row is selected continues the search.
    if (mPopup && origin == mPopup.get())
    {
        mField.toFront(true);
        mField.grabKeyboardFocus();
        return mField.keyPressed(key);
    }
    return false;
}

bool TypeaheadEditor::Holds(const juce::Component* owner, const juce::Component* component)
{
    return owner != nullptr && component != nullptr && (component == owner || owner->isParentOf(component));
}

void TypeaheadEditor::focusLost(FocusChangeType)
{
    if (mPopup && !Holds(mPopup.get(), juce::Component::getCurrentlyFocusedComponent()))
        DeletePopup(); // the timer and the desktop listener end at its next tick
}

void TypeaheadEditor::resized()
{
    mField.setBounds(getLocalBounds());
}

bool TypeaheadEditor::IsForegroundProcess() const
{
    return juce::Process::isForegroundProcess();
}

void TypeaheadEditor::timerCallback()
{
    // The popup is always on top and would otherwise stay over the windows of another program.
    if (!IsForegroundProcess())
    {
        HidePopup();
        return;
    }
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (mPopup)
    {
        if (!Holds(this, focused) && !Holds(mPopup.get(), focused))
            HidePopup();
        return;
    }
    // No popup but the focus still here, as after a choice: timer and listener stay, ready for the
    // next typed letter.
    if (!Holds(this, focused))
        HidePopup();
}

void TypeaheadEditor::OnSoundDesignerChanged(const int& currentTab)
{
    if (currentTab != kUtilitiesTab || !mDesigner.IsSingleProductPack())
        return;
    try
    {
        mDesigner.LoadFirstPackPreset();
    }
    catch (const std::exception& e)
    {
        // Shown at the info bar's next refresh: notifying from here would call this again.
        VLOG(LogChannel::kGui, CLog::kError, "sound design parameter field: ", e.what());
        mDesigner.SetInfo(kInfoFailure, e.what());
    }
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
