#pragma once
// Picks a file (mode 0) or a folder (mode 1) with the system's chooser and steps to the next or previous
// one beside it ("file_navigator"). Its children: the selector (opens the chooser, shows the chosen
// name) and the buttons "next_file" and "previous_file". A choice is announced through "FileChanged"
// (the path) and "FileChangedVoid". Bound to a data parameter ("param"), it stores the chosen file's
// folder there (a path that does not fit the 256 bytes with its zero byte is refused and logged) and
// opens the chooser where the parameter says; without "param" it is bound to nothing and writes nothing.
// Paths handed out are UTF-8 with slashes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;

class FileNavigator : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kFolderDataSize = 256;
    static constexpr char kNoFileText[] = "Click to choose a file";

    // What shows the chooser: AsyncPopups's file or folder chooser unless a stand-in is set (tests).
    using Chooser = std::function<void(juce::Component& owner, const std::string& title, const juce::File& start,
                                       const std::string& patterns, bool folders,
                                       DeclarativeUI::AsyncPopups::FileAnswer answer)>;

    // "file_navigator". Defines the alias "__PROGRAM_DATA__" for the nodes read afterwards. A "mode" that
    // is no decimal integer throws std::invalid_argument.
    static FileNavigator* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // `paramId` -1: bound to no parameter.
    FileNavigator(const std::string& name, std::int32_t mode, const std::string& wildcard,
                  DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);
    ~FileNavigator() override;

    // Shows the chooser; false (and nothing shown) for a mode other than 0 and 1. The choice arrives later
    // through OnFileChosen; a cancel changes nothing.
    virtual bool OpenFileBrowser(bool notify);
    // The chooser's answer: the folder goes to the parameter, then SelectFile.
    bool OnFileChosen(const std::string& path, bool notify);
    bool SelectNextFile(int direction);
    bool SelectFile(const std::string& path, bool notify);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    void SetChooser(Chooser chooser) { mChooser = std::move(chooser); }
    void SetSelectorName(const std::string& name) { mSelectorName = name; }
    void SetTitle(const std::string& title) { mTitle = title; }
    void SetDefaultFolder(const std::string& folder) { mDefaultFolder = mCurrentFolder = folder; }

    const std::string& GetCurrentPath() const { return mCurrentPath; }
    const std::string& GetCurrentFolder() const { return mCurrentFolder; }
    const std::string& GetDefaultFolder() const { return mDefaultFolder; }
    const std::string& GetTitle() const { return mTitle; }
    std::int32_t GetMode() const { return mMode; }
    bool GetUseDefaultPath() const { return mUseDefaultPath; }
    DeclarativeUI::SmartComponent* GetSelector() const { return mSelector; }

private:
    void StoreFolder(const std::string& folder);
    void StopListening();

    std::string mSelectorName = "file_selector";
    std::string mTitle = "Please select the moose you want to load...";
    std::string mDefaultFolder;
    std::string mCurrentFolder;
    std::int32_t mMode;
    DeclarativeUI::SmartComponent* mSelector = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    std::string mWildcard;
    std::string mCurrentPath;
    boost::signals2::signal<void(const std::string&)> mFileChanged;
    boost::signals2::signal<void()> mFileChangedVoid;
    bool mUseDefaultPath = false;
    Chooser mChooser;
};

} // namespace Velquin::JuceVelquinLib
