// The editor of the controller: createView, the GUI build and its file choice, the first size of the
// editor, the in-place rebuild, and the host's notifications of the view's life with the GUI-visible state.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/ShownImages.h"
#include "jucevelquinlib/src/dialogs/SampleMissingPopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/OpenGLRenderedSmartComponent.h"
#include "wrapperlib/src/GUI/DarovBaseView.h"
#include "wrapperlib/src/GUI/DarovUIBuilder.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/NKSHostNotifier.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Velquin::WrapperLib {

namespace UI = JuceVelquinLib::DeclarativeUI;

namespace {

// Positions in the parameter tables that the editor reads.
constexpr std::uint32_t kGuiSizeControllerIndex = 8;
constexpr std::uint32_t kMacroAssignIndexControllerIndex = 18;
constexpr std::uint32_t kGuiVisibleInternalIndex = 12;
// Read by ChooseGuiXmlFile and UpdateSlotGui and written by SetMinimalisticView, so the three must
// keep to the same index.
constexpr std::uint32_t kMinimalisticViewInternalIndex = 13;
constexpr char kGuiSizePreference[] = "GUI Size";

// Gives the builder the resolution that a "GUI Size" value names: the text of its item index.
void ApplyResolutionItem(JuceVelquinLib::DeclarativeUI::UIBuilder& builder, const std::vector<std::string>& items,
                         float value)
{
    // Without items, `items.size() - 1` below would wrap to a huge index, so an empty list leaves
    // the resolution as it is.
    if (items.empty())
        return;
    // Maps a value from 0 to 1 onto equal steps, one for each item. With 5 items, 0.5 gives 2.5
    // and so index 2; 1.0 gives 5 and is held at the last index, 4. A negative value counts as 0.
    const auto index = std::min(items.size() - 1, static_cast<std::size_t>(std::max(0.0f, value) * items.size()));
    for (const auto& entry : builder.GetResolutions())
        if (entry.name == items[index])
        {
            // The match is by exact name. An item whose text names no resolution of the builder
            // changes nothing.
            builder.SetResolution(entry);
            return;
        }
}

// Indexed by the step that ChooseGuiXmlFile computes, less one; its clamp to 3 relies on there
// being three entries here.
const char* const kMiniViewFiles[] = {"gui_xml/gui-miniview-generated.xml", "gui_xml/gui-miniview-2-generated.xml",
                                      "gui_xml/gui-miniview-3-generated.xml"};

// Cuts a path down to its file name without the last extension: "/a/b/Plug.so" becomes "Plug", and
// "gui.v2.xml" becomes "gui.v2". Only '/' counts as a separator.
std::string FileStem(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place belongs to the name, so ".name" stays whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Yields null both for no view and for a view of another type, so callers test the result once and
// need no separate check of mPlugView.
DarovBaseView* AsDarovView(Steinberg::IPlugView* view)
{
    return dynamic_cast<DarovBaseView*>(view);
}

} // namespace

// Slot 0 and the slot views both get their builder here. The product name has no part in the
// choice of builder; the view index is what tells the slots apart.
std::unique_ptr<UI::UIBuilder> BaseController::CreateUIBuilder(std::uint32_t viewIndex, const std::string&,
                                                               UI::SmartComponent* root)
{
    auto builder = std::make_unique<DarovUIBuilder>(GetPresetManager(), this, root, viewIndex);
    ConfigureUIBuilder(*builder, viewIndex, root);
    return builder;
}

void BaseController::ConfigureUIBuilder(DarovUIBuilder& builder, std::uint32_t viewIndex, UI::SmartComponent* root)
{
    builder.SetParamManager(this);
    builder.SetParamDescProxy(&GetParamDescProxy());
    builder.SetMappingMgr(GetMappingMgr());
    builder.SetSlotIndex(static_cast<std::int32_t>(viewIndex));
    // True for the main tree, whose root is a DarovViewComp. A slot view is built on an adapter
    // instead, so its builder is told that its root is not the plug-in's view.
    builder.SetRootIsPluginView(dynamic_cast<DarovViewComp*>(root) != nullptr);
}

// Replaces the root with an empty one, ready for BuildGui. An open editor stays open but has no
// component until BuildGui attaches the new tree, so the two steps belong together.
void BaseController::CreateViewComponent()
{
    // The slot views and the old builder point into the old tree: they go first; an open view forgets
    // the old root.
    RemoveAllSlotViews();
    if (DarovBaseView* view = AsDarovView(mPlugView))
    {
        // The context is detached and the parent link cut while the old root still exists; the
        // assignment at the end of this method destroys it.
        if (mRootView)
        {
            mRootView->DetachOpenGLContext();
            mRootView->SetParentView(nullptr);
        }
        view->SetViewComponent(nullptr);
    }
    mSlot0Builder.reset();
    mRootView = std::make_unique<DarovViewComp>(kDarovViewCompName);
}

// Tears the GUI down without making a new root. With mRootView and mSlot0Builder both null, the
// next createView builds from the file again.
void BaseController::ReleaseGui()
{
    // This must come before slot 0's builder is reset: RemoveSlotView looks through that builder
    // for the toolbar places that hold parts of the slot views.
    RemoveAllSlotViews();
    if (DarovBaseView* view = AsDarovView(mPlugView))
        view->SetViewComponent(nullptr);
    mSlot0Builder.reset();
    mRootView.reset();
}

// A mini view step takes precedence over mGUIXML, and the name derived from the library's own file
// is used only when neither gives one. The result may be an absolute path or a name for Resources
// to look up; BuildGui handles both.
std::string BaseController::ChooseGuiXmlFile()
{
    std::string name = mGUIXML;
    const std::int32_t minimalistic = GetReservedInternalParamId(0, kMinimalisticViewInternalIndex);
    if (minimalistic != -1)
    {
        const float value = GetParamFloat(static_cast<std::uint32_t>(minimalistic));
        if (value > 0.0f)
        {
            // Cuts the value into quarters: 0.2 gives step 0 and keeps mGUIXML, 0.25 gives 1 and
            // the first mini file, 0.5 gives 2 and the second. 1.0 would give 4 and is clamped to
            // 3, the third file.
            const int k = std::clamp(static_cast<int>(value * 4.0f), 0, 3);
            if (k > 0)
                name = kMiniViewFiles[k - 1];
        }
    }
    if (name.empty())
        name = FileStem(GetDyLibFullPath()) + kGuiFileSuffix;
    return name;
}

// Builds the main tree from its XML file, for a first opening and for a rebuild under an open
// editor. On a first opening mPlugView is still null, so the steps that depend on a view are
// skipped and createView does their work once the view exists.
bool BaseController::BuildGui(bool debug)
{
    UseEditorLookAndFeel();
    CreateViewComponent();
    mSlot0Builder = CreateUIBuilder(0, "", mRootView.get());
    UI::XmlBuildContext& context = mSlot0Builder->GetContext();
    // The context is filled in before BuildUI, so that the values are there while the components
    // are being created.
    context.mHosted = true;
    context.mStandalone = IsStandalone();
    context.mNksHost = mNKSHostNotifier && mNKSHostNotifier->IsNksHost();
    context.mSamplesManager = GetSlotSamplesManager(0);

    const std::string name = ChooseGuiXmlFile();
    std::string path;
    std::string folder;
    // An absolute name is used directly only if that file exists; otherwise it goes through the
    // resource lookup like a relative one. If that fails too, `path` stays empty and BuildUI still
    // runs, so its result decides what is returned.
    if (!name.empty() && name.front() == '/' && juce::File(juce::String::fromUTF8(name.c_str())).existsAsFile())
        path = name;
    else if (Resources::Instance().FindFile(name, folder, false))
        path = folder + name;
    else
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] File not found " + name);

