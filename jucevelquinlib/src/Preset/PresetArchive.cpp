// The archive grammar of the preset records: written at class version 7, read at every class version
// from 0 to 9.
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/Preset/TextArchive.h"

namespace Velquin::JuceVelquinLib {

namespace {

// The number promises a field layout, so it can't be raised alone: with 8 here, ReadId would look
// for a tag list after the extra info, which WriteId does not write.
constexpr std::uint32_t kPresetClassVersion = 7;
constexpr std::uint32_t kHighestReadableVersion = 9;
constexpr std::uint32_t kFileToImportClassVersion = 1;

// Called right after a preamble, before any field is read, because the layout of a higher version
// is unknown. Version 9 passes, version 10 throws.
void CheckVersion(const char* className, std::uint32_t version)
{
    if (version > kHighestReadableVersion)
        throw std::runtime_error(std::string(className) + " version " + std::to_string(version) +
                                 " is too high. Can't read preset.");
}

// ------------------------------------------------------------------------------------------- writing

void WriteTextList(TextOArchive& ar, const std::vector<std::string>& list)
{
    // The containers here share one order: preamble, count, item version, items. Fields carry no
    // names, so the matching reader must make the same calls in the same order.
    ar.Preamble(ArchiveClass::TextList, 0);
    ar.UInt(list.size());
    ar.ItemVersion(0);
    for (const std::string& text : list)
        ar.Text(text);
}

void WriteTextMap(TextOArchive& ar, const std::map<std::string, std::string>& map)
{
    ar.Preamble(ArchiveClass::TextTextMap, 0);
    ar.UInt(map.size());
    ar.ItemVersion(0);
    // std::map iterates in key order, so equal maps are written in the same order however they
    // were filled.
    for (const auto& [key, value] : map)
    {
        ar.Preamble(ArchiveClass::TextTextPair, 0);
        ar.Text(key);
        ar.Text(value);
    }
}

void WriteFloatMap(TextOArchive& ar, const std::map<std::string, float>& map)
{
    ar.Preamble(ArchiveClass::TextFloatMap, 0);
    ar.UInt(map.size());
    ar.ItemVersion(0);
    for (const auto& [key, value] : map)
    {
        ar.Preamble(ArchiveClass::TextFloatPair, 0);
        ar.Text(key);
        ar.Float(value);
    }
}

void WriteId(TextOArchive& ar, const PresetDataId& id)
{
    // The field order here is the one ReadId follows for version 7; a field added, dropped or
    // moved on one side shifts everything read after it.
    ar.Preamble(ArchiveClass::PresetDataId, kPresetClassVersion);
    ar.Text(id.mName);
    ar.Text(id.mPack);
    ar.Int(id.mInstrument);
    ar.Text(id.mDesigner);
    ar.Text(id.mType);
    WriteTextList(ar, id.mCharacteristics);
    ar.Bool(id.mIsFactory);
    ar.Bool(id.mIsFavorite);
    ar.Text(id.mComment);
    ar.UInt(id.mDate);
    ar.Text(id.mVersion);
    for (std::uint8_t flag : id.mReservedFlags)
        ar.U8(flag);
    ar.Int(id.mMulti);
    ar.Int(id.mModeIndex);
    ar.UInt(id.mReservedIds.size()); // a list of integers carries no preamble
    ar.ItemVersion(0);
    for (std::int32_t value : id.mReservedIds)
        ar.Int(value);
    ar.Text(id.mReservedText);
    // Must run before the map is written: ReadId restores fields from this map through
    // ReadFieldsFromExtraInfo, so a stale map would bring back stale fields.
    id.UpdateExtraInfo();
    WriteTextMap(ar, id.mExtraInfo);
}

void WriteIdList(TextOArchive& ar, const std::vector<PresetDataId>& list)
{
    ar.Preamble(ArchiveClass::PresetDataIdList, 0);
    ar.UInt(list.size());
    ar.ItemVersion(kPresetClassVersion);
    for (const PresetDataId& id : list)
        WriteId(ar, id);
}

// ------------------------------------------------------------------------------------------- reading

void ReadTextList(TextIArchive& ar, std::vector<std::string>& list)
{
    ar.Preamble(ArchiveClass::TextList);
    const std::uint64_t count = ar.Count();
    ar.ItemVersion();
    list.clear();
    // The list grows item by item; nothing is reserved from the count, which comes from the
    // archive.
    for (std::uint64_t i = 0; i < count; ++i)
        list.push_back(ar.Text());
}

void ReadTextMap(TextIArchive& ar, std::map<std::string, std::string>& map)
{
    ar.Preamble(ArchiveClass::TextTextMap);
    const std::uint64_t count = ar.Count();
    ar.ItemVersion();
    map.clear();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        ar.Preamble(ArchiveClass::TextTextPair);
        // Key and value are read in separate statements because the order in which function
        // arguments are evaluated is unspecified; read inside the emplace call, they could be
        // swapped.
        std::string key = ar.Text();
        std::string value = ar.Text();
        map.emplace(std::move(key), std::move(value)); // a repeated key keeps its first value
    }
}

void ReadFloatMap(TextIArchive& ar, std::map<std::string, float>& map)
{
    ar.Preamble(ArchiveClass::TextFloatMap);
    const std::uint64_t count = ar.Count();
    ar.ItemVersion();
    map.clear();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        ar.Preamble(ArchiveClass::TextFloatPair);
        std::string key = ar.Text();
        const float value = ar.Float();
        // As in ReadTextMap, emplace ignores a key that is already present.
        map.emplace(std::move(key), value);
    }
}

