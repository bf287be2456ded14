// The editor of the controller: createView, the GUI build and its file choice, the first size of the
// editor, the in-place rebuild, and the host's notifications of the view's life with the GUI-visible state.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "wrapperlib/src/GUI/DarovBaseView.h"
#include "wrapperlib/src/GUI/DarovUIBuilder.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/NKSHostNotifier.h"

#include <algorithm>
#include <exception>

namespace Velquin::WrapperLib {

namespace UI = JuceVelquinLib::DeclarativeUI;

namespace {

// Positions in the parameter tables that the editor reads.
constexpr std::uint32_t kGuiSizeControllerIndex = 8;
constexpr std::uint32_t kGuiVisibleInternalIndex = 12;
constexpr std::uint32_t kMinimalisticViewInternalIndex = 13;
constexpr char kGuiSizePreference[] = "GUI Size";

const char* const kMiniViewFiles[] = {"gui_xml/gui-miniview-generated.xml", "gui_xml/gui-miniview-2-generated.xml",
                                      "gui_xml/gui-miniview-3-generated.xml"};

std::string FileStem(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

DarovBaseView* AsDarovView(Steinberg::IPlugView* view)
{
    return dynamic_cast<DarovBaseView*>(view);
}

} // namespace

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
    builder.SetRootIsPluginView(dynamic_cast<DarovViewComp*>(root) != nullptr);
}

void BaseController::CreateViewComponent()
{
    // The old builder points into the old tree: it goes first; an open view forgets the old root.
    if (DarovBaseView* view = AsDarovView(mPlugView))
    {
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

void BaseController::ReleaseGui()
{
    if (DarovBaseView* view = AsDarovView(mPlugView))
        view->SetViewComponent(nullptr);
    mSlot0Builder.reset();
    mRootView.reset();
}

std::string BaseController::ChooseGuiXmlFile()
{
    std::string name = mGUIXML;
    const std::int32_t minimalistic = GetReservedInternalParamId(0, kMinimalisticViewInternalIndex);
    if (minimalistic != -1)
    {
        const float value = GetParamFloat(static_cast<std::uint32_t>(minimalistic));
        if (value > 0.0f)
        {
            const int k = std::clamp(static_cast<int>(value * 4.0f), 0, 3);
            if (k > 0)
                name = kMiniViewFiles[k - 1];
        }
    }
    if (name.empty())
        name = FileStem(GetDyLibFullPath()) + kGuiFileSuffix;
    return name;
}

bool BaseController::BuildGui(bool debug)
{
    CreateViewComponent();
    mSlot0Builder = CreateUIBuilder(0, "", mRootView.get());
    UI::XmlBuildContext& context = mSlot0Builder->GetContext();
    context.mHosted = true;
    context.mStandalone = IsStandalone();
    context.mNksHost = mNKSHostNotifier && mNKSHostNotifier->IsNksHost();
    context.mSamplesManager = GetSlotSamplesManager(0);

    const std::string name = ChooseGuiXmlFile();
    std::string path;
    std::string folder;
    if (!name.empty() && name.front() == '/' && juce::File(juce::String::fromUTF8(name.c_str())).existsAsFile())
        path = name;
    else if (Resources::Instance().FindFile(name, folder, false))
        path = folder + name;
    else
        CLog::Log(kChannelDescription, CLog::kError, "[XML] File not found " + name);

    auto& images = JuceVelquinLib::VelquinImageManager::Instance();
    images.mCheckCase = debug;
    if (!debug)
        images.mCheckedPaths.clear();
    mSlot0Builder->SetGuiDebugFlags(UI::UIBuilder::kDebugStrictParameters |
                                    (debug ? UI::UIBuilder::kDebugRecordUsedNames : 0u));
    const bool built = mSlot0Builder->BuildUI(path, "", true);
    images.mCheckCase = false;
    images.mCheckedPaths.clear();

    if (DarovBaseView* view = AsDarovView(mPlugView))
    {
        view->AttachBuilder(mSlot0Builder.get());
        mRootView->SetParentView(view);
        NotifySlotRefresh(0, 2);
        view->setBounds(0, 0, view->getWidth(), view->getHeight());
        view->UpdateChildrenBounds();
    }
    mRootView->mGuiLoaded();
    return built;
}

bool BaseController::RebuildGui()
{
    if (DarovBaseView* view = AsDarovView(mPlugView))
        return view->RebuildGui();
    return false;
}

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString)
{
    const ScopedMessageThreadAccess access;
    mViewLoading = true;
    if (mMappingMgr)
        mMappingMgr->SetViewLoading(true);
    CLog::Log(kChannelInit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    DarovBaseView* view = nullptr;
    {
        const CTiming timing("Create View", 2, true);
        // Every step is guarded: a GUI that throws while it builds leaves an editor with its error.
        try
        {
            bool built = true;
            if (!mRootView || !mSlot0Builder)
                built = BuildGui(false);
            view = new DarovBaseView(this, Steinberg::ViewRect(0, 0, mRootView->getWidth(), mRootView->getHeight()),
                                     mSlot0Builder.get(), mRootView.get(), built);
            mPlugView = view;
            mRootView->SetParentView(view);

            float stored = 0.0f;
            bool found = false;
            for (const auto& preference : mSlots[0].mPreferences.GetParamPrefs())
                if (preference.mName == kGuiSizePreference)
                {
                    stored = preference.mValue;
                    found = true;
                }
            if (found)
            {
                const std::int32_t id = GetControllerParamId(0, kGuiSizeControllerIndex);
                if (id != -1)
                    SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(stored));
            }
            else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(
                         mRootView->getScreenPosition()))
                mSlot0Builder->FitResolutionToScreen(display->userArea.getWidth(), display->userArea.getHeight(),
                                                     static_cast<float>(display->scale));
            NotifySlotRefresh(0, 2);
            mRootView->UpdateViewSize();
            StartNKSColorUpdater();
        }
        catch (const std::exception& e)
        {
            CLog::Log(kChannelInternal, CLog::kError, std::string("exception caught when creating view :") + e.what());
        }
        catch (...)
        {
            CLog::Log(kChannelInternal, CLog::kError, "non std exception caught when creating view");
        }
    }
    mViewLoading = false;
    if (mMappingMgr)
        mMappingMgr->SetViewLoading(false);
    if (!view)
    {
        CLog::Log(kChannelGui, CLog::kError, "gui not loaded");
        return nullptr;
    }
    CLog::Log(kChannelInit, CLog::kDebug, "Out : ", VLOG_CALLSITE);
    return view;
}

void BaseController::editorAttached(Steinberg::Vst::EditorView*)
{
    CLog::Log(kChannelInit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    const ScopedMessageThreadAccess access;
    SetGuiVisible(true);
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView*)
{
    CLog::Log(kChannelExit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    const ScopedMessageThreadAccess access;
    SetGuiVisible(false);
}

void BaseController::editorDestroyed(Steinberg::Vst::EditorView* editor)
{
    CLog::Log(kChannelExit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    const ScopedMessageThreadAccess access;
    if (!editor)
        CLog::Log(kChannelGui, CLog::kError, "inView is null");
    if (!mPlugView)
    {
        CLog::Log(kChannelGui, CLog::kError, "mPlugView already destroyed and null");
        return;
    }
    if (!editor)
        CLog::Log(kChannelGui, CLog::kWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway");
    else if (static_cast<Steinberg::IPlugView*>(editor) != mPlugView)
    {
        // A host that opened the next view before releasing this one: the live view stays.
        CLog::Log(kChannelGui, CLog::kNotice, "an editor view other than the current one was destroyed");
        return;
    }
    mPlugView = nullptr;
    if (mRootView)
    {
        mRootView->DetachOpenGLContext();
        mRootView->SetParentView(nullptr);
    }
    CLog::Log(kChannelExit, CLog::kDebug, "Out : ", VLOG_CALLSITE);
}

void BaseController::SetGuiVisible(bool visible)
{
    mControllerState.mSlotGuiVisible[0].store(visible);
    if (!IsReady())
        return;
    const std::int32_t id = GetReservedInternalParamId(0, kGuiVisibleInternalIndex);
    if (id != -1)
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(visible ? 1.0f : 0.0f));
}

bool BaseController::SetMinimalisticView(bool on)
{
    const std::int32_t id = GetReservedInternalParamId(0, kMinimalisticViewInternalIndex);
    if (id == -1)
        return false;
    return SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(on ? 1.0f : 0.0f));
}

} // namespace Velquin::WrapperLib
