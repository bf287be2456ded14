/*
 * Loads, saves and deletes presets kept as XML files, for groups of parameters called targets.
 * Create collects the widgets, actions and parameters of each target from the XML node, and
 * RefreshPresetLists scans the factory and user folders into two lists that share one index,
 * factory names first. Loading and saving both go through InitParamIdsFromTarget, which fills
 * mParamList; a position in that list is what a preset file stores as a parameter's id. Failures
 * leave a code in mError for GetErrorText. A change of a name parameter comes back through
 * UpdateViewFromModel, which tells the linked handlers.
 */
#include "jucevelquinlib/src/actions/LocalPresetManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace {

constexpr char kFactoryFolder[] = "Factory";
constexpr char kUserFolder[] = "User";
constexpr char kControlled[] = "controlled";

// Gives an empty string for an absent attribute, so callers can't tell it from an empty one.
std::string AliasedAttribute(const XmlNode* node, const char* name, const XmlBuildContext& context)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute != nullptr ? ApplyStringAliases(AttributeText(attribute),
                                                     context.mStringConstants)
                                : std::string();
}

// An absent attribute counts as false, which makes each of the switches read through here opt-in.
bool BoolAttribute(const XmlNode* node, const char* name, const XmlBuildContext& context)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute != nullptr && GetBoolAttributeWithConstants(attribute, name, context.mNumberConstants);
}

// Counts direct children only; IsPresetValid compares the result with the number the file
// declares.
std::size_t CountChildren(const XmlNode* root, const char* name)
{
    std::size_t count = 0;
    for (const XmlNode* child = root->first_node(name); child != nullptr; child = child->next_sibling(name))
        ++count;
    return count;
}

// The bytes of a text cut or padded with zero bytes to `size`, never cutting a UTF-8 character in two.
std::vector<char> FitName(const std::string& name, std::size_t size)
{
    // With a size of 4, "abcé" takes 5 bytes in UTF-8, so it is cut to "abc" and one zero byte
    // follows. A name that fills the size exactly gets no closing zero, which GetPresetNameParam
    // allows for.
    const std::size_t length = Utf8CutLength(name, size);
    std::vector<char> bytes(size, '\0');
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length), bytes.begin());
    return bytes;
}

// Files of `folder` with the extension, as names under the prefix, sorted in byte order.
std::vector<std::string> ScanFolder(const fs::path& folder, const std::string& extension, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads keep an unreadable folder from throwing. A failed increment ends
    // the loop, and the names found so far are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        // The extension is given without its dot and compared exactly, case included: "xml"
        // matches "Lead.xml" but not "Lead.XML". An entry whose type can't be read is skipped
        // without ending the scan.
        if (!it->is_regular_file(typeError) || it->path().extension().string() != "." + extension)
            continue;
        // Only the last extension goes, so "Lead.v2.xml" is listed as "Lead.v2" and
        // GetPresetPathFromIdx can rebuild the file name by adding the extension again.
        const std::string stem = it->path().stem().string();
        names.push_back(prefix.empty() ? stem : prefix + "/" + stem);
    }
    if (error)
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Could not list the presets of " + folder.string() + " : " + error.message());
    std::sort(names.begin(), names.end());
    return names;
}

// Builds one list: names at the top level first, then with `subfolders` those one level down, as
// "Bass/Deep". The two parts are sorted apart, so turning subfolders on does not change the
// indexes of the top-level names within this list.
std::vector<std::string> ScanList(const fs::path& folder, const std::string& extension, bool subfolders,
                                  bool defaultFirst)
{
    std::error_code error;
    // A folder that does not exist yet gives an empty list and no log entry, since the user's
    // folder may only be made at the first save.
    if (folder.empty() || !fs::is_directory(folder, error))
        return {};
    std::vector<std::string> names = ScanFolder(folder, extension, std::string());
    if (defaultFirst)
    {
        // Moves "Default" to the front and keeps the order of the rest: Bass, Default, Lead
        // becomes Default, Bass, Lead.
        const auto found = std::find(names.begin(), names.end(), "Default");
        if (found != names.end())
            std::rotate(names.begin(), found, found + 1);
    }
    if (subfolders)
    {
        std::vector<std::string> nested;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        {
            std::error_code typeError;
            if (!it->is_directory(typeError))
                continue;
            const std::vector<std::string> inner =
                ScanFolder(it->path(), extension, it->path().filename().string());
            nested.insert(nested.end(), inner.begin(), inner.end());
        }
        std::sort(nested.begin(), nested.end());
        names.insert(names.end(), nested.begin(), nested.end());
    }
    return names;
}

