/*
 * Translates between sample files on disk and the stored references to them: an indexer, a folder
 * index in it and a name below that folder. A changed sample parameter or a new preset goes
 * through ApplySample, which resolves the reference and writes the absolute path to the paired
 * processor parameter. A changed processor path goes the other way, through SetSampleFromFile and
 * MakeAudioSample. Sample and processor ids are parallel lists, and an indexer's id is its
 * position among the indexer parameters. mIgnoreParamNotifications keeps the manager from
 * answering its own writes.
 */
#include "wrapperlib/src/actions/SamplesManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/actions/IActionController.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Velquin::WrapperLib {

namespace {

constexpr char kGetAllLocation[] = "Velquin::WrapperLib::GetAllParametersAndExtensions";
constexpr char kCtorLocation[] = "Velquin::WrapperLib::SamplesManager::SamplesManager";
// Longest path a node takes when added, and when replaced.
constexpr std::size_t kMaxAddedPath = 258;
constexpr std::size_t kMaxReplacedPath = 259;
// Upper bound on the folders of one indexer; AddIndexedPath stops here even when an indexer has
// room for more nodes.
constexpr std::int32_t kMaxIndexedPaths = 16;

// Fields ending at each ';': "a;;b" -> a, "", b; "a;" -> a.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> fields;
    std::istringstream stream(text);
    std::string field;
    while (std::getline(stream, field, ';'))
        fields.push_back(field);
    return fields;
}

// A name that fills the whole array has no terminating zero, so the search for it is bounded and
// the full size serves as the length.
std::string NodeName(const FilePathIndexer::PathNode& node)
{
    const void* end = std::memchr(node.name, 0, FilePathIndexer::kNodeNameSize);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - node.name) : FilePathIndexer::kNodeNameSize;
    return std::string(node.name, length);
}

// Clears the array first, so nothing of a longer former name remains, and copies one byte less
// than it holds, so a zero always follows the text. Longer text is cut. An empty text leaves the
// node all zero, which marks it as free.
void SetNodeName(FilePathIndexer::PathNode& node, const std::string& text)
{
    std::memset(node.name, 0, sizeof(node.name));
    std::memcpy(node.name, text.data(), std::min(text.size(), sizeof(node.name) - 1));
}

// Expects forward slashes: a path that starts with a backslash or a drive letter counts as
// relative.
bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

// An empty side adds no separator. ResolveIndexedPath depends on this, as it starts from an empty
// path and puts folders in front of it.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The result keeps its dot: "Kick.WAV" gives ".wav", and a name without a dot gives an empty
// string. Characters pass as unsigned because tolower is undefined for negative values.
std::string LowerExtension(const std::string& path)
{
    const std::string file = GetFileName(path);
    const std::size_t dot = file.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

// --- Path forms.

std::string LexicallyNormalPath(const std::string& path)
{
    // Works on the text alone and never looks at the disk. Empty and "." components vanish, so
    // "a//./b/" becomes "a/b", and "." alone becomes an empty string.
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    const bool rooted = IsAbsolutePath(text);
    // The root directory is a component that ".." may remove, like any other.
    std::vector<std::string> parts;
    if (rooted)
        parts.emplace_back("/");
    std::size_t leadingUps = 0;
    std::istringstream stream(text);
    std::string name;
    while (std::getline(stream, name, '/'))
    {
        if (name.empty() || name == ".")
            continue;
        if (name == "..")
        {
            // leadingUps counts the ".." components at the front that had nothing to cancel, and
            // these must not be popped. In "../../a/../b" two are kept, "a" makes three parts, the
            // next ".." removes it, and the result is "../../b".
            if (parts.size() > leadingUps)
                parts.pop_back();
            else
            {
                parts.push_back(name);
                ++leadingUps;
            }
            continue;
        }
        parts.push_back(name);
    }
    std::string result;
    for (const std::string& part : parts)
    {
        if (part == "/")
        {
            result = "/";
            continue;
        }
        if (!result.empty() && result.back() != '/')
            result += '/';
        result += part;
    }
    return result;
}

// Gives the form in which paths are compared: links are resolved for the part that exists, and the
// rest is normalised as text. When the disk cannot be asked, the text form alone is used, so a
// result comes back in either case.
std::string WeaklyCanonicalPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    std::string text = error ? LexicallyNormalPath(path) : resolved.generic_string();
    std::replace(text.begin(), text.end(), '\\', '/');
    return LexicallyNormalPath(text);
}

// --- Reading the element.

