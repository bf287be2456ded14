/*
 * Shows three preset lists side by side and lets rows be dragged between them, removed and loaded.
 * A box reads its rows from a FeaturedPresetListModel, so a change goes to the model first and the
 * rows are refreshed from it afterwards. Row clicks, Enter and drops end in DraggableListBox,
 * whose Guarded turns a thrown std::exception into a log line and a failure message. The counts
 * panels of the working lists read their list's model and must be told when it changed. The tab
 * refills Source when the designer reports another selection, and it is the drag container the
 * rows look up.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabOrganize.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <exception>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

using DeclarativeUI::AsyncPopups;

namespace {

constexpr int kFeaturedTab = 1;
constexpr juce::uint32 kBackground = 0xFF27272Du;
constexpr juce::uint32 kButtonColour = 0xFF47464Du;
constexpr juce::uint32 kRowOutline = 0xFF555555u;
constexpr int kLoadPollMs = 33;

// The bytes are read as UTF-8, because juce::String's plain char constructor expects ASCII and
// would garble accented names. The text ends at the first zero byte, as it passes through c_str().
juce::String FromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

// The button keeps pointing at both the look and the listener, so their owner has to withdraw them
// before either goes; FeaturedPresetList does that in its destructor.
void ColourButton(juce::TextButton& button, juce::LookAndFeel& look, juce::Button::Listener& listener)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(kButtonColour));
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button.setLookAndFeel(&look);
    button.addListener(&listener);
}

void SetRowBoxModel(DraggableListBox& box, juce::ListBoxModel& rows)
{
    box.setModel(&rows);
    // This asks the rows for their number at once, which reads the box's preset model, so that
    // reference must already be bound when the function is called.
    box.updateContent();
    box.setRowHeight(DraggableListBox::kRowHeight);
}

} // namespace

// ---- The counts.

InfoFeatured::InfoFeatured(const FeaturedCounts& counts)
    : mCounts(counts)
{
    mTypeLabel.setJustificationType(juce::Justification::top);
    UpdateTypeLabel();
    // The type label gets its height only here, one font height per type (8 types at 15 pixels
    // give 120). resized() later keeps that height and changes the width alone.
    mTypeLabel.setSize(getWidth(),
                       static_cast<int>(mCounts.GetTypeCounts().size() * mTypeLabel.getFont().getHeight()));
    addAndMakeVisible(mTypeLabel);
    addAndMakeVisible(mDesignerLabel);
}

void InfoFeatured::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds(), 1);
}

void InfoFeatured::resized()
{
    mTypeLabel.setBounds(0, 0, getWidth(), mTypeLabel.getHeight());
    // The designer label starts where the type label ends, and its height is worked out afresh on
    // each call because the number of designers changes with the list.
    mDesignerLabel.setBounds(
        0, mTypeLabel.getHeight(), getWidth(),
        static_cast<int>(mCounts.GetDesignerCounts().size() * mDesignerLabel.getFont().getHeight()));
}

void InfoFeatured::UpdateTypeLabel()
{
    mTypeLabel.setText(FromUtf8(mCounts.GetTypeText()), juce::dontSendNotification);
    resized();
}

void InfoFeatured::UpdateDesignerLabel()
{
    mDesignerLabel.setText(FromUtf8(mCounts.GetDesignerText()), juce::dontSendNotification);
    // Setting the text does not change the label's size, so the layout runs again for the new
    // number of lines.
    resized();
}

int InfoFeatured::GetContentHeight() const
{
    return mTypeLabel.getHeight() + mDesignerLabel.getHeight();
}

// ---- One row.

DraggableListBoxItem::DraggableListBoxItem(DraggableListBox& box, int row)
    : mBox(box)
    , mRow(row)
{
    mRemove.setButtonText("x");
    mRemove.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    mRemove.setColour(juce::TextButton::buttonOnColourId, juce::Colours::white);
    mRemove.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mRemove.setColour(juce::TextButton::textColourOnId, juce::Colour(kButtonColour));
    // The "x" must not take the keyboard focus from the list, or Enter would no longer reach
    // returnKeyPressed().
    mRemove.setWantsKeyboardFocus(false);
    mRemove.setMouseClickGrabsKeyboardFocus(false);
    mRemove.setLookAndFeel(&mLookAndFeel);
    mRemove.addListener(this);
    addAndMakeVisible(mRemove);
}

DraggableListBoxItem::~DraggableListBoxItem()
{
    mRemove.removeListener(this);
    // mLookAndFeel is declared after mRemove and is therefore destroyed before it, so the button
    // has to let go of it first.
    mRemove.setLookAndFeel(nullptr);
}

void DraggableListBoxItem::paint(juce::Graphics& g)
{
    const auto& entries = mBox.GetModel().GetEntries();
    // The model can shrink before the rows are refreshed, so an item may be asked to paint a row
    // that no longer exists; it then draws nothing.
    if (mRow < 0 || mRow >= static_cast<int>(entries.size()))
        return;
    const PresetDataId& entry = entries[static_cast<std::size_t>(mRow)];
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(juce::Colour(kRowOutline));
    g.drawRect(3, 3, std::max(0, w - 6), std::max(0, h - 6), 1);
    g.setColour(juce::Colours::white);
    const juce::Rectangle<int> text(6, 3, std::max(0, w - 12), std::max(0, h - 6));
    // Name and type share one rectangle and differ only in justification; the last argument
    // shortens text that is too long with an ellipsis.
    g.drawText(FromUtf8(entry.mName), text, juce::Justification::left, true);
    g.drawText(FromUtf8(entry.mType), text, juce::Justification::bottomRight, true);
}

void DraggableListBoxItem::resized()
{
    mRemove.setBounds(getWidth() - 20, 0, 20, getHeight() / 2);
}

void DraggableListBoxItem::mouseDown(const juce::MouseEvent& event)
{
    // The item covers its row and receives the click in place of the list box, so it has to select
    // the row itself. The double-click below then loads that selection.
    mBox.selectRow(mRow);
    if (event.getNumberOfClicks() == 2)
        mBox.Guarded([this] { mBox.LoadRow(mBox.getSelectedRow()); });
}

void DraggableListBoxItem::mouseEnter(const juce::MouseEvent&)
{
    mSavedCursor = getMouseCursor();
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableListBoxItem::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(mSavedCursor);
}

void DraggableListBoxItem::mouseDrag(const juce::MouseEvent&)
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
        container->startDragging(kDragDescription, this, juce::ScaledImage(), false);
}

void DraggableListBoxItem::buttonClicked(juce::Button*)
{
    // Removing at once would refresh the rows and could delete this item while its own button
    // callback is still running.
    mBox.RemoveRowLater(mRow);
}

// ---- The rows.

int DraggableListBoxModel::getNumRows()
{
    return static_cast<int>(mBox.GetModel().GetEntries().size());
}

void DraggableListBoxModel::paintListBoxItem(int, juce::Graphics& g, int, int, bool selected)
{
    if (selected)
        g.fillAll(juce::Colour(kButtonColour));
}

juce::Component* DraggableListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    // Rows past the entries get no item: an "x" there would remove nothing.
    if (row >= getNumRows())
    {
        // The list box hands over ownership of the existing component: it must be returned or
        // deleted here, else it leaks.
        delete existing;
        return nullptr;
    }
    if (auto* item = dynamic_cast<DraggableListBoxItem*>(existing))
    {
        // A reused item may have shown another row, or the same row with another preset, so it
        // gets the row number and a repaint even if the number is unchanged.
        item->SetRow(row);
        item->repaint();
        return item;
    }
    delete existing;
    return new DraggableListBoxItem(mBox, row);
}

void DraggableListBoxModel::returnKeyPressed(int)
{
    // The busy notice goes out before the load begins. If LoadRow() throws, the timer is never
    // started and Guarded replaces the notice with the error.
    mBox.Guarded([this] {
        SoundDesigner& designer = mBox.GetDesigner();
        designer.SetInfo(kInfoBusy, "Loading Preset");
        designer.NotifyObservers();
        mBox.LoadRow(mBox.getSelectedRow());
        startTimer(kLoadPollMs);
    });
}

void DraggableListBoxModel::timerCallback()
{
    SoundDesigner& designer = mBox.GetDesigner();
    // Polled every 33 ms until the preset manager has finished; only then does the success message
    // replace "Loading Preset".
    if (designer.GetPresetManager().IsPresetLoading())
        return;
    // The timer stops before observers are told, so one load is reported once.
    stopTimer();
    mBox.grabKeyboardFocus();
    designer.SetInfo(kInfoSuccess, "Preset Loaded");
    mBox.Guarded([&designer] { designer.NotifyObservers(); });
}

// ---- A box.

DraggableListBox::DraggableListBox(SoundDesigner& designer, FeaturedPresetListModel& model, InfoFeatured* panel)
    : mRows(*this)
    , mDesigner(designer)
    , mModel(model)
    , mPanel(panel)
{
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    // mRows was given this box before mModel was bound, which is fine as it only stores the
    // reference. It is attached here, once the members it reads through exist.
    SetRowBoxModel(*this, mRows);
}

DraggableListBox::~DraggableListBox()
{
    // An update still queued by a drop must not call updateContent() on a box being destroyed.
    cancelPendingUpdate();
    // mRows is a member and dies before the ListBox base, which would otherwise keep a pointer to
    // it.
    setModel(nullptr);
}

int DraggableListBox::GetInsertionLineY()
{
    const int a = getRowHeight();
    const int c = static_cast<int>(mModel.GetEntries().size()) * a;
    int b = std::min(c, mCurrentY);
    // The position is rounded to the nearest row edge: g is the distance up to the next edge, and
    // a distance above half a row goes back to the edge before. With 35-pixel rows, y = 50 gives g
    // = 20, more than 17, so the line goes to 35; y = 60 gives g = 10 and 70.
    const int g = b % a != 0 ? a - b % a : 0;
    b += g;
    if (a / 2 < g)
        b -= a;
    double s = 0.0;
    if (juce::Viewport* viewport = getViewport(); viewport != nullptr && viewport->getViewedComponent() != nullptr)
    {
        const int range = viewport->getViewedComponent()->getHeight() - viewport->getHeight();
        if (range >= 1)
            s = viewport->getViewPositionY() / static_cast<double>(range);
    }
    // s is the scrolled fraction, from 0 to 1, and o the part of a row scrolled out at the top.
    // For 700 pixels of rows in a box of 200 with s = 0.1, 50 pixels are hidden and o is 15.
    const int o = static_cast<int>((c - getHeight()) * s) % a;
    // The line is 5 pixels thick, so half of that centres it on the edge: an edge at 35 gives 32
    // when nothing is scrolled.
    return static_cast<int>(b - o - 2.5);
}

void DraggableListBox::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackground));
    // Child components paint after this, so the line lies under the rows and shows because
    // unselected rows fill no background.
    if (mShowLine)
    {
        g.setColour(juce::Colours::white);
        g.fillRect(0, GetInsertionLineY(), getWidth(), 5);
    }
}

void DraggableListBox::itemDragMove(const SourceDetails& details)
{
    const int y = details.localPosition.getY();
    // The first position after entering is the reference for showing the line; itemDragExit() and
    // itemDropped() set the flag again for the next drag.
    if (mEntered)
    {
        mEntryY = y;
        mEntered = false;
    }
    mCurrentY = y;
    const int half = getRowHeight() / 2;
    // With 35-pixel rows half is 17, so a drag entering at y = 100 shows the line from 118
    // downwards or from 82 upwards.
    mShowLine = y > mEntryY + half || y < mEntryY - half;
    repaint();
}

void DraggableListBox::itemDragExit(const SourceDetails&)
{
    mEntered = true;
    mShowLine = false;
    repaint();
}

void DraggableListBox::itemDropped(const SourceDetails& details)
{
    // The source is held weakly and may be gone, and any drag is accepted as interesting; both a
    // null source and a foreign component end here.
    auto* item = dynamic_cast<DraggableListBoxItem*>(details.sourceComponent.get());
    if (item == nullptr)
        return;
    const int index = getInsertionIndexForPosition(0, mCurrentY);
    DraggableListBox& from = item->GetBox();
    const int row = item->GetRow();
    Guarded([&] {
        // Within one box the entry moves. From another box it is copied, and the source model
        // stays as it was.
        if (&from == this)
            return mModel.MoveEntry(row, index);
        const auto& entries = from.GetModel().GetEntries();
        if (row < 0 || row >= static_cast<int>(entries.size()))
            return;
        const PresetDataId entry = entries[static_cast<std::size_t>(row)];
        // The counts are shown again only if the model reports that it took the entry.
        if (mModel.DropEntry(entry, index))
            UpdatePanel();
    });
    // The rows are refreshed from a later message, since the dragged item may be one of them and
    // is still in use by the drop.
    triggerAsyncUpdate();
    mEntered = true;
    mShowLine = false;
    repaint();
}

void DraggableListBox::LoadRow(int row)
{
    const auto& entries = mModel.GetEntries();
    // getSelectedRow() is -1 without a selection, so Enter or a double-click on nothing loads
    // nothing.
    if (row < 0 || row >= static_cast<int>(entries.size()))
        return;
    PresetBrowserController& controller = mDesigner.GetBrowserController();
    const PresetDataId& entry = entries[static_cast<std::size_t>(row)];
    controller.LoadPresetFile(0, controller.FindPresetPath(entry, true), true);
}

void DraggableListBox::RemoveRowLater(int row)
{
    const auto& entries = mModel.GetEntries();
    if (row < 0 || row >= static_cast<int>(entries.size()))
        return;
    // The preset clicked, wherever a drop meanwhile moved it.
    juce::Component::SafePointer<DraggableListBox> box(this);
    // The entry is copied into the message, and the weak pointer covers a box deleted before it
    // arrives. With A, B, C and the "x" of B clicked, a drop that moves B to the front still has B
    // removed, at index 0 instead of 1.
    juce::MessageManager::callAsync([box, clicked = entries[static_cast<std::size_t>(row)]] {
        if (box == nullptr)
            return;
        box->Guarded([&] {
            const auto& now = box->mModel.GetEntries();
            const auto found = std::find(now.begin(), now.end(), clicked);
            // An entry already gone is ignored; if several compare equal, the first one goes.
            if (found != now.end() && box->mModel.RemoveEntry(static_cast<int>(found - now.begin())))
                box->UpdatePanel();
        });
        box->updateContent();
        box->repaint();
    });
}

// The action has finished when this returns, so callers can capture locals by reference. Only
// exceptions derived from std::exception are caught.
void DraggableListBox::Guarded(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "sound design featured tab: ", e.what());
        mDesigner.SetInfo(kInfoFailure, e.what());
        mDesigner.NotifyObservers();
    }
}

void DraggableListBox::UpdatePanel()
{
    // The Source box has no panel and stops here.
    if (mPanel == nullptr)
        return;
    mPanel->UpdateTypeLabel();
    mPanel->UpdateDesignerLabel();
    // The panel's height follows the number of designers, so the list around it has to share out
    // its space again.
    if (auto* list = findParentComponentOfClass<FeaturedPresetList>())
        list->resized();
}

// ---- A working list.

FeaturedPresetList::FeaturedPresetList(SoundDesigner& designer, const std::string& title)
    : mModel(designer, title)
    , mInfo(mModel.GetCounts())
    , mBox(designer, mModel, &mInfo)
{
    mInfos.setButtonText("Infos");
    mImport.setButtonText("Import");
    mExport.setButtonText("Export");
    for (juce::TextButton* button : {&mInfos, &mImport, &mExport})
    {
        ColourButton(*button, mLookAndFeel, *this);
        addAndMakeVisible(*button);
    }
    // The model already has the title from its constructor, so the change handler is attached only
    // after this first text.
    mTitle.setText(FromUtf8(title), juce::sendNotification);
    mTitle.onTextChange = [this] { mModel.SetTitle(mTitle.getText().toStdString()); };
    addAndMakeVisible(mTitle);
    mBox.setName(FromUtf8(title));
    addAndMakeVisible(mBox);
    // The counts start hidden; "Infos" toggles them.
    addChildComponent(mInfo);
}

FeaturedPresetList::~FeaturedPresetList()
{
    // mLookAndFeel is destroyed before the Import and Export buttons, which are declared ahead of
    // it.
    for (juce::TextButton* button : {&mInfos, &mImport, &mExport})
    {
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
}

void FeaturedPresetList::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackground));
}

void FeaturedPresetList::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = w / 32;
    const int a = std::max(0, w - 2 * c);
    const int d = std::max(0, h - 2 * c);
    // Heights are capped by what is left, so none becomes negative in a tiny window. At 320 by 640
    // the margin is 10, the inner area 300 by 620, and the top and bottom rows are 20 high,
    // leaving 580 for the list.
    const int r = std::min(d, h / 32);
    mImport.setBounds(c, c, a / 4, r);
    mTitle.setBounds(c + a / 4, c, a - a / 4, r);
    const int b = std::min(d - r, h / 32);
    const int y = c + d - b;
    mInfos.setBounds(c, y, a / 2, b);
    mExport.setBounds(c + a / 2, y, a - a / 2, b);
    const int g = d - r - b;
    if (mInfo.isVisible())
    {
        // The panel takes its height from the bottom of the list's space, at most all of it: of
        // those 580 pixels, a panel of 200 leaves the box 380.
        const int p = std::min(g, mInfo.GetContentHeight());
        mInfo.setBounds(c, y - p, a, p);
        mBox.setBounds(c, c + r, a, g - p);
    }
    else
    {
        mInfo.setBounds(0, 0, 0, 0);
        mBox.setBounds(c, c + r, a, g);
    }
}

void FeaturedPresetList::buttonClicked(juce::Button* button)
{
    const juce::File here = juce::File::getCurrentWorkingDirectory();
    // The chooser answers after this call has returned, when the list may be gone; its callbacks
    // check this pointer, and an empty path means nothing was chosen.
    juce::Component::SafePointer<FeaturedPresetList> list(this);
    if (button == &mInfos)
    {
        mInfo.setVisible(!mInfo.isVisible());
        resized();
    }
    else if (button == &mImport)
    {
        AsyncPopups::ChooseFile(*this, kImportTitle, here, "*.xml", false, [list](const juce::File& file) {
            if (list != nullptr && file.getFullPathName().isNotEmpty())
                list->LoadFeaturedList(file.getFullPathName().toStdString());
        });
    }
    else if (button == &mExport)
    {
        AsyncPopups::ChooseFile(*this, kExportTitle, here.getChildFile(mTitle.getText()), "*.xml", true,
                                [list](const juce::File& file) {
                                    if (list != nullptr && file.getFullPathName().isNotEmpty())
                                        list->SaveFeaturedList(file.getFullPathName().toStdString());
                                });
    }
}

void FeaturedPresetList::LoadFeaturedList(const std::string& path)
{
    mBox.Guarded([&] {
        // A file that is no list empties the list and says so; the title stays then.
        if (!mModel.LoadFeaturedList(path))
            return;
        mTitle.clear();
        mTitle.setText(FromUtf8(GetFeaturedListTitle(path)), juce::sendNotification);
        // The editor delivers its change callback by message, so the model is given the title
        // directly and has it as soon as this returns.
        mModel.SetTitle(GetFeaturedListTitle(path));
    });
    // What was emptied or read shows either way.
    mInfo.UpdateTypeLabel();
    mInfo.UpdateDesignerLabel();
    resized();
    mBox.updateContent();
    mBox.repaint();
}

void FeaturedPresetList::SaveFeaturedList(const std::string& path)
{
    mBox.Guarded([&] { mModel.SaveFeaturedList(path); });
}

// ---- The tab.

TabOrganize::TabOrganize(SoundDesigner& designer)
    : mDesigner(designer)
    , mShadow(juce::Colour(0xFF808080u), 3, {0, 0})
    , mSourceModel(designer, "Source")
    , mFeatured(designer, "Featured")
    , mCandidate(designer, "Candidate")
    , mSource(designer, mSourceModel, nullptr)
{
    mShownSelection = mDesigner.GetSelectedPresets();
    mSourceModel.SetEntries(mShownSelection);
    mSource.updateContent();
    mSource.setName("Source");
    addAndMakeVisible(mSource);
    addAndMakeVisible(mFeatured);
    addAndMakeVisible(mCandidate);
    // Registered last, so that a notification finds the lists filled and in place.
    mDesigner.AddObserver(this);
}

TabOrganize::~TabOrganize()
{
    mDesigner.RemoveObserver(this);
}

void TabOrganize::paint(juce::Graphics& g)
{
    // Shadows are painted by the parent and lie under the lists, which leaves only the part
    // outside their bounds visible.
    for (juce::Component* shown : {static_cast<juce::Component*>(&mSource), static_cast<juce::Component*>(&mFeatured),
                                   static_cast<juce::Component*>(&mCandidate)})
        mShadow.drawForRectangle(g, shown->getBounds());
}

void TabOrganize::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = w / 64;
    // Each column is a third with a margin on both sides. A width of 1280 gives m = 20, third =
    // 426 and columns 386 wide, with Source at 20, Candidate at 448 and Featured at 874.
    const int third = std::min(w, w / 3);
    const int width = std::max(0, third - 2 * m);
    const int height = std::max(0, h - 2 * m);
    mSource.setBounds(m, m, width, height);
    mFeatured.setBounds(w - third + m, m, width, height);
    mCandidate.setBounds(w - 2 * third + m, m, width, height);
}

void TabOrganize::OnSoundDesignerChanged(const int& currentTab)
{
    if (currentTab != kFeaturedTab)
        return;
    // The Source list follows the designer's selection when it changed; until then rows moved, dropped or
    // removed there stay as they are.
    std::vector<PresetDataId> selected = mDesigner.GetSelectedPresets();
    if (selected != mShownSelection)
    {
        // The copy has to be taken before the vector is moved into the model. Comparing with this
        // copy, not with the model's entries, is what lets edits in Source survive other
        // notifications.
        mShownSelection = selected;
        mSourceModel.SetEntries(std::move(selected));
        mSource.updateContent();
        mSource.repaint();
    }
    mFeatured.resized();
    mCandidate.resized();
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
