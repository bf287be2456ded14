#pragma once
// Turns one GUI XML file into the component tree of one editor view: look and feel, constants,
// resolutions, predefined styles, shared components and components, always read in that order. Keeps
// the build context for the life of the view. Derived builders supply the parameter controllers.
// A build error ends the build; BuildUI reports it through its result and GetLastError, never by throwing.
// Thread: message. No lock of its own.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipServices.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velquin::JuceVelquinLib {
class IMidiAssignmentManager;
class IPresetManager;
} // namespace Velquin::JuceVelquinLib

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IParameterController;
class ISmartComponentListener;
class Signals;
class Slots;
class SmartComponent;

// The hash on which the component and action factories dispatch: 5381, then hash * 33 + each byte taken
// as a signed char, modulo 2^64.
constexpr std::uint64_t TagHash(std::string_view tag)
{
    std::uint64_t hash = 5381u;
    for (const char c : tag)
        hash = hash * 33u + static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
    return hash;
}

// The component tags of the factory table (the slider tags are matched by name instead).
const std::vector<std::string_view>& GetComponentFactoryTags();
// The slider names that the slider hook matches.
const std::vector<std::string_view>& GetSliderFactoryTags();
// The action tags of the action factory.
const std::vector<std::string_view>& GetActionFactoryTags();
// The services of the "sharedcomponents" section that a UI library can make.
const std::vector<std::string_view>& GetSharedComponentTags();

class UIBuilder : public IParameterControllerGenerator
{
public:
    // Debug option bits.
    static constexpr std::uint32_t kDebugComponents = 1u << 0;
    static constexpr std::uint32_t kDebugStrictParameters = 1u << 1;
    static constexpr std::uint32_t kDebugRecordUsedNames = 1u << 2;
    // Tabbed groups check their parameter's item count against their tabs once their items are added.
    static constexpr std::uint32_t kCheckTabbedGroupParams = 1u << 3;

