// The utilities' batch operations over the pack's presets: affixes, capitalised names, one parameter set on
// every preset, the product index, the host instrument's multi conversion and effect copy, and the filter
// that lists the presets whose value of a parameter satisfies a comparison.
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <fstream>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

const char* const kLoadError = "Error when loading preset";

// A typed text that ends up in a file name may not climb out of its folder.
bool HoldsPathParts(const std::string& text)
{
    // The explicit length 3 keeps the NUL among the searched characters; as a plain C string the
    // literal would end before it. Slash, backslash, NUL and any ".." are found wherever they
    // stand, so "a..b" is refused as well.
    return text.find_first_of(std::string("/\\\0", 3)) != std::string::npos || text.find("..") != std::string::npos;
}

// False both for a preset the listing has no path for and for a file that can't be read; callers
// don't tell the two apart.
bool ReadListedPreset(const PackListing& listing, std::size_t index, PresetData& preset)
{
    const std::string& path = listing.mPaths[index];
    return !path.empty() && PresetData::ReadPresetFile(path, preset, false, true);
}

// Only a capital opens a word; blanks and "_" end one.
std::string CapitalizeName(const std::string& name)
{
    // Works in place on a copy and never raises a letter. "AAA_BBB cc" becomes "Aaa_Bbb cc": the
    // first capital sets inWord, later capitals are lowered until a blank or "_" resets it.
    // Lower-case letters and digits leave the flag alone, so "aBC" gives "aBc" and "A1B" gives
    // "A1b".
    std::string result = name;
    bool inWord = false;
    for (char& c : result)
    {
        if (c == ' ' || c == '_')
            inWord = false;
        else if (c >= 'A' && c <= 'Z')
        {
            if (inWord)
                c = static_cast<char>(c - 'A' + 'a');
            inWord = true;
        }
    }
    return result;
}

bool Matches(float v, int comparison, float x)
{
    // The stored value stands on the left: comparison 3 with x = 0.5 keeps the presets below 0.5.
    // Equality is exact, without a tolerance. A comparison outside 0 to 5 matches no preset.
    switch (comparison)
    {
    case 0:
        return v == x;
    case 1:
        return v <= x;
    case 2:
        return v >= x;
    case 3:
        return v < x;
    case 4:
        return v > x;
    case 5:
        return v != x;
    default:
        return false;
    }
}

} // namespace

void SoundDesigner::StartOnPack(std::function<void(const PackListing&)> body)
{
    // A running task refuses the new one before the database is asked anything.
    if (IsTaskRunning())
        return StartTask(nullptr);
    // The listing is taken here, before the task starts, and moved into the task's closure. The
    // whole batch thus works on one fixed set of presets and paths, where index i means the same
    // preset in mPresets and mPaths.
    PackListing listing = ListPack();
    StartTask([body = std::move(body), listing = std::move(listing)] { body(listing); });
}

void SoundDesigner::StartSetAffix(bool prefix, bool add, const std::string& affix)
{
    StartOnPack([this, prefix, add, affix](const PackListing& listing) { SetAffix(listing, prefix, add, affix); });
}

void SoundDesigner::StartCapitalizeNames()
{
    StartOnPack([this](const PackListing& listing) { CapitalizeNames(listing); });
}

void SoundDesigner::StartSetParameterOnAll(const std::string& name, const std::string& valueText)
{
    StartOnPack([this, name, valueText](const PackListing& listing) { SetParameterOnAll(listing, name, valueText); });
}

void SoundDesigner::StartSetInstrumentId(const int& productIndex)
{
    // The capture by value copies the int behind the reference, so the task doesn't depend on the
    // caller's variable still existing when it runs.
    StartOnPack([this, productIndex](const PackListing& listing) { SetInstrumentId(listing, productIndex); });
}

void SoundDesigner::StartConvertToMulti()
{
    StartOnPack([this](const PackListing& listing) { ConvertToMulti(listing); });
}