    // The image manager is shared beyond this controller, so the case check is switched on just
    // for a debug build and switched off again right after it.
    auto& images = JuceVelquinLib::VelquinImageManager::Instance();
    images.mCheckCase = debug;
    if (!debug)
        images.mCheckedPaths.clear();
    mSlot0Builder->SetGuiDebugFlags(UI::UIBuilder::kDebugStrictParameters |
                                    (debug ? UI::UIBuilder::kDebugRecordUsedNames : 0u));
    bool built = mSlot0Builder->BuildUI(path, "", true);
    images.mCheckCase = false;
    images.mCheckedPaths.clear();
    // A debug build also runs every tutorial through, so that one naming a missing component is found.
    if (debug)
        built = mSlot0Builder->CheckTutorialsAreValid() && built;

    if (DarovBaseView* view = AsDarovView(mPlugView))
    {
        // The open view is given the new builder before the root is linked to it and the bounds
        // are worked out, since CreateViewComponent had left it without a component.
        view->AttachBuilder(mSlot0Builder.get());
        mRootView->SetParentView(view);
        NotifySlotRefresh(0, 2);
        view->setBounds(0, 0, view->getWidth(), view->getHeight());
        view->UpdateChildrenBounds();
    }
    // Emitted only after an open view has been attached, so listeners find the new tree already in
    // its editor.
    mRootView->mGuiLoaded();
    // A rebuild under an open editor: the new popup hears of the samples as an opening editor's does.
    if (mPlugView)
        ConnectSampleMissingPopup();
    return built;
}