template <typename Id>
void SamplesManager::GetAllParametersAndExtensions(const XmlNode* element, std::vector<Id>& indexers,
                                                   std::vector<Id>& samples, std::vector<Id>& processors,
                                                   std::vector<std::string>& extensions, std::string& samplesFolder,
                                                   const std::function<Id(const std::string&)>& converter,
                                                   const std::string& productName,
                                                   std::vector<std::string>& ignoreExportExtensions,
                                                   std::vector<std::string>& ignoreExportFolders,
                                                   std::vector<std::string>& exportSubfolders)
{
    // Samples, processors and export subfolders grow by one entry per sample element, so one index
    // addresses all three. Indexers and extensions are separate lists; the extensions of every
    // indexer element end up in one list.
    samplesFolder = FindSamplesFolder(productName);
    if (const XmlAttribute* a = element->first_attribute("ignore-export-ext"))
        ignoreExportExtensions = SplitList(a->value());
    if (const XmlAttribute* a = element->first_attribute("ignore-export-folders"))
        ignoreExportFolders = SplitList(a->value());
    for (const XmlNode* child = element->first_node(); child; child = child->next_sibling())
    {
        // Comments and text between the elements are nodes as well and must not be taken for
        // unknown tags.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(child->name(), child->name_size());
        if (tag == "indexer")
        {
            if (const XmlAttribute* a = child->first_attribute("extension"))
                for (std::string& extension : SplitList(a->value()))
                    extensions.push_back(std::move(extension));
            const XmlAttribute* param = child->first_attribute("param");
            if (!param)
                throw CException("[SAMPLES MANAGER] missing param id for indexer " + tag, kGetAllLocation, __LINE__);
            indexers.push_back(converter(param->value()));
        }
        else if (tag == "sample")
        {
            const XmlAttribute* param = child->first_attribute("param");
            const XmlAttribute* processor = child->first_attribute("processor_param");
            if (!param || !processor)
                throw CException("[SAMPLES MANAGER] missing param id for sample and/or processor path " + tag,
                                 kGetAllLocation, __LINE__);
            samples.push_back(converter(param->value()));
            processors.push_back(converter(processor->value()));
            const XmlAttribute* subfolder = child->first_attribute("export-subfolder");
            // An entry is added even without the attribute. Leaving it out would shift the
            // subfolders of all later samples.
            exportSubfolders.emplace_back(subfolder ? subfolder->value() : "");
        }
        else
        {
            throw CException("[SAMPLES MANAGER] unknown tag name " + tag, kGetAllLocation, __LINE__);
        }
    }
}

// The template is defined in this source file, so the two kinds of id it serves, names and
// numbers, are instantiated here for callers elsewhere.
template void SamplesManager::GetAllParametersAndExtensions<std::string>(
    const XmlNode*, std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&,
    std::vector<std::string>&, std::string&, const std::function<std::string(const std::string&)>&,
    const std::string&, std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&);
template void SamplesManager::GetAllParametersAndExtensions<std::uint32_t>(
    const XmlNode*, std::vector<std::uint32_t>&, std::vector<std::uint32_t>&, std::vector<std::uint32_t>&,
    std::vector<std::string>&, std::string&, const std::function<std::uint32_t(const std::string&)>&,
    const std::string&, std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&);

// Tries the shared data folder first, then a data folder found relative to the loaded module.
// Returns an empty string when neither exists, which callers must expect.
std::string SamplesManager::FindSamplesFolder(const std::string& productName)
{
    const std::string sub = productName.empty() ? std::string() : "/" + productName;
    std::string folder;
    std::string programData;
    if (GetKnownFolderPath(KnownFolder::ProgramData, programData) && !programData.empty())
    {
        // Trailing slashes go, since the text appended below brings its own. The size test stops
        // the loop at a lone "/".
        while (programData.size() > 1 && programData.back() == '/')
            programData.pop_back();
        const std::string primary = programData + "/Velquin/Samples" + sub;
        struct stat info{};
        // A folder without a single permission bit is passed over as if it were missing, and the
        // second place gets its turn.
        if (::stat(primary.c_str(), &info) == 0 && (info.st_mode & 0777) != 0)
            folder = primary;
    }
    if (folder.empty())
    {
        const std::string module = GetDyLibFullPath();
        const std::string development =
            GetFolderPath(GetFolderPath(GetFolderPath(module))) + "/data/sample" + sub;
        std::error_code error;
        // An empty module path would leave the development path with nothing to hang on, so it is
        // not considered then.
        if (!module.empty() && fs::exists(development, error))
            folder = development;
    }
    std::error_code error;
    if (!folder.empty() && fs::exists(folder, error))
    {
        CLog::Log(LogChannel::kDescription, CLog::kInfo, "[CONF] Samples located on ", folder);
        return folder;
    }
    CLog::Log(LogChannel::kDescription, CLog::kInfo, "[CONF] No samples folder defined.");
    return std::string();
}

