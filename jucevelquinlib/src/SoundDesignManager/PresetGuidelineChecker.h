#pragma once
// The guideline rules that a factory preset must pass before its pack is released, and the issue lists
// they fill: one checker holds the errors of a validation, another its warnings. The rules read the
// working copy of a preset (some correct it in memory) and never write a file.
// Thread: any; one checker is used by one thread at a time (the sound designer's lock keeps the worker
// and the message thread apart). The two process-wide pack-name sets are guarded by a lock of their own.
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace Velquin::JuceVelquinLib::SoundDesignManager {

struct GuidelineIssue
{
    // presets root / product display name / "Factory" or "User" / pack / name, with "/" separators.
    std::string mFilePath;
    // The file the validation read; the file a fix replaces.
    std::string mSecondFilePath;
    std::string mDetail;
    PresetData mPreset;
    std::int32_t mCode = 0;
    std::int32_t mPresetIndex = 0;
};

// Issue code -> the title of its group; no text for 27.
extern const std::unordered_map<int, const char*> GuidelineMessages;
// The title of a code, empty when the table has none.
std::string GetGuidelineMessage(int code);

// The codes the rules record.
enum GuidelineCode : std::int32_t
{
    kCommentCapital = 0,
    kCommentFullStop = 1,
    kNameOpenParenthesis = 2,
    kNameCloseParenthesis = 3,
    kNameUnderscore = 4,
    kNameWordCapital = 5,
    kPackUnderscore = 6,
    kFactoryFlag = 7,
    kFavoriteFlag = 8,
    kStyleFM = 9,
    kGuideline = 10,
    kPackWordCapital = 11,
    kCommentTooShort = 12,
    kNoComment = 13,
    kPackNameLength = 14,
    kInvalidType = 15,
    kInvalidPack = 16,
    kInvalidStyles = 17,
    kInvalidFile = 20,
    kPelmiraMode = 21,
    kPresetDataVersion = 23,
    kArchiveHeader = 24,
    kEffectSlotValue = 27,
    kAlgorithm = 28,
    kUnreadablePreset = 29,
    kCommentSpelling = 30,
};

class PresetGuidelineChecker
{
public:
    using IssueLists = std::map<std::int32_t, std::vector<GuidelineIssue>>;

    // presetsRoot: the folder the issue paths start with.
    explicit PresetGuidelineChecker(std::string presetsRoot);

    void Clear() { mIssues.clear(); }
    const IssueLists& GetIssues() const { return mIssues; }
    bool IsEmpty() const { return mIssues.empty(); }
    const std::string& GetPresetsRoot() const { return mPresetsRoot; }

    void AddIssue(const int& code, const std::string& detail, int presetIndex);
    // The second path of the issue is the source path when one is set, else the path the identity names.
    void AddIssueForPreset(const int& code, const std::string& detail, const PresetData& preset, int presetIndex);
    // The file the presets now being checked were read from; empty for none.
    void SetSourcePath(const std::string& path) { mSourcePath = path; }
    // "[" + product name + "] " + preset name + " - " + text + "." under code 10, logged on "common".
    void ReportGuideline(const PresetData& preset, const std::string& text, int presetIndex);
    // The same with " (failed). " in place of " - ".
    void ReportFailedFix(const PresetData& preset, const std::string& text, int presetIndex);

    // Checks the first line of a preset file against the archive header; returns the class version it
    // states, 0 when the line is too short or that character is no digit.
    int CheckArchiveHeader(const std::string& filePath, int presetIndex);

    // The fixed issue leaves its list; the other issues of its preset take its preset and path.
    void UpdateIssue(const GuidelineIssue& fixed);
    // Removes the first issue of the code with the preset index; false when there is no list of the code.
    bool RemoveIssue(const GuidelineIssue& issue);

    // The rules for presets of single products; called on the errors checker.
    void RunProductRules(PresetGuidelineChecker& warnings, PresetData& preset, int presetIndex, bool& modified);

    // "presets root/<product>/<Factory|User>/<pack>/<name>".
    std::string BuildIssuePath(const PresetDataId& id) const;

private:
    void Report(const PresetData& preset, const std::string& separator, const std::string& text, int presetIndex);

    IssueLists mIssues;
    std::string mPresetsRoot;
    std::string mSourcePath;
};

// The metadata rules for every product (flags, mode, type, pack, styles, comment, pack and preset names).
void CheckPresetMetadata(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings, PresetData& preset,
                         const std::vector<std::string>& allowedTypes, const std::vector<std::string>& allowedStyles,
                         const std::vector<std::string>& packNames, int presetIndex);

// Appends the words the speller rejects, with its suggestions, to report; true when any was rejected.
bool CheckSpelling(std::istream& words, Hunspell& speller, std::string& report);

// Words that preset and pack names may keep in lower case ("and", "of", "the"...).
bool IsLowerCaseWord(const std::string& word);

// The preset's string value of the key, cut before its first NUL; empty when it has none.
std::string GetPresetStringValue(const PresetData& preset, const std::string& key);

// The types a preset may have, and the styles of a product (by its category; family 0 beyond the table).
const std::vector<std::string>& GetAllowedPresetTypes();
const std::vector<std::string>& GetAllowedStyles(std::int32_t productIndex);

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