void SoundDesigner::StartDuplicateFx(const std::string& baseName)
{
    StartOnPack([this, baseName](const PackListing& listing) { DuplicateFx(listing, baseName); });
}

void SoundDesigner::StartFilterPresetsByParameter(const std::string& name, const int& comparison, float value)
{
    // Tested here as well as in StartOnPack, so that a refused start doesn't first work out the
    // key and the export folder. Both are fixed in the filter before the task starts, and later
    // changes to them don't reach a running batch.
    if (IsTaskRunning())
        return StartTask(nullptr);
    ParameterFilter filter{name, GetFilterKey(name), comparison, value, GetExportFolder()};
    StartOnPack([this, filter](const PackListing& listing) { FilterPresetsByParameter(listing, filter); });
}

std::string SoundDesigner::GetFilterKey(const std::string& name) const
{
    // In a pack of the host instrument a parameter is stored under a part prefix, so the typed
    // name is looked up as the prefix of part 1 followed by the name. Other packs use the name
    // unchanged.
    return mIsPelmiraPack ? GetProductPartPrefix(1, kHostInstrumentProduct).mPrefix + name : name;
}

std::vector<std::string> SoundDesigner::GetPresetParameterNames(std::int32_t slot)
{
    std::vector<std::string> names;
    IPresetParamWrapper* wrapper = mPresetManager.GetPresetParamWrapper();
    if (!wrapper)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "sound design: no parameter wrapper to list parameter names");
        return names;
    }
    // The parameters a save stores.
    wrapper->SelectParametersForSave();
    for (std::uint32_t id : mPresetManager.GetPresetParameterIds(static_cast<std::uint32_t>(slot)))
        names.push_back(mPresetManager.GetParamName(id));
    return names;
}

void SoundDesigner::LoadFirstPackPreset()
{
    PresetBrowserController& controller = GetBrowserController();
    const std::vector<PresetDataId> presets = GetPackPresets();
    if (presets.empty())
        return;
    // Only the names are compared: a current preset of the same name counts as loaded already,
    // whatever its pack.
    if (mPresetManager.GetCurrentPreset().mId.mName == presets.front().mName)
        return;
    const std::string path = controller.FindPresetPath(presets.front(), true);
    if (path.empty())
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "sound design: no file for the pack's first preset");
        return;
    }
    controller.LoadPresetFile(0, path, true);
}

// The shared loop of the simple batches: read a preset, let change edit it in memory, write it
// back. When change returns false the file stays as it was and the loop goes on. The result is
// false only when the run was cut short, and callers then show no closing text. An unreadable
// preset is reported and passed over.
bool SoundDesigner::RewriteEach(const PackListing& listing, bool stepped,
                                const std::function<bool(std::size_t index, PresetData& preset)>& change,
                                BatchRun& run)
{
    const std::size_t count = listing.mPresets.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // Only a stepped run looks for cancellation and moves the progress; it looks before
        // reading, so a preset already begun is finished first.
        if (stepped && mTaskState.load() == kTaskCancelled)
            return false;
        PresetData preset;
        if (!ReadListedPreset(listing, i, preset))
            SetInfo(kInfoFailure, kLoadError);
        else if (change(i, preset) && !RewriteListed(listing, i, preset, run))
            return false;
        // Each preset adds an equal share, read or not: with 4 presets, 0.25 each. An empty
        // listing never gets here, so count is not zero in the division.
        if (stepped)
            AddProgress(1.0 / static_cast<double>(count));
        OnPresetDone(i + 1);
    }
    return true;
}

bool SoundDesigner::RewriteListed(const PackListing& listing, std::size_t index, const PresetData& preset,
                                  BatchRun& run)
{
    bool rewritten = false;
    std::string error;
    // The rewrite runs on the message thread while the worker waits, which is why the lambda may
    // refer to locals of this call. False means that the call didn't take place, and it ends the
    // batch. A rewrite that was refused is something else: it is counted in run, its error is
    // kept, and the batch continues with the next preset.
    if (!RunOnMessageThread([&] { rewritten = RewritePreset(preset, listing.mPaths[index], error); }))
        return false;
    if (!rewritten)
    {
        ++run.mRefused;
        run.mLastError = error;
        SetInfo(kInfoFailure, error);
    }
    return true;
}

