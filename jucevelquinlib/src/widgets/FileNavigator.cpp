/*
 * Connects a selector child and two step buttons to a path on disk. A click leads either to the
 * asynchronous chooser, whose answer comes back through OnFileChosen, or to SelectNextFile; both
 * routes end in SelectFile, which checks the path, updates the selector's text and emits the
 * signals. The folder where the chooser opens travels separately: OnFileChosen writes it to the
 * bound parameter, and UpdateViewFromModel reads it back into mCurrentFolder. Child pointers are
 * borrowed, so they are looked up after the children load and dropped when a child is destroyed.
 */
#include "jucevelquinlib/src/widgets/FileNavigator.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace {

constexpr char kProgramDataAlias[] = "__PROGRAM_DATA__";

// The length is passed explicitly, so the text does not depend on a terminating zero after the
// attribute's value.
std::string Raw(const XmlAttribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

// "mode" as the standard string-to-int conversion reads a whole decimal number.
std::int32_t DecimalMode(const std::string& text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("stoi argument out of range");
    if (error != std::errc() || stop == text.data())
        throw std::invalid_argument("invalid stoi argument");
    return value;
}

std::string Outside(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A path that cannot be examined counts as no folder, because the error_code overload reports
// failure instead of throwing.
bool IsFolder(const std::string& path)
{
    std::error_code ignored;
    return fs::is_directory(fs::u8path(path), ignored);
}

// Trailing slashes go first, as a folder path such as "/a/b/" would otherwise end in an empty
// element. A lone "/" is kept.
std::string LastElement(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return GetFileName(path);
}

} // namespace

FileNavigator* FileNavigator::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const XmlAttribute* wildcard = node->first_attribute("wildcard");
    const XmlAttribute* mode = node->first_attribute("mode");
    // Held by a unique_ptr until the end, so an exception while reading the remaining attributes
    // does not leak the component; release then hands ownership to the caller.
    auto navigator = std::make_unique<FileNavigator>(name, mode != nullptr ? DecimalMode(Raw(mode)) : 0,
                                                     wildcard != nullptr ? Raw(wildcard) : "*", context.mBuilder,
                                                     parameters.id);
    if (const XmlAttribute* selector = node->first_attribute("selector-name"))
        navigator->mSelectorName = ApplyStringAliases(Raw(selector), context.mStringConstants);
    // Must come before the default paths are read, since they may use this alias.
    std::string programData;
    if (GetKnownFolderPath(KnownFolder::ProgramData, programData) && !programData.empty())
        context.mStringConstants[kProgramDataAlias] = programData;
    // "default-path" may be repeated: the first one that exists wins. With none, the home folder
    // set by the constructor stays.
    for (const XmlAttribute* path = node->first_attribute("default-path"); path != nullptr;
         path = path->next_attribute("default-path"))
    {
        const std::string folder = ApplyStringAliases(Raw(path), context.mStringConstants);
        std::error_code ignored;
        if (!folder.empty() && fs::exists(fs::u8path(folder), ignored))
        {
            navigator->SetDefaultFolder(folder);
            break;
        }
    }
    if (const XmlAttribute* title = node->first_attribute("navigator-title"))
        navigator->mTitle = ApplyStringAliases(Raw(title), context.mStringConstants);
    return navigator.release();
}

FileNavigator::FileNavigator(const std::string& name, std::int32_t mode, const std::string& wildcard,
                             IParameterControllerGenerator* generator, std::int32_t paramId)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, paramId, this),
      mMode(mode),
      mWildcard(wildcard)
{
    const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    mDefaultFolder = mCurrentFolder = home.getFullPathName().toStdString();
    RegisterSignal<void(const std::string&)>("FileChanged", &mFileChanged);
    RegisterSignal<void()>("FileChangedVoid", &mFileChangedVoid);
    RegisterSlot<void()>("OpenFileBrowser", [this] { OpenFileBrowser(true); });
    RegisterSlot<void(int)>("UseDefaultPath", [this](int value) { mUseDefaultPath = value > 0; });
}

FileNavigator::~FileNavigator()
{
    // The children hold this object as a listener, so it has to withdraw before it goes away.
    StopListening();
}

void FileNavigator::StopListening()
{
    for (SmartComponent* child : {mSelector, static_cast<SmartComponent*>(mNextButton),
                                  static_cast<SmartComponent*>(mPreviousButton)})
        if (child != nullptr)
            child->RemoveListener(this);
    mSelector = nullptr;
    mNextButton = mPreviousButton = nullptr;
}

