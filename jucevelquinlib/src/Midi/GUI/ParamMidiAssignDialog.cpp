/*
 * Builds and runs a fixed-size panel that shows and edits the MIDI assignment of the parameter in
 * mParamId. UpdateFromAssignment pulls the state from the manager into the children without
 * notifying listeners, while buttonClicked and sliderValueChanged push the user's edits to the
 * manager. Announced changes arrive through UpdateViewFromModel, which refreshes or hides the
 * panel. mCC and mChannel cache the assignment last read and guard the edits, so mParamId must be
 * set before a refresh. PlaceNextToComponent sets the side flags from which the two path methods
 * draw the arrow.
 */
#include "jucevelquinlib/src/Midi/GUI/ParamMidiAssignDialog.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>
#include <string>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kDialogName[] = "Midi_Assignment_Dialog";
constexpr char kListenerName[] = "Midi_Assignment_Dialog_Listener";
constexpr char kCloseButtonName[] = "MidiAssignDialog_Quit";
constexpr juce::juce_wchar kCloseGlyph = 0xE905;
constexpr std::uint32_t kGreyText = 0xFF808080u;
constexpr int kBubbleMs = 1000;
constexpr float kCloseGlyphPoints = 14.0f;
// The parameter's name in a size that holds the longest learnable name ("LFO Waveform") in its 94 pixels.
constexpr float kParamNameHeight = 13.0f;
// The toggle button's text colour id and the label's, as JUCE numbers them.
constexpr int kToggleTextColourId = juce::ToggleButton::textColourId;
constexpr int kLabelTextColourId = juce::Label::textColourId;

// The close glyph: white, lighter shades while hovered and pressed.
class CloseButton : public Button
{
public:
    explicit CloseButton(const std::string& name) : Button(name, false) {}

    void Draw(juce::Graphics& g) override
    {
        juce::Colour colour = juce::Colours::white;
        // Pressed is tested before hovered, because a button held down is normally under the mouse
        // as well.
        if (isMouseButtonDown())
            colour = juce::Colour(0xFF9F9F9Fu);
        else if (IsHovered())
            colour = juce::Colour(0xFFC4C4C4u);
        // Set on every draw, so it replaces the white given in the dialog's constructor.
        ADrawable::SetForegroundColour(colour);
        Button::Draw(g);
    }
};

void InitLabel(juce::Component& owner, juce::Label& label, const char* text)
{
    label.setText(text, juce::dontSendNotification);
    owner.addAndMakeVisible(label);
}

void InitSlider(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::LinearVertical);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // An interval of 0 leaves the values continuous, without snapping.
    slider.setRange(0.0, 1.0, 0.0);
}

// The offset on one axis: before the control when there is room there, else after it; false without room
// on either side (the side flag then keeps its value).
bool PlaceOnAxis(int before, int after, int controlSize, int room, int gap, bool& placedBefore, int& offset)
{
    // With before = 400 and room = 330 the offset is 70: a 310 pixel dialog ends at 380, 20 short
    // of the control. With before = 100, a 50 pixel control, gap 20 and enough room after it, the
    // offset is 170. The comparisons are strict, so space exactly equal to the room does not
    // count.
    offset = 0;
    if (before > room)
    {
        placedBefore = true;
        offset = before - room;
    }
    else if (after > room)
    {
        placedBefore = false;
        offset = before + controlSize + gap;
    }
    else
        return false;
    return true;
}

} // namespace

