#include "wrapperlib/src/Params/Preferences.h"

#include "basictools/CException.h"
#include "basictools/FileStampCache.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/XmlTools.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/Midi/MidiLearnFiles.h"

#include <juce_core/juce_core.h>
#include <utf8cpp/utf8.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>

namespace Velquin {
namespace WrapperLib {

const char* const kPreferencesFileName = "plugin.pref.xml";
const char* const kPreferencesKeptAsideSuffix = ".bak";

namespace {


const char* const kParamElement = "param";
const char* const kGuiElement = "gui";
const char* const kGuiStrElement = "guiStr";
const char* const kNameAttribute = "name";
const char* const kValueAttribute = "value";
const char* const kDataAttribute = "data";

const char* const kOpenErrorText = " Error on opening preferences XML file : ";
const char* const kParseErrorText = "[XML] Error on parse preferences file ";
const char* const kBadDataText = " Error while reading preference (bad data for data pref ";
const char* const kBadNumberText = " Error while reading preference (bad number for pref ";
const char* const kDocumentErrorText = " Error on opening XML document.";
const char* const kSaveErrorText = " Failed to save preferences on file ";
const char* const kWriteErrorText = "[XML] Error on write preferences file ";
const char* const kUnwritableText = " Preference not saved, its text is not valid UTF-8 : ";
const char* const kKeptAsideText = " Unreadable preferences file kept as ";
const char* const kKeepAsideErrorText = " Failed to keep the unreadable preferences file aside : ";

bool IsRegularFile(const std::string& path)
{
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// What the XML printer can write back: valid UTF-8 without NUL (the reader would stop there).
bool IsWritableText(const std::string& text)
{
    return text.find('\0') == std::string::npos && utf8::is_valid(text.begin(), text.end());
}

// atof: the leading number, 0 without one. False (value 0) when the number is no finite 32-bit float,
// which no parameter can take.
bool ReadFloat(const std::string& text, float& value)
{
    value = 0.0f;
    const NumberPrefix<double> number = ParseNumberPrefix<double>(text);
    if (number.length == 0)
        return true;
    if (number.outOfRange || !std::isfinite(number.value) || std::fabs(number.value) > FLT_MAX)
        return false;
    value = static_cast<float>(number.value);
    return true;
}

// Standard alphabet, "=" completion. False on a character outside the alphabet or a misplaced "=";
// the bytes of the groups before it are kept.
bool DecodeBase64(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    juce::MemoryOutputStream decoded(256);
    bool valid = juce::Base64::convertFromBase64(decoded, juce::StringRef(text.c_str()));
    valid = valid && text.find('\0') == std::string::npos; // the decoder stops at a NUL
    const auto* data = static_cast<const std::uint8_t*>(decoded.getData());
    bytes.assign(data, data + decoded.getDataSize());
    return valid;
}

std::string EncodeBase64(const std::vector<std::uint8_t>& bytes)
{
    juce::MemoryOutputStream encoded((bytes.size() + 2) / 3 * 4 + 1);
    juce::Base64::convertToBase64(encoded, bytes.data(), bytes.size());
    return std::string(static_cast<const char*>(encoded.getData()), encoded.getDataSize());
}

// The entry of that name, appended when absent.
template <typename Entry>
Entry& FindOrAppend(std::vector<Entry>& entries, const std::string& name)
{
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.mName == name; });
    if (it != entries.end())
        return *it;
    entries.push_back(Entry{name, {}});
    return entries.back();
}

// Fills the containers from the file's entries. A name read twice keeps its first place and takes the
// later value: applied in list order, the later copy is the one that took effect, and a single entry
// per name is what the setters can change.
class EntryReader
{
public:
    EntryReader(std::vector<Preferences::FloatPref>& floats, std::vector<Preferences::DataPref>& data,
                std::map<std::string, float>& gui, std::map<std::string, std::string>& guiStr)
        : mFloats(floats), mData(data), mGui(gui), mGuiStr(guiStr)
    {
    }

