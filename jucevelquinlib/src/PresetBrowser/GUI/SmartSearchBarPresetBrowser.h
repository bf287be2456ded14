#pragma once
// The preset browser's search bar: while the user types, the search result dialog offers matching filter
// values below the bar; the arrow keys walk it, Return applies its selected value as a filter of the
// browser, Tab and Escape hand the keyboard to the result list. The applied values are kept as filter
// tokens.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IFocusableSearchBar.h"
#include "jucevelquinlib/src/PresetBrowser/FilterTokenList.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBar.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"

#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class PresetBrowserController;
class SearchResultComponent;
class SearchResultDialog;

class SmartSearchBarPresetBrowser : public SmartSearchBar,
                                    public SearchBarView,
                                    public DeclarativeUI::IFocusableSearchBar
{
public:
    static constexpr char kDialogName[] = "SearchResultDialog";

    SmartSearchBarPresetBrowser(const std::string& name, const TextBoxAttributes& attributes,
                                IPresetManager* presetManager, juce::Component* root);
    ~SmartSearchBarPresetBrowser() override;

    // "smartsearchbarpresetbrowser": throws std::runtime_error "The preset Browser Controller hasn't been
    // created yet" without a browser controller (one not opened yet is found when it opens).
    static SmartSearchBarPresetBrowser* Create(XmlNode* node, const std::string& name,
                                               DeclarativeUI::XmlBuildContext& context, IPresetManager* presetManager,
                                               juce::Component* root);

    // Finds the dialog under the root and makes it the root's front-most child; throws std::runtime_error
    // "Mandatory component SearchResultDialog not found." without one.
    void InitAfterAllGUILoaded(juce::Component* root) override;

    void NotifyTextChanged() override;
    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using TextBox::keyPressed;

    // Applies a dialog entry: its value switches in its pane and its token in the list; the text empties
    // and the signals follow at once.
    void ApplyResult(SearchResultComponent& item);

    // Where the dialog goes: right below the bar, in the root's coordinates.
    juce::Point<int> GetDialogPosition() const;

    // Ctrl+F in the editor: the proposals go, the caret goes to the end and the bar takes the keys.
    void FocusForTyping() override;

    FilterTokenList* GetFilterTokens() override;
    std::string GetSearchText() const override { return TextBox::GetText(); }
    void ClearText() override { SetTextAndResetCaret(std::string()); }
    void ClearProposals() override;

    SearchResultDialog* GetDialog() const { return mDialog.getComponent(); }

    // A token as drawn at the bar's left, before the text: its index in the list and its bounds. A bank
    // selected in the packs pane has a token of both bank types; it is drawn once. Tokens that leave less
    // than a third of the bar for the text are not drawn.
    struct DrawnToken
    {
        std::size_t mIndex = 0;
        juce::Rectangle<int> mBounds;
    };
    const std::vector<DrawnToken>& GetDrawnTokens() const { return mDrawnTokens; }
    // A click on a drawn token, or Backspace at the start of the text (the last token): the token goes,
    // with its bank twin, and its value is switched off in its pane when still selected there.
    void RemoveDrawnToken(std::size_t drawnIndex);

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

protected:
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    void ShowResultsForText();
    // Fold the playlists pane, edit mode, caret at the end.
    void BackToEditing();
    void LayoutTokens();
    juce::Font TokenFont() const;
    // The browser controller once its catalogue is open, else null.
    PresetBrowserController* Controller() const;

    // The GUI tree owns the dialog and may destroy it first.
    juce::Component::SafePointer<SearchResultDialog> mDialog;
    juce::Component* mRoot;
    std::unique_ptr<FilterTokenList> mFilters;
    IPresetManager* mPresetManager;
    std::vector<DrawnToken> mDrawnTokens;
    // The editor's own left indent; the tokens push the text right of them.
    int mEditorLeftIndent = -1;
};

} // namespace Velquin::JuceVelquinLib
