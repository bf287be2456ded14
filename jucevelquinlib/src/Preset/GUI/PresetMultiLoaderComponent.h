#pragma once
// "presetmultiloader": edits the parts of the current slot of a multi preset. Each part is a "voice", a row
// of children named with the voice's number (a preset loader, previous/next, save, reset, a "Single"
// toggle and a group display). Voices carrying the same preset form a group: a pick in one voice loads
// into every voice of its group. The widget tells the GUI which group is current and what it carries.
// It keeps only a copy of each voice's preset id; the presets live in the preset manager's current preset.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetSavePopup.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class MessagePopup;
class PresetLoaderComponent;

namespace DeclarativeUI {
class XmlBuildContext;
}

struct PresetMultiLoaderAttributes
{
    std::int32_t mNbChild = 0;
    std::string mSingleType = "single";
    std::string mResetPresetName;
};

struct MultiLoaderVoice
{
    std::int32_t mIndex = -1;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    Button* mSaveButton = nullptr;
    Button* mResetButton = nullptr;
    Button* mSingleButton = nullptr; // its toggle state: the voice is enabled
    PresetLoaderComponent* mLoader = nullptr;
    PresetDataId mPresetId;
    DeclarativeUI::SmartComponent* mGroupComponent = nullptr;
    std::int32_t mGroupId = -1;
    bool mNameSuffixed = false;
};

class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener,
                                   public PresetMultiLoaderAttributes
{
public:
    // "nb-child" (required), "single-type", "reset-preset-name"; throws CException for a missing or too
    // big "nb-child".
    static PresetMultiLoaderAttributes GetMultiLoaderAttributes(XmlNode* node, const std::string& name,
                                                                DeclarativeUI::XmlBuildContext& context);
    static PresetMultiLoaderComponent* Create(XmlNode* node, const std::string& name,
                                              DeclarativeUI::XmlBuildContext& context, IPresetManager* presetManager);

    PresetMultiLoaderComponent(const std::string& name, const PresetMultiLoaderAttributes& attributes,
                               IPresetManager* presetManager, std::int32_t slot);
    ~PresetMultiLoaderComponent() override;

    // Finds the voices' children; throws CException without a voice's loader.
    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error without the save popup, or without the message popup when a voice can reset.
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;

    // --- IPresetManager::IListener
    void PresetManagerChanged() override;
    void CurrentPresetChanged() override;
    void PresetModifiedChanged(const PresetDataId& displayedId, std::int32_t slot, std::int32_t part) override;
    // --- SavePopupListener: the save of mSavingVoice.
    void PopupSaveOk(const PresetDataId& identity) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // One entry per voice; entry g holds the first voice of group g (free entries: group -1).
    std::vector<MultiLoaderVoice> GetGroups() const;
    void LoadPresetIntoGroup(const std::string& loaderName);
    // Out-of-range voices and groups are ignored; only a real change is an undo step.
    void AssignVoiceToGroup(std::int32_t voice, std::int32_t group);
    // The assignment menu of a voice, as shown from its group display.
    juce::PopupMenu BuildAssignMenu(std::int32_t voice) const;
    // 0: keep the current group if enabled, else the next enabled one; -1: the previous enabled one.
    void SelectGroup(std::int32_t direction);
    void SelectNextGroup();
    void StepPreset(std::int32_t voice, bool next);
    void AskReset(std::int32_t voice);
    void ResetVoice(std::int32_t voice);
    void RenameSingle(const std::string& name, std::int32_t voice);
    void OpenSave(std::int32_t voice);

    const std::vector<MultiLoaderVoice>& GetVoices() const { return mVoices; }
    std::int32_t GetCurrentGroup() const { return mCurrentGroup; }
    std::int32_t GetSlot() const { return mSlot; }

private:
    PresetDataId SlotPresetId() const;
    std::vector<PresetDataId> SlotParts() const;
    void RebuildGroups();
    void SendSingleState();
    void StorePartsIntoPreset();
    void OnPresetModified(std::int32_t voice);
    void UpdateVoiceMarker(std::int32_t voice);
    void ShowGroup(MultiLoaderVoice& voice) const;
    void ShowPreset(MultiLoaderVoice& voice, const PresetDataId& id) const;
    // The entry holding the current group, or -1.
    std::int32_t CurrentEntry(const std::vector<MultiLoaderVoice>& groups) const;
    // The next (or previous) enabled entry of another group, the current entry when none; -1 when the
    // current group has no entry and no entry is enabled.
    std::int32_t FindEnabledGroup(bool forward) const;
    void MoveToGroup(std::int32_t entry);
    bool IsValidVoice(std::int32_t voice) const
    {
        return voice >= 0 && voice < static_cast<std::int32_t>(mVoices.size());
    }
    IUndoSystem* Undo() const;

    IPresetManager* mPresetManager;
    PresetSavePopup* mSavePopup = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    std::int32_t mSavingVoice = -1;
    std::int32_t mSlot;
    std::vector<MultiLoaderVoice> mVoices;
    std::int32_t mCurrentGroup = -1;
    boost::signals2::signal<void(int, int)> mChildrenStateChanged;
    boost::signals2::signal<void(const std::string&)> mCurrentGroupPresetName;
    boost::signals2::signal<void(const std::string&)> mCurrentGroupId;
    boost::signals2::signal<void(int)> mSingleWasReset;
};

} // namespace Velquin::JuceVelquinLib
