/*
 * Shows the designer's validation results as two sections, errors and warnings, each a scrolling
 * stack of foldable groups with one group per guideline code. A notification deletes the groups
 * and builds new ones from the designer's lists, then resized() divides the space between the
 * sections that have any. A row or button passes its request to its group, which hands it to the
 * tab's RunLater. That runs it from a later message, because a fix can lead to a rebuild that
 * deletes the very row or group that was clicked.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabPresetValidator.h"

#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/RunShowingErrors.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

constexpr int kValidationTab = 0;
// Codes below this one can be fixed from the tab.
constexpr int kFirstUnfixableCode = 10;
// Room for the frame around a section's list, and for its scroll bar.
constexpr int kSectionInset = 15;
// Also taken off a section's height, as the inset above and the same again below: an area 400 high
// gets a viewport of 370 starting at 15.
constexpr int kScrollRoom = 30;
constexpr float kTitleHeight = 20.0f;
constexpr juce::uint32 kFixColour = 0xFF47464Du;
constexpr juce::uint32 kFixAllColour = 0xFF008000u;

// The title of a code's group; the table has no text for the effect slots' values.
std::string GroupTitle(int code)
{
    const std::string message = GetGuidelineMessage(code);
    return message.empty() ? "Unknown effect in slot" : message;
}

} // namespace

// ---- An issue's text.

CustomLabelListener::CustomLabelListener(GroupPresetToValidate& group)
    : mGroup(group)
{
}

// List rows are recycled, so the row number and path must be set again whenever the line around
// this label shows another issue.
void CustomLabelListener::SetRow(int row, const std::string& filePath)
{
    mRow = row;
    mFilePath = filePath;
}

void CustomLabelListener::mouseDown(const juce::MouseEvent& event)
{
    // The label covers the row and gets the click in place of the list, so it passes the selection
    // on itself.
    mGroup.GetList().selectRowsBasedOnModifierKeys(mRow, event.mods, false);
    if (event.getNumberOfClicks() == 2)
        mGroup.LoadPreset(mFilePath);
}

// ---- One issue.

LinePresetToValidate::LinePresetToValidate(const GuidelineIssue& issue, GroupPresetToValidate& group, bool fixable,
                                           int row)
    : mIssue(issue)
    , mGroup(group)
    , mFixable(fixable)
    , mLabel(group)
{
    mLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    mLabel.setText(issue.mDetail, juce::dontSendNotification);
    mLabel.SetRow(row, issue.mFilePath);
    addAndMakeVisible(mLabel);
    // The button becomes a child only for fixable issues; otherwise it stays unattached and is
    // never seen, though resized() still gives it bounds.
    if (mFixable)
    {
        mFix.setButtonText("Fix");
        mFix.setColour(juce::TextButton::buttonColourId, juce::Colour(kFixColour));
        mFix.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        mFix.setLookAndFeel(&mLookAndFeel);
        mFix.addListener(this);
        addAndMakeVisible(mFix);
    }
}

LinePresetToValidate::~LinePresetToValidate()
{
    // This runs for lines without a button too; JUCE ignores the removal of a listener that was
    // never added.
    mFix.removeListener(this);
    mFix.setLookAndFeel(nullptr);
}

void LinePresetToValidate::SetIssue(const GuidelineIssue& issue, int row, bool selected)
{
    mIssue = issue;
    mLabel.setText(issue.mDetail, juce::dontSendNotification);
    mLabel.SetRow(row, issue.mFilePath);
    // A selected row is filled with white by paintListBoxItem(), so its text must turn black to
    // stay readable, and white again when the line is reused unselected.
    mLabel.setColour(juce::Label::textColourId, selected ? juce::Colours::black : juce::Colours::white);
}

void LinePresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mLabel.setBounds(0, 0, w, h);
    // The label takes the whole width and the button lies over its right end, on top because it
    // was added later. For a row 32 high the button starts at 2 and is 28 high.
    mFix.setBounds(w - kFixWidth, h / 16, kFixWidth, h - h / 8);
}

void LinePresetToValidate::buttonClicked(juce::Button* button)
{
    if (button == &mFix)
        mGroup.Fix(mIssue);
}

// ---- The issues of one code.

GroupPresetToValidate::GroupPresetToValidate(const std::string& title, std::vector<GuidelineIssue> issues,
                                             bool fixable, SoundDesigner& designer, int width, int height,
                                             TabPresetValidator& tab)
    : mTab(tab)
    , mFixable(fixable)
    , mDesigner(designer)
    , mIssues(std::move(issues))
{
    // Counted from the member, as the issues parameter has been moved from by now.
    const int rows = static_cast<int>(mIssues.size());
    mList.setModel(this);
    mList.setColour(juce::ListBox::outlineColourId, juce::Colour(TabPresetValidator::kFrameOutline));
    mList.setOutlineThickness(1);
    mList.setColour(juce::ListBox::backgroundColourId, juce::Colour(TabPresetValidator::kBackground));
    mList.setMultipleSelectionEnabled(false);
    mList.setRowHeight(kRowHeight);
    mList.getVerticalScrollBar().setLookAndFeel(&mLookAndFeel);
    mList.getHorizontalScrollBar().setLookAndFeel(&mLookAndFeel);
    addAndMakeVisible(mList);
    mList.updateContent();

    // A single issue has its own "Fix" already, so the group button appears from two fixable
    // issues on.
    mHasFixAll = mFixable && rows > 1;
    if (mHasFixAll)
    {
        mFixAll.setButtonText("Fix All");
        mFixAll.setColour(juce::TextButton::buttonColourId, juce::Colour(kFixAllColour));
        mFixAll.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        mFixAll.setLookAndFeel(&mLookAndFeel);
        mFixAll.addListener(this);
        addAndMakeVisible(mFixAll);
    }

    mFold.setLookAndFeel(&mLookAndFeel);
    mFold.addListener(this);
    addAndMakeVisible(mFold);

    mTitle.setFont(juce::Font(kTitleHeight));
    mTitle.setColour(juce::Label::textColourId, juce::Colours::white);
    // The count is written once; new results bring new groups, so the title never has to follow a
    // change.
    mTitle.setText(title + " (" + FormatNumber(rows, NumberFormat::kFixed, 0) + ") ", juce::dontSendNotification);
    addAndMakeVisible(mTitle);

    const int rowsHeight = rows * kRowHeight;
    // BuildGroups() passes half the tab's height. In a tab 600 high that is 300: rows of 100
    // pixels in total are shown in full, while rows of 400 get a group of 150 plus the margin, and
    // the list scrolls.
    const int groupHeight = rowsHeight < height ? kHeaderHeight + rowsHeight + kLowerMargin : height / 2 + kLowerMargin;
    // This comes last because it triggers resized(), which places the children and reads the
    // number of rows.
    setSize(width, groupHeight);
}

GroupPresetToValidate::~GroupPresetToValidate()
{
    mFold.removeListener(this);
    mFixAll.removeListener(this);
    // The look must be withdrawn from everything that was given it before it is destroyed,
    // including the list's scroll bars.
    mFold.setLookAndFeel(nullptr);
    mFixAll.setLookAndFeel(nullptr);
    mList.getVerticalScrollBar().setLookAndFeel(nullptr);
    mList.getHorizontalScrollBar().setLookAndFeel(nullptr);
    // The rows go before the model they ask.
    mList.setModel(nullptr);
}

int GroupPresetToValidate::getNumRows()
{
    return static_cast<int>(mIssues.size());
}

void GroupPresetToValidate::paintListBoxItem(int, juce::Graphics& g, int, int, bool selected)
{
    if (selected)
        g.fillAll(juce::Colours::white);
}

juce::Component* GroupPresetToValidate::refreshComponentForRow(int row, bool selected, juce::Component* existing)
{
    // The list also asks for rows past the end. The existing component belongs to this method, so
    // it is deleted when it is not returned.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    const GuidelineIssue& issue = mIssues[static_cast<std::size_t>(row)];
    auto* line = dynamic_cast<LinePresetToValidate*>(existing);
    if (line == nullptr)
    {
        delete existing;
        line = new LinePresetToValidate(issue, *this, mFixable, row);
    }
    // A new line goes through this as well, since its constructor does not know whether the row is
    // selected.
    line->SetIssue(issue, row, selected);
    return line;
}

void GroupPresetToValidate::selectedRowsChanged(int lastRowSelected)
{
    // Clearing the other lists calls this on their groups with -1. Without the check they would in
    // turn clear the selection just made here.
    if (lastRowSelected >= 0)
        mTab.DeselectOtherGroups(this);
}

void GroupPresetToValidate::buttonClicked(juce::Button* button)
{
    if (button == &mFixAll)
    {
        FixAll();
        return;
    }
    if (button != &mFold)
        return;
    if (mFold.getToggleState())
    {
        // The height is kept before folding, as the group's own height is then reduced to the
        // header and serves as its folded state.
        mUnfoldedHeight = getHeight();
        mList.setVisible(false);
        mList.setBounds(kIndent, kHeaderHeight, 0, 0);
        // resized() runs on this change too; with no room below the header it gives the list a
        // height of 0.
        setSize(getWidth(), kHeaderHeight);
    }
    else
    {
        mList.setVisible(true);
        mList.setBounds(kIndent, kHeaderHeight, getWidth() - kIndent, mUnfoldedHeight - 30);
        // The change of size runs resized(), which sets the list's final bounds over those given
        // just above.
        setSize(getWidth(), mUnfoldedHeight);
    }
    // The tab hooks in here to stack the groups below at their new positions.
    if (mOnHeightChanged)
        mOnHeightChanged();
    repaint();
}

void GroupPresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mFold.setBounds(0, 4, kIndent, kIndent);
    mFixAll.setBounds(w - kButtonWidth, 0, kButtonWidth, kHeaderHeight);
    mTitle.setBounds(kIndent, 0, w - 80, kHeaderHeight);
    const int rowsHeight = getNumRows() * kRowHeight;
    // When all rows fit, 2 pixels are added for the list's 1-pixel outline at top and bottom, so
    // no scroll bar is needed: 60 pixels of rows give 62. Otherwise the list takes what is left
    // under the header.
    const int listHeight = rowsHeight < h - kHeaderHeight ? rowsHeight + 2 : h - kHeaderHeight;
    mList.setBounds(kIndent, kHeaderHeight, w - kIndent, listHeight);
}

void GroupPresetToValidate::FixAll()
{
    // The group may go with the rebuild the fixes cause: the tab keeps what to fix.
    SoundDesigner& designer = mDesigner;
    mTab.RunLater([&designer, issues = mIssues] { designer.FixAll(issues); });
}

void GroupPresetToValidate::Fix(const GuidelineIssue& issue)
{
    SoundDesigner& designer = mDesigner;
    // The issue is copied because the line holding it may be gone when the message runs. The
    // lambda is mutable so that FixIssue() can be given the copy as a modifiable object.
    mTab.RunLater([&designer, fixed = GuidelineIssue(issue)]() mutable { designer.FixIssue(fixed, true); });
}

void GroupPresetToValidate::LoadPreset(const std::string& filePath)
{
    SoundDesigner& designer = mDesigner;
    // The path is captured by value, as the reference points into the label that was clicked.
    mTab.RunLater([&designer, filePath] { designer.GetBrowserController().LoadPresetFile(0, filePath, true); });
}

// ---- The tab.

TabPresetValidator::TabPresetValidator(SoundDesigner& designer, int width, int height)
    : mDesigner(designer)
{
    // This already calls resized(), which finds no groups yet and hides both sections.
    setSize(width, height);
    for (juce::GroupComponent* frame : {&mWarningsFrame, &mErrorsFrame})
    {
        frame->setColour(juce::GroupComponent::outlineColourId, juce::Colour(kFrameOutline));
        frame->setColour(juce::GroupComponent::textColourId, juce::Colours::white);
        frame->setTextLabelPosition(juce::Justification::centred);
        addAndMakeVisible(*frame);
    }
    mWarningsFrame.setText("Warnings ");
    mErrorsFrame.setText("Errors ");
    // The false leaves ownership with the tab: the contents are members, and the viewport must not
    // delete them.
    mWarningsViewport.setViewedComponent(&mWarningsContent, false);
    mErrorsViewport.setViewedComponent(&mErrorsContent, false);
    for (juce::Viewport* viewport : {&mWarningsViewport, &mErrorsViewport})
    {
        viewport->setLookAndFeel(&mLookAndFeel);
        addAndMakeVisible(*viewport);
    }
    mDesigner.AddObserver(this);
}

TabPresetValidator::~TabPresetValidator()
{
    // Leaving the designer first means no notification can build groups while they are being
    // deleted.
    mDesigner.RemoveObserver(this);
    DeleteGroups(mWarningsContent);
    DeleteGroups(mErrorsContent);
    mWarningsViewport.setViewedComponent(nullptr, false);
    mErrorsViewport.setViewedComponent(nullptr, false);
    mWarningsViewport.setLookAndFeel(nullptr);
    mErrorsViewport.setLookAndFeel(nullptr);
}

void TabPresetValidator::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackground));
}

void TabPresetValidator::OnSoundDesignerChanged(const int& currentTab)
{
    // While a task runs the lists are being refilled: the tab keeps showing the last validation's.
    if (currentTab != kValidationTab || mDesigner.IsTaskRunning())
        return;
    // Everything is replaced, so neither the folding nor the selection of the old groups is
    // carried over, and pointers to them or their rows end here.
    DeleteGroups(mWarningsContent);
    DeleteGroups(mErrorsContent);
    BuildGroups(mWarningsContent, mDesigner.GetWarnings());
    BuildGroups(mErrorsContent, mDesigner.GetErrors());
    // Called directly, because new groups do not change the tab's size and JUCE would not lay it
    // out by itself.
    resized();
}

// The result is a separate list in child order, so a caller can remove children while going
// through it.
std::vector<GroupPresetToValidate*> TabPresetValidator::Groups(const juce::Component& content)
{
    std::vector<GroupPresetToValidate*> groups;
    for (juce::Component* child : content.getChildren())
        if (auto* group = dynamic_cast<GroupPresetToValidate*>(child))
            groups.push_back(group);
    return groups;
}

void TabPresetValidator::DeleteGroups(juce::Component& content)
{
    for (GroupPresetToValidate* group : Groups(content))
    {
        content.removeChildComponent(group);
        // A JUCE component does not own its children; removing one only detaches it, so it has to
        // be deleted as well.
        delete group;
    }
}

void TabPresetValidator::BuildGroups(juce::Component& content, const PresetGuidelineChecker::IssueLists& lists)
{
    const int width = getWidth() - kScrollRoom;
    int top = 0;
    for (const auto& [code, issues] : lists)
    {
        // Code 9 still gets its fix buttons, code 10 does not. The pointer owns the group until it
        // is handed to the content, so nothing leaks if a step before that throws.
        auto group = std::make_unique<GroupPresetToValidate>(GroupTitle(code), issues, code < kFirstUnfixableCode,
                                                             mDesigner, width, getHeight() / 2, *this);
        group->setBounds(0, top, width, group->getHeight());
        // Groups are stacked by their own heights: 120 and 80 put the second at 120 and make the
        // content 200 high.
        top += group->getHeight();
        group->mOnHeightChanged = [this] { resized(); };
        content.addAndMakeVisible(group.release());
    }
    content.setSize(getWidth(), top);
}

int TabPresetValidator::GetMainDisplayWidth() const
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a display the width is 0, which makes resized() choose the side-by-side layout.
    return display == nullptr ? 0 : display->totalArea.getWidth();
}

void TabPresetValidator::resized()
{
    // Wide means at least half the main display: on one 1920 across, from 960 on. It matters only
    // when both sections have groups, since a single one gets the whole tab.
    const bool wide = GetMainDisplayWidth() / 2 <= getWidth();
    const bool hasErrors = !Groups(mErrorsContent).empty();
    const bool hasWarnings = !Groups(mWarningsContent).empty();
    ShowSection(true, hasErrors);
    ShowSection(false, hasWarnings);
    if (hasErrors)
        LayoutSection(true, !hasWarnings, wide);
    if (hasWarnings)
        LayoutSection(false, !hasErrors, wide);
}

void TabPresetValidator::ShowSection(bool errors, bool shown)
{
    (errors ? mErrorsFrame : mWarningsFrame).setVisible(shown);
    (errors ? mErrorsViewport : mWarningsViewport).setVisible(shown);
    (errors ? mErrorsContent : mWarningsContent).setVisible(shown);
}

void TabPresetValidator::LayoutSection(bool errors, bool otherEmpty, bool wide)
{
    const int w = getWidth();
    const int h = getHeight();
    juce::Rectangle<int> area(0, 0, w, h);
    if (!otherEmpty)
    {
        // With 1000 by 600, the wide layout puts errors in the left 500 and warnings in the right
        // 500; the narrow one puts errors in the top 300 and warnings below.
        if (wide)
            area = errors ? juce::Rectangle<int>(0, 0, w / 2, h) : juce::Rectangle<int>(w / 2, 0, w / 2, h);
        else
            area = errors ? juce::Rectangle<int>(0, 0, w, h / 2) : juce::Rectangle<int>(0, h / 2, w, h / 2);
    }
    juce::Component& content = errors ? mErrorsContent : mWarningsContent;
    int top = 0;
    for (GroupPresetToValidate* group : Groups(content))
    {
        // Width follows the section, but the height is the group's own, so a folded group stays
        // folded through a new layout.
        group->setBounds(0, top, area.getWidth() - kScrollRoom, group->getHeight());
        top += group->getHeight();
    }
    (errors ? mErrorsFrame : mWarningsFrame).setBounds(area);
    (errors ? mErrorsViewport : mWarningsViewport)
        .setBounds(area.getX() + kSectionInset, area.getY() + kSectionInset, area.getWidth() - kSectionInset,
                   area.getHeight() - kScrollRoom);
    // The viewport places its content itself.
    content.setSize(area.getWidth() - kScrollRoom, top);
}

void TabPresetValidator::DeselectOtherGroups(const GroupPresetToValidate* group)
{
    // Both sections are covered, so at most one issue is selected in the whole tab. The call ends
    // after one round because groups ignore a cleared selection.
    for (juce::Component* content : {&mErrorsContent, &mWarningsContent})
        for (GroupPresetToValidate* other : Groups(*content))
            if (other != group)
                other->GetList().deselectAllRows();
}

// The action must own or outlive what it uses: the row or group that asked may be deleted before
// it runs. If the tab itself is gone by then, the action is dropped.
void TabPresetValidator::RunLater(std::function<void()> action)
{
    juce::Component::SafePointer<TabPresetValidator> tab(this);
    juce::MessageManager::callAsync([tab, action = std::move(action)] {
        if (tab != nullptr)
            RunShowingErrors(tab->mDesigner, "sound design validation tab", action);
    });
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