ParamMidiAssignDialog::ParamMidiAssignDialog(IMidiAssignmentManager* manager, IParameterControllerGenerator* generator,
                                             const std::vector<std::int32_t>& ids)
    : SmartComponent(kDialogName),
      ISmartComponentListener(kListenerName),
      IViewControlled(generator, ids, this),
      mCloseButton(std::make_unique<CloseButton>(kCloseButtonName)),
      mMinSlider(juce::Slider::LinearVertical, juce::Slider::NoTextBox),
      mMaxSlider(juce::Slider::LinearVertical, juce::Slider::NoTextBox),
      mManager(manager)
{
    // The frame first: lowest in z-order, it takes the clicks on the body.
    addAndMakeVisible(mFrame);
    InitLabel(*this, mTitleLabel, "MIDI Control Setup");

    // The code point lies in Unicode's private use area, so its shape depends on the brand font
    // set next.
    mCloseButton->SetText(juce::String::charToString(kCloseGlyph).toStdString());
    mCloseButton->SetFont(ALookAndFeel::Instance().GetBrandFont());
    mCloseButton->SetForegroundColour(juce::Colours::white);
    mCloseButton->AddListener(this);
    addAndMakeVisible(*mCloseButton);

    // Hidden until ShowBubble; always on top keeps it above the siblings added after it.
    addChildComponent(mBubble);
    mBubble.setAlwaysOnTop(true);

    InitLabel(*this, mParamNameLabel, "");
    mParamNameLabel.setFont(mParamNameLabel.getFont().withHeight(kParamNameHeight));
    InitLabel(*this, mLearningLabel, "Learning...");
    InitLabel(*this, mStatusLabel, "");
    InitLabel(*this, mControllerLabel, "");
    InitLabel(*this, mMinLabel, "MIN");
    InitLabel(*this, mMaxLabel, "MAX");

    mUnassignButton.setButtonText("UNASSIGN");
    mUnassignButton.addListener(this);
    addAndMakeVisible(mUnassignButton);

    mRelativeToggle.setButtonText("Is Relative");
    // Copies the label colour so that the toggle's text matches the labels around it.
    mRelativeToggle.setColour(kToggleTextColourId, getLookAndFeel().findColour(kLabelTextColourId));
    // Stays disabled until UpdateFromAssignment finds an assignment.
    mRelativeToggle.setEnabled(false);
    mRelativeToggle.addListener(this);
    addAndMakeVisible(mRelativeToggle);

    for (juce::Slider* slider : {&mMinSlider, &mMaxSlider})
    {
        // Runs before the listener is attached, so the setup cannot be taken for an edit.
        InitSlider(*slider);
        slider->addListener(this);
        addAndMakeVisible(*slider);
    }

    // The dialog itself lets clicks on its arrow and margin through; its children take theirs.
    setInterceptsMouseClicks(false, true);
    SetPopup(true);
    // Comes last, since JUCE reacts to a size change by calling resized() at once and the children
    // must be set up by then.
    setSize(kWidth, kHeight);
}

ParamMidiAssignDialog::~ParamMidiAssignDialog()
{
    mCloseButton->RemoveListener(this);
    mUnassignButton.removeListener(this);
    mRelativeToggle.removeListener(this);
    mMinSlider.removeListener(this);
    mMaxSlider.removeListener(this);
    // Drops the entries while the dialog's own members still exist; the bases are destroyed after
    // them.
    ClearEntries();
}

void ParamMidiAssignDialog::UpdateFromAssignment()
{
    if (mManager == nullptr)
        return;
    mParamNameLabel.setText(mManager->GetParamDisplayName(mParamId), juce::dontSendNotification);
    // Cleared before the query and again when it fails, so a partly written result never passes
    // for an assignment. The edit handlers rely on -1 meaning there is nothing to change.
    mCC = -1;
    mChannel = -1;
    if (!mManager->GetAssignedCC(mParamId, false, mCC, mChannel))
    {
        mCC = -1;
        mChannel = -1;
    }

    const bool assigned = mCC != -1;
    const juce::Colour textColour =
        assigned ? getLookAndFeel().findColour(kLabelTextColourId) : juce::Colour(kGreyText);
    for (juce::Label* label : {&mStatusLabel, &mMinLabel, &mMaxLabel})
        label->setColour(kLabelTextColourId, textColour);
    mUnassignButton.setEnabled(assigned);
    mMinSlider.setEnabled(assigned);
    mMaxSlider.setEnabled(assigned);
    mRelativeToggle.setEnabled(assigned);
    if (!assigned)
    {
        mStatusLabel.setText("UNASSIGNED", juce::dontSendNotification);
        mControllerLabel.setText("", juce::dontSendNotification);
        // All values here are set with dontSendNotification: otherwise a refresh would reach
        // sliderValueChanged or buttonClicked and be written back to the manager as a user edit.
        mMinSlider.setValue(0.0, juce::dontSendNotification);
        mMaxSlider.setValue(1.0, juce::dontSendNotification);
        mRelativeToggle.setToggleState(true, juce::dontSendNotification);
    }
    else
    {
        mStatusLabel.setText("ASSIGNED TO:", juce::dontSendNotification);
        // CC 74 on channel 0 reads "CC# 74, Ch 1". Aftertouch and pitch-bend are also held as
        // controller numbers, so the manager is asked about them and their names replace this
        // text.
        std::string controller = "CC# " + std::to_string(mCC) + ", Ch " + std::to_string(mChannel + 1);
        if (mManager->IsAftertouchController(mCC))
            controller = "Aftertouch";
        else if (mManager->IsPitchBendController(mCC))
            controller = "Pitch-bend";
        mControllerLabel.setText(controller, juce::dontSendNotification);
        const MidiAssignmentConfig& config = mManager->GetCurrentConfig(false);
        mMinSlider.setValue(config.GetCCMin(mCC, mChannel), juce::dontSendNotification);
        mMaxSlider.setValue(config.GetCCMax(mCC, mChannel), juce::dontSendNotification);
        mRelativeToggle.setToggleState(config.IsCCRelative(mCC, mChannel), juce::dontSendNotification);
    }
    repaint();
}