void FileNavigator::UpdateAfterChildrenLoading()
{
    // Leaves the earlier children first, so that a repeated load does not register this listener
    // twice or keep pointers to old ones.
    StopListening();
    mSelector = GetChildByName(mSelectorName, false);
    // A child of that name which is not a Button gives null, and stepping in that direction is
    // then simply unavailable.
    mNextButton = dynamic_cast<Button*>(GetChildByName("next_file", false));
    mPreviousButton = dynamic_cast<Button*>(GetChildByName("previous_file", false));
    for (SmartComponent* child : {mSelector, static_cast<SmartComponent*>(mNextButton),
                                  static_cast<SmartComponent*>(mPreviousButton)})
        if (child != nullptr)
            child->AddListener(this);
}

void FileNavigator::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Needed because mSelector and the buttons may be null themselves: a null component would
    // compare equal to an absent selector and open the chooser.
    if (component == nullptr)
        return;
    if (component == mSelector)
        OpenFileBrowser(true);
    else if (component == mNextButton)
        SelectNextFile(1);
    else if (component == mPreviousButton)
        SelectNextFile(-1);
}

void FileNavigator::onSmartComponentDestroyed(SmartComponent* component)
{
    // Separate tests rather than a chain, as the configurable selector name may name one of the
    // buttons too; each matching pointer must be cleared before StopListening or SelectFile uses
    // it.
    if (component == mSelector)
        mSelector = nullptr;
    if (component == mNextButton)
        mNextButton = nullptr;
    if (component == mPreviousButton)
        mPreviousButton = nullptr;
}

bool FileNavigator::OpenFileBrowser(bool notify)
{
    if (mMode != 0 && mMode != 1)
        return false;
    const std::string& start = mUseDefaultPath ? mDefaultFolder : mCurrentFolder;
    // JUCE's files are absolute: another start lets the chooser pick its own.
    const juce::File startFile = !start.empty() && start.front() == '/' ? juce::File(juce::String::fromUTF8(start.c_str()))
                                                                         : juce::File();
    // An empty pattern, or one of spaces and tabs, would match nothing useful, so the chooser gets
    // "*"; mWildcard itself keeps its text for SelectNextFile.
    const bool blank = mWildcard.find_first_not_of(" \t") == std::string::npos;
    const std::string patterns = blank ? "*" : mWildcard;
    const bool folders = mMode == 1;
    // The answer arrives after this function has returned, when the navigator may be deleted. The
    // lambda checks this pointer before touching any member, and takes an empty file as a cancel.
    juce::Component::SafePointer<juce::Component> alive(this);
    AsyncPopups::FileAnswer answer = [this, alive, notify](const juce::File& file) {
        if (alive != nullptr && file != juce::File())
            OnFileChosen(file.getFullPathName().toStdString(), notify);
    };
    if (mChooser)
        mChooser(*this, mTitle, startFile, patterns, folders, std::move(answer));
    else if (folders)
        AsyncPopups::ChooseFolder(*this, mTitle, startFile, std::move(answer));
    else
        AsyncPopups::ChooseFile(*this, mTitle, startFile, patterns, false, std::move(answer));
    return true;
}

bool FileNavigator::OnFileChosen(const std::string& path, bool notify)
{
    // Id -1 means no parameter, and GetParameterController must not be reached then. The parent is
    // stored in both modes: choosing "/a/b/c" stores "/a/b", even if SelectFile then refuses the
    // path.
    if (GetParamIdFromIdx(std::size_t{0}) != -1)
        StoreFolder(Outside(fs::u8path(path).parent_path().u8string()));
    return SelectFile(path, notify);
}

void FileNavigator::StoreFolder(const std::string& folder)
{
    // The parameter holds the path and at least one zero byte; a cut path would name another folder.
    if (folder.size() >= kFolderDataSize)
    {
        VLOG(LogChannel::kGui, CLog::kError, "folder path of ", folder.size(), " bytes not stored in ", getName().toStdString(),
             "'s parameter (at most ", kFolderDataSize - 1, "): ", folder);
        return;
    }
    // Zero-filled, so the copied path is terminated and no bytes of a longer earlier path remain
    // in the block.
    std::array<char, kFolderDataSize> buffer{};
    std::memcpy(buffer.data(), folder.data(), folder.size());
    IParameterController* controller = GetParameterController(-1);
    // The write is bracketed by BeginEdit and EndEdit so that it forms one complete edit.
    controller->BeginEdit();
    controller->SetData(buffer.data(), buffer.size(), true);
    controller->EndEdit();
}

