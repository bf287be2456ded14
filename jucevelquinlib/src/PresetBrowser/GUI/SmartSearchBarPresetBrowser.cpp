/*
 * Ties the text field to the suggestion dialog and to the list of filter tokens. A text change
 * updates the dialog at once, while the base class reports the text later. Keys arrive in
 * keyPressed before the editor sees them and steer the dialog's selection; Return passes the
 * selected entry to ApplyResult, which switches its value and its token. Changes of the token list
 * come back through a callback to LayoutTokens, which moves the editor to the right of the drawn
 * tokens. The dialog and the token list are null until InitAfterAllGUILoaded has run.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBarPresetBrowser.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SearchResultDialog.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Searches depth first, testing a child before its own children, so the first match in that order
// wins. The parent itself isn't tested; null means that no descendant has both the type and the
// name.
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

// The removal mark drawn at a token's right end (U+00D7).
constexpr char kCross[] = "\xC3\x97";

// AreBankTwins builds on this: a Bank token "Mono" and a UserBank token "Mono" are twins, while a
// token of another type with the same name is not.
bool IsBank(FilterType type)
{
    return type == FilterType::Bank || type == FilterType::UserBank;
}

// The same value of a bank under the other bank type.
bool AreBankTwins(const FilterToken& a, const FilterToken& b)
{
    return IsBank(a.mType) && IsBank(b.mType) && a.mName == b.mName;
}

bool NoModifier(const juce::KeyPress& key)
{
    const juce::ModifierKeys modifiers = key.getModifiers();
    return !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
}

} // namespace

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& name, const TextBoxAttributes& attributes,
                                                         IPresetManager* presetManager, juce::Component* root)
    : SmartSearchBar(name, attributes)
    , mRoot(root)
    , mPresetManager(presetManager)
{
}

PresetBrowserController* SmartSearchBarPresetBrowser::Controller() const
{
    // Asked for afresh at each call and not stored, because the controller may become available
    // after the bar was built.
    return PeekBrowserController(mPresetManager);
}

FilterTokenList* SmartSearchBarPresetBrowser::GetFilterTokens()
{
    // Built before the catalogue opened: the tokens take the controller once there is one.
    if (mFilters && mFilters->mBrowserController == nullptr)
        mFilters->mBrowserController = Controller();
    // Null until InitAfterAllGUILoaded has made the list; the bar keeps ownership.
    return mFilters.get();
}

SmartSearchBarPresetBrowser::~SmartSearchBarPresetBrowser()
{
    if (mDialog != nullptr)
    {
        // The dialog was handed the bar and the address of its token list, so both are taken back
        // before they die. The SafePointer reads null if the dialog went first.
        mDialog->SetSearchBar(nullptr);
        mDialog->SetFilterList(nullptr);
    }
}

SmartSearchBarPresetBrowser* SmartSearchBarPresetBrowser::Create(XmlNode* node, const std::string& name,
                                                                 XmlBuildContext& context,
                                                                 IPresetManager* presetManager, juce::Component* root)
{
    if (!CanReachBrowserController(presetManager))
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // Held by a unique_ptr until the delay has been read, so an exception there doesn't leak the
    // bar.
    auto bar = std::make_unique<SmartSearchBarPresetBrowser>(name, GetTextBoxAttribute(node, name, context),
                                                             presetManager, root);
    ReadRefreshDelay(node, *bar, context);
    return bar.release();
}

void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartSearchBar::InitAfterAllGUILoaded(root);
    // A root given to the constructor wins; the argument only fills in a missing one.
    if (mRoot == nullptr)
        mRoot = root;
    // Controller() may still give null here; GetFilterTokens supplies it to the list later.
    mFilters = std::make_unique<FilterTokenList>(Controller(), this);
    mFilters->SetChangedCallback([this] { LayoutTokens(); });
    mDialog = mRoot ? FindDialog(*mRoot) : nullptr;
    if (mDialog == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kDialogName + " not found.");
    // Front-most, so that it covers the browser below the bar.
    const bool visible = mDialog->isVisible();
    // A dialog nested deeper leaves its former parent here, so from now on its position counts in
    // the root's coordinates, which is what GetDialogPosition returns.
    mRoot->addChildComponent(mDialog.getComponent());
    mDialog->setVisible(visible);
    mDialog->SetSearchBar(this);
    mDialog->SetFilterList(mFilters.get());
    UpdateChildrenBounds();
}

juce::Point<int> SmartSearchBarPresetBrowser::GetDialogPosition() const
{
    const juce::Point<int> below(0, getHeight());
    // getLocalPoint converts through the parents that lie between bar and root. Without a root the
    // result is in the bar's parent's coordinates: a bar at (10, 20) with height 30 gives (10,
    // 50).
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
    // Runs whether or not there is a dialog or a text, so that an emptied field is reported too.
    SmartSearchBar::NotifyTextChanged();
}

void SmartSearchBarPresetBrowser::ClearProposals()
{
    if (mDialog != nullptr)
        mDialog->HideResults();
}

void SmartSearchBarPresetBrowser::FocusForTyping()
{
    ClearProposals();
    SetEditMode(true);
    MoveCaretToEnd();
}

void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& event)
{
    for (std::size_t i = 0; i < mDrawnTokens.size(); ++i)
        if (mDrawnTokens[i].mBounds.contains(event.getPosition()))
        {
            // A press on a token ends here, without the folding, the dialog or the caret placement
            // below. Leaving the loop at once also matters because the removal can rebuild
            // mDrawnTokens through the list's callback.
            RemoveDrawnToken(i);
            return;
        }
    if (PresetBrowserController* controller = Controller())
        controller->FoldPlaylistsPane();
    // A press into a field that already holds text brings its suggestions back, without any change
    // of the text.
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
    if (PresetBrowserController* controller = Controller())
        controller->FoldPlaylistsPane();
    SetEditMode(true);
    MoveCaretToEnd();
}

// True keeps the key from the editor, false lets the editor handle it, so letters, and Left or
// Right without a selected suggestion, work as in a plain text field.
bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // The tokens are the bar's own: Backspace reaches them whatever else is missing.
    if (key.getKeyCode() == juce::KeyPress::backspaceKey && NoModifier(key))
    {
        juce::TextEditor& editor = GetEditor();
        // Backspace takes a token only where the editor has nothing to delete: caret at 0 and no
        // highlighted text. In "abc" with the caret at 2 this returns false and the editor removes
        // the "b".
        if (mDrawnTokens.empty() || editor.getCaretPosition() != 0 || !editor.getHighlightedRegion().isEmpty())
            return false;
        // The last drawn token, which isn't the last of the list when some didn't fit.
        RemoveDrawnToken(mDrawnTokens.size() - 1);
        return true;
    }
    PresetBrowserController* controller = Controller();
    PresetBrowser* browser = controller ? controller->GetPresetBrowser() : nullptr;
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
        // Shift is not tested, so Shift+Tab acts like Tab.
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
        else if (!controller->GetModel().mRows.empty())
        {
            // With the dialog hidden, Return goes to the browser's rows: the first one is selected
            // and loaded, and an empty list is left alone.
            controller->GetModel().SelectRow(0);
            controller->LoadPendingRow();
        }
        // Return is not consumed in either case, so the editor receives it as well.
        return false;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        // Escape works in two steps: the first press closes the suggestions and keeps the user
        // typing, the next one finds the dialog hidden and moves the focus to the result list.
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
        // Until a suggestion is selected these keys move the caret in the text.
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
            // An index below 0 means that nothing is selected any more, so going up from the
            // suggestions leads back to the text.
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
    // A filter without mToggle has no value to switch, but its token is still added or toggled
    // below.
    if (filter.mToggle)
        filter.mToggle(filter.mName, filter.mBrowserController);
    if (mFilters)
        mFilters->AddOrToggle(filter);
    SetTextAndResetCaret(std::string());
    // Called directly to send both signals now, with the empty text. It also stops a timer that is
    // still running, so the delayed report doesn't follow as a second one.
    timerCallback();
}

// ------------------------------------------------------------------------------------- tokens

juce::Font SmartSearchBarPresetBrowser::TokenFont() const
{
    const juce::Font font = GetEffectiveFont();
    return font.withHeight(font.getHeight() * 0.85f);
}

void SmartSearchBarPresetBrowser::LayoutTokens()
{
    mDrawnTokens.clear();
    juce::TextEditor& editor = GetEditor();
    // Read once, before setIndents below changes it; -1 marks it as not read yet. Reading it at
    // each layout would take the shifted value for the original one.
    if (mEditorLeftIndent < 0)
        mEditorLeftIndent = editor.getLeftIndent();
    int x = mEditorLeftIndent;
    // Without a token list, as in a resize before InitAfterAllGUILoaded, the editor simply fills
    // the bar.
    if (mFilters)
    {
        const int height = getHeight();
        // Both scale with the bar: a height of 28 gives margin 4 and pad 7, and tokens 20 high.
        const int margin = std::max(2, height / 7);
        const int pad = std::max(3, height / 4);
        const juce::Font font = TokenFont();
        const int crossWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(kCross))));
        const int limit = getWidth() * 2 / 3;
        const std::vector<FilterToken>& tokens = mFilters->mTokens;
        for (std::size_t i = 0; i < tokens.size(); ++i)
        {
            // Only earlier tokens are compared, so the first of two twins is drawn and the later
            // one skipped.
            const auto twin = [&](const FilterToken& earlier) { return AreBankTwins(earlier, tokens[i]); };
            if (std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i), twin))
                continue;
            const int textWidth = static_cast<int>(
                std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(tokens[i].mName.c_str()))));
            // With pad 7, a text 40 wide and a cross of 8 this is 7 + 40 + 3 + 8 + 7 = 65. In a
            // bar 300 wide the limit is 200: from indent 4 with margin 4, tokens start at 4 and
            // 73, and a third at 142 would end at 207, so the loop stops.
            const int width = pad + textWidth + pad / 2 + crossWidth + pad;
            if (x + width > limit)
                break;
            // Stores the index in the token list, which differs from the drawn position once a
            // twin has been skipped.
            mDrawnTokens.push_back({i, {x, margin, width, height - 2 * margin}});
            x += width + margin;
        }
    }
    // The editor itself starts after the tokens, its text at x: a text longer than the room left scrolls
    // inside it, never under them.
    const int left = mDrawnTokens.empty() ? 0 : std::max(x - mEditorLeftIndent, mDrawnTokens.back().mBounds.getRight());
    // In the example above x ends at 142 and the last token at 138, so the editor starts at 138
    // with indent 4. Where the original indent is larger than the margin, the token's right edge
    // decides, and the indent shrinks to the margin.
    editor.setBounds(getLocalBounds().withTrimmedLeft(left));
    editor.setIndents(x - left, editor.getTopIndent());
    repaint();
}

void SmartSearchBarPresetBrowser::resized()
{
    // The base goes first, since LayoutTokens then has the last word on the editor's bounds.
    SmartSearchBar::resized();
    LayoutTokens();
}

void SmartSearchBarPresetBrowser::paintOverChildren(juce::Graphics& g)
{
    SmartSearchBar::paintOverChildren(g);
    if (!mFilters || mDrawnTokens.empty())
        return;
    const juce::Font font = TokenFont();
    // Opaque to begin with, so that the factors below are the final opacity: a token's body gets
    // 0.16 when active and 0.064 when switched off.
    const juce::Colour text = GetTextColour().withAlpha(1.0f);
    g.setFont(font);
    for (const DrawnToken& drawn : mDrawnTokens)
    {
        // Indices were taken at the last layout; one past the end of the present list is skipped.
        if (drawn.mIndex >= mFilters->mTokens.size())
            continue;
        // A token switched off through the suggestions stays listed, dimmed.
        const float alpha = mFilters->mActive[drawn.mIndex] ? 1.0f : 0.4f;
        const juce::Rectangle<float> area = drawn.mBounds.toFloat();
        g.setColour(text.withMultipliedAlpha(0.16f * alpha));
        g.fillRoundedRectangle(area, area.getHeight() / 2.0f);
        // The same pad and cross width as in LayoutTokens; other values here would no longer fit
        // the measured token.
        const int pad = std::max(3, getHeight() / 4);
        juce::Rectangle<int> inner = drawn.mBounds.withTrimmedLeft(pad).withTrimmedRight(pad);
        const int crossWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(kCross))));
        const juce::Rectangle<int> cross = inner.removeFromRight(crossWidth);
        g.setColour(text.withMultipliedAlpha(alpha));
        g.drawText(juce::String::fromUTF8(mFilters->mTokens[drawn.mIndex].mName.c_str()), inner,
                   juce::Justification::centredLeft, true);
        g.setColour(text.withMultipliedAlpha(0.6f * alpha));
        g.drawText(juce::String::fromUTF8(kCross), cross, juce::Justification::centred, false);
    }
}

void SmartSearchBarPresetBrowser::RemoveDrawnToken(std::size_t drawnIndex)
{
    if (!mFilters || drawnIndex >= mDrawnTokens.size() || mDrawnTokens[drawnIndex].mIndex >= mFilters->mTokens.size())
        return;
    // A copy, because the removals below change both the list and the drawn tokens.
    const FilterToken token = mFilters->mTokens[mDrawnTokens[drawnIndex].mIndex];
    try
    {
        // Runs backwards, as a removal shifts the later indices. Removing A from [A, B, A] hits
        // index 2 and then 0, and no entry is skipped.
        for (std::size_t i = mFilters->mTokens.size(); i-- > 0;)
            if (mFilters->mTokens[i] == token || AreBankTwins(mFilters->mTokens[i], token))
                mFilters->RemoveAt(i);
        // The pane's value goes too, and the list is filtered again.
        if (token.mToggle && IsTokenValueSelected(token))
            token.mToggle(token.mName, token.mBrowserController);
    }
    catch (const std::exception& e)
    {
        // Logged and not passed on to the mouse or key handler that asked for the removal; tokens
        // already taken out stay out.
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": removing the token ", token.mName,
             " failed: ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
