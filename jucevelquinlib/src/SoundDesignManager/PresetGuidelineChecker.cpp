/*
 * Checks presets against naming, metadata, comment, file-header and spelling rules and collects
 * the findings as issues grouped by code. CheckPresetMetadata takes one preset through the rules
 * in order; most findings go to the errors checker, while those on the comment and the FM style go
 * to the warnings checker. An issue recorded for a preset holds a copy of it as it stood when the
 * rule fired, with a path built from its identity and the source path set beforehand. After a fix,
 * UpdateIssue drops the settled issue and hands the new preset and path to other issues with the
 * same preset index. Pack names of two products gather in process-wide sets behind a mutex, so a
 * pack check can depend on earlier validations.
 */
#include "jucevelquinlib/src/SoundDesignManager/PresetGuidelineChecker.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"

#include <hunspell.hxx>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

const std::unordered_map<int, const char*> GuidelineMessages = {
    {0, "Comment shoud start with a capital letter "},
    {1, "Comment shoud finish with '.'"},
    {2, "[Preset] invalid [( ] instead of [(]"},
    {3, "[Preset] invalid [ )] instead of [)]"},
    {4, "[Preset] name should not contain _"},
    {5, "[Preset] All word should start with a capital letter"},
    {6, "Pack name should not contain _"},
    {7, "Invalid Factory for file"},
    {8, "Invalid Favorite for file"},
    {9, "FM Style is not allowed anymore"},
    {10, "Guideline"},
    {11, "All pack word should start with a capital letter"},
    {12, "Comment must have at least 20 characters"},
    {13, "No comments"},
    {14, "Pack name length should be"},
    {15, "Invalid Type"},
    {16, "Invalid Pack"},
    {17, "Invalid Styles"},
    {18, "Invalid PackName for file"},
    {19, "Invalid PresetName for file (does not match the filesystem)"},
    {20, "Invalid file"},
    {21, "Invalid Mode for Pelmira preset file"},
    {22, "Invalid PresetData Version for file"},
    {23, "Invalid PresetDataVersion for file"},
    {24, "Invalid Header Boost for file"},
    {25, "Invalid Metadata PlaylistPreset for file"},
    {26, "Invalid Instrument ID"},
    {28, "Error in algorithm"},
    {29, "Invalid Preset Data for file"},
    {30, "Preset's comment may contain spell errors"},
    {31, "Preset's name may contain spell errors"},
};

std::string GetGuidelineMessage(int code)
{
    const auto found = GuidelineMessages.find(code);
    return found == GuidelineMessages.end() ? std::string() : std::string(found->second);
}

namespace {

const std::string kArchiveHeaderLine = "22 serialization::archive 10 0 5";
// The header line above has 32 characters, and the version digit is the last, at index 31. Only
// indexes 0 to 30, up to the blank before the digit, are compared, so a line ending in 4 instead
// of 5 still matches and yields version 4.
constexpr std::size_t kHeaderCompared = 31;
constexpr std::size_t kHeaderVersionIndex = 31;
constexpr std::size_t kHeaderLineMax = 32;
constexpr std::size_t kPackNameMax = 22;
constexpr std::size_t kCommentMin = 20;
const char* const kClassicBlanks = " \t\n\v\f\r";

// Packs that the validation has met for the products whose presets may sit in packs other than the one
// validated; they only grow.
std::mutex gPackSetsMutex;
// Read or change this set and the next only while holding gPackSetsMutex.
std::set<std::string> gQuorraPacks = {"ANALOG",   "BELLS",    "CYMBALS1",  "DRUMS2",    "EFFECTS3", "GUITARS2",
                                      "HUMANS2",  "LOSTRING", "MODE1",     "PIANO",     "STRINGS3", "ANIMALS",
                                      "BRASS1",   "CYMBALS2", "EFFECTS1",  "EFFECTS4",  "HISTRING", "KEYBOARD1",
                                      "MACHINES", "PERCUSN1", "REEDS1",    "WIND",      "BASS",     "BRASS2",
                                      "DRUMS1",   "EFFECTS2", "GUITARS1",  "HUMANS1",   "KEYBOARD2", "MALLETS",
                                      "PERCUSN2", "REEDS2"};
std::set<std::string> gOstrelPacks = {"Ostrel 2.0"};

// CheckPresetMetadata returns at once for these products, so their comments are not trimmed
// either.
constexpr std::int32_t kNoMetadataProducts[] = {16, 18};
constexpr std::int32_t kQuorraProduct = 26;
constexpr std::int32_t kOstrelProduct = 22;

const std::vector<std::string>& LowerCaseWords()
{
    // Words are matched whole and case-sensitively after a split at blanks, so punctuation stays
    // attached: "it)" needs its own entry beside "it".
    static const std::vector<std::string> words = {"and", "to",  "in", "of",  "is",  "as",  "at",  "a",
                                                   "an",  "it",  "or", "on",  "the", "&",   "n",   "for",
                                                   "into", "w",  "with", "m7", "m9",  "bpm", "la",  "du",
                                                   "le",  "un",  "les", "des", "ne",  "de",  "it)"};
    return words;
}

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool IsLeadingCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '\'' || c == '"';
}

