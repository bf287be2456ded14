#pragma once
// Small presets of a few GUI-bound parameters, kept as XML files beside the resources: a "Factory" list
// shipped with the product (read-only) and a "User" list the user saves into. The parameters are grouped
// into targets (one per "controlled-block" of the GUI XML); a load applies a file to one target as one
// undo transaction, a save writes a target's values, and the name of the last loaded or saved preset of
// a target goes into that target's name parameter, which the GUI handlers show.
// "User" lies beside "Factory" unless the resources are inside the installed bundle, which is never
// written to: then it lies under the user's data folder, at <path>/User.
// Thread: message. No lock.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velquin {
class Resources;
}

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class IUndoSystem;

class LocalPresetManager : public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Slots
{
public:
    // A widget that shows a manager's presets. The link is cut from both sides: whichever goes first
    // leaves the other without a dangling pointer.
    class GuiHandler
    {
    public:
        GuiHandler() = default;
        GuiHandler(const GuiHandler&) = delete;
        GuiHandler& operator=(const GuiHandler&) = delete;
        virtual ~GuiHandler();
        virtual void OnPresetNameChanged(std::size_t target, const std::string& name) {}
        LocalPresetManager* GetManager() const { return mManager; }

    private:
        friend class LocalPresetManager;
        LocalPresetManager* mManager = nullptr;
    };

    // A bound widget or action with id -1, or a plain parameter with a null view.
    struct TargetItem
    {
        DeclarativeUI::IViewControlled* view = nullptr;
        std::int32_t paramId = -1;
    };
    using Target = std::vector<TargetItem>;

    struct ParamEntry
    {
        std::uint32_t id = 0;
        std::uint8_t shown = 1;
    };

    enum Error : int
    {
        kNoError = 0,
        kBadTarget = 1,
        kIndexOutOfBounds = 2,
        kCannotOpen = 3,
        kCorrupted = 4,
        kCannotRead = 5,
        kAlreadyExisting = 6,
        kCannotCreate = 7,
        kCannotWrite = 8,
        kFactoryNotRemovable = 9,
    };

    static constexpr std::uint32_t kNoNameParam = 0xFFFFFFFFu;

    // Reads the "localpresetmanager" element; the builder owns the result. GUI XML errors throw CException.
    static LocalPresetManager* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ~LocalPresetManager() override;

    bool LoadPreset(std::int64_t index, std::size_t target);
    bool SavePreset(const std::string& name, std::size_t target, bool mustNotExist);
    bool DeletePreset(std::int64_t index);
    std::string GetPresetPathFromIdx(std::int64_t index);
    std::string GetPresetNameFromIdx(std::int64_t index);
    std::string GetErrorText() const;
    void RefreshPresetLists();
    void SetPresetNameParam(std::size_t target, const std::string& name);
    bool InitParamIdsFromTarget(std::size_t target);
    // The file's "rootnode", or null (code 3). A parse error throws the XML reader's CException.
    XmlNode* OpenPreset(const std::string& path, XmlDocument& document, std::string& buffer);
    bool IsPresetValid(const XmlNode* root, std::int32_t& count);
    bool IsFactory(const XmlNode* root);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    const std::vector<std::string>& GetFactoryPresets() const { return mFactoryPresets; }
    const std::vector<std::string>& GetUserPresets() const { return mUserPresets; }
    const std::vector<std::uint32_t>& GetNameParams() const { return mNameParams; }
    const std::vector<Target>& GetTargets() const { return mTargets; }
    const std::vector<ParamEntry>& GetParamList() const { return mParamList; }
    const std::string& GetPresetFolder() const { return mPresetFolder; }
    const std::string& GetUserFolder() const { return mUserFolder; }
    int GetError() const { return mError; }
    std::uint64_t GetCurrentTarget() const { return mCurrentTarget; }
    std::uint64_t GetCurrentPreset() const { return mCurrentPreset; }
    // The name the target's name parameter holds (up to its first zero byte); empty without one.
    std::string GetPresetNameParam(std::size_t target);
    // The undo system a load records into; null for none.
    void SetUndoSystem(IUndoSystem* undo) { mUndo = undo; }

    // The folder the factory presets of a product lie in, and the user's, for a resources folder.
    static std::string PresetFolderFor(const std::string& resourcesFolder, const std::string& path);
    static std::string UserFolderFor(const Resources& resources, const std::string& resourcesFolder,
                                     const std::string& path);

private:
    LocalPresetManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::int32_t>& ids);
    // OpenPreset with its parse error logged and answered as code 3, so none leaves a load or a delete.
    XmlNode* OpenPresetCaught(const std::string& path, XmlDocument& document, std::string& buffer);
    void SetPresetFolder(const std::string& resourcesFolder, const std::string& path);
    void Unlink(GuiHandler* handler);
    void LoadByStep(std::int64_t step);

    std::vector<Target> mTargets;
    std::vector<std::uint32_t> mNameParams;
    std::string mExtension;
    std::string mPresetFolder;
    std::string mUserFolder; // empty when it cannot be known: nothing can be saved
    std::string mHistoryDescription;
    bool mShowSubfolders = false;
    bool mSaveOnlyShownTargets = false;
    bool mSaveAllTargets = false;
    bool mReverseUndo = false;
    std::vector<ParamEntry> mParamList;
    std::int32_t mPrioritaryParam = -1;
    std::vector<std::string> mFactoryPresets;
    std::vector<std::string> mUserPresets;
    int mError = kNoError;
    std::vector<GuiHandler*> mHandlers;
    std::uint64_t mCurrentTarget = 0;
    std::uint64_t mCurrentPreset = 0;
    IUndoSystem* mUndo = nullptr;
};

} // namespace Velquin::JuceVelquinLib
