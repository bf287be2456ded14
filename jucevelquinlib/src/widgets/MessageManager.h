#pragma once
// The editor's message area ("messagemanager"). The component only marks a place and a size: its one-line
// notification is a sibling added to its parent and drawn at its bounds, scaled with the parent's width;
// its value popup (a TooltipComponent) floats beside the hovered widget on the desktop. The tooltip
// managers feed both; other code posts texts held for a while (timer 1), which tooltips do not replace.
// MessageManagerControlled, bound to two parameters ("multiple_params"), asks the engine for a description
// of the hovered parameter: it sends the engine id on the first every 20 ms (timer 0) and shows the text
// that comes back on the second; "waitingforengine" marks the wait.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipServices.h"
#include "jucevelquinlib/src/widgets/Tooltip.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public juce::MultiTimer,
                       public DeclarativeUI::IMessageArea
{
public:
    static constexpr int kEngineRequestTimer = 0;
    static constexpr int kHoldTimer = 1;
    static constexpr int kEngineRequestMs = 20;
    static constexpr int kPopupDelayMs = 350;

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    virtual void ShowPopupEntries(const std::vector<DeclarativeUI::TooltipEntry>& entries);
    void ShowMessage(const std::string& text) override;
    // As ShowMessage, whatever holds, with font and bounds refreshed.
    void ShowNotification(const std::string& text);
    void SetNotificationText(const std::string& text, bool refresh = false);
    void HideNotification();
    void SetPopupAnchor(DeclarativeUI::SmartComponent* widget);
    // The popup may open once this delay has passed.
    void RestartPopupDelay();
    void StopPopupDelay();

    void UpdateAfterChildrenLoading() override;
    void parentHierarchyChanged() override;
    void timerCallback(int timerId) override;

    // IMessageArea
    DeclarativeUI::SmartComponent& GetMessageComponent() override { return *this; }
    void ShowHeldMessage(const std::string& text, int holdMs) override;
    void ClearHoveredParameter() override {}
    void AttachToParent() override { UpdateAfterChildrenLoading(); }
    void RemoveTemporaryWindows();

    // ISmartComponentListener: it watches nothing of its own.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    bool IsPopupActive() const { return mPopupActive; }
    bool IsTextPopupActive() const { return mTextPopupActive; }
    bool IsPopupArmed() const { return mPopupArmed; }
    void SetPopupArmed(bool armed) { mPopupArmed = armed; }
    std::int32_t GetShowDescription() const { return mShowDescription; }
    void SetShowDescription(std::int32_t mode) { mShowDescription = mode; }
    void SetPopupActive(bool popup, bool textPopup);
    void SetPopupColours(juce::Colour background, juce::Colour text);
    juce::Colour GetPopupTextColour() const { return mPopupTextColour; }
    DeclarativeUI::SmartComponent& GetNotification() { return mNotification; }
    TooltipComponent& GetPopup() { return mPopup; }
    DeclarativeUI::SmartComponent* GetTopLevel() const { return mTopLevel.getComponent(); }

protected:
    bool CanPost() const { return mTopLevel != nullptr && !isTimerRunning(kHoldTimer); }
    // Text, font and bounds of the notification as the plain ShowMessage sets them, then shown.
    void Post(const std::string& text);

private:
    // The notification line, coloured and placed by its message area.
    class Notification : public DeclarativeUI::SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        void SetLook(juce::Colour background, juce::Colour text, std::int32_t justification);
    };

    // The font height that follows the parent's width, and the parent's width scale.
    float FollowingHeight() const;

    float mFontRatio = 0.0f;
    Notification mNotification;
    TooltipComponent mPopup;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTopLevel;
    bool mPopupActive = true;
    bool mTextPopupActive = false;
    bool mPopupArmed = false;
    std::int32_t mShowDescription = 0;
    juce::Colour mPopupBgColour{juce::Colours::black};
    juce::Colour mPopupTextColour{juce::Colours::white};
};

class MessageManagerControlled : public MessageManager, public DeclarativeUI::IViewControlled
{
public:
    static constexpr char kWaitingForEngine[] = "waitingforengine";

    // The shared component "messagemanager": a controlled area with "multiple_params", else a plain one.
    // Throws CException on bad attributes. The caller owns the result.
    static MessageManager* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    MessageManagerControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::int32_t>& ids);

    // Starts the request for the binding's parameter; null ends it.
    void SetWaitingForEngine(DeclarativeUI::IViewControlled* binding);

    void ShowPopupEntries(const std::vector<DeclarativeUI::TooltipEntry>& entries) override;
    void ShowMessage(const std::string& text) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void timerCallback(int timerId) override;
    void ClearHoveredParameter() override { SetWaitingForEngine(nullptr); }

    const std::string& GetDescription() const { return mDescription; }
    std::int32_t GetHoveredEngineId() const { return mHoveredEngineId; }

private:
    std::string mHoveredName;
    std::string mDescription;
    std::int32_t mHoveredEngineId = -1;
};

} // namespace Velquin::JuceVelquinLib
