#pragma once
// What the missing-sample popup lists, without its looks: the slots' samples managers registered with it,
// the sample parameters they report missing (one row each, in the order reported), and the locating of a
// new file for a row: the file chooser's request, and the chosen file made the parameter's new path, where
// it is or, with "copy-no-relocate", copied beside the old path first. The chooser answers later, so the
// row's manager is looked up again then; a manager forgotten meanwhile gets nothing.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

struct MissingSample
{
    std::int32_t id = -1;
    std::string path;
};

struct RegisteredSamplesManager
{
    WrapperLib::ISamplesManager* manager = nullptr;
    std::vector<std::uint32_t> sampleIds;
};

// The file name of a path: what follows its last '/'.
std::string SampleFileName(const std::string& path);

// Copies `chosen` into the folder of `oldPath` (made when missing) under its own file name and answers
// the copy's path; the file already there is replaced only once the copy is complete. Answers `chosen`
// when there is nothing to copy or the copy fails (the file there is then kept as it was).
std::string ReimportSampleFile(const std::string& chosen, const std::string& oldPath);
// Where ReimportSampleFile writes before it renames over the target.
std::string ReimportTemporaryPath(const std::string& target);

class MissingSamples : public WrapperLib::ISamplesManager::IListener
{
public:
    // Opens a chooser of one existing file; an empty file is a cancel.
    using FileChooser = std::function<void(juce::Component& owner, const std::string& title, const juce::File& start,
                                           const std::string& patterns, DeclarativeUI::AsyncPopups::FileAnswer answer)>;

    MissingSamples();
    // Leaves the listeners of every registered manager.
    ~MissingSamples() override;
    MissingSamples(const MissingSamples&) = delete;
    MissingSamples& operator=(const MissingSamples&) = delete;

    // Once per manager; the popup becomes its listener.
    void RegisterSamplesManager(WrapperLib::ISamplesManager* manager);
    // The manager's rows go with it; a manager not registered is ignored.
    void UnregisterSamplesManager(WrapperLib::ISamplesManager* manager);

    // Status 0 and 9 remove the parameter's row, any other adds it or gives it the new path.
    void OnSampleStatusChanged(std::uint32_t sampleParamId, WrapperLib::SampleStatus status,
                               const std::string& path) override;

    // Asks the chooser for the row's new file; at the answer the file becomes the path (ApplyChosenFile).
    // `owner` is the list's own view (the popup): an answer that finds it gone does nothing.
    void Locate(juce::Component& owner, std::int32_t id, const std::string& path);
    // The chosen file as the parameter's new path through the manager that holds it now; nothing without one.
    void ApplyChosenFile(std::int32_t id, const std::string& oldPath, const std::string& chosen);

    // The chooser's title and patterns for a row; none when no registered manager holds the id.
    struct ChooserRequest
    {
        std::string title;
        std::string patterns;
    };
    std::optional<ChooserRequest> MakeChooserRequest(std::int32_t id, const std::string& path) const;

    void SetCopyNoRelocate(bool copy) { mCopyNoRelocate = copy; }
    bool GetCopyNoRelocate() const { return mCopyNoRelocate; }
    // Null puts the asynchronous JUCE chooser back.
    void SetFileChooser(FileChooser chooser);

    const std::vector<MissingSample>& GetMissing() const { return mMissing; }
    const std::vector<RegisteredSamplesManager>& GetManagers() const { return mManagers; }
    WrapperLib::ISamplesManager* FindManager(std::int32_t id) const;

protected:
    // Stops listening to every registered manager and forgets them (their rows stay).
    void LeaveManagers();

    // The view's part: a row appended at the end, a row's new path, a row erased (the index it had);
    // after every report of a missing sample, and after a removal that left no row.
    virtual void RowAdded(std::size_t) {}
    virtual void RowPathChanged(std::size_t) {}
    virtual void RowRemoved(std::size_t) {}
    virtual void SampleReportedMissing() {}
    virtual void NoSampleLeft() {}

private:
    void RemoveRow(std::int32_t id);

    bool mCopyNoRelocate = false;
    std::vector<MissingSample> mMissing;
    std::vector<RegisteredSamplesManager> mManagers;
    bool mHandled = false;
    FileChooser mChooser;
};

} // namespace Velquin::JuceVelquinLib
