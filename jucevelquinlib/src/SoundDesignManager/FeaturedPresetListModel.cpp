/*
 * Keeps an ordered list of presets together with its counts per type and designer, and converts it
 * to and from a featured-list XML file. Adding, removing, replacing and loading entries update the
 * list and the counts side by side, while moving an entry changes the order alone. Results are
 * reported through Say, which sets the sound designer's info text and then notifies its observers.
 * Saving writes each entry as a path below the presets root, and loading puts that root in front
 * again to look the preset up.
 */
#include "jucevelquinlib/src/SoundDesignManager/FeaturedPresetListModel.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <filesystem>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace fs = std::filesystem;

namespace {

const char* const kPresetNotFound = "Preset Not Found";
const char* const kItem = "item";
const char* const kPath = "path";

// Skips nodes that are not elements, such as comments or a declaration, and gives null when no
// element is left.
XmlNode* FirstElement(const XmlNode& parent)
{
    for (XmlNode* node = parent.first_node(); node; node = node->next_sibling())
        if (node->type() == rapidxml::node_element)
            return node;
    return nullptr;
}

} // namespace

void FeaturedCounts::Reset()
{
    mTypes.clear();
    mDesigners.clear();
    // Every known type is seeded with 0 so that it shows without presets; a type in both
    // vocabularies still gets one line, since the map holds each name once.
    for (const PresetWordList* types : {&kInstrumentTypes, &kVariantTypes})
        for (const std::string& type : *types)
            mTypes[type] = 0;
}

void FeaturedCounts::Add(const PresetDataId& entry)
{
    // A name not yet in the map starts at 0, so a type outside the vocabularies gets its own line
    // at 1.
    ++mTypes[entry.mType];
    ++mDesigners[entry.mDesigner];
}

void FeaturedCounts::Remove(const PresetDataId& entry)
{
    // A type keeps its line, even at 0 or below; a designer without presets goes.
    --mTypes[entry.mType];
    const auto designer = mDesigners.find(entry.mDesigner);
    // The count is lowered inside the condition: 2 becomes 1 and stays, 1 becomes 0 and the line
    // is erased. A designer who isn't listed is left alone instead of being created at -1.
    if (designer != mDesigners.end() && --designer->second <= 0)
        mDesigners.erase(designer);
}

std::string FeaturedCounts::Lines(const std::map<std::string, int>& counts)
{
    std::string text;
    for (const auto& [name, count] : counts)
        text += FormatNumber(count, NumberFormat::kFixed, 0) + " " + name + "\n";
    return text;
}

void MoveFeaturedEntry(std::vector<PresetDataId>& entries, int from, int insertionIndex)
{
    const int count = static_cast<int>(entries.size());
    if (from < 0 || from >= count || insertionIndex < 0 || insertionIndex > count)
        return;
    // The entry ends up before the one that was at the insertion index.
    const int to = insertionIndex > from ? insertionIndex - 1 : insertionIndex;
    // Taking the entry out shifts later rows up by one. In A B C D, moving row 1 to insertion
    // index 3 gives row 2, thus A C B D; insertion indexes 1 and 2 both leave B where it is.
    if (to == from)
        return;
    // Moved out before the erase, which destroys the element. Afterwards the target is at most the
    // new size, so inserting at the end is valid too.
    PresetDataId moved = std::move(entries[static_cast<std::size_t>(from)]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(moved));
}

