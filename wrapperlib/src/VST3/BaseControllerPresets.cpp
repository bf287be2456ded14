// BaseController: what the preset code asks of the controller.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"

namespace Velquin {
namespace WrapperLib {

// The preset code reaches the controller through these methods: preset manager, undo state, host
// restarts, sample files and editor settings. Export and import both ask
// GetSamplesConfigForProduct how a product stores its samples, then hand the preset and the file
// list to SamplesManager. That configuration comes from a slot holding the product or, when no
// slot does, from the product's actions file. The editor settings go straight to slot 0's
// Preferences object.
JuceVelquinLib::IPresetManager* BaseController::GetPresetManager()
{
    return mPresetManager.get();
}

bool BaseController::IsUndoRecording() const
{
    return mUndoSystem.IsEnabled() && !mUndoSystem.IsBusy();
}

void BaseController::RestartComponent(std::int32_t flags)
{
    // Without a component handler from the host the request is dropped, not kept for later.
    if (componentHandler)
        componentHandler->restartComponent(flags);
}

// --- The sample files that travel with an exported or imported preset.

const SamplesManager* BaseController::FindSamplesManager(std::int32_t productIndex, bool& slotHolds) const
{
    // The flag tells two null results apart: true with null is a slot that holds the product but
    // has no samples manager, false is a product found in no slot.
    slotHolds = true;
    if (productIndex == GetCurrentProductIndex())
        return mSlots[0].mSamplesManager.get();
    // Slot 0 was tested first, so it wins when several slots hold the product; after it, the
    // lowest slot wins.
    for (std::uint32_t slot = 1; slot < kNbSlots; ++slot)
        if (mSlots[slot].mProductIndex == productIndex)
            return mSlots[slot].mSamplesManager.get();
    slotHolds = false;
    return nullptr;
}

bool BaseController::GetSamplesConfigForProduct(std::int32_t productIndex, SamplesExportConfig& config)
{
    bool slotHolds = false;
    if (const SamplesManager* manager = FindSamplesManager(productIndex, slotHolds))
    {
        manager->GetSamplesExportConfig(config);
        return true;
    }
    // A held product without a samples manager has no configuration, and its actions file is not
    // tried.
    if (slotHolds)
        return false;

    // A product no slot holds: the configuration its own actions file gives.
    const std::string name = GetProductDisplayName(productIndex) + kActionsFileSuffix;
    std::string folder;
    if (!Resources::Instance().FindFile(name, folder, false))
        return false;
    // The two parts are joined as they are, so the folder has to end with its separator.
    const std::string path = folder + name;
    try
    {
        // The node pointers below are used until the end of the block, so the document and its
        // text are declared here to live as long.
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(path, document, text, false);
        const XmlNode* element = root ? root->first_node("samplesmanager") : nullptr;
        if (!element)
            return false;
        // Parsing fills a local object that is moved out only at the end, so an exception halfway
        // leaves the caller's configuration unchanged.
        SamplesExportConfig read;
        std::vector<std::string> extensions;
        // The reader passes strings through a converter; this one returns them unchanged.
        const std::function<std::string(const std::string&)> same = [](const std::string& text) { return text; };
        SamplesManager::GetAllParametersAndExtensions<std::string>(
            element, read.mIndexerParams, read.mSampleParams, read.mProcessorParams, extensions, read.mSamplesFolder,
            same, GetProductDisplayName(productIndex), read.mIgnoreExportExtensions, read.mIgnoreExportFolders,
            read.mExportSubfolders);
        config = std::move(read);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] Error on parse file ", path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] Error on parse file ", path);
    }
    return false;
}

void BaseController::AddPresetSamplesToExport(JuceVelquinLib::PresetData& preset,
                                              std::vector<JuceVelquinLib::FileToExport>& files)
{
    // The product is the one named in the preset, not the current one. Without a configuration the
    // file list stays as it was.
    SamplesExportConfig config;
    if (GetSamplesConfigForProduct(preset.mId.mInstrument, config))
        SamplesManager::CollectSamplesForExport(preset, files, config, std::string());
}

void BaseController::RestorePresetSamplesFromImport(JuceVelquinLib::PresetData& preset,
                                                    std::vector<JuceVelquinLib::FileToImport>& files)
{
    SamplesExportConfig config;
    if (GetSamplesConfigForProduct(preset.mId.mInstrument, config))
        SamplesManager::RestoreSamplesFromImport(preset, files, config, std::string());
}

// --- Slot 0's editor settings, kept in its preference file.

bool BaseController::GetPreferenceText(const std::string& key, std::string& value)
{
    return mSlots[0].mPreferences.GetGuiText(key, value);
}

bool BaseController::GetPreferenceInt(const std::string& key, std::int32_t& value)
{
    float stored = 0.f;
    // A value no integer can hold (from a damaged file) counts as absent.
    if (!mSlots[0].mPreferences.GetGuiValue(key, stored) || !(stored > -2147483648.f && stored < 2147483648.f))
        return false;
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. The test above keeps it defined,
    // and also refuses NaN, for which both comparisons are false. On refusal the caller's value is
    // left alone.
    value = static_cast<std::int32_t>(stored);
    return true;
}

void BaseController::SetPreferenceData(const std::string& key, const std::string& value)
{
    mSlots[0].mPreferences.SetGuiString(key, value);
}

void BaseController::SetPreferenceFloat(const std::string& key, float value)
{
    mSlots[0].mPreferences.SetGuiValue(key, value);
}

void BaseController::TakeStoredPreferences()
{
    mSlots[0].mPreferences.TakeStoredGuiValues();
}

} // namespace WrapperLib
} // namespace Velquin
