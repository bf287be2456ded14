// The MIDI learn overlay of bound widgets: the learn state each entry gets from its binding, the CC label
// and its texts, the overlay colours in their order of precedence, and the tinted widgets as images.
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {
namespace {

using DeclarativeUI::ParamControllerEntry;
using Testing::ThrownMessage;

constexpr int kWidth = 80;
constexpr int kHeight = 60;

// A knob-like widget that draws itself, then the overlay of its first parameter over its bounds.
class LearnWidget : public Testing::TestWidget, public ADrawable
{
public:
    // Binds one entry for each id, in order, so Midi(1) belongs to the second id. The size is
    // given both to the component and to the drawable base.
    LearnWidget(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
        : TestWidget(generator, ids, "knob"), ADrawable("knob")
    {
        setBounds(0, 0, kWidth, kHeight);
        SetParentSize(kWidth, kHeight);
    }

    void paint(juce::Graphics& g) override
    {
        if (mImage.isValid())
        {
            // An image widget tints its image: the image's alpha filled with the overlay colour.
            g.drawImageAt(mImage, 0, 0);
            // PaintLearnOverlay leaves the overlay colour set on the graphics context and returns
            // whether to paint. The last argument of drawImageAt then uses the image as a mask for
            // that colour, so transparent pixels stay untinted.
            if (GetEntries().front().midi.PaintLearnOverlay(g))
                g.drawImageAt(mImage, 0, 0, true);
            return;
        }
        g.setColour(juce::Colour(0xFF5A6470u));
        g.fillEllipse(20.0f, 6.0f, 40.0f, 40.0f);
        g.setColour(juce::Colours::white);
        // The pointer's end moves right with the parameter's value: 0.5 puts it at x = 47.
        g.drawLine(40.0f, 26.0f, 40.0f + 14.0f * GetParameterController(-1)->GetValue(), 10.0f, 3.0f);
        // The fill uses the colour that PaintLearnOverlay has just set, and covers the whole
        // bounds instead of a shape.
        if (GetEntries().front().midi.PaintLearnOverlay(g))
            g.fillRect(getLocalBounds());
    }

    void UseImage()
    {
        // The image starts out transparent and the shapes leave a border free, so a tint that
        // ignored the alpha would show. A software image keeps the pixels independent of the
        // platform's renderer.
        mImage = juce::Image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
        juce::Graphics g(mImage);
        g.setColour(juce::Colour(0xFF2E7D32u));
        g.fillRoundedRectangle(10.0f, 8.0f, 60.0f, 30.0f, 6.0f);
        g.setColour(juce::Colours::white);
        g.fillEllipse(16.0f, 14.0f, 18.0f, 18.0f);
    }

    // The reference points into the entry list and goes stale when the list grows, so it has to be
    // fetched again after more entries are added.
    MidiAssignable& Midi(std::size_t i = 0) { return GetEntries()[i].midi; }

private:
    juce::Image mImage;
};

class LearnOverlay : public ::testing::Test
{
protected:
    LearnOverlay()
    {
        // Three parameters for three cases: 7 has the default flags, 8 can also be a mapping
        // target, and 9 can be neither learned nor automated.
        table.Add(7, "Cutoff", 0.6f);
        table.Add(8, "Resonance", 0.3f).mappable = true;
        table.Add(9, "Mode").midiAssignable = false;
        table.Get(9).canAutomate = false;
        // Each test gets a new manager whose current configuration starts as a freshly built
        // "Live".
        manager.AddOrReplaceConfig("Live", MidiAssignmentConfig("Live"), false);
        manager.SetCurrentConfig("Live");
    }

    // The binding's work while learn mode is on: the flag, and the label shown.
    static void LearnMode(MidiAssignable& midi, bool on)
    {
        // The flag stays off for a parameter that cannot be learned, even while the mode is on.
        // Such a parameter has no label either, hence the null test.
        midi.mMidiLearnOn = on && midi.mIsMidiAssignable;
        if (midi.GetCCLabel() != nullptr)
            midi.GetCCLabel()->setVisible(on);
    }

    // The table comes before the generator that refers to it, so it is built first and destroyed
    // last.
    Testing::TestParamTable table;
    Testing::TestGenerator generator{table};
    Testing::TestMidiAssignmentManager manager;
};

TEST_F(LearnOverlay, InitGivesEveryEntryItsOwnerAndALabelWhenLearnable)
{
    // Assigned before Init, so the checks below show that Init picks up an existing assignment and
    // not just later changes.
    ASSERT_TRUE(manager.SetMIDICCAssigned(7, 74, 0, false));
    LearnWidget widget(&generator, {7, 8, 9});
    MidiAssignable::Init(widget, &manager, &widget);

    MidiAssignable& cutoff = widget.Midi(0);
    EXPECT_EQ(cutoff.GetManager(), &manager);
    EXPECT_EQ(cutoff.GetOwner(), &widget);
    EXPECT_EQ(widget.GetEntries()[0].controller->GetMidiAssignable(), &cutoff);
    EXPECT_TRUE(cutoff.mIsMidiAssignable);
    EXPECT_FALSE(cutoff.mIsMappable);
    EXPECT_TRUE(cutoff.mIsAutomatable);
    EXPECT_EQ(cutoff.mCC, 74);
    EXPECT_EQ(cutoff.mChannel, 0);
    juce::Label* label = cutoff.GetCCLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "MidiCCLabel");
    // Channels are stored from 0 and shown from 1, so channel 0 reads "[1]".
    EXPECT_EQ(label->getText(), "74[1]");
    EXPECT_EQ(label->getParentComponent(), &widget);
    EXPECT_FALSE(label->isVisible());
    // A strip 15 pixels high along the bottom edge: it starts at 60 - 15 = 45 and spans the full
    // width.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, kHeight - 15, kWidth, 15));
    EXPECT_EQ(label->getFont().getHeight(), 10.0f);
    EXPECT_EQ(label->findColour(0x1000281), juce::Colours::black);
    // Both start as true so that the call has to change them for the check to pass.
    bool clicks = true;
    bool childClicks = true;
    label->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks || childClicks);

    EXPECT_TRUE(widget.Midi(1).mIsMappable);
    EXPECT_EQ(widget.Midi(1).GetCCLabel()->getText(), "");
    // Not learnable: no label, no learn state, the mapping flags still.
    const MidiAssignable& mode = widget.Midi(2);
    EXPECT_FALSE(mode.mIsMidiAssignable);
    EXPECT_EQ(mode.GetCCLabel(), nullptr);
    EXPECT_FALSE(mode.mIsAutomatable);
    // One label each for parameters 7 and 8, none for 9.
    EXPECT_EQ(widget.getNumChildComponents(), 2);

    // More entries move the learn states; each controller still points at its own.
    widget.Init(std::vector<std::int32_t>(16, 7));
    EXPECT_EQ(widget.GetEntries()[0].controller->GetMidiAssignable(), &widget.Midi(0));
    EXPECT_EQ(widget.GetEntries()[1].controller->GetMidiAssignable(), &widget.Midi(1));
    EXPECT_EQ(widget.GetEntries()[3].controller->GetMidiAssignable(), nullptr);
    EXPECT_EQ(widget.Midi(0).GetCCLabel(), label);

    // Rebinding reads the new parameter's assignment into the same label.
    MidiAssignable& moved = widget.Midi(0);
    // Selected on purpose beforehand, so that the check after the rebinding proves the selection
    // is dropped.
    moved.mIsSelected = true;
    widget.SetParamIdForIndex(0, 8);
    EXPECT_EQ(moved.GetCCLabel(), label);
    EXPECT_EQ(label->getText(), "");
    EXPECT_TRUE(moved.mIsMappable);
    EXPECT_FALSE(moved.mIsSelected);

    // The label leaves its owner with the binding.
    widget.ClearEntries();
    // Both labels are gone, so none is left behind in the widget's child list.
    EXPECT_EQ(widget.getNumChildComponents(), 0);
}

TEST_F(LearnOverlay, AnEntryListNeedsAnOwner)
{
    Testing::TestWidget widget(&generator, 7);
    // The labels become children of the owner, so a null owner is refused with an exception.
    EXPECT_EQ(ThrownMessage([&] { MidiAssignable::Init(widget, &manager, nullptr); }), "Cannot have a parent null");
    // A learn state that never went through Init must be inert: no assignment, no paint and a
    // colour with zero alpha.
    MidiAssignable alone;
    EXPECT_FALSE(alone.mIsMidiAssignable || alone.mShowCCOnOwner || alone.mIsSelected || alone.mMidiLearnOn);
    EXPECT_EQ(alone.mCC, -1);
    EXPECT_EQ(alone.mChannel, -1);
    alone.SetAssignedCC(5, 0); // not learnable: nothing
    EXPECT_EQ(alone.mCC, -1);
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);
    EXPECT_FALSE(alone.PaintLearnOverlay(g));
    EXPECT_EQ(alone.GetLearnOverlayColour(), juce::Colour(0x00FFFFFFu));
}

