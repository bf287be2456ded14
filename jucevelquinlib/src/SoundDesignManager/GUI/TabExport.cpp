/*
 * Offers five export buttons and a folder chooser, and hands both kinds of request to the
 * designer. A click starts the export that matches the button's position, or opens the chooser,
 * whose answer arrives later through a callback. Clicks and answers are guarded separately, so
 * that errors from either show on the info bar.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabExport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/RunShowingErrors.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <exception>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

constexpr const char* kLogName = "sound design export tab";

// In the order of the export buttons. The same index is cast to ExportKind on a click, so a text
// moved here needs its enumerator moved too.
constexpr const char* kExportTexts[] = {"Export to Yaml", "Export to InApp", "Export to .CSV", "Export Comments",
                                        "Spell Issues"};

juce::String FromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

} // namespace

TabExport::TabExport(SoundDesigner& designer)
    : mDesigner(designer)
{
    for (std::size_t i = 0; i < mExportButtons.size(); ++i)
        mExportButtons[i].setButtonText(kExportTexts[i]);
    mFolderButton.setButtonText("Select Folder");
    // Without the preference the designer shows why it falls back to the desktop.
    mFolderLabel.setText("Export Folder: " + FromUtf8(mDesigner.GetExportFolder()), juce::dontSendNotification);
    mFolderLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mFolderLabel);
    for (juce::TextButton* button : AllButtons())
    {
        button->addListener(this);
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(kButtonColour));
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&mLookAndFeel);
        addAndMakeVisible(*button);
    }
}

TabExport::~TabExport()
{
    // The buttons drop their pointers to this tab and its look and feel before the members are
    // destroyed.
    for (juce::TextButton* button : AllButtons())
    {
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
}

// Constructor and destructor both walk this list, so each button that is set up is also released.
std::array<juce::TextButton*, 6> TabExport::AllButtons()
{
    return {&mExportButtons[0], &mExportButtons[1], &mExportButtons[2], &mExportButtons[3], &mExportButtons[4],
            &mFolderButton};
}

void TabExport::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackground));
}

void TabExport::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mFolderLabel.setBounds(0, 0, w / 2, h / 32);
    mFolderButton.setBounds(w / 2, 0, w / 2, h / 32);
    // Multiplying before dividing spreads the rounding: at a width of 1003 the buttons start at 0,
    // 200, 401, 601 and 802, each 200 wide.
    for (int i = 0; i < static_cast<int>(mExportButtons.size()); ++i)
        mExportButtons[static_cast<std::size_t>(i)].setBounds((i * w) / 5, h / 16, w / 5, h / 16);
}

void TabExport::buttonClicked(juce::Button* button)
{
    RunShowingErrors(mDesigner, kLogName, [&] {
        if (button == &mFolderButton)
            return ChooseFolder();
        // The position found is the export kind: the third button, index 2, starts kind 2.
        for (std::size_t i = 0; i < mExportButtons.size(); ++i)
            if (button == &mExportButtons[i])
                return mDesigner.StartExport(static_cast<SoundDesigner::ExportKind>(i));
    });
}

void TabExport::ChooseFolder()
{
    // The chooser answers after this method has returned, and the tab may be gone by then; the
    // safe pointer is null in that case.
    juce::Component::SafePointer<TabExport> tab(this);
    DeclarativeUI::AsyncPopups::ChooseFolder(
        *this, kChooserTitle, juce::File::getCurrentWorkingDirectory(), [tab](const juce::File& folder) {
            // An empty path means no folder was chosen, and the current one stays.
            if (tab == nullptr || folder.getFullPathName().isEmpty())
                return;
            // Guarded anew, because the guard in buttonClicked has ended by the time the answer
            // comes.
            RunShowingErrors(tab->mDesigner, kLogName,
                             [&] { tab->OnFolderChosen(folder.getFullPathName().toStdString()); });
        });
}

void TabExport::OnFolderChosen(const std::string& folder)
{
    mFolderLabel.setText("Export path: " + FromUtf8(folder), juce::dontSendNotification);
    mDesigner.SetExportFolder(folder);
    // Read back, so that the message names the folder the designer now reports rather than the one
    // passed in.
    const std::string shown = mDesigner.GetExportFolder();
    mDesigner.SetInfo(kInfoSuccess, "New path : " + shown);
    // After SetInfo, because the notification sets off the info bar's ticks, which read that
    // message.
    mDesigner.NotifyObservers();
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