void ReadId(TextIArchive& ar, PresetDataId& id)
{
    const std::uint32_t version = ar.Preamble(ArchiveClass::PresetDataId);
    CheckVersion("PresetDataId", version);
    // Version 0 holds four fields in an order of its own, with the designer straight after the
    // name. It has no pack, so the factory flag decides it; the remaining fields keep what the
    // caller had in id.
    if (version == 0)
    {
        id.mName = ar.Text();
        id.mDesigner = ar.Text();
        id.mType = ar.Text();
        id.mIsFactory = ar.Bool();
        id.mPack = id.mIsFactory ? kPresetFactory : kPresetUser;
        return;
    }
    // Versions 1 and up share the fields as far as mVersion, and later versions append to them. A
    // version 4 identity, for example, is read up to mModeIndex and leaves mReservedIds,
    // mReservedText and the extra info untouched.
    id.mName = ar.Text();
    id.mPack = ar.Text();
    id.mInstrument = ar.Int32();
    id.mDesigner = ar.Text();
    id.mType = ar.Text();
    ReadTextList(ar, id.mCharacteristics);
    id.mIsFactory = ar.Bool();
    id.mIsFavorite = ar.Bool();
    id.mComment = ar.Text();
    id.mDate = ar.UInt64();
    id.mVersion = ar.Text();
    if (version >= 2)
    {
        for (std::uint8_t& flag : id.mReservedFlags)
            flag = ar.U8();
        id.mMulti = ar.Int32();
    }
    if (version >= 4)
        id.mModeIndex = ar.Int32();
    if (version >= 5)
    {
        const std::uint64_t count = ar.Count();
        ar.ItemVersion();
        id.mReservedIds.clear();
        for (std::uint64_t i = 0; i < count; ++i)
            id.mReservedIds.push_back(ar.Int32());
        id.mReservedText = ar.Text();
    }
    if (version == 6)
    {
        // Version 6 has a plain number where version 7 has the map. It is moved into the map as
        // text, so 1500 becomes "1500", while 0 adds no entry.
        const std::uint64_t sampleDuration = ar.UInt64();
        if (sampleDuration != 0)
            id.mExtraInfo[kPresetSampleDuration] = std::to_string(sampleDuration);
        return;
    }
    if (version >= 7)
    {
        ReadTextMap(ar, id.mExtraInfo);
        // Needs the map just read, since the fields are filled from its entries.
        id.ReadFieldsFromExtraInfo();
    }
    // Version 9 is version 8 with one integer after the tags, so the tag list must be read first.
    if (version == 8 || version == 9)
        ReadTextList(ar, id.mTags);
    if (version == 9)
        id.mPlaylistPreset = ar.Int32();
}

