#pragma once
// The samples manager as the widgets see it (the missing-sample popup, the sample loader buttons): the
// sample operations of a slot, the status of each sample file and the listeners told of it; and the value
// of a sample parameter, the record that data parameters and presets carry.
// Thread: AudioSample: any (a plain value). The manager and its listeners: message.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::WrapperLib {

// The result of resolving or storing a sample path. 0 and 9 mean nothing is missing.
enum SampleStatus : std::int32_t
{
    kSampleOk = 0,
    kSampleNotManaged = 1,
    kSampleIndexerNotFound = 2,
    kSampleIndexInvalid = 3,
    kSampleFolderMissing = 4,
    kSampleFolderIsFile = 5,
    kSampleFileMissing = 6,
    kSampleFileRejected = 7,
    kSampleChainBroken = 8,
    kSampleEmpty = 9,
    kSamplePathTooLong = 10,
};

class ISamplesManager
{
public:
    struct AudioSample;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnSampleStatusChanged(std::uint32_t sampleParamId, SampleStatus status,
                                           const std::string& path) = 0;
    };

    virtual ~ISamplesManager() = default;

    virtual bool AddIndexedPath(std::int32_t indexerId, const std::string& path, std::int32_t& index,
                                std::int32_t parentIndex) = 0;
    virtual bool FindIndexedPath(const std::string& path, std::string& base, std::string& relative,
                                 std::int32_t& index) = 0;
    virtual SampleStatus GetSampleFilePath(const AudioSample& sample, std::string& path) = 0;
    virtual bool ReplaceIndexedPath(std::int32_t indexerId, std::int32_t index, const std::string& path,
                                    std::int32_t parentIndex) = 0;
    virtual SampleStatus ApplySample(const AudioSample& sample, std::uint32_t sampleParamId, bool storeSample,
                                     std::string& path) = 0;
    virtual SampleStatus SetSampleFromFile(const std::string& path, std::uint32_t sampleParamId,
                                           bool alsoProcessor) = 0;
    virtual SampleStatus SetProcessorPath(const std::string& path, std::uint32_t processorParamId) = 0;
    virtual std::string GetSamplesFolder() const = 0;
    virtual AudioSample GetSample(std::uint32_t sampleParamId) = 0;
    virtual const std::vector<std::uint32_t>& GetSampleParamIds() const = 0;
    virtual const std::vector<std::string>& GetExtensions() const = 0;

    // Adding a listener twice has no effect. Listeners are not owned.
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }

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

protected:
    // Ordered by address.
    std::set<IListener*> mListeners;
};

} // namespace Velquin::WrapperLib
