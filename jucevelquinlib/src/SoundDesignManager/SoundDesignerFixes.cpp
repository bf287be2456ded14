// The corrections behind the validation tab's "Fix" and "Fix All": each issue code's fix of the preset the
// issue holds, and the rewrite that stores it.
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <filesystem>
#include <locale>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

namespace fs = std::filesystem;

// Its ".INIT" comments may begin with a full stop.
constexpr std::int32_t kDotInitProduct = 26;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

char Upper(char c)
{
    return std::toupper(c, std::locale::classic());
}

bool IsBlank(char c)
{
    return std::isspace(c, std::locale::classic());
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    SplitString(text, words, " ", false);
    return words;
}

bool KeepsItsCase(const std::string& word)
{
    return word.empty() || IsLowerCaseWord(word) || IsDigit(word[0]);
}

// Raises the first letter of each word (the second after "("), and joins the words with single blanks.
void RaiseWords(std::string& text)
{
    std::vector<std::string> words = Words(text);
    bool raised = false;
    for (std::string& word : words)
    {
        if (KeepsItsCase(word))
            continue;
        if (word[0] != '(')
            word[0] = Upper(word[0]);
        else if (word.size() > 1)
            word[1] = Upper(word[1]);
        raised = true;
    }
    if (raised)
        text = stlutils::join(words.begin(), words.end(), " ");
}

// A word that begins with "(" fails even once raised: such names are left to the designer.
bool WordsAreCapitalised(const std::string& text)
{
    const std::vector<std::string> words = Words(text);
    return std::all_of(words.begin(), words.end(),
                       [](const std::string& word) { return KeepsItsCase(word) || IsCapital(word[0]); });
}

std::string Trimmed(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

bool CommentStartsWell(const PresetDataId& id)
{
    const std::string& comment = id.mComment;
    return !comment.empty() && (IsCapital(comment[0]) || IsDigit(comment[0]) ||
                                (id.mInstrument == kDotInitProduct && comment.rfind(".IN", 0) == 0));
}

bool HasStyle(const PresetDataId& id, const std::string& style)
{
    return std::find(id.mCharacteristics.begin(), id.mCharacteristics.end(), style) != id.mCharacteristics.end();
}

// The folder that held a moved preset goes once it is empty.
void RemoveFolderIfEmpty(const std::string& oldFile)
{
    std::error_code error;
    const fs::path folder = fs::path(oldFile).parent_path();
    if (!folder.empty() && fs::is_directory(folder, error) && fs::is_empty(folder, error) && !error)
        fs::remove(folder, error);
    if (error)
        CLog::Log(LogChannel::kPreset, CLog::kWarning, "sound design: can't remove the folder ", folder.string(), ": ",
                  error.message());
}

} // namespace

void SoundDesigner::RemoveObserver(ObserverSoundDesigner* observer)
{
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

bool SoundDesigner::FixIssue(GuidelineIssue& issue, bool notify)
{
    // A validation fills the lists meanwhile.
    if (RefuseWhileTaskRuns())
        return false;
    PresetDataId& id = issue.mPreset.mId;
    if (id.mName.empty() || id.mPack.empty())
        return false;
    // What the validation could not read holds no values: saving it would replace the file with nothing.
    if (issue.mCode == kUnreadablePreset)
    {
        SetInfo(kInfoFailure, "Error when trying to fix " + id.mName);
        return false;
    }

    bool passes = true;
    switch (issue.mCode)
    {
    case kCommentCapital:
        if (id.mComment.empty())
            return false;
        id.mComment[0] = Upper(id.mComment[0]);
        passes = CommentStartsWell(id);
        break;
    case kCommentFullStop:
        while (!id.mComment.empty() && IsBlank(id.mComment.back()))
            id.mComment.pop_back();
        id.mComment += ".";
        break;
    case kNameOpenParenthesis:
        id.mName = ReplaceAll(id.mName, "( ", "(");
        passes = id.mName.find("( ") == std::string::npos;
        break;
    case kNameCloseParenthesis:
        id.mName = ReplaceAll(id.mName, " )", ")");
        passes = id.mName.find(" )") == std::string::npos;
        break;
    case kNameUnderscore:
        id.mName = ReplaceAll(id.mName, "_", " ");
        passes = id.mPack.find('_') == std::string::npos;
        break;
    case kNameWordCapital:
        RaiseWords(id.mName);
        passes = WordsAreCapitalised(id.mName);
        break;
    case kPackUnderscore:
        id.mPack = Trimmed(ReplaceAll(id.mPack, "_", " "));
        passes = !id.mPack.empty();
        break;
    case kFactoryFlag:
        id.mIsFactory = true;
        break;
    case kFavoriteFlag:
        id.mIsFavorite = false;
        break;
    case kStyleFM:
    {
        auto& styles = id.mCharacteristics;
        const auto fm = std::find(styles.begin(), styles.end(), "FM");
        if (fm != styles.end())
            styles.erase(fm);
        passes = !HasStyle(id, "FM");
        break;
    }
    case kPackWordCapital:
        RaiseWords(id.mPack);
        passes = WordsAreCapitalised(id.mPack);
        break;
    default:
        // Saved as it is: for guideline messages, with what the product's rules corrected.
        break;
    }
    if (!passes)
        return false;
    // The file the corrected identity names, wherever the old name or pack also occurs in the path.
    const std::string target = mPresetManager.GetPresetFilePath(id);
    issue.mFilePath = target.empty() ? mErrors.BuildIssuePath(id) : target;
    // The database's styles follow the file only once it was written.
    if (SaveFixedPreset(issue, notify) && issue.mCode == kStyleFM)
    {
        PresetBrowserController& browser = GetBrowserController();
        const std::int64_t key = browser.GetPresetKeyFromPath(issue.mFilePath);
        if (key >= 0)
            browser.linkPresetToCharacteristics(id.mCharacteristics, key, true);
    }
    return true;
}

bool SoundDesigner::SaveFixedPreset(const GuidelineIssue& issue, bool notify)
{
    const std::string& name = issue.mPreset.mId.mName;
    std::string error;
    const bool written = RewritePreset(issue.mPreset, issue.mSecondFilePath, error);
    if (written)
    {
        if (NormalizePath(issue.mFilePath) != NormalizePath(issue.mSecondFilePath))
            RemoveFolderIfEmpty(issue.mSecondFilePath);
        // The lists follow only a preset that was written: after a failure its issues still name the old file.
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mWarnings.UpdateIssue(issue);
            mErrors.UpdateIssue(issue);
        }
        PresetBrowserController& browser = GetBrowserController();
        browser.RemoveOrphanEntries(true);
        browser.UpdateSmartFilledControllers(false);
        browser.UpdatePresetList(true, true);
    }
    else
        CLog::Log(LogChannel::kPreset, CLog::kError, "sound design: can't fix ", name, ": ", error);
    if (notify)
    {
        if (written)
            SetInfo(kInfoSuccess, "Fixed " + name);
        else
            SetInfo(kInfoFailure, "Error when trying to fix " + name);
        NotifyObservers();
    }
    return written;
}

bool SoundDesigner::FixAll(std::vector<GuidelineIssue> issues)
{
    if (RefuseWhileTaskRuns())
        return false;
    for (GuidelineIssue& issue : issues)
        FixIssue(issue, false);
    SetInfo(kInfoSuccess, "Fixed " + FormatNumber(static_cast<double>(issues.size()), NumberFormat::kFixed, 0) +
                              " Presets");
    NotifyObservers();
    return true;
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
