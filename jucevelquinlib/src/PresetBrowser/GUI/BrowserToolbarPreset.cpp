/*
 * Runs a preset toolbar: it shows the current preset's name, steps to the next or previous preset,
 * opens the list, type and settings menus, and starts saving, importing and exporting. Clicks,
 * named slots, timers and menu answers come in, and the work is passed to the browser controller
 * or the preset manager, while named signals tell the rest of the interface what changed. A step
 * or menu choice first changes the selection in the controller's model, then a short timer loads
 * it. Setup runs in order: construction, UpdateAfterChildrenLoading for the buttons, then
 * InitAfterAllGUILoaded for the popups. Controller, buttons and popups can each be absent, so they
 * are tested before use.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/SoundDesignerWindow.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>

namespace Velquin::JuceVelquinLib::BrowserViews {

namespace fs = std::filesystem;

using DeclarativeUI::AsyncPopups;
using DeclarativeUI::MenuRequest;
using DeclarativeUI::SmartComponent;

namespace {

// The names of buttons and popups are looked up in the component tree, so they must match the
// names the interface description gives to those components.
constexpr char kTypeButtonName[] = "Toolbar_Preset_Type";
constexpr char kPresetButtonName[] = "Toolbar_Preset_Preset";
constexpr char kSettingsButtonName[] = "Toolbar_Settings_Button";
constexpr char kPreviousButtonName[] = "Toolbar_Preset_Previous";
constexpr char kNextButtonName[] = "Toolbar_Preset_Next";
constexpr char kSavePopupName[] = "PresetSavePopup";
constexpr char kMessagePopupName[] = "MessagePopup";
constexpr char kNoController[] = "The preset Browser Controller hasn't been created yet";
// Holds its own dot, unlike mExtension, which the constructor joins to "*." itself.
constexpr char kPlaylistExtension[] = ".pelplaylist";
// Products that are effects have no playlists to export.
constexpr std::int32_t kEffectProducts[] = {20, 24, 29, 30, 31, 32, 33, 39, 40, 41, 42,
                                            43, 44, 45, 46, 47, 49, 54, 55, 56};
// The glyphs of the menu icons, in the icon font.
constexpr juce::juce_wchar kIconGlyphs[12] = {0xEA1C, 0xEA1C, 0xEA1A, 0xEA1B, 0xEA1B, 0xEA12,
                                              0xE90E, 0xE914, 0xE90F, 0xE982, 0xEA12, 0xE9F5};

// The launcher is a function-local static, so one launcher serves every toolbar in the process and
// is created at first use. The reference returned lets SetUrlLauncher replace it.
BrowserToolbarPreset::UrlLauncher& Launcher()
{
    static BrowserToolbarPreset::UrlLauncher launcher = [](const std::string& url) {
        juce::URL(juce::String::fromUTF8(url.c_str())).launchInDefaultBrowser();
    };
    return launcher;
}

// Callbacks of JUCE (slots, timers, menu answers): nothing thrown may leave them.
void Safely(const char* what, const std::function<void()>& call)
{
    // An exception derived from std::exception ends here as one log line, with "what" telling
    // which kind of callback failed. The step that threw is abandoned, and the toolbar goes on
    // with the next event.
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Preset toolbar ", what, " failed: ", e.what());
    }
}

// Decides whether BuildSettingsMenu offers "Export Playlists"; product 1 is excluded there by a
// separate test.
bool IsEffectProduct(std::int32_t index)
{
    return std::find(std::begin(kEffectProducts), std::end(kEffectProducts), index) != std::end(kEffectProducts);
}

} // namespace

// Affects all toolbars at once. An empty function switches page opening off, because OpenWebPage
// tests the launcher before calling it.
void BrowserToolbarPreset::SetUrlLauncher(UrlLauncher launcher)
{
    Launcher() = std::move(launcher);
}

// The extension comes without a dot: "abc" gives the file filter "*.abc", and an empty one gives
// "*", which accepts every file. The preset manager is borrowed and may be null here; the toolbar
// registers with it as a listener and the destructor takes that back.
BrowserToolbarPreset::BrowserToolbarPreset(const std::string& name, IPresetManager* presetManager,
                                           std::string extension, bool keepWindowNormal, std::int32_t slot)
    : SmartComponent(name)
    , ISmartComponentListener(name + "_Listener")
    , mPresetManager(presetManager)
    , mSlot(slot)
    , mLastFolder(AsyncPopups::DefaultChooserFolder())
    , mExtension(std::move(extension))
    , mPresetFilter(mExtension.empty() ? "*" : "*." + mExtension)
    , mPlaylistFilter(std::string("*") + kPlaylistExtension)
    , mPresetMenu(presetManager, PresetPopupMenu::kAll, true)
    , mKeepWindowNormal(keepWindowNormal)
{
    // One index serves both arrays, so mIcons may not have more entries than kIconGlyphs. Icon()
    // uses the same index later.
    for (std::size_t i = 0; i < mIcons.size(); ++i)
        mIcons[i] = juce::String::charToString(kIconGlyphs[i]);
    // Signals and slots are registered before the toolbar starts listening to the manager, so a
    // notification finds them all in place.
    RegisterSignalsAndSlots();
    if (mPresetManager)
        mPresetManager->AddListener(this);
}

BrowserToolbarPreset::~BrowserToolbarPreset()
{
    // A load still waiting for its delay is dropped, not carried out, when the toolbar goes.
    if (isTimerRunning(kReloadTimer))
        stopTimer(kReloadTimer);
    // Buttons destroyed earlier were set to null by onSmartComponentDestroyed, so the pointers
    // left here still lead to living buttons.
    for (Button* button : {mTypeButton, mPresetButton, mSettingsButton, mNextButton, mPreviousButton})
        if (button)
            button->RemoveListener(this);
    if (mPresetManager)
        mPresetManager->RemoveListener(this);
    // Loads started later (program changes, hardware buttons) must not report to a toolbar that went.
    Attach(false);
}

// The toolbar owns the window through mSoundDesignWindow. It goes when its close function runs,
// when the toolbar loses its native window, when another one replaces it, or with the toolbar.
void BrowserToolbarPreset::OpenSoundDesignWindow(IPresetManager& presetManager)
{
    // The window is given the full size of the first display in the list, which need not be the
    // one the toolbar is on.
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    // X reports no display only on a broken session: a common screen's size then.
    const juce::Rectangle<int> area = displays.displays.isEmpty() ? juce::Rectangle<int>(1920, 1080)
                                                                  : displays.displays.getReference(0).totalArea;
    auto window = std::make_unique<SoundDesignManager::SoundDesignerWindow>(presetManager, area.getWidth(),
                                                                           area.getHeight());
    // The close function captures the toolbar, so the window must not outlive it; being held by a
    // member of the toolbar ensures that.
    window->SetCloseFunction([this] { mSoundDesignWindow.reset(); });
    // Assigning destroys a window that is already open, so there is at most one for each toolbar.
    mSoundDesignWindow = std::move(window);
    // The watcher is made once and kept for later windows, since it watches the toolbar and not
    // the window.
    if (!mEditorWindowWatcher)
        mEditorWindowWatcher = std::make_unique<EditorWindowWatcher>(*this);
    if (mKeepWindowNormal)
    {
        // A standalone application: a window of its own, not kept above.
        mSoundDesignWindow->addToDesktop();
        mSoundDesignWindow->setVisible(true);
        return;
    }
    DeclarativeUI::AsyncPopups::ShowWindow(*this, *mSoundDesignWindow, this, false, nullptr);
}

// Watches the toolbar itself, so the callback below runs when the toolbar's own native window
// changes.
BrowserToolbarPreset::EditorWindowWatcher::EditorWindowWatcher(BrowserToolbarPreset& toolbar)
    : juce::ComponentMovementWatcher(&toolbar), mToolbar(toolbar)
{
}

// A toolbar without a peer is no longer on any native window, as when the plugin editor is closed.
// The sound design window is a window of its own and would otherwise stay open.
void BrowserToolbarPreset::EditorWindowWatcher::componentPeerChanged()
{
    // Only the window goes here: the watcher is still running this call.
    if (mToolbar.getPeer() == nullptr)
        mToolbar.mSoundDesignWindow.reset();
}

// Makes the signals and slots available under string names, by which other components connect to
// them. Renaming one breaks its connections at run time and not at compile time;
// UpdateAfterChildrenLoading relies on "GetNext" and "GetPrevious" in this way.
void BrowserToolbarPreset::RegisterSignalsAndSlots()
{
    RegisterSignal("LoadAnyPreset", &mLoadAnyPreset);
    RegisterSignal("LoadPresetFromPlaylist", &mLoadPresetFromPlaylist);
    RegisterSignal("LoadPreset", &mLoadPreset);
    RegisterSignal("LoadPresetMulti", &mLoadPresetMulti);
    RegisterSignal("ChangeCurrentPresetName", &mChangeCurrentPresetName);
    RegisterSignal("ChangeCurrentPresetMultiName", &mChangeCurrentPresetMultiName);
    RegisterSignal("StartLoadPreset", &mStartLoadPreset);
    RegisterSignal("StartLoadPresetMulti", &mStartLoadPresetMulti);
    RegisterSignal("StopLoadPreset", &mStopLoadPreset);
    RegisterSignal("StopLoadPresetMulti", &mStopLoadPresetMulti);
    RegisterSignal("PresetLoadedAllDone", &mPresetLoadedAllDone);
    RegisterSignal("OpenAudioSettings", &mOpenAudioSettings);
    RegisterSignal("OpenAbout", &mOpenAbout);
    RegisterSignal("Save", &mSave);
    RegisterSignal("SaveDone", &mSaveDone);
    RegisterSignal("ImportSuccessful", &mImportSuccessful);
    RegisterSignal("CustomItemClicked", &mCustomItemClicked);
    RegisterSignal("ZoomIn", &mZoomIn);
    RegisterSignal("ZoomOut", &mZoomOut);

    // Wraps a slot without arguments in Safely, so the lambdas below may throw. Slots that take
    // arguments do this for themselves.
    auto none = [this](const char* name, std::function<void()> f) {
        RegisterSlot<void()>(name, [f = std::move(f)] { Safely("slot", f); });
    };
    // Any value above 0 enables the entry; 0 and negative values hide it the next time the
    // settings menu is built.
    RegisterSlot<void(int)>("SetAudioSettingsEnabled", [this](int v) { mAudioSettingsEnabled = v > 0; });
    RegisterSlot<void(double)>("GetNext", [this](double x) {
        Safely("slot", [&] { StepPreset(true, static_cast<float>(x)); });
    });
    RegisterSlot<void(double)>("GetPrevious", [this](double x) {
        Safely("slot", [&] { StepPreset(false, static_cast<float>(x)); });
    });
    none("ResultListChanged", [this] { UpdateTypeCaption(); });
    // Slot 0 means "this toolbar's own slot" when the toolbar belongs to another one. On a toolbar
    // with mSlot 2, a request for slot 0 loads into slot 2, while a request for slot 3 still goes
    // to slot 3.
    RegisterSlot<void(const std::string&, int)>("NewPresetToLoad", [this](const std::string& path, int slot) {
        Safely("slot", [&] {
            PresetBrowserController* controller = FindController();
            if (!controller)
                return;
            if (slot != 0 || mSlot == 0)
            {
                controller->LoadPresetFile(slot, path, true);
                return;
            }
            // An empty path is dropped in the redirected case; the direct case above passes it on
            // to the controller as it is.
            if (path.empty())
                return;
            VLOG(LogChannel::kPreset, CLog::kNotice, "A load for the toolbar of slot ", mSlot,
                 " is handed to the browser");
            controller->LoadPresetFile(mSlot, path, true);
        });
    });
    // Tutorials: a factory preset by its path below the product's factory folder ("<pack>/<name>"); a path
    // that leads out of that folder is refused.
    RegisterSlot<void(const std::string&, int)>("LoadFactoryPreset", [this](const std::string& path, int) {
        Safely("slot", [&] {
            PresetBrowserController* controller = FindController();
            if (controller == nullptr || controller->GetPresetManager() == nullptr)
                return;
            // Both folder and file are normalised before they are compared, so "." and ".." parts
            // are resolved and the relative path shows whether the file lies below the folder.
            const fs::path folder = fs::u8path(controller->GetPresetManager()->GetPresetsRoot() + "/" +
                                               GetProductDisplayName(GetCurrentProductIndex()) + "/Factory")
                                        .lexically_normal();
            // Joining with an absolute path would replace the folder altogether, which is why
            // is_absolute is tested as well. As an example, "Pack/../../User/x" normalises to a
            // file beside the factory folder; its relative path is "../User/x" and the first part
            // ".." gets it refused.
            const fs::path file = (folder / fs::u8path(path)).lexically_normal();
            // The result is empty when no relative path exists. That has to be tested before
            // *relative.begin(), as an empty path has no first part to read.
            const fs::path relative = file.lexically_relative(folder);
            if (path.empty() || fs::u8path(path).is_absolute() || relative.empty() || *relative.begin() == "..")
            {
                VLOG(LogChannel::kPreset, CLog::kError, "Refused factory preset outside the factory folder: ", path);
                return;
            }
            controller->LoadPresetFile(mSlot, file.u8string(), true);
        });
    });
    RegisterSlot<void(const std::string&)>("ExportPack", [this](const std::string& pack) {
        Safely("slot", [&] { ExportBank(pack); });
    });
    // Takes the settings menu's "Save" (an int) straight, so that the product connects the two.
    RegisterSlot<void(int)>("Save", [this](int) { Safely("slot", [this] { SavePreset(false); }); });
    none("SaveAs", [this] { SavePreset(true); });
    none("ConvertSingleToMulti", [this] { mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(true); });
    none("ConvertSingleToMultiWithoutDuplicatingChild",
         [this] { mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(false); });
    none("ConvertMultiToSingle", [this] { mPresetManager->ConvertCurrentEditedPresetFromMultiToSingle(); });
}

// The caller receives a raw pointer and with it the ownership. The unique_ptr holds the toolbar
// until the attributes are read, so an exception from ReadAttributes does not leak it.
BrowserToolbarPreset* BrowserToolbarPreset::Create(XmlNode* node, const std::string& name,
                                                   DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::XmlBuildContext& context = builder.GetContext();
    const std::string extension =
        DeclarativeUI::UIBuilderUtils::GetStringAttribute("extension", node, nullptr, "", context.mStringConstants);
    // The slot comes from the build context and is fixed here. It decides much of what the toolbar
    // does later: most of the button and popup handling is for slot 0.
    auto toolbar = std::make_unique<BrowserToolbarPreset>(name, builder.GetPresetManager(), extension, false,
                                                          static_cast<std::int32_t>(context.mSlotIndex));
    ReadAttributes(*toolbar, node, builder);
    return toolbar.release();
}

// All three boolean attributes default to true. The predefined style is consulted for
// "enable-save" and "select-after-import"; "show-playlist-io" is read without it.
void BrowserToolbarPreset::ReadAttributes(BrowserToolbarPreset& toolbar, XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::XmlBuildContext& context = builder.GetContext();
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                                       context.mPredefinedStyles,
                                                                       context.mStringConstants);
    // The text is built from pointer and length, so it does not depend on a terminating zero. Only
    // the exact value "1" turns inline deletion on; "true" does not.
    if (const XmlAttribute* inlineDelete = node->first_attribute("inline-delete"))
        toolbar.mInlineDelete = std::string(inlineDelete->value(), inlineDelete->value_size()) == "1";
    toolbar.mShowPlaylistIO =
        DeclarativeUI::UIBuilderUtils::GetBoolAttributeWithMax(
            "show-playlist-io", node, nullptr, true, context);
    toolbar.mEnableSave =
        DeclarativeUI::UIBuilderUtils::GetBoolAttributeWithMax(
            "enable-save", node, style, true, context);
    toolbar.mSelectAfterImport =
        DeclarativeUI::UIBuilderUtils::GetBoolAttributeWithMax(
            "select-after-import", node, style, true, context);
    // The builder is kept as a bare pointer and used again by the settings menu for resolutions
    // and tutorials, so it has to live as long as that menu can be opened.
    toolbar.mUIBuilder = &builder;
    // The standalone application keeps its windows normal: nothing above the others.
    toolbar.mKeepWindowNormal = toolbar.mKeepWindowNormal || context.mStandalone;
}

// ------------------------------------------------------------------------------------- building

PresetBrowserController* BrowserToolbarPreset::FindController() const
{
    // A deferred browser opens here: steps and menus need its rows. The bar itself shows the current
    // preset without it.
    if (PresetBrowserController* controller = RequestBrowserController(mPresetManager))
        return controller;
    // Callers must cope with null. Each failed request logs this line again.
    VLOG(LogChannel::kPreset, CLog::kError, kNoController);
    return nullptr;
}

// The gate for user requests that need preset rows. It returns null in two cases: there is no
// controller, or the list is still being read. In the second case the request is remembered and
// CarryOutWaitingRequest repeats it, so the caller simply returns.
PresetBrowserController* BrowserToolbarPreset::ControllerFor(Request request)
{
    PresetBrowserController* controller = FindController();
    if (!controller)
        return nullptr;
    // A catalogue opened on a fresh data folder lists nothing until its first scan has ended.
    if (controller->GetModel().mRows.empty() && controller->IsListPending())
    {
        // Logged for the first waiting request only; further clicks during the wait stay quiet.
        if (mWaiting == Request::kNone)
            VLOG(LogChannel::kPreset, CLog::kNotice, "The preset catalogue is being read: the request waits for it");
        // There is one place for a waiting request and the latest takes it. Pressing Next and then
        // the type button during the scan opens the type menu and makes no step.
        mWaiting = request;
        SetNameText(kCatalogueBuilding);
        // A running timer is left alone, since starting it again on each click would push the next
        // poll back.
        if (!isTimerRunning(kCatalogueTimer))
            startTimer(kCatalogueTimer, kCataloguePollMs);
        return nullptr;
    }
    controller->SelectCurrentPresetIfNone();
    return controller;
}

// Called at each tick of the catalogue timer. While the list is pending it returns and leaves the
// timer running; otherwise it stops polling and replays the request. A controller that has gone
// also ends the wait.
void BrowserToolbarPreset::CarryOutWaitingRequest()
{
    // Peeks instead of using FindController, so that polling does not itself ask for a browser to
    // be opened.
    PresetBrowserController* controller = PeekBrowserController(mPresetManager);
    if (controller && controller->IsListPending())
        return;
    stopTimer(kCatalogueTimer);
    // The request is cleared before it is carried out, because the handlers below go through
    // ControllerFor again. If that has to wait once more, it stores a new request, which clearing
    // afterwards would wipe out.
    const Request request = std::exchange(mWaiting, Request::kNone);
    // Takes the "being read" text off the button. This comes before the switch, since a step then
    // writes the name of the preset it selected.
    SetNameText(GetDisplayedPresetId().mName + mPresetManager->GetModifiedMarker());
    VLOG(LogChannel::kPreset, CLog::kNotice, "The preset catalogue is read: the waiting request is carried out");
    // Steps are replayed with 1.0, a pressed button's value, because OnNextPreset and
    // OnPreviousPreset ignore 0 and below.
    switch (request)
    {
    case Request::kNext: OnNextPreset(1.0f); break;
    case Request::kPrevious: OnPreviousPreset(1.0f); break;
    case Request::kPresetList: ShowPresetListMenu(); break;
    case Request::kTypeMenu: ShowTypeMenu(); break;
    case Request::kNone: break;
    }
}

// Registers the toolbar of slot 0 with the controller or takes it off again. Repeating the same
// state does nothing, so the calls from UpdateAfterChildrenLoading and PresetBrowserOpened may
// both happen.
void BrowserToolbarPreset::Attach(bool attach)
{
    if (mSlot != 0 || attach == mAttached)
        return;
    // Without a controller mAttached stays unchanged, so a later call can still attach. Peeking
    // matters for the destructor too, which should not request a browser just to leave it.
    PresetBrowserController* controller = PeekBrowserController(mPresetManager);
    if (!controller)
        return;
    if (attach)
        controller->SetToolbar(this);
    else
        controller->DetachToolbar(this);
    mAttached = attach;
}

// Attaches to a browser opened after the toolbar was built. Until the preset button is found this
// does nothing; UpdateAfterChildrenLoading attaches to a browser that is not deferred.
void BrowserToolbarPreset::PresetBrowserOpened()
{
    if (mSlot != 0 || !mPresetButton)
        return;
    Attach(true);
    ReportMissingLibrary();
}

// Called from two sides, as either may come last: the browser may open after the popups are known,
// or the popups may be found after the browser has opened. It stays silent until the toolbar is
// visible and has its message popup.
void BrowserToolbarPreset::ReportMissingLibrary()
{
    if (!isVisible() || !mMessagePopup || mSlot != 0)
        return;
    PresetBrowserController* controller = PeekBrowserController(mPresetManager);
    if (!controller || controller->GetModel().GetCatalogueStatus().mProblem != CatalogueProblem::NoLibrary)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage("Some critical files are corrupted. Please reinstall your plugin.");
    mMessagePopup->Show(std::string());
}

// Finds the buttons among the children and connects them, for slot 0 only. Toolbars of other slots
// return at once, so this function finds no buttons for them and they work through their signals
// and slots.
void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    if (mSlot != 0)
        return;
    // Without a catalogue the bar still shows the preset; it only cannot browse. One not opened yet is
    // attached to when it opens (PresetBrowserOpened): showing the editor alone does not open it.
    if (!mPresetManager || !mPresetManager->IsPresetBrowserDeferred())
        if (FindController())
            Attach(true);
    // Searches the whole subtree. The result is null both when the name is absent and when the
    // component is not a Button, so either case counts as missing below.
    auto find = [this](const char* name) { return dynamic_cast<Button*>(GetChildByName(name, true)); };
    mTypeButton = find(kTypeButtonName);
    mPresetButton = find(kPresetButtonName);
    mSettingsButton = find(kSettingsButtonName);
    mPreviousButton = find(kPreviousButtonName);
    mNextButton = find(kNextButtonName);
    // The type button is optional and not part of this test; code that uses it checks it for null.
    if (!mPresetButton || !mSettingsButton || !mNextButton || !mPreviousButton)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Missing mandatory button in toolbar. ");
        // No listener has been added yet at this point. Clearing all pointers keeps the destructor
        // and the handlers from working with a half-found set.
        mTypeButton = mPresetButton = mSettingsButton = mPreviousButton = mNextButton = nullptr;
        throw CException("Missing at least one mandatory button", "BrowserToolbarPreset", 191);
    }
    // Stepping by a parameter is connected only when both buttons are of the controlled type. With
    // plain buttons the toolbar still steps, through the click handler.
    auto* nextControlled = dynamic_cast<ButtonControlled*>(mNextButton);
    auto* previousControlled = dynamic_cast<ButtonControlled*>(mPreviousButton);
    if (nextControlled && previousControlled)
    {
        // A failed connection is an error in setup and is thrown, since otherwise the button would
        // silently ignore its parameter.
        if (!DeclarativeUI::SignalConnector(nextControlled, this).Connect("ParameterValueChanged", "GetNext"))
            throw CException("Cannot connect signal ParameterValueChanged from ButtonControlled Next to slot GetNext "
                             "from BrowserToolbarPreset",
                             "BrowserToolbarPreset", 199);
        if (!DeclarativeUI::SignalConnector(previousControlled, this).Connect("ParameterValueChanged", "GetPrevious"))
            throw CException("Cannot connect signal ParameterValueChanged from ButtonControlled Previous to slot "
                             "GetPrevious from BrowserToolbarPreset",
                             "BrowserToolbarPreset", 202);
    }
    for (Button* button : {mTypeButton, mPresetButton, mSettingsButton, mNextButton, mPreviousButton})
        if (button)
            button->AddListener(this);
    if (mTypeButton)
        mTypeButton->SetText(kAllTypes);
    // Remembers the image given by the layout so that ResetSettingsImage can restore it. If it is
    // empty, that function does nothing.
    mSettingsImage = mSettingsButton->GetImageName(DeclarativeUI::kBgImageKey);
}

// The popups sit elsewhere in the tree, not below the toolbar, so they can be looked up only once
// the whole interface exists. For slot 0 a missing popup throws, except the save popup when the
// manager has it disabled. If the root is no SmartComponent, both pointers keep their former
// value.
void BrowserToolbarPreset::InitAfterAllGUILoaded(juce::Component* root)
{
    auto* rootComponent = dynamic_cast<SmartComponent*>(root);
    if (mSlot == 0 && rootComponent)
    {
        if (!mPresetManager || !mPresetManager->IsSavePopupDisabled())
        {
            mSavePopup = rootComponent->GetChildByName(kSavePopupName, true);
            if (!mSavePopup)
                throw std::runtime_error("Mandatory component preset save popup not found in BrowserToolbarPreset");
        }
        mMessagePopup = dynamic_cast<MessagePopup*>(rootComponent->GetChildByName(kMessagePopupName, true));
        if (!mMessagePopup)
            throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName +
                                     " not found  in BrowserToolbarPreset");
    }
    // Brings the name and the signals up to date for every slot, as connections made during
    // building have not yet heard of the current preset.
    PresetManagerChanged();
    ReportMissingLibrary();
}

// Buttons may be destroyed before the toolbar. Setting the matching pointer to null is what makes
// the null tests in the menu callbacks and the destructor meaningful.
void BrowserToolbarPreset::onSmartComponentDestroyed(SmartComponent* component)
{
    for (Button** button : {&mTypeButton, &mPresetButton, &mSettingsButton, &mNextButton, &mPreviousButton})
        if (*button == component)
            *button = nullptr;
}

void BrowserToolbarPreset::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Must come before the comparisons: a null component would equal an absent button and lead
    // into its branch.
    if (!component)
        return;
    if (component == mSettingsButton)
    {
        // The button toggles, so only the click that turns it on opens the menu. The menu's
        // callback turns it off again.
        if (mSettingsButton->GetToggleState())
            ShowSettingsMenu();
    }
    else if (component == mNextButton)
        OnNextPreset(1.0f);
    else if (component == mPreviousButton)
        OnPreviousPreset(1.0f);
    else if (component == mTypeButton)
        ShowTypeMenu();
    else if (component == mPresetButton)
        ShowPresetListMenu();
}

// ------------------------------------------------------------------------------------- preset events

PresetDataId BrowserToolbarPreset::GetDisplayedPresetId() const
{
    // Slots count from 1 and children from 0: a toolbar of slot 2 shows mChildren[1]. If the
    // preset has just one child, or the slot is 0, the id of the preset itself is returned.
    const PresetData current = mPresetManager->GetCurrentPreset();
    if (mSlot > 0 && static_cast<std::size_t>(mSlot) <= current.mChildren.size())
        return current.mChildren[static_cast<std::size_t>(mSlot) - 1];
    return current.mId;
}

void BrowserToolbarPreset::SetNameText(const std::string& text)
{
    // Skips the repaint when the text is unchanged, since several notifications can bring the same
    // name.
    if (mPresetButton && mPresetButton->GetText() != text)
    {
        mPresetButton->SetText(text);
        mPresetButton->repaint();
    }
}

// Tells whether the preset in the loader is a multi for slot 0. The start and stop signals of a
// load both rely on it, so that they come in matching pairs.
bool BrowserToolbarPreset::PreparedMultiForSlot0() const
{
    const PresetLoader& loader = mPresetManager->GetPresetLoader();
    return loader.mSlot == 0 && loader.mPresetToLoad.mId.mMulti != 0;
}

// Used for the first fill after the interface is loaded as well as for a change at the manager. It
// restores the settings image and then runs the full update of CurrentPresetChanged.
void BrowserToolbarPreset::PresetManagerChanged()
{
    ResetSettingsImage();
    if (mSlot == 0)
        repaint();
    CurrentPresetChanged();
}

// Reports a finished change in a fixed order: name and browser row, end of loading, kind of preset
// loaded, playlist state, the general signal, and the name signals last. Listeners connected to
// more than one signal see them in this order.
void BrowserToolbarPreset::CurrentPresetChanged()
{
    const PresetDataId displayed = GetDisplayedPresetId();
    SetNameText(displayed.mName + mPresetManager->GetModifiedMarker());
    // Only slot 0 moves the highlighted browser row, and only when a browser exists already; a
    // preset change should not open one.
    if (PresetBrowserController* controller = mSlot == 0 ? PeekBrowserController(mPresetManager) : nullptr)
        if (PresetBrowser* browser = controller->GetPresetBrowser())
            browser->SelectCurrentPresetRow();
    // The end signal is chosen by what the loader prepared, the same test as for the start signal
    // in OnPresetLoadResult. A spinner started by one kind is thus stopped by the same kind.
    if (PreparedMultiForSlot0())
        mStopLoadPresetMulti();
    else
        mStopLoadPreset();
    // This choice depends on the displayed preset, not on the loader. After a multi is loaded, a
    // toolbar of slot 1 whose child has mMulti 0 emits StopLoadPreset or StopLoadPresetMulti by
    // the loader and then LoadPreset by the child.
    if (displayed.mMulti != 0)
        mLoadPresetMulti();
    else
        mLoadPreset();
    mLoadPresetFromPlaylist(displayed.mPlaylistPreset);
    mLoadAnyPreset();
    EmitNameSignals();
    AfterNameSignals();
    for (Button* button : {mNextButton, mPreviousButton})
        if (button)
            button->repaint();
    repaint();
}

void BrowserToolbarPreset::PresetStateUpdated()
{
    mPresetLoadedAllDone();
}

// Updates the name and its marker after an edit, without the load signals of CurrentPresetChanged.
void BrowserToolbarPreset::PresetModifiedChanged(const PresetDataId& displayedId, std::int32_t slot, std::int32_t part)
{
    // A load in progress reports the preset it replaces: the name waits for the loaded one.
    if (mPresetManager->GetPresetLoader().HasPreparedPreset())
        return;
    // The id passed in is used only for slot 0 with part -1, the preset as a whole. For slot 2, or
    // for slot 0 with part 3, the name is looked up again for this toolbar.
    const std::string name = (slot != 0 || part != -1) ? GetDisplayedPresetId().mName : displayedId.mName;
    SetNameText(name + mPresetManager->GetModifiedMarker());
    EmitNameSignals();
}

// Emits exactly one of the two name signals, chosen by whether the displayed preset is a multi.
// The text includes the modified marker.
void BrowserToolbarPreset::EmitNameSignals()
{
    const PresetDataId displayed = GetDisplayedPresetId();
    const std::string text = displayed.mName + mPresetManager->GetModifiedMarker();
    if (displayed.mMulti != 0)
        mChangeCurrentPresetMultiName(text);
    else
        mChangeCurrentPresetName(text);
}

void BrowserToolbarPreset::ResetSettingsImage()
{
    if (!mSettingsButton || mSettingsImage.empty())
        return;
    // The hover image is set to the same picture, so moving the mouse over the button does not
    // bring back another one.
    mSettingsButton->SetImage(DeclarativeUI::kBgImageKey, mSettingsImage);
    mSettingsButton->SetImage(DeclarativeUI::kBgImageHoverKey, mSettingsImage);
}

// The prepared code marks the start of a load; two failure codes lead to a message. All other
// codes are left without a reaction here.
void BrowserToolbarPreset::OnPresetLoadResult(std::int32_t code)
{
    if (code == PresetLoader::kPrepared)
    {
        for (Button* button : {mNextButton, mPreviousButton})
            if (button)
                button->SetToggleState(false, false);
        // CurrentPresetChanged later emits the stop signal that belongs to the one emitted here.
        if (PreparedMultiForSlot0())
            mStartLoadPresetMulti();
        else
            mStartLoadPreset();
        return;
    }
    // A hidden toolbar shows no error, nor does one without a message popup, which includes
    // toolbars of slots other than 0.
    if ((code != PresetLoader::kFileNotOpened && code != PresetLoader::kFileNotRead) || !isVisible() ||
        !mMessagePopup)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(code == PresetLoader::kFileNotOpened
                                  ? std::string("The preset can't be found.")
                                  : std::string("This preset can't be opened in this version of ") +
                                        kCurrentProductDisplayName + ".\nPlease update to the latest version.");
    mMessagePopup->Show(std::string());
}

bool BrowserToolbarPreset::IsPopupShowing() const
{
    return (mSavePopup && mSavePopup->isVisible()) || (mMessagePopup && mMessagePopup->isVisible());
}

// ------------------------------------------------------------------------------------- stepping

void BrowserToolbarPreset::StepPreset(bool next, float value)
{
    PresetBrowserController* controller = FindController();
    if (!controller)
        return;
    // These held buttons block a step: 1, 2 and 3 for next, 0, 2 and 3 for previous. The button of
    // the opposite direction differs, the last two are shared.
    for (std::size_t button : {next ? std::size_t{1} : std::size_t{0}, std::size_t{2}, std::size_t{3}})
        if (controller->IsControllerButtonHeld(button))
            return;
    // Moves of the controlled buttons during MIDI learn do not change the preset. Mouse clicks do
    // not pass through here; they call OnNextPreset or OnPreviousPreset directly.
    if (mPresetManager->IsMidiLearnOn())
        return;
    if (next)
        OnNextPreset(value);
    else
        OnPreviousPreset(value);
}

// Selects the next row and shows it; the load follows after a delay. When the catalogue is still
// being read, ControllerFor keeps the step and it is repeated later.
void BrowserToolbarPreset::OnNextPreset(float value)
{
    // A button parameter reports press and release, such as 1.0 and then 0.0; ignoring values of 0
    // and below makes that one step. While the save popup is open no step is made, so the preset
    // being saved stays the current one.
    if (value <= 0.0f || (mSavePopup && mSavePopup->isVisible()))
        return;
    VLOG(LogChannel::kPreset, CLog::kNotice, "Load Next Preset - val:", value);
    if (IsNextBlocked())
        return;
    // A negative result means that no row was selected, so name and timer are left as they are.
    if (PresetBrowserController* controller = ControllerFor(Request::kNext))
        if (controller->SelectNextPreset() >= 0)
            ShowSelectedPreset();
}

// Mirrors OnNextPreset, with its own blocking test and its own waiting request.
void BrowserToolbarPreset::OnPreviousPreset(float value)
{
    if (value <= 0.0f || (mSavePopup && mSavePopup->isVisible()))
        return;
    VLOG(LogChannel::kPreset, CLog::kNotice, "Load Previous Preset - val:", value);
    if (IsPreviousBlocked())
        return;
    if (PresetBrowserController* controller = ControllerFor(Request::kPrevious))
        if (controller->SelectPreviousPreset() >= 0)
            ShowSelectedPreset();
}

// Shows the selected name at once and puts the load off. Each further selection restarts the
// delay, so three quick clicks change the name three times but load only the third preset.
void BrowserToolbarPreset::ShowSelectedPreset()
{
    PresetBrowserController* controller = FindController();
    if (!controller)
        return;
    const PresetBrowserModel& model = controller->GetModel();
    // The path is kept as it is now, so that the load uses the preset whose name is shown even if
    // the model's selection moves before the timer fires.
    mPendingPath = model.mCurrentPresetPath;
    VLOG(LogChannel::kPreset, CLog::kNotice, "PreviousNextReloadTimer Selected : ", model.mCurrentPresetId.mPack, ",",
         model.mCurrentPresetId.mName);
    // No modified marker is added, since the name belongs to a preset that is not loaded yet.
    SetNameText(model.mCurrentPresetId.mName);
    if (isTimerRunning(kReloadTimer))
        stopTimer(kReloadTimer);
    startTimer(kReloadTimer, kReloadDelayMs);
}

void BrowserToolbarPreset::timerCallback(int timerID)
{
    // This timer keeps ticking until CarryOutWaitingRequest stops it, which makes it a poll.
    if (timerID == kCatalogueTimer)
    {
        Safely("timer", [this] { CarryOutWaitingRequest(); });
        return;
    }
    if (timerID != kReloadTimer)
        return;
    // JUCE timers repeat, so it is stopped first to make it fire once. Stopping before the load
    // also means that a failing load is not tried again.
    stopTimer(kReloadTimer);
    Safely("timer", [this] {
        if (PresetBrowserController* controller = FindController())
            controller->LoadPresetFile(0, mPendingPath, true);
    });
}

// ------------------------------------------------------------------------------------- the name and type menus

juce::PopupMenu BrowserToolbarPreset::BuildPresetListMenu()
{
    juce::PopupMenu menu;
    PresetBrowserController* controller = FindController();
    if (!controller)
        return menu;
    // Comes before the loop, which takes the number of rows and their names from the model.
    controller->CompleteListRows();
    const PresetBrowserModel& model = controller->GetModel();
    // The item id is the row plus 1, because JUCE answers 0 for a dismissed menu. Rows without a
    // name are left out but keep their number: if row 3 has no name, row 4 still gets id 5.
    for (std::size_t row = 0; row < model.mRows.size(); ++row)
        if (!model.mRows[row].mId.mName.empty())
            menu.addItem(static_cast<int>(row) + 1, Utf8(model.mRows[row].mId.mName), true,
                         static_cast<std::int32_t>(row) == model.mCurrentRow);
    // Offered only when at least one preset is listed. Its id has to lie outside the row ids, as
    // HandlePresetListItem tests it first.
    if (mInlineDelete && menu.getNumItems() > 0)
    {
        menu.addSeparator();
        menu.addItem(kDeleteCurrentId, "Delete current");
    }
    return menu;
}

void BrowserToolbarPreset::ShowPresetListMenu()
{
    // When the rows are not ready, the request is kept and the menu opens by itself once they are.
    if (!mPresetButton || !ControllerFor(Request::kPresetList))
        return;
    auto request = std::make_unique<MenuRequest>();
    request->menu = BuildPresetListMenu();
    request->targetArea = mPresetButton->getScreenBounds();
    // The button stays lit while the menu is open. The answer comes later, and the button may be
    // gone by then, so the callback tests the pointer again.
    mPresetButton->SetToggleState(true, false);
    AsyncPopups::ShowMenu(*this, std::move(request), [this](int id) {
        if (mPresetButton)
            mPresetButton->SetToggleState(false, false);
        Safely("menu", [&] { HandlePresetListItem(id); });
    });
}

void BrowserToolbarPreset::HandlePresetListItem(int id)
{
    if (id == 0)
        return;
    if (id == kDeleteCurrentId)
    {
        AskDeleteDisplayedPreset();
        return;
    }
    PresetBrowserController* controller = FindController();
    if (!controller)
        return;
    PresetBrowserModel& model = controller->GetModel();
    const auto row = static_cast<std::size_t>(id - 1);
    // The list may have changed between showing the menu and the answer, so the row is checked
    // against its present size.
    if (row >= model.mRows.size())
        return;
    // A copy, so that the id and path passed to SetSelectedPreset do not refer to a row of the
    // model being changed.
    const PresetRow chosen = model.mRows[row];
    // A row without instrument or file path leaves the selection alone, and ShowSelectedPreset
    // then works with what was selected before.
    if (chosen.mId.mInstrument != 0 && !chosen.mFilePath.empty())
        model.SetSelectedPreset(chosen.mId, chosen.mFilePath, -1);
    ShowSelectedPreset();
}

void BrowserToolbarPreset::ShowTypeMenu()
{
    if (!mTypeButton)
        return;
    PresetBrowserController* controller = ControllerFor(Request::kTypeMenu);
    if (!controller)
        return;
    mPresetMenu.mAnchor = mTypeButton;
    // Starts from the current preset. When an entry is chosen, HandleTypeMenuItem reads the chosen
    // preset from this same member.
    mPresetMenu.mSelectedId = controller->GetModel().mCurrentPresetId;
    mTypeButton->SetToggleState(true, false);
    // Turned off again when building fails before anything shows.
    try
    {
        mPresetMenu.ShowPopupMenu(*this, PresetPopupMenu::kTypeMenu, [this](int id) {
            if (mTypeButton)
                mTypeButton->SetToggleState(false, false);
            Safely("menu", [&] { HandleTypeMenuItem(id); });
        });
    }
    catch (...)
    {
        mTypeButton->SetToggleState(false, false);
        throw;
    }
}

void BrowserToolbarPreset::HandleTypeMenuItem(int id)
{
    // 0 is a dismissed menu; negative ids are ignored as well.
    if (id <= 0)
        return;
    PresetBrowserController* controller = FindController();
    if (!controller)
        return;
    const PresetDataId chosen = mPresetMenu.mSelectedId;
    const std::int32_t firstAllTypes = mPresetMenu.GetFirstAllTypesEntry();
    // The ids form three ranges. With a first entry of 100 and a count of 5, ids 101 to 105 list
    // all types, 106 and above list only the type of the chosen preset, and 100 and below leave
    // the list as it is.
    if (id > firstAllTypes && id <= firstAllTypes + mPresetMenu.GetAllTypesEntryCount())
    {
        if (mTypeButton)
            mTypeButton->SetText(kAllTypes);
        controller->ListOnlyTypesPaged({});
    }
    else if (id > firstAllTypes)
    {
        controller->ListOnlyTypesPaged({chosen.mType});
        if (mTypeButton)
            mTypeButton->SetText(chosen.mType);
    }
    // Looked up after the list has been narrowed. If no path is found, the selection stays and the
    // old selected preset is shown.
    const std::string path = controller->FindPresetPath(chosen, true);
    if (chosen.mInstrument != 0 && !path.empty())
        controller->GetModel().SetSelectedPreset(chosen, path, -1);
    ShowSelectedPreset();
}

// Chooses the caption by priority: the current playlist's name, then "FILTER", then a single type,
// then the text for all types.
void BrowserToolbarPreset::UpdateTypeCaption()
{
    if (!mTypeButton)
        return;
    PresetBrowserController* controller = FindController();
    if (!controller)
        return;
    std::string caption = kAllTypes;
    // The cast yields null if the controller is of another kind; the index is then -1, which
    // counts as no playlist.
    auto* playlists = dynamic_cast<PlaylistController*>(&controller->GetPlaylistController());
    const std::int32_t playlist =
        playlists ? playlists->GetEntryPlaylistIndex(playlists->GetCurrentEntryIndex()) : -1;
    if (playlist >= 0)
        caption = playlists->GetPlaylist(playlist).mName;
    else
    {
        const std::vector<std::string> types = controller->GetTypesController().GetSelectedItems();
        const bool otherFilters = !controller->GetSearchText().empty() ||
                                  !controller->GetPacksController().GetSelectedItems().empty() ||
                                  !controller->GetCharacteristicsController().GetSelectedItems().empty() ||
                                  !controller->GetVariationsController().GetSelectedItems().empty();
        // One selected type alone shows its own name. Two types, or one type together with a
        // search text, a pack, a characteristic or a variation, show "FILTER". With nothing
        // selected the text for all types remains.
        if (otherFilters || types.size() > 1)
            caption = "FILTER";
        else if (types.size() == 1)
            caption = types.front();
    }
    mTypeButton->SetText(caption);
    mTypeButton->repaint();
}

// ------------------------------------------------------------------------------------- saving

void BrowserToolbarPreset::SavePreset(bool saveAs)
{
    // Saves in place or opens the save popup. Several conditions turn a plain save into "save as":
    // a locked factory preset, a missing name or pack, and a playlist preset whose entry is gone.
    mPresetManager->IncrementStatistic("Preset", "Save As");
    const PresetData current = mPresetManager->GetCurrentPreset();
    PresetDataId id = current.mId;
    // Kept in a member because the popup answers later: PopupSaveOk must still know that the save
    // concerns the single child in slot 1. In that case the child's id is offered, not that of the
    // preset around it.
    mSaveIntoSlot1 = current.mId.mMulti == 0 && current.mId.mInstrument == 1;
    if (mSaveIntoSlot1 && !current.mChildren.empty())
        id = current.mChildren.front();
    const bool soundDesign = mPresetManager->IsSoundDesignModeOn();
    // Saving in place over a factory preset is reserved to sound design.
    const bool factoryLocked = id.mIsFactory && !soundDesign && id.mPlaylistPreset == 0;
    if (factoryLocked)
    {
        VLOG(LogChannel::kPreset, CLog::kNotice, "can t save factory preset, use save as instead");
        saveAs = true;
    }
    // Without name and pack the preset could not be stored; PopupSaveOk refuses such an id, so the
    // user is asked for them.
    if (id.mName.empty() || id.mPack.empty())
    {
        VLOG(LogChannel::kPreset, CLog::kNotice,
             "can t save preset with no name or bank or type, use save as instead p b t ", id.ToString());
        saveAs = true;
    }
    if (id.mPlaylistPreset != 0)
        if (PresetBrowserController* controller = FindController())
            if (auto* playlists = dynamic_cast<PlaylistController*>(&controller->GetPlaylistController()))
                if (!playlists->HasCurrentEntry())
                {
                    VLOG(LogChannel::kPreset, CLog::kNotice,
                         "Can t save preset if the file have already been deleted, use save as instead p b t ",
                         id.ToString());
                    saveAs = true;
                }
    // Once the popup is open the work is done here; it was given this toolbar and reports back
    // through PopupSaveOk or PopupSaveCancel.
    if (saveAs && OpenSavePopup(id))
        return;
    // Reached when no popup could be opened. A locked factory preset is then left unsaved, while
    // any other preset goes on to be saved in place.
    if (saveAs && factoryLocked)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "No save popup: the factory preset ", id.ToString(),
             " is not saved over");
        return;
    }
    // The save time in whole seconds of the system clock. It is set here for the direct save; an
    // id coming from the popup does not pass this line.
    id.mDate = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    PopupSaveOk(id);
}

bool BrowserToolbarPreset::OpenSavePopup(const PresetDataId& id)
{
    // Null both when the popup was not found and when the component is of another type. The false
    // result makes SavePreset decide what to do without it.
    auto* popup = dynamic_cast<PresetSavePopup*>(mSavePopup);
    if (!popup)
    {
        LogAbsent("The save popup for " + id.mName);
        return false;
    }
    popup->Open(id, this, 0);
    popup->Show(std::string());
    return true;
}

// The common end of both ways to save. The current preset is read again, since time may have
// passed while the popup was open.
void BrowserToolbarPreset::PopupSaveOk(const PresetDataId& chosen)
{
    const PresetData current = mPresetManager->GetCurrentPreset();
    const PresetData preset =
        BuildPresetToSave(chosen, current, mSaveIntoSlot1 ? 1 : 0, GetCurrentProductIndex());
    if (preset.mId.mName.empty() || preset.mId.mPack.empty())
        return;
    // When the current preset belongs to a playlist, the saved one does not become the current
    // preset, and SaveDone is not emitted either.
    const bool makeCurrent = current.mId.mPlaylistPreset == 0;
    if (!mPresetManager->SavePreset(preset, mSaveIntoSlot1 ? 1 : 0, makeCurrent))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "could not save preset ... ", chosen.ToString());
        return;
    }
    if (makeCurrent)
        mSaveDone();
}

void BrowserToolbarPreset::PopupSaveCancel()
{
    for (Button* button : {mNextButton, mPreviousButton})
        if (button)
            button->SetToggleState(false, false);
}

// Puts together what is written to disk from the arguments alone, without changing the current
// preset. With a slot above 0 the chosen id goes into one child; with slot 0 it becomes the preset
// itself.
PresetData BrowserToolbarPreset::BuildPresetToSave(const PresetDataId& chosen, const PresetData& current,
                                                   std::int32_t slot, std::int32_t productIndex)
{
    PresetData preset;
    preset.mId = current.mId;
    preset.mChildren = current.mChildren;
    preset.mNestedChildren = current.mNestedChildren;
    if (slot > 0)
    {
        // Around a single child the outer preset takes over the chosen name and becomes a
        // non-multi of instrument 1. A multi keeps its own id, and only its child is replaced.
        if (current.mId.mMulti == 0)
        {
            preset.mId = chosen;
            preset.mId.mInstrument = 1;
            preset.mId.mMulti = 0;
        }
        // Grows the list where needed but never shortens it. With slot 1 and no children it
        // becomes one entry, and entry 0 then receives the chosen id.
        if (preset.mChildren.size() < static_cast<std::size_t>(slot))
            preset.mChildren.resize(static_cast<std::size_t>(slot));
        preset.mChildren[static_cast<std::size_t>(slot) - 1] = chosen;
        return preset;
    }
    preset.mId = chosen;
    preset.mId.mInstrument = productIndex;
    // The number of children a multi of this product has; 0 means that the list keeps its present
    // length.
    std::size_t children = 0;
    if (productIndex == 1 || productIndex == 7)
        children = 2;
    else if (productIndex == 13)
        children = 12;
    else if (productIndex == 26)
    {
        // This product's presets are saved as multi whatever the chosen id says, so the resize
        // below applies to them.
        preset.mId.mMulti = 1;
        children = 10;
    }
    // Cuts or fills the list: a multi of product 13 with 3 children gets 9 default ones and ends
    // with 12. Non-multi presets keep their children as they are.
    if (preset.mId.mMulti != 0 && children > 0)
        preset.mChildren.resize(children);
    // The children of every other product are marked as single presets of that product. Those of
    // product 1 keep their own instrument, as its children can belong to different ones.
    if (productIndex != 1)
        for (PresetDataId& child : preset.mChildren)
        {
            child.mMulti = 0;
            child.mInstrument = productIndex;
        }
    return preset;
}

// ------------------------------------------------------------------------------------- the settings menu

std::unique_ptr<juce::Drawable> BrowserToolbarPreset::Icon(std::size_t index) const
{
    // Returns null when the look and feel is of another class or lacks the glyph; the menu item is
    // then shown without an icon.
    auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel());
    if (!lookAndFeel)
        return nullptr;
    // A font without the glyph would draw an empty box: the item goes without its icon then.
    // The menu glyphs are the product's own, in its brand font.
    const juce::Font font = lookAndFeel->GetBrandFont();
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    if (juce::Typeface* typeface = font.getTypefacePtr().get())
        typeface->getGlyphPositions(mIcons[index], glyphs, offsets);
    // A glyph number of 0 or below means that the typeface has no picture for this character.
    if (glyphs.isEmpty() || glyphs.getFirst() <= 0)
        return nullptr;
    auto icon = std::make_unique<juce::DrawableText>();
    icon->setText(mIcons[index]);
    icon->setJustification(juce::Justification::centred);
    icon->setFont(font, true);
    icon->setColour(juce::Colours::white);
    return icon;
}

SettingsMenu BrowserToolbarPreset::BuildSettingsMenu()
{
    // Builds the menu together with the names and first ids that HandleSettingsMenuItem needs to
    // interpret the answer. Without a controller it comes back empty, and ShowSettingsMenu does
    // not show it.
    SettingsMenu shown;
    PresetBrowserController* controller = FindController();
    if (!controller)
        return shown;
    const std::int32_t product = GetCurrentProductIndex();
    const bool soundDesign = mPresetManager->IsSoundDesignModeOn();
    juce::PopupMenu& menu = shown.menu;
    if (mEnableSave)
    {
        const bool factory = mPresetManager->GetCurrentPreset().mId.mIsFactory;
        // Saving in place is greyed out for a factory preset unless sound design mode is on, in
        // line with the lock in SavePreset.
        menu.addItem(kSaveId, soundDesign ? "Save (SD)" : "Save Preset", soundDesign || !factory, false, Icon(1));
        menu.addItem(kSaveAsId, "Save Preset As...", true, false, Icon(2));
        menu.addItem(kImportId, "Import...", true, false, Icon(4));
        juce::PopupMenu exportMenu;
        exportMenu.addItem(kExportPresetId, "Export Preset...", true, false, Icon(2));
        if (product != 1 && !IsEffectProduct(product))
            exportMenu.addItem(kExportPlaylistsId, "Export Playlists", true, false, Icon(2));
        // The list is stored with the menu, because the pack ids below are positions in it.
        shown.packs = controller->GetPackNamesOfInstrument(soundDesign ? 2 : 1, 2,
                                                           product == 1 ? PresetBrowserController::kAnyInstrument
                                                                        : product);
        juce::PopupMenu banks;
        for (std::size_t i = 0; i < shown.packs.size(); ++i)
            banks.addItem(kFirstPackId + static_cast<int>(i), Utf8(shown.packs[i]));
        exportMenu.addSubMenu("Export Bank", banks, !shown.packs.empty(), Icon(2));
        menu.addSubMenu("Export", exportMenu, true, Icon(2));
        menu.addSeparator();
    }
    // From here on ids are handed out in sequence. With 3 packs starting at P, 2 resolutions and
    // no tutorials, the resolutions get P+3 and P+4, the manual P+5, the FAQ P+6, and custom items
    // start at P+7. Adding a group means recording its first id here and testing its range in
    // HandleSettingsMenuItem.
    int next = kFirstPackId + static_cast<int>(shown.packs.size());
    const std::string defaultPath = controller->GetDefaultPresetPath();
    // "New Preset..." loads the default preset file, so it is offered only when that file exists.
    if (!defaultPath.empty() && juce::File(Utf8(defaultPath)).existsAsFile())
    {
        menu.addItem(kNewPresetId, "New Preset...", true, false, Icon(4));
        menu.addSeparator();
    }
    juce::PopupMenu sizes;
    sizes.addItem(kZoomOutId, "Zoom Out (Ctrl + Num-)");
    sizes.addItem(kZoomInId, "Zoom In (Ctrl + Num+)");
    // Recorded even when no resolution follows; the range is then empty and no id falls into it.
    shown.firstResolutionId = next;
    if (mUIBuilder)
        for (const DeclarativeUI::ResolutionEntry& entry : mUIBuilder->GetResolutions())
        {
            shown.resolutions.push_back(entry.name);
            sizes.addItem(next++, Utf8(entry.name), true, entry.name == mUIBuilder->GetContext().mCurrentResolution);
        }
    menu.addSubMenu("Resize Window", sizes, true, Icon(8));
    if (mAudioSettingsEnabled)
        menu.addItem(kAudioSettingsId, "Audio Midi Settings", true, false, Icon(7));
    shown.firstTutorialId = next;
    if (ShowTutorials() && mUIBuilder)
        shown.tutorials = mUIBuilder->GetTutorialNames();
    if (!shown.tutorials.empty())
    {
        juce::PopupMenu tutorials;
        for (const std::string& name : shown.tutorials)
            tutorials.addItem(next++, Utf8(name));
        menu.addSubMenu("Tutorials", tutorials, true, Icon(10));
    }
    juce::PopupMenu help;
    shown.userManualId = next++;
    shown.faqId = next++;
    help.addItem(shown.userManualId, "User Manual");
    help.addItem(shown.faqId, "FAQ");
    menu.addSubMenu("Help", help, true, Icon(11));
    menu.addItem(kAboutId, "About", true, false, Icon(6));
    menu.addSeparator();
    // Recorded before the custom items are added, so that HandleCustomMenuItem can turn an id back
    // into a position.
    shown.firstCustomId = next;
    AddCustomMenuItems(next, menu);
    if (mPresetManager->HasSoundDesignModeFile())
    {
        menu.addSeparator();
        menu.addItem(kSoundDesignModeId, "Sound Designer Mode ", true, soundDesign);
    }
    if (soundDesign)
        menu.addItem(kSoundDesignWindowId, "Open Sound Design Window ");
    return shown;
}

void BrowserToolbarPreset::ShowSettingsMenu()
{
    if (!mSettingsButton)
        return;
    auto request = std::make_unique<MenuRequest>();
    // The menu answers after this function has returned, so the lambda shares ownership of the
    // description. It also keeps the names as they were shown, even if packs or tutorials change
    // meanwhile.
    auto shown = std::make_shared<SettingsMenu>(BuildSettingsMenu());
    // The click has already lit the button; since no menu opens that could release it, that is
    // done here.
    if (!FindController())
    {
        mSettingsButton->SetToggleState(false, false);
        return;
    }
    request->menu = shown->menu;
    request->targetArea = mSettingsButton->getScreenBounds();
    AsyncPopups::ShowMenu(*this, std::move(request), [this, shown](int id) {
        if (mSettingsButton)
            mSettingsButton->SetToggleState(false, false);
        Safely("menu", [&] { HandleSettingsMenuItem(id, *shown); });
    });
}

void BrowserToolbarPreset::HandleSettingsMenuItem(int id, const SettingsMenu& shown)
{
    // Entries with fixed ids are handled first, and each returns. Whatever remains is matched
    // against the ranges stored in "shown".
    switch (id)
    {
    case kSaveId:
        // Emits the signal and does not save by itself; the save happens where the signal is
        // connected, for instance to the "Save" slot.
        mSave(1);
        return;
    case kSaveAsId:
        SavePreset(true);
        return;
    case kNewPresetId:
        if (PresetBrowserController* controller = FindController())
        {
            // The hook runs before the load, while the old preset is still in place.
            BeforeNewPreset();
            controller->LoadPresetFile(0, controller->GetDefaultPresetPath(), true);
        }
        return;
    case kImportId:
        Import(mPresetFilter);
        return;
    case kExportPresetId:
        ExportPreset();
        return;
    case kExportPlaylistsId:
        ExportPlaylists();
        return;
    case kAudioSettingsId:
        mOpenAudioSettings();
        return;
    case kAboutId:
        mOpenAbout();
        return;
    case kSoundDesignModeId:
        mPresetManager->SetSoundDesignMode(!mPresetManager->IsSoundDesignModeOn());
        return;
    case kSoundDesignWindowId:
        OpenSoundDesignWindow(*mPresetManager);
        return;
    case kZoomInId:
        mZoomIn();
        return;
    case kZoomOutId:
        mZoomOut();
        return;
    default:
        break;
    }
    const auto packs = static_cast<int>(shown.packs.size());
    const auto sizes = static_cast<int>(shown.resolutions.size());
    const auto tutorials = static_cast<int>(shown.tutorials.size());
    // Each range is half open: with 3 packs, the ids from kFirstPackId to kFirstPackId + 2 belong
    // to it, and the next id is already the first resolution.
    if (id >= kFirstPackId && id < kFirstPackId + packs)
        ExportBank(shown.packs[static_cast<std::size_t>(id - kFirstPackId)]);
    else if (id >= shown.firstResolutionId && id < shown.firstResolutionId + sizes && mUIBuilder)
    {
        // The menu kept only names, so the entry is looked up again in the builder's list. If it
        // is no longer there, nothing is resized.
        const std::string& name = shown.resolutions[static_cast<std::size_t>(id - shown.firstResolutionId)];
        for (const DeclarativeUI::ResolutionEntry& entry : mUIBuilder->GetResolutions())
            if (entry.name == name)
                mUIBuilder->SetResolution(entry);
    }
    else if (id >= shown.firstTutorialId && id < shown.firstTutorialId + tutorials)
        mCustomItemClicked(id - shown.firstTutorialId);
    else if (id == shown.userManualId && id > 0)
        OpenWebPage(GetProductResourcesUrl(GetCurrentProductIndex()));
    else if (id == shown.faqId && id > 0)
        OpenWebPage(GetProductFaqUrl(GetCurrentProductIndex()));
    else
        HandleCustomMenuItem(shown.firstCustomId, id);
}

void BrowserToolbarPreset::OpenWebPage(const std::string& url)
{
    // A product without a page gives an empty address; that is logged and the browser is not
    // started.
    if (url.empty())
    {
        VLOG(LogChannel::kGui, CLog::kWarning, "No web page for the product ", GetCurrentProductIndex());
        return;
    }
    VLOG(LogChannel::kGui, CLog::kNotice, "Opening ", url);
    if (Launcher())
        Launcher()(url);
}

void BrowserToolbarPreset::LogAbsent(const std::string& what) const
{
    VLOG(LogChannel::kGui, CLog::kNotice, what, " is not available yet");
}

} // namespace Velquin::JuceVelquinLib::BrowserViews