// Reads the element, turns parameter names into ids and builds the manager. An unknown name throws
// before the manager exists, so nothing has to be taken back.
std::unique_ptr<SamplesManager> SamplesManager::Create(const XmlNode* element, const std::string&,
                                                       ParamIdResolver resolver, IActionController* controller,
                                                       std::int32_t productIndex)
{
    if (!element)
        VTHROW("No samplesmanager node.");
    const std::string productName = GetProductDisplayName(productIndex);
    std::vector<std::uint32_t> indexers;
    std::vector<std::uint32_t> samples;
    std::vector<std::uint32_t> processors;
    std::vector<std::string> extensions;
    std::vector<std::string> ignoreExtensions;
    std::vector<std::string> ignoreFolders;
    std::vector<std::string> subfolders;
    std::string samplesFolder;
    const std::function<std::uint32_t(const std::string&)> converter = [&resolver](const std::string& name) {
        const std::uint32_t id = resolver(name);
        if (id == kNoParamId)
            VTHROW("[SAMPLES MANAGER] unknown parameter " + name);
        return id;
    };
    GetAllParametersAndExtensions<std::uint32_t>(element, indexers, samples, processors, extensions, samplesFolder,
                                                 converter, productName, ignoreExtensions, ignoreFolders,
                                                 subfolders);
    auto manager = std::make_unique<SamplesManager>(std::move(indexers), std::move(samples), std::move(processors),
                                                    std::move(samplesFolder), controller);
    // The default applies when no indexer element lists an extension; one listed extension
    // replaces it entirely.
    if (extensions.empty())
        extensions.emplace_back(".wav");
    manager->SetExtensions(std::move(extensions));
    manager->SetExportLists(std::move(ignoreExtensions), std::move(ignoreFolders), std::move(subfolders));
    return manager;
}

// --- Life.

SamplesManager::SamplesManager(std::vector<std::uint32_t> indexerIds, std::vector<std::uint32_t> sampleIds,
                               std::vector<std::uint32_t> processorIds, std::string samplesFolder,
                               IActionController* controller)
    : mController(controller),
      mIndexerParamIds(std::move(indexerIds)),
      mSampleParamIds(std::move(sampleIds)),
      mProcessorParamIds(std::move(processorIds)),
      mSamplesFolder(std::move(samplesFolder))
{
    if (!mController)
        throw CException("[SamplesManager] Controller not initialized", kCtorLocation, __LINE__);
    JuceVelquinLib::IPresetManager* presets = mController->GetActionPresetManager();
    if (!presets)
        throw CException("[SamplesManager] Preset Manager not initialized", kCtorLocation, __LINE__);
    // Makes the two lists equally long, so that an index found in one can be used in the other.
    // Missing processors become kNoParamId and surplus ones are dropped.
    mProcessorParamIds.resize(mSampleParamIds.size(), kNoParamId);

    // Remembers what has been registered so far. The destructor does not run for an object whose
    // constructor throws, so the handler below has to undo exactly these registrations.
    std::vector<std::uint32_t> registered;
    try
    {
        for (const std::vector<std::uint32_t>* ids : {&mSampleParamIds, &mProcessorParamIds})
            for (const std::uint32_t id : *ids)
            {
                ParamActions::Register(*mController, id, this);
                registered.push_back(id);
            }
        for (std::size_t i = 0; i < mIndexerParamIds.size(); ++i)
        {
            // Only the capacity is taken from the stored bytes here; the folders themselves are
            // read by CurrentPresetChanged.
            const std::string bytes = GetParamBytes(mIndexerParamIds[i]);
            std::int32_t capacity = FilePathIndexer::kDefaultCapacity;
            if (!bytes.empty())
                capacity = FilePathIndexer::FromBinaryString(bytes).capacity;
            // Position and id are the same number, and StoreIndexerChain uses the id to find the
            // parameter an indexer belongs to.
            const std::int32_t id = static_cast<std::int32_t>(i);
            if (!FindIndexer(id))
                mIndexers.push_back(std::make_unique<FilePathIndexer>(id, capacity));
        }
        if (mIndexers.empty())
            VTHROW("[SAMPLE MGR] Indexer count insufficient");
    }
    catch (...)
    {
        // A manager that is not built leaves no listener behind.
        for (const std::uint32_t id : registered)
            ParamActions::Unregister(*mController, id, this);
        throw;
    }
    // Placed after the guarded part, whose handler takes back parameter registrations but not this
    // listener.
    presets->AddListener(this);
    mOriginCode = mController->TakeOriginCode();
    // The samples folder becomes a root of indexer 0, parent -1. The index is an output the call
    // requires and is not used here.
    std::int32_t index = -1;
    AddIndexedPath(0, mSamplesFolder, index, -1);
}