std::string GetFeaturedListTitle(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    // Searched in the bare name, so a dot in a folder doesn't count. "a.b.xml" gives "a.b", and
    // ".xml" gives an empty title.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

FeaturedPresetListModel::FeaturedPresetListModel(SoundDesigner& designer, std::string title)
    : mDesigner(designer)
    , mTitle(std::move(title))
{
}

bool FeaturedPresetListModel::Contains(const PresetDataId& entry) const
{
    return std::find(mEntries.begin(), mEntries.end(), entry) != mEntries.end();
}

void FeaturedPresetListModel::Say(int status, const std::string& text) const
{
    // The text is set before the notification, so an observer that reads it when told finds the
    // new one.
    mDesigner.SetInfo(status, text);
    mDesigner.NotifyObservers();
}

void FeaturedPresetListModel::SetEntries(std::vector<PresetDataId> entries)
{
    mEntries = std::move(entries);
    mCounts.Reset();
    for (const PresetDataId& entry : mEntries)
        mCounts.Add(entry);
}

bool FeaturedPresetListModel::DropEntry(const PresetDataId& entry, int insertionIndex)
{
    if (Contains(entry))
    {
        Say(kInfoFailure, entry.mName + " is already in list");
        return false;
    }
    mEntries.push_back(entry);
    mCounts.Add(entry);
    // The new entry sits in the last row and moves from there: dropped at index 1 on a list of
    // three, it goes from row 3 to row 1. An index out of range leaves it at the end, still added
    // and counted.
    MoveFeaturedEntry(mEntries, static_cast<int>(mEntries.size()) - 1, insertionIndex);
    Say(kInfoSuccess, "Added " + entry.mName);
    return true;
}

bool FeaturedPresetListModel::RemoveEntry(int row)
{
    if (row < 0 || row >= static_cast<int>(mEntries.size()))
        return false;
    // A copy, because the erase destroys the element while its name is still needed for the
    // message.
    const PresetDataId removed = mEntries[static_cast<std::size_t>(row)];
    mCounts.Remove(removed);
    mEntries.erase(mEntries.begin() + row);
    Say(kInfoSuccess, "Removed " + removed.mName);
    return true;
}

bool FeaturedPresetListModel::LoadFeaturedList(const std::string& path)
{
    mEntries.clear();
    mCounts.Reset();
    PresetBrowserController& controller = mDesigner.GetBrowserController();

    XmlDocument document;
    // rapidxml nodes point into the parsed characters instead of owning them, so this buffer must
    // live as long as the document is used.
    std::string text;
    XmlNode* root = nullptr;
    try
    {
        if (ReadXmlFile(path, document, text, false))
            root = FirstElement(document);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "featured list ", path, " : ", e.what());
    }
    if (!root)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "featured list ", path, " holds no list");
        Say(kInfoFailure, "Can't read featured list " + path);
        return false;
    }

    // The item paths start below the presets root, as the browser's own featured file does.
    std::error_code error;
    const fs::path presetsRoot = fs::absolute(controller.GetPresetsRoot(), error);
    // The error_code overloads don't throw on a path that can't be resolved. The generic form has
    // forward slashes, as the item paths do.
    const std::string rootText = fs::weakly_canonical(presetsRoot, error).generic_string();
    for (XmlNode* item = FirstElement(*root); item; item = item->next_sibling())
    {
        if (item->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* itemPath = item->first_attribute(kPath);
        // Item paths begin with "/", so they are joined without a separator. An item without a
        // path attribute looks up the root itself and is not skipped.
        PresetDataId entry = controller.GetPresetInfoByPath(rootText + (itemPath ? itemPath->value() : ""));
        if (entry.mName.empty())
            entry.mName = kPresetNotFound;
        if (!Contains(entry))
            mEntries.push_back(entry);
        mCounts.Add(entry);
    }
    mDesigner.NotifyObservers();
    return true;
}

bool FeaturedPresetListModel::SaveFeaturedList(const std::string& path) const
{
    XmlDocument document;
    XmlNode* root = XmlAppendNode(document, kXmlRootNodeName, &document);
    for (const PresetDataId& entry : mEntries)
        XmlAppendAttribute(document, XmlAppendNode(document, kItem, root), kPath, GetItemPath(entry));
    // Stays false when the writer throws, so an exception and a plain refusal end in the same
    // message and answer.
    bool written = false;
    try
    {
        written = WriteXmlFile(path, &document);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "featured list ", path, " : ", e.what());
    }
    if (!written)
        Say(kInfoFailure, "Can't write featured list " + path);
    return written;
}

std::string FeaturedPresetListModel::GetItemPath(const PresetDataId& entry)
{
    const std::string path = "/" + GetProductDisplayName(entry.mInstrument) + "/" +
                             (entry.mIsFactory ? kPresetFactory : kPresetUser) + "/" + entry.mPack + "/" + entry.mName;
    // Replaced over the whole path, so backslashes inside a pack name become separators too: a
    // user preset "C" in pack "A\B" ends in "/User/A/B/C".
    return ReplaceAll(path, "\\", "/");
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
