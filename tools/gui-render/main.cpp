// velquin-gui-render: builds the product's GUI XML files with no host and paints them in software at each
// resolution into PNG files; optionally compares them with approved PNGs.
//
//   velquin-gui-render --resources <dir> --engine <TessarinQEngine.so> --out <dir>
//                      [--gui <file under resources>]... [--approved <dir>] [--levels <n>] [--fraction <f>]
//                      [--strict] [--update-approved] [--skin <name>]...
//
// Prints, per file: the build result, the last error, the component count and the timings; per resolution
// (and per --skin, applied to the built view in turn; the file's own skin without one) the PNG written and, with --approved, the comparison. Next to each differing PNG it leaves
// "<name>.diff.png". --update-approved (or VELQUIN_UPDATE_APPROVED=1 in the environment, for the test's
// command) writes the new PNGs into the approved folder instead of comparing, once a reviewer has looked at them. Exit status 0 when every file built and every comparison passed.
#include "GuiRender.h"

#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "zelk/src/controller/ZelkController.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Figures are printed without the process locale, as the tests that read them expect.
std::string Fixed(double value, int decimals)
{
    return Velquin::FormatNumber(value, Velquin::NumberFormat::kFixed, decimals);
}
using namespace Velquin;

struct Options
{
    std::string resources;
    std::string engine;
    std::string out;
    std::string approved;
    std::vector<std::string> guiFiles;
    std::vector<std::string> skins;
    int levels = 16;           // channel difference still counted as equal
    double fraction = 0.0002;  // share of differing pixels still accepted
    bool strict = false;
    bool updateApproved = false;
};

void Usage()
{
    std::cerr << "usage: velquin-gui-render --resources <dir> --engine <engine.so> --out <dir> [--gui <file>]...\n"
                 "                          [--approved <dir>] [--levels <n>] [--fraction <f>] [--strict]\n"
                 "                          [--update-approved] [--skin <name>]...\n";
}

bool Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--resources")
            options.resources = next();
        else if (arg == "--engine")
            options.engine = next();
        else if (arg == "--out")
            options.out = next();
        else if (arg == "--approved")
            options.approved = next();
        else if (arg == "--gui")
            options.guiFiles.push_back(next());
        else if (arg == "--levels")
            options.levels = std::atoi(next().c_str());
        else if (arg == "--fraction")
            options.fraction = ParseLeadingDouble(next());
        else if (arg == "--strict")
            options.strict = true;
        else if (arg == "--skin")
            options.skins.push_back(next());
        else if (arg == "--update-approved")
            options.updateApproved = true;
        else
            return false;
    }
    if (const char* update = std::getenv("VELQUIN_UPDATE_APPROVED"); update != nullptr && std::string(update) == "1")
        options.updateApproved = true;
    if (options.guiFiles.empty())
        options.guiFiles.push_back("TESSARIN-Q_gui.xml");
    return !options.resources.empty() && !options.engine.empty() && !options.out.empty();
}

// "100%" -> "100pc": file names without a percent sign.
std::string FileSafe(std::string text)
{
    std::string result;
    for (const char c : text)
        result += c == '%' ? std::string("pc") : std::string(1, c);
    return result;
}

// A private program-data folder with the product's engine, so that nothing of the user's is read or written.
bool PrepareDataHome(const Options& options)
{
    std::error_code error;
    const fs::path home = fs::absolute(fs::path(options.out) / "data-home");
    const fs::path engines = home / "Velquin" / "Engines";
    // Fresh every run: what a previous run saved (the MIDI learn file, the preset index) would change the looks.
    fs::remove_all(home, error);
    fs::create_directories(engines, error);
    fs::copy_file(options.engine, engines / "TessarinQEngine.so", fs::copy_options::overwrite_existing, error);
    if (error)
    {
        std::cerr << "cannot copy the engine " << options.engine << ": " << error.message() << "\n";
        return false;
    }
    // The first-start invitation counts as shown: it would cover the view. The preferences lie in the
    // folder named after the running module, this program.
    const fs::path preferences = home / "Velquin" / fs::read_symlink("/proc/self/exe", error).stem() / "tmp";
    fs::create_directories(preferences, error);
    std::ofstream(preferences / "plugin.pref.xml") << R"(<rootnode><gui name="StartTutoOnLaunch" value="0"/></rootnode>)";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home / "Desktop").c_str(), 1);
    return true;
}