void ParamMidiAssignDialog::PlaceNextToComponent(juce::Component& control)
{
    juce::Component* top = getTopLevelComponent();
    const juce::Point<int> topOrigin = top->getScreenPosition();
    // Everything in the top-level window's pixels: the editor's content is scaled inside it (the GUI size),
    // the dialog with it.
    const juce::Rectangle<int> area = top->getLocalArea(&control, control.getLocalBounds());
    // The ratio of the panel's width in window pixels to its own width. A panel 310 wide that
    // covers 465 window pixels gives 1.5, so the gap becomes 30 and the horizontal room 495.
    const float scale =
        getWidth() > 0 ? static_cast<float>(top->getLocalArea(this, getLocalBounds()).getWidth()) / static_cast<float>(getWidth())
                       : 1.0f;
    // The free space on the four sides of the control, in window pixels like the room it is
    // compared with.
    const int left = area.getX();
    const int right = top->getWidth() - area.getRight();
    const int above = area.getY();
    const int below = top->getHeight() - area.getBottom();
    const int gap = juce::roundToInt(20.0f * scale);

    int x = 0;
    int y = 0;
    // The axes are tried independently. When both have room, the panel sits diagonally from the
    // control and its arrow corner faces it.
    const bool besideX =
        PlaceOnAxis(left, right, area.getWidth(), juce::roundToInt(kHorizontalRoom * scale), gap, mPlacedLeft, x);
    const bool besideY =
        PlaceOnAxis(above, below, area.getHeight(), juce::roundToInt(kVerticalRoom * scale), gap, mPlacedAbove, y);
    // Without room on both sides of one axis, the panel still lies beside the control on the other one,
    // across from it on this axis and inside the editor, its arrow in the corner nearer the control.
    const auto across = [](int start, int size, int dialogSize, int topSize, bool& placedBefore) {
        // Centres the panel on the control, then keeps it inside the window. In an 800 pixel
        // window with a 310 pixel panel, a control at 700 of size 40 has its centre at 720; the
        // offset 565 is limited to 490, and as 720 >= 645 the panel counts as placed before, with
        // its arrow at the far end. A panel larger than the window gets offset 0.
        const int centre = start + size / 2;
        const int offset = std::max(0, std::min(centre - dialogSize / 2, topSize - dialogSize));
        placedBefore = centre >= offset + dialogSize / 2;
        return offset;
    };
    if (besideY && !besideX)
        x = across(area.getX(), area.getWidth(), juce::roundToInt(kWidth * scale), top->getWidth(), mPlacedLeft);
    else if (besideX && !besideY)
        y = across(area.getY(), area.getHeight(), juce::roundToInt(kHeight * scale), top->getHeight(), mPlacedAbove);
    else if (!besideX)
        VLOG(LogChannel::kGui, CLog::kError, "no room for the learn dialog beside the control");

    // x and y are still 0 when neither axis had room, which puts the panel in the window's
    // top-left corner.
    const juce::Point<int> screen = topOrigin + juce::Point<int>(x, y);
    // Going through screen coordinates lets getLocalPoint undo any scaling or offset between the
    // window and the parent.
    if (juce::Component* parent = getParentComponent())
        setTopLeftPosition(parent->getLocalPoint(nullptr, screen));
    else
        setTopLeftPosition(screen);
    // The arrow may have changed corner even if the position did not.
    repaint();
}