TEST_F(LearnOverlay, LabelTextsFollowTheAssignment)
{
    LearnWidget widget(&generator, {7});
    MidiAssignable::Init(widget, &manager, &widget);
    MidiAssignable& midi = widget.Midi();
    // Each row gives the text for the widget's own label and the one for the owner. The label
    // joins CC and channel, the latter counted from 1, while the owner's text leaves the channel
    // out. Without a controller the label is empty but the owner shows "---".
    const struct
    {
        std::int32_t cc;
        std::int32_t channel;
        const char* label;
        const char* owner;
    } cases[] = {
        {74, 0, "74[1]", "CC74"},
        {128, 2, "128[3]", "CC128"},
        {129, 15, "129[16]", "CC129"},
        {0, 9, "0[10]", "CC0"},
        {-1, -1, "", "---"},
    };
    for (const auto& c : cases)
    {
        // Reset in every round, because the previous row left it true and the text would then go
        // to the owner.
        midi.mShowCCOnOwner = false;
        midi.SetAssignedCC(c.cc, c.channel);
        EXPECT_EQ(midi.GetCCLabel()->getText().toStdString(), c.label);
        EXPECT_EQ(midi.mCC, c.cc);
        EXPECT_EQ(midi.mChannel, c.channel);
        midi.mShowCCOnOwner = true;
        midi.SetAssignedCC(c.cc, c.channel);
        EXPECT_EQ(widget.GetText(), c.owner);
    }

    // An announcement for every parameter without controller empties the label.
    midi.mShowCCOnOwner = false;
    // Assigned first, so that the empty text at the end can only come from the announcement.
    midi.SetAssignedCC(74, 0);
    MidiAssignmentChange change;
    const std::uint8_t bytes[24] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0};
    // Asserted, not expected: the fields read below mean nothing if the block was not accepted.
    ASSERT_TRUE(MidiAssignmentChange::FromData(bytes, sizeof(bytes), change));
    ASSERT_EQ(change.mParamId, -1);
    midi.SetAssignedCC(change.mCC, change.mChannel);
    EXPECT_EQ(midi.GetCCLabel()->getText(), "");
}