// Adds a component (and with `recursive` its descendants, parent first) that is bound to parameters.
void AddViews(SmartComponent* component, bool recursive, LocalPresetManager::Target& target,
              std::vector<std::int32_t>& ids)
{
    if (auto* view = dynamic_cast<IViewControlled*>(component))
    {
        // The -1 marks an item whose parameters come from the view; InitParamIdsFromTarget reads
        // the view's entries again at each load or save. The ids gathered here are for the
        // manager's own binding.
        target.push_back({view, -1});
        for (std::size_t k = 0; k < view->GetEntries().size(); ++k)
            ids.push_back(view->GetEntries()[k].paramId);
    }
    if (!recursive)
        return;
    // The smaller of the two counts bounds the walk, so it goes no further than the children the
    // component both owns and currently holds.
    const std::size_t children =
        std::min(component->GetOwnedChildCount(), static_cast<std::size_t>(component->getNumChildComponents()));
    for (std::size_t i = 0; i < children; ++i)
        AddViews(component->GetOwnedChild(i), true, target, ids);
}

// Closes the undo transaction of a load however the load ends. A load made inside a transaction that is
// already open (a preset strip's or a macro's) joins it: opening another would split that step in two and
// closing it would end the caller's early.
class TransactionScope
{
public:
    // Keeps the undo system only when this scope opens the transaction itself, so the destructor
    // closes nothing that a caller began. A null undo system makes the whole scope do nothing.
    TransactionScope(IUndoSystem* undo, const std::string& name, bool reverse)
        : mUndo(undo != nullptr && !undo->IsTransactionOpen() ? undo : nullptr)
    {
        if (mUndo != nullptr)
            mUndo->BeginTransaction(name, reverse);
    }
    ~TransactionScope()
    {
        if (mUndo != nullptr)
            mUndo->EndTransaction(false);
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    IUndoSystem* mUndo;
};

} // namespace

// Manager and handler point at each other without owning each other, so whichever goes first
// clears the link: here the handler leaves the manager's list, and the manager's destructor resets
// mManager in its handlers.
LocalPresetManager::GuiHandler::~GuiHandler()
{
    if (mManager != nullptr)
        mManager->Unlink(this);
}

LocalPresetManager::LocalPresetManager(const std::string& name, IParameterControllerGenerator* generator,
                                       const std::vector<std::int32_t>& ids)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name)
{
    RegisterSlot<void()>("LoadPrevious", [this] { LoadByStep(-1); });
    RegisterSlot<void()>("LoadNext", [this] { LoadByStep(1); });
    // An index outside the combined lists is dropped here without a log entry and without touching
    // mError, unlike a direct call of LoadPreset.
    RegisterSlot<void(int)>("LoadIdx", [this](int index) {
        const std::int64_t count = static_cast<std::int64_t>(mFactoryPresets.size() + mUserPresets.size());
        if (index >= 0 && index < count)
            LoadPreset(index, mCurrentTarget);
    });
}

LocalPresetManager::~LocalPresetManager()
{
    for (GuiHandler* handler : mHandlers)
        handler->mManager = nullptr;
}

// Takes the handler off the list but does not reset its mManager; that is left to the caller,
// which is either destroying the handler or giving it another manager.
void LocalPresetManager::Unlink(GuiHandler* handler)
{
    mHandlers.erase(std::remove(mHandlers.begin(), mHandlers.end(), handler), mHandlers.end());
}

// Steps through the factory and user presets as one ring and loads into the target used last. With
// 3 presets, a step of -1 from 0 gives 2, and a step of 1 from 2 gives 3, which wraps to 0.
void LocalPresetManager::LoadByStep(std::int64_t step)
{
    const std::int64_t count = static_cast<std::int64_t>(mFactoryPresets.size() + mUserPresets.size());
    if (count == 0)
        return; // nothing to step through
    const std::int64_t current = static_cast<std::int64_t>(mCurrentPreset);
    std::int64_t index = current + step;
    if (step < 0 && current == 0)
        index = count - 1;
    // Also brings a current index left over from a longer list back in range: with 3 presets left,
    // 5 - 1 = 4 becomes 1. Adding count before the second remainder is for negative values, for
    // which % gives a negative result in C++.
    index = ((index % count) + count) % count;
    LoadPreset(index, mCurrentTarget);
}