    // Throws on an entry that cannot be read; answers false when it was read with a reported error.
    bool Read(const XmlNode* node)
    {
        const XmlAttribute* nameAttribute = node->first_attribute(kNameAttribute);
        CheckRequiredAttribute(nameAttribute, __FILE__, __LINE__, kNameAttribute);
        const std::string name = AttributeText(nameAttribute);
        CheckText(name, node);

        if (const XmlAttribute* dataAttribute = node->first_attribute(kDataAttribute))
        {
            std::vector<std::uint8_t> bytes;
            const bool valid =
                DecodeBase64(AttributeText(dataAttribute), bytes);
            if (!valid)
                VLOG(LogChannel::kPreferences, CLog::kError, kBadDataText, name, ")");
            Place(mData, mDataIndex, name).mBytes = std::move(bytes);
            return valid;
        }

        const XmlAttribute* valueAttribute = node->first_attribute(kValueAttribute);
        CheckRequiredAttribute(valueAttribute, __FILE__, __LINE__, kValueAttribute);
        const std::string value = AttributeText(valueAttribute);
        const std::string element(node->name(), node->name_size());
        if (element == kGuiStrElement)
        {
            CheckText(value, node);
            mGuiStr[name] = value;
            return true;
        }
        if (element != kParamElement && element != kGuiElement)
            return true; // not ours: dropped
        float number = 0.0f;
        const bool valid = ReadFloat(value, number);
        if (!valid)
            VLOG(LogChannel::kPreferences, CLog::kError, kBadNumberText, name, ")");
        if (element == kParamElement)
            Place(mFloats, mFloatIndex, name).mValue = number;
        else
            mGui[name] = number;
        return valid;
    }

private:
    static void CheckText(const std::string& text, const XmlNode* node)
    {
        if (!IsWritableText(text))
            VTHROW("Invalid UTF-8 text in preference element " + std::string(node->name(), node->name_size()));
    }

    template <typename Entry>
    static Entry& Place(std::vector<Entry>& entries, std::unordered_map<std::string, std::size_t>& index,
                        const std::string& name)
    {
        const auto [it, inserted] = index.emplace(name, entries.size());
        if (inserted)
            entries.push_back(Entry{name, {}});
        return entries[it->second];
    }

    std::vector<Preferences::FloatPref>& mFloats;
    std::vector<Preferences::DataPref>& mData;
    std::map<std::string, float>& mGui;
    std::map<std::string, std::string>& mGuiStr;
    std::unordered_map<std::string, std::size_t> mFloatIndex;
    std::unordered_map<std::string, std::size_t> mDataIndex;
};

} // namespace

bool Preferences::FileStamp::operator==(const FileStamp& other) const
{
    return mDevice == other.mDevice && mInode == other.mInode && mSize == other.mSize &&
           mModifiedNs == other.mModifiedNs;
}

bool Preferences::GetFileStamp(const std::string& path, FileStamp& stamp)
{
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return false;
    stamp.mDevice = static_cast<std::uint64_t>(status.st_dev);
    stamp.mInode = static_cast<std::uint64_t>(status.st_ino);
    stamp.mSize = static_cast<std::int64_t>(status.st_size);
    stamp.mModifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

void Preferences::SetFilePath(const std::string& resourcesFolder)
{
    const std::string folder = JuceVelquinLib::GetUserFilesFolder(resourcesFolder);
    mFilePath = folder.empty() ? std::string() : folder + "/" + kPreferencesFileName;
    mKeepFileAside = false;
}

// What a whole, faultless read of a preferences file gave.
struct Preferences::Read
{
    std::vector<FloatPref> mParamPrefs;
    std::vector<DataPref> mDataPrefs;
    std::map<std::string, float> mGuiPrefs;
    std::map<std::string, std::string> mGuiStrPrefs;
};

FileStampCache<Preferences::Read, Preferences::FileStamp>& Preferences::ReadFiles()
{
    static FileStampCache<Read, FileStamp> files;
    return files;
}

bool Preferences::Load()
{
    mGuiStrPrefs.clear();
    mParamPrefs.clear();
    mGuiPrefs.clear();
    mDataPrefs.clear();
    mGuiSetHere.clear();
    mParamsChangedHere.clear();
    mKeepFileAside = false;

    // Stamped before the read: a file rewritten meanwhile gets another stamp, and is read again next time.
    FileStamp stamp;
    const bool stamped = GetFileStamp(mFilePath, stamp);
    if (stamped)
        if (const std::shared_ptr<const Read> kept = ReadFiles().Find(mFilePath, stamp))
        {
            mParamPrefs = kept->mParamPrefs;
            mDataPrefs = kept->mDataPrefs;
            mGuiPrefs = kept->mGuiPrefs;
            mGuiStrPrefs = kept->mGuiStrPrefs;
            return true;
        }

    bool complete = true;   // every entry read
    bool faultless = true;  // and none with an error
    bool read = false;      // the file was there and parsed
    try
    {
        auto document = std::make_unique<XmlDocument>();
        std::string text;
        // Only a regular file is read: opening a pipe would block the instance.
        const XmlNode* root =
            IsRegularFile(mFilePath) ? ReadXmlRootNode(mFilePath, *document, text, false) : nullptr;
        if (!root)
        {
            // A fresh data folder has no file yet: nothing went wrong. One that is there but unreadable is.
            struct stat entry;
            const bool missing = !mFilePath.empty() && ::lstat(mFilePath.c_str(), &entry) != 0 && errno == ENOENT;
            VLOG(LogChannel::kGui, missing ? CLog::kNotice : CLog::kError, kOpenErrorText, mFilePath);
            // Another document, or a file we may not read: kept, not replaced by the next save.
            mKeepFileAside = GetFileStamp(mFilePath, mFileToKeepAside);
            return false;
        }
        read = true;
        EntryReader reader(mParamPrefs, mDataPrefs, mGuiPrefs, mGuiStrPrefs);
        for (const XmlNode* node = root->first_node(); node; node = node->next_sibling())
        {
            if (node->type() != rapidxml::node_element)
                continue;
            // One bad entry costs only itself: the ones after it are the user's too.
            try
            {
                faultless = reader.Read(node) && faultless;
            }
            catch (const std::exception& e)
            {
                CLog::Log(LogChannel::kGui, CLog::kError, kParseErrorText, mFilePath, " : ", e.what());
                complete = false;
            }
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, kParseErrorText, mFilePath, " : ", e.what());
        complete = false;
    }
    catch (...)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, kParseErrorText, mFilePath);
        complete = false;
    }
    if (!complete || !faultless)
        mKeepFileAside = GetFileStamp(mFilePath, mFileToKeepAside);
    else if (stamped && read)
        ReadFiles().Keep(mFilePath, stamp,
                         std::make_shared<const Read>(Read{mParamPrefs, mDataPrefs, mGuiPrefs, mGuiStrPrefs}));
    return complete;
}

