#pragma once
// A toggle button renamed in place ("editablebutton"): a text box shown over the button's text takes the
// new name, Return puts it on the button, Escape and a click elsewhere leave the name as it was. Long
// texts are shortened around an ellipsis. Subclasses (filter items, playlist rows) add small children: one
// at the left edge, two at the right shown while the mouse is over the button, and a wide one.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class TextBox;
// ADrawable has a TextBox() of its own.
using TextBoxWidget = TextBox;

class EditableButton : public Button, public DeclarativeUI::MouseEnterGroup, private juce::TextEditor::Listener
{
public:
    // What may be typed as a name: the browser's name alphabet, 32 characters at most.
    static constexpr std::int32_t kNameMaxLength = 32;
    static constexpr char kNameCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    // Characters kept after the ellipsis of a shortened text.
    static constexpr int kShortenedTail = 4;

    EditableButton(const std::string& name, bool editable);
    ~EditableButton() override;

    // "editablebutton": a toggle button's attributes plus "editable" and "respect-text-display" ("0" or
    // "1"; anything else throws CException). Typed names are limited to the name alphabet.
    static EditableButton* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // The shown text: shortened when a display limit is set; one long product name has a short form.
    void SetText(const std::string& text) override;
    // The whole text (not the shortened or short form), except while SetText runs.
    const std::string& GetText() const override;
    // The text as stored, possibly shortened.
    virtual const std::string& GetStoredText() const;
    // The text as shown for a display limit in whole characters (0 or less: unchanged): the first
    // limit - 4 characters, "...", the last 4; a limit below 5 keeps fewer at each end, never a negative
    // count.
    static std::string Shorten(const std::string& text, int maxChars);

    void SetEditable(bool editable);
    bool IsEditable() const { return mEditable; }
    void StartEditing();
    void StopEditing();
    bool IsEditing() const;
    // The in-place editor; null until editing first started.
    TextBoxWidget* GetEditor() const { return mEditor.get(); }
    void SetMaxDisplayChars(int chars) { mMaxDisplayChars = chars; }
    int GetMaxDisplayChars() const { return mMaxDisplayChars; }
    void SetEditRestrictions(int maxLength, const std::string& characters);
    void SetRespectTextDisplay(bool respect) { mRespectTextDisplay = respect; }
    void SetToggleAfterEdit(bool state) { mToggleAfterEdit = state; }

    // Gives a small child button this button's look (text, icon at 0.24 of its size, colours) and adds it.
    void SetupChildButton(Button* child, const std::string& text, const std::string& secondText);

    void mouseUp(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void OnGroupMouseEnter(const juce::MouseEvent& event) override;
    void OnGroupMouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

protected:
    // What a subclass keeps beside its children.
    struct Extra
    {
        virtual ~Extra() = default;
    };
    // Children of subclasses; owned.
    std::unique_ptr<juce::Component> mWideChild;
    std::unique_ptr<Extra> mExtra;
    std::unique_ptr<juce::Component> mHoverChild1;
    std::unique_ptr<juce::Component> mHoverChild2;
    std::unique_ptr<juce::Component> mLeftChild;
    bool mToggleAfterEdit = false;
    int mLeftChildX = -1;  // -1: placed automatically
    int mChildSize = -1;   // -1: 3/4 of the height
    int mWideChildHeight = -1; // -1: the child size

private:
    void CreateEditor();
    void SetHoverChildrenVisible(bool visible);
    void ReapplyStateColours();
    // Runs the work of a JUCE callback; a throw is logged and the event dropped.
    void Guarded(const char* what, const std::function<void()>& call);
    // Escape or focus lost while editing: the edit ends, the name stays.
    void CancelEdit(const char* why);

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    std::unique_ptr<TextBoxWidget> mEditor;
    int mMaxDisplayChars = 0;
    std::string mFullText;
    bool mSettingText = false;
    int mEditMaxLength = 0;
    std::string mEditCharacters;
    bool mEditable;
    bool mRespectTextDisplay = false;
    bool mStopping = false; // StopEditing runs: the focus it takes away is no new event
};

} // namespace Velquin::JuceVelquinLib