TEST_F(LearnOverlay, ColoursInTheirOrderOfPrecedence)
{
    // One bit for each condition, so that a row can combine them with |.
    enum : std::uint32_t
    {
        Learn = 1, Map = 2, Macro = 4, Assignable = 8, Mappable = 16, Automatable = 32, TargetActive = 64,
        Target = 128, Selected = 256, Assigned = 512, Disabled = 1024, ParentDisabled = 2048, OnOwner = 4096,
    };
    // Colour and paint decision are checked apart because they can differ. A parameter that cannot
    // be learned gives a fully transparent colour yet reports painted, while one whose controller
    // is shown on the owner has a real colour but is not painted.
    const struct
    {
        const char* what;
        std::uint32_t flags;
        std::uint32_t colour;
        bool painted;
    } cases[] = {
        {"no mode", Assignable | Mappable | Automatable | Assigned, 0x00FFFFFF, false},
        {"learn, unassigned", Learn | Assignable, 0x7F8A2BE2, true},
        {"learn, assigned", Learn | Assignable | Assigned, 0x7FFF0000, true},
        {"learn, not learnable", Learn | Mappable | Automatable | TargetActive, 0x00FFFFFF, true},
        {"map, selected", Map | Mappable | Selected, 0x7FFF0000, true},
        {"map, other mappable", Map | Mappable, 0xD9008B8B, true},
        {"map, target of an automatable", Map | Automatable | TargetActive | Target, 0x7FFF0000, true},
        {"macro, target", Macro | Automatable | TargetActive | Target, 0x7FFF0000, true},
        {"macro, other automatable", Macro | Automatable | TargetActive, 0x7F008B8B, true},
        {"macro, no selection active", Macro | Automatable, 0x00FFFFFF, true},
        {"mappable wins over automatable", Map | Mappable | Automatable | TargetActive | Target, 0xD9008B8B, true},
        {"learn wins over map", Learn | Map | Assignable | Mappable, 0x7F8A2BE2, true},
        {"learn wins over macro", Learn | Macro | Assignable | Automatable | TargetActive | Assigned, 0x7FFF0000,
         true},
        {"disabled", Learn | Assignable, 0x00FFFFFF, false},
        {"inside a disabled parent", Learn | Assignable | ParentDisabled, 0x00FFFFFF, false},
        {"controller shown on the owner", Learn | Assignable | OnOwner, 0x7F8A2BE2, false},
    };
    for (const auto& c : cases)
    {
        // A new parent and widget for each row, so that no flag or disabled state carries over to
        // the next.
        juce::Component parent;
        LearnWidget widget(&generator, {7});
        parent.addAndMakeVisible(widget);
        MidiAssignable::Init(widget, &manager, &widget);
        MidiAssignable& midi = widget.Midi();
        // The flags overwrite what Init read from the table, so each row describes its state
        // completely. A masked value other than zero counts as true: Map | Mappable gives 2 for
        // the map flag and 0 for the learn flag.
        midi.mMidiLearnOn = c.flags & Learn;
        midi.mMapAssignModeOn = c.flags & Map;
        midi.mMacroAssignOn = c.flags & Macro;
        midi.mIsMidiAssignable = c.flags & Assignable;
        midi.mIsMappable = c.flags & Mappable;
        midi.mIsAutomatable = c.flags & Automatable;
        midi.mMapTargetActive = c.flags & TargetActive;
        midi.mIsMapTarget = c.flags & Target;
        midi.mIsSelected = c.flags & Selected;
        midi.mShowCCOnOwner = c.flags & OnOwner;
        midi.mCC = (c.flags & Assigned) ? 74 : -1;
        // This row is recognised by its text, as its flags equal those of "learn, unassigned".
        // Renaming it would leave the widget enabled and make the row fail.
        if (std::string(c.what) == "disabled")
            widget.setEnabled(false);
        // The widget itself stays enabled; JUCE treats a component as disabled when its parent is.
        if (c.flags & ParentDisabled)
            parent.setEnabled(false);
        EXPECT_EQ(midi.GetLearnOverlayColour().getARGB(), c.colour) << c.what;
        juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::green);
        EXPECT_EQ(midi.PaintLearnOverlay(g), c.painted) << c.what;
        parent.removeChildComponent(&widget);
    }

    // Without a manager nothing is painted.
    LearnWidget unmanaged(&generator, {7});
    // Learn mode is on and the parameter is learnable, so the missing manager is what stops the
    // painting.
    MidiAssignable::Init(unmanaged, nullptr, &unmanaged);
    unmanaged.Midi().mMidiLearnOn = true;
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    juce::Graphics g(image);
    EXPECT_FALSE(unmanaged.Midi().PaintLearnOverlay(g));
}