bool Preferences::KeepFileAside()
{
    FileStamp current;
    // Only the very file that gave the errors: another instance may have saved a good one since.
    if (GetFileStamp(mFilePath, current) && current == mFileToKeepAside)
    {
        const std::string aside = mFilePath + kPreferencesKeptAsideSuffix;
        std::error_code error;
        std::filesystem::rename(mFilePath, aside, error);
        if (error)
        {
            VLOG(LogChannel::kGui, CLog::kError, kKeepAsideErrorText, mFilePath, " : ", error.message());
            return false;
        }
        VLOG(LogChannel::kGui, CLog::kWarning, kKeptAsideText, aside);
    }
    mKeepFileAside = false;
    return true;
}

void Preferences::TakeStoredGuiValues()
{
    TakeStoredValues(nullptr, nullptr);
}

void Preferences::TakeStoredValues(std::vector<FloatPref>* floats, std::vector<DataPref>* data)
{
    // A file that failed to load here is only kept aside, not read again.
    if (mKeepFileAside || !IsRegularFile(mFilePath))
        return;
    Preferences stored;
    stored.mFilePath = mFilePath;
    stored.Load();
    for (const auto& [name, value] : stored.mGuiPrefs)
        if (mGuiSetHere.count(name) == 0)
            mGuiPrefs[name] = value;
    for (const auto& [name, value] : stored.mGuiStrPrefs)
        if (mGuiSetHere.count(name) == 0)
            mGuiStrPrefs[name] = value;
    // Into the copies being written: what this object holds stays what it read, so that its own later
    // changes are still told from the others'.
    if (floats)
        for (const FloatPref& pref : stored.mParamPrefs)
            if (mParamsChangedHere.count(pref.mName) == 0)
                FindOrAppend(*floats, pref.mName).mValue = pref.mValue;
    if (data)
        for (const DataPref& pref : stored.mDataPrefs)
            if (mParamsChangedHere.count(pref.mName) == 0)
                FindOrAppend(*data, pref.mName).mBytes = pref.mBytes;
}

