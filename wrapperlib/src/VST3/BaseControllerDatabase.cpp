// The preset browser controller over the shared preset database.
#include "basictools/CException.h"
#include "basictools/FileStampCache.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/XMLReader/XMLReader.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <filesystem>
#include <memory>
#include <sstream>

namespace Velquin::WrapperLib {

namespace {

// What the preset database takes from the product's GUI XML file: its "database" element and the
// "instruments" list in it.
struct GuiDatabaseConfig
{
    bool mHasDatabase = false;
    bool mHasInstruments = false;
    std::string mInstruments;
};

// The GUI XML file is large and every instance of a process reads the same one: it is parsed once, until
// it changes. Null when it is missing or does not parse.
std::shared_ptr<const GuiDatabaseConfig> ReadGuiDatabaseConfig(const std::string& guiXml)
{
    static FileStampCache<GuiDatabaseConfig> configs;
    FileStamp stamp;
    const bool stamped = ReadFileStamp(guiXml, stamp);
    if (stamped)
        if (std::shared_ptr<const GuiDatabaseConfig> kept = configs.Find(guiXml, stamp))
            return kept;
    XMLReader reader(guiXml);
    const XmlNode* root = reader.IsValid() ? reader.GetRoot() : nullptr;
    if (!root)
        return nullptr;
    auto config = std::make_shared<GuiDatabaseConfig>();
    if (const XmlNode* database = root->first_node("database"))
    {
        config->mHasDatabase = true;
        if (const XmlNode* instruments = database->first_node("instruments"))
        {
            config->mHasInstruments = true;
            config->mInstruments.assign(instruments->value(), instruments->value_size());
        }
    }
    if (stamped)
        configs.Keep(guiXml, stamp, config);
    return config;
}

} // namespace

void BaseController::InitPresetDatabase()
{
    const std::shared_ptr<const GuiDatabaseConfig> config = ReadGuiDatabaseConfig(mGUIXML);
    if (!config)
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "GUI XML file not found for database initialization ", mGUIXML);
        return;
    }
    const std::string defaultName = GetProductName(GetCurrentProductIndex());
    std::vector<std::string> names;
    if (!config->mHasDatabase)
    {
        if (!defaultName.empty())
            names.push_back(defaultName);
    }
    else if (config->mHasInstruments)
    {
        std::istringstream list(config->mInstruments);
        for (std::string piece; std::getline(list, piece, ',');)
        {
            if (GetProductIndexFromName(piece) == 0 && GetProductIndexFromDisplayName(piece) == 0)
                VTHROW("Error: Unknown instrument name '" + piece + "' in gui xml. ");
            names.push_back(piece);
        }
    }
    else if (!defaultName.empty())
    {
        if (GetProductIndexFromName(defaultName) == 0)
            VTHROW("Error: Unknown default instrument name '" + defaultName + "' for browser config. ");
        names.push_back(defaultName);
    }
    // The folder the manager was just given, looked up again only when it has none.
    std::string presetsRoot = mPresetManager->GetPresetsFolder();
    try
    {
        if (presetsRoot.empty())
            presetsRoot = JuceVelquinLib::GetPresetsRootFolder();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "No presets folder for the preset database: ", e.what());
        return;
    }
    const std::string databasePath =
        names.empty() ? std::string() : (std::filesystem::path(presetsRoot) / JuceVelquinLib::kDatabaseFileName).string();
    if (databasePath.empty())
        return;
    // The database opens when the browser or a preset operation first needs it. Whoever asks first, the
    // open runs as the message thread, as it did inside initialize.
    mPresetManager->DeferPresetBrowser([this, databasePath, names] {
        const ScopedMessageThreadAccess access;
        if (mPresetManager && mPresetManager->TakeDeferredPresetBrowser())
            CreatePresetBrowserController(databasePath, names);
    });
}

void BaseController::CreatePresetBrowserController(const std::string& databasePath,
                                                   const std::vector<std::string>& productNames)
{
    if (databasePath.empty())
        return;
    try
    {
        mPresetManager->SetPresetBrowserController(std::make_unique<JuceVelquinLib::PresetBrowserController>(
            databasePath, mPresetManager.get(), productNames));
    }
    catch (const JuceVelquinLib::DatabaseError& e)
    {
        // The instance runs on without browser: saving and loading presets do not need the catalogue.
        CLog::Log(LogChannel::kInit, CLog::kError, "The preset database cannot be opened; no preset browser: ", e.what());
    }
}

} // namespace Velquin::WrapperLib
