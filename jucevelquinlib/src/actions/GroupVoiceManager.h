#pragma once
// Assigns a fixed number of voices to groups. Each voice has a combobox holding its group and an edit
// button; one bound parameter holds the group being edited, and the edit buttons of that group's voices
// are on. A click on a voice's combobox (its own list off) offers the groups in use and "Create New group", which first
// copies the edited group's settings onto the new one. The menu answers later, for the voice it opened on,
// and not at all once the manager or the combobox went.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;
class Combobox;
class IPresetManager;

class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled
{
public:
    // Throws CException without "nb-voices", for a missing or wrong child component, for too many voices.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         IPresetManager* presets,
                                                                         DeclarativeUI::XmlBuildContext& context);

    GroupVoiceManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      std::int32_t paramId, IPresetManager* presets, std::int32_t voiceCount);
    ~GroupVoiceManager() override;

    // Throws CException past the voice count (the entry is added first).
    void AddChild(Combobox* combobox, Button* button);
    // The group the voice's combobox shows; 0 (logged) for a bad voice or group.
    std::int32_t GetVoiceGroupIdx(std::int32_t voice);
    void Refresh();
    void SetGroupPrefix(const std::string& prefix) { mGroupPrefix = prefix; }
    std::int32_t GetCurrentEditedGroup() const { return mCurrentEditedGroup; }

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    // Starts on the group the parameter holds.
    void InitAfterAllGUILoaded() override;

private:
    struct VoiceWidgets
    {
        std::int32_t voice = 0;
        juce::Component::SafePointer<Button> edit;
        juce::Component::SafePointer<Combobox> group;
    };

    // The slot "EditGroup1": the first voice's group.
    void EditFirstVoiceGroup();
    void ShowVoiceMenu(std::int32_t voice, Combobox& combobox);
    void Assign(std::int32_t voice, Combobox* combobox, std::int32_t group, bool created, std::int32_t edited);

    IPresetManager* mPresets;
    std::int32_t mVoiceCount;
    std::vector<VoiceWidgets> mChildren;
    std::int32_t mCurrentEditedGroup = -1;
    std::string mGroupPrefix = "G";
    boost::signals2::signal<void(int)> mEditedGroupChanged;
    ActionListening mListening{*this};
    std::shared_ptr<GroupVoiceManager*> mAlive;
};

} // namespace Velquin::JuceVelquinLib
