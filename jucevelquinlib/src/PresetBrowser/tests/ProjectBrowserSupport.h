#pragma once
// A browser controller that hands out a project manager whose one content is the playlist folder: a load
// re-reads the playlist file, a save writes it first. The product's controller hands out none.
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

// The playlist folder, the playlist file inside it.
class PlaylistFolderContent : public IProjectContent
{
public:
    explicit PlaylistFolderContent(PresetBrowserController& browser) : mBrowser(browser) {}
    void Reload() override { Playlists().InitFromFile(); }
    // A new project starts without playlists when emptiedOnReset is set.
    void ResetForNewProject(bool) override
    {
        std::vector<std::int32_t> all;
        for (std::int32_t playlist = 0; mEmptiedOnReset && playlist < Playlists().GetPlaylistCount(); ++playlist)
            all.push_back(playlist);
        if (!all.empty())
            Playlists().DeletePlaylists(all);
    }
    void Flush() override { Playlists().SaveToFile(); }
    std::filesystem::path GetDataPath() override { return std::filesystem::u8path(Playlists().GetPlaylistFolder()); }
    std::string GetNameInProject() override { return GetDataPath().filename().u8string(); }
    void PrepareImport(const std::filesystem::path&) override {}
    void PrepareExport(const std::filesystem::path&) override {}
    bool mEmptiedOnReset = false;

private:
    PlaylistController& Playlists() { return static_cast<PlaylistController&>(mBrowser.GetPlaylistController()); }
    PresetBrowserController& mBrowser;
};

class ProjectBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    ProjectManager* GetProjectManager() override { return mProjects.get(); }
    void MakeProjects(const std::string& root)
    {
        mContent = std::make_unique<PlaylistFolderContent>(*this);
        mProjects = std::make_unique<ProjectManager>(std::filesystem::u8path(root), "Concert",
                                                     std::vector<IProjectContent*>{mContent.get()});
    }
    void SetEmptiedOnReset(bool emptied) { mContent->mEmptiedOnReset = emptied; }

private:
    std::unique_ptr<PlaylistFolderContent> mContent;
    std::unique_ptr<ProjectManager> mProjects;
};

} // namespace Velquin::JuceVelquinLib::Testing
