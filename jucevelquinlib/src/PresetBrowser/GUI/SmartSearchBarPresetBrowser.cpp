#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBarPresetBrowser.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SearchResultDialog.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

SearchResultDialog* FindDialog(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* dialog = dynamic_cast<SearchResultDialog*>(child);
            dialog && dialog->getName() == SmartSearchBarPresetBrowser::kDialogName)
            return dialog;
        if (SearchResultDialog* found = FindDialog(*child))
            return found;
    }
    return nullptr;
}

bool NoModifier(const juce::KeyPress& key)
{
    const juce::ModifierKeys modifiers = key.getModifiers();
    return !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
}

} // namespace

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& name, const TextBoxAttributes& attributes,
                                                         PresetBrowserController& controller, juce::Component* root)
    : SmartSearchBar(name, attributes)
    , mRoot(root)
    , mController(controller)
{
}

SmartSearchBarPresetBrowser::~SmartSearchBarPresetBrowser()
{
    if (mDialog != nullptr)
    {
        mDialog->SetSearchBar(nullptr);
        mDialog->SetFilterList(nullptr);
    }
}

SmartSearchBarPresetBrowser* SmartSearchBarPresetBrowser::Create(XmlNode* node, const std::string& name,
                                                                 XmlBuildContext& context,
                                                                 IPresetManager* presetManager, juce::Component* root)
{
    auto* controller = presetManager && presetManager->HasPresetBrowserController()
                           ? dynamic_cast<PresetBrowserController*>(&presetManager->GetPresetBrowserController())
                           : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto bar = std::make_unique<SmartSearchBarPresetBrowser>(name, GetTextBoxAttribute(node, name, context),
                                                             *controller, root);
    ReadRefreshDelay(node, *bar, context);
    return bar.release();
}

void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartSearchBar::InitAfterAllGUILoaded(root);
    if (mRoot == nullptr)
        mRoot = root;
    mFilters = std::make_unique<FilterTokenList>(&mController, this);
    mDialog = mRoot ? FindDialog(*mRoot) : nullptr;
    if (mDialog == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kDialogName + " not found.");
    // Front-most, so that it covers the browser below the bar.
    const bool visible = mDialog->isVisible();
    mRoot->addChildComponent(mDialog.getComponent());
    mDialog->setVisible(visible);
    mDialog->SetSearchBar(this);
    mDialog->SetFilterList(mFilters.get());
    UpdateChildrenBounds();
}

juce::Point<int> SmartSearchBarPresetBrowser::GetDialogPosition() const
{
    const juce::Point<int> below(0, getHeight());
    return mRoot ? mRoot->getLocalPoint(this, below) : getPosition() + below;
}

void SmartSearchBarPresetBrowser::ShowResultsForText()
{
    const juce::Point<int> position = GetDialogPosition();
    mDialog->ShowResults(TextBox::GetText(), position.x, position.y, getWidth());
}

void SmartSearchBarPresetBrowser::NotifyTextChanged()
{
    if (mDialog != nullptr)
    {
        if (!TextBox::GetText().empty())
            ShowResultsForText();
        else
            mDialog->HideResults();
    }
    SmartSearchBar::NotifyTextChanged();
}

void SmartSearchBarPresetBrowser::ClearProposals()
{
    if (mDialog != nullptr)
        mDialog->HideResults();
}

void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& event)
{
    mController.FoldPlaylistsPane();
    if (mDialog != nullptr && !TextBox::GetText().empty())
        ShowResultsForText();
    SmartSearchBar::mouseDown(event);
}

void SmartSearchBarPresetBrowser::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (mDialog != nullptr)
        mDialog->HideResults();
    SmartSearchBar::textEditorEscapeKeyPressed(editor);
}

void SmartSearchBarPresetBrowser::textEditorFocusLost(juce::TextEditor& editor)
{
    if (mDialog != nullptr)
        mDialog->HideResults();
    SmartSearchBar::textEditorFocusLost(editor);
}

void SmartSearchBarPresetBrowser::BackToEditing()
{
    mController.FoldPlaylistsPane();
    SetEditMode(true);
    MoveCaretToEnd();
}

bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    PresetBrowser* browser = mController.GetPresetBrowser();
    PresetBrowserResultList* list = browser ? browser->GetResultList() : nullptr;
    if (browser == nullptr || mDialog == nullptr || list == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Missing components in SmartSearchBarPresetBrowser::keyPressed.");
        return false;
    }
    const int code = key.getKeyCode();
    const bool plain = NoModifier(key);
    const bool shown = mDialog->IsShown();
    const bool itemSelected = mDialog->GetSelectedItem() != nullptr;
    if (code == juce::KeyPress::tabKey)
    {
        const juce::ModifierKeys modifiers = key.getModifiers();
        if (modifiers.isCtrlDown() || modifiers.isAltDown())
            return false;
        list->TakeKeyboardFocus();
        mDialog->HideResults();
        return true;
    }
    if (!plain)
        return false;
    if (code == juce::KeyPress::returnKey)
    {
        if (shown)
        {
            if (SearchResultComponent* item = mDialog->GetSelectedItem())
                ApplyResult(*item);
        }
        else if (!mController.GetModel().mRows.empty())
        {
            mController.GetModel().SelectRow(0);
            mController.LoadPendingRow();
        }
        return false;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        if (shown)
        {
            mDialog->HideResults();
            BackToEditing();
        }
        else
        {
            list->TakeKeyboardFocus();
        }
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        if (!itemSelected)
            return false;
        if (shown)
        {
            if (code == juce::KeyPress::leftKey)
                mDialog->SelectLeft();
            else
                mDialog->SelectRight();
        }
        return true;
    }
    if (code == juce::KeyPress::upKey)
    {
        if (shown)
        {
            mDialog->SelectUp();
            if (mDialog->GetSelectedIndex() < 0)
                BackToEditing();
        }
        return true;
    }
    if (code == juce::KeyPress::downKey)
    {
        mDialog->SelectDown();
        return true;
    }
    return false;
}

void SmartSearchBarPresetBrowser::ApplyResult(SearchResultComponent& item)
{
    // The item dies with the next results: work on its filter's copy.
    const FilterToken filter = item.GetFilter();
    mDialog->ClearSelection();
    mDialog->RefreshItemColours();
    mDialog->HideResults();
    if (filter.mToggle)
        filter.mToggle(filter.mName, filter.mBrowserController);
    if (mFilters)
        mFilters->AddOrToggle(filter);
    SetTextAndResetCaret(std::string());
    timerCallback();
}

} // namespace Velquin::JuceVelquinLib
