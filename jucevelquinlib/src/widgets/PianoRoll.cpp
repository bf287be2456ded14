/*
 * Shows a grid of notes, rows by steps, and lets the mouse edit it. The grids are local copies of
 * parameters: UpdateViewFromModel copies a changed parameter in and repaints, and
 * WriteGridsToParameters sends the copies back. Hovering picks the drag mode, and the press opens
 * the gestures and the undo step. Edge and move drags only shift offsets that Draw outlines, and
 * the release applies them to the grid and writes it. A note is one cell holding its length in
 * steps; it covers the cells that follow.
 */
#include "jucevelquinlib/src/widgets/PianoRoll.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

const std::vector<std::string>& RoleNames()
{
    // Indexed by Role, so the order must follow that enum: CheckSize and CopyBlock take their
    // message texts from here, and Create appends the list to the parameter spec.
    static const std::vector<std::string> names = {
        "IsRunning",   "PositionPointerCurrentStep", "PositionPointerInStep", "SequencerState", "SequencerParam1State",
        "SequencerParam2State", "TrackLength", "SequencerPolyrhythm", "OnOff"};
    return names;
}

// Bound on each cell that CopyBlock takes in. Converting a float beyond the integer range is
// undefined in C++, and note lengths, steps and pixels are all made by such casts.
constexpr float kCellLimit = 1048576.0f;

std::string SizeText(std::size_t size)
{
    return DecimalText(static_cast<std::int64_t>(size));
}

} // namespace

std::string PianoRollNoteName(std::int32_t note)
{
    static constexpr std::array<const char*, 12> kNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                           "F#", "G",  "G#", "A",  "A#", "B"};
    // Notes outside 0 to 127 take the nearest end. Octaves start at -2: 60 gives index 0 and 60 /
    // 12 - 2 = 3, so "C3"; 127 gives index 7 and octave 8, so "G8".
    const std::int32_t n = std::clamp(note, 0, 127);
    return std::string(kNames[static_cast<std::size_t>(n % 12)]) + DecimalText(n / 12 - 2);
}

// ---- Creation ----

PianoRoll::Attributes PianoRoll::ReadAttributes(const XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = StyleNodeOf(node, context);
    const auto find = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    // The fields start at their defaults. The real, flag and colour readers touch a field only
    // when find returns an attribute; the integer reader passes the default along as the fallback.
    Attributes a;
    const auto integer = [&](const char* name, std::int32_t& field) { field = AtoiAttribute(find(name), field); };
    const auto real = [&](const char* name, float& field) {
        if (const XmlAttribute* attribute = find(name))
          field =
              static_cast<float>(ParseLeadingDouble(AttributeText(attribute)));
    };
    const auto flag = [&](const char* name, bool& field) {
        if (const XmlAttribute* attribute = find(name))
            field = GetBoolAttribute(attribute, name);
    };
    const auto colour = [&](const char* name, juce::Colour& field) {
        if (const XmlAttribute* attribute = find(name))
          field = AColour::ParseColourString(AttributeText(attribute));
    };
    integer("rows-count", a.rows);
    integer("steps-count", a.steps);
    flag("edit", a.edit);
    colour("bg-dark", a.bgDark);
    colour("bg-light", a.bgLight);
    colour("col-inactive-color", a.colInactive);
    colour("lines-color", a.lines);
    colour("steps-color", a.steps_);
    colour("edited-note-color", a.editedNote);
    colour("track-length-color", a.trackLength);
    colour("playback-line-color", a.playbackLine);
    flag("enable-step-edit", a.enableStepEdit);
    flag("show-param-in-step", a.showParamInStep);
    flag("show-selected-step", a.showSelectedStep);
    flag("show-param1-as-note", a.showParam1AsNote);
    flag("show-param2-as-velocity", a.showParam2AsVelocity);
    real("param1-default-val", a.param1Default);
    real("param2-default-val", a.param2Default);
    real("param1-sensitivity", a.param1Sensitivity);
    real("param2-sensitivity", a.param2Sensitivity);
    flag("color-key-rows", a.colorKeyRows);
    return a;
}

PianoRoll* PianoRoll::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const Attributes attributes = ReadAttributes(node, context);
    // The role names are added to the spec so that the constructor can look each parameter up by
    // its role. Sizes and mandatory roles are checked there, and a refusal leaves as an exception.
    ParamListSpec spec =
        ParamListSpec::CopyAppendingNames(ParamListSpec(ParametersAttributes(node, name, context)), RoleNames());
    return new PianoRoll(name, context.mBuilder, std::move(spec), attributes);
}