bool IsUpper(char c)
{
    // Plain ASCII ranges keep the result independent of the locale and well defined for negative
    // char values. A byte outside A-Z is not a capital here, even if it belongs to an accented
    // letter.
    return c >= 'A' && c <= 'Z';
}

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    SplitString(text, words, " ", false);
    return words;
}

// A word that begins in lower case where a capital belongs.
bool OffendsCapitals(const std::string& word)
{
    // In "Sounds of the sea", "of" and "the" pass through the word list, "Sounds" starts with a
    // capital, and "sea" offends.
    return !word.empty() && !IsLowerCaseWord(word) && !IsLeadingCharacter(word[0]) && IsLower(word[0]);
}

// Name words that keep a lower-case start: "wAH", "d'Or", "'80", "(Dark)", "(2)".
bool IsExcusedNameWord(const std::string& word)
{
    // The tests below read two characters, so a one-letter word is never excused. "wAH" is excused
    // because a capital follows the w; "wah" is not.
    if (word.size() < 2)
        return false;
    const char first = word[0];
    const char second = word[1];
    return (first == 'w' && IsUpper(second)) || (first == 'd' && second == '\'') || (first == '\'' && IsDigit(second)) ||
           (first == '(' && (IsUpper(second) || IsDigit(second)));
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(kClassicBlanks);
    // Without this exit a text of blanks only would reach substr with npos as its start, which
    // throws. For "  Hi. \n" first is 2 and last is 4, so three characters, "Hi.", are kept.
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(kClassicBlanks);
    return text.substr(first, last - first + 1);
}

std::string FactoryFolder(const PresetDataId& id)
{
    return id.mIsFactory ? kPresetFactory : kPresetUser;
}

// The preset as the messages name it: "<product>/<Factory|User>/<pack>/<name>".
std::string DisplayPath(const PresetDataId& id)
{
    return GetProductDisplayName(id.mInstrument) + "/" + FactoryFolder(id) + "/" + id.mPack + "/" + id.mName;
}

// Records an error when the preset's pack is not among the accepted ones. For most products these
// are just the names passed in; product 22, and product 26 with mMulti at 0, accept the
// process-wide set as well.
void CheckPack(PresetGuidelineChecker& errors, const PresetData& preset, const std::vector<std::string>& packNames,
               int presetIndex, const std::string& where)
{
    const PresetDataId& id = preset.mId;
    bool known = false;
    if ((id.mInstrument == kQuorraProduct && id.mMulti == 0) || id.mInstrument == kOstrelProduct)
    {
        // The lock covers the insertion and the lookup together, since another thread's validation
        // may be growing the same set.
        const std::lock_guard<std::mutex> lock(gPackSetsMutex);
        std::set<std::string>& packs = id.mInstrument == kOstrelProduct ? gOstrelPacks : gQuorraPacks;
        // Inserting before the lookup makes this validation's own packs count at once. The set
        // ignores duplicates, so repeating this for every preset adds nothing new.
        packs.insert(packNames.begin(), packNames.end());
        known = packs.count(id.mPack) > 0;
    }
    else
        known = Contains(packNames, id.mPack);
    if (!known)
        errors.AddIssueForPreset(kInvalidPack, id.mPack + " for file " + where, preset, presetIndex);
}