// Null in three cases: no main builder, no component under that title, or a component of another
// type. A GUI file without the popup is therefore no error.
JuceVelquinLib::SampleMissingPopup* BaseController::FindSampleMissingPopup() const
{
    if (!mSlot0Builder)
        return nullptr;
    return dynamic_cast<JuceVelquinLib::SampleMissingPopup*>(
        mSlot0Builder->GetContext().FindComponent(JuceVelquinLib::SampleMissingPopup::kTitle));
}

void BaseController::ConnectSampleMissingPopup()
{
    JuceVelquinLib::SampleMissingPopup* popup = FindSampleMissingPopup();
    if (!popup)
        return;
    for (SlotRecord& record : mSlots)
    {
        // A slot need not have a samples manager; those without one are passed over.
        SamplesManager* manager = record.mSamplesManager.get();
        if (!manager)
            continue;
        // Registering lets the popup hear of later changes. The loop after it passes on the
        // present status of each sample, because samples may have been loaded before this popup
        // existed.
        popup->RegisterSamplesManager(manager);
        for (const std::uint32_t id : manager->GetSampleParamIds())
        {
            std::string path;
            const SampleStatus status = manager->GetSampleFilePath(manager->GetSample(id), path);
            popup->OnSampleStatusChanged(id, status, path);
        }
    }
}

// Works through the open view only. With no editor open it returns false and leaves the existing
// tree untouched.
bool BaseController::RebuildGui()
{
    if (DarovBaseView* view = AsDarovView(mPlugView))
        return view->RebuildGui();
    return false;
}

// The tree may outlive an editor: if root and builder are still there from an earlier opening, the
// new view takes them over without a build. The flags around the work tell this controller and the
// mapping manager that a view is loading.
Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString)
{
    const ScopedMessageThreadAccess access;
    mViewLoading = true;
    if (mMappingMgr)
        mMappingMgr->SetViewLoading(true);
    CLog::Log(LogChannel::kInit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    DarovBaseView* view = nullptr;
    {
        // The inner block ends the timing before the flags are cleared and the result is looked
        // at.
        const CTiming timing("Create View", 2, true);
        // Every step is guarded: a GUI that throws while it builds leaves an editor with its error.
        try
        {
            bool built = true;
            // Both are needed. If either is missing, BuildGui replaces the pair, so a root is
            // never combined with a builder from another build.
            if (!mRootView || !mSlot0Builder)
                built = BuildGui(false);
            // The size comes from the root, so the build has to be done first. `built` goes along
            // so that the view learns of a failed build; a false result does not stop the editor
            // from being made.
            view = new DarovBaseView(this, Steinberg::ViewRect(0, 0, mRootView->getWidth(), mRootView->getHeight()),
                                     mSlot0Builder.get(), mRootView.get(), built);
            // Set before the steps below, since NotifySlotRefresh, SetParamValue and others may
            // look for the current view. If one of them throws, `view` is already set and is still
            // returned; a throw before this point leaves it null.
            mPlugView = view;
            mRootView->SetParentView(view);

            float stored = 0.0f;
            bool found = false;
            for (const auto& preference : mSlots[0].mPreferences.GetParamPrefs())
                if (preference.mName == kGuiSizePreference)
                {
                    // The loop runs on to the end, so with several entries of this name the last
                    // one counts.
                    stored = preference.mValue;
                    found = true;
                }
            // A stored size wins. Only without one is the GUI fitted to the display on which the
            // root stands, using the host's content scale if it is above 0 and the display's own
            // otherwise: a host scale of 1.5 beats a display scale of 2, while 0 falls back to 2.
            if (found)
            {
                const std::int32_t id = GetControllerParamId(0, kGuiSizeControllerIndex);
                if (id != -1)
                {
                    SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(stored));
                    // The builder follows the parameter; a stored value equal to the parameter's changes
                    // nothing, so the resolution it names is given here (else the zoom keys start from none).
                    if (BaseParameter* size = FindParamInterface(static_cast<std::uint32_t>(id)))
                        ApplyResolutionItem(*mSlot0Builder, size->GetItemNames(), stored);
                }
            }
            else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(
                         mRootView->getScreenPosition()))
                mSlot0Builder->FitResolutionToScreen(display->userArea.getWidth(), display->userArea.getHeight(),
                                                     mHostContentScale > 0.0f ? mHostContentScale
                                                                              : static_cast<float>(display->scale));
            NotifySlotRefresh(0, 2);
            mRootView->UpdateViewSize();
            // The host makes the window meanwhile: its first frame finds the backgrounds decoded.
            UI::PrefetchShownBackgrounds(*mRootView);
            // Needed here even after a fresh build, because BuildGui skips this step while
            // mPlugView is null.
            ConnectSampleMissingPopup();
            StartNKSColorUpdater();
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kInternal, CLog::kError, std::string("exception caught when creating view :") + e.what());
        }
        catch (...)
        {
            CLog::Log(LogChannel::kInternal, CLog::kError, "non std exception caught when creating view");
        }
    }
    // Both handlers above swallow what they catch, so these flags are cleared after a failure as
    // well and nothing stays marked as loading.
    mViewLoading = false;
    if (mMappingMgr)
        mMappingMgr->SetViewLoading(false);
    if (!view)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "gui not loaded");
        return nullptr;
    }
    CLog::Log(LogChannel::kInit, CLog::kDebug, "Out : ", VLOG_CALLSITE);
    return view;
}

