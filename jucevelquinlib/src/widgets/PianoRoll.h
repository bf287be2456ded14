#pragma once
// The piano roll ("pianoroll"): a grid of R rows (pitches or tracks) by S steps whose notes live in data
// parameters: the note grid holds each note's length at its start cell, two value grids hold param 1 (a
// note name or a number) and param 2 (a velocity, drawn as opacity). The engine reports each row's
// playing position through parameters; rows may have lengths of their own (polyrhythm). Mouse gestures add,
// remove, stretch and move notes, drag values and track lengths; the release writes the grids back.
// Host writes: every write is inside a begin / end of its parameter; a press holds one gesture per
// parameter it writes until the release, and is one undo step. A block of the wrong size from a preset, the
// host's state or automation is refused with a logged error and the grid kept.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/StepSequencer.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
struct ParamListSpec;
}

struct PianoRollCell
{
    std::int32_t row = -1;
    std::int32_t column = -1;
    bool operator==(const PianoRollCell& other) const { return row == other.row && column == other.column; }
    bool operator!=(const PianoRollCell& other) const { return !(*this == other); }
};

enum class PianoRollDragMode : std::int32_t
{
    kNone = 0,
    kLeftEdge = 1,
    kRightEdge = 2,
    kMove = 3,
    kTrackLength = 4,
    kValue1 = 5,
    kValue2 = 6,
};

// The name of MIDI note n (0..127): "C-2" up to "G8", note 60 is "C3".
std::string PianoRollNoteName(std::int32_t note);

class PianoRoll : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : std::size_t
    {
        kIsRunning = 0,
        kCurrentStep = 1,
        kInStep = 2,
        kNotes = 3,
        kParam1 = 4,
        kParam2 = 5,
        kTrackLength = 6,
        kPolyrhythm = 7,
        kOnOff = 8,
        kRoleCount = 9,
    };
    enum class Edited : std::int32_t
    {
        kLength,
        kParam1,
        kParam2,
    };

    struct Attributes
    {
        std::int32_t rows = 4;
        std::int32_t steps = 32;
        bool edit = false;
        juce::Colour bgDark{0xFF4C4C4Cu};
        juce::Colour bgLight{0xFF545454u};
        juce::Colour colInactive{0xFF404040u};
        juce::Colour lines{0xFF404040u};
        juce::Colour steps_{0xFF202020u};
        juce::Colour editedNote{0xFFFFFFFFu};
        juce::Colour trackLength{0xFFFFFFFFu};
        juce::Colour playbackLine{0xFFFF4040u};
        bool enableStepEdit = true;
        bool showParamInStep = false;
        bool showSelectedStep = true;
        bool showParam1AsNote = false;
        bool showParam2AsVelocity = false;
        float param1Default = 0.0f;
        float param2Default = 0.0f;
        float param1Sensitivity = 0.004f;
        float param2Sensitivity = 0.004f;
        bool colorKeyRows = false;
    };

    // The factory of "pianoroll". Throws CException (see the constructor; a malformed colour).
    static PianoRoll* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static Attributes ReadAttributes(const XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    // Throws CException for rows or steps below 1, a missing mandatory role, a grid of the wrong size, and
    // with polyrhythm a missing track length or a per-row block of the wrong size.
    PianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              DeclarativeUI::ParamListSpec&& spec, const Attributes& attributes);
    ~PianoRoll() override;

    void UpdateViewFromModel(std::int32_t paramId) override;
    void Draw(juce::Graphics& g) override;
    void Show(const std::string& text) override;
    void OnShowingChanged(bool showing) override;

    void mouseMove(const juce::MouseEvent& event) override;
    // The pointer may arrive on a note without a move (a warp, a window raised under it).
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The pointer's mode and hover cell at (x, y), with shift held or not.
    void UpdateHoverMode(float x, float y, bool shift);
    std::int32_t FindNoteStart(std::int32_t row, std::int32_t column) const;

    // Note edits; cells outside the grid change nothing.
    void AddNote(std::int32_t row, std::int32_t column);
    void RemoveNote(std::int32_t row, std::int32_t column);
    void MoveNoteStart(std::int32_t row, std::int32_t column, std::int32_t newColumn);
    void SetNoteEnd(std::int32_t row, std::int32_t start, std::int32_t end);
    void MoveNote(std::int32_t row, std::int32_t column, std::int32_t row2, std::int32_t column2, bool copy);
    void SetTrackLength(std::int32_t row, std::int32_t length);
    void SetEditedValue(Edited what, float value);
    void SetParam1Track(double value, int row);
    void WriteGridsToParameters();
    void EmitStepInfo();
    // Ends a press without its release: its gestures and undo step closed, the drag forgotten.
    void CancelPress();

    float NoteAt(std::int32_t row, std::int32_t column) const { return Cell(mNotes, row, column); }
    float Param1At(std::int32_t row, std::int32_t column) const { return Cell(mParam1, row, column); }
    float Param2At(std::int32_t row, std::int32_t column) const { return Cell(mParam2, row, column); }
    const std::vector<float>& GetTrackLengths() const { return mTrackLengths; }
    const std::vector<float>& GetCurrentSteps() const { return mCurrentSteps; }
    const std::vector<float>& GetInStepPositions() const { return mInStep; }
    PianoRollDragMode GetDragMode() const { return mMode; }
    PianoRollCell GetHoverCell() const { return mHover; }
    PianoRollCell GetSelectedCell() const { return mSelected; }
    PianoRollCell GetEditedStep() const { return mEditedStep; }
    float GetEditedLength() const { return mEditedLength; }
    bool IsPolyrhythm() const { return mPolyrhythm; }
    bool IsOn() const { return mOn; }
    bool IsRunning() const { return mRunning; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }
    bool IsUndoStepOpen() const { return mUndoStep.IsOpen(); }

