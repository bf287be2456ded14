#pragma once
// "preset-viewer": the browser's info panel. It shows the identity of the current preset, or of the rows
// selected in the result list, and edits it in place: name, type, bank, sound designer, comment,
// favourite, characteristics and tags. What the user confirms goes through the browser controller, which
// rewrites the files and rows; the viewer writes no file itself. Its children come from the GUI XML and
// are found by name. A deletion question acts on the presets it named when it was asked.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetInfoModel.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class MessagePopup;
class PresetBrowserController;
class TextBox;

namespace DeclarativeUI {
class XmlBuildContext;
}

namespace BrowserViews {

class BrowserCombobox;
class SmartFilledComponent;

class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener
{
public:
    static constexpr char kNameCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr char kCommentExtraCharacters[] = ",;:!?=<>#/\\\"";
    static constexpr char kMultipleSelection[] = "Multiple Selection";

    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    PresetInfoViewer(const std::string& name, IPresetManager* presetManager);
    ~PresetInfoViewer() override;

    // "preset-viewer": reads "editable-characteristics" (on when absent).
    static PresetInfoViewer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                    IPresetManager* presetManager);

    // Binds the children; a missing mandatory one throws std::runtime_error naming it.
    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error without the "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void InitAsynchronouslyAtTheEnd() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool validated) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    // --- IPresetManager::IListener
    void PresetManagerChanged() override {}
    // Shown, it shows the new current preset.
    void CurrentPresetChanged() override;
    void PresetModifiedChanged(const PresetDataId& displayedId, std::int32_t slot, std::int32_t part) override;

    void Refresh();
    bool ShowInfo(const PresetEditInfo& info);
    void UpdateEditState();
    // True when the edit was written; a refused one shows why and the shown values again.
    bool ApplyEdit();
    void AskDeletePresets();
    bool CanEdit();
    bool IsMultipleSelection();

    bool IsInEditMode() const { return mEditMode; }
    bool GetEditableCharacteristics() const { return mEditableCharacteristics; }
    void SetEditableCharacteristics(bool editable) { mEditableCharacteristics = editable; }
    PresetInfoModel& GetModel() { return Model(); }
    JuceVelquinLib::TextBox* GetNameBox() const { return mNameBox; }
    JuceVelquinLib::TextBox* GetDesignerBox() const { return mDesignerBox; }
    JuceVelquinLib::TextBox* GetCommentBox() const { return mCommentBox; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    Button* GetFavoriteButton() const { return mFavoriteButton; }
    Button* GetEditButton() const { return mEditButton; }
    Button* GetDeleteButton() const { return mDeleteButton; }
    SmartFilledComponent* GetCharacteristicsView() const { return mCharacteristicsView; }
    SmartFilledComponent* GetCharacteristicsSet() const { return mCharacteristicsSet; }

private:
    // What a deletion question named: the presets' keys, or the playlist entry's preset alone.
    struct Deletion
    {
        std::vector<std::string> keys;
        std::string playlistPath; // set: only this playlist entry's preset leaves the playlists
    };
    PresetBrowserController& Controller() const;
    PresetInfoModel& Model();
    void SetEditMode(bool editable);
    void UpdateButtons();
    bool DeletePresets(const Deletion& deletion);
    void ShowMessage(const std::string& title, const std::string& text);
    bool Refuse(const std::string& title, const std::string& text);
    void ReturnFocusToResultList();
    void RefreshCharacteristicsView(bool editable);
    void RefreshCharacteristicsSet();
    void RefreshTagsView(bool editable);
    void RefreshTagsSet();
    void RefreshNamesView(SmartFilledComponent* view, bool editable, bool tags);
    void RefreshNamesSet(SmartFilledComponent* set, SmartFilledComponent* view, const std::vector<std::string>& all,
                         bool withAddItem);
    JuceVelquinLib::TextBox* BindTextBox(const std::string& name, int maxLength, bool comment);
    BrowserCombobox* BindCombobox(const std::string& name, int maxLength);
    void RegisterSignalsAndSlots();
    void AddOrRemoveView(SmartFilledComponent* view, SmartFilledComponent* set, const std::string& name, int state,
                         bool clearPending);
    void AddOrRemoveSet(SmartFilledComponent* set, SmartFilledComponent* view, const std::string& name, int state);
    std::int32_t ShownCategory();
    bool IsPlaylistCopy() const;
    bool IsConvertedToMulti() const;
    // Runs an event's work; what it throws is logged and the event ignored.
    void Guarded(const char* what, const std::function<void()>& work);

    IPresetManager* mPresetManager;
    Button* mFavoriteButton = nullptr;
    Button* mEditButton = nullptr;
    Button* mDeleteButton = nullptr;
    SmartFilledComponent* mCharacteristicsView = nullptr;
    SmartFilledComponent* mCharacteristicsSet = nullptr;
    SmartFilledComponent* mTagsView = nullptr;
    SmartFilledComponent* mTagsSet = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    // Made on the first need, once the catalogue is open.
    std::optional<PresetInfoModel> mModel;
    bool mEditMode = false;
    bool mEditableCharacteristics = true;
    DeclarativeUI::SmartComponent* mPlaylistTitle = nullptr;
    JuceVelquinLib::TextBox* mNameBox = nullptr;
    JuceVelquinLib::TextBox* mDesignerBox = nullptr;
    JuceVelquinLib::TextBox* mCommentBox = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    BrowserCombobox* mPackSelector = nullptr;

    boost::signals2::signal<void()> mSaveAs;
    boost::signals2::signal<void()> mSave;
    boost::signals2::signal<void()> mDisableEdit;
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