// Reads the targets before it makes the manager, because the base class takes the full list of
// parameter ids in its constructor. Throws for wrong "controlled" nodes and unsuitable handlers,
// but only logs unknown parameters. The caller takes ownership of the returned pointer.
LocalPresetManager* LocalPresetManager::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    std::vector<Target> targets;
    std::vector<std::uint32_t> nameParams;
    std::vector<std::int32_t> ids;
    // Gives -1 when the context has no resolver, the same answer as for an unknown parameter.
    const auto resolve = [&](const std::string& parameter) {
        bool internal = false;
        return context.mParameterResolver ? context.mParameterResolver(name, parameter, internal) : -1;
    };

    UIBuilderUtils::ForEachExpandedChild(
        node, context, "controlled-block",
        [&](XmlNode* block) {
            // One entry goes into targets and one into nameParams for each block, also when the
            // block has no usable name parameter. The two lists must stay in step, because the
            // same target index is used for both.
            targets.emplace_back();
            Target& target = targets.back();
            const std::string nameParam = AliasedAttribute(block, "preset-name-param", context);
            const std::int32_t nameId = nameParam.empty() ? -1 : resolve(nameParam);
            // Only -1 means unknown: internal parameters have the top bit of their id set.
            if (!nameParam.empty() && nameId == -1)
                VLOG(LogChannel::kLocalPresets, CLog::kError, " " + name + ": unknown preset name parameter " + nameParam);
            if (nameId != -1)
                ids.push_back(nameId);
            nameParams.push_back(nameId != -1 ? static_cast<std::uint32_t>(nameId) : kNoNameParam);

            UIBuilderUtils::ForEachExpandedChild(
                block, context, kControlled,
                [&](XmlNode* controlled) {
                    const XmlAttribute* widget = controlled->first_attribute("name");
                    const XmlAttribute* param = controlled->first_attribute("param");
                    if (widget != nullptr && param != nullptr)
                        VTHROW(name + ": " + kControlled + " can't have both 'name' and 'param' attribute.");
                    if (widget == nullptr && param == nullptr)
                        VTHROW(name + ": " + kControlled + " requires either 'name' or 'param' attribute.");
                    if (param != nullptr)
                    {
                      const std::string parameter = ApplyStringAliases(
                          AttributeText(param), context.mStringConstants);
                      const std::int32_t id = resolve(parameter);
                      if (id == -1) {
                        VLOG(LogChannel::kLocalPresets, CLog::kError,
                             " " + name + ": unknown parameter " + parameter);
                        // Leaves only this "controlled" node out; the next ones are still read. As
                        // it takes no place in the target, the parameters after it get lower
                        // positions.
                        return;
                        }
                        ids.push_back(id);
                        target.push_back({nullptr, id});
                        return;
                    }
                    const std::string widgetName = ApplyStringAliases(
                        AttributeText(widget), context.mStringConstants);
                    // A component is looked for first, and an action only when no component has
                    // the name. "recursive" applies to components alone. A name that finds neither
                    // adds nothing.
                    if (SmartComponent* component = context.FindComponent(widgetName))
                        AddViews(component, BoolAttribute(controlled, "recursive", context), target, ids);
                    else if (auto* view = dynamic_cast<IViewControlled*>(context.FindAction(widgetName)))
                    {
                        target.push_back({view, -1});
                        for (const ParamControllerEntry& entry : view->GetEntries())
                            ids.push_back(entry.paramId);
                    }
                },
                0);
        },
        0);

    // The unique_ptr frees the manager if one of the steps below throws, and its destructor then
    // resets the handlers already linked.
    std::unique_ptr<LocalPresetManager> manager(new LocalPresetManager(name, context.mBuilder, ids));
    manager->mTargets = std::move(targets);
    manager->mNameParams = std::move(nameParams);

    const XmlAttribute* extension = node->first_attribute("extension");
    CheckRequiredAttribute(extension, __FILE__, __LINE__, "extension", name);
    const XmlAttribute* path = node->first_attribute("path");
    CheckRequiredAttribute(path, __FILE__, __LINE__, "path", name);
    // The extension must be set before SetPresetFolder, which scans the folders and picks the
    // files by it.
    manager->mExtension =
        ApplyStringAliases(AttributeText(extension), context.mStringConstants);
    std::string resources = context.mResourcesFolder;
    if (resources.empty())
        resources = Resources::Instance().GetResourcesFolder();
    manager->SetPresetFolder(
        resources,
        ApplyStringAliases(AttributeText(path), context.mStringConstants));

    manager->mShowSubfolders = BoolAttribute(node, "show-subfolders", context);
    manager->mSaveOnlyShownTargets = BoolAttribute(node, "save-only-shown-targets", context);
    manager->mSaveAllTargets = BoolAttribute(node, "save-all-targets", context);
    manager->mHistoryDescription = AliasedAttribute(node, "history-description", context);
    manager->mReverseUndo = BoolAttribute(node, "reverse-undo", context);
    // SetPresetFolder has already scanned, but before mShowSubfolders was read; a second scan is
    // needed to pick up the subfolders.
    if (manager->mShowSubfolders)
        manager->RefreshPresetLists();

    // The node may carry several "handler" attributes, each naming one component.
    for (XmlAttributeCursor handler = FindAttribute(node, "handler"); handler; handler.Next())
    {
      const std::string handlerName = ApplyStringAliases(
          AttributeText(handler.Get()), context.mStringConstants);
      SmartComponent *component = context.FindComponent(handlerName);
      if (component == nullptr)
        VTHROW("Local Preset Manager : handler " + handlerName + " not found.");
      auto *gui = dynamic_cast<GuiHandler *>(component);
      if (gui == nullptr)
        VTHROW("Local Preset Manager : handler " + handlerName +
               " not a GuiHandler.");
      // A handler has one mManager pointer, so it serves one manager at a time. Leaving it in the
      // former manager's list would let that manager keep calling it, or reset its pointer when
      // destroyed.
      if (gui->mManager != nullptr && gui->mManager != manager.get())
        gui->mManager->Unlink(gui);
      manager->mHandlers.push_back(gui);
      gui->mManager = manager.get();
    }
    // An index into the entries of each view, used by InitParamIdsFromTarget. Changing it reorders
    // the positions stored in preset files.
    if (const XmlAttribute* prioritary = node->first_attribute("prioritary-param"))
      manager->mPrioritaryParam = std::atoi(AttributeText(prioritary).c_str());

    // Without a builder or a preset manager mUndo is not set here, and loads then run outside a
    // transaction.
    if (context.mBuilder != nullptr && context.mBuilder->GetPresetManager() != nullptr)
        manager->mUndo = context.mBuilder->GetPresetManager()->GetUndoSystem();
    return manager.release();
}