    // Throws CException when the MIDI assignment manager's controller table does not have the host's size.
    UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiAssignmentManager, SmartComponent* root,
              std::uint32_t slotIndex);
    ~UIBuilder() override;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    virtual IPresetManager* GetPresetManager() const { return mPresetManager; }

    // True when every section reported success; otherwise GetLastError says why.
    virtual bool BuildUI(const std::string& path, const std::string& productName, bool addResourceFolders);

    // Product hooks.
    virtual bool CreateProductSharedComponent(XmlNode* element);
    virtual SmartComponent* CreateFallbackComponent(XmlNode* node, const std::string& name);
    // Parameter name of the GUI XML -> parameter id. This version reads the name as a decimal number
    // (std::stoi, whose errors pass out).
    virtual std::int32_t FindParameterForComponent(const std::string& text, const std::string& parameterName,
                                                   bool& internal);
    virtual bool CreateSliderComponent(SmartComponent*& result, XmlNode* node, const std::string& tag,
                                       const std::string& name);

    // The component tree.
    virtual bool BuildChildren(XmlNode* element, SmartComponent* parent, int depth);
    virtual void BuildComponentNode(XmlNode* element, SmartComponent* parent, int depth);
    virtual void BuildXMLFileComponentNode(SmartComponent* parent, int depth, XmlNode* element);
    bool BuildComponentsSection(XmlNode* section);
    void AttachComponent(SmartComponent* parent, SmartComponent* component, XmlNode* element);
    // The component that the attribute names; null without attribute when not required.
    SmartComponent* GetComponentFromAttribute(const XmlAttribute* attribute, const std::string& attributeName,
                                              const std::string& description, bool required);
    // A new component for the tag, or null for a tag nobody knows. Ownership passes to the caller.
    SmartComponent* CreateComponent(XmlNode* node, const std::string& tag, const std::string& name,
                                    bool& buildChildren);

    // Constants, resolutions and styles.
    void InitRelativeConstants();
    bool BuildConstantsAndMacrosNode(XmlNode* element, bool builtIns);
    void ReadConstantsFile(XmlNode* element);
    double ConstantValueFromParam(XmlNode* element, const std::string& name);
    std::string ConstantTextFromParam(XmlNode* element, const std::string& name);
    bool BuildResolutionsNode(XmlNode* section);
    bool BuildPredefinedStylesNode(XmlNode* section);
    void AddPredefinedStyle(XmlNode* style);
    void AddPredefinedStyleArray(XmlNode* array);
    void ReadPredefinedStylesFile(XmlNode* element);
    void RemovePredefinedStyle(XmlNode* style);
    bool BuildSharedComponentsNode(XmlNode* section);
    // Actions and connections. Actions whose class is not available are built without effect.
    bool BuildActionsNode(XmlNode* section);
    ISmartComponentListener* CreateAction(XmlNode* node, const std::string& tag, const std::string& name);
    virtual ISmartComponentListener* CreateProductAction(XmlNode* node, const std::string& name);
    // Checks a converter's "constant" and the ends it names; the converter itself has no effect yet.
    ISmartComponentListener* CreateDiscreteConverter(XmlNode* node, const std::string& tag, const std::string& name,
                                                     bool parameterConverter);
    // Registers the root view under "View Component" (a view that replaces its root calls it again).
    void SetViewComponent(SmartComponent* root);
    // The listener joins every registered component, replacing the previous global listener; null removes it.
    void SetGlobalListener(ISmartComponentListener* listener);
    ISmartComponentListener* GetGlobalListener() const { return mGlobalListener; }
    // The editor's about box and preset search bar; their absence is logged.
    void OpenAboutBox();
    void FocusSearchBar();
    // The tutorials of the tutorial action, in order.
    std::vector<std::string> GetTutorialNames() const;
    // Plays every tutorial once; false (with the last error) at the first that fails.
    bool CheckTutorialsAreValid();
    bool BuildConnect(XmlNode* element);
    // One "controller" child of a tabbed group: the components its "control", "component" and
    // "component_off" name (null when absent) go to `add`. A name that names no component throws.
    using TabbedGroupItemAdder =
        std::function<void(SmartComponent* control, SmartComponent* page, SmartComponent* off)>;
    void AddTabbedGroupItem(XmlNode* controller, const std::string& groupName, const TabbedGroupItemAdder& add);
    bool BuildMultiConnect(XmlNode* element);

    // Designer's debug tool: rewrites the position attributes of the component's element in the GUI XML
    // file that declares it (this file or one it includes). True when an element was found and written;
    // a file that is not writable is logged and left alone. Parse errors and a file that includes itself
    // throw CException.
    bool SaveComponentBoundsInFile(const SmartComponent* component, const std::string& path);
    // The first element under `element` (an element before its children) whose own "title" is the name.
    static XmlNode* FindNodeByTitle(XmlNode* element, const SmartComponent* component);
    void CollectXmlFileComponentFiles(XmlNode* element, std::vector<std::string>& paths);

    // Resolutions. A name (or path) that is no percentage such as "90%" is logged and changes nothing.
    virtual void SetResolution(const ResolutionEntry& resolution);
    virtual void UpdateRootCompSize();
    virtual void UpdateImageSizeForResolution();
    // Apply the next larger / smaller resolution of the list; false when there is none.
    bool HasLargerResolution();
    bool HasSmallerResolution();
    void FitResolutionToScreen(int screenWidth, int screenHeight, float scale);
    std::vector<ResolutionEntry> GetResolutions() const { return mContext.mResolutions; }

    XmlBuildContext& GetContext() { return mContext; }
    const std::string& GetLastError() const { return mLastError; }
    void SetLastError(const std::string& text) { mLastError = text; }
    const std::string& GetGuiFilePath() const { return mGuiFilePath; }
    const std::string& GetProductName() const { return mProductName; }
    std::uint32_t GetDebugOptions() const { return mDebugOptions; }
    // The debug switches: the builder's options, the context's flags and every registered component's
    // debug flags (components made later get them only through a later call).
    void SetGuiDebugFlags(std::uint32_t flags);
    SmartComponent* GetRootComponent() const { return mRootComponent; }
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mMidiAssignmentManager; }
    // The MIDI learn dialog of "dialog_midi_assign" (a ParamMidiAssignDialog), a hidden child of the root;
    // null when the GUI asks none or no UI library registered one.
    SmartComponent* GetMidiAssignDialog() const { return mMidiAssignDialog.get(); }
    // The view's tooltip arrangement ("text_tooltip" or "messagemanager"); null without one.
    ITooltipArrangement* GetTooltipArrangement() const { return mTooltipArrangement.get(); }
    const std::map<std::string, std::int32_t>& GetComponentBuildTimes() const { return mComponentBuildTimes; }
    std::int64_t GetConstantsBuildTime() const { return mConstantsBuildTime; }

