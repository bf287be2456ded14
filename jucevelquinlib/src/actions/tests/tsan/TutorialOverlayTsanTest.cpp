// The tutorial overlay under ThreadSanitizer: the rendering thread paints the geometry the overlay hands
// over while the message thread moves through the steps, restarts the tutorial and resizes the overlay.
// A program of its own, so that the ThreadSanitizer tree builds only the behaviours part for it.
#include "jucevelquinlib/src/actions/tests/TutorialTestSupport.h"
#include "jucevelquinlib/src/widgets/tests/RegisteredWidgets.h"

#include "jucevelquinlib/src/actions/BehaviourRegistration.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

#include <atomic>
#include <thread>

namespace Velquin::Testing {
namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new RegisteredWidgets<&JuceVelquinLib::RegisterBasicWidgets, &JuceVelquinLib::RegisterBehaviours>);

using JuceVelquinLib::TutoFocusComp;
using JuceVelquinLib::TutoGeometry;
using JuceVelquinLib::TutorialAction;

// What the OpenGL pass does with a finished geometry: dims, then draws each zone's glow band.
int Paint(const TutoGeometry& geometry, juce::Image& image)
{
    juce::Graphics g(image);
    g.fillAll(juce::Colours::transparentBlack);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    for (const juce::Rectangle<int>& r : geometry.dimmed)
        g.fillRect(r);
    int points = 0;
    for (std::size_t i = 0; i < geometry.zones.size(); ++i)
    {
        juce::Path band;
        for (const auto* outline : {&geometry.inner.at(i), &geometry.outer.at(i)})
        {
            if (outline->empty())
                continue;
            band.startNewSubPath(outline->front());
            for (const juce::Point<float>& p : *outline)
                band.lineTo(p);
            band.closeSubPath();
            points += static_cast<int>(outline->size());
        }
        g.setColour(juce::Colours::yellow.withAlpha(0.5f));
        g.fillPath(band);
    }
    return points;
}

class TutorialOverlayTsan : public TutorialFixture
{
};

TEST_F(TutorialOverlayTsan, TsanTheRendererPaintsFinishedGeometryWhileStepsChange)
{
    WriteTutorial("tour.xml", "<screen text=\"a\" cond=\"next\" param=\"Rate\" components=\"RateKnob\"/>"
                              "<screen text=\"b\" cond=\"next\" components=\"RateKnob;MixKnob\" split-zones=\"1\" "
                              "highlight=\"DepthKnob\"/>"
                              "<screen text=\"c\" components=\"MixKnob\"/>");
    ASSERT_TRUE(BuildTutorial("<tuto name=\"Tour\" path=\"tour.xml\"/>")) << mError;
    TutorialAction* action = Action();
    ASSERT_NE(action, nullptr);
    TutoFocusComp* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    action->StartTutorial(0);

    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::atomic<int> painted{0};
    std::thread renderer([&] {
        juce::Image image(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
        while (!done.load())
        {
            const std::shared_ptr<const TutoGeometry> geometry = overlay->GetGeometry();
            painted.fetch_add(Paint(*geometry, image));
            frames.fetch_add(1);
        }
    });
    for (int i = 0; i < 150; ++i)
    {
        if (i % 3 == 0)
            action->StartTutorial(0);
        else
            action->OnNextPressed();
        overlay->setSize(400 - i % 9, 300 - i % 5);
    }
    // The renderer saw frames while the steps changed.
    while (frames.load() < 5)
        std::this_thread::yield();
    done.store(true);
    renderer.join();
    EXPECT_GT(painted.load(), 0);
    action->CloseTutorial();
}

} // namespace
} // namespace Velquin::Testing