SamplesManager::~SamplesManager()
{
    // The preset manager is asked for again and may be null by now, although the constructor
    // insisted on it.
    if (JuceVelquinLib::IPresetManager* presets = mController->GetActionPresetManager())
        presets->RemoveListener(this);
    for (const std::vector<std::uint32_t>* ids : {&mSampleParamIds, &mProcessorParamIds})
        for (const std::uint32_t id : *ids)
            ParamActions::Unregister(*mController, id, this);
}

void SamplesManager::SetExportLists(std::vector<std::string> ignoreExtensions, std::vector<std::string> ignoreFolders,
                                    std::vector<std::string> subfolders)
{
    mIgnoreExportExtensions = std::move(ignoreExtensions);
    mIgnoreExportFolders = std::move(ignoreFolders);
    mExportSubfolders = std::move(subfolders);
}

// --- Indexers.

const FilePathIndexer* SamplesManager::FindIndexer(std::int32_t id) const
{
    for (const std::unique_ptr<FilePathIndexer>& indexer : mIndexers)
        if (indexer->id == id)
            return indexer.get();
    return nullptr;
}

FilePathIndexer* SamplesManager::FindIndexerMutable(std::int32_t id)
{
    // The indexers are owned through pointers to non-const objects, so removing the const that
    // FindIndexer added is valid.
    return const_cast<FilePathIndexer*>(FindIndexer(id));
}

// Counts the steps to the topmost indexer, or returns -1 for a loop. A parent id that is not in
// the list ends the count as if the top had been reached.
std::int32_t SamplesManager::IndexerDepth(const FilePathIndexer& indexer) const
{
    // Ids come from presets and host states: a chain longer than the list loops.
    std::int32_t depth = 0;
    const FilePathIndexer* current = &indexer;
    while (current->parentId != -1)
    {
        // Among n indexers a chain without a loop has at most n - 1 steps. With two indexers that
        // name each other, depth reaches 2 at the third test and the function returns -1.
        if (static_cast<std::size_t>(depth) >= mIndexers.size())
            return -1;
        const FilePathIndexer* parent = FindIndexer(current->parentId);
        if (!parent)
            break;
        current = parent;
        ++depth;
    }
    return depth;
}

// Adds a folder to an indexer, or finds it there under the same parent, so repeating a call adds
// nothing. index is meaningful only when the result is true, because some failures leave it
// untouched.
bool SamplesManager::AddIndexedPath(std::int32_t indexerId, const std::string& path, std::int32_t& index,
                                    std::int32_t parentIndex)
{
    FilePathIndexer* indexer = FindIndexerMutable(indexerId);
    if (!indexer)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Unable to find indexer with id ", indexerId);
        return false;
    }
    if (path.size() > kMaxAddedPath || indexer->count >= kMaxIndexedPaths)
    {
        index = -1;
        return false;
    }
    const std::string normal = LexicallyNormalPath(path);
    const std::int32_t found = indexer->FindPath(normal);
    // The same text below another parent is a different folder, so the parent index has to agree
    // as well.
    if (found >= 0 && indexer->nodes[static_cast<std::size_t>(found)].parentIndex == parentIndex)
    {
        index = found;
        return true;
    }
    // A free node is one with an empty name, so looking for the empty path finds a place. The
    // indexer may run out of nodes before the general limit is reached.
    const std::int32_t free = indexer->FindPath(std::string());
    if (free < 0)
        return false;
    FilePathIndexer::PathNode& node = indexer->nodes[static_cast<std::size_t>(free)];
    SetNodeName(node, normal);
    node.parentIndex = parentIndex;
    index = free;
    ++indexer->count;
    return true;
}

bool SamplesManager::ReplaceIndexedPath(std::int32_t indexerId, std::int32_t index, const std::string& path,
                                        std::int32_t parentIndex)
{
    FilePathIndexer* indexer = FindIndexerMutable(indexerId);
    if (!indexer)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Unable to find indexer with id ", indexerId);
        return false;
    }
    // Only a node in use can be replaced, so an indexer without folders needs AddIndexedPath
    // instead. The length is that of the path as given, before it is normalised.
    if (path.size() > kMaxReplacedPath || index < 0 || index >= indexer->count ||
        static_cast<std::size_t>(index) >= indexer->nodes.size())
        return false;
    if (path.empty())
        indexer->count = std::max(0, indexer->count - 1);
    FilePathIndexer::PathNode& node = indexer->nodes[static_cast<std::size_t>(index)];
    SetNodeName(node, LexicallyNormalPath(path));
    node.parentIndex = parentIndex;
    return true;
}

