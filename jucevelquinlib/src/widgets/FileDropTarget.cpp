/*
 * Decides whether dragged files may be dropped on a component, highlights it during the drag and
 * reports a drop through four signals. ReadAttributes compiles the optional name filter once, and
 * isInterestedInFileDrag tests each path against it and the allowed file types through Accepts.
 * Entering and leaving go through SetHighlight, which relies on the colour and text that
 * UpdateAfterChildrenLoading saved. Signal receivers may destroy the target, so filesDropped
 * checks that it is still alive before touching it again.
 */
#include "jucevelquinlib/src/widgets/FileDropTarget.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <filesystem>
#include <system_error>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/FileDropTarget";
// Characters outside this list are copied unchanged by WildcardToRegex, so ';', '*' and '?' must
// stay in it to reach their own branches.
constexpr char kPatternCharacters[] = "\\^.$()[]*+?/;";

// Matching ignores case. The message quotes shown, the text as written in the XML, because pattern
// may already be the translated form of a wildcard.
std::regex Compile(const std::string& pattern, const char* kind, const std::string& shown)
{
    try
    {
        return std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
    }
    catch (const std::regex_error& e)
    {
        throw CException(std::string("Bad ") + kind + " in filedroptarget: \"" + shown + "\" : " + e.what(), kSource,
                         __LINE__);
    }
}

} // namespace

// Turns a list such as "*.wav;*.aif" into ".*\.wav|.*\.aif". Accepts matches against the whole
// path, so a wildcard without a leading '*' doesn't match a bare file name inside a folder.
std::string FileDropTarget::WildcardToRegex(const std::string& wildcard)
{
    std::string result;
    result.reserve(wildcard.size() * 2);
    for (const char c : wildcard)
    {
        if (std::string_view(kPatternCharacters).find(c) == std::string_view::npos)
            result += c;
        else if (c == ';')
            result += '|';
        else if (c == '*')
            result += ".*";
        else if (c == '?')
            result += '.';
        else
            (result += '\\') += c;
    }
    return result;
}

void FileDropTarget::ReadAttributes(FileDropTargetAttributes& attributes, const XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto flag = [&](const char* name, bool& field) {
        if (const XmlAttribute* a = UIBuilderUtils::GetAttribute(name, node, style))
            field = GetBoolAttributeWithConstants(a, name, context.mNumberConstants);
    };
    flag("accept-file", attributes.acceptFiles);
    flag("accept-folder", attributes.acceptFolders);
    flag("accept-multiple", attributes.acceptSeveral);
    flag("use-bg-color", attributes.useBackgroundColour);
    const std::string wildcard = UIBuilderUtils::GetStringAttribute("wildcard", node, style, "", context.mStringConstants);
    const std::string regex = UIBuilderUtils::GetStringAttribute("regex", node, style, "", context.mStringConstants);
    // Both would set the same filter, so giving both is an error rather than a silent choice. With
    // neither, the filter stays empty and names aren't checked.
    if (!wildcard.empty() && !regex.empty())
        throw CException("filedroptarget: pattern and regex are mutually exclusive.", kSource, __LINE__);
    if (!wildcard.empty())
        attributes.filter = Compile(WildcardToRegex(wildcard), "wildcard", wildcard);
    else if (!regex.empty())
        attributes.filter = Compile(regex, "regex", regex);
    attributes.hasFilter = attributes.filter.has_value();
    if (const XmlAttribute* a = UIBuilderUtils::GetAttribute("fg-color-drag", node, style))
        attributes.dragColour = AColour::GetColourFromAttribute(a, context);
    attributes.dragText = UIBuilderUtils::GetStringAttribute("drag-text", node, style, "", context.mStringConstants);
}

FileDropTarget* FileDropTarget::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    FileDropTargetAttributes attributes;
    // Reading comes before the allocation, so a bad attribute throws while there is no component
    // to free.
    ReadAttributes(attributes, node, context);
    return new FileDropTarget(name, attributes);
}

FileDropTarget::FileDropTarget(const std::string& name, const FileDropTargetAttributes& attributes)
    : SmartComponentOver(name), mAttributes(attributes)
{
    // The signals are registered by the address of members, under the names that receivers connect
    // to. filesDropped fires the first two for each file and the other two once for each drop.
    RegisterSignal<void(const std::string&)>("FileDropped", &mFileDropped);
    RegisterSignal<void(const std::string&, int, int)>("FileDroppedCoords", &mFileDroppedCoords);
    RegisterSignal<void()>("FileDroppedVoid", &mDropped);
    RegisterSignal<void(const std::string&)>("MultipleFilesDropped", &mAllFiles);
}