// The result ends with a slash, which SetPresetFolder relies on when it appends the user folder's
// name and compares the two paths as text.
std::string LocalPresetManager::PresetFolderFor(const std::string& resourcesFolder, const std::string& path)
{
    return GetFolderPath(resourcesFolder) + "/resources/" + path + "/";
}

// Chooses between three results: an empty string when nothing is writable, the folder beside the
// factory presets when the resources themselves are writable, and otherwise a folder under the
// user's data. No separator is put between the user data folder and `path`, so the former has to
// end with one.
std::string LocalPresetManager::UserFolderFor(const Resources& resources, const std::string& resourcesFolder,
                                              const std::string& path)
{
    const std::string writable = resources.GetWritableResourcesFolder(resourcesFolder);
    if (writable.empty())
        return std::string();
    if (writable == resourcesFolder)
        return PresetFolderFor(resourcesFolder, path) + kUserFolder + "/";
    const std::string userData = resources.GetUserDataFolder();
    return userData.empty() ? std::string() : userData + path + "/" + kUserFolder + "/";
}

// Sets both folders and fills the lists. Only an empty path throws; a folder that can't be found
// or made is logged, and the manager goes on with what it can read.
void LocalPresetManager::SetPresetFolder(const std::string& resourcesFolder, const std::string& path)
{
    if (path.empty())
        VTHROW("Local Preset Manager : The preset path is empty.");
    mPresetFolder = PresetFolderFor(resourcesFolder, path);
    mUserFolder = UserFolderFor(Resources::Instance(), resourcesFolder, path);
    if (mUserFolder.empty())
        VLOG(LogChannel::kLocalPresets, CLog::kError, " No folder for the user presets of " + mPresetFolder);
    // Beside writable resources the folders are made now; inside the bundle nothing is, and the user's
    // folder waits for the first save.
    if (mUserFolder == mPresetFolder + kUserFolder + "/")
    {
        std::error_code error;
        // Making the factory folder also makes mPresetFolder above it. The user folder is tried
        // only when that worked, so the first error is the one logged.
        fs::create_directories(fs::path(mPresetFolder) / kFactoryFolder, error);
        if (!error)
            fs::create_directories(mUserFolder, error);
        if (error)
            VLOG(LogChannel::kLocalPresets, CLog::kError, " Could not create the preset folders in " + mPresetFolder + " : "
                                             + error.message());
    }
    RefreshPresetLists();
}

// Rebuilds both lists from disk. An index is good only until the next call, because a saved or
// deleted file shifts the names sorted after it, and an added factory file shifts the user part
// too.
void LocalPresetManager::RefreshPresetLists()
{
    mFactoryPresets = ScanList(fs::path(mPresetFolder) / kFactoryFolder, mExtension, mShowSubfolders, true);
    mUserPresets = ScanList(mUserFolder.empty() ? fs::path() : fs::path(mUserFolder), mExtension, mShowSubfolders,
                            false);
}