// Builds a folder from its end to its root. A node's parentIndex points into the nodes of the
// parent indexer, not of its own: "Pads" in indexer 1 with parentIndex 0, below "/s" at node 0 of
// indexer 0, gives "Pads" and then "/s/Pads". folder is written only on success.
SampleStatus SamplesManager::ResolveIndexedPath(const FilePathIndexer& start, std::int32_t index,
                                                std::string& folder) const
{
    const FilePathIndexer* holder = &start;
    if (index < 0 || index >= holder->count || static_cast<std::size_t>(index) >= holder->nodes.size())
        return kSampleIndexInvalid;
    const FilePathIndexer::PathNode* node = &holder->nodes[static_cast<std::size_t>(index)];
    std::string path;
    // Every step moves to a parent indexer: a chain longer than the list of indexers loops.
    for (std::size_t steps = 0;; ++steps)
    {
        path = JoinPath(NodeName(*node), path);
        if (node->parentIndex == -1)
        {
            // A root without a name is a free node, so the chain ends in nothing usable.
            if (NodeName(*node).empty())
                return kSampleIndexInvalid;
            folder = path;
            return kSampleOk;
        }
        // A node that names a parent although the starting indexer has none is as broken as a
        // chain that loops.
        if (start.parentId == -1 || steps >= mIndexers.size())
            return kSampleChainBroken;
        const FilePathIndexer* parent = holder->parentId == -1 ? nullptr : FindIndexer(holder->parentId);
        if (!parent)
            return kSampleIndexerNotFound;
        const std::int32_t next = node->parentIndex;
        // Parent indexes are stored data too, so each one is checked against the indexer it points
        // into before it is used.
        if (next < 0 || next >= parent->count || static_cast<std::size_t>(next) >= parent->nodes.size())
            return kSampleIndexInvalid;
        holder = parent;
        node = &parent->nodes[static_cast<std::size_t>(next)];
    }
}

// Finds the first folder of this indexer that holds path, in index order and not by length. path
// must already be in the form WeaklyCanonicalPath gives, since the candidates are brought to it
// before the comparison.
bool SamplesManager::MatchIndexer(const FilePathIndexer& indexer, const std::string& path, std::string& base,
                                  std::string& relative, std::int32_t& index) const
{
    for (std::int32_t i = 0; i < indexer.count; ++i)
    {
        std::string folder;
        // A folder that cannot be resolved is logged and passed over; the remaining ones may still
        // match.
        if (ResolveIndexedPath(indexer, i, folder) != kSampleOk)
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Unable to reconstruct path ", i, " for indexer ", indexer.id);
            continue;
        }
        const std::string candidate = WeaklyCanonicalPath(folder);
        if (candidate.empty() || path.size() < candidate.size() || path.compare(0, candidate.size(), candidate) != 0)
            continue;
        // A folder holds the path only up to a separator: /s/Pads does not hold /s/PadsX/a.wav.
        if (path.size() > candidate.size() && candidate.back() != '/' && path[candidate.size()] != '/')
            continue;
        base = candidate;
        // For "/s/Pads/a.wav" in "/s/Pads" the rest is "/a.wav", and without its separator
        // "a.wav". A path equal to the folder leaves an empty name.
        relative = path.substr(candidate.size());
        if (!relative.empty() && relative.front() == '/')
            relative.erase(0, 1);
        index = i;
        return true;
    }
    // On failure the outputs still form a consistent answer: no base, the whole path as the name,
    // and index -1.
    base.clear();
    relative = path;
    index = -1;
    return false;
}

bool SamplesManager::FindIndexedPath(const std::string& path, std::string& base, std::string& relative,
                                     std::int32_t& index)
{
    const FilePathIndexer* indexer = FindIndexer(0);
    if (!indexer)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Unable to find indexer ", 0);
        return false;
    }
    // Only indexer 0 is searched, unlike MakeAudioSample, which goes through all of them.
    return MatchIndexer(*indexer, WeaklyCanonicalPath(path), base, relative, index);
}