// A check alone is answered with success and opens nothing. Exceptions are logged and stopped
// here, so that none crosses into the host.
Steinberg::tresult PLUGIN_API BaseController::openAboutBox(Steinberg::TBool onlyCheck)
{
    if (onlyCheck)
        return Steinberg::kResultOk;
    try
    {
        const ScopedMessageThreadAccess access;
        if (DarovBaseView* view = AsDarovView(mPlugView))
            view->OpenAboutBox();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, std::string("openAboutBox: ") + e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "openAboutBox: non std exception");
    }
    return Steinberg::kResultOk;
}

void BaseController::editorAttached(Steinberg::Vst::EditorView*)
{
    CLog::Log(LogChannel::kInit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    const ScopedMessageThreadAccess access;
    SetGuiVisible(true);
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView*)
{
    CLog::Log(LogChannel::kExit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    const ScopedMessageThreadAccess access;
    SetGuiVisible(false);
}

// Lets go of the view but keeps the root and its builder, which is what allows the next createView
// to skip the build. Nothing is deleted here.
void BaseController::editorDestroyed(Steinberg::Vst::EditorView* editor)
{
    CLog::Log(LogChannel::kExit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    const ScopedMessageThreadAccess access;
    if (!editor)
        CLog::Log(LogChannel::kGui, CLog::kError, "inView is null");
    // Tested before the identity of `editor`, so a second notification for the same view ends here
    // and does not touch the root.
    if (!mPlugView)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "mPlugView already destroyed and null");
        return;
    }
    if (!editor)
        CLog::Log(LogChannel::kGui, CLog::kWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway");
    else if (static_cast<Steinberg::IPlugView*>(editor) != mPlugView)
    {
        // A host that opened the next view before releasing this one: the live view stays.
        CLog::Log(LogChannel::kGui, CLog::kNotice, "an editor view other than the current one was destroyed");
        return;
    }
    mPlugView = nullptr;
    if (mRootView)
    {
        // The root outlives the window it was drawn in, so its context and its link to the view
        // must go now; createView links it to the next view.
        mRootView->DetachOpenGLContext();
        mRootView->SetParentView(nullptr);
    }
    CLog::Log(LogChannel::kExit, CLog::kDebug, "Out : ", VLOG_CALLSITE);
}

// Records the state, then passes it to the GUI-visible parameters of slot 0 and of the slot being
// edited.
void BaseController::SetGuiVisible(bool visible)
{
    // Stored before the readiness check, so the state is right even when the parameters cannot be
    // written yet.
    mControllerState.mSlotGuiVisible[0].store(visible);
    // Bubbles and value popups are windows of their own: they go with the editor's window.
    if (!visible)
        ForEachViewBuilder([](UI::UIBuilder& builder) {
            if (UI::ITooltipArrangement* tooltips = builder.GetTooltipArrangement())
                tooltips->RemoveTemporaryWindows();
        });
    if (!IsReady())
        return;
    const std::int32_t id = GetReservedInternalParamId(0, kGuiVisibleInternalIndex);
    if (id != -1)
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(visible ? 1.0f : 0.0f));
    // The slot view being edited is on screen with the editor and goes with it.
    const std::int32_t current = mPresetManager ? mPresetManager->GetCurrentSlot() : 0;
    if (IsSlotViewSlot(current) && GetSlotBuilder(current))
        SetSlotGuiVisibleParam(current, visible);
}

// Sets the parameter only; the file is chosen at the next BuildGui. Returns false if the plug-in
// has no such parameter.
bool BaseController::SetMinimalisticView(bool on)
{
    const std::int32_t id = GetReservedInternalParamId(0, kMinimalisticViewInternalIndex);
    if (id == -1)
        return false;
    return SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(on ? 1.0f : 0.0f));
}


// --- Slot views