PianoRoll::PianoRoll(const std::string& name, IParameterControllerGenerator* generator, ParamListSpec&& spec,
                     const Attributes& attributes)
    : SmartComponent(name), IViewControlledWithParamList(generator, this, std::move(spec)),
      mRows(attributes.rows), mSteps(attributes.steps), mEdit(attributes.edit), mAttributes(attributes),
      mGestures(*this, *this)
{
    // Every size and index below divides by, or counts in, rows and steps.
    if (mRows < 1 || mSteps < 1)
        VTHROW("Piano Roll : rows-count and steps-count must be at least 1 (" + DecimalText(mRows) + " x " +
               DecimalText(mSteps) + ")");
    // The other roles are optional: without the two value parameters their grids stay at 0, and
    // without a track length each row runs over all steps.
    for (const Role role : {kIsRunning, kCurrentStep, kInStep, kNotes})
        if (!Bound(role))
            VTHROW("Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
                   "PositionPointerInStep, SequencerState");
    // For example, 12 rows of 16 steps make 192 cells, so each bound grid must be a block of 768
    // bytes.
    const std::size_t cells = static_cast<std::size_t>(mRows) * static_cast<std::size_t>(mSteps);
    for (const Role role : {kNotes, kParam1, kParam2})
        if (Bound(role))
            CheckSize(role, cells * sizeof(float));
    // With polyrhythm each row has its own length and position, so these three blocks hold one
    // float per row, 48 bytes for 12 rows. Without it a single plain value may serve all rows.
    if (Bound(kPolyrhythm))
    {
        if (!Bound(kTrackLength))
            VTHROW("Piano Roll Polyrhythm : Parameter TrackLength mandatory");
        for (const Role role : {kTrackLength, kCurrentStep, kInStep})
            CheckSize(role, static_cast<std::size_t>(mRows) * sizeof(float));
    }
    mNotes.assign(cells, 0.0f);
    mParam1.assign(cells, 0.0f);
    mParam2.assign(cells, 0.0f);
    const auto rows = static_cast<std::size_t>(mRows);
    mTrackLengths.assign(rows, static_cast<float>(mSteps));
    // No step is -1, so the first position read below differs from it, even step 0, and is
    // signalled as a change.
    mCurrentSteps.assign(rows, -1.0f);
    mInStep.assign(rows, 0.0f);
    RegisterSignal<void(int)>("CurrentStepChanged", &mCurrentStepChanged);
    RegisterSignal<void(int)>("CurrentEditedNoteOn", &mCurrentEditedNoteOn);
    RegisterSignal<void(double)>("CurrentEditedLength", &mCurrentEditedLength);
    RegisterSignal<void(double)>("CurrentEditedParam1", &mCurrentEditedParam1);
    RegisterSignal<void(double)>("CurrentEditedParam2", &mCurrentEditedParam2);
    RegisterSignal<void(const std::string&)>("CurrentEditedStepInfo", &mCurrentEditedStepInfo);
    // The lambdas keep the pointer to the text, not a copy, so it must be a literal or otherwise
    // outlive the roll. The int that comes with the value is ignored: SetEditedValue finds its
    // cell itself.
    const auto slot = [this](const char* what, Edited edited) {
        RegisterSlot<void(int, float)>(what, [this, what, edited](int, float value) {
            GuardedCall(*this, what, [&] { SetEditedValue(edited, value); });
        });
    };
    slot("CurrentEditedLengthChanged", Edited::kLength);
    slot("CurrentEditedParam1Changed", Edited::kParam1);
    slot("CurrentEditedParam2Changed", Edited::kParam2);
    RegisterSlot<void(double, int)>("Param1TrackChanged", [this](double value, int row) {
        GuardedCall(*this, "Param1TrackChanged", [&] { SetParam1Track(value, row); });
    });
    // What the preset or the host's state holds shows as soon as the editor opens; only a change of the
    // polyrhythm writes the grids back.
    for (std::size_t k = 0; k < kRoleCount; ++k)
        if (k != kPolyrhythm && Bound(static_cast<Role>(k)))
            UpdateViewFromModel(RoleId(static_cast<Role>(k)));
    // Only the flag is taken here, because the polyrhythm case of UpdateViewFromModel may also
    // level the track lengths.
    if (IParameterController* polyrhythm = Controller(kPolyrhythm))
        mPolyrhythm = polyrhythm->GetValue() >= 0.5f;
}

PianoRoll::~PianoRoll()
{
    // A roll destroyed between press and release must still let go of its gestures and its undo
    // step.
    CancelPress();
}

void PianoRoll::CheckSize(Role role, std::size_t bytes)
{
    // A missing controller is refused like a wrong size, so a role that passes here is also known
    // to be bound.
    IParameterController* controller = Controller(role);
    if (controller == nullptr || controller->GetData().size != bytes)
        VTHROW("Piano Roll : Parameter " + RoleNames()[role] + " expected size is " + SizeText(bytes));
}

// ---- Grid access ----

std::int32_t PianoRoll::RoleId(Role role) const
{
    const std::vector<std::int32_t>& ids = GetRoleIds();
    // A list shorter than the roles gives -1 for the rest, so callers need no bounds check of
    // their own.
    return role < ids.size() ? ids[role] : -1;
}

IParameterController* PianoRoll::Controller(Role role)
{
    return FindBoundController(*this, RoleId(role));
}

bool PianoRoll::IsDataRole(Role role)
{
    IParameterController* controller = Controller(role);
    return controller != nullptr && controller->IsDataParameter();
}

bool PianoRoll::InGrid(std::int32_t row, std::int32_t column) const
{
    return row >= 0 && column >= 0 && row < mRows && column < mSteps;
}

std::size_t PianoRoll::Index(std::int32_t row, std::int32_t column) const
{
    // Cells lie row after row: with 16 steps, row 2, column 3 is 3 + 2 * 16 = 35. There is no
    // range check here; a position that may lie outside goes through InGrid first.
    return static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * static_cast<std::size_t>(mSteps);
}

float PianoRoll::Cell(const std::vector<float>& grid, std::int32_t row, std::int32_t column) const
{
    // Outside the grid the answer is 0, the same as for a cell where no note starts.
    return InGrid(row, column) ? grid[Index(row, column)] : 0.0f;
}

// True only when the grid took new data. An unbound role, a block of the wrong size and unchanged
// bytes all give false and leave the grid as it was; the position cases of UpdateViewFromModel use
// this to skip their signal and the repaint.
bool PianoRoll::CopyBlock(Role role, std::vector<float>& target)
{
    IParameterController* controller = Controller(role);
    if (controller == nullptr)
        return false;
    const ParamDataBlock block = controller->GetData();
    const std::size_t expected = target.size() * sizeof(float);
    // This must come before the compare and the copy, which both read the expected number of bytes
    // from the block.
    if (block.size != expected || block.data == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Piano Roll : Parameter ", RoleNames()[role], " block of ",
             SizeText(block.size), " bytes refused, expected size is ", SizeText(expected), ": grid kept");
        return false;
    }
    if (std::memcmp(target.data(), block.data, expected) == 0)
        return false;
    std::memcpy(target.data(), block.data, expected);
    // Cells become lengths, steps and pixels: keep them finite and within integer reach.
    for (float& value : target)
        value = std::isfinite(value) ? std::clamp(value, -kCellLimit, kCellLimit) : 0.0f;
    return true;
}

