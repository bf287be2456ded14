// The pack's exports: its description for the in-app shop, its table, its comments, the spelling issues of
// the last validation, and the in-app package (preset and sample copies, the preset archive, all zipped).
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/PresetBrowser/FolderArchive.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <map>
#include <sstream>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace fs = std::filesystem;

namespace {

// Turns the selected pack into one of five exports. StartExport gathers the listing, folder and
// start time into an ExportJob on the caller's thread, then hands it to a task that runs the one
// function for the kind. The text exports share a frame: OpenTextExport, the writing, then
// EndTextExport, which sets the final progress and info text. The in-app export instead builds a
// folder tree, collects the trouble of single presets in mErrors under mMutex, and lets that list
// decide its final text.
constexpr std::int32_t kAnyMode = 2;
constexpr std::int32_t kFactoryAndUser = 2;
constexpr double kYamlPassShare = 0.25;
// Copying fills half of the progress and the archive a quarter; the last quarter is the zip's, set
// in one go when it is done.
constexpr double kInAppCopyShare = 0.5;
constexpr double kInAppArchiveShare = 0.25;
const char* const kOpenFileError = "Error when trying to open file";

std::string Count(std::size_t count)
{
    // Fixed with no decimals, so a count of 12 reads "12".
    return FormatNumber(static_cast<double>(count), NumberFormat::kFixed, 0);
}

std::string LowerAscii(std::string text)
{
    // Only the letters A to Z change; the bytes of a UTF-8 letter outside ASCII pass as they are,
    // whatever the locale. "Sub BASS" becomes "sub bass".
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "20200814_09h05": the local date and minute of the export's start.
std::string DatedFolderName(std::time_t time)
{
    std::tm local{};
    // Fills the buffer given here, where localtime would return one shared by the whole process;
    // this runs on the task's thread.
    localtime_r(&time, &local);
    std::ostringstream text;
    // Keeps the program's global locale out of a folder name.
    text.imbue(std::locale::classic());
    text << std::put_time(&local, "%Y%m%d_%Hh%M");
    return text.str();
}

// The product whose display name is the stem of a sample's prefix text, else the preset's own. An empty
// prefix names no product (the row without a product has no name either).
std::int32_t SampleProduct(const FileToExport& file, std::int32_t presetProduct)
{
    // The stem is the last path part without its extension, and it has to equal a display name
    // exactly; the first product that matches is taken.
    const std::string stem = file.mThirdPath.stem().string();
    if (stem.empty())
        return presetProduct;
    for (int index = 0; index < kProductCount; ++index)
        if (GetProductDisplayName(index) == stem)
            return index;
    return presetProduct;
}

} // namespace

SoundDesigner::ExportJob SoundDesigner::PrepareExport(ExportKind kind)
{
    ExportJob job;
    // The in-app package uses the pack's own listing; the other kinds list the pack over the
    // presets of every instrument.
    job.mListing = kind == kExportInApp ? ListPack() : ListPackOfEveryProduct();
    job.mFolder = GetExportFolder();
    // Taken once here, so the dated folder tells when the export was asked for, not when the
    // worker reached it.
    job.mStartTime = std::time(nullptr);
    return job;
}

void SoundDesigner::StartExport(ExportKind kind)
{
    // A running task refuses the new one before the database is asked anything.
    if (IsTaskRunning())
        return StartTask(nullptr);
    ExportJob job = PrepareExport(kind);
    // The closure owns the job, so another pack selected meanwhile doesn't change a running
    // export. It also holds the designer's pointer, so the designer must outlive the task.
    StartTask([this, kind, job = std::move(job)] {
        switch (kind)
        {
        case kExportYaml: return ExportToYaml(job);
        case kExportInApp: return ExportToInApp(job);
        case kExportCsv: return ExportToCsv(job);
        case kExportComments: return ExportComments(job);
        case kExportSpellIssues: return ExportSpellIssues(job);
        }
    });
}

PackListing SoundDesigner::ListPackOfEveryProduct()
{
    PresetBrowserController& controller = GetBrowserController();
    PackListing listing;
    listing.mPackName = GetSelectedPackName();
    listing.mPresets = controller.GetPresetsByPackAndType(kAnyMode, listing.mPackName, kFactoryAndUser, std::string(),
                                                          PresetBrowserController::kAnyInstrument);
    // One path for each preset, in the same order: the exports read both lists with one index, so
    // an entry without a path must keep its place, and they test for an empty path.
    for (const PresetDataId& id : listing.mPresets)
        listing.mPaths.push_back(controller.FindPresetPath(id, true));
    return listing;
}

// True means refused, with the log, the full progress and the failure text already done, so the
// caller only has to return. The name holds the pack's name and is joined to a folder, which is
// why it must be a plain path part.
bool SoundDesigner::RefuseExportName(const std::string& fileName, const std::string& errorText)
{
    if (IsSafePathPart(fileName))
        return false;
    CLog::Log(LogChannel::kPreset, CLog::kError, "sound design export: not a file name: ", fileName);
    mProgress.store(1.0);
    SetInfo(kInfoFailure, errorText);
    return true;
}

void SoundDesigner::RecordExportIssue(const PresetDataId& entry, const std::string& path, const PresetData& preset,
                                      int index, const std::string& text)
{
    // Preset "Lead" of pack "Deep" with the text " - write failed" ends as "/Deep/Lead - write
    // failed" after its factory or user part.
    const std::string detail =
        std::string(entry.mIsFactory ? kPresetFactory : kPresetUser) + "/" + entry.mPack + "/" + entry.mName + text;
    // Held over all three calls: the source path is state of mErrors that the added issue uses, so
    // another thread must not come between. The path is emptied again so that it doesn't stick to
    // later issues.
    const std::lock_guard<std::mutex> lock(mMutex);
    mErrors.SetSourcePath(path);
    mErrors.AddIssueForPreset(kUnreadablePreset, detail, preset, index);
    mErrors.SetSourcePath(std::string());
}

// On false the failure is already shown and the progress is full, whichever of the two reasons it
// was; callers just return.
bool SoundDesigner::OpenTextExport(const std::string& folder, const std::string& fileName, std::ofstream& out)
{
    if (RefuseExportName(fileName, kOpenFileError))
        return false;
    // Lines end with LF; a file that was there is replaced.
    out.open(folder + "/" + fileName, std::ios::binary | std::ios::trunc);
    if (out.is_open())
        return true;
    CLog::Log(LogChannel::kPreset, CLog::kError, "sound design export: can't open ", folder, "/", fileName);
    // The stream isn't open, so the failure branch is taken and the null success text is never
    // read.
    EndTextExport(out, nullptr);
    return false;
}

void SoundDesigner::EndTextExport(std::ofstream& out, const char* success)
{
    mProgress.store(1.0);
    if (!out.is_open())
        return SetInfo(kInfoFailure, kOpenFileError);
    // Closing writes out what is still buffered and can fail itself, so the stream is tested
    // afterwards. An earlier failed write has left its mark on the stream too, so this one test
    // covers the whole file.
    out.close();
    if (out)
        SetInfo(kInfoSuccess, success);
    else
        SetInfo(kInfoFailure, "Error when trying to write file");
}

void SoundDesigner::ExportToYaml(const ExportJob& job)
{
    SetInfo(kInfoBusy, "Exporting to .Yaml");
    const std::vector<PresetDataId>& entries = job.mListing.mPresets;
    const std::string& pack = job.mListing.mPackName;
    // With 10 presets a step is 0.025, and one pass adds 0.25. An empty pack has no step, which
    // avoids the division by zero.
    const double step = entries.empty() ? 0.0 : kYamlPassShare / static_cast<double>(entries.size());

    // A designer whose name lies inside the list's text already is left out.
    std::string designers;
    // Ordered maps, so the distributions come out sorted by type name and by product index,
    // whatever the listing's order.
    std::map<std::string, std::size_t> types;
    std::map<std::int32_t, std::size_t> products;
    for (const PresetDataId& entry : entries)
    {
        // An empty designer name is found in any text, so it adds nothing to the list.
        if (designers.find(entry.mDesigner) == std::string::npos)
            designers += entry.mDesigner + " , ";
        ++types[entry.mType];
        ++products[entry.mInstrument];
        AddProgress(step);
    }

    std::ofstream out;
    if (!OpenTextExport(job.mFolder, pack + "_info.yml", out))
        return;
    // The indent is made of blanks because YAML allows no tabs there.
    const std::string in = "  ";
    out << "---\n";
    out << in << "product_id: TBD\n" << in << "slug: TBD\n" << in << "is_inapp: true\n";
    out << in << "name: " << pack << "\n" << in << "baseline: TBD\n" << in << "intro_phrase: TBD\n";
    out << in << "sound_designer: " << designers << "\n";
    out << in << "preset_count: " << Count(entries.size()) << "\n";
    out << in << "price: 500\n" << in << "title_color: 0xFFFF0000\n" << in << "bg_color: 0xFF0000FF\n";
    out << in << "description: TBD\n\n";
    out << in << "previewable: \n";
    for (int i = 0; i < 5; ++i)
        out << in << "  - \n";
    out << "\n" << in << "all_presets: \n";
    for (const PresetDataId& entry : entries)
    {
        out << in << "  - " << entry.mName << "\n";
        AddProgress(step);
    }
    out << "\n" << in << "sounds_distribution: \n";
    // One turn stands for several presets, so it adds a step for each of them: 4 pads and 6 basses
    // of 10 presets add 0.1 and 0.15, again 0.25 for the pass.
    for (const auto& [type, count] : types)
    {
        out << in << "  - type: " << LowerAscii(type) << "\n" << in << "    nb: " << Count(count) << "\n";
        AddProgress(step * static_cast<double>(count));
    }
    out << "\n" << in << "plugins_distribution: \n";
    for (const auto& [product, count] : products)
    {
        out << in << "  - slug: " << GetProductSlug(product) << "\n" << in << "    nb: " << Count(count) << "\n";
        AddProgress(step * static_cast<double>(count));
    }
    out << "\n" << in << "demo_songs: \n" << in << "  - title:\n" << in << "    file:\n";
    EndTextExport(out, "Successfully exported to .YAML");
}

void SoundDesigner::ExportToCsv(const ExportJob& job)
{
    SetInfo(kInfoSuccess, "Exporting to CSV");
    const std::vector<PresetDataId>& entries = job.mListing.mPresets;
    std::ofstream out;
    if (!OpenTextExport(job.mFolder, job.mListing.mPackName + ".csv", out))
        return;
    out << "Preset,Designer,Bank,Instrument,Type,Styles,Comment\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const PresetDataId& entry = entries[i];
        const std::string& path = job.mListing.mPaths[i];
        PresetData preset;
        // A preset without a readable file gets no row and adds no progress; EndTextExport fills
        // the bar in the end.
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, false, true))
            continue;
        // On a cancel the stream's destructor closes the file, and the rows written so far stay in
        // it.
        if (StopIfCancelled("Export cancelled"))
            return;
        // Nothing is quoted: the comment loses its commas to stay one field.
        out << entry.mName << "," << entry.mDesigner << "," << entry.mPack << "," << GetProductName(entry.mInstrument)
            << "," << entry.mType << ", ";
        // The styles come from the preset's file, the other columns from the listing. They share
        // one field, each followed by a blank: type Pad with Dark and Warm gives "Pad, Dark Warm
        // ,".
        for (const std::string& style : preset.mId.mCharacteristics)
            out << style << " ";
        out << "," << ReplaceAll(entry.mComment, ",", "") << "\n";
        AddProgress(1.0 / static_cast<double>(entries.size()));
        OnPresetDone(i + 1);
    }
    EndTextExport(out, "Successfully exported to CSV");
}