// Trims the stored comment in place and records warnings. The order matters: a "too short" issue
// carries the preset with its untrimmed comment, while the full stop and capital issues carry the
// trimmed one.
void CheckComment(PresetGuidelineChecker& warnings, PresetData& preset, int presetIndex, const std::string& where)
{
    std::string& comment = preset.mId.mComment;
    const std::size_t length = comment.size();
    const std::string trimmed = Trim(comment);
    // A comment of blanks only is no comment, whatever its length.
    if (length < 2 || trimmed.empty())
    {
        comment = trimmed;
        warnings.AddIssueForPreset(kNoComment, where, preset, presetIndex);
        return;
    }
    // The length was taken before trimming, so outer blanks count: 19 characters give a warning,
    // 20 do not.
    if (length < kCommentMin)
        warnings.AddIssueForPreset(kCommentTooShort, where, preset, presetIndex);
    comment = trimmed;
    const char last = comment.back();
    if (last != '.' && last != '?' && last != '!')
        warnings.AddIssueForPreset(kCommentFullStop, where, preset, presetIndex);
    const char first = comment.front();
    // Comments of product 26 that start with ".IN" would otherwise fail the capital rule because
    // of their leading dot. compare accepts a comment shorter than three characters and simply
    // finds it different.
    const bool initPreset = preset.mId.mInstrument == kQuorraProduct && comment.compare(0, 3, ".IN") == 0;
    if (!IsUpper(first) && !IsLeadingCharacter(first) && !initPreset)
        warnings.AddIssueForPreset(kCommentCapital, where, preset, presetIndex);
}

} // namespace

bool IsLowerCaseWord(const std::string& word)
{
    return Contains(LowerCaseWords(), word);
}

PresetGuidelineChecker::PresetGuidelineChecker(std::string presetsRoot)
    : mPresetsRoot(std::move(presetsRoot))
{
}

// Adds its own "/" after the root, so the root should be given without a trailing one.
std::string PresetGuidelineChecker::BuildIssuePath(const PresetDataId& id) const
{
    return mPresetsRoot + "/" + GetProductDisplayName(id.mInstrument) + "/" + FactoryFolder(id) + "/" + id.mPack + "/" +
           id.mName;
}

// For findings tied to a file rather than a loaded preset: both paths stay empty and mPreset keeps
// its default. The preset index is what links the issue to others of the same preset.
void PresetGuidelineChecker::AddIssue(const int& code, const std::string& detail, int presetIndex)
{
    GuidelineIssue issue;
    issue.mDetail = detail;
    issue.mCode = code;
    issue.mPresetIndex = presetIndex;
    mIssues[code].push_back(std::move(issue));
}

void PresetGuidelineChecker::AddIssueForPreset(const int& code, const std::string& detail, const PresetData& preset,
                                               int presetIndex)
{
    GuidelineIssue issue;
    issue.mFilePath = BuildIssuePath(preset.mId);
    // The source path stays in force until SetSourcePath is called again, so it must be set for
    // each file before that file's presets are checked.
    issue.mSecondFilePath = mSourcePath.empty() ? issue.mFilePath : mSourcePath;
    issue.mDetail = detail;
    // A copy, so later corrections to the working preset do not reach this issue; UpdateIssue is
    // what refreshes it.
    issue.mPreset = preset;
    // The code is stored in the issue as well as used as the map key, because RemoveIssue finds
    // the list through mCode. The two must stay equal.
    issue.mCode = code;
    issue.mPresetIndex = presetIndex;
    mIssues[code].push_back(std::move(issue));
}

void PresetGuidelineChecker::Report(const PresetData& preset, const std::string& separator, const std::string& text,
                                    int presetIndex)
{
    // A full stop is appended here, so callers pass the text without one.
    const std::string message =
        "[" + GetProductName(preset.mId.mInstrument) + "] " + preset.mId.mName + separator + text + ".";
    CLog::Log(LogChannel::kCommon, CLog::kWarning, message);
    AddIssueForPreset(kGuideline, message, preset, presetIndex);
}

void PresetGuidelineChecker::ReportGuideline(const PresetData& preset, const std::string& text, int presetIndex)
{
    Report(preset, " - ", text, presetIndex);
}

void PresetGuidelineChecker::ReportFailedFix(const PresetData& preset, const std::string& text, int presetIndex)
{
    Report(preset, " (failed). ", text, presetIndex);
}