void ReadIdList(TextIArchive& ar, std::vector<PresetDataId>& list)
{
    ar.Preamble(ArchiveClass::PresetDataIdList);
    const std::uint64_t count = ar.Count();
    ar.ItemVersion();
    list.clear();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // A fresh identity for each element: fields that an old version lacks get their defaults
        // instead of the values of the element before.
        PresetDataId id;
        ReadId(ar, id);
        list.push_back(std::move(id));
    }
}

// Holds what a version 0 preset stores ahead of its identity until ReadId is done, as ReadId may
// set the same members of the identity.
struct LegacyFlags
{
    std::uint8_t a = 0, b = 0, c = 0;
    std::int32_t multi = 0;
};

// The head of a preset: its version, the flags of version 0 and the identity.
std::uint32_t ReadPresetHead(TextIArchive& ar, PresetDataId& id, LegacyFlags& flags)
{
    const std::uint32_t version = ar.Preamble(ArchiveClass::PresetData);
    CheckVersion("PresetData", version);
    if (version == 0)
    {
        flags.a = ar.U8();
        flags.b = ar.U8();
        flags.c = ar.U8();
        flags.multi = ar.Int32();
        // The value is not kept; reading it moves the archive on to the identity.
        ar.Bool();
    }
    ReadId(ar, id);
    if (version == 0)
    {
        // The first two flags change places: a = 1, b = 0, c = 0 becomes {0, 1, 0}. A multi value
        // of 2 or more becomes 1, so 3 gives 1, while 0 and 1 stay as they are.
        id.mReservedFlags = {flags.b, flags.a, flags.c};
        id.mMulti = flags.multi >= 2 ? 1 : flags.multi;
    }
    return version;
}

