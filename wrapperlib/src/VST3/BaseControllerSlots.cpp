// BaseController: putting another product into slot 1 or 2 when a multi-slot preset names it (its engine,
// parameters, actions, MIDI learn ids and preference file), and the refresh of a slot after a preset load.
#include "wrapperlib/src/VST3/BaseController.h"

#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Velquin {
namespace WrapperLib {

namespace {

// The processor whose library path names the product; the default record's (-1: none) when none does.
std::int32_t FindProcessorOfProduct(const std::string& productName)
{
    const std::vector<ProcessorDescriptor>& descriptors = ProcessorDescriptors::Instance().GetDescriptors();
    const auto found = std::find_if(descriptors.begin(), descriptors.end(), [&](const ProcessorDescriptor& d) {
        return d.mLibraryPath.find(productName) != std::string::npos;
    });
    if (found != descriptors.end())
        return found->mProcessorId;
    CLog::Log(LogChannel::kDescription, CLog::kError,
              "The processor fullname has not been found in any libpath xml tags for ", productName);
    return -1; // the default record's: no engine
}

} // namespace

void BaseController::LoadEngineForSlot(std::int32_t slot, std::int32_t productIndex)
{
    if (slot != 1 && slot != 2)
        return;
    const auto s = static_cast<std::uint32_t>(slot);
    SlotRecord& record = mSlots[s];
    const std::string name = GetProductDisplayName(productIndex);
    if (name != record.mProductName)
    {
        CTiming timing("Preload Engine " + name, CLog::kNotice, true);
        if (!record.mProductName.empty())
            record.mPreferences.Save();
        const std::int32_t processorId = productIndex != 0 ? FindProcessorOfProduct(name) : -1;
        if (mPlugInsManager && mProcessDataManager)
        {
            // Widgets forget the old engine's streams before a resize may free them.
            PublishFeedbackStreams(slot, true);
            mProcessDataManager->ClearSlotQueues(s);
            mPlugInsManager->SetPlugInOnSlot(-1, s, 0);
        }
        if (mPresetManager)
            mPresetManager->RemoveSlotFromCurrentPreset(slot);
        RemoveSlotView(slot);
        record.mProductName = name;
        // The slot's actions and samples manager watch the parameters about to go.
        DestroySlotActions(s);

        const std::string fileName = name + kDescriptionFileExtension;
        std::string folder;
        std::int32_t instrument = -1;
        std::string descriptionFolder;
        if (Resources::Instance().FindFile(fileName, folder, false))
        {
            const std::string path = folder + fileName;
            ContentLoader loader(static_cast<std::uint32_t>(productIndex));
            if (loader.Load(path, mHostApplicationName) == ContentLoader::kFailed)
            {
                CLog::Log(LogChannel::kParam, CLog::kError, "The parameter file '", path, "' has not been parsed correctly");
                // The slot holds no product now: the old product's parameters go too.
                CreateAndAddAllParameters(s, -1);
                return;
            }
            instrument = productIndex;
            descriptionFolder = GetFolderPath(path);
        }
        record.mProductIndex = productIndex;
        CreateAndAddAllParameters(s, instrument);

        if (!name.empty())
        {
            CreateAndAddAllParamActions(s, name);
            if (mPlugInsManager && mProcessDataManager)
            {
                mProcessDataManager->ClearSlotQueues(s);
                mPlugInsManager->SetPlugInOnSlot(processorId, s, productIndex);
                if (PlugInHandler* handler = mPlugInsManager->GetHandler(s))
                {
                    const float rate = mMixerContext ? mMixerContext->GetSampleRate() : mSetupSampleRate.load();
                    mProcessDataManager->ResizeFeedbackStreams(s, handler->GetFeedbackStreamCount(), rate);
                    PublishFeedbackStreams(slot);
                }
                if (s >= mPlugInsManager->GetNbSlots())
                    CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processor slot id");
            }
            ResolveVst3MidiParamIds(s, name);

            // A product installed with its own folder keeps its preferences there, any other beside its
            // description.
            std::string programData;
            std::error_code error;
            const std::string ownFolder =
                GetKnownFolderPath(KnownFolder::ProgramData, programData) ? programData + "/Velquin/" + name : std::string();
            if (!ownFolder.empty() && std::filesystem::is_directory(ownFolder, error))
                record.mPreferences.SetFilePath(ownFolder + "/tmp");
            else if (!descriptionFolder.empty())
                InitSlotPreferences(s, descriptionFolder);
        }
    }

    const std::int32_t choice = GetControllerParamId(0, kSlotChoice1);
    if (choice == -1)
        return;
    CLog::Log(LogChannel::kAudioEngine, CLog::kNotice, "[Controller] set param SlotChoice to ", name, " on slot ", slot);
    const auto id = static_cast<std::uint32_t>(choice + slot - 1);
    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(id);
    const std::vector<std::int32_t>& values = desc.GetItemProcessorValues();
    const auto match = std::find(values.begin(), values.end(), productIndex);
    float value = 0.f;
    if (match == values.end())
        value = desc.mDefaultValue.GetFloat(); // data reads as 0, logged
    else if (values.size() > 1)
        value = static_cast<float>(match - values.begin()) / static_cast<float>(values.size() - 1);
    SetParamValue(kOriginEdit, id, ParamValue(value));
}

void BaseController::RefreshSlotAfterPresetLoad(std::uint32_t slot)
{
    mMappingMgr->LoadAllSlots();
    if (slot != 0)
    {
        if (slot < kNbSlots)
        {
            LoadSlotPreferences(slot);
            ApplySlotPreferences(slot);
        }
    }
    else
    {
        // The next controller movement after a load of slot 0 starts a new takeover.
        ResetAllTakeover();
        ResetKeySplit();
    }
    if (!mPresetManager)
        return;

    const std::int32_t current = mPresetManager->GetCurrentSlot();
    if (current != 0)
    {
        const JuceVelquinLib::PresetData preset = mPresetManager->GetCurrentPreset();
        std::int32_t next = current;
        if (preset.mChildren.size() >= 2)
        {
            const bool first = preset.mChildren[0].mInstrument != 0;
            const bool second = preset.mChildren[1].mInstrument != 0;
            if (first && !second)
                next = 1;
            else if (!first && second)
                next = 2;
        }
        mPresetManager->SetCurrentSlot(next);
    }

    // An instance whose preset database could not be opened has no browser to bring up to date; one not
    // opened yet takes the current preset when it opens.
    if (!mPresetManager->IsPresetBrowserDeferred() && !mPresetManager->HasPresetBrowserController())
    {
        CLog::Log(LogChannel::kPreset, CLog::kNotice,
                  "No preset browser: no selection to bring up to date after the load");
        return;
    }
    // The loaded preset becomes the browser's selection, from which its previous and next go on; the
    // toolbar shows the new preset through its own preset-manager notification.
    if (slot == 0)
        if (auto* catalogue =
                dynamic_cast<JuceVelquinLib::PresetBrowserController*>(mPresetManager->PeekPresetBrowserController()))
            catalogue->SelectCurrentPreset();
}

} // namespace WrapperLib
} // namespace Velquin