void SoundDesigner::ExportComments(const ExportJob& job)
{
    SetInfo(kInfoSuccess, "Exporting comments to text");
    const std::vector<PresetDataId>& entries = job.mListing.mPresets;
    std::ofstream out;
    if (!OpenTextExport(job.mFolder, job.mListing.mPackName + "_COMMENTS.txt", out))
        return;
    for (const PresetDataId& entry : entries)
    {
        // All of this comes from the listing, so no preset file is opened here.
        out << "[" << entry.mName << "] " << entry.mComment << "\n\n";
        AddProgress(1.0 / static_cast<double>(entries.size()));
    }
    EndTextExport(out, "Successfully exported comments to text");
}

void SoundDesigner::ExportSpellIssues(const ExportJob& job)
{
    SetInfo(kInfoSuccess, "Exporting spell issues to text");
    std::ofstream out;
    // The name doesn't contain the pack, so an export for another pack into the same folder
    // replaces the file.
    if (!OpenTextExport(job.mFolder, "preset_spell_issues.txt", out))
        return;
    // A copy: the lists stay as the validation left them (no empty list of the code is made).
    const PresetGuidelineChecker::IssueLists warnings = GetWarnings();
    const auto spelling = warnings.find(kCommentSpelling);
    // Without spelling issues the file is still made, empty, and the export counts as a success.
    if (spelling != warnings.end())
        for (const GuidelineIssue& issue : spelling->second)
            out << issue.mDetail << "\n";
    EndTextExport(out, "Successfully exported spell issues to text");
}