private:
    float Cell(const std::vector<float>& grid, std::int32_t row, std::int32_t column) const;
    bool InGrid(std::int32_t row, std::int32_t column) const;
    std::size_t Index(std::int32_t row, std::int32_t column) const;
    std::int32_t RoleId(Role role) const;
    bool Bound(Role role) const { return RoleId(role) != -1; }
    DeclarativeUI::IParameterController* Controller(Role role);
    bool IsDataRole(Role role);
    // Copies role's block into `target` when it holds exactly target's size; else logs and keeps.
    bool CopyBlock(Role role, std::vector<float>& target);
    void SetDefaults(std::int32_t row, std::int32_t column);
    void ClearSelection();
    void CheckSize(Role role, std::size_t bytes);
    // The cell under (x, y); (-1, -1) when either is negative.
    PianoRollCell CellAt(float x, float y) const;
    void WriteGrid(Role role, const std::vector<float>& grid);
    // The text of a note (empty: none); false when the note is not drawn at all.
    bool NoteText(std::int32_t row, std::int32_t column, std::string& text);

    PianoRollCell mSelected;
    std::int32_t mDragColumnOffset = 0;
    std::int32_t mDragEndOffset = 0;
    std::int32_t mDragRowOffset = 0;
    float mSelectedLength = 0.0f;
    float mEditedLength = 0.0f;
    std::int32_t mRows = 0;
    std::int32_t mSteps = 0;
    bool mEdit = false;
    std::vector<float> mNotes;
    std::vector<float> mParam1;
    std::vector<float> mParam2;
    std::vector<float> mTrackLengths;
    std::vector<float> mCurrentSteps;
    std::vector<float> mInStep;
    bool mPolyrhythm = false;
    PianoRollCell mEditedStep;
    PianoRollCell mHover;
    PianoRollCell mPress;
    float mValue1AtDragStart = -1.0f;
    float mValue2AtDragStart = -1.0f;
    PianoRollDragMode mMode = PianoRollDragMode::kNone;
    bool mOn = true;
    bool mRunning = false;
    Attributes mAttributes;
    boost::signals2::signal<void(int)> mCurrentStepChanged;
    boost::signals2::signal<void(int)> mCurrentEditedNoteOn;
    boost::signals2::signal<void(double)> mCurrentEditedLength;
    boost::signals2::signal<void(double)> mCurrentEditedParam1;
    boost::signals2::signal<void(double)> mCurrentEditedParam2;
    boost::signals2::signal<void(const std::string&)> mCurrentEditedStepInfo;
    EditGestures mGestures;
    GestureUndoStep mUndoStep;
};

} // namespace Velquin::JuceVelquinLib