std::int32_t PianoRoll::FindNoteStart(std::int32_t row, std::int32_t column) const
{
    if (!InGrid(row, column))
        return -1;
    // Walks left to the nearest cell whose length reaches the asked column. A note of 4 at column
    // 2 covers 2 to 5: from column 5 the test is 4 > 3, so 2 is returned; from column 6 it is 4 >
    // 4, so the walk goes on and may end at -1. A shorter note on the way that does not reach the
    // column is passed over.
    for (std::int32_t n = column; n >= 0; --n)
    {
        const auto length = static_cast<std::int64_t>(mNotes[Index(row, n)]);
        if (length != 0 && length > column - n)
            return n;
    }
    return -1;
}

// ---- Parameters ----

void PianoRoll::UpdateViewFromModel(std::int32_t paramId)
{
    // The search goes on after a match because one id may stand in several roles. The returns
    // inside the switch leave before the repaint, when a position or a length did not change.
    for (std::size_t k = 0; k < kRoleCount; ++k)
    {
        const auto role = static_cast<Role>(k);
        if (RoleId(role) != paramId)
            continue;
        IParameterController* controller = Controller(role);
        if (controller == nullptr)
            continue;
        const float value = controller->GetValue();
        switch (role)
        {
        case kOnOff:
            mOn = value >= 0.5f;
            break;
        case kIsRunning:
            mRunning = value >= 0.5f;
            break;
        case kCurrentStep:
            if (IsDataRole(role))
            {
                if (!CopyBlock(role, mCurrentSteps))
                    return;
                // The signal carries one step only, so row 0 speaks for all rows.
                mCurrentStepChanged(static_cast<int>(mCurrentSteps[0]));
            }
            else
            {
                // A plain value spans the steps from first to last: with 16 steps, 0.4 gives 0.4 *
                // 15 = 6. All rows then share that position.
                const float g = value * static_cast<float>(mSteps - 1);
                if (std::all_of(mCurrentSteps.begin(), mCurrentSteps.end(), [g](float s) { return s == g; }))
                    return;
                std::fill(mCurrentSteps.begin(), mCurrentSteps.end(), g);
                mCurrentStepChanged(static_cast<int>(g));
            }
            break;
        case kInStep:
            if (IsDataRole(role))
            {
                if (!CopyBlock(role, mInStep))
                    return;
            }
            else
            {
                if (std::all_of(mInStep.begin(), mInStep.end(), [value](float s) { return s == value; }))
                    return;
                std::fill(mInStep.begin(), mInStep.end(), value);
            }
            break;
        case kNotes:
            CopyBlock(role, mNotes);
            // The selection, its lengths and the drag offsets describe a note of the former grid,
            // so they are dropped, even when the block turns out to be unchanged.
            ClearSelection();
            break;
        case kParam1:
            CopyBlock(role, mParam1);
            break;
        case kParam2:
            CopyBlock(role, mParam2);
            break;
        case kTrackLength:
            if (IsDataRole(role))
                CopyBlock(role, mTrackLengths);
            else
            {
                // The index counts from 0 and lengths from 1, so index 15 means 16 steps.
                const auto length = static_cast<float>(controller->GetDiscreteIndex() + 1);
                if (std::all_of(mTrackLengths.begin(), mTrackLengths.end(), [length](float l) { return l == length; }))
                    return;
                std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
            }
            break;
        case kPolyrhythm:
            mPolyrhythm = value >= 0.5f;
            // Leaving polyrhythm levels the rows to the longest track: lengths 4, 16 and 7 all
            // become 16. Entering it keeps the lengths. Both ways write the grids back.
            if (!mPolyrhythm)
            {
                const float longest = *std::max_element(mTrackLengths.begin(), mTrackLengths.end());
                std::fill(mTrackLengths.begin(), mTrackLengths.end(), longest);
            }
            WriteGridsToParameters();
            break;
        default:
            break;
        }
    }
    repaint();
}

void PianoRoll::WriteGrid(Role role, const std::vector<float>& grid)
{
    // Unbound optional roles are skipped, so callers can hand over any grid without a test of
    // their own.
    if (Bound(role))
        mGestures.WriteData(RoleId(role), grid.data(), grid.size() * sizeof(float));
}

void PianoRoll::WriteGridsToParameters()
{
    WriteGrid(kNotes, mNotes);
    WriteGrid(kParam1, mParam1);
    WriteGrid(kParam2, mParam2);
    if (!Bound(kTrackLength))
        return;
    if (IsDataRole(kTrackLength))
        WriteGrid(kTrackLength, mTrackLengths);
    else
    {
        // Reverse of the index + 1 used when reading: with 16 steps, length 9 gives 8 / 15. A
        // single step would divide by zero, so it gives 0, and the clamp below lifts length 0 to
        // the first index. Row 0 stands for all rows here, as they share one length.
        const float value = mSteps == 1 ? 0.0f : (mTrackLengths[0] - 1.0f) / static_cast<float>(mSteps - 1);
        mGestures.WriteValue(RoleId(kTrackLength), std::clamp(value, 0.0f, 1.0f));
    }
}

// ---- Signals and slots ----

