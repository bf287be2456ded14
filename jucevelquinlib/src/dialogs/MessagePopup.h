#pragma once
// The editor's shared message box: a title, a message and up to three buttons, each with a callback.
// Callers reset it, fill it and show it; a click on a set button runs its callback and closes the popup,
// unless the callback filled the popup again (a question followed by its error keeps the error showing).
// Its parts are the children "<prefix>MessagePopup Title" (a Button), "... Message" and
// "... Buttons 1" to "3" (Buttons), found by name.
// Thread: message; the callbacks run inside the click report.
#include "jucevelquinlib/src/DeclarativeUI/IErrorPopup.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib {

class Button;

class MessagePopup : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IErrorPopup
{
public:
    using Callback = std::function<bool()>;

    // Throws CException when the name holds no "MessagePopup".
    explicit MessagePopup(const std::string& name);
    ~MessagePopup() override;

    // Title "Info", empty message, button 0 "Ok", the others hidden, callbacks that do nothing.
    void Reset();
    void SetTitle(const std::string& text);
    void SetMessage(const std::string& text);
    // An index outside 0-2 throws std::out_of_range.
    void SetButton(int index, const std::string& text, Callback callback, bool visible);
    // Reset, the title and message, button 0 hidden, shown.
    void ShowError(const std::string& title, const std::string& message) override;

    // Throws CException "Missing mandatory button in MessagePopup" without the title or the message.
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    Button* GetTitle() const { return mTitle; }
    DeclarativeUI::SmartComponent* GetMessage() const { return mMessage; }
    Button* GetButton(int index) const { return mButtons.at(static_cast<std::size_t>(index)).button; }
    const std::string& GetPrefix() const { return mPrefix; }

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
    std::array<ButtonEntry, 3> mButtons;
    std::string mPrefix;
    std::uint64_t mResets = 0;
};

} // namespace Velquin::JuceVelquinLib
