// libFuzzer target: the project manager on an arbitrary project_info.xml (first byte even) or project
// archive (odd), loaded and imported. Whatever the input, nothing outside the projects folder and the
// contents' own data changes, no work folder stays behind, and a refused load leaves the live data whole.
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Velquin::JuceVelquinLib;
namespace fs = std::filesystem;

namespace {

// Runs arbitrary bytes through a project manager, as its project info file or as a project
// archive, then checks the disk for leftovers and stray files. The contents handed to the manager
// only report a path and a name and their other hooks do nothing, so changes to the live data come
// from the manager itself. One content is backed by a file and one by a folder. The manager and
// its folders last for the whole run, so live data replaced by one input is what the next one
// starts from.
class FileContent : public IProjectContent
{
public:
    explicit FileContent(fs::path data) : mData(std::move(data)) {}
    void Reload() override {}
    void ResetForNewProject(bool) override {}
    void Flush() override {}
    fs::path GetDataPath() override { return mData; }
    std::string GetNameInProject() override { return mData.filename().string(); }
    void PrepareImport(const fs::path&) override {}
    void PrepareExport(const fs::path&) override {}
    // Setup creates its contents with an empty path and fills this in once the root folder exists.
    fs::path mData;
};

// A file that cannot be opened reads as an empty string, so losing a live file that had content
// shows up as a change.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Setup
{
    Setup()
    {
        root = env.MakeDir("Root");
        outside = env.MakeDir("Outside");
        std::ofstream(outside + "/keep") << "keep";
        fs::create_directories(root + "/live/Data");
        std::ofstream(root + "/live/a.xml") << "<a/>";
        std::ofstream(root + "/live/Data/b.bin") << "b";
        file.mData = root + "/live/a.xml";
        folder.mData = root + "/live/Data";
        // The manager gets raw pointers to the two contents. They are declared before it and so
        // outlive it, and their paths are set by now.
        manager = std::make_unique<ProjectManager>(root, "Concert", std::vector<IProjectContent*>{&file, &folder});
        manager->SetArchiveLimits({64, 1 << 20});
        manager->ListProjects();
    }
    Velquin::Testing::TestEnv env;
    std::string root, outside;
    FileContent file{fs::path()};
    FileContent folder{fs::path()};
    std::unique_ptr<ProjectManager> manager;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fs::path projects = setup.manager->GetProjectsFolder();
    if (data[0] % 2 == 0)
    {
        std::ofstream(setup.manager->GetProjectInfoPath(), std::ios::binary | std::ios::trunc) << bytes;
        setup.manager->ListProjects();
        // Read after the arbitrary bytes replaced the info file, so the load below may be asked
        // for whatever name they yield.
        const std::string current = setup.manager->ReadCurrentProjectName();
        setup.manager->SetModified(!setup.manager->IsModified());
        setup.manager->LoadProject(current, true, true);
        setup.manager->UpdateProjectInfo(false);
    }
    else
    {
        // Taken anew for each input, since an earlier successful load may have replaced the
        // initial "<a/>".
        const std::string a = Read(setup.root + "/live/a.xml");
        std::ofstream(projects / "Fuzz.pelconcert", std::ios::binary | std::ios::trunc) << bytes;
        const bool loaded = setup.manager->LoadProject("Fuzz", true, true);
        // Only a refused load must leave the file as it was; a successful one may change it.
        if (!loaded && Read(setup.root + "/live/a.xml") != a)
            std::abort();
        const std::string archive = setup.outside + "/in.pelconcert";
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        setup.manager->ImportProject(archive);
        // The archive lies in the outside folder, so it must be gone before the files there are
        // counted.
        fs::remove(archive);
        // Clears whatever projects are listed after the load and the import, so they do not pile
        // up over the run.
        for (const std::string& name : setup.manager->ListProjects())
            setup.manager->DeleteProject(name);
    }
    if (fs::exists(projects / "tmp") || fs::exists(projects / "tmp_loadproject"))
        std::abort();
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(setup.outside))
        files += entry.is_regular_file() ? 1 : 0;
    // Looks at the top level only: the root may hold the live data and the projects folder,
    // nothing else.
    for (const auto& entry : fs::directory_iterator(setup.root))
        if (entry.path().filename() != "live" && entry.path().filename() != "projects")
            std::abort();
    // The one file allowed outside is "keep", written by the setup.
    if (files != 1 || fs::exists(setup.env.Root() + "/evil"))
        std::abort();
    return 0;
}