// Turns a combined index into a file path. With 3 factory and 2 user presets, 0 to 2 are factory
// files, 3 is the first user file and 5 is out of bounds. An empty result means failure, with the
// reason in mError.
std::string LocalPresetManager::GetPresetPathFromIdx(std::int64_t index)
{
    const std::int64_t factory = static_cast<std::int64_t>(mFactoryPresets.size());
    const std::int64_t count = factory + static_cast<std::int64_t>(mUserPresets.size());
    if (index < 0 || index >= count)
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Preset idx out of bounds.");
        mError = kIndexOutOfBounds;
        return std::string();
    }
    const fs::path path =
        index < factory
            ? fs::path(mPresetFolder) / kFactoryFolder
                  / (mFactoryPresets[static_cast<std::size_t>(index)] + "." + mExtension)
            : fs::path(mUserFolder) / (mUserPresets[static_cast<std::size_t>(index - factory)] + "." + mExtension);
    std::error_code error;
    // The lists may be older than the folder, so the file is checked again. One that has gone
    // since the scan is reported as kCorrupted.
    if (fs::is_regular_file(path, error))
        return path.string();
    mError = kCorrupted;
    return std::string();
}

std::string LocalPresetManager::GetPresetNameFromIdx(std::int64_t index)
{
    const std::int64_t factory = static_cast<std::int64_t>(mFactoryPresets.size());
    if (index < 0 || index >= factory + static_cast<std::int64_t>(mUserPresets.size()))
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Preset idx out of bounds.");
        mError = kIndexOutOfBounds;
        return std::string();
    }
    const std::string& name = index < factory ? mFactoryPresets[static_cast<std::size_t>(index)]
                                              : mUserPresets[static_cast<std::size_t>(index - factory)];
    const std::size_t slash = name.find('/');
    // Shows "Bass/Deep" as "Deep", so presets from two subfolders can have the same displayed
    // name; the index is what tells them apart.
    return mShowSubfolders && slash != std::string::npos ? name.substr(slash + 1) : name;
}

// Describes the last code stored. LoadPreset, SavePreset and DeletePreset reset it when they
// start, so the text has to be read before the next of these calls.
std::string LocalPresetManager::GetErrorText() const
{
    switch (mError)
    {
    case kNoError: return "No error.";
    case kBadTarget: return "Could not load/save parameters.";
    case kIndexOutOfBounds: return "File not found.";
    case kCannotOpen: return "Could not open file.";
    case kCorrupted: return "Corrupted file.";
    case kCannotRead: return "Could not read file.";
    case kAlreadyExisting: return "Preset already existing. Please choose another name.";
    case kCannotCreate: return "Could not create file.";
    case kCannotWrite: return "Could not write in file.";
    case kFactoryNotRemovable: return "Removing factory presets is not allowed.";
    default: return std::string();
    }
}

// The caller supplies the document and the text buffer and keeps both for as long as it uses the
// returned root.
XmlNode* LocalPresetManager::OpenPreset(const std::string& path, XmlDocument& document, std::string& buffer)
{
    // mError is left alone here, so the reason GetPresetPathFromIdx stored for its empty path
    // still reaches the user.
    if (path.empty())
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " OpenPreset : specified path is empty.");
        return nullptr;
    }
    XmlNode* root = ReadXmlRootNode(path, document, buffer, false);
    if (root == nullptr)
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Error on opening XML file (" + path + ")");
        mError = kCannotOpen;
    }
    return root;
}

// Turns an exception from reading the XML into a null root and kCannotOpen, so that LoadPreset and
// DeletePreset have one kind of failure to handle.
XmlNode* LocalPresetManager::OpenPresetCaught(const std::string& path, XmlDocument& document, std::string& buffer)
{
    try
    {
        return OpenPreset(path, document, buffer);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Error on opening XML file (" + path + ") : " + e.what());
        mError = kCannotOpen;
        return nullptr;
    }
}

// Checks the declared number of parameters against the "param" nodes present, which catches files
// cut short or edited by hand: "nb-params" 12 with 11 nodes is refused. `count` is to be used only
// after a true result.
bool LocalPresetManager::IsPresetValid(const XmlNode* root, std::int32_t& count)
{
    const XmlNode* size = root->first_node("size");
    if (size == nullptr)
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Invalid preset : no size node found.");
        mError = kCorrupted;
        return false;
    }
    const XmlAttribute* params = size->first_attribute("nb-params");
    if (params == nullptr)
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Invalid preset : invalid size node format.");
        mError = kCorrupted;
        return false;
    }
    count = std::atoi(AttributeText(params).c_str());
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // number.
    if (count < 0 || static_cast<std::size_t>(count) != CountChildren(root, "param"))
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Invalid preset : inconsistent nb of param between size node and param nodes.");
        mError = kCorrupted;
        return false;
    }
    return true;
}