void PianoRoll::EmitStepInfo()
{
    // Reports the cell where the drag would drop the note: the selection plus the drag offsets,
    // held inside the grid. Rows and columns are sent counted from 0, as in "[2,5]".
    const std::int32_t row = std::clamp(mSelected.row + mDragRowOffset, 0, mRows - 1);
    const std::int32_t column = std::clamp(mSelected.column + mDragColumnOffset, 0, mSteps - 1);
    mCurrentEditedStepInfo("[" + DecimalText(row) + "," + DecimalText(column) + "]");
    const float length = NoteAt(row, column);
    // With no note at that cell only the "off" goes out; the length and value signals are not
    // sent.
    if (length <= 0.0f)
    {
        mCurrentEditedNoteOn(0);
        return;
    }
    mCurrentEditedNoteOn(1);
    // The length travels as a fraction of all steps: 4 of 16 steps is 0.25. SetEditedValue turns
    // it back the same way.
    mCurrentEditedLength(static_cast<double>(length) / static_cast<double>(mSteps));
    if (Bound(kParam1))
        mCurrentEditedParam1(static_cast<double>(Param1At(row, column)));
    if (Bound(kParam2))
        mCurrentEditedParam2(static_cast<double>(Param2At(row, column)));
}

void PianoRoll::Show(const std::string& text)
{
    SmartComponent::Show(text);
    // Sent again with each Show, so listeners get the selected cell without waiting for the mouse.
    EmitStepInfo();
}

void PianoRoll::SetEditedValue(Edited what, float value)
{
    // The clicked note comes first; as long as there is none, the cell under the pointer is
    // edited.
    const PianoRollCell cell = mEditedStep.row >= 0 || mEditedStep.column >= 0 ? mEditedStep : mHover;
    if (!InGrid(cell.row, cell.column))
        return;
    const std::size_t at = Index(cell.row, cell.column);
    if (what == Edited::kLength)
    {
        // 0.25 of 16 steps is a length of 4. The selected and edited lengths follow the grid, so
        // the outline drawn around the note keeps its size.
        mSelectedLength = mEditedLength = static_cast<float>(mSteps) * value;
        mNotes[at] = mEditedLength;
        WriteGrid(kNotes, mNotes);
    }
    else
    {
        const Role role = what == Edited::kParam1 ? kParam1 : kParam2;
        if (!Bound(role))
            return;
        std::vector<float>& grid = role == kParam1 ? mParam1 : mParam2;
        grid[at] = value;
        WriteGrid(role, grid);
    }
    repaint();
}

void PianoRoll::SetParam1Track(double value, int row)
{
    if (!Bound(kParam1) || row < 0 || row >= mRows)
        return;
    // The whole row takes the value, cells without a note included, and goes out as a single
    // write.
    for (std::int32_t column = 0; column < mSteps; ++column)
        mParam1[Index(row, column)] = static_cast<float>(value);
    WriteGrid(kParam1, mParam1);
    repaint();
}

// ---- Note edits ----

void PianoRoll::SetDefaults(std::int32_t row, std::int32_t column)
{
    // This and the note edits below change only the local grids. The parameters get the result
    // when mouseUp calls WriteGridsToParameters, so any new caller has to write them too.
    if (!InGrid(row, column))
        return;
    if (Bound(kParam1))
        mParam1[Index(row, column)] = mAttributes.param1Default;
    if (Bound(kParam2))
        mParam2[Index(row, column)] = mAttributes.param2Default;
}

void PianoRoll::AddNote(std::int32_t row, std::int32_t column)
{
    // A cell already covered by a note is refused, not only one where a note starts, so a click
    // inside a long note does not split it.
    if (!InGrid(row, column) || FindNoteStart(row, column) != -1)
        return;
    mNotes[Index(row, column)] = 1.0f;
    SetDefaults(row, column);
    mSelectedLength = mEditedLength = 1.0f;
}

void PianoRoll::RemoveNote(std::int32_t row, std::int32_t column)
{
    // Any cell of the note will do, as the start is looked up. Without step editing the note
    // itself stays and only its two values go back to their defaults.
    const std::int32_t start = FindNoteStart(row, column);
    if (start == -1)
        return;
    if (mAttributes.enableStepEdit)
        mNotes[Index(row, start)] = 0.0f;
    SetDefaults(row, start);
}

// Moves the start while the end stays put. A note of 4 at column 2 covers 2 to 5: moved to 4 it
// becomes 2 long, and columns 2 and 3 are emptied; moved to 0 it becomes 6 long, and columns 1 and
// 2 are emptied.
void PianoRoll::MoveNoteStart(std::int32_t row, std::int32_t column, std::int32_t newColumn)
{
    if (column == newColumn || !InGrid(row, column) || !InGrid(row, newColumn))
        return;
    const auto length = static_cast<std::int32_t>(mNotes[Index(row, column)]);
    if (length <= 0)
        return;
    // Must run before the loops below, which reset the old start cell to the defaults.
    const auto copyValues = [&] {
        mParam1[Index(row, newColumn)] = mParam1[Index(row, column)];
        mParam2[Index(row, newColumn)] = mParam2[Index(row, column)];
    };
    if (newColumn > column)
    {
        const std::int32_t k = newColumn - column;
        // The new start would lie past the last cell of the note, leaving it without length, so
        // nothing is moved.
        if (length - k <= 0)
            return;
        mNotes[Index(row, newColumn)] = static_cast<float>(length - k);
        copyValues();
        for (std::int32_t c = column; c < newColumn; ++c)
        {
            mNotes[Index(row, c)] = 0.0f;
            SetDefaults(row, c);
        }
    }
    else
    {
        const std::int32_t k = column - newColumn;
        mNotes[Index(row, newColumn)] = static_cast<float>(length + k);
        copyValues();
        // Notes that began between the new and the old start are swallowed by the longer note.
        for (std::int32_t c = newColumn + 1; c <= column; ++c)
        {
            mNotes[Index(row, c)] = 0.0f;
            SetDefaults(row, c);
        }
    }
    // Compared before the hover changes, so that an edited step that was the hovered one follows
    // the note to its new start.
    const bool editedWasHover = mEditedStep == mHover;
    mHover = {row, newColumn};
    if (editedWasHover)
        mEditedStep = mHover;
}