struct Look
{
    // Used both as the approved image's name and as the test's name, so it must be unique and hold
    // just letters, digits and underscores, as GoogleTest demands.
    const char* name;
    bool learn;
    std::int32_t cc;
    std::int32_t channel;
    bool selected;
    bool map;
    bool image = false;
};

// GoogleTest finds this by its name and prints the look's name in messages, in place of the raw
// bytes of the struct.
void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

class TintedWidgets : public LearnOverlay, public ::testing::WithParamInterface<Look>
{
};

TEST_P(TintedWidgets, MatchApprovedImage)
{
    const Look& look = GetParam();
    // Set before the widget is bound, because Init reads the flag. Without it the map look would
    // show no mappable tint.
    table.Get(7).mappable = true;
    LearnWidget widget(&generator, {7});
    MidiAssignable::Init(widget, &manager, &widget);
    // Chosen before painting, as paint takes the image route as soon as the image is valid.
    if (look.image)
        widget.UseImage();
    MidiAssignable& midi = widget.Midi();
    midi.SetAssignedCC(look.cc, look.channel);
    // Goes through the helper so that the label becomes visible together with the tint; the map
    // look leaves it hidden.
    LearnMode(midi, look.learn);
    midi.mMapAssignModeOn = look.map;
    midi.mIsSelected = look.selected;
    // Paints the children too, so the CC label is part of the compared image.
    const juce::Image image = Testing::PaintImage(kWidth, kHeight, [&](juce::Graphics& g) {
        widget.paintEntireComponent(g, true);
    });
    EXPECT_TRUE(Testing::MatchesApproved(image, look.name));
}

// Channels count from 0 here as well, so the look named 74_1 passes channel 0. The "off" look
// keeps its assignment but has no mode on, which shows that an assignment alone tints nothing. The
// last row is the one that sets `image` and so covers the masked tint.
INSTANTIATE_TEST_SUITE_P(LearnOverlay, TintedWidgets,
                         ::testing::Values(Look{"learn_overlay_unassigned", true, -1, -1, false, false},
                                           Look{"learn_overlay_assigned_74_1", true, 74, 0, false, false},
                                           Look{"learn_overlay_selected_aftertouch", true, 128, 2, true, false},
                                           Look{"learn_overlay_map_mappable", false, 74, 0, false, true},
                                           Look{"learn_overlay_off", false, 74, 0, false, false},
                                           Look{"learn_overlay_image_tint", true, 7, 4, false, false, true}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Velquin::JuceVelquinLib