// Describes a file by the deepest indexer that holds it. When none does, the result is false but
// the sample is still usable: it carries the full path as its name and pathIndex -1, which
// GetSampleFilePath tries as a plain path.
bool SamplesManager::MakeAudioSample(const std::string& fullPath, AudioSample& sample) const
{
    const std::string path = WeaklyCanonicalPath(fullPath);
    std::vector<std::pair<std::int32_t, const FilePathIndexer*>> ordered;
    for (const std::unique_ptr<FilePathIndexer>& indexer : mIndexers)
    {
        const std::int32_t depth = IndexerDepth(*indexer);
        // An indexer whose chain loops has no depth and cannot resolve a folder, so it takes no
        // part.
        if (depth >= 0)
            ordered.emplace_back(depth, indexer.get());
    }
    // Deeper indexers come first, so a nested folder wins over the root that contains it. The
    // stable sort keeps list order among equals, which makes the choice repeatable.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : ordered)
    {
        std::string base;
        std::string relative;
        std::int32_t index = -1;
        if (MatchIndexer(*entry.second, path, base, relative, index))
        {
            sample.SetName(relative);
            sample.indexerId = entry.second->id;
            sample.pathIndex = index;
            return true;
        }
    }
    sample.SetName(fullPath);
    sample.indexerId = 0;
    sample.pathIndex = -1;
    return false;
}

// Resolves a reference to a path and reports the first obstacle on the way. path is filled on
// failure too, with the name or the full path, so that the caller can say which file was meant.
SampleStatus SamplesManager::GetSampleFilePath(const AudioSample& sample, std::string& path)
{
    const std::string name = sample.GetName();
    path = name;
    if (name.empty())
        return kSampleEmpty;
    std::error_code error;
    // Without a folder index the name itself may be a usable path. If nothing exists there, the
    // index -1 makes the resolution below answer kSampleIndexInvalid.
    if (sample.pathIndex == -1 && fs::exists(name, error))
        return kSampleOk;
    const FilePathIndexer* indexer = FindIndexer(sample.indexerId);
    if (!indexer)
        return kSampleIndexerNotFound;
    std::string folder;
    const SampleStatus status = ResolveIndexedPath(*indexer, sample.pathIndex, folder);
    if (status != kSampleOk)
        return status;
    std::string full = JoinPath(folder, name);
    std::replace(full.begin(), full.end(), '\\', '/');
    path = full;
    // The folder is examined before the file, so a whole missing folder can be told from a single
    // missing sample.
    const fs::file_status folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus))
        return kSampleFolderMissing;
    if (fs::is_regular_file(folderStatus))
        return kSampleFolderIsFile;
    const std::string extension = LowerExtension(full);
    const fs::file_status fileStatus = fs::status(full, error);
    if (!fs::exists(fileStatus))
        return kSampleFileMissing;
    if (!fs::is_regular_file(fileStatus))
        return kSampleFileRejected;
    // The file's extension arrives in lower case and with its dot, so mExtensions has to hold
    // entries of that form to match.
    return std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end() ? kSampleOk
                                                                                             : kSampleFileRejected;
}

// --- Parameters.

std::string SamplesManager::GetParamBytes(std::uint32_t id)
{
    std::string bytes;
    mController->GetActionParamManager().GetParamDataString(id, bytes);
    return bytes;
}

void SamplesManager::SetDataParam(std::uint32_t id, const std::string& bytes)
{
    // The write comes back as a notification: it is this manager's own.
    const bool wasIgnoring = mIgnoreParamNotifications;
    // The former state is put back rather than false, because this also runs inside
    // ParamChangedNotification, where the flag is already set and must stay so until that call
    // ends.
    mIgnoreParamNotifications = true;
    // The outcome is kept in a member that the next write overwrites, so it has to be read
    // directly after the call it belongs to.
    mLastWriteAccepted = mController->GetActionParamManager().SetParamValue(static_cast<std::int32_t>(mOriginCode), id,
                                                                            ParamValue(bytes.data(), bytes.size()));
    mIgnoreParamNotifications = wasIgnoring;
}

// Writes an indexer and all its parents to their parameters, because a stored sample means nothing
// without the folders it refers to. For indexer 2 with parent 0, it writes 2 and then 0. When the
// chain turns out to be broken the result is false, but the writes made up to there remain.
bool SamplesManager::StoreIndexerChain(std::int32_t indexerId)
{
    std::set<std::int32_t> stored;
    for (std::int32_t id = indexerId; id != -1;)
    {
        const FilePathIndexer* indexer = FindIndexer(id);
        // A chain that comes back to an indexer already stored loops.
        if (!indexer || !stored.insert(id).second || static_cast<std::size_t>(id) >= mIndexerParamIds.size())
            return false;
        SetDataParam(mIndexerParamIds[static_cast<std::size_t>(id)], indexer->ToBinaryString());
        id = indexer->parentId;
    }
    return indexerId != -1;
}