void SoundDesigner::ExportToInApp(const ExportJob& job)
{
    SetInfo(kInfoBusy, "Exporting to In App");
    const std::string& pack = job.mListing.mPackName;
    const std::string errorText = "Error " + pack + "Check _CONVERSION_INVALID.txt";
    // Checked before the first folder is made, so a refused name leaves nothing on disk.
    if (RefuseExportName(pack + "_InApp", errorText))
        return;
    const std::string packageFolder = job.mFolder + "/" + pack + "_InApp";
    // Makes this one level only and throws if the export folder itself is missing; a package
    // folder that is there already is no error.
    fs::create_directory(packageFolder);
    const std::string datedFolder = packageFolder + "/" + DatedFolderName(job.mStartTime);
    fs::create_directories(datedFolder);

    const std::vector<PresetDataId>& entries = job.mListing.mPresets;
    // The presets as they are in memory after conversion; the archive is made from these, not from
    // the copied files.
    std::vector<PresetData> exported;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (mTaskState.load() == kTaskCancelled)
            return;
        const PresetDataId& entry = entries[i];
        const std::string& path = job.mListing.mPaths[i];
        const int index = static_cast<int>(i);
        PresetData preset;
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, false, true))
        {
            // A failed read leaves no usable id, so the issue carries the listing's.
            preset.mId = entry;
            RecordExportIssue(entry, path, preset, index, std::string());
            continue;
        }
        // Comes before the folder and the samples are chosen, since both go by the preset as it is
        // after this step.
        if (preset.mId.mInstrument == kHostInstrumentProduct && preset.mId.mMulti == 0)
            preset.ConvertPelmiraSlotToPluginSingle(1);
        int version = 0;
        {
            // Locked for the header check only, so the file work around it doesn't hold up other
            // users of the issue lists.
            const std::lock_guard<std::mutex> lock(mMutex);
            version = mErrors.CheckArchiveHeader(path, index);
        }
        // Files of these two versions are written anew in place, in the pack itself, so the copy
        // made below has the new content. Files of other versions are not touched here.
        if ((version == 8 || version == 9) && !PresetData::WritePresetFile(path, preset))
        {
            RecordExportIssue(entry, path, preset, index, " - write failed");
            continue;
        }
        // The preset's name becomes a file name in the package.
        if (!IsSafePathPart(preset.mId.mName))
        {
            CLog::Log(LogChannel::kPreset, CLog::kError, "sound design export: not a file name: ", preset.mId.mName);
            RecordExportIssue(entry, path, preset, index, " - name is no file name");
            continue;
        }
        exported.push_back(preset);

        const fs::path presetFolder =
            fs::path(datedFolder) / "presets" / GetProductSlug(preset.mId.mInstrument);
        // Presets of the same name and product share one target. copy_file would throw on an
        // existing file, so the first copy stays and later ones are passed over.
        fs::create_directories(presetFolder);
        // A failed copy throws: the task ends with its text.
        if (!fs::exists(presetFolder / preset.mId.mName))
            fs::copy_file(path, presetFolder / preset.mId.mName);

        // The samples come from the plug-in's state, which belongs to the message thread.
        std::vector<FileToExport> files;
        // The list is a local filled by reference and read right after, so true has to mean that
        // the call has finished. On false the export ends here.
        if (!RunOnMessageThread([&] { mPresetManager.AddPresetSamplesToExport(preset, files); }))
            return;
        for (const FileToExport& file : files)
        {
            const std::string name = file.mSourcePath.filename().string();
            // Left out by file name alone, in whatever folder they lie.
            if (name == "Sine.wav" || name == "Square.wav")
                continue;
            if (!IsSafePathPart(name))
            {
                CLog::Log(LogChannel::kPreset, CLog::kError, "sound design export: no sample file: ",
                          file.mSourcePath.string());
                continue;
            }
            const fs::path sampleFolder =
                fs::path(datedFolder) / "samples" / GetProductSlug(SampleProduct(file, preset.mId.mInstrument));
            // Samples are grouped by product and not by preset, so one used by several presets is
            // copied once.
            fs::create_directories(sampleFolder);
            if (!fs::exists(sampleFolder / name))
                fs::copy_file(file.mSourcePath, sampleFolder / name);
        }
        AddProgress(kInAppCopyShare / static_cast<double>(entries.size()));
        OnPresetDone(i + 1);
    }

    SetInfo(kInfoBusy, "Exporting to pelx... (may take some time)");
    const std::string archive = datedFolder + "/" + pack + ".pelx";
    // Stays false when the archive exists already, which turns the final text into the failure
    // even if each preset went well.
    bool archived = false;
    // An archive of an earlier run in the same minute is kept, and this run fails.
    if (fs::exists(archive))
        CLog::Log(LogChannel::kPreset, CLog::kError, "This file is already existing, delete it before exporting: ",
                  archive);
    else
        archived = Export(archive, exported, [this](PresetData& preset, std::vector<FileToExport>& files) {
            // The archive is built on the task's thread, so its request for samples has to cross
            // over just as the copy loop's does.
            RunOnMessageThread([&] { mPresetManager.AddPresetSamplesToExport(preset, files); });
        });
    AddProgress(kInAppArchiveShare);
    if (StopIfCancelled("..."))
        return;

    SetInfo(kInfoBusy, "Compressing to zip... (may take some time)");
    // The zip lies beside the package folder, not in it, so it can't end up packing itself. It is
    // given the whole package folder, one level above this run's dated one.
    PackFolder(packageFolder + ".zip", packageFolder, std::string(), true, true);
    mProgress.store(1.0);
    // Zipping isn't interrupted from here, so a cancel during it is noticed only now and keeps the
    // success text from showing.
    if (mTaskState.load() == kTaskCancelled)
        return SetInfo(kInfoBusy, "Cancelling...");
    bool clean = false;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        clean = mErrors.IsEmpty();
    }
    // One skipped preset is enough for the failure text, although the package with the others has
    // been written by then.
    if (clean && archived)
        SetInfo(kInfoSuccess, "Successfully exported " + pack + " to InApp");
    else
        SetInfo(kInfoFailure, errorText);
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