void SoundDesigner::FinishBatch(const std::string& text, const BatchRun& run)
{
    // Any refused rewrite turns the closing message into a failure, with the count and the last
    // error only: two refusals give "Affix Changed - 2 presets not rewritten: " and that error.
    // Earlier errors were shown as they happened.
    if (run.mRefused == 0)
        SetInfo(kInfoSuccess, text);
    else
        SetInfo(kInfoFailure, text + " - " + Decimal(run.mRefused) + " presets not rewritten: " + run.mLastError);
}

void SoundDesigner::SetAffix(const PackListing& listing, bool prefix, bool add, const std::string& affix)
{
    // Tested once before the loop, since the affix becomes part of each preset's name; a refused
    // affix leaves all files untouched.
    if (HoldsPathParts(affix))
    {
        SetInfo(kInfoFailure, "The affix " + affix + " can't hold \"/\" or \"..\"");
        return;
    }
    SetInfo(kInfoBusy, "Setting Affix");
    BatchRun run;
    const bool done = RewriteEach(
        listing, true,
        [&](std::size_t index, PresetData& preset) {
            std::string& name = preset.mId.mName;
            // A suffix goes in at the length of the listed name, limited to the length of the name
            // read from the file, because insert throws for a position past the end. With a listed
            // name of 4 characters and "Bass" in the file, "_X" gives "Bass_X". A name that
            // doesn't hold the affix to remove stays as it is.
            if (add && prefix)
                name.insert(0, affix);
            else if (add)
                name.insert(std::min(listing.mPresets[index].mName.size(), name.size()), affix);
            else if (const std::size_t at = name.find(affix); at != std::string::npos)
                name.erase(at, affix.size());
            return true;
        },
        run);
    if (done)
        FinishBatch("Affix Changed", run);
}

void SoundDesigner::CapitalizeNames(const PackListing& listing)
{
    SetInfo(kInfoBusy, "Setting AAA -> Aaa");
    BatchRun run;
    const bool done = RewriteEach(
        listing, true,
        [](std::size_t, PresetData& preset) {
            preset.mId.mName = CapitalizeName(preset.mId.mName);
            return true;
        },
        run);
    if (done)
        FinishBatch("Conversion Done", run);
}

void SoundDesigner::SetParameterOnAll(const PackListing& listing, const std::string& name, const std::string& valueText)
{
    SetInfo(kInfoBusy, "Setting all the presets for the parameter " + name);
    const NumberPrefix<float> number = ParseNumberPrefix<float>(valueText);
    // The text is a number only if the parse used all of it. "0.5" sets a float in mValues; "0.5x"
    // stops after 3 of 4 characters and is handled as a text for mStringValues.
    const bool isNumber = number.length > 0 && number.length == valueText.size();
    const std::string cannotSet = "Can't set the value : " + valueText + " to parameter: " + name;
    BatchRun run;
    const bool done = RewriteEach(
        listing, false,
        [&](std::size_t, PresetData& preset) {
            if (isNumber)
            {
                // Written as a negated range test so that NaN, for which both comparisons are
                // false, is refused too. The limits 0 and 1 themselves are accepted.
                if (!(number.value >= 0.0f && number.value <= 1.0f))
                {
                    SetInfo(kInfoFailure, "The value must be between 0 and 1");
                    return false;
                }
                // Found with find, not operator[], so a name the preset doesn't hold is reported
                // instead of being added as a new parameter.
                const auto value = preset.mValues.find(name);
                if (value == preset.mValues.end())
                {
                    SetInfo(kInfoFailure, cannotSet);
                    return false;
                }
                value->second = number.value;
                return true;
            }
            const auto text = preset.mStringValues.find(name);
            if (text == preset.mStringValues.end())
            {
                SetInfo(kInfoFailure, cannotSet);
                return false;
            }
            text->second = valueText;
            return true;
        },
        run);
    if (done)
        FinishBatch(name + "  changed to " + valueText + " for " + Decimal(listing.mPresets.size()) + " presets", run);
}