namespace {

// Builds the names by which GUI files mark the places for each slot: "Slot ", 3 and " View" give
// "Slot 3 View". The spelling and the spaces must match the XML exactly.
std::string SlotName(const char* prefix, std::int32_t slot, const char* suffix = "")
{
    return prefix + std::to_string(slot) + suffix;
}

UI::SmartComponent* FindIn(UI::UIBuilder* builder, const std::string& name)
{
    return builder ? builder->GetContext().FindComponent(name) : nullptr;
}

// Moves `part` under `place` as a visible child it owns.
void Adopt(UI::SmartComponent& place, UI::SmartComponent& part)
{
    part.setVisible(true);
    place.addAndMakeVisible(part);
    place.AddOwnedChild(&part);
}

// Takes the owned child out of `owner` (and out of JUCE's child list); null when absent.
UI::SmartComponent* TakeOut(UI::SmartComponent& owner, const std::string& name)
{
    // ReleaseOwnedChild ends the owner's hold on the part, so the caller has to pass it on; the
    // callers here do so with Adopt.
    UI::SmartComponent* part = owner.ReleaseOwnedChild(name);
    if (part)
        owner.removeChildComponent(part);
    return part;
}

} // namespace

// Slot 0 is the main GUI and has no slot view, so valid slots run from 1 to kNbSlots - 1. The
// loops over slots use this as their end condition.
bool BaseController::IsSlotViewSlot(std::int32_t slot)
{
    return slot >= 1 && slot < static_cast<std::int32_t>(kNbSlots);
}

// Null for slot 0 too, whose builder is mSlot0Builder, as well as for a slot with no view.
UI::UIBuilder* BaseController::GetSlotBuilder(std::int32_t slot) const
{
    return IsSlotViewSlot(slot) ? mSlots[static_cast<std::size_t>(slot)].mViewBuilder.get() : nullptr;
}

void BaseController::ForEachViewBuilder(const std::function<void(UI::UIBuilder&)>& visit) const
{
    if (mSlot0Builder)
        visit(*mSlot0Builder);
    for (std::int32_t slot = 1; IsSlotViewSlot(slot); ++slot)
        if (UI::UIBuilder* builder = GetSlotBuilder(slot))
            visit(*builder);
}

const std::string& BaseController::GetShownSlotProduct(std::int32_t slot) const
{
    // Static, so that the reference returned for an invalid slot stays valid after the call.
    static const std::string none;
    return IsSlotViewSlot(slot) ? mSlots[static_cast<std::size_t>(slot)].mShownProductName : none;
}

bool BaseController::IsSlotViewBuilding(std::int32_t slot) const
{
    return IsSlotViewSlot(slot) && mSlots[static_cast<std::size_t>(slot)].mViewBuilding;
}

bool BaseController::IsAnySlotViewBuilding() const
{
    for (std::int32_t slot = 1; IsSlotViewSlot(slot); ++slot)
        if (IsSlotViewBuilding(slot))
            return true;
    return false;
}

// Throws when the slot has no builder, so callers must expect that for a slot without a view. The
// reference belongs to the builder and ends with it.
const std::string& BaseController::GetSlotBuildError(std::int32_t slot) const
{
    const UI::UIBuilder* builder = slot == 0 ? mSlot0Builder.get() : GetSlotBuilder(slot);
    if (!builder)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(slot));
    return builder->GetLastError();
}

// The slot is used as an index without a check, so callers must pass a valid one.
void BaseController::SetSlotGuiVisibleParam(std::int32_t slot, bool visible)
{
    mControllerState.mSlotGuiVisible[static_cast<std::size_t>(slot)].store(visible);
    // While the controller is terminating, hiding a view updates the stored state only and no
    // longer writes the parameter.
    if (!IsReady() || (!visible && IsTerminating()))
        return;
    const std::int32_t id = GetReservedInternalParamId(static_cast<std::uint32_t>(slot), kGuiVisibleInternalIndex);
    if (id != -1)
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(visible ? 1.0f : 0.0f));
}

// Finds the product's GUI file and brackets the build with the flag that IsSlotViewBuilding
// reports. Returns false for an invalid slot, no root, no file or a failed build; recording the
// shown product is left to UpdateSlotGui.
bool BaseController::BuildSlotView(std::int32_t slot, const std::string& productName, bool keepImages)
{
    if (!IsSlotViewSlot(slot))
        return false;
    SlotRecord& record = mSlots[static_cast<std::size_t>(slot)];
    if (JuceVelquinLib::IPresetManager* manager = GetPresetManager())
        manager->IncrementStatistic("GUI", "Edit Slot View");
    record.mViewBuilding = true;
    (void)keepImages; // the image manager keeps no list of recent loads to clear

    const std::string fileName = productName + kGuiFileSuffix;
    std::string folder;
    const bool found = Resources::Instance().FindFile(fileName, folder, true);
    bool result = false;
    if (mRootView && found)
    {
        // The build works with the product's own folder, so the folder noted here is handed back
        // to Resources afterwards, whether the build returned true or false.
        const std::string savedFolder = Resources::Instance().GetResourcesFolder();
        result = BuildSlotViewInto(slot, productName, folder);
        Resources::Instance().AddNewResourcesPath(savedFolder);
    }
    record.mViewBuilding = false;
    return result;
}