void FileDropTarget::UpdateAfterChildrenLoading()
{
    SmartComponentOver::UpdateAfterChildrenLoading();
    // Takes the normal look that fileDragExit puts back. It is read once, from the same attribute
    // that SetHighlight overwrites, so both have to choose between "bg-color" and "fg-color" in
    // the same way.
    mSavedColour = GetAttribute(mAttributes.useBackgroundColour ? "bg-color" : "fg-color").ToColour();
    mSavedText = GetText();
}

bool FileDropTarget::Accepts(const std::string& path) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The overload with an error code reports a failed lookup through the file type instead of
    // throwing. The path is read as UTF-8, since a plain narrow string would be taken in the
    // native encoding on Windows. Symbolic links are followed, so a link to a file counts as a
    // file.
    const fs::file_status status = fs::status(fs::u8path(path), error);
    const fs::file_type type = status.type();
    const bool regular = type == fs::file_type::regular;
    if (mAttributes.acceptFiles && !mAttributes.acceptFolders && !regular)
        return false;
    if (mAttributes.acceptFolders && !mAttributes.acceptFiles && type != fs::file_type::directory)
        return false;
    if (mAttributes.acceptFiles && mAttributes.acceptFolders
        && (type == fs::file_type::block || type == fs::file_type::character || type == fs::file_type::fifo
            || type == fs::file_type::socket || type == fs::file_type::unknown))
        return false;
    // The filter applies to regular files only. With files and folders both accepted and the
    // wildcard "*.wav", a folder "Drums" passes while "notes.txt" is refused.
    return !(regular && mAttributes.filter && !std::regex_match(path, *mAttributes.filter));
}

bool FileDropTarget::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        return false;
    if (!mAttributes.acceptFiles && !mAttributes.acceptFolders)
        return false;
    if (!mAttributes.acceptSeveral && files.size() > 1)
        return false;
    try
    {
        // One refused path refuses the whole drag, so a mixed selection is never accepted in part.
        for (const juce::String& file : files)
            if (!Accepts(file.toStdString()))
                return false;
    }
    catch (const std::exception& e) // a pattern too complex for the matcher
    {
        VLOG(LogChannel::kGui, CLog::kError, "filedroptarget: the drag is refused: ", e.what());
        return false;
    }
    return true;
}

// Serves both directions: fileDragEnter passes the drag colour and text, fileDragExit the saved
// ones.
void FileDropTarget::SetHighlight(juce::Colour colour, const std::string& text)
{
    SetAttribute(mAttributes.useBackgroundColour ? "bg-color" : "fg-color", colour);
    SetText(text);
    repaint();
}

void FileDropTarget::fileDragEnter(const juce::StringArray&, int, int)
{
    SetHighlight(mAttributes.dragColour, mAttributes.dragText);
}

void FileDropTarget::fileDragExit(const juce::StringArray&)
{
    SetHighlight(mSavedColour, mSavedText);
}

void FileDropTarget::filesDropped(const juce::StringArray& files, int x, int y)
{
    // The highlight is removed before any receiver runs, so the normal look is back even if a
    // receiver throws.
    fileDragExit(files);
    // A receiver may rebuild the GUI and take this target with it.
    const juce::Component::BailOutChecker alive(this);
    try
    {
        std::string all;
        for (int i = 0; i < files.size(); ++i)
        {
            // The path is copied into a local, so it stays valid for the second signal and the
            // list even when a receiver changes this target.
            const std::string path = files[i].toStdString();
            mFileDropped(path);
            if (alive.shouldBailOut())
                return;
            mFileDroppedCoords(path, x, y);
            if (alive.shouldBailOut())
                return;
            // Joins the paths with ';' and no trailing separator: two files give "a;b".
            all += (i == 0 ? "" : ";") + path;
        }
        mDropped();
        // No check is needed after this last signal because nothing of the target is used any
        // more.
        if (!alive.shouldBailOut())
            mAllFiles(all);
    }
    catch (const std::exception& e)
    {
        // An exception from a receiver ends the drop, so the remaining files and signals are
        // skipped. The handler uses no member, since the target may already be gone.
        VLOG(LogChannel::kGui, CLog::kError, "filedroptarget: the drop failed: ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
