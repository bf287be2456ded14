#pragma once
// The editor's shared message box ("message-popup"), an in-editor popup: a title with its glyph, a
// multi-line message that the popup grows or shrinks to, an optional separator, an optional check box with
// its label, and up to three buttons, each with a callback. Callers reset it, fill it and show it; a click
// on a set button runs its callback and closes the popup, unless the callback filled the popup again (a
// question followed by its error keeps the error showing). A click outside closes it unless
// mKeepOpenOnOutsideClick is set; Escape does not.
// Its parts are the children "<prefix>MessagePopup Title" (a Button), "... Message", "... Separator",
// "... Checkbox" (a Button), "... Checkbox Text" and "... Buttons 1" to "3" (Buttons), found by name.
// Thread: message; the callbacks run inside the click report.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IErrorPopup.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;

class MessagePopup : public ATopLevelComponent, public DeclarativeUI::IErrorPopup
{
public:
    using Callback = std::function<bool()>;

    static constexpr char kTitleGlyph[] = "\xEE\xA4\x8E"; // U+E90E, info

    // The factory of "message-popup": "darkening-parent" of the element itself, on when absent.
    static MessagePopup* Create(XmlNode* node, const std::string& name);

    // Throws CException when the name holds no "MessagePopup".
    explicit MessagePopup(const std::string& name, bool darkeningParent = true);
    ~MessagePopup() override;

    // Title "Info" with its glyph, empty message, button 0 "Ok", the others hidden, callbacks that do
    // nothing, no check box, closing on an outside click.
    void Reset();
    void SetTitle(const std::string& text);
    // Grows or shrinks the popup to the text, the buttons keeping their distance from the bottom edge.
    void SetMessage(const std::string& text);
    // An index outside 0-2 is logged and changes nothing. An empty callback does nothing when clicked.
    void SetButton(int index, const std::string& text, Callback callback, bool visible);
    // Shows the box unticked with its label; when a listed button (3: a click outside) is clicked with the
    // box ticked, the callback runs. Without check-box children it is logged and nothing changes.
    void SetCheckbox(const std::string& text, Callback callback, std::vector<std::int32_t> buttonIndices);
    void ResizeToFitMessage(const std::string& text);
    // The height the text needs at the message child's width and font.
    float MeasureTextHeight(const std::string& text) const;
    // Reset, the title and message, button 0 hidden, shown.
    void ShowError(const std::string& title, const std::string& message) override;

    // Throws CException "Missing mandatory button in MessagePopup" without the title or the message.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    Button* GetTitle() const { return mTitle; }
    DeclarativeUI::SmartComponent* GetMessage() const { return mMessage; }
    DeclarativeUI::SmartComponent* GetSeparator() const { return mSeparator; }
    Button* GetCheckbox() const { return mCheckbox; }
    DeclarativeUI::SmartComponent* GetCheckboxText() const { return mCheckboxText; }
    Button* GetButton(int index) const;
    const std::string& GetPrefix() const { return mPrefix; }
    std::int32_t GetChromeHeight() const { return mChromeHeight; }

    bool mKeepOpenOnOutsideClick = false;

private:
    struct ButtonEntry
    {
        Button* button = nullptr;
        Callback callback;
        bool closes = false;
    };

    Button* mTitle = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    std::array<ButtonEntry, 3> mButtons;
    bool mCheckboxInUse = false;
    Button* mCheckbox = nullptr;
    DeclarativeUI::SmartComponent* mCheckboxText = nullptr;
    Callback mCheckboxCallback;
    std::vector<std::int32_t> mCheckboxButtons;
    bool mResizing = false;
    std::int32_t mChromeHeight = 0;
    std::string mPrefix;
    std::uint64_t mResets = 0;
};

} // namespace Velquin::JuceVelquinLib