// Only the exact flag "Factory" protects a file. No protection node, no flag or an unknown value
// counts as a user preset.
bool LocalPresetManager::IsFactory(const XmlNode* root)
{
    const XmlNode* protection = root->first_node("protection");
    const XmlAttribute* flag = protection != nullptr ? protection->first_attribute("flag") : nullptr;
    if (flag == nullptr)
        return false;
    const std::string value = AttributeText(flag);
    if (value == "Factory")
        return true;
    if (value != "User")
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Unkonwn protection flag. Set to User by default");
    return false;
}

// Fills mParamList for one target, or for all of them with mSaveAllTargets. Its order is part of
// the file format: SavePreset writes positions as ids and LoadPreset looks them up again, so a
// change to the order or to the filter below gives existing files another meaning. A parameter
// reached twice takes two positions.
bool LocalPresetManager::InitParamIdsFromTarget(std::size_t target)
{
    if (target >= mTargets.size())
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Trying to set param ids from an out of bounds target");
        mError = kBadTarget;
        return false;
    }
    mParamList.clear();
    const std::size_t first = mSaveAllTargets ? 0 : target;
    const std::size_t last = mSaveAllTargets ? mTargets.size() : target + 1;
    for (std::size_t t = first; t < last; ++t)
        for (const TargetItem& item : mTargets[t])
        {
            if (item.view == nullptr)
            {
                mParamList.push_back({static_cast<std::uint32_t>(item.paramId), 1});
                continue;
            }
            std::uint8_t shown = 1;
            // A hidden view's parameters are marked but stay in the list, so the positions of the
            // others don't depend on what is on screen. A view without a component, such as an
            // action, counts as shown.
            if (mSaveOnlyShownTargets && item.view->GetComponent() != nullptr)
                shown = item.view->GetComponent()->isShowing() ? 1 : 0;
            const auto& entries = item.view->GetEntries();
            for (std::size_t k = 0; k < entries.size(); ++k)
            {
                const ParamEntry entry{static_cast<std::uint32_t>(entries[k].paramId), shown};
                // Goes to the front of the whole list, ahead of earlier views too. With the index
                // 1 and the views (a0, a1) and (b0, b1), the list ends as b1, a1, a0, b0.
                if (static_cast<std::int64_t>(k) == mPrioritaryParam)
                    mParamList.insert(mParamList.begin(), entry);
                else
                    mParamList.push_back(entry);
            }
        }
    // Drops the entries with no controller of their own, those that don't belong in a preset and
    // those whose lookup throws. Comparing ids catches a lookup that answers with another
    // parameter's controller. LoadPreset and SavePreset count on this filter when they use a
    // controller without testing it for null.
    mParamList.erase(std::remove_if(mParamList.begin(), mParamList.end(),
                                    [this](const ParamEntry& entry) {
                                        const auto id = static_cast<std::int32_t>(entry.id);
                                        try
                                        {
                                            IParameterController* controller = GetParameterController(id);
                                            return controller == nullptr || controller->GetParamId() != id
                                                   || !controller->AffectsPreset();
                                        }
                                        catch (const std::exception&)
                                        {
                                            return true;
                                        }
                                    }),
                     mParamList.end());
    return true;
}

