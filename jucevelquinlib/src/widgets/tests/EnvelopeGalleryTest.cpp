// The envelope editors' gallery (gallery/envelope_gallery.xml) over parameters set here: point shapes,
// rings, randomness markers, the snap grid, bipolar and gradient fills, the four statuses of editors that
// share an area, the loop pins and the sustain mark, and the note curve editor's octave labels and note
// glows; compared with the approved PNG.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/LoopableMultipointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/NoteCurveEditor.h"

#include <boost/any.hpp>

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BasicMultiPointEnvelopEditor;
using JuceVelquinLib::NoteCurveEditor;

// Fills the parameter table with eight envelopes and one note curve, builds the gallery's widgets
// over them and compares a single painted picture with the approved one. The helpers only register
// parameters and the GUI names that map to their ids; the builder takes both over in the test
// body, so registration has to come before the build. Statuses and played notes are applied
// afterwards, to editors that already exist.
class EnvelopeGallery : public WidgetFixture
{
protected:
    // A parameter whose own name differs from the name the GUI file gives it.
    TestParam& Named(std::int32_t id, const std::string& guiName, const std::string& name, float value,
                     int items = 0)
    {
        mNames[guiName] = id;
        TestParam& param = mTable.Add(id, name, value);
        for (int i = 0; i < items; ++i)
            param.items.push_back(std::to_string(i));
        return param;
    }

    // An envelope of 8 slots under `prefix`: its points (x, y), tensions and count.
    void Envelope(const std::string& prefix, std::int32_t base, const std::vector<std::pair<float, float>>& points,
                  const std::vector<float>& tensions)
    {
        // All 8 slots get a parameter; those past the last point repeat it, so `points` must not
        // be empty. With five points, slots 5 to 7 equal slot 4. Ids run from base to base + 15
        // for coordinates, then to base + 22 for tensions, and base + 30 holds the count, so bases
        // 100 apart never collide.
        for (int i = 0; i < 8; ++i)
        {
            const std::pair<float, float> p = i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)]
                                                                                   : points.back();
            AddParam(base + 2 * i, prefix + "X" + std::to_string(i), p.first);
            AddParam(base + 2 * i + 1, prefix + "Y" + std::to_string(i), p.second);
        }
        for (int j = 0; j < 7; ++j)
            AddParam(base + 16 + j, prefix + "T" + std::to_string(j),
                     j < static_cast<int>(tensions.size()) ? tensions[static_cast<std::size_t>(j)] : 0.5f);
        // Stores the last point's index as a fraction of 7. Five points give 4/7 + 0.001;
        // multiplied back by 7 that is 4.007, so truncating as well as rounding yields 4.
        Named(base + 30, prefix + "Count", "EnvelopLastActivePointIndex",
              static_cast<float>(points.size() - 1) / 7.0f + 0.001f, 8);
    }

    static void Status(BasicMultiPointEnvelopEditor& editor, int index, int status)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(editor.GetSlot("Status", entry));
        // The cast needs exactly this function type; any other makes any_cast throw.
        boost::any_cast<std::function<void(int, int)>>(entry.value)(index, status);
    }

    ShippedFontsFolder mFonts;
};