bool BaseController::BuildSlotViewInto(std::int32_t slot, const std::string& productName, const std::string& folder)
{
    SlotRecord& record = mSlots[static_cast<std::size_t>(slot)];
    // The place comes from the main GUI file. Without it there is nowhere to put the view, so the
    // method stops before a builder is made.
    UI::SmartComponent* place = mRootView->GetChildByName(SlotName("Slot ", slot, " View"), true);
    if (!place)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "The GUI file does not contain any instrument View");
        return false;
    }
    place->DeleteOwnedChildren();
    std::unique_ptr<UI::SmartComponent> adapter =
        std::make_unique<JuceVelquinLib::BaseViewOpenGLAdapter>(SlotName("Slot ", slot, " View Comp"));
    // The adapter draws through the same render context as the place it will sit in, and gets it
    // before any component is built beneath it.
    adapter->SetRenderContext(place->GetRenderContext());
    const std::string resolution = mSlot0Builder ? mSlot0Builder->GetContext().mCurrentResolution : std::string();

    // An explicit reset destroys the old builder before the new one is made; a plain assignment
    // would do so only afterwards, with both alive for a while.
    record.mViewBuilder.reset();
    record.mViewBuilder = CreateUIBuilder(static_cast<std::uint32_t>(slot), productName, adapter.get());
    UI::UIBuilder& builder = *record.mViewBuilder;
    builder.SetViewComponent(mRootView.get());
    UI::XmlBuildContext& context = builder.GetContext();
    if (productName == "Dunmere" && context.mNumberConstants.count("PELMIRA_BOTTOM_PADDING") == 0)
        context.mNumberConstants["PELMIRA_BOTTOM_PADDING"] = 30;
    context.mHosted = true;
    context.mStandalone = IsStandalone();
    context.mResourcesFolder = folder;
    context.mSamplesManager = GetSlotSamplesManager(static_cast<std::uint32_t>(slot));
    builder.SetGuiDebugFlags(2);
    bool result = builder.BuildUI(folder + productName + kGuiFileSuffix, productName, true);
    if (result)
    {
        // Brings the new view to the main GUI's current resolution, matched by name. If the
        // product's file has none of that name, the view keeps the one it was built with.
        for (const UI::ResolutionEntry& entry : context.mResolutions)
            if (entry.name == resolution)
                builder.SetResolution(entry);
        // The place takes the size of the view, and the view then fills it from its corner. This
        // follows the choice of resolution, which may change the adapter's size.
        place->setSize(adapter->getWidth(), adapter->getHeight());
        adapter->setBounds(0, 0, place->getWidth(), place->getHeight());
        result = MoveSlotToolbarParts(slot);
    }
    // Also a half-built view goes under the placeholder: its builder points into it until removed.
    Adopt(*place, *adapter.release());
    RefreshSlotParams(static_cast<std::uint32_t>(slot), 2);
    if (UI::OpenGLRenderContext* render = place->GetRenderContext())
        render->EnsureCachedImage();
    // A slot view drawn through OpenGL gives an editor painted in software its context.
    if (DarovBaseView* view = AsDarovView(mPlugView))
        if (view->isOnDesktop() && !mRootView->GetOpenGLContext() && mRootView->GetOpenGLRenderContext().NeedsOpenGL())
            mRootView->AttachOpenGLContext();
    // The components just built missed earlier notifications, so a macro assignment index above 0
    // is announced again for them.
    const std::int32_t macroIndex = GetControllerParamId(0, kMacroAssignIndexControllerIndex);
    if (macroIndex != -1)
        if (BaseParameter* macro = GetParamInterface(static_cast<std::uint32_t>(macroIndex)))
            if (macro->GetParamValue().IsFloat() && macro->GetParamValue().GetFloat() > 0.0f)
                macro->NotifyValueChanged(2);
    // Set even when `result` is false, since the half-built view is in place; UpdateSlotGui then
    // removes it, which sets the parameter back.
    SetSlotGuiVisibleParam(slot, true);
    return result;
}