// Loads the preset at a combined index into a target. The file is opened, checked and read in full
// first, so a bad file returns false with the parameters as they were. The current target and
// preset change only on success.
bool LocalPresetManager::LoadPreset(std::int64_t index, std::size_t target)
{
    mError = kNoError;
    if (!InitParamIdsFromTarget(target))
        return false;
    const std::string path = GetPresetPathFromIdx(index);
    XmlDocument document;
    std::string buffer;
    XmlNode* root = OpenPresetCaught(path, document, buffer);
    std::int32_t count = 0;
    if (root == nullptr || !IsPresetValid(root, count))
    {
        mParamList.clear();
        return false;
    }

    // Every value is read before anything is applied.
    std::vector<std::pair<std::int64_t, std::string>> values;
    std::int64_t ordinal = 0;
    for (const XmlNode* param = root->first_node("param"); param != nullptr;
         param = param->next_sibling("param"), ++ordinal)
    {
        const XmlAttribute* id = param->first_attribute("id");
        const XmlAttribute* value = param->first_attribute("value");
        if (value == nullptr || static_cast<std::int64_t>(values.size()) >= count)
        {
            VLOG(LogChannel::kLocalPresets, CLog::kError, " Error while reading preset " + path);
            mError = kCannotRead;
            mParamList.clear();
            return false;
        }
        // A node without an id takes its place among the "param" nodes as its position, so the
        // third one gets 2.
        values.emplace_back(id != nullptr ? std::atoi(AttributeText(id).c_str())
                                          : ordinal,
                            AttributeText(value));
    }

    {
        // The block ends the transaction before the method returns, also when a setter throws.
        // With no history description, a preset called "Warm" gives the step the name "Load Warm".
        const TransactionScope transaction(
            mUndo, (mHistoryDescription.empty() ? std::string("Load") : mHistoryDescription) + " "
                       + GetPresetNameFromIdx(index),
            mReverseUndo);
        for (std::size_t j = 0; j < values.size(); ++j)
        {
            const std::int64_t position = values[j].first;
            // Skips an id that has no place in the current list, as when a file was saved with
            // more parameters than the target has now.
            if (position < 0 || position >= static_cast<std::int64_t>(mParamList.size()))
                continue;
            const auto id = static_cast<std::int32_t>(mParamList[static_cast<std::size_t>(position)].id);
            IParameterController* controller = GetParameterController(id);
            if (controller->IsDataParameter())
            {
                juce::MemoryOutputStream decoded;
                if (!juce::Base64::convertFromBase64(decoded, juce::StringRef(values[j].second.c_str())))
                    VLOG(LogChannel::kLocalPresets, CLog::kError, " Error while reading preset (bad data for param index "
                                                     + std::to_string(j) + " - name " + controller->GetName() + ")");
                // The block always has the size the controller reports: 10 decoded bytes for a
                // 16-byte parameter are followed by 6 zeros, and longer data is cut.
                std::vector<char> bytes(controller->GetData().size, '\0');
                std::copy_n(static_cast<const char*>(decoded.getData()), std::min(bytes.size(), decoded.getDataSize()),
                            bytes.begin());
                SetParamData(id, bytes.data(), bytes.size(), true);
            }
            else
                SetParamValue(id, static_cast<float>(ParseLeadingDouble(values[j].second)), true);
        }
        for (std::size_t p = values.size(); p < mParamList.size(); ++p)
        {
            const auto id = static_cast<std::int32_t>(mParamList[p].id);
            IParameterController* controller = GetParameterController(id);
            if (!controller->IsDataParameter())
                SetParamValue(id, controller->GetDefaultValue(), true);
        }
        mParamList.clear();
        // Set inside the transaction, so the shown preset name belongs to the same undo step as
        // the values.
        SetPresetNameParam(target, GetPresetNameFromIdx(index));
        mCurrentTarget = target;
        mCurrentPreset = static_cast<std::uint64_t>(index);
    }
    return true;
}

// Writes the target's present values under the user folder. With mustNotExist an existing file of
// that name is left alone and reported; without it the file is overwritten.
bool LocalPresetManager::SavePreset(const std::string& name, std::size_t target, bool mustNotExist)
{
    mError = kNoError;
    if (!IsSafePathPart(name))
    {
        // The name becomes a file name: nothing may land outside the user folder.
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Failed to save preset : invalid name " + name);
        mError = kCannotCreate;
        return false;
    }
    if (!InitParamIdsFromTarget(target))
        return false;
    const fs::path file = fs::path(mUserFolder) / (name + "." + mExtension);
    std::error_code error;
    // The test for an empty folder comes first, so create_directories never gets an empty path.
    // Its return value is ignored because it is also false when the folder already exists; the
    // error code alone decides.
    if (mUserFolder.empty() || (fs::create_directories(mUserFolder, error), error))
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Failed to save preset " + file.string() + " : no user folder "
                                         + (error ? error.message() : std::string()));
        mError = kCannotCreate;
        mParamList.clear();
        return false;
    }
    if (mustNotExist && fs::exists(file, error))
    {
        mError = kAlreadyExisting;
        mParamList.clear();
        return false;
    }
    try
    {
        XmlDocument document;
        XmlNode* root = CreateXmlDocument(&document);
        if (root == nullptr)
        {
            VLOG(LogChannel::kLocalPresets, CLog::kError, " Error on creating XML document.");
            mError = kCannotCreate;
            mParamList.clear();
            return false;
        }
        XmlAppendAttribute(document, XmlAppendNode(document, "protection", root), "flag", "User");
        // Counts the shown entries only, because hidden ones are not written and IsPresetValid
        // refuses a file whose number differs from its "param" nodes.
        const auto shown = std::count_if(mParamList.begin(), mParamList.end(),
                                         [](const ParamEntry& entry) { return entry.shown == 1; });
        XmlAppendAttribute(document, XmlAppendNode(document, "size", root), "nb-params", std::to_string(shown));
        for (std::size_t k = 0; k < mParamList.size(); ++k)
        {
            if (mParamList[k].shown != 1)
                continue;
            const auto id = static_cast<std::int32_t>(mParamList[k].id);
            IParameterController* controller = GetParameterController(id);
            std::string value;
            if (controller->IsDataParameter())
            {
                const ParamDataBlock data = controller->GetData();
                // Binary content goes through Base64 to fit in an XML attribute; LoadPreset
                // decodes it for the same kind of parameter.
                value = juce::Base64::toBase64(data.data, data.size).toStdString();
            }
            else
            {
                value = FormatNumber(controller->GetValue());
            }
            // The id is the position in the full list, not a count of the nodes written. With the
            // middle one of three entries hidden, the file holds the ids 0 and 2 and an
            // "nb-params" of 2.
            XmlAppendNodeWithAttributes(document, "param", root, "id", std::to_string(k), "value", value);
        }
        if (!WriteXmlFile(file.string(), &document))
        {
            VLOG(LogChannel::kLocalPresets, CLog::kError, " Failed to save preset " + file.string());
            mError = kCannotCreate;
            mParamList.clear();
            return false;
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, "[XML] Error on write preset file " + file.string() + " : " + e.what());
        mError = kCannotWrite;
        mParamList.clear();
        return false;
    }
    mParamList.clear();
    // The lists are rebuilt before the name is set, so a handler told of the new name already
    // finds the preset in them.
    RefreshPresetLists();
    SetPresetNameParam(target, name);
    return true;
}