// Writes the path, or clears the parameter when the path is empty or too long, so the processor
// does not go on holding the previous sample's path.
SampleStatus SamplesManager::WriteProcessorPath(std::uint32_t processorParamId, const std::string& path)
{
    // One limit for every write: the path and its terminating zero fit the parameter.
    if (path.empty() || path.size() >= kProcessorPathSize)
    {
        SetDataParam(processorParamId, std::string());
        return path.empty() ? kSampleEmpty : kSamplePathTooLong;
    }
    // The zero is appended as a real character, so it is counted in the size and travels with the
    // bytes.
    SetDataParam(processorParamId, path + '\0');
    return mLastWriteAccepted ? kSampleOk : kSamplePathTooLong;
}

SampleStatus SamplesManager::SetProcessorPath(const std::string& path, std::uint32_t processorParamId)
{
    // For this caller an empty path is a request to clear, and clearing has succeeded.
    const SampleStatus status = WriteProcessorPath(processorParamId, path);
    return status == kSampleEmpty ? kSampleOk : status;
}

// Points a sample parameter at a file, wherever the file lies. alsoProcessor is false when the
// processor parameter already holds this path and needs no second write.
SampleStatus SamplesManager::SetSampleFromFile(const std::string& path, std::uint32_t sampleParamId,
                                               bool alsoProcessor)
{
    AudioSample sample;
    MakeAudioSample(path, sample);
    const auto position = std::find(mSampleParamIds.begin(), mSampleParamIds.end(), sampleParamId);
    const bool managed = position != mSampleParamIds.end();
    // The indexers are stored before the sample that refers to them. If their chain cannot be
    // stored, the sample parameter keeps its old value.
    if (managed && StoreIndexerChain(sample.indexerId))
        SetDataParam(sampleParamId, sample.ToBinaryString());
    if (!alsoProcessor)
        return kSampleOk;
    if (!managed)
        return kSampleNotManaged;
    return WriteProcessorPath(mProcessorParamIds[static_cast<std::size_t>(position - mSampleParamIds.begin())], path);
}

// Brings the processor parameter in line with a sample. storeSample is false when the sample was
// just read from its own parameter and writing it back would add nothing. path receives what
// GetSampleFilePath reports, also on failure, for the listeners.
SampleStatus SamplesManager::ApplySample(const AudioSample& sample, std::uint32_t sampleParamId, bool storeSample,
                                         std::string& path)
{
    path.clear();
    const auto position = std::find(mSampleParamIds.begin(), mSampleParamIds.end(), sampleParamId);
    if (position == mSampleParamIds.end())
        return kSampleNotManaged;
    const std::uint32_t processor = mProcessorParamIds[static_cast<std::size_t>(position - mSampleParamIds.begin())];
    const SampleStatus status = GetSampleFilePath(sample, path);
    if (status != kSampleOk)
    {
        // A sample that does not resolve clears the processor path, so the former file is not kept
        // under the new sample's name.
        SetDataParam(processor, std::string());
        return status;
    }
    if (!StoreIndexerChain(sample.indexerId))
        return kSampleIndexerNotFound;
    const SampleStatus written = WriteProcessorPath(processor, path);
    if (written != kSampleOk)
        return written;
    if (storeSample)
        SetDataParam(sampleParamId, sample.ToBinaryString());
    return kSampleOk;
}

ISamplesManager::AudioSample SamplesManager::GetSample(std::uint32_t sampleParamId)
{
    // An id this manager does not look after gives an empty sample rather than the bytes of some
    // other parameter.
    if (std::find(mSampleParamIds.begin(), mSampleParamIds.end(), sampleParamId) == mSampleParamIds.end())
        return AudioSample();
    return AudioSample::FromBinaryString(GetParamBytes(sampleParamId));
}

void SamplesManager::NotifyListeners(std::uint32_t sampleParamId, SampleStatus status, const std::string& path)
{
    // An empty sample is an ordinary state, so it reaches the listeners without a warning in the
    // log.
    if (status != kSampleOk && status != kSampleEmpty)
        CLog::Log(LogChannel::kPreset, CLog::kWarning, "[SAMPLES MANAGER] Sample not found (status ", status, "): ",
                  path);
    // A listener may leave the set while it is told.
    const std::set<ISamplesManager::IListener*> listeners = mListeners;
    for (ISamplesManager::IListener* listener : listeners)
        if (mListeners.count(listener))
            listener->OnSampleStatusChanged(sampleParamId, status, path);
}