void SoundDesigner::SetInstrumentId(const PackListing& listing, const int& productIndex)
{
    // No product ("Instrument" chosen): the presets would leave every product's folder.
    if (GetProductDisplayName(productIndex).empty())
    {
        SetInfo(kInfoFailure, "No instrument chosen");
        return;
    }
    const std::string changed = "Instrument ID changed to " + GetProductName(productIndex) + " - Please reload the bank";
    BatchRun run;
    const bool done = RewriteEach(
        listing, false,
        [&](std::size_t, PresetData& preset) {
            // Only the identity changes here; the parameter values stay as they were read.
            preset.mId.mInstrument = productIndex;
            SetInfo(kInfoSuccess, changed);
            return true;
        },
        run);
    // The success text was already set while the presets were handled, so a closing message is
    // needed only when some rewrites were refused.
    if (done && run.mRefused > 0)
        FinishBatch(changed, run);
}

void SoundDesigner::ConvertToMulti(const PackListing& listing)
{
    SetInfo(kInfoBusy, "Converting to Multi");
    const std::size_t count = listing.mPresets.size();
    BatchRun run;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (mTaskState.load() == kTaskCancelled)
            return;
        PresetData preset;
        if (!ReadListedPreset(listing, i, preset))
        {
            // Unlike the batches that run through RewriteEach, an unreadable preset ends this one.
            // Presets converted before it stay converted on disk.
            SetInfo(kInfoFailure, kLoadError);
            return;
        }
        // A preset of the host instrument is one already.
        if (preset.mId.mInstrument != kHostInstrumentProduct)
        {
            // Conversion changes the preset in memory; the file changes only with the rewrite
            // below.
            preset.ConvertPresetToPelmiraSlot(1, 1);
            if (!RewriteListed(listing, i, preset, run))
                return;
            AddProgress(1.0 / static_cast<double>(count));
        }
        OnPresetDone(i + 1);
    }
    FinishBatch("Conversion Done", run);
}

void SoundDesigner::DuplicateFx(const PackListing& listing, const std::string& baseName)
{
    const std::size_t count = listing.mPresets.size();
    PresetData base;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The search runs through the whole listing, so among several presets of the base name the
        // last one counts. A failed read puts an empty preset in base, which the test below
        // reports as not initialized.
        if (listing.mPresets[i].mName != baseName)
            continue;
        PresetData read;
        base = ReadListedPreset(listing, i, read) ? std::move(read) : PresetData();
    }
    if (base.mId.mName.empty() || base.mId.mPack.empty())
    {
        SetInfo(kInfoFailure, "Base Preset " + baseName + " not initialized");
        return;
    }
    SetInfo(kInfoBusy, "Duplicate FX from " + baseName);
    BatchRun run;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The base is skipped by name, so other presets that share its name are left alone too.
        const std::string& name = listing.mPresets[i].mName;
        if (name == baseName)
            continue;
        if (mTaskState.load() == kTaskCancelled)
            return;
        PresetData preset;
        if (!ReadListedPreset(listing, i, preset))
        {
            SetInfo(kInfoFailure, std::string(kLoadError) + " " + name);
            return;
        }
        // A preset of another product is reported and passed over, while a failed read above ends
        // the batch.
        if (preset.mId.mInstrument != kHostInstrumentProduct)
        {
            SetInfo(kInfoFailure, "Preset " + name + " must be an Pelmira preset");
            OnPresetDone(i + 1);
            continue;
        }
        // Copies the values whose names begin with "FXBus"; a shorter name such as "FXB" compares
        // unequal. Parameters the target lacks are added, and its FXBus values that the base
        // doesn't have stay. mStringValues is not copied.
        for (const auto& [parameter, value] : base.mValues)
            if (parameter.compare(0, 5, "FXBus") == 0)
                preset.mValues[parameter] = value;
        if (!RewriteListed(listing, i, preset, run))
            return;
        AddProgress(1.0 / static_cast<double>(count));
        OnPresetDone(i + 1);
    }
    FinishBatch("Duplicate FX from " + baseName + ": OK", run);
}