// Sets the last cell of a note, both included: start 2 and end 5 give a length of 4. Notes
// beginning after the start and up to the new end are swallowed and their values reset. An end
// before the start or past the last step changes nothing.
void PianoRoll::SetNoteEnd(std::int32_t row, std::int32_t start, std::int32_t end)
{
    if (!InGrid(row, start) || start > end || end >= mSteps || FindNoteStart(row, start) == -1)
        return;
    for (std::int32_t c = start + 1; c <= end; ++c)
    {
        mNotes[Index(row, c)] = 0.0f;
        SetDefaults(row, c);
    }
    mNotes[Index(row, start)] = static_cast<float>(end - start + 1);
}

// The column must be the start of the note: its length is read from that very cell, and 0 there
// ends the call.
void PianoRoll::MoveNote(std::int32_t row, std::int32_t column, std::int32_t row2, std::int32_t column2, bool copy)
{
    if (!InGrid(row, column) || !InGrid(row2, column2) || (row == row2 && column == column2))
        return;
    const std::int32_t start = FindNoteStart(row, column);
    if (start == -1)
        return;
    const auto length = static_cast<std::int32_t>(mNotes[Index(row, column)]);
    // A note that would run past the last step is not moved at all: with 16 steps a note of 4 may
    // start at 12 at the latest.
    if (length <= 0 || column2 + length - 1 >= mSteps)
        return;
    // A note covering the landing cell is removed, unless it is the moved note itself, shifted by
    // less than its length. Emptying that one here would lose the length before the next line
    // copies it.
    const std::int32_t target = FindNoteStart(row2, column2);
    if (target != -1 && !(row2 == row && target == start))
        mNotes[Index(row2, target)] = 0.0f;
    mNotes[Index(row2, column2)] = mNotes[Index(row, column)];
    if (!copy)
        mNotes[Index(row, column)] = 0.0f;
    // Taken out before the loop, since the new cells may overlap the old ones in the same row.
    const float value1 = mParam1[Index(row, column)];
    const float value2 = mParam2[Index(row, column)];
    // Each covered cell gets the values of the start cell, and notes that began under the new
    // place are swallowed.
    for (std::int32_t c = column2; c <= column2 + length - 1; ++c)
    {
        if (Bound(kParam1))
            mParam1[Index(row2, c)] = value1;
        if (Bound(kParam2))
            mParam2[Index(row2, c)] = value2;
        if (c > column2)
            mNotes[Index(row2, c)] = 0.0f;
    }
    const bool editedWasHover = mEditedStep == mHover;
    mHover = {row2, column2};
    if (editedWasHover)
        mEditedStep = mHover;
}

void PianoRoll::SetTrackLength(std::int32_t row, std::int32_t length)
{
    // Length 0 is allowed and leaves the whole row inactive. With polyrhythm only this row
    // changes, otherwise all rows take the length.
    if (row < 0 || row >= mRows || length < 0 || length > mSteps)
        return;
    if (mPolyrhythm)
        mTrackLengths[static_cast<std::size_t>(row)] = static_cast<float>(length);
    else
        std::fill(mTrackLengths.begin(), mTrackLengths.end(), static_cast<float>(length));
    VLOG(LogChannel::kGui, CLog::kDebug,
         "[PianoRoll Row " + DecimalText(row) + "]: Moving Track Length to " + DecimalText(length));
}

// ---- Mouse ----

PianoRollCell PianoRoll::CellAt(float x, float y) const
{
    // Tested before the casts, which cut towards zero and would turn a point just left of the grid
    // into column 0. There is no upper limit: a point past the right or lower edge gives a cell
    // outside the grid, which InGrid must catch.
    if (x < 0.0f || y < 0.0f || getWidth() <= 0 || getHeight() <= 0)
        return {};
    // With 16 steps on 320 pixels, x = 50 gives 50 / 320 * 16 = 2.5, so column 2.
    return {static_cast<std::int32_t>(y / static_cast<float>(getHeight()) * static_cast<float>(mRows)),
            static_cast<std::int32_t>(x / static_cast<float>(getWidth()) * static_cast<float>(mSteps))};
}

void PianoRoll::ClearSelection()
{
    mSelected = {};
    mDragColumnOffset = mDragEndOffset = mDragRowOffset = 0;
    mSelectedLength = mEditedLength = 0.0f;
}