namespace {

// From the top edge's middle to the top-right corner, the arrow there when the dialog points up and right.
void StartWithTopEdge(juce::Path& path, bool arrow)
{
    // Starts in the middle of the edge rather than at a corner, so that either top corner can hold
    // the arrow; closing the path draws the rest of the edge.
    path.startNewSubPath(155.0f, 10.0f);
    if (arrow)
    {
        path.lineTo(290.0f, 10.0f);
        path.lineTo(310.0f, 0.0f);
        path.lineTo(300.0f, 20.0f);
    }
    else
        path.lineTo(300.0f, 10.0f);
}

// Up the left edge to the top-left corner and closed, the arrow there when the dialog points up and left.
void CloseAtTopLeft(juce::Path& path, bool arrow)
{
    if (arrow)
    {
        path.lineTo(10.0f, 20.0f);
        path.lineTo(0.0f, 0.0f);
        path.lineTo(20.0f, 10.0f);
    }
    else
        path.lineTo(10.0f, 10.0f);
    path.closeSubPath();
}

} // namespace

// Runs clockwise around a body from (10, 10) to (300, 110). The two side flags have four
// combinations and each puts the arrow in exactly one corner, opposite to the panel's own side:
// placed left and above gives the tip at (310, 120), the bottom right. The tips touch the
// component's bounds, so kWidth and kHeight must change together with these numbers.
juce::Path ParamMidiAssignDialog::GetBodyPath() const
{
    juce::Path path;
    StartWithTopEdge(path, mPlacedLeft && !mPlacedAbove);
    if (mPlacedLeft && mPlacedAbove)
    {
        path.lineTo(300.0f, 100.0f);
        path.lineTo(310.0f, 120.0f);
        path.lineTo(290.0f, 110.0f);
    }
    else
        path.lineTo(300.0f, 110.0f);
    if (!mPlacedLeft && mPlacedAbove)
    {
        path.lineTo(20.0f, 110.0f);
        path.lineTo(0.0f, 120.0f);
        path.lineTo(10.0f, 100.0f);
    }
    else
        path.lineTo(10.0f, 110.0f);
    CloseAtTopLeft(path, !mPlacedLeft && !mPlacedAbove);
    return path;
}

// The top strip of the body, down to y = 29. It repeats the body's top corners, so an arrow
// pointing up takes the header's colour; one pointing down belongs to the body alone.
juce::Path ParamMidiAssignDialog::GetHeaderPath() const
{
    juce::Path path;
    StartWithTopEdge(path, mPlacedLeft && !mPlacedAbove);
    path.lineTo(300.0f, 29.0f);
    path.lineTo(10.0f, 29.0f);
    CloseAtTopLeft(path, !mPlacedLeft && !mPlacedAbove);
    return path;
}

void ParamMidiAssignDialog::Draw(juce::Graphics& g)
{
    const juce::Path body = GetBodyPath();
    // Opaque: no control behind the panel shows through its texts.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF323232u), 0.0f, 10.0f, juce::Colour(0xFF252525u), 0.0f,
                                           100.0f, false));
    g.fillPath(body);
    // Header and separator go over the body fill, and the outline comes last so that no fill
    // covers its inner half.
    g.setColour(juce::Colour(0xFF2A2F39u));
    g.fillPath(GetHeaderPath());
    g.setColour(juce::Colours::black);
    g.fillRect(10, 29, 290, 1);
    g.setColour(juce::Colour(0xFF323232u));
    g.strokePath(body, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ParamMidiAssignDialog::UpdateChildrenBounds()
{
    // The same rectangle as the body in GetBodyPath, without the arrow. These coordinates are
    // unscaled pixels of the 310 x 120 panel, so a change to the outline needs a matching change
    // here.
    mFrame.setBounds(10, 10, 290, 100);
    mCloseButton->setBounds(279, 11, 18, 18);
    mTitleLabel.setBounds(12, 10, 286, 16);
    mLearningLabel.setBounds(12, 32, 94, 20);
    mParamNameLabel.setBounds(110, 32, 94, 20);
    mMinLabel.setBounds(230, 32, 45, 20);
    mMaxLabel.setBounds(262, 32, 45, 20);
    mStatusLabel.setBounds(12, 55, 114, 20);
    mControllerLabel.setBounds(110, 55, 114, 20);
    mUnassignButton.setBounds(110, 75, 80, 20);
    mMinSlider.setBounds(223, 58, 45, 50);
    mMaxSlider.setBounds(256, 58, 45, 50);
    mRelativeToggle.setBounds(12, 80, 100, 20);
    // At a height whose glyph fits the 18 pixels of the button: a wider one would not be drawn at all.
    mCloseButton->SetFont(mCloseButton->GetFont().withPointHeight(kCloseGlyphPoints));
}

void ParamMidiAssignDialog::Hide(const std::string& text)
{
    // The first entry is the announcement parameter. Without entries or without a controller there
    // is no selection to clear, but the panel still hides.
    if (!GetEntries().empty() && GetEntries().front().controller)
        GetEntries().front().controller->ClearMidiAssignSelection();
    SmartComponent::Hide(text);
}

void ParamMidiAssignDialog::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mCloseButton.get())
        Hide(std::string());
}