// Returns true when the path was accepted. An empty path clears the selection and returns false
// without a signal; a missing path or one of the wrong kind returns false and leaves the previous
// selection as it was.
bool FileNavigator::SelectFile(const std::string& path, bool notify)
{
    if (path.empty())
    {
        mCurrentPath.clear();
        if (mSelector != nullptr)
        {
            mSelector->SetText(kNoFileText);
            mSelector->repaint();
        }
        return false;
    }
    std::error_code error;
    const fs::file_status status = fs::status(fs::u8path(path), error);
    if (error || !fs::exists(status) || (mMode == 0 && fs::is_directory(status))
        || (mMode == 1 && !fs::is_directory(status)))
        return false;
    mCurrentPath = Outside(path);
    if (mSelector != nullptr)
    {
        mSelector->SetText(LastElement(mCurrentPath));
        mSelector->repaint();
    }
    if (notify)
    {
        // A listener of the first signal may delete this navigator. The second signal is a member,
        // so emitting it without this check would touch freed memory; the selection itself has
        // succeeded, hence true.
        const juce::Component::BailOutChecker alive(this);
        mFileChanged(mCurrentPath);
        if (alive.shouldBailOut())
            return true;
        mFileChangedVoid();
    }
    return true;
}

// Lists the folder afresh at each step, so files added or removed since the last one are taken
// into account. The new choice goes through SelectFile with notification on.
bool FileNavigator::SelectNextFile(int direction)
{
    if (mCurrentPath.empty())
        return false;
    const fs::path current = fs::u8path(mCurrentPath);
    const fs::path folder = current.parent_path();
    if (!IsFolder(folder.u8string()))
        return false;
    std::vector<fs::path> candidates;
    std::error_code error;
    // The error_code forms keep an unreadable folder from throwing. When an error ends the loop
    // early, the candidates gathered so far are still used.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code ignored;
        const bool isFolder = it->is_directory(ignored);
        if (mMode == 0 && !isFolder)
        {
            // The extension includes its dot and is searched for as text in the pattern: ".wav" is
            // found in "*.wav;*.aif". Files without an extension pass whatever the pattern says.
            const std::string extension = it->path().extension().u8string();
            if (extension.empty() || mWildcard.find(extension) != std::string::npos)
                candidates.push_back(it->path());
        }
        else if (mMode == 1 && isFolder)
            candidates.push_back(it->path());
    }
    if (error)
        VLOG(LogChannel::kGui, CLog::kError,
             "an error occured while trying to iter through the path: ", folder.u8string());
    // Folders are stepped through in sorted order, files in the order in which the directory lists
    // them.
    if (mMode == 1)
        std::sort(candidates.begin(), candidates.end());
    if (candidates.empty())
        return false;
    const auto found = std::find(candidates.begin(), candidates.end(), current);
    const int count = static_cast<int>(candidates.size());
    // The index wraps at both ends. With three candidates, -1 from index 0 gives -1, then 2; +1
    // from index 2 gives 3, then 0. The empty list was turned away above, as the loop and the
    // modulo need a count above zero.
    int index = (found == candidates.end() ? -1 : static_cast<int>(found - candidates.begin())) + direction;
    while (index < 0)
        index += count;
    index %= count;
    return SelectFile(candidates[static_cast<std::size_t>(index)].u8string(), true);
}

// Changes where the chooser opens next and leaves the selected file alone.
void FileNavigator::UpdateViewFromModel(std::int32_t)
{
    if (GetParamIdFromIdx(std::size_t{0}) == -1)
        return;
    IParameterController* controller = GetParameterController(-1);
    if (!controller->IsDataParameter())
        return;
    const ParamDataBlock data = controller->GetData();
    if (data.data == nullptr)
        return;
    const char* bytes = static_cast<const char*>(data.data);
    // The length is bounded by the block's size, so data without a zero byte is not read past its
    // end. An empty text keeps the present folder.
    const std::string folder(bytes, strnlen(bytes, data.size));
    if (!folder.empty())
        mCurrentFolder = folder;
}

} // namespace Velquin::JuceVelquinLib