private:
    // A document and the text its names and values point into.
    struct IncludedDocument
    {
        std::string text;
        XmlDocument document;
    };
    // Keeps a file on the stack of files being read for the guard's life.
    class FileReadGuard
    {
    public:
        FileReadGuard(UIBuilder& builder, const std::string& path) : mBuilder(builder) { mBuilder.EnterFile(path); }
        ~FileReadGuard() { mBuilder.LeaveFile(); }
        FileReadGuard(const FileReadGuard&) = delete;
        FileReadGuard& operator=(const FileReadGuard&) = delete;

    private:
        UIBuilder& mBuilder;
    };

    // Throws CException when `path` is already being read, naming the chain of files.
    void EnterFile(const std::string& path);
    void LeaveFile();
    IncludedDocument& NewIncludedDocument();
    // Reads an included GUI XML file into the holder; its "rootnode" is required.
    static XmlNode* ReadIncludedRoot(const std::string& path, IncludedDocument& file);
    std::unique_ptr<IParameterController> MakeParamController(XmlNode* element, const std::string& name,
                                                              std::int32_t& paramId);
    IParameterController* GetGuiSizeController();
    void CheckConstantName(const std::string& name, const std::string& kind) const;
    void RunFinalHooks();
    void LogTimings() const;
    void WriteUsedNames() const;
    // Tags whose class is not available are logged once each ("component" or "action").
    void LogUnavailableOnce(const std::string& kind, const std::string& tag);
    void CreateMidiAssignDialog();
    void CreateTooltipArrangement(XmlNode* element, const std::string& tag);
    void ResetTooltipArrangement();
    // Gives the message area the parent that its "parent" names, then lets it settle there.
    void AttachMessageArea();
    SmartComponent* CreatePlaceholder(const std::string& tag, const std::string& name);
    ISmartComponentListener* CreateInertAction(const std::string& tag);
    Signals* FindSignalSource(const std::string& name) const;
    Slots* FindSlotDestination(const std::string& name) const;

    std::uint32_t mDebugOptions = 0;
    std::string mGuiFilePath;
    std::string mProductName;
    std::string mLastError;
    SmartComponent* mRootComponent;
    XmlBuildContext mContext;
    std::map<std::string, std::int32_t> mComponentBuildTimes;
    std::map<std::string, std::int32_t> mActionBuildTimes;
    std::vector<std::unique_ptr<ISmartComponentListener>> mOwnedActions;
    std::int64_t mConstantsBuildTime = 0;
    std::unique_ptr<IParameterController> mGuiSizeController;
    ISmartComponentListener* mGlobalListener = nullptr; // not owned
    std::vector<std::unique_ptr<IncludedDocument>> mIncludedDocuments;
    // Names of the styles registered while an included component file's styles section is read; null
    // outside one.
    std::vector<std::string>* mStyleRecorder = nullptr;
    // The GUI XML files being read, outermost first, as canonical paths.
    std::vector<std::string> mFilesBeingRead;
    std::vector<std::string> mLoggedPlaceholderTags;
    bool mResolutionBusy = false;
    IPresetManager* mPresetManager;
    IMidiAssignmentManager* mMidiAssignmentManager;
    std::string mTooltipArrangementTag;
    // The component the message area joins once all components exist; empty: the root, at once.
    std::string mMessageManagerParent;
    // Its managers leave the widgets they watch when it goes.
    std::unique_ptr<ITooltipArrangement> mTooltipArrangement;
    // Last: it goes first, while the parameter binding it uses still exists.
    std::unique_ptr<SmartComponent> mMidiAssignDialog;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
