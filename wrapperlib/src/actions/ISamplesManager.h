#pragma once
// The samples manager of a slot as the controller sees it: the product's samples configuration and the
// transfer of a preset's sample files through a preset export or import; and the value of a sample
// parameter, the record that data parameters and presets carry.
// Thread: AudioSample and SamplesExportConfig: any (plain values). The transfer runs on the thread of the
// export or import that asks for it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {
class PresetData;
struct FileToExport;
struct FileToImport;
} // namespace Velquin::JuceVelquinLib

namespace Velquin::WrapperLib {

// The samples configuration of one product, with parameter names.
struct SamplesExportConfig
{
    std::vector<std::string> mIndexerParams;
    std::vector<std::string> mSampleParams;
    std::vector<std::string> mProcessorParams;
    std::vector<std::string> mIgnoreExportExtensions;
    std::vector<std::string> mIgnoreExportFolders;
    std::vector<std::string> mExportSubfolders; // one per sample parameter
    std::string mSamplesFolder;
};

class ISamplesManager
{
public:
    virtual ~ISamplesManager() = default;

    // This manager's samples configuration.
    virtual void GetSamplesExportConfig(SamplesExportConfig& config) const = 0;
    // Appends one file for every sample file that the preset's sample parameters use; their names in
    // the preset are partPrefix + name (a part's prefix inside a multi-part preset, else empty).
    virtual void CollectSamplesForExport(JuceVelquinLib::PresetData& preset,
                                         std::vector<JuceVelquinLib::FileToExport>& files,
                                         const SamplesExportConfig& config, const std::string& partPrefix) const = 0;
    // Puts the imported sample files in place and rewrites the preset's sample parameters.
    virtual void RestoreSamplesFromImport(JuceVelquinLib::PresetData& preset,
                                          std::vector<JuceVelquinLib::FileToImport>& files,
                                          const SamplesExportConfig& config, const std::string& partPrefix) const = 0;

    // One sample file: a path relative to node pathIndex of indexer indexerId, or a full path when
    // pathIndex is -1.
    struct AudioSample
    {
        static constexpr std::size_t kNameSize = 256;

        char name[kNameSize];
        std::uint64_t nameLength;
        std::int32_t indexerId;
        std::int32_t pathIndex;

        AudioSample();
        // Default record, then the archive read from the bytes; a failure is logged and keeps
        // what was read before it.
        static AudioSample FromBinaryString(const std::string& bytes);

        // At most 255 bytes are kept; the ids are not touched.
        void SetName(const std::string& text);
        // Backslashes become '/'.
        void SetPath(const std::string& path);
        // The name up to its first zero byte.
        std::string GetName() const;

        std::string ToBinaryString() const;
    };
};

} // namespace Velquin::WrapperLib