// Paints the view at each of its resolutions into "<prefix><resolution>.png"; false when a PNG could not be
// written or a comparison failed.
bool RenderResolutions(GuiRender::BuiltView& view, const Options& options, const std::string& prefix)
{
    bool ok = true;
    for (const auto& resolution : view.builder->GetResolutions())
    {
        GuiRender::Rendering rendering = GuiRender::RenderAt(view, resolution);
        const std::string name = prefix + FileSafe(resolution.name) + ".png";
        const std::string png = (fs::path(options.out) / name).string();
        const bool written = GuiRender::WritePng(rendering.image, png);
        ok = ok && written;
        std::printf("  resolution %s: %dx%d resolution.ms %s paint.ms %s -> %s%s\n", resolution.name.c_str(),
                    rendering.image.getWidth(), rendering.image.getHeight(), Fixed(rendering.resolutionMs, 1).c_str(),
                    Fixed(rendering.paintMs, 1).c_str(), png.c_str(), written ? "" : " (not written)");
        if (options.approved.empty())
            continue;
        const std::string approvedPath = (fs::path(options.approved) / name).string();
        if (options.updateApproved)
        {
            const bool updated = GuiRender::WritePng(rendering.image, approvedPath);
            std::printf("    approved: %s%s\n", approvedPath.c_str(), updated ? "" : " (not written)");
            ok = ok && updated;
            continue;
        }
        const juce::Image approved = GuiRender::ReadPng(approvedPath);
        if (!approved.isValid())
        {
            std::printf("    compare: no approved image %s\n", approvedPath.c_str());
            ok = false;
            continue;
        }
        const GuiRender::Comparison comparison = GuiRender::Compare(rendering.image, approved, options.levels);
        if (!comparison.sameSize)
        {
            std::printf("    compare: size %dx%d, approved %dx%d\n", rendering.image.getWidth(),
                        rendering.image.getHeight(), approved.getWidth(), approved.getHeight());
            ok = false;
            continue;
        }
        const double share = static_cast<double>(comparison.differingPixels)
                             / static_cast<double>(std::max<std::int64_t>(1, comparison.totalPixels));
        const bool pass = share <= options.fraction;
        const std::string diff = (fs::path(options.out) / (prefix + FileSafe(resolution.name) + ".diff.png")).string();
        GuiRender::WritePng(comparison.difference, diff);
        std::printf("    compare: %lld of %lld pixels differ (%s%%, max level %d) %s; difference %s\n",
                    static_cast<long long>(comparison.differingPixels), static_cast<long long>(comparison.totalPixels),
                    Fixed(share * 100.0, 3).c_str(), comparison.maxDifference, pass ? "passed" : "FAILED", diff.c_str());
        ok = ok && pass;
    }
    return ok;
}

// Renders one GUI file; false when the build or a comparison failed.
bool RenderFile(WrapperLib::BaseController& controller, const Options& options, const std::string& guiFile)
{
    const std::string path = fs::absolute(fs::path(options.resources) / guiFile).string();
    const std::string stem = fs::path(guiFile).stem().string();
    GuiRender::BuiltView view =
        GuiRender::BuildView(controller, path, options.strict ? JuceVelquinLib::DeclarativeUI::UIBuilder::kDebugStrictParameters : 0u);
    std::printf("file: %s\n", guiFile.c_str());
    std::printf("  result: %s\n", view.built ? "built" : "failed");
    std::printf("  lastError: %s\n", view.lastError.c_str());
    std::printf("  components: %zu\n", GuiRender::CountComponents(view));
    std::printf("  build.ms: %s\n", Fixed(view.buildMs, 1).c_str());
    bool ok = view.built;
    if (options.skins.empty())
        return RenderResolutions(view, options, stem + "-") && ok;
    for (const std::string& skin : options.skins)
    {
        view.root->SetSkin(skin);
        std::printf("  skin: %s\n", skin.c_str());
        ok = RenderResolutions(view, options, stem + "-" + skin + "-") && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options))
    {
        Usage();
        return 2;
    }
    std::error_code error;
    fs::create_directories(options.out, error);
    if (!PrepareDataHome(options))
        return 2;
    Resources::Instance().SetResourcesFolder(fs::absolute(options.resources).string());

    auto* controller = new Zelk::ZelkController;
    controller->SetDescriptionFiles("TESSARIN-Q");
    if (controller->initialize(nullptr) != Steinberg::kResultOk)
    {
        std::printf("controller: initialize failed\n");
        controller->release();
        return 1;
    }
    bool ok = true;
    {
        WrapperLib::ScopedMessageThreadAccess access;
        for (const std::string& guiFile : options.guiFiles)
            ok = RenderFile(*controller, options, guiFile) && ok;
    }
    controller->terminate();
    controller->release();
    std::printf("render: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