// The returned number does not tell whether the header matched: a line with a wrong start but a
// digit at index 31 still returns that digit. Callers learn of a mismatch from the recorded issue.
int PresetGuidelineChecker::CheckArchiveHeader(const std::string& filePath, int presetIndex)
{
    std::ifstream file(filePath, std::ios::binary);
    std::string line;
    // A file that cannot be opened leaves the line empty, so it gets the header issue below as
    // well as this one, and the result is 0.
    if (!file)
        AddIssue(kInvalidFile, filePath, presetIndex);
    else
    {
        std::getline(file, line);
        // The cut keeps the issue detail short however long the first line is. It also drops the
        // "\r" that binary mode leaves at index 32 of a header line ending in CR LF.
        if (line.size() > kHeaderLineMax)
            line.resize(kHeaderLineMax);
    }
    if (line.size() < kHeaderCompared || line.compare(0, kHeaderCompared, kArchiveHeaderLine, 0, kHeaderCompared) != 0)
        AddIssue(kArchiveHeader, filePath + " : " + line, presetIndex);
    // A line too short to state a version states none.
    if (line.size() <= kHeaderVersionIndex || !IsDigit(line[kHeaderVersionIndex]))
        return 0;
    // One digit is read, so the result lies between 0 and 9.
    return line[kHeaderVersionIndex] - '0';
}

// True means only that a list for the code exists, not that an issue was erased. The list may be
// left empty in the map; UpdateIssue prunes such lists.
bool PresetGuidelineChecker::RemoveIssue(const GuidelineIssue& issue)
{
    const auto list = mIssues.find(issue.mCode);
    if (list == mIssues.end())
        return false;
    auto& issues = list->second;
    const auto found = std::find_if(issues.begin(), issues.end(), [&issue](const GuidelineIssue& candidate) {
        return candidate.mPresetIndex == issue.mPresetIndex;
    });
    if (found != issues.end())
        issues.erase(found);
    return true;
}

// Pass a copy, not a reference to an issue held by this checker: the removal shifts or destroys
// elements of the list, and fixed is still read afterwards.
void PresetGuidelineChecker::UpdateIssue(const GuidelineIssue& fixed)
{
    // Empty lists must go because IsEmpty looks at the map itself; a leftover empty list would
    // make the checker seem to hold issues. erase returns the next iterator, so the loop advances
    // just once per step.
    if (RemoveIssue(fixed))
        for (auto list = mIssues.begin(); list != mIssues.end();)
            list = list->second.empty() ? mIssues.erase(list) : std::next(list);
    for (auto& [code, issues] : mIssues)
    {
        if (code == fixed.mCode)
            continue;
        for (GuidelineIssue& issue : issues)
        {
            if (issue.mPresetIndex != fixed.mPresetIndex)
                continue;
            // Saved first because the assignment below overwrites the whole issue. If the fixed
            // issue has code 15 and index 4, a code 10 issue with index 4 gets the new preset and
            // paths but keeps its code and message, a code 4 issue takes over the fixed detail
            // too, and issues with index 5 stay as they are.
            const std::string detail = issue.mDetail;
            const std::int32_t ownCode = issue.mCode;
            issue = fixed;
            // Points the remaining issues at the path of the corrected preset, in place of the
            // file first read.
            issue.mSecondFilePath = fixed.mFilePath;
            issue.mCode = ownCode;
            // A guideline issue's detail is its own message and exists nowhere else in the issue.
            if (ownCode == kGuideline)
                issue.mDetail = detail;
        }
    }
}