void PianoRoll::UpdateHoverMode(float x, float y, bool shift)
{
    const PianoRollCell cell = CellAt(x, y);
    const std::int32_t start = FindNoteStart(cell.row, cell.column);
    const PianoRollCell previous = mHover;
    // The hover snaps to the start of the note under the pointer, so moving within one note is no
    // change of cell and sends no new step info.
    mHover = {cell.row, start != -1 ? start : cell.column};
    const float w = static_cast<float>(getWidth()) / static_cast<float>(mSteps);
    const float h = static_cast<float>(getHeight()) / static_cast<float>(mRows);
    const bool value1 = Bound(kParam1);
    const bool value2 = Bound(kParam2);
    PianoRollDragMode mode = mMode;
    // A row outside the grid gives -1, which keeps the track length test below from matching.
    const float length = cell.row >= 0 && cell.row < mRows ? mTrackLengths[static_cast<std::size_t>(cell.row)] : -1.0f;
    // The handle reaches a third of a step to each side of the row's end: with steps of 30 pixels
    // and a length of 8, from 230 to 250. It is tested first, so it wins over a note lying under
    // it.
    if (Bound(kTrackLength) && length >= 0.0f && length * w - w / 3.0f < x && x < (length + 1.0f / 3.0f) * w)
        mode = PianoRollDragMode::kTrackLength;
    else if (start != -1)
    {
        const std::int32_t end = start + static_cast<std::int32_t>(NoteAt(cell.row, start)) - 1;
        const auto s = static_cast<float>(start);
        const auto e = static_cast<float>(end);
        const float top = static_cast<float>(cell.row) * h;
        if (mAttributes.enableStepEdit)
        {
            // The outer thirds of the first and last step resize the note. With steps of 30
            // pixels, a note of 4 at column 2 has its left zone from 60 to 70 and its right zone
            // from 170 to 180. On a note of one step both zones share that step. Between them the
            // top quarter changes a value and the rest moves the note.
            if (cell.column == start && s * w < x && x < s * w + w / 3.0f)
                mode = PianoRollDragMode::kLeftEdge;
            else if (cell.column == end && (e + 1.0f) * w - w / 3.0f < x && x < (e + 1.0f) * w)
                mode = PianoRollDragMode::kRightEdge;
            else if (top <= y && y < top + h / 4.0f && (value1 || value2))
            {
                // Only param 2 bound and no shift: the previous mode stays.
                if (value2 && shift)
                    mode = PianoRollDragMode::kValue2;
                else if (value1)
                    mode = PianoRollDragMode::kValue1;
            }
            else
                mode = PianoRollDragMode::kMove;
        }
        else if (value2 && shift)
            mode = PianoRollDragMode::kValue2;
        else if (value1)
            mode = PianoRollDragMode::kValue1;
        else
            mode = PianoRollDragMode::kNone;
    }
    else
        mode = PianoRollDragMode::kNone;
    // The mode outlives this call: mouseDrag and mouseUp act on what the last hover chose, as JUCE
    // sends no mouseMove while a button is held.
    mMode = mode;
    switch (mMode)
    {
    case PianoRollDragMode::kLeftEdge:
        setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
        break;
    case PianoRollDragMode::kRightEdge:
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
        break;
    case PianoRollDragMode::kMove:
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
        break;
    case PianoRollDragMode::kTrackLength:
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
        break;
    case PianoRollDragMode::kValue1:
    case PianoRollDragMode::kValue2:
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::NormalCursor);
        break;
    }
    if (mMode != PianoRollDragMode::kNone && mHover != previous)
        EmitStepInfo();
}

void PianoRoll::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    GuardedCall(*this, "mouse move", [&] { UpdateHoverMode(event.position.x, event.position.y, event.mods.isShiftDown()); });
}

void PianoRoll::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    GuardedCall(*this, "mouse enter", [&] { UpdateHoverMode(event.position.x, event.position.y, event.mods.isShiftDown()); });
}

void PianoRoll::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    GuardedCall(*this, "mouse down", [&] {
        // A press whose release never came ends first.
        CancelPress();
        // From here until CancelPress the writes belong to one gesture and one undo step.
        mGestures.Hold();
        mUndoStep.Open(GetGenerator());
        ClearSelection();
        const PianoRollCell cell = CellAt(event.position.x, event.position.y);
        // The pressed cell is kept apart from the note's start. A note grabbed in its middle then
        // moves by the distance dragged instead of jumping to the pointer.
        mPress = cell;
        const std::int32_t start = FindNoteStart(cell.row, cell.column);
        mSelected = {cell.row, start != -1 ? start : cell.column};
        mSelectedLength = mEditedLength = NoteAt(mSelected.row, mSelected.column);
    });
}

void PianoRoll::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    GuardedCall(*this, "mouse drag", [&] {
        const float x = event.position.x;
        const float y = event.position.y;
        const PianoRollCell cell = CellAt(x, y);
        const bool outside = cell.row < 0 || cell.column < 0;
        const bool valueDrag = mMode == PianoRollDragMode::kValue1 || mMode == PianoRollDragMode::kValue2;
        // A value drag depends on the vertical distance alone, so it may go on above or to the
        // left of the component; the other modes need a cell.
        if (outside && !valueDrag)
            return;
        bool changed = false;
        if (event.mods.isLeftButtonDown())
        {
            // An edited step left from an earlier click is dropped once another cell is being
            // dragged.
            if (mEditedStep != mHover)
                mEditedStep = {};
            const auto length = static_cast<std::int32_t>(mSelectedLength);
            switch (mMode)
            {
            case PianoRollDragMode::kLeftEdge:
            {
                // A note of 4 at column 2 dragged to column 4 gets offset 2 and length 2. Dragged
                // to column 9 it stops at offset 3 and length 1, its own last cell. Only the
                // outline follows; the grid changes on release.
                const std::int32_t d = cell.column - mSelected.column;
                mDragColumnOffset = length - d < 1 ? length - 1 : d;
                mEditedLength = std::max(static_cast<float>(length - d), 1.0f);
                changed = true;
                break;
            }
            case PianoRollDragMode::kRightEdge:
            {
                // How far the end moves: a note of 4 at column 2 dragged to column 8 gives 8 - 4 -
                // 2 + 1 = 3, so a length of 7 ending at column 8.
                const std::int32_t d =
                    std::min(cell.column - length - mSelected.column + 1, mSteps - mSelected.column - 1);
                mDragEndOffset = d;
                mEditedLength = std::max(static_cast<float>(d + length), 1.0f);
                changed = true;
                break;
            }
            case PianoRollDragMode::kMove:
                mDragRowOffset = cell.row - mPress.row;
                // Keeps the whole note inside the row: a note of 4 at column 2 of 16 can shift
                // from -2 to 10.
                mDragColumnOffset = std::min(mSteps - (mSelected.column + length),
                                             std::max(cell.column - mPress.column, -mSelected.column));
                changed = true;
                break;
            case PianoRollDragMode::kTrackLength:
            {
                const float w = static_cast<float>(getWidth()) / static_cast<float>(mSteps);
                // Half a step is added so that the cast rounds to the nearest step border: on 320
                // pixels with 16 steps, x = 150 gives 160 / 320 * 16 = 8. Unlike the note drags,
                // this changes the lengths at once.
                SetTrackLength(mSelected.row,
                               static_cast<std::int32_t>((w / 2.0f + x) / static_cast<float>(getWidth()) *
                                                         static_cast<float>(mSteps)));
                changed = true;
                break;
            }
            case PianoRollDragMode::kValue1:
            case PianoRollDragMode::kValue2:
            {
                if (!InGrid(mSelected.row, mSelected.column))
                    break;
                const bool first = mMode == PianoRollDragMode::kValue1;
                std::vector<float>& grid = first ? mParam1 : mParam2;
                float& start = first ? mValue1AtDragStart : mValue2AtDragStart;
                // A negative start means not yet taken in this press. The value is always counted
                // from there by the total distance, so repeated events do not add up: from 0.5, 20
                // pixels up at a sensitivity of 0.01 give 0.7.
                if (start < 0.0f)
                    start = grid[Index(mSelected.row, mSelected.column)];
                const float dy = std::round(y - event.getMouseDownPosition().y);
                const float sensitivity = first ? mAttributes.param1Sensitivity : mAttributes.param2Sensitivity;
                const float value = std::clamp(start - dy * sensitivity, 0.0f, 1.0f);
                // All cells of the note take the value; an empty selected cell counts as one step.
                const std::int32_t end =
                    std::min(mSteps, mSelected.column + std::max(length, 1));
                for (std::int32_t c = mSelected.column; c < end; ++c)
                    grid[Index(mSelected.row, c)] = value;
                changed = true;
                break;
            }
            default:
                break;
            }
            EmitStepInfo();
        }
        else if (event.mods.isRightButtonDown() && !outside)
        {
            // Dragging with the right button acts on each note it meets; without step editing this
            // only resets their values.
            RemoveNote(cell.row, cell.column);
            changed = true;
        }
        if (changed)
            repaint();
    });
}