// Moves the product's own toolbar parts out of the slot's tree into places in the main toolbars.
// The slot's builder still refers to them, so RemoveSlotView must hand them back before that tree
// is deleted. A part or place that is absent is skipped without failing.
bool BaseController::MoveSlotToolbarParts(std::int32_t slot)
{
    UI::UIBuilder* builder = GetSlotBuilder(slot);
    bool result = true;
    UI::SmartComponent* toolbarFile = FindIn(builder, "toolbarfile");
    UI::SmartComponent* toolbarBg = FindIn(builder, "Toolbar_BG");
    UI::SmartComponent* place = FindIn(mSlot0Builder.get(), SlotName("Slot ", slot, " Toolbar_Specific"));
    if (toolbarFile && toolbarBg && place)
    {
        if (UI::SmartComponent* part = TakeOut(*toolbarBg, "Toolbar_Specific"))
        {
            // A part that is too wide is still placed, but the false result makes the whole build
            // count as failed, and UpdateSlotGui then drops the view.
            if (place->getWidth() < part->getWidth())
            {
                CLog::Log(LogChannel::kGui, CLog::kError,
                          "Error when loading specific toolbar - w:" + std::to_string(part->getWidth()) + " must be < " +
                              std::to_string(place->getWidth()));
                result = false;
            }
            // Finds the right edge of the furthest child, so that the part can be cut to its
            // content and aligned to the right without trailing space.
            int right = 0;
            for (std::size_t i = 0; i < part->GetOwnedChildCount(); ++i)
                right = std::max(right, part->GetOwnedChild(i)->getRight());
            // Leaves a quarter of the part's height as right margin. With a place 400 by 40, a
            // part 32 high and content ending at 300, x is 400 - 8 - 300 = 92 and y is (40 - 32) /
            // 2 = 4. A part taller than its place would give a negative y and starts at 0.
            const int x = place->getWidth() - part->getHeight() / 4 - right;
            int y = (place->getHeight() - part->getHeight()) / 2;
            if (y < 1)
                y = 0;
            part->setBounds(x, y, right, part->getHeight());
            Adopt(*place, *part);
            ColourSlotToolbar(slot, *part);
        }
        toolbarFile->setVisible(false);
    }

    UI::SmartComponent* bottomFile = FindIn(builder, "bottomtoolbarfile");
    UI::SmartComponent* bottomBg = FindIn(builder, "Toolbar_bottom_BG");
    UI::SmartComponent* bottomPlace =
        FindIn(mSlot0Builder.get(), SlotName("Slot ", slot, " Toolbar_bottom_Specific"));
    if (bottomFile && bottomBg && bottomPlace)
    {
        if (UI::SmartComponent* part = TakeOut(*bottomBg, "Toolbar_bottom_Specific"))
        {
            bottomPlace->setSize(part->getWidth() - 1, bottomPlace->getHeight());
            part->setBounds(0, part->getY(), part->getWidth(), part->getHeight());
            Adopt(*bottomPlace, *part);
        }
        bottomFile->setVisible(false);
        UI::SmartComponent* messages = FindIn(builder, "Message Manager");
        UI::SmartComponent* messagesPlace = FindIn(mSlot0Builder.get(), SlotName("Toolbar_bottom_Instruments_", slot));
        if (messages && messagesPlace)
        {
            messages->setVisible(true);
            // Only shown here, not adopted: the slot's own tree keeps ownership, so RemoveSlotView
            // merely detaches it from this parent.
            messagesPlace->addAndMakeVisible(messages);
        }
    }
    return result;
}

// Needs the slot's builder to exist, as it does when MoveSlotToolbarParts calls this. The second
// colour goes to the part's buttons and to the close button's hover state, the first to the close
// button itself. If either is missing, nothing is recoloured.
void BaseController::ColourSlotToolbar(std::int32_t slot, UI::SmartComponent& toolbar)
{
    const auto& colours = GetSlotBuilder(slot)->GetContext().mNamedColours;
    const auto first = colours.find("BROWSER_SPEC_COLOR_1");
    const auto second = colours.find("BROWSER_SPEC_COLOR_2");
    if (first == colours.end() || second == colours.end())
    {
        CLog::Log(LogChannel::kGui, CLog::kError,
                  std::string("Color constant is missing : ") +
                      (first == colours.end() ? "BROWSER_SPEC_COLOR_1" : "BROWSER_SPEC_COLOR_2"));
        return;
    }
    for (std::size_t i = 0; i < toolbar.GetOwnedChildCount(); ++i)
        if (auto* button = dynamic_cast<JuceVelquinLib::Button*>(toolbar.GetOwnedChild(i)))
            button->SetForegroundColour(second->second);
    if (auto* close = dynamic_cast<JuceVelquinLib::Button*>(
            FindIn(mSlot0Builder.get(), SlotName("Close Instrument View ", slot))))
    {
        close->SetForegroundColour(first->second);
        close->SetHoverColour(second->second);
        close->repaint();
    }
}

