#pragma once
// The sound design tool's "Validation" tab: the errors and the warnings of the last validation, side by side
// on a wide tab or one above the other, each grouped by issue code under a title with its count. A group
// folds with its arrow; the groups of the codes below 10 fix one issue ("Fix") or all of them ("Fix All"),
// and a double-click on an issue loads its preset. The groups are built again from the sound designer's
// lists each time it tells the tab something changed while the tab is current and no task refills the
// lists. What a click starts runs from a message of its own, so that the rebuild it causes never deletes
// the component still handling the click.
// Thread: message.
#include "jucevelquinlib/src/SoundDesignManager/GUI/SDLookAndFeel.h"
#include "jucevelquinlib/src/SoundDesignManager/ObserverSoundDesigner.h"
#include "jucevelquinlib/src/SoundDesignManager/PresetGuidelineChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;
class TabPresetValidator;
class GroupPresetToValidate;

// The text of an issue; a click selects its row, a double-click loads its preset.
class CustomLabelListener : public juce::Label
{
public:
    explicit CustomLabelListener(GroupPresetToValidate& group);
    void SetRow(int row, const std::string& filePath);
    int GetRow() const { return mRow; }
    const std::string& GetFilePath() const { return mFilePath; }
    void mouseDown(const juce::MouseEvent& event) override;

private:
    GroupPresetToValidate& mGroup;
    int mRow = 0;
    std::string mFilePath;
};

// One issue: its detail, and a "Fix" button when its code can be fixed.
class LinePresetToValidate : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int kFixWidth = 30;

    LinePresetToValidate(const GuidelineIssue& issue, GroupPresetToValidate& group, bool fixable, int row);
    ~LinePresetToValidate() override;
    void SetIssue(const GuidelineIssue& issue, int row, bool selected);
    const GuidelineIssue& GetIssue() const { return mIssue; }
    CustomLabelListener& GetLabel() { return mLabel; }
    juce::TextButton* GetFixButton() { return mFixable ? &mFix : nullptr; }

    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    GuidelineIssue mIssue;
    GroupPresetToValidate& mGroup;
    const bool mFixable;
    CustomLabelListener mLabel;
    juce::TextButton mFix;
    SDLookAndFeel mLookAndFeel;
};

// The issues of one code: a fold arrow, the title with the count, "Fix All" for two or more fixable issues,
// and the list of issues.
class GroupPresetToValidate : public juce::Component, public juce::ListBoxModel, public juce::Button::Listener
{
public:
    static constexpr int kButtonWidth = 40;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kLowerMargin = 5;
    static constexpr int kRowHeight = 25;
    static constexpr int kIndent = 12;

    GroupPresetToValidate(const std::string& title, std::vector<GuidelineIssue> issues, bool fixable,
                          SoundDesigner& designer, int width, int height, TabPresetValidator& tab);
    ~GroupPresetToValidate() override;

    // Called after the group changed its height (folded or unfolded).
    std::function<void()> mOnHeightChanged;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    // Fixes every issue of the group, then reports "Fixed <count> Presets".
    void FixAll();
    // The line's "Fix".
    void Fix(const GuidelineIssue& issue);
    // Loads the preset of the issue into the plug-in.
    void LoadPreset(const std::string& filePath);

    juce::ListBox& GetList() { return mList; }
    juce::ToggleButton& GetFoldButton() { return mFold; }
    juce::TextButton* GetFixAllButton() { return mHasFixAll ? &mFixAll : nullptr; }
    juce::Label& GetTitle() { return mTitle; }
    const std::vector<GuidelineIssue>& GetIssues() const { return mIssues; }
    bool IsFixable() const { return mFixable; }

private:
    TabPresetValidator& mTab;
    const bool mFixable;
    SoundDesigner& mDesigner;
    std::vector<GuidelineIssue> mIssues;
    juce::ListBox mList;
    juce::ToggleButton mFold;
    juce::TextButton mFixAll;
    bool mHasFixAll = false;
    juce::Label mTitle;
    SDLookAndFeel mLookAndFeel;
    int mUnfoldedHeight = 0;
};

class TabPresetValidator : public juce::Component, public ObserverSoundDesigner
{
public:
    // The tab's background, also the lists'.
    static constexpr juce::uint32 kBackground = 0xFF27272Du;
    static constexpr juce::uint32 kFrameOutline = 0xFF808080u;

    TabPresetValidator(SoundDesigner& designer, int width, int height);
    ~TabPresetValidator() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void OnPackLoaded() override {}
    void OnSoundDesignerChanged(const int& currentTab) override;

    // Clears the selected row of every group but this one: one row is selected in the whole tab at most.
    void DeselectOtherGroups(const GroupPresetToValidate* group);
    // Runs what a click asked for from a message of its own; what it throws is logged and shown.
    void RunLater(std::function<void()> action);

    SoundDesigner& GetDesigner() { return mDesigner; }
    std::vector<GroupPresetToValidate*> GetErrorGroups() const { return Groups(mErrorsContent); }
    std::vector<GroupPresetToValidate*> GetWarningGroups() const { return Groups(mWarningsContent); }
    juce::GroupComponent& GetErrorsFrame() { return mErrorsFrame; }
    juce::GroupComponent& GetWarningsFrame() { return mWarningsFrame; }
    juce::Viewport& GetErrorsViewport() { return mErrorsViewport; }
    juce::Viewport& GetWarningsViewport() { return mWarningsViewport; }

protected:
    // The width of the main display; the tab puts its sections side by side when it is at least half of it.
    virtual int GetMainDisplayWidth() const;

private:
    static std::vector<GroupPresetToValidate*> Groups(const juce::Component& content);
    void DeleteGroups(juce::Component& content);
    void BuildGroups(juce::Component& content, const PresetGuidelineChecker::IssueLists& lists);
    void ShowSection(bool errors, bool shown);
    void LayoutSection(bool errors, bool otherEmpty, bool wide);

    juce::GroupComponent mWarningsFrame;
    juce::GroupComponent mErrorsFrame;
    juce::Viewport mWarningsViewport;
    juce::Viewport mErrorsViewport;
    juce::Component mWarningsContent;
    juce::Component mErrorsContent;
    SoundDesigner& mDesigner;
    SDLookAndFeel mLookAndFeel;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