void SamplesManager::ParamChangedNotification(std::uint32_t id, const ParamValue&, std::int32_t)
{
    // Covers the manager's own writes and any change that arrives while another is being handled.
    if (mIgnoreParamNotifications)
        return;
    struct Guard
    {
        bool& flag;
        // Clears the flag on every way out, exceptions included. False is the right value to
        // leave, since the function goes no further than the test above when the flag is set.
        ~Guard() { flag = false; }
    } guard{mIgnoreParamNotifications};
    mIgnoreParamNotifications = true;

    // The sample parameter leads here: its new content is resolved and the processor path follows
    // from it.
    if (std::find(mSampleParamIds.begin(), mSampleParamIds.end(), id) != mSampleParamIds.end())
    {
        std::string path;
        const SampleStatus status = ApplySample(GetSample(id), id, false, path);
        NotifyListeners(id, status, path);
        return;
    }
    const auto position = std::find(mProcessorParamIds.begin(), mProcessorParamIds.end(), id);
    if (position == mProcessorParamIds.end())
        return;
    const std::uint32_t sample = mSampleParamIds[static_cast<std::size_t>(position - mProcessorParamIds.begin())];
    const std::string bytes = GetParamBytes(id);
    // The stored bytes may go on after the terminating zero. Without a zero, find returns npos and
    // all the bytes are taken.
    std::string path = bytes.substr(0, bytes.find('\0'));
    // Noted before path is made absolute, because the answer decides below whether the processor
    // parameter must be rewritten. An empty path counts as relative but stays empty, which clears
    // the sample as well.
    const bool relative = !IsAbsolutePath(path);
    if (relative && !path.empty())
        path = mSamplesFolder + "/" + path;
    std::string current;
    // Both paths are compared in canonical form, so another spelling of the same file or a link to
    // it does not replace the sample reference.
    const bool same = GetSampleFilePath(GetSample(sample), current) == kSampleOk &&
                      WeaklyCanonicalPath(current) == WeaklyCanonicalPath(path);
    if (!same)
    {
        SetSampleFromFile(path, sample, relative);
        return;
    }
    if (relative)
    {
        // The sample is already right and only the form of the processor path is not, so that
        // parameter alone is rewritten with the absolute path.
        const std::string absolute = path + '\0';
        mController->GetActionParamManager().SetParamValue(kOriginEngine, id, ParamValue(absolute.data(), absolute.size()));
    }
}

// Rebuilds all indexers from their parameters before the first sample is applied, because samples
// resolve through them and through their parents.
void SamplesManager::CurrentPresetChanged()
{
    for (std::size_t i = 0; i < mIndexerParamIds.size() && i < mIndexers.size(); ++i)
    {
        const FilePathIndexer decoded = FilePathIndexer::FromBinaryString(GetParamBytes(mIndexerParamIds[i]));
        // A negative id means that the parameter held no usable indexer. A new empty one takes its
        // position as id and keeps the decoded capacity.
        if (decoded.id < 0)
            mIndexers[i] = std::make_unique<FilePathIndexer>(static_cast<std::int32_t>(i), decoded.capacity);
        else
            mIndexers[i] = std::make_unique<FilePathIndexer>(decoded);
        // Folder 0 of the first indexer is set to the current samples folder, so samples below it
        // resolve here even if the preset was saved with another root. ReplaceIndexedPath needs an
        // existing node, so an indexer without folders gets an added one.
        if (i == 0 && mRerootOnPresetLoad)
        {
            std::int32_t index = -1;
            if (decoded.count == 0)
                AddIndexedPath(mIndexers[0]->id, GetSamplesFolder(), index, -1);
            else
                ReplaceIndexedPath(mIndexers[0]->id, 0, GetSamplesFolder(), -1);
        }
    }
    for (const std::uint32_t sample : mSampleParamIds)
    {
        std::string path;
        // storeSample is false because the sample comes from the preset itself. Listeners are told
        // of every sample, whether or not it changed.
        const SampleStatus status = ApplySample(GetSample(sample), sample, false, path);
        NotifyListeners(sample, status, path);
    }
}

// Describes the managed parameters by name instead of id, as preset values are looked up by prefix
// and name. The order is kept, so entry k of the subfolders belongs to sample parameter k.
void SamplesManager::GetSamplesExportConfig(SamplesExportConfig& config) const
{
    const InstrumentParamDescProxy& descriptors = mController->GetActionParamTables().GetParamDescProxy();
    auto names = [&descriptors](const std::vector<std::uint32_t>& ids) {
        std::vector<std::string> result;
        for (const std::uint32_t id : ids)
            result.push_back(descriptors.GetDescriptorFromParamId(id).mName);
        return result;
    };
    config.mIndexerParams = names(mIndexerParamIds);
    config.mSampleParams = names(mSampleParamIds);
    config.mProcessorParams = names(mProcessorParamIds);
    config.mIgnoreExportExtensions = mIgnoreExportExtensions;
    config.mIgnoreExportFolders = mIgnoreExportFolders;
    config.mExportSubfolders = mExportSubfolders;
    config.mSamplesFolder = mSamplesFolder;
}

} // namespace Velquin::WrapperLib
