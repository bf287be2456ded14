/*
 * Answers most sample requests with a fixed value, so that a test only has to follow the paths
 * being set. SetSampleFromFile records the path, judges it by its length alone and, while reports
 * is on, passes the status to the listeners through Tell. A test can also call Tell itself to send
 * any status at a moment of its choosing. The listeners come from the inherited mListeners.
 */
#pragma once
// A samples manager for the missing-sample tests: its sample parameters and patterns, the paths it was
// given, and reports told to its listeners on demand.
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <set>
#include <string>
#include <vector>

namespace Velquin::Testing {

// The manager as the popup sees it: sample parameters and patterns, and the paths it was given.
class FakeSamplesManager : public WrapperLib::ISamplesManager
{
public:
    explicit FakeSamplesManager(std::vector<std::uint32_t> ids, std::vector<std::string> extensions = {".wav"})
        : mIds(std::move(ids)), mExtensions(std::move(extensions))
    {
    }

    bool AddIndexedPath(std::int32_t, const std::string&, std::int32_t&, std::int32_t) override { return false; }
    bool FindIndexedPath(const std::string&, std::string&, std::string&, std::int32_t&) override { return false; }
    WrapperLib::SampleStatus GetSampleFilePath(const AudioSample&, std::string&) override { return WrapperLib::kSampleOk; }
    bool ReplaceIndexedPath(std::int32_t, std::int32_t, const std::string&, std::int32_t) override { return false; }
    WrapperLib::SampleStatus ApplySample(const AudioSample&, std::uint32_t, bool, std::string&) override
    {
        return WrapperLib::kSampleOk;
    }
    WrapperLib::SampleStatus SetSampleFromFile(const std::string& path, std::uint32_t id, bool) override
    {
        // Stored before anything is reported, so a listener that looks at the list during its
        // callback already finds this path, even one that is too long.
        stored.push_back(path);
        // A path of 259 bytes still gives kSampleOk and one of 260 gives kSamplePathTooLong; the
        // disk is not consulted.
        const WrapperLib::SampleStatus status = path.size() > 259 ? WrapperLib::kSamplePathTooLong : WrapperLib::kSampleOk;
        if (reports)
            Tell(id, status, path);
        return status;
    }
    WrapperLib::SampleStatus SetProcessorPath(const std::string&, std::uint32_t) override { return WrapperLib::kSampleOk; }
    std::string GetSamplesFolder() const override { return {}; }
    AudioSample GetSample(std::uint32_t) override { return {}; }
    const std::vector<std::uint32_t>& GetSampleParamIds() const override { return mIds; }
    const std::vector<std::string>& GetExtensions() const override { return mExtensions; }

    void Tell(std::uint32_t id, WrapperLib::SampleStatus status, const std::string& path)
    {
        // Walks a copy, because a listener may add or remove listeners while it is being told,
        // which could invalidate an iterator into mListeners.
        for (IListener* listener : std::set<IListener*>(mListeners))
            listener->OnSampleStatusChanged(id, status, path);
    }
    std::size_t ListenerCount() const { return mListeners.size(); }

    std::vector<std::string> stored;
    bool reports = false;

private:
    std::vector<std::uint32_t> mIds;
    std::vector<std::string> mExtensions;
};

} // namespace Velquin::Testing