void ParamMidiAssignDialog::UpdateViewFromModel(std::int32_t paramId)
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    // The entries are told apart by position, so both must be there: announcement first, learn
    // mode second.
    if (entries.size() < 2 || paramId == -1)
        return;
    if (paramId == entries[1].paramId)
    {
        // Learn mode going off closes the panel; the visibility test avoids clearing the selection
        // again when it is already closed. Switching learn mode on does nothing here, as the panel
        // is not opened from this method.
        if (GetParameterController(paramId)->GetValue() == 0.0f && isVisible())
            Hide(std::string());
        return;
    }
    // While mParamId is -1 no parameter is shown, so there is nothing to refresh.
    if (paramId != entries[0].paramId || mParamId == -1)
        return;
    const ParamDataBlock block = GetParameterController(paramId)->GetData();
    MidiAssignmentChange change;
    if (!MidiAssignmentChange::FromData(block.data, block.size, change))
    {
        // A record of another size is not a record: reading it would run past its end.
        VLOG(LogChannel::kGui, CLog::kError, "ParamIdMidiAssignmentChanged data value size is wrong for param :",
             paramId, ", is ", block.size, " should be :", MidiAssignmentChange::kSize);
        return;
    }
    // An id of -1 in the record concerns whatever parameter is shown. With parameter 12 shown, a
    // change for 7 is ignored, while one for 12 or -1 refreshes.
    if (change.mParamId == -1 || change.mParamId == mParamId)
        UpdateFromAssignment();
}

void ParamMidiAssignDialog::buttonClicked(juce::Button* button)
{
    if (mManager == nullptr)
        return;
    // JUCE flips a toggle button before it calls the listeners, so the relative branch below reads
    // the new state. It needs a cached controller and channel, since relative mode is stored for
    // that pair and not for the parameter.
    if (button == &mUnassignButton)
    {
        mCC = -1;
        mChannel = -1;
        // The pair -1, -1 removes the assignment. The refresh afterwards reads the result back
        // from the manager, which greys the texts and disables the controls.
        mManager->SetMIDICCAssigned(mParamId, -1, -1, false);
        UpdateFromAssignment();
    }
    else if (button == &mRelativeToggle && mCC != -1 && mChannel != -1)
        mManager->SetCCRelative(mRelativeToggle.getToggleState(), mCC, mChannel, false);
}

void ParamMidiAssignDialog::ShowBubble(juce::Slider& slider)
{
    juce::AttributedString text;
    text.append(juce::String(slider.getValue(), 2), juce::Font(13.0f), juce::Colours::white);
    // The bubble goes after kBubbleMs or at a mouse click. The last argument keeps it from
    // deleting itself, which it must not do as a member of the dialog.
    mBubble.showAt(&slider, text, kBubbleMs, true, false);
    mBubble.setAlpha(1.0f);
}

void ParamMidiAssignDialog::sliderValueChanged(juce::Slider* slider)
{
    if (mParamId == -1 || slider == nullptr)
        return;
    // Shown even without an assignment; the manager is told only when a controller and channel are
    // cached. Both ends are sent whichever slider moved: with the minimum at 0.25, dragging the
    // maximum to 0.75 sends 0.25 and 0.75.
    ShowBubble(*slider);
    if (mManager != nullptr && mCC != -1 && mChannel != -1)
        mManager->SetCCMinMax(static_cast<float>(mMinSlider.getValue()), static_cast<float>(mMaxSlider.getValue()),
                              mCC, mChannel, false);
}

} // namespace Velquin::JuceVelquinLib