bool Preferences::Save()
{
    try
    {
        std::vector<FloatPref> floats = mParamPrefs;
        std::vector<DataPref> data = mDataPrefs;
        TakeStoredValues(&floats, &data);
        auto document = std::make_unique<XmlDocument>();
        XmlNode* root = CreateXmlDocument(document.get());
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, kDocumentErrorText);
            return false;
        }
        // One entry the printer would refuse must not cost the others.
        const auto writable = [](const std::string& name, const std::string& text) {
            if (IsWritableText(name) && IsWritableText(text))
                return true;
            std::string shownName;
            utf8::replace_invalid(name.begin(), name.end(), std::back_inserter(shownName));
            VLOG(LogChannel::kGui, CLog::kError, kUnwritableText, shownName);
            return false;
        };
        const auto append = [&](const char* element, const std::string& name, const char* attribute,
                                const std::string& text) {
            if (writable(name, text))
                XmlAppendNodeWithAttributes(*document, element, root, kNameAttribute, name, attribute, text);
        };
        for (const FloatPref& pref : floats)
            append(kParamElement, pref.mName, kValueAttribute, FormatNumber(pref.mValue));
        for (const auto& [name, value] : mGuiPrefs)
            append(kGuiElement, name, kValueAttribute, FormatNumber(value));
        for (const auto& [name, value] : mGuiStrPrefs)
            append(kGuiStrElement, name, kValueAttribute, value);
        for (const DataPref& pref : data)
            append(kParamElement, pref.mName, kDataAttribute, EncodeBase64(pref.mBytes));

        if (mFilePath.empty())
        {
            VLOG(LogChannel::kGui, CLog::kError, kSaveErrorText, mFilePath);
            return false;
        }
        std::error_code ignored; // a folder that cannot be made shows when the file is written
        std::filesystem::create_directories(GetFolderPath(mFilePath), ignored);
        if (mKeepFileAside && !KeepFileAside())
            return false;
        if (!WriteXmlFileIfChanged(mFilePath, document.get()))
        {
            VLOG(LogChannel::kGui, CLog::kError, kSaveErrorText, mFilePath);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, kWriteErrorText, mFilePath, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, kWriteErrorText, mFilePath);
    }
    return false;
}

void Preferences::SetFloatValue(const std::string& name, float value)
{
    const std::size_t held = mParamPrefs.size();
    FloatPref& pref = FindOrAppend(mParamPrefs, name);
    if (mParamPrefs.size() != held || !(pref.mValue == value))
        mParamsChangedHere.insert(name);
    pref.mValue = value;
}

void Preferences::SetDataValue(const std::string& name, const void* bytes, std::size_t size)
{
    std::vector<std::uint8_t> copy; // first: the bytes may be a preference's own
    if (bytes && size > 0)
    {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        copy.assign(first, first + size);
    }
    const std::size_t held = mDataPrefs.size();
    DataPref& pref = FindOrAppend(mDataPrefs, name);
    if (mDataPrefs.size() != held || pref.mBytes != copy)
        mParamsChangedHere.insert(name);
    pref.mBytes = std::move(copy);
}

bool Preferences::GetGuiValue(const std::string& name, float& value) const
{
    const auto it = mGuiPrefs.find(name);
    if (it == mGuiPrefs.end())
        return false;
    value = it->second;
    return true;
}

void Preferences::SetGuiValue(const std::string& name, float value)
{
    mGuiPrefs[name] = value;
    mGuiSetHere.insert(name);
}

bool Preferences::GetGuiString(const std::string& name, std::string& value) const
{
    const auto it = mGuiStrPrefs.find(name);
    if (it == mGuiStrPrefs.end())
        return false;
    value = it->second;
    return true;
}

void Preferences::SetGuiString(const std::string& name, const std::string& value)
{
    mGuiStrPrefs[name] = value;
    mGuiSetHere.insert(name);
}

bool Preferences::GetGuiText(const std::string& name, std::string& value) const
{
    if (GetGuiString(name, value))
        return true;
    float number = 0.0f;
    if (!GetGuiValue(name, number))
        return false;
    value = FormatNumber(number);
    return true;
}

} // namespace WrapperLib
} // namespace Velquin
