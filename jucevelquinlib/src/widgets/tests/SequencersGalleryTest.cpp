// The sequencers' gallery (gallery/sequencers.xml) over parameters set here: every look of the steps
// (current, accented, linked, veiled, glowing axis, trail, uniform shades, disabled) and of the piano rolls
// (note names, velocities, black-key rows, row lengths, playback lines, the selected note, numbers, off);
// compared with the approved PNG. Also fifty editors closed in the middle of a press on the steps.
#include "UndoWidgetTestSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/PianoRoll.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "jucevelquinlib/src/widgets/StepSequencer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::PianoRoll;
using JuceVelquinLib::Slider;
using JuceVelquinLib::StepSequencer;

// One note for Roll: the zero-based cell where it starts, its length in steps, and the values its
// start cell gets in the two parameter grids.
struct Note
{
    int row;
    int column;
    float length;
    float param1;
    float param2;
};

class SequencersGallery : public UndoWidgetFixture
{
protected:
    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        Resources::Instance().AddNewResourcesPath(std::string(kGallery) + "/");
        // The lambda below takes ids from this counter by reference, 2 + 8 * 3 = 26 a call, so
        // prefix A gets 100..125 and B 126..151. Both stay below 200, where the rolls' own ids
        // begin.
        std::int32_t id = 100;
        const auto steps = [&](const std::string& prefix, float length, float position, const std::vector<float>& values,
                               const std::vector<int>& accents, const std::vector<int>& links) {
            AddParam(id++, prefix + "Length", length);
            AddParam(id++, prefix + "Position", position);
            for (int i = 1; i <= 8; ++i)
            {
                AddParam(id++, prefix + "Link" + std::to_string(i), Has(links, i) ? 1.0f : 0.0f);
                AddParam(id++, prefix + "Accent" + std::to_string(i), Has(accents, i) ? 1.0f : 0.0f);
                // Names and the accent and link lists count steps from 1, the values from 0, so
                // the list must hold at least eight values.
                AddParam(id++, prefix + "Step" + std::to_string(i), values[static_cast<std::size_t>(i - 1)]);
            }
        };
        // Six of eight active: (6 - 2) / (8 - 2); step 5 playing.
        steps("A", 4.0f / 6.0f, 4.5f / 8.0f, {0.2f, 0.85f, 0.5f, 0.35f, 0.95f, 0.6f, 0.15f, 0.7f}, {1, 6}, {3});
        // The other end of the ranges from A: a full length gives (8 - 2) / (8 - 2) = 1, and
        // position 0 is the first step.
        steps("B", 1.0f, 0.0f, {0.5f, 0.25f, 0.75f, 0.6f, 0.3f, 0.9f, 0.45f, 0.1f}, {}, {});
        Roll("RA", 200, 4, 16,
             {{0, 0, 2, 0.5f, 1.0f},
              {0, 4, 3, 60.0f / 127.0f, 0.6f},
              {0, 10, 1, 1.0f, 0.3f},
              {1, 2, 4, 67.0f / 127.0f, 0.8f},
              {2, 0, 1, 0.0f, 1.0f},
              {2, 6, 2, 72.0f / 127.0f, 0.5f},
              {3, 3, 5, 48.0f / 127.0f, 0.9f}},
             true);
        // One float per row of RA, so the four rows end at different steps. Ids 210 and 211 lie
        // clear of 201..206, which Roll uses for this base.
        Data(AddParam(210, "RALengths"), {16.0f, 12.0f, 8.0f, 14.0f});
        AddParam(211, "RAPoly", 1.0f);
        // Ids 202 and 203 are the current and in-step parameters that Roll made as plain values
        // for base 200, so these two lines have to come after it. Data turns each into a block
        // with one float per row.
        Data(mTable.Get(202), {5.0f, 3.0f, 7.0f, 9.0f});     // current steps
        Data(mTable.Get(203), {0.5f, 0.25f, 0.0f, 0.75f}); // in-step positions
        Roll("RB", 300, 2, 8, {{0, 1, 2, 0.42f, 1.0f}, {1, 4, 3, 0.87f, 1.0f}, {1, 0, 1, 0.001f, 1.0f}}, false);
        mExtras.mappings[305] = MappingTools::Mapping(0.0f, 100.0f); // RB's param 1 as 0..100
        Roll("RC", 400, 2, 8, {{0, 2, 3, 0.5f, 1.0f}}, false);
        AddParam(410, "RCOn", 0.0f);
    }

    static bool Has(const std::vector<int>& list, int value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
    }

    // Makes the parameter a raw block of floats, four bytes each. It writes into the table entry
    // directly, so it belongs before the build, when no widget is showing the parameter yet. The
    // resize must precede the copy, which fills exactly that many bytes.
    static void Data(TestParam& param, const std::vector<float>& values)
    {
        param.data = true;
        param.bytes.resize(values.size() * sizeof(float));
        std::memcpy(param.bytes.data(), values.data(), param.bytes.size());
    }

    // A roll's role parameters from `base` (running, current, in-step, notes, param 1, param 2).
    void Roll(const std::string& prefix, std::int32_t base, int rows, int columns, const std::vector<Note>& notes,
              bool running)
    {
        AddParam(base + 1, prefix + "Running", running ? 1.0f : 0.0f);
        AddParam(base + 2, prefix + "Current");
        AddParam(base + 3, prefix + "InStep");
        // The three grids are row after row, one float per cell, and start at zero. A zero in the
        // notes grid means that no note starts there.
        std::vector<float> grid(static_cast<std::size_t>(rows * columns), 0.0f);
        std::vector<float> param1 = grid;
        std::vector<float> param2 = grid;
        for (const Note& n : notes)
        {
            // RA's note {1, 2, 4, ...} lands at 2 + 1 * 16 = 18. Only this start cell is written;
            // the other cells the note covers stay 0 in all three grids.
            const auto at = static_cast<std::size_t>(n.column + n.row * columns);
            grid[at] = n.length;
            param1[at] = n.param1;
            param2[at] = n.param2;
        }
        Data(AddParam(base + 4, prefix + "Notes"), grid);
        Data(AddParam(base + 5, prefix + "P1"), param1);
        Data(AddParam(base + 6, prefix + "P2"), param2);
    }

    bool BuildGallery()
    {
        return BuildFileWithHistory(std::string(kGallery) + "/sequencers.xml", 640, 380);
    }

    static constexpr const char* kGallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
    // A member, so that it exists before SetUp runs and lasts until the test has painted.
    ShippedFontsFolder mFonts;
};