void PianoRoll::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    GuardedCall(*this, "mouse up", [&] {
        const bool stepEdit = mAttributes.enableStepEdit;
        // The offsets were cleared at the press, so a click without a drag reaches these edits
        // with the old start or end and changes nothing.
        switch (mMode)
        {
        case PianoRollDragMode::kLeftEdge:
            MoveNoteStart(mSelected.row, mSelected.column, mSelected.column + mDragColumnOffset);
            break;
        case PianoRollDragMode::kRightEdge:
            SetNoteEnd(mSelected.row, mSelected.column,
                       mSelected.column + static_cast<std::int32_t>(mEditedLength) - 1);
            break;
        case PianoRollDragMode::kMove:
            MoveNote(mSelected.row, mSelected.column, std::min(mRows - 1, mSelected.row + mDragRowOffset),
                     mSelected.column + mDragColumnOffset, event.mods.isAltDown());
            break;
        default:
            break;
        }
        // In a JUCE release event the modifiers still show the button that was held, which tells
        // the left button from the right.
        if (event.mods.isLeftButtonDown())
        {
            if (stepEdit && mMode == PianoRollDragMode::kNone)
                AddNote(mSelected.row, mSelected.column);
            if (mEdit)
            {
                // Looks at the cell selected at the press. If the note was moved away and nothing
                // covers that cell now, no step remains edited. It must run before the selection
                // is cleared below.
                const std::int32_t start = FindNoteStart(mSelected.row, mSelected.column);
                mEditedStep = start != -1 ? PianoRollCell{mSelected.row, start} : PianoRollCell{};
            }
        }
        else if (event.mods.isRightButtonDown() && stepEdit)
        {
            RemoveNote(mSelected.row, mSelected.column);
            mEditedStep = {};
            ClearSelection();
        }
        if (!mAttributes.showSelectedStep)
            ClearSelection();
        mHover = {};
        // Marks both start values as not taken, so the next value drag reads them from the grid
        // again.
        mValue1AtDragStart = mValue2AtDragStart = -1.0f;
        WriteGridsToParameters();
        EmitStepInfo();
        // The release may have changed any note: always shown at once.
        repaint();
        mMode = PianoRollDragMode::kNone;
    });
    // Comes after the writes, which have to fall inside the gestures and the undo step of this
    // press.
    CancelPress();
}

void PianoRoll::CancelPress()
{
    mGestures.Release();
    mUndoStep.Close();
}

void PianoRoll::OnShowingChanged(bool showing)
{
    // A roll hidden in the middle of a press may never see its release, so the press ends here.
    if (!showing)
        CancelPress();
    SmartComponent::OnShowingChanged(showing);
}

// ---- Painting ----

bool PianoRoll::NoteText(std::int32_t row, std::int32_t column, std::string& text)
{
    text.clear();
    if (!mAttributes.showParamInStep || !Bound(kParam1))
        return true;
    const float value = Param1At(row, column);
    if (mAttributes.showParam1AsNote)
    {
        // Values past the name table (automation, old presets) name its nearest end.
        text = PianoRollNoteName(static_cast<std::int32_t>(std::round(std::clamp(value, 0.0f, 1.0f) * 127.0f)));
        return true;
    }
    IParameterController* controller = Controller(kParam1);
    const float shown = controller != nullptr ? controller->GetMapping().NormalizedToValue(value) : value;
    const auto rounded = static_cast<std::int64_t>(std::round(shown));
    // A shown value that rounds to 0 hides the note, box included.
    if (rounded == 0)
        return false;
    text = DecimalText(rounded);
    return true;
}

