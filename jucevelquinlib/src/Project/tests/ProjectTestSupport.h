/*
 * Gives each test a fresh root on disk, a real manager over it, and recorders in place of the
 * contents and views it calls back. The fixture writes the live data, then hands the manager
 * pointers to its two content members, so these must outlive the manager. A test changes files or
 * the public fields of the recorders, runs an operation, and then compares the recorded calls, the
 * log or the files. GetDataPath answers from a field, so a test can point a content at another
 * folder between operations.
 */
#pragma once
// A project root in a temporary folder with two contents (a file "a.xml" and a folder "Data" holding
// "b.bin"), a panel and a list that record what the manager tells them, and readers of archives.
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"
#include "jucevelquinlib/src/PresetBrowser/tests/RawZip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A file that cannot be opened reads as the empty text, so a caller cannot tell a missing file
// from an empty one.
inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file can be read back at once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The entry names of an archive in their stored order, as `unzip -Z1` lists them.
inline Names ArchiveEntries(const fs::path& archive)
{
    Names names;
    const std::string command = "unzip -Z1 '" + archive.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    // The list is also empty when unzip fails, because its error output is discarded and its exit
    // code is not looked at.
    if (!pipe)
        return names;
    char line[4096];
    while (fgets(line, sizeof(line), pipe))
    {
        std::string name(line);
        // fgets keeps the line end, which is not part of the entry name.
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        names.push_back(name);
    }
    pclose(pipe);
    return names;
}

class RecordingContent : public IProjectContent
{
public:
    RecordingContent(fs::path data, std::string name) : mData(std::move(data)), mName(std::move(name)) {}
    void Reload() override { ++mReloads; }
    void ResetForNewProject(bool) override { ++mResets; }
    void Flush() override { ++mFlushes; }
    fs::path GetDataPath() override { return mData; }
    std::string GetNameInProject() override { return mName; }
    // Only the last path component is kept, so "/x/y/Data" is recorded as "Data" and a test need
    // not know the parent folder.
    void PrepareImport(const fs::path& folder) override { mImported.push_back(folder.filename().string()); }
    void PrepareExport(const fs::path& folder) override { mExported.push_back(folder.filename().string()); }

    fs::path mData;
    std::string mName;
    int mReloads = 0, mResets = 0, mFlushes = 0;
    Names mImported, mExported;
};

class RecordingPanel : public IProjectPanelView
{
public:
    void SetProjectName(const std::string& name) override { mShown.push_back(name); }
    // The action is held, not run: a test plays the user's consent by calling mPending, or a
    // refusal by leaving it alone. A second question replaces the pending action, while mQuestions
    // keeps both messages.
    void AskConfirmation(const std::string& message, std::function<bool()> action) override
    {
        mQuestions.push_back(message);
        mPending = std::move(action);
    }
    PresetBrowserController* GetPresetBrowserController() override { return nullptr; }

    Names mShown, mQuestions;
    std::function<bool()> mPending;
};

// The calls share one list, so a test can check their order across methods as well as their
// number.
class RecordingList : public IProjectListView
{
public:
    void Refresh() override { mCalls.push_back("Refresh"); }
    void SetCurrentProject(const std::string& name) override { mCalls.push_back("Current " + name); }
    void ShouldOpenPlaylistView() override { mCalls.push_back("Open"); }
    void ShouldClosePlaylistView() override { mCalls.push_back("Close"); }
    Names mCalls;
};

class ProjectFixture : public ::testing::Test
{
protected:
    ProjectFixture() : mLog("internal debug\n")
    {
        std::string folder = (fs::temp_directory_path() / "velquin-projects-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable buffer; afterwards `folder` holds
        // the real name.
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot create a temporary folder");
        // Resolves symbolic links, as the system's temporary folder may lie behind one, and
        // Outside compares paths as text.
        mRoot = fs::canonical(folder);
        mFile.mData = Live() / "a.xml";
        mFolder.mData = Live() / "Data";
        WriteFile(Live() / "a.xml", "<a/>");
        WriteFile(Live() / "Data" / "b.bin", "bbb");
        mManager = std::make_unique<ProjectManager>(mRoot, "Concert", std::vector<IProjectContent*>{&mFile, &mFolder});
        // The clock reads mNow when called, so a test moves time by assigning the field.
        mManager->SetClock([this] { return mNow; });
    }
    ~ProjectFixture() override
    {
        std::error_code ignored;
        // The overload with an error code keeps a failed cleanup from throwing out of the
        // destructor.
        fs::remove_all(mRoot, ignored);
    }

    fs::path Live() const { return mRoot / "live"; }
    fs::path Projects() const { return mRoot / "projects"; }
    fs::path Archive(const std::string& name) const { return Projects() / (name + ".pelconcert"); }
    std::string Info() const { return ReadFile(Projects() / "project_info.xml"); }
    // A saved project whose contents hold the given texts.
    void SaveWith(const std::string& name, const std::string& a, const std::string& b)
    {
        WriteFile(Live() / "a.xml", a);
        WriteFile(Live() / "Data" / "b.bin", b);
        // A failed ASSERT_TRUE returns from this helper only; the calling test is marked failed
        // but runs on.
        ASSERT_TRUE(mManager->NewProject(name)) << name;
    }
    // Every file of the root outside the projects folder and the test's own "incoming", with its content.
    std::map<std::string, std::string> Outside() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(mRoot))
            if (entry.is_regular_file() && entry.path().string().rfind(Projects().string(), 0) != 0 &&
                entry.path().string().rfind((mRoot / "incoming").string(), 0) != 0)
                files[entry.path().string()] = ReadFile(entry.path());
        return files;
    }

    Velquin::Testing::LogCapture mLog;
    fs::path mRoot;
    std::time_t mNow = 1'600'000'000;
    RecordingContent mFile{fs::path(), "a.xml"};
    RecordingContent mFolder{fs::path(), "Data"};
    // Declared after the contents and the log capture, so it is destroyed before them.
    std::unique_ptr<ProjectManager> mManager;
};

} // namespace Velquin::JuceVelquinLib::Testing
