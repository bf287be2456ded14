#pragma once
// An area that takes files or folders dragged from the desktop ("filedroptarget"), filtered by kind, count
// and a name pattern matched over the whole path. While an accepted drag hovers it shows its drag colour
// and text; a drop emits, per path, "FileDropped" (path) and "FileDroppedCoords" (path, x, y), then
// "FileDroppedVoid" and "MultipleFilesDropped" (the paths joined with ";").
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"

#include <boost/signals2/signal.hpp>

#include <optional>
#include <regex>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct FileDropTargetAttributes
{
    bool acceptFiles = true;
    bool acceptFolders = false;
    bool acceptSeveral = false;
    bool useBackgroundColour = false;
    std::optional<std::regex> filter;
    bool hasFilter = false;
    juce::Colour dragColour{0x00000000u};
    std::string dragText;
};

class FileDropTarget : public DeclarativeUI::SmartComponentOver, public juce::FileDragAndDropTarget
{
public:
    // Throws CException for "wildcard" and "regex" together or for a pattern that does not compile.
    static void ReadAttributes(FileDropTargetAttributes& attributes, const XmlNode* node,
                               DeclarativeUI::XmlBuildContext& context);
    static FileDropTarget* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // "*" any run, "?" one character, ";" an alternative; the other pattern characters are escaped.
    static std::string WildcardToRegex(const std::string& wildcard);

    FileDropTarget(const std::string& name, const FileDropTargetAttributes& attributes);

    // Keeps the colour and text that a drag replaces.
    void UpdateAfterChildrenLoading() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    const FileDropTargetAttributes& GetAttributes() const { return mAttributes; }
    juce::Colour GetSavedColour() const { return mSavedColour; }

private:
    bool Accepts(const std::string& path) const;
    void SetHighlight(juce::Colour colour, const std::string& text);

    FileDropTargetAttributes mAttributes;
    juce::Colour mSavedColour;
    std::string mSavedText;
    boost::signals2::signal<void(const std::string&)> mFileDropped;
    boost::signals2::signal<void(const std::string&, int, int)> mFileDroppedCoords;
    boost::signals2::signal<void()> mDropped;
    boost::signals2::signal<void(const std::string&)> mAllFiles;
};

} // namespace Velquin::JuceVelquinLib