// No rule stops the ones after it, so one preset can collect several issues in a single pass. The
// only change made to the preset is the trimming of its comment.
void CheckPresetMetadata(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings, PresetData& preset,
                         const std::vector<std::string>& allowedTypes, const std::vector<std::string>& allowedStyles,
                         const std::vector<std::string>& packNames, int presetIndex)
{
    // A reference, not a copy: after CheckComment it shows the trimmed comment. The display path
    // below uses no comment, so it can be built once up front.
    const PresetDataId& id = preset.mId;
    for (const std::int32_t product : kNoMetadataProducts)
        if (id.mInstrument == product)
            return;
    const std::string where = DisplayPath(id);

    if (!id.mIsFactory)
        errors.AddIssueForPreset(kFactoryFlag, where, preset, presetIndex);
    if (id.mIsFavorite)
        errors.AddIssueForPreset(kFavoriteFlag, where, preset, presetIndex);
    if (id.mInstrument == kHostInstrumentProduct && id.mMulti == 0)
        errors.AddIssueForPreset(kPelmiraMode, where, preset, presetIndex);
    if (!Contains(allowedTypes, id.mType))
        errors.AddIssueForPreset(kInvalidType, "Invalid Type " + id.mType + " for file " + where, preset, presetIndex);
    CheckPack(errors, preset, packNames, presetIndex, where);
    for (const std::string& style : id.mCharacteristics)
    {
        // The two tests are independent: "FM" gives a warning, and also an error if the allowed
        // styles do not list it.
        if (style == "FM")
            warnings.AddIssueForPreset(kStyleFM, "FM style is not allowed anymore for file " + where, preset,
                                       presetIndex);
        if (!Contains(allowedStyles, style))
            errors.AddIssueForPreset(kInvalidStyles, style + " for file " + where, preset, presetIndex);
    }
    CheckComment(warnings, preset, presetIndex, where);

    const std::vector<std::string> packWords = SplitAtBlanks(id.mPack);
    // One issue per pack name, however many of its words offend.
    if (std::any_of(packWords.begin(), packWords.end(), OffendsCapitals))
        errors.AddIssueForPreset(kPackWordCapital, "Pack " + id.mPack + " for file " + where, preset, presetIndex);
    if (id.mPack.find('_') != std::string::npos)
        errors.AddIssueForPreset(kPackUnderscore, id.mPack, preset, presetIndex);
    if (id.mPack.size() >= kPackNameMax)
        errors.AddIssueForPreset(kPackNameLength, "22characters max", preset,
                                 presetIndex);

    if (id.mName.find("( ") != std::string::npos)
        errors.AddIssueForPreset(kNameOpenParenthesis, where, preset, presetIndex);
    if (id.mName.find(" )") != std::string::npos)
        errors.AddIssueForPreset(kNameCloseParenthesis, where, preset, presetIndex);
    if (id.mName.find('_') != std::string::npos)
        errors.AddIssueForPreset(kNameUnderscore, where, preset, presetIndex);
    const std::vector<std::string> nameWords = SplitAtBlanks(id.mName);
    // Names get exceptions that packs do not: "wAH" passes in a preset name but offends in a pack
    // name.
    if (std::any_of(nameWords.begin(), nameWords.end(),
                    [](const std::string& word) { return OffendsCapitals(word) && !IsExcusedNameWord(word); }))
        errors.AddIssueForPreset(kNameWordCapital, where, preset, presetIndex);
}

// Reads blank-separated words until the stream ends. The report is extended, not cleared: the
// first rejected word of a call follows two blanks, later ones a comma, as in "  helo -> (hello,
// help), wrld" when the speller offers two suggestions for the first and none for the second.
bool CheckSpelling(std::istream& words, Hunspell& speller, std::string& report)
{
    static const std::string kTrailing = "?,;:!+&-;.";
    bool rejected = false;
    std::string word;
    while (words >> word)
    {
        // Extraction never yields an empty word, so back() is valid here. One mark is removed at
        // most: "pad," is checked as "pad", and a lone "-" becomes empty and is skipped below.
        if (kTrailing.find(word.back()) != std::string::npos)
            word.pop_back();
        if (word.empty() || speller.spell(word))
            continue;
        report += rejected ? ", " : "  ";
        report += word;
        rejected = true;
        const std::vector<std::string> suggestions = speller.suggest(word);
        if (!suggestions.empty())
            report += " -> (" + stlutils::join(suggestions.begin(), suggestions.end(), ", ") + ")";
    }
    return rejected;
}

std::string GetPresetStringValue(const PresetData& preset, const std::string& key)
{
    const auto found = preset.mStringValues.find(key);
    if (found == preset.mStringValues.end())
        return std::string();
    // With no NUL in the value, find returns npos and substr keeps the whole string.
    return found->second.substr(0, found->second.find('\0'));
}

const std::vector<std::string>& GetAllowedPresetTypes()
{
    // Built on the first call and shared afterwards; initialisation of a local static is
    // thread-safe. The result joins the types of all categories in table order, keeping the first
    // of any duplicates, so a type is not tied to the product's own category.
    static const std::vector<std::string> types = [] {
        std::vector<std::string> all;
        for (const PresetWordList& list : kTypesByCategory)
            for (const std::string& type : list)
                if (!Contains(all, type))
                    all.push_back(type);
        return all;
    }();
    return types;
}

const std::vector<std::string>& GetAllowedStyles(std::int32_t productIndex)
{
    // The index is checked before the category lookup. A product index out of range counts as
    // category 0, and a category beyond the table falls back to the first list, so that table must
    // not be empty.
    const std::int32_t category = productIndex >= 0 && productIndex < kProductCount ? GetProductCategory(productIndex) : 0;
    if (category < 0 || category >= static_cast<std::int32_t>(kCharacteristicsByCategory.size()))
        return kCharacteristicsByCategory[0];
    return kCharacteristicsByCategory[static_cast<std::size_t>(category)];
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