// Removes a user preset. Protection is checked twice: by the index, which covers the factory list,
// and by the flag inside the file, which also covers a factory file copied into the user folder.
bool LocalPresetManager::DeletePreset(std::int64_t index)
{
    mError = kNoError;
    const std::string path = GetPresetPathFromIdx(index);
    if (path.empty())
        return false;
    if (index < static_cast<std::int64_t>(mFactoryPresets.size()))
    {
        // The factory list ships with the product, which is never changed.
        mError = kFactoryNotRemovable;
        return false;
    }
    XmlDocument document;
    std::string buffer;
    XmlNode* root = OpenPresetCaught(path, document, buffer);
    if (root == nullptr)
    {
        mError = kCannotOpen; // also for an empty path: the factory check has nothing to read
        return false;
    }
    if (IsFactory(root))
    {
        mError = kFactoryNotRemovable;
        return false;
    }
    std::error_code error;
    // remove also returns false, with no error set, when the file is already gone; that is
    // reported as a failure as well.
    if (!fs::remove(path, error))
    {
        VLOG(LogChannel::kLocalPresets, CLog::kError, " Failed to remove preset " + path + " : " + error.message());
        mError = kCannotWrite;
        return false;
    }
    RefreshPresetLists();
    return true;
}

// Does nothing for a target without a name parameter. The name is fitted to the size of the
// parameter's data, so a long one is stored shortened.
void LocalPresetManager::SetPresetNameParam(std::size_t target, const std::string& name)
{
    if (target >= mNameParams.size() || mNameParams[target] == kNoNameParam)
        return;
    const auto id = static_cast<std::int32_t>(mNameParams[target]);
    const std::vector<char> bytes = FitName(name, GetParameterController(id)->GetData().size);
    SetParamData(id, bytes.data(), bytes.size(), false);
}

std::string LocalPresetManager::GetPresetNameParam(std::size_t target)
{
    if (target >= mNameParams.size() || mNameParams[target] == kNoNameParam)
        return std::string();
    std::string text = GetParameterController(static_cast<std::int32_t>(mNameParams[target]))->GetDataAsString();
    // The stored text is padded with zero bytes, so it ends at the first of them, or at its full
    // length when the name fills the block.
    const std::size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

// Reacts to name parameters only: it finds the target whose name parameter changed and passes the
// handlers the name now stored there. If two targets share a parameter, the first one is reported.
void LocalPresetManager::UpdateViewFromModel(std::int32_t paramId)
{
    if (mHandlers.empty() || paramId == -1)
        return;
    const auto found = std::find(mNameParams.begin(), mNameParams.end(), static_cast<std::uint32_t>(paramId));
    if (found == mNameParams.end())
        return;
    const auto target = static_cast<std::size_t>(found - mNameParams.begin());
    const std::string name = GetPresetNameParam(target);
    const std::vector<GuiHandler*> handlers = mHandlers; // a handler may unlink itself
    for (GuiHandler* handler : handlers)
        if (std::find(mHandlers.begin(), mHandlers.end(), handler) != mHandlers.end())
            handler->OnPresetNameChanged(target, name);
}

} // namespace Velquin::JuceVelquinLib