TEST_F(EnvelopeGallery, LooksOfEveryEditor)
{
    Envelope("A", 100, {{0.0f, 0.1f}, {0.12f, 0.85f}, {0.375f, 0.45f}, {0.62f, 0.7f}, {1.0f, 0.15f}},
             {0.5f, 0.3f, 0.75f, 0.5f});
    Named(140, "APhase", "A Feedback Current Phase", 2.0f / 7.0f + 0.001f, 8);
    Named(141, "APhasePos", "A Current Phase Position", 0.4f);
    Named(142, "ASnap", "A Snap To Grid", 1.0f);
    for (int n = 1; n <= 8; ++n)
    {
        // A spread shows once it is wider than the point (64 px against a marker of 95 x 90).
        AddParam(150 + n, "RandX" + std::to_string(n), n == 3 ? 0.9f : 0.0f);
        // Points 2 and 4 spread only vertically and point 3 only horizontally. Taken as shares of
        // the marker, 0.9 of 95 is 85.5, 0.95 of 90 is 85.5 and 0.8 of 90 is 72, all above 64.
        AddParam(160 + n, "RandY" + std::to_string(n), n == 2 ? 0.95f : (n == 4 ? 0.8f : 0.0f));
    }
    Envelope("B", 200, {{0.0f, 0.5f}, {0.2f, 0.9f}, {0.45f, 0.2f}, {0.7f, 0.65f}, {0.88f, 0.4f}},
             {0.5f, 0.2f, 0.8f, 0.5f});
    Envelope("C", 300, {{0.0f, 0.0f}, {0.25f, 0.8f}, {0.6f, 0.55f}, {1.0f, 0.0f}}, {0.3f, 0.5f, 0.7f});
    Envelope("D", 400, {{0.0f, 0.0f}, {0.1f, 0.95f}, {0.3f, 0.3f}, {1.0f, 0.0f}}, {0.5f, 0.7f, 0.4f});
    Envelope("E", 500, {{0.0f, 0.2f}, {0.35f, 0.9f}, {0.7f, 0.4f}, {1.0f, 0.6f}}, {0.5f, 0.5f, 0.5f});
    Envelope("F", 600, {{0.0f, 0.7f}, {0.4f, 0.2f}, {0.8f, 0.8f}, {1.0f, 0.3f}}, {0.6f, 0.4f, 0.5f});
    // The first pair spells out its type so that the braced list can be deduced. G and H get the
    // same shape and differ only in the display switch, 1 against 0.
    for (const auto& [prefix, base] : {std::pair<std::string, std::int32_t>{"G", 700}, {"H", 800}})
    {
        Envelope(prefix, base, {{0.0f, 0.0f}, {0.1f, 0.9f}, {0.3f, 0.6f}, {0.55f, 0.6f}, {0.8f, 0.3f}, {1.0f, 0.0f}},
                 {0.35f, 0.5f, 0.5f, 0.6f, 0.5f});
        // Sustain is index 3, the point at x 0.55, and the loop starts at index 1, the point at x
        // 0.1.
        Named(base + 31, prefix + "Sustain", prefix + " Sustain Point", 3.0f / 7.0f + 0.001f, 8);
        Named(base + 32, prefix + "LoopStart", prefix + " Loop Start", 1.0f / 7.0f + 0.001f, 8);
        Named(base + 33, prefix + "LoopSwitch", prefix + " Display Sust Point", prefix == "G" ? 1.0f : 0.0f);
    }
    for (int k = 0; k < 128; ++k)
        AddParam(1000 + k, "Note" + std::to_string(k), 0.0f);
    NoteCurveEditor::Block block;
    block.count = 4;
    const float xs[] = {0.0f, 0.3f, 0.7f, 1.0f};
    const float ys[] = {0.8f, 0.25f, 0.45f, 0.1f};
    const float cs[] = {-3.0f, 0.0f, 4.0f};
    for (int i = 0; i < 4; ++i)
    {
        block.x[i] = xs[i];
        block.y[i] = ys[i];
        // Four points have three segments between them, so `cs` has no fourth entry to read.
        if (i < 3)
            block.curvature[i] = cs[i];
    }
    TestParam& curve = AddParam(1200, "NoteCurve");
    curve.data = true;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&block);
    // Copies the whole struct as raw memory, so the block must be completely filled before this
    // line.
    curve.bytes.assign(bytes, bytes + sizeof(block));
    AddParam(1201, "NoteTable").data = true;
    WriteImage("sustain.png", 24, 24, [](juce::Graphics& g) {
        g.setColour(juce::Colour(0xFFFFC94Au));
        g.fillEllipse(2.0f, 2.0f, 20.0f, 20.0f);
        g.setColour(juce::Colour(0xFF15161Cu));
        g.fillRect(9.0f, 6.0f, 6.0f, 12.0f);
    });

    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(820, 880);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    // The names are copied here, so a later call to Named would not reach the builder.
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/envelope_gallery.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    for (const auto& [name, index, status] :
         {std::tuple<const char*, int, int>{"EnvC1", 0, 1}, {"EnvC2", 1, 3}, {"EnvD1", 2, 2}, {"EnvD2", 3, 0}})
    {
        auto* editor = Find<BasicMultiPointEnvelopEditor>(name);
        ASSERT_NE(editor, nullptr) << name;
        Status(*editor, index, status);
        EXPECT_EQ(editor->GetStatus(), status) << name;
    }
    auto* notes = Find<NoteCurveEditor>("Notes");
    ASSERT_NE(notes, nullptr);
    // Ids 1036, 1060 and 1067 leave zero only after the build, at three different levels.
    for (const auto& [note, value] : {std::pair<int, float>{36, 1.0f}, {60, 0.6f}, {67, 0.3f}})
        mTable.SetValue(0, 1000 + note, value);
    // Calling the callback directly gives one tick without waiting for a message loop.
    notes->timerCallback(); // the played notes begin to fade
    EXPECT_TRUE(Find<JuceVelquinLib::LoopableMultipointEnvelopEditor>("LoopOn")->IsLoopOn());

    const juce::Image image = PaintImage(820, 880, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    // A mismatch does not end the test here, so the timer is still stopped below.
    EXPECT_TRUE(MatchesApproved(image, "envelope_gallery", 12, 200));
    notes->stopTimer();
}

} // namespace
} // namespace Velquin::Testing