void ReadPresetBody(TextIArchive& ar, PresetData& preset)
{
    LegacyFlags flags;
    const std::uint32_t version = ReadPresetHead(ar, preset.mId, flags);
    ReadIdList(ar, preset.mChildren);
    // Versions 1 and 2, like version 0, go straight from the children to the values; expecting a
    // nested list there would misread the float map.
    if (version >= 3)
    {
        ar.Preamble(ArchiveClass::PresetDataIdListList);
        const std::uint64_t count = ar.Count();
        ar.ItemVersion();
        preset.mNestedChildren.clear();
        for (std::uint64_t i = 0; i < count; ++i)
        {
            std::vector<PresetDataId> list;
            ReadIdList(ar, list);
            preset.mNestedChildren.push_back(std::move(list));
        }
    }
    ReadFloatMap(ar, preset.mValues);
    ReadTextMap(ar, preset.mStringValues);
    if (version == 0)
    {
        // Version 0 kept every value as text: the ones that read as numbers are parameter values.
        for (auto it = preset.mStringValues.begin(); it != preset.mStringValues.end();)
        {
            const NumberPrefix<float> number = ParseNumberPrefix<float>(it->second); // as std::stof
            // A leading number is enough: "0.5 dB" becomes 0.5 and loses its unit. "Saw" has no
            // number and "1e99" does not fit a float, so both stay text.
            if (number.length != 0 && !number.outOfRange)
            {
                // Assignment replaces a float value already read under the same key. erase returns
                // the next entry, which is why only the other branch advances the iterator.
                preset.mValues[it->first] = number.value;
                it = preset.mStringValues.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void Emit(std::ostream& stream, const std::string& bytes)
{
    // The callers build the whole archive in memory first, so an exception while building it
    // leaves the stream untouched. A failing write may still have put out part of the bytes.
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        throw ArchiveException("output stream error");
}

} // namespace

std::ostream& PresetData::WriteToStream(std::ostream& stream, const PresetData& preset)
{
    std::string bytes;
    TextOArchive ar(bytes);
    // The calls mirror ReadPresetHead and then ReadPresetBody: identity, children, nested
    // children, float values, text values. The nested list is written inline, with WriteIdList
    // giving each inner list its own preamble and count.
    ar.Preamble(ArchiveClass::PresetData, kPresetClassVersion);
    WriteId(ar, preset.mId);
    WriteIdList(ar, preset.mChildren);
    ar.Preamble(ArchiveClass::PresetDataIdListList, 0);
    ar.UInt(preset.mNestedChildren.size());
    ar.ItemVersion(0);
    for (const auto& list : preset.mNestedChildren)
        WriteIdList(ar, list);
    WriteFloatMap(ar, preset.mValues);
    WriteTextMap(ar, preset.mStringValues);
    ar.End();
    Emit(stream, bytes);
    return stream;
}

PresetData& PresetData::ReadFromStream(PresetData& preset, std::istream& stream)
{
    // Fields an older version does not hold keep the caller's values, so the read starts from a copy;
    // the caller's preset changes only when the whole archive was read.
    PresetData read = preset;
    TextIArchive ar(stream);
    ReadPresetBody(ar, read);
    preset = std::move(read);
    return preset;
}

PresetDataParseHelper& PresetDataParseHelper::ReadFromStream(PresetDataParseHelper& helper, std::istream& stream)
{
    // Only the head is parsed, so an identity can be had without reading children or values. It is
    // read into a copy, and helper.mId keeps its old value when the read throws.
    PresetDataId id = helper.mId;
    TextIArchive ar(stream);
    LegacyFlags flags;
    ReadPresetHead(ar, id, flags);
    helper.mId = std::move(id);
    return helper;
}

std::ostream& WriteFactoryModified(std::ostream& stream, const PresetDataFactoryModified& record)
{
    std::string bytes;
    TextOArchive ar(bytes);
    // This record shares the presets' version number although it holds a single flag; its reader
    // takes that same flag for each version from 0 to 9.
    ar.Preamble(ArchiveClass::PresetDataFactoryModified, kPresetClassVersion);
    ar.Bool(record.mIsFavorite);
    ar.End();
    Emit(stream, bytes);
    return stream;
}

PresetDataFactoryModified& ReadFactoryModified(PresetDataFactoryModified& record, std::istream& stream)
{
    TextIArchive ar(stream);
    CheckVersion("PresetDataFactoryModified", ar.Preamble(ArchiveClass::PresetDataFactoryModified));
    record.mIsFavorite = ar.Bool();
    return record;
}

std::ostream& WriteFilesToImport(std::ostream& stream, const std::vector<FileToImport>& files)
{
    std::string bytes;
    TextOArchive ar(bytes);
    ar.Preamble(ArchiveClass::FileToImportList, 0);
    ar.UInt(files.size());
    ar.ItemVersion(kFileToImportClassVersion);
    for (const FileToImport& file : files)
    {
        ar.Preamble(ArchiveClass::FileToImport, kFileToImportClassVersion);
        std::string path = file.mPath.generic_string();
        // generic_string converts the platform's own separators only. Where a backslash is an
        // ordinary character in names it would remain, so "Kits\Kick.wav" is turned into
        // "Kits/Kick.wav" here on every platform.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        ar.Text(path);
        ar.Text(file.mData);
    }
    ar.End();
    Emit(stream, bytes);
    return stream;
}

std::vector<FileToImport>& ReadFilesToImport(std::vector<FileToImport>& files, std::istream& stream)
{
    TextIArchive ar(stream);
    ar.Preamble(ArchiveClass::FileToImportList);
    const std::uint64_t count = ar.Count();
    ar.ItemVersion();
    // The list is not cleared first: the files read are added after those the caller already had.
    for (std::uint64_t i = 0; i < count; ++i)
    {
        ar.Preamble(ArchiveClass::FileToImport);
        FileToImport file;
        // The path is taken as the archive gives it; the check against the root belongs to
        // CheckImportedFiles and WriteImportedFiles.
        file.mPath = std::filesystem::path(ar.Text());
        file.mData = ar.Text();
        files.push_back(std::move(file)); // what was read stays when a later element fails
    }
    return files;
}

} // namespace Velquin::JuceVelquinLib