TEST_F(SequencersGallery, LooksOfStepsAndRolls)
{
    ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
    auto* b = Find<StepSequencer>("StepsB");
    auto* roll = Find<PianoRoll>("RollA");
    ASSERT_TRUE(b != nullptr && roll != nullptr);
    b->setEnabled(false);
    // Row 1's note (steps 2..5) selected by a click.
    const juce::Point<float> at(3.5f * 25.0f, 1.5f * 42.0f);
    // The cells are 25 x 42, so the point is (87.5, 63), the middle of row 1, column 3, which the
    // note starting at column 2 covers. A hover without buttons precedes the press, as with a real
    // pointer.
    roll->mouseMove(MouseEventAt(*roll, at.x, at.y, juce::ModifierKeys()));
    roll->mouseDown(MouseEventAt(*roll, at.x, at.y));
    roll->mouseUp(MouseEventAt(*roll, at.x, at.y));
    const juce::Image image = PaintImage(640, 380, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "sequencers_gallery", 12, 200));
}

TEST_F(SequencersGallery, FiftyEditorsClosedMidPressLeaveNothingOpen)
{
    // The pressed step cycles through AS1..AS4 and the drag ends at x 100..149, so the cut comes
    // with different steps held.
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
        auto* step = Find<Slider>("AS" + std::to_string(1 + cycle % 4));
        ASSERT_NE(step, nullptr);
        // Gestures are counted from the journal, so each cycle starts with an empty one.
        mTable.journal.clear();
        const juce::Point<float> down(10.0f, 40.0f);
        const auto event = [&](juce::Point<float> now) {
            const juce::Time time = juce::Time::getCurrentTime();
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now,
                                    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f,
                                    juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                    juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, step,
                                    step, time, down, time, 1, now != down);
        };
        step->mouseDown(event(down));
        step->mouseDrag(event({100.0f + static_cast<float>(cycle), 30.0f}));
        // Without this check the expectations below could pass because the press had opened
        // nothing.
        ASSERT_TRUE(History().IsTransactionOpen());
        // No release is sent: tearing down the editor alone has to end the press. The slider
        // pointer must not be used from here on.
        mBuilder.reset();
        mRoot.reset();
        EXPECT_FALSE(History().IsTransactionOpen());
        EXPECT_EQ(OpenGestureCount(mTable), 0);
    }
}

} // namespace
} // namespace Velquin::Testing