// Undoes BuildSlotViewInto in reverse: moved parts go back, signals are cut, then the builder goes
// and last the components. It may be called for a slot without a view, which then only has its
// shown name cleared and its parameter set to hidden.
void BaseController::RemoveSlotView(std::int32_t slot)
{
    if (!IsSlotViewSlot(slot))
        return;
    SlotRecord& record = mSlots[static_cast<std::size_t>(slot)];
    // Cleared first, so that UpdateSlotGui sees a difference from any named product and builds
    // again.
    record.mShownProductName.clear();
    if (!mRootView)
        return;
    UI::UIBuilder* builder = record.mViewBuilder.get();
    if (builder)
    {
        // The moved toolbar parts go home before their builder's tree goes.
        const auto giveBack = [&](const std::string& placeName, const char* partName, const char* ownerName) {
            UI::SmartComponent* owner = FindIn(builder, ownerName);
            UI::SmartComponent* place = FindIn(mSlot0Builder.get(), placeName);
            if (!owner || !place)
                return;
            // A part that was never moved is not found in the place, and nothing happens.
            if (UI::SmartComponent* part = TakeOut(*place, partName))
                Adopt(*owner, *part);
        };
        giveBack(SlotName("Slot ", slot, " Toolbar_Specific"), "Toolbar_Specific", "toolbarfile");
        giveBack(SlotName("Slot ", slot, " Toolbar_bottom_Specific"), "Toolbar_bottom_Specific",
                 "bottomtoolbarfile");
        if (UI::SmartComponent* messages = FindIn(builder, "Message Manager"))
            if (juce::Component* parent = messages->getParentComponent())
                parent->removeChildComponent(messages);

        // The root's signals must not reach into the tree that goes.
        UI::XmlBuildContext& context = builder->GetContext();
        // The root itself is left out, so that connections within the main view survive.
        for (const auto& [name, component] : context.mComponents)
            if (component != mRootView.get())
                UI::SignalConnector::DisconnectAll(*mRootView, component);
        for (const auto& [name, action] : context.mActions)
            if (const auto* slots = dynamic_cast<const UI::Slots*>(action))
                UI::SignalConnector::DisconnectAll(*mRootView, slots);

        if (UI::SmartComponent* place = mRootView->GetChildByName(SlotName("Slot ", slot, " View"), true))
        {
            // The builder points into the components under the place, so it is destroyed before
            // they are.
            record.mViewBuilder.reset();
            place->DeleteOwnedChildren();
        }
    }
    SetSlotGuiVisibleParam(slot, false);
}

void BaseController::RemoveAllSlotViews()
{
    for (std::int32_t slot = 1; IsSlotViewSlot(slot); ++slot)
        if (mSlots[static_cast<std::size_t>(slot)].mViewBuilder)
        {
            RemoveSlotView(slot);
            // RemoveSlotView keeps the builder when there is no root or no place for the slot, so
            // it is reset here in any case.
            mSlots[static_cast<std::size_t>(slot)].mViewBuilder.reset();
        }
}

// Brings the view of the edited slot in line with its product. A view that already shows the
// product is kept; otherwise the old one goes first, even if no new one follows.
void BaseController::UpdateSlotGui(std::int32_t slot)
{
    if (!IsSlotViewSlot(slot))
        return;
    SlotRecord& record = mSlots[static_cast<std::size_t>(slot)];
    if (!mRootView)
        return;
    mRootView->mCurrentSlotEdited(slot);
    // The GUI shows the variation of the slot's product among the products the browser lists; without a
    // browser there is no list to place it in.
    if (JuceVelquinLib::PresetBrowserController* catalogue = CatalogueOf(GetPresetManager()))
        mRootView->mCurrentGuiVariation(
            GetProductPartInfo(catalogue->GetModel().mInstrumentKeyIds, record.mProductIndex).mOffset);
    bool built = true;
    // After a failed build or in the minimalistic view the shown name stays empty, so a slot with
    // a named product comes through here at each call and is built as soon as that is possible.
    if (record.mProductName != record.mShownProductName)
    {
        RemoveSlotView(slot);
        const std::int32_t minimalistic = GetReservedInternalParamId(0, kMinimalisticViewInternalIndex);
        const bool mini = minimalistic != -1 && GetParamFloat(static_cast<std::uint32_t>(minimalistic)) > 0.0f;
        // No view is tried in the minimalistic GUI or for product index 0.
        const bool attempt = !mini && record.mProductIndex != 0;
        if (attempt)
        {
            if (BuildSlotView(slot, record.mProductName, false))
                record.mShownProductName = record.mProductName;
            else
            {
                CLog::Log(LogChannel::kGui, CLog::kError, "Building gui failed for " + record.mProductName);
                RemoveSlotView(slot);
                built = false;
            }
        }
        // Holds whether a view was tried, not whether it worked. A failed build is thus reported
        // as invalid below, and "not activated" is kept for slots where none was tried.
        mRootView->GetSlotViewMap()[slot] = attempt;
    }
    // Said on every showing of the slot, also when its view stays as it was.
    if (!built)
        mRootView->mCurrentGuiBuildInvalid();
    if (!mRootView->GetSlotViewMap()[slot])
        mRootView->mCurrentGuiNotActivated();
}

} // namespace Velquin::WrapperLib
