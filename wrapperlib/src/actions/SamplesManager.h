#pragma once
// The action "samplesmanager": ties a slot's indexer parameters (file path indexes), sample parameters
// (sample records, saved in presets) and processor path parameters (the full path the engine loads) together,
// keeps each sample and its processor path in step both ways, puts this machine's samples folder into node 0
// of indexer 0 so that presets from another machine find their files here, tells its listeners whether each
// sample file is present, and carries samples through preset exports and imports.
// Thread: message. The static transfer functions: the thread of the export or import.
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Samples/FilePathIndexer.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"
#include "wrapperlib/src/actions/IParamAction.h"

#include <functional>
#include <istream>
#include <memory>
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

// Path forms: nothing on disk consulted, and resolved against the disk as far as it exists.
std::string LexicallyNormalPath(const std::string& path);
std::string WeaklyCanonicalPath(const std::string& path);

// MD5 of the stream's bytes, 32 lower-case hexadecimal digits.
std::string ComputeMd5Hex(std::istream& stream);
// The file has this size and the stream's MD5.
bool IsSameFileContent(const std::string& path, std::istream& stream, std::uint64_t size);
// a/b.wav, 2 -> a/b_2.wav.
std::string MakeNumberedPath(const std::string& path, int n);

class SamplesManager : public ISamplesManager,
                       public JuceVelquinLib::IPresetManager::IListener,
                       public IParamAction
{
public:
    // Processor paths are stored with their terminating zero below this size.
    static constexpr std::size_t kProcessorPathSize = 260;

    // Throws CException for a malformed element or an unknown parameter name, std::out_of_range when a
    // parameter is not live.
    static std::unique_ptr<SamplesManager> Create(const XmlNode* element, const std::string& unused,
                                                  ParamIdResolver resolver, IActionController* controller,
                                                  std::int32_t productIndex);
    // Reads the element; names go through the converter.
    template <typename Id>
    static void GetAllParametersAndExtensions(const XmlNode* element, std::vector<Id>& indexers,
                                              std::vector<Id>& samples, std::vector<Id>& processors,
                                              std::vector<std::string>& extensions, std::string& samplesFolder,
                                              const std::function<Id(const std::string&)>& converter,
                                              const std::string& productName,
                                              std::vector<std::string>& ignoreExportExtensions,
                                              std::vector<std::string>& ignoreExportFolders,
                                              std::vector<std::string>& exportSubfolders);
    // The product's samples folder, "" when none exists (logged).
    static std::string FindSamplesFolder(const std::string& productName);

    SamplesManager(std::vector<std::uint32_t> indexerIds, std::vector<std::uint32_t> sampleIds,
                   std::vector<std::uint32_t> processorIds, std::string samplesFolder, IActionController* controller);
    ~SamplesManager() override;
    SamplesManager(const SamplesManager&) = delete;
    SamplesManager& operator=(const SamplesManager&) = delete;

    // --- ISamplesManager
    bool AddIndexedPath(std::int32_t indexerId, const std::string& path, std::int32_t& index,
                        std::int32_t parentIndex) override;
    bool FindIndexedPath(const std::string& path, std::string& base, std::string& relative,
                         std::int32_t& index) override;
    SampleStatus GetSampleFilePath(const AudioSample& sample, std::string& path) override;
    bool ReplaceIndexedPath(std::int32_t indexerId, std::int32_t index, const std::string& path,
                            std::int32_t parentIndex) override;
    SampleStatus ApplySample(const AudioSample& sample, std::uint32_t sampleParamId, bool storeSample,
                             std::string& path) override;
    SampleStatus SetSampleFromFile(const std::string& path, std::uint32_t sampleParamId, bool alsoProcessor) override;
    SampleStatus SetProcessorPath(const std::string& path, std::uint32_t processorParamId) override;
    std::string GetSamplesFolder() const override { return mSamplesFolder; }
    AudioSample GetSample(std::uint32_t sampleParamId) override;
    const std::vector<std::uint32_t>& GetSampleParamIds() const override { return mSampleParamIds; }
    const std::vector<std::string>& GetExtensions() const override { return mExtensions; }

    // --- Preset manager: a preset was loaded.
    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override;

    // --- The watched parameters.
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;

    // --- Exports and imports.
    void GetSamplesExportConfig(SamplesExportConfig& config) const;
    static void CollectSamplesForExport(JuceVelquinLib::PresetData& preset,
                                        std::vector<JuceVelquinLib::FileToExport>& files,
                                        const SamplesExportConfig& config, const std::string& prefix);
    static void RestoreSamplesFromImport(JuceVelquinLib::PresetData& preset,
                                         std::vector<JuceVelquinLib::FileToImport>& files,
                                         const SamplesExportConfig& config, const std::string& prefix);

    // --- Path resolution on the manager's indexers.
    SampleStatus ResolveIndexedPath(const FilePathIndexer& indexer, std::int32_t index, std::string& folder) const;
    bool MatchIndexer(const FilePathIndexer& indexer, const std::string& path, std::string& base,
                      std::string& relative, std::int32_t& index) const;
    bool MakeAudioSample(const std::string& fullPath, AudioSample& sample) const;
    bool StoreIndexerChain(std::int32_t indexerId);

    std::uint32_t GetOriginCode() const { return mOriginCode; }
    void SetExtensions(std::vector<std::string> extensions) { mExtensions = std::move(extensions); }
    void SetExportLists(std::vector<std::string> ignoreExtensions, std::vector<std::string> ignoreFolders,
                        std::vector<std::string> subfolders);
    const FilePathIndexer* FindIndexer(std::int32_t id) const;

private:
    FilePathIndexer* FindIndexerMutable(std::int32_t id);
    // Steps from the indexer along its parents to a root indexer; -1 for a broken or looping chain.
    std::int32_t IndexerDepth(const FilePathIndexer& indexer) const;
    void SetDataParam(std::uint32_t id, const std::string& bytes);
    std::string GetParamBytes(std::uint32_t id);
    void NotifyListeners(std::uint32_t sampleParamId, SampleStatus status, const std::string& path);
    SampleStatus WriteProcessorPath(std::uint32_t processorParamId, const std::string& path);

    IActionController* mController;
    std::uint32_t mOriginCode = 0;
    std::vector<std::unique_ptr<FilePathIndexer>> mIndexers;
    std::vector<std::uint32_t> mIndexerParamIds;
    std::vector<std::uint32_t> mSampleParamIds;
    std::vector<std::uint32_t> mProcessorParamIds;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mExportSubfolders;
    std::vector<std::string> mIgnoreExportExtensions;
    std::vector<std::string> mIgnoreExportFolders;
    std::string mSamplesFolder;
    bool mRerootOnPresetLoad = true;
    bool mIgnoreParamNotifications = false;
    bool mLastWriteAccepted = true; // what the controller answered the last write
};

} // namespace Velquin::WrapperLib
