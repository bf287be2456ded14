#pragma once
// The sound design tips' menu button ("highlightmenu"): "Show Tips", "(Advanced) Edit Tips" and "Remove All"
// (after a confirmation on the shared "MessagePopup", sent as "RemoveAll" to the containers). It watches the
// tips button that its "button" attribute names: while the pointer is over it, "highlight-hover" is 1.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/HighlightContainer.h"

#include <boost/signals2.hpp>

#include <string>

namespace Velquin::JuceVelquinLib {

class MessagePopup;

class HighlightMenu : public Button,
                      public DeclarativeUI::IViewControlledWithParamList,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    // The containers' first three roles, in their order.
    using Role = HighlightContainer::Role;
    enum Item : int
    {
        kShowTips = 1,
        kEditTips = 2,
        kRemoveAll = 3,
    };
    static constexpr char kRemoveTitle[] = "Remove Tips";
    static constexpr char kRemoveMessage[] = "Are you sure you want to remove all Sound Design Tips from this preset ?";

    // Throws CException without "button" or with a role that has no parameter.
    static HighlightMenu* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    HighlightMenu(const std::string& name, bool toggle, DeclarativeUI::IParameterControllerGenerator* generator,
                  DeclarativeUI::ParamListSpec&& spec, const std::string& watchedName);
    ~HighlightMenu() override;

    void mouseDown(const juce::MouseEvent& event) override;
    // Finds the tips button and the message popup (std::runtime_error without "MessagePopup").
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void UpdateViewFromModel(std::int32_t) override {}

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    // The menu as it would show now, and what a choice does (reads the switches when it arrives).
    juce::PopupMenu MakeMenu();
    void HandleChoice(int item);
    void ShowMenu();

    juce::Component* GetWatched() const { return mWatched; }

private:
    bool IsOn(Role role);
    void SetHover(float value);

    std::string mWatchedName;
    DeclarativeUI::SmartComponent* mWatched = nullptr;
    boost::signals2::signal<void()> mRemoveAll;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
};

} // namespace Velquin::JuceVelquinLib