void PianoRoll::Draw(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float w = width / static_cast<float>(mSteps);
    const float h = height / static_cast<float>(mRows);
    if (mSteps >= 4)
    {
        // The bands share the full width: 16 steps give 4 bands of 4 steps, while 18 steps also
        // give 4, each 4.5 steps wide. Below 4 steps no background is drawn.
        const std::int32_t groups = mSteps / 4;
        const float groupWidth = width / static_cast<float>(groups);
        for (std::int32_t i = 0; i < mRows; ++i)
            for (std::int32_t k = 0; k < groups; ++k)
            {
                juce::Colour colour = k % 2 == 0 ? mAttributes.bgDark : mAttributes.bgLight;
                // The top row is the highest key of an octave: row 0 gives 11, a B, and row 1
                // gives 10, an A#. The five keys tested are the black ones; they get five sixths
                // of the brightness and keep their alpha.
                const std::int32_t key = 11 - i % 12;
                if (mAttributes.colorKeyRows && (key == 1 || key == 3 || key == 6 || key == 8 || key == 10))
                {
                    const auto dim = [](juce::uint8 c) { return static_cast<juce::uint8>(static_cast<float>(c) * 0.8333333f); };
                    colour = juce::Colour(dim(colour.getRed()), dim(colour.getGreen()), dim(colour.getBlue()),
                                          colour.getAlpha());
                }
                g.setColour(colour);
                g.fillRect(juce::Rectangle<float>(static_cast<float>(k) * groupWidth, static_cast<float>(i) * h,
                                                  groupWidth, h));
            }
    }
    g.setColour(mAttributes.lines);
    for (std::int32_t i = 0; i < mSteps; ++i)
        g.fillRect(static_cast<int>(width / static_cast<float>(mSteps) * static_cast<float>(i) + 0.5f), 0, 1, getHeight());
    for (std::int32_t i = 0; i < mRows; ++i)
        g.fillRect(0, static_cast<int>(height / static_cast<float>(mRows) * static_cast<float>(i) + 0.5f), getWidth(), 1);
    for (std::int32_t i = 0; i < mRows; ++i)
        for (std::int32_t j = 0; j < mSteps; ++j)
        {
            const float v = NoteAt(i, j);
            // Only the cell where a note starts holds a length, so each note is drawn once, from
            // there.
            if (v <= 0.0f)
                continue;
            // The box ends a twentieth of a step early, so that neighbouring notes stay apart: 4
            // steps of 20 pixels give 79.
            const juce::Rectangle<float> box(static_cast<float>(j) * w, static_cast<float>(i) * h + 0.025f * h,
                                             (v - 0.05f) * w, 0.95f * h);
            std::string text;
            if (!NoteText(i, j, text))
                continue;
            const bool withText = !text.empty();
            juce::Colour colour = mAttributes.steps_;
            // Param 2 drives the alpha only of notes that carry a text; the others are drawn
            // opaque, and so are all notes when param 2 is not bound.
            if (mAttributes.showParam2AsVelocity)
                colour = colour.withAlpha(withText ? AlphaByte(Bound(kParam2) ? Param2At(i, j) : 1.0f)
                                                   : static_cast<juce::uint8>(255));
            g.setColour(colour);
            g.fillRect(box);
            if (!withText)
                continue;
            const juce::Rectangle<int> area(static_cast<int>(static_cast<float>(j) * w + 0.1f * w),
                                            static_cast<int>(static_cast<float>(i) * h + 0.025f * h),
                                            static_cast<int>(0.8f * (v - 0.05f) * w), static_cast<int>(0.95f * h));
            g.setFont(GetFont());
            g.setColour(GetTextColour());
            g.drawText(text, area,
                       mAttributes.showParam1AsNote ? juce::Justification::topLeft : juce::Justification::centred,
                       true);
        }
    // The outline shows where the release would put the note, while the box above still shows the
    // stored one. ClearSelection sets the length to 0 and so hides it.
    if (mAttributes.enableStepEdit && mEditedLength > 0.0f)
    {
        const std::int32_t column = std::clamp(mSelected.column + mDragColumnOffset, 0, mSteps - 1);
        const std::int32_t row = std::clamp(mSelected.row + mDragRowOffset, 0, mRows - 1);
        g.setColour(mAttributes.editedNote);
        g.drawRect(juce::Rectangle<float>(w * static_cast<float>(column), h * static_cast<float>(row) + 0.025f * h,
                                          (mEditedLength - 0.05f) * w, 0.95f * h),
                   1.0f);
    }
    for (std::int32_t i = 0; i < mRows; ++i)
    {
        const auto row = static_cast<std::size_t>(i);
        // At full length the line would fall just past the right edge, so it moves one pixel in:
        // on 320 pixels it stands at 319 and nothing is left to shade.
        int x = static_cast<int>(w * mTrackLengths[row]);
        if (x == getWidth())
            --x;
        const int top = static_cast<int>(static_cast<float>(i) * h);
        const int rowHeight = static_cast<int>(h);
        g.setColour(mAttributes.trackLength);
        g.fillRect(x, top, 1, rowHeight);
        g.setColour(mAttributes.colInactive);
        g.fillRect(x + 1, top, getWidth() - x - 1, rowHeight);
        if (mRunning)
        {
            // Start of the row's current step plus the part of it already played: with steps of 20
            // pixels, step 6 and 0.5 give 120 + 10 = 130. The initial step -1 puts the line left
            // of the grid.
            g.setColour(mAttributes.playbackLine);
            g.fillRect(static_cast<int>(width / static_cast<float>(mSteps) * mCurrentSteps[row] + 0.5f) +
                           static_cast<int>(w * mInStep[row]),
                       top, 1, rowHeight);
        }
    }
    // Drawn last, so the inactive colour lies over the notes, the lines and the outline alike.
    if (!mOn)
    {
        g.setColour(mAttributes.colInactive);
        g.fillRect(getLocalBounds());
    }
}

} // namespace Velquin::JuceVelquinLib
