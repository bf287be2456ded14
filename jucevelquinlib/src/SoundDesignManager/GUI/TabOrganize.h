#pragma once
// The sound design tool's "Featured" tab: the presets of the selected bank ("Source") and two working lists
// ("Candidate" and "Featured") side by side. Rows are dragged from one list into another (copied) or within
// a list (moved); "x" removes a row, a double-click or Enter loads its preset. A working list imports and
// exports the browser's featured-list file through the async chooser, and "Infos" shows its counts per type
// and per designer. What a click or an answer throws is logged and shown with status 0; a removal runs from a
// message of its own, so that the rows it rebuilds never include the one still handling the click.
// Thread: message.
#include "jucevelquinlib/src/SoundDesignManager/FeaturedPresetListModel.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/SDLookAndFeel.h"
#include "jucevelquinlib/src/SoundDesignManager/ObserverSoundDesigner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;
class DraggableListBox;

// A list's counts: one line per type (every type, 0 included), then one per designer, in a white frame.
class InfoFeatured : public juce::Component
{
public:
    explicit InfoFeatured(const FeaturedCounts& counts);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void UpdateTypeLabel();
    void UpdateDesignerLabel();
    // Both labels' heights: what the panel needs.
    int GetContentHeight() const;

    juce::Label& GetTypeLabel() { return mTypeLabel; }
    juce::Label& GetDesignerLabel() { return mDesignerLabel; }

private:
    const FeaturedCounts& mCounts;
    juce::Label mTypeLabel;
    juce::Label mDesignerLabel;
};

// One row: the preset's name and type, and its "x".
class DraggableListBoxItem : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr const char* kDragDescription = "DraggableListBoxItem";

    DraggableListBoxItem(DraggableListBox& box, int row);
    ~DraggableListBoxItem() override;
    void SetRow(int row) { mRow = row; }
    int GetRow() const { return mRow; }
    DraggableListBox& GetBox() { return mBox; }
    juce::TextButton& GetRemoveButton() { return mRemove; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button* button) override;

private:
    DraggableListBox& mBox;
    int mRow;
    juce::MouseCursor mSavedCursor;
    juce::TextButton mRemove;
    ToolLookAndFeel mLookAndFeel;
};

// The rows of a box; its timer waits for the end of a load started by Enter.
class DraggableListBoxModel : public juce::ListBoxModel, public juce::Timer
{
public:
    explicit DraggableListBoxModel(DraggableListBox& box) : mBox(box) {}
    ~DraggableListBoxModel() override { stopTimer(); }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void returnKeyPressed(int lastRowSelected) override;
    void timerCallback() override;

private:
    DraggableListBox& mBox;
};

// A list of presets that takes rows dropped from another box or from itself, with a white line where the
// row would go once the drag has moved more than half a row.
class DraggableListBox : public juce::ListBox, public juce::AsyncUpdater, public juce::DragAndDropTarget
{
public:
    static constexpr int kRowHeight = 35;

    // panel: the counts the box's changes show; may be null.
    DraggableListBox(SoundDesigner& designer, FeaturedPresetListModel& model, InfoFeatured* panel);
    ~DraggableListBox() override;

    void paint(juce::Graphics& g) override;
    void handleAsyncUpdate() override { updateContent(); }
    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    bool shouldDrawDragImageWhenOver() override { return true; }
    void itemDragEnter(const SourceDetails& details) override { itemDragMove(details); }
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // The insertion line's top while it shows, in the box's coordinates.
    int GetInsertionLineY();
    bool IsLineShown() const { return mShowLine; }

    FeaturedPresetListModel& GetModel() { return mModel; }
    SoundDesigner& GetDesigner() { return mDesigner; }
    // Loads the row's preset into the plug-in; throws without the browser's controller.
    void LoadRow(int row);
    // The row's "x", from a message of its own: removes the preset of the row clicked.
    void RemoveRowLater(int row);
    // Runs the action now; what it throws is logged and shown.
    void Guarded(const std::function<void()>& action);
    // Shows the panel's counts again after the model changed them.
    void UpdatePanel();

private:
    DraggableListBoxModel mRows;
    bool mEntered = true;
    bool mShowLine = false;
    int mEntryY = 0;
    int mCurrentY = 0;
    SoundDesigner& mDesigner;
    FeaturedPresetListModel& mModel;
    InfoFeatured* mPanel;
};

// A working list: its title, "Import", the list, its counts, "Infos" and "Export".
class FeaturedPresetList : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr const char* kImportTitle = "Choix du fichier";
    static constexpr const char* kExportTitle = "Select a location";

    FeaturedPresetList(SoundDesigner& designer, const std::string& title);
    ~FeaturedPresetList() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    // The chooser's answers.
    void LoadFeaturedList(const std::string& path);
    void SaveFeaturedList(const std::string& path);

    FeaturedPresetListModel& GetModel() { return mModel; }
    DraggableListBox& GetBox() { return mBox; }
    InfoFeatured& GetInfo() { return mInfo; }
    juce::TextEditor& GetTitleEditor() { return mTitle; }
    juce::TextButton& GetImportButton() { return mImport; }
    juce::TextButton& GetExportButton() { return mExport; }
    juce::TextButton& GetInfosButton() { return mInfos; }

private:
    FeaturedPresetListModel mModel;
    InfoFeatured mInfo;
    juce::TextButton mImport;
    juce::TextButton mExport;
    juce::TextEditor mTitle;
    DraggableListBox mBox;
    ToolLookAndFeel mLookAndFeel;
    juce::TextButton mInfos;
};

class TabOrganize : public juce::Component, public ObserverSoundDesigner, public juce::DragAndDropContainer
{
public:
    explicit TabOrganize(SoundDesigner& designer);
    ~TabOrganize() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void OnPackLoaded() override {}
    void OnSoundDesignerChanged(const int& currentTab) override;

    DraggableListBox& GetSourceBox() { return mSource; }
    FeaturedPresetList& GetFeatured() { return mFeatured; }
    FeaturedPresetList& GetCandidate() { return mCandidate; }

private:
    SoundDesigner& mDesigner;
    juce::DropShadow mShadow;
    FeaturedPresetListModel mSourceModel;
    FeaturedPresetList mFeatured;
    FeaturedPresetList mCandidate;
    DraggableListBox mSource;
    std::vector<PresetDataId> mShownSelection; // the selection the Source list was last filled from
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