void SoundDesigner::FilterPresetsByParameter(const PackListing& listing, const ParameterFilter& filter)
{
    // The key, not the typed name, is tested because the key becomes the name of the CSV file.
    if (HoldsPathParts(filter.mKey))
    {
        SetInfo(kInfoFailure, "The parameter name " + filter.mName + " can't hold \"/\" or \"..\"");
        return;
    }
    SetInfo(kInfoBusy, "Filtering all the presets for the parameter " + filter.mName);
    std::vector<PresetRow> rows;
    std::vector<float> values;
    for (std::size_t i = 0; i < listing.mPresets.size(); ++i)
    {
        PresetData preset;
        // Unreadable presets and presets without the parameter drop out without a message; a
        // filter only reads, so nothing is left half done.
        if (!ReadListedPreset(listing, i, preset))
            continue;
        const auto value = preset.mValues.find(filter.mKey);
        if (value == preset.mValues.end() || !Matches(value->second, filter.mComparison, filter.mValue))
            continue;
        // rows and values grow together, so values[i] is the value of rows[i] when the CSV is
        // written.
        PresetRow row;
        row.mId = listing.mPresets[i];
        row.mId.mCharacteristics.clear();
        row.mId.mComment.clear();
        row.mId.mExtraInfo.clear();
        row.mId.mTags.clear();
        row.mFilePath = listing.mPaths[i];
        // The filter's matches show with the featured mark.
        row.mFeatured = true;
        rows.push_back(std::move(row));
        values.push_back(value->second);
    }
    // Leaves before the CSV and the browser are touched, so a filter without matches keeps the
    // list that was shown before.
    if (rows.empty())
    {
        SetInfo(kInfoBusy, "No preset match");
        return;
    }

    const std::string csvPath = filter.mCsvFolder + "/" + filter.mKey + ".csv";
    // Truncation replaces the file of an earlier filter on the same key. If it can't be opened,
    // the failure is only logged and the matches are still shown in the browser.
    if (std::ofstream csv(csvPath, std::ios::binary | std::ios::trunc); csv)
    {
        csv << "Preset,Value\n";
        for (std::size_t i = 0; i < rows.size(); ++i)
            csv << rows[i].mFilePath << ',' << FormatNumber(values[i], NumberFormat::kGeneral, 6) << '\n';
    }
    else
        CLog::Log(LogChannel::kPreset, CLog::kError, "sound design: can't write ", csvPath);

    // The browser's rows belong to the message thread: the worker waits for it there and never holds a
    // lock that the message thread may wait for (the tool's end joins this task there).
    const bool shown = RunOnMessageThread([this, &rows] {
        // Keys are looked up here rather than in the loop above because the browser is used on the
        // message thread. rows can be captured by reference since the worker waits for this call.
        // The current row is reset together with the rows, as an index into the old list would
        // point at some other preset or past the end.
        PresetBrowserController& browser = GetBrowserController();
        for (PresetRow& row : rows)
            row.mKeyId = browser.GetPresetKeyFromPath(row.mFilePath);
        PresetBrowserModel& model = browser.GetModel();
        model.ClearRows();
        model.mCurrentRow = -1;
        model.mRows.insert(model.mRows.end(), rows.begin(), rows.end());
        browser.UpdatePresetList(false, false);
        if (PresetBrowser* view = browser.GetPresetBrowser())
            view->SelectResultRow(-1, false);
        browser.OnSelectionChanged(0);
    });
    if (shown)
        SetInfo(kInfoSuccess, Decimal(rows.size()) + " presets match. See the result list");
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
