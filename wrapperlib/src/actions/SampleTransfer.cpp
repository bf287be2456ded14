// The sample files that travel with an exported preset, and their return on import.
#include "wrapperlib/src/actions/SamplesManager.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace Velquin::WrapperLib {

namespace {

// Streams are hashed through one buffer of this size on the stack, so the memory used does not
// grow with the sample.
constexpr std::size_t kMd5Block = 8192;
// Numbered names tried for one clash before the file is given up.
constexpr int kMaxNumberedNames = 10000;

// Builds the relative name a sample has inside an archive, with k choosing the subfolder of the
// k-th sample parameter. For a user preset of pack "Pads" with subfolder "Kits", "x/y/a.wav"
// becomes "User/Kits/Pads/a.wav"; a missing or empty subfolder is left out.
std::string ExportName(const JuceVelquinLib::PresetData& preset, const SamplesExportConfig& config, std::size_t k,
                       const std::string& samplePath)
{
    fs::path name(preset.mId.mIsFactory ? "Factory" : "User");
    if (k < config.mExportSubfolders.size() && !config.mExportSubfolders[k].empty())
        name /= config.mExportSubfolders[k];
    name /= preset.mId.mPack;
    name /= fs::path(samplePath).filename();
    return name.generic_string();
}

// A relative path with no ".." component: it stays below whatever folder it is taken from.
bool IsContainedName(const std::string& normal)
{
    // Expects the result of LexicallyNormalPath, where a ".." that is left over stands at the
    // front. Whole components are compared, so a file called "..a.wav" passes.
    if (normal.empty() || normal.front() == '/')
        return false;
    for (const fs::path& part : fs::path(normal))
        if (part == "..")
            return false;
    return true;
}

// The place below the samples folder, its links resolved as far as it exists, stays inside it.
bool StaysInside(const std::string& folder, const std::string& name)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    const fs::path target = fs::weakly_canonical(fs::path(folder) / name, error);
    if (error)
        return false;
    // With the folder at /s and /s/kits a link to /tmp, "kits/a.wav" resolves to /tmp/a.wav. Its
    // relative form is "../tmp/a.wav", whose first component gives the escape away, which a look
    // at the text alone would not.
    const fs::path relative = target.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool Exists(const std::string& path)
{
    // The status of the link itself is asked for, not that of its target. A link that points
    // nowhere therefore still occupies its name, and no file is placed there.
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

// Hashes from the stream's current position to its end and leaves it used up, so a second hash
// needs a fresh stream. A short last read ends the loop but its bytes still count: 10000 bytes go
// in as 8192 and then 1808.
std::string ComputeMd5Hex(std::istream& stream)
{
    Poco::MD5Engine engine;
    char block[kMd5Block];
    while (stream)
    {
        stream.read(block, sizeof(block));
        const std::streamsize got = stream.gcount();
        if (got <= 0)
            break;
        engine.update(block, static_cast<unsigned>(got));
    }
    return Poco::DigestEngine::digestToHex(engine.digest());
}

// Compares the cheap facts first and hashes both sides just when the sizes agree. size has to be
// the full length of the stream, which may be consumed on return.
bool IsSameFileContent(const std::string& path, std::istream& stream, std::uint64_t size)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    const std::uintmax_t onDisk = fs::file_size(path, error);
    if (error || onDisk != size)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    return ComputeMd5Hex(stream) == ComputeMd5Hex(file);
}

// Puts the number before the last extension: "kits/a.wav" with 1 gives "kits/a_1.wav". Absolute
// and relative forms of one file get the same new file name, which the import relies on.
std::string MakeNumberedPath(const std::string& path, int n)
{
    const fs::path p(path);
    fs::path numbered = p.parent_path() / (p.stem().string() + "_" + std::to_string(n) + p.extension().string());
    return numbered.string();
}

// Lists the sample files of a preset for export and rewrites the preset in place, so that each
// listed sample is named by its place in the archive. Parameters that are absent, unnamed or on an
// ignore list are left as they are.
void SamplesManager::CollectSamplesForExport(JuceVelquinLib::PresetData& preset,
                                             std::vector<JuceVelquinLib::FileToExport>& files,
                                             const SamplesExportConfig& config, const std::string& prefix)
{
    for (std::size_t k = 0; k < config.mSampleParams.size(); ++k)
    {
        const std::string key = prefix + config.mSampleParams[k];
        const auto value = preset.mStringValues.find(key);
        if (value == preset.mStringValues.end())
            continue;
        AudioSample sample = AudioSample::FromBinaryString(value->second);
        const std::string path = sample.GetName();
        if (path.empty())
            continue;
        const std::string extension = fs::path(path).extension().string();
        if (std::find(config.mIgnoreExportExtensions.begin(), config.mIgnoreExportExtensions.end(), extension) !=
            config.mIgnoreExportExtensions.end())
            continue;
        fs::path source;
        fs::path base;
        if (path.front() != '/')
        {
            std::string forward = path;
            std::replace(forward.begin(), forward.end(), '\\', '/');
            const bool ignored =
                std::any_of(config.mIgnoreExportFolders.begin(), config.mIgnoreExportFolders.end(),
                            [&forward](const std::string& folder) { return forward.find(folder) != std::string::npos; });
            if (ignored)
                continue;
            // A name from a preset that climbs out of the samples folder exports nothing.
            if (!IsContainedName(LexicallyNormalPath(path)))
            {
                VLOG(LogChannel::kPreset, CLog::kError, "Sample ", path, " leads outside the samples folder: not exported");
                continue;
            }
            // A relative source is taken below the samples folder, which is handed on as its base.
            // An absolute one stands by itself and leaves the base empty.
            source = fs::path(config.mSamplesFolder) / path;
            base = config.mSamplesFolder;
        }
        else
        {
            source = path;
        }
        const std::string destination = ExportName(preset, config, k, path);
        sample.SetName(destination);
        value->second = sample.ToBinaryString();
        files.push_back({source, fs::path(destination), base});
    }
}

// Pairs each sample parameter of the preset with its file in the archive, then decides where that
// file goes. Afterwards the file entry either carries its target name and root, or has been erased
// because it is refused or its content is already there. When the name changes, the preset's value
// is rewritten with it.
void SamplesManager::RestoreSamplesFromImport(JuceVelquinLib::PresetData& preset,
                                              std::vector<JuceVelquinLib::FileToImport>& files,
                                              const SamplesExportConfig& config, const std::string& prefix)
{
    const std::string& folder = config.mSamplesFolder;
    for (std::size_t k = 0; k < config.mSampleParams.size(); ++k)
    {
        const std::string key = prefix + config.mSampleParams[k];
        const auto value = preset.mStringValues.find(key);
        if (value == preset.mStringValues.end())
            continue;
        AudioSample sample = AudioSample::FromBinaryString(value->second);
        const std::string wanted = LexicallyNormalPath(sample.GetName());
        if (wanted.empty())
            continue;
        // Both sides are normalised before they are compared, so "User\P\a.wav" in the preset
        // finds "User/P/a.wav" in the archive.
        const auto file = std::find_if(files.begin(), files.end(), [&wanted](const JuceVelquinLib::FileToImport& f) {
            return LexicallyNormalPath(f.mPath.generic_string()) == wanted;
        });
        if (file == files.end())
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Couldn't find sample file ", wanted, " in imported archive.");
            continue;
        }
        // Names from the archive and the preset are outside input: they stay below the samples folder.
        if (folder.empty() || !IsContainedName(wanted) || !StaysInside(folder, wanted))
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Sample file ", wanted,
                 folder.empty() ? " has no samples folder to go to" : " leads outside the samples folder",
                 ": not imported");
            files.erase(file);
            continue;
        }

        std::string name = wanted;
        const auto rewrite = [&](const std::string& newName) {
            sample.SetPath(newName);
            value->second = sample.ToBinaryString();
        };
        // Places the file at name, or beside it with a number when another file is there.
        const auto place = [&](std::vector<JuceVelquinLib::FileToImport>::iterator f) {
            // Checked again because name may have been replaced by the export name, which is built
            // from the preset's own pack.
            if (!IsContainedName(name) || !StaysInside(folder, name))
            {
                VLOG(LogChannel::kPreset, CLog::kError, "Sample file ", name, " leads outside the samples folder: not imported");
                files.erase(f);
                return;
            }
            const std::string target = (fs::path(folder) / name).string();
            if (!Exists(target))
            {
                f->mPath = name;
                f->mRoot = folder;
                return;
            }
            std::istringstream content(f->mData);
            if (IsRegularFile(target) && IsSameFileContent(target, content, f->mData.size()))
            {
                files.erase(f);
                return;
            }
            for (int n = 1; n <= kMaxNumberedNames; ++n)
            {
                const std::string candidate = MakeNumberedPath(target, n);
                const bool free = !Exists(candidate);
                // A new stream for each candidate, since hashing uses one up.
                std::istringstream again(f->mData);
                const bool same = !free && IsRegularFile(candidate) &&
                                  IsSameFileContent(candidate, again, f->mData.size());
                if (!free && !same)
                    continue;
                // The number found for the absolute target is applied to the relative name. The
                // loop ends in this pass, so a name gets one number at most: a.wav becomes
                // a_2.wav, not a_1_2.wav.
                name = MakeNumberedPath(name, n);
                rewrite(name);
                if (same || !StaysInside(folder, name))
                {
                    files.erase(f);
                    return;
                }
                f->mPath = name;
                f->mRoot = folder;
                return;
            }
            VLOG(LogChannel::kPreset, CLog::kError, "No free name for sample file ", name, ": not imported");
            files.erase(f);
        };

        // Something already at the wanted name keeps that name in play, and place compares the
        // contents. Otherwise the file goes where an export of this preset would put it:
        // "User/Old/a.wav" moves to "User/New/a.wav" when the preset's pack is "New".
        if (Exists((fs::path(folder) / name).string()))
        {
            place(file);
            continue;
        }
        const std::string expected = ExportName(preset, config, k, wanted);
        if (fs::path(name) != fs::path(expected))
        {
            name = expected;
            rewrite(name);
        }
        place(file);
    }
}

} // namespace Velquin::WrapperLib
