#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {
constexpr char kPopupName[] = "MessagePopup";
}

MessagePopup::MessagePopup(const std::string& name) : SmartComponent(name), ISmartComponentListener(name)
{
    const std::size_t at = name.rfind(kPopupName);
    if (at == std::string::npos)
        VTHROW(std::string("Popup title must have the format \"<some optional string> ") + kPopupName + "\"");
    mPrefix = name.substr(0, at);
    SetPopup(true);
}

MessagePopup::~MessagePopup()
{
    for (ButtonEntry& entry : mButtons)
        if (entry.button != nullptr)
            entry.button->RemoveListener(this);
}

void MessagePopup::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const auto child = [this](const std::string& suffix) {
        return GetChildByName(mPrefix + kPopupName + " " + suffix, true);
    };
    mTitle = dynamic_cast<Button*>(child("Title"));
    mMessage = child("Message");
    if (mTitle == nullptr || mMessage == nullptr)
        VTHROW("Missing mandatory button in MessagePopup");
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        mButtons[i].button = dynamic_cast<Button*>(child("Buttons " + std::to_string(i + 1)));
        if (mButtons[i].button != nullptr)
            mButtons[i].button->AddListener(this);
    }
    Reset();
}

void MessagePopup::Reset()
{
    ++mResets;
    SetTitle("Info");
    SetMessage(std::string());
    const auto nothing = [] { return true; };
    SetButton(0, "Ok", nothing, true);
    SetButton(1, std::string(), nothing, true);
    SetButton(2, std::string(), nothing, true);
    mKeepOpenOnOutsideClick = false;
    bool first = true;
    for (ButtonEntry& entry : mButtons)
    {
        if (entry.button == nullptr)
            continue;
        if (!first)
            entry.button->Hide(std::string());
        first = false;
    }
}

void MessagePopup::SetTitle(const std::string& text)
{
    if (mTitle != nullptr)
    {
        mTitle->SetText(text);
        mTitle->repaint();
    }
}

void MessagePopup::SetMessage(const std::string& text)
{
    if (mMessage != nullptr)
    {
        mMessage->SetText(text);
        mMessage->repaint();
    }
}

void MessagePopup::SetButton(int index, const std::string& text, Callback callback, bool visible)
{
    if (index < 0 || index > 2)
        throw std::out_of_range("invalid array<T, N> subscript");
    ButtonEntry& entry = mButtons[static_cast<std::size_t>(index)];
    if (entry.button == nullptr)
        return;
    entry.button->SetText(text);
    entry.button->Show(std::string());
    entry.button->setVisible(visible);
    entry.callback = std::move(callback);
    entry.closes = true;
}

void MessagePopup::ShowError(const std::string& title, const std::string& message)
{
    Reset();
    SetTitle(title);
    SetMessage(message);
    if (Button* ok = GetButton(0))
        ok->setVisible(false);
    Show(std::string());
}

void MessagePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    bool close = !mKeepOpenOnOutsideClick;
    const std::uint64_t resets = mResets;
    const juce::Component::BailOutChecker alive(this);
    for (ButtonEntry& entry : mButtons)
    {
        if (entry.button == nullptr || entry.button != component)
            continue;
        close = entry.closes;
        const Callback callback = entry.callback; // the callback may set the buttons again
        callback();
        break;
    }
    if (alive.shouldBailOut())
        return;
    // A callback that filled the popup again wants it seen.
    if (close && resets == mResets)
        Hide(std::string());
}

void MessagePopup::onSmartComponentDestroyed(SmartComponent* component)
{
    for (ButtonEntry& entry : mButtons)
        if (entry.button == component)
            entry.button = nullptr;
}

} // namespace Velquin::JuceVelquinLib
