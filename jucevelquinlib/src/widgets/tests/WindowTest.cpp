// The framed popup window built from GUI XML ("window"): its attributes and their errors, the close glyph
// placed in the title bar and closing the window, the bar's drawing at the recorded ratio, and the slot
// that shows or hides the close button.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/AWindow.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::AWindow;

// Makes a left-button event at (1, 1) whose press and current positions are equal, with one click
// and no drag. The same kind of event therefore serves as both the press and the release of a
// plain click on the component.
juce::MouseEvent ClickOn(juce::Component& on)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on, &on,
                            juce::Time::getCurrentTime(), {1.0f, 1.0f}, juce::Time::getCurrentTime(), 1, false);
}

class WindowTest : public WidgetFixture
{
protected:
    // Builds a lone window titled "Win" that starts hidden, with a child "Cover" filling the right
    // half of its top 30 pixels, where the close button goes. Returns nullptr when the build
    // fails, leaving the reason in Error(). Each test finishes with one window before it calls
    // this again.
    AWindow* One(const std::string& attributes, const std::string& geometry = R"(x="0" y="0" w="200" h="100")")
    {
        if (!Build("<window title=\"Win\" " + geometry + " hide=\"1\" " + attributes +
                   "><smartcomponent title=\"Cover\" x=\"100\" y=\"0\" w=\"100\" h=\"30\"/></window>"))
            return nullptr;
        return Find<AWindow>("Win");
    }
};

TEST_F(WindowTest, AttributesAndTheirDefaults)
{
    AWindow* plain = One(R"(window-title="Advanced")");
    ASSERT_NE(plain, nullptr) << Error();
    EXPECT_EQ(plain->GetTitle(), "Advanced");
    ASSERT_NE(plain->GetCloseButton(), nullptr);
    EXPECT_EQ(plain->GetCloseButton()->GetText(), AWindow::kCloseGlyph);
    EXPECT_EQ(plain->GetCloseButton()->getName(), "Win_Close");
    // Title height 26 and no size: a 40 x 40 button sticking out of the bar, with the same gap on its right.
    EXPECT_EQ(plain->GetCloseButton()->getBounds(), juce::Rectangle<int>(200 - 40 + 7, -7, 40, 40));
    EXPECT_TRUE(plain->GetCloseButton()->isVisible());
    // 26 pixels of title height over the 100 pixels of window height.
    EXPECT_FLOAT_EQ(plain->GetTitleRatio(), 0.26f);

    AWindow* sized = One(R"(window-title="T" title-height="30" close-button-size="20" show-close-button="0")");
    ASSERT_NE(sized, nullptr) << Error();
    // The button is centred in the bar, (30 - 20) / 2 = 5, and that gap is used again on the
    // right, so x is 175. By the same rule the default button above gets (26 - 40) / 2 = -7.
    EXPECT_EQ(sized->GetCloseButton()->getBounds(), juce::Rectangle<int>(200 - 20 - 5, 5, 20, 20));
    // show-close-button="0" hides the button but still creates and places it, so the pointer stays
    // valid for showing it later.
    EXPECT_FALSE(sized->GetCloseButton()->isVisible());
}

TEST_F(WindowTest, BuildErrorsKeepTheirTexts)
{
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    // 2147483648 is one more than the largest signed 32-bit integer.
    const std::vector<Case> cases = {
        {"", "Win: Attribute (window-title) required not defined"},
        {R"(window-title="T" title-height="2147483648")", "attribute title-height too big"},
        {R"(window-title="T" show-close-button="3")", "show-close-button"},
        {R"(window-title="T" close-on-escape="yes")", "close-on-escape"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(One(c.attributes), nullptr) << c.attributes;
        // A substring is enough: for the last two cases the message only has to name the
        // attribute.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

TEST_F(WindowTest, TheCloseGlyphAndTheSlotCloseAndShowIt)
{
    AWindow* window = One(R"(window-title="T" close-on-escape="1")");
    ASSERT_NE(window, nullptr) << Error();
    window->Show(std::string());
    ASSERT_TRUE(window->isVisible());
    // A press and release on the glyph, over content that the XML put under the bar's end.
    JuceVelquinLib::Button& close = *window->GetCloseButton();
    // The button spans x 167 to 207 and y -7 to 33, so its centre lands at (187, 13) in the
    // window. That point also lies inside "Cover", so the next check proves that the button is in
    // front.
    const juce::Point<int> glyph = window->getLocalPoint(&close, close.getLocalBounds().getCentre());
    EXPECT_EQ(window->getComponentAt(glyph), &close);
    // Events made by hand do not move the real pointer, so the hover state is set directly before
    // the press.
    close.SetForcedHover(true);
    close.mouseDown(ClickOn(close));
    close.mouseUp(ClickOn(close));
    // Closing hides the window and does not delete it, which is why the test can show it again
    // below.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(close.GetTextColour(), JuceVelquinLib::AColour::Instance().GetColour(JuceVelquinLib::kWindowTitleText))
        << "the glyph keeps its colour after a press";
    window->Show(std::string());
    // Called directly, so no keyboard focus is needed; the true result means that the window
    // consumed the key.
    EXPECT_TRUE(window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(window->isVisible());

    ASSERT_TRUE(window->CreateSlot("CloseOrOpenCloseButton"));
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(window->GetSlot("CloseOrOpenCloseButton", slot));
    // any_cast needs exactly this std::function type and throws on another signature.
    const auto call = boost::any_cast<std::function<void(int)>>(slot.value);
    // The argument works as a "hide" flag: 1 hides the button and 0 shows it.
    call(1);
    EXPECT_FALSE(window->GetCloseButton()->isVisible());
    call(0);
    EXPECT_TRUE(window->GetCloseButton()->isVisible());
}

TEST_F(WindowTest, TheBarFollowsTheRecordedRatioAndTheSeparatorItsAlpha)
{
    // The empty title and the hidden button leave only the bar and the separator to be sampled.
    // Colours are written alpha first, so FF0000FF is opaque blue and FF00FF00 opaque green.
    const std::string colours = R"(window-title="" title-bg-color="FF0000FF" title-text-color="00FFFFFF" )"
                                R"(title-separator-color="FF00FF00" show-close-button="0")";
    AWindow* window = One(colours, R"(x="0" y="0" w="200" h="50")");
    ASSERT_NE(window, nullptr) << Error();
    // Reads the size at each call, so it can be used again after setSize. It runs the window's own
    // Draw, without its children.
    const auto paint = [&] {
        return PaintImage(window->getWidth(), window->getHeight(), [&](juce::Graphics& g) { window->Draw(g); });
    };
    juce::Image image = paint();
    EXPECT_EQ(image.getPixelAt(50, 10).getARGB(), 0xFF0000FFu) << "inside the 26-pixel bar";
    EXPECT_EQ(image.getPixelAt(50, 26).getARGB(), 0xFF00FF00u) << "the separator under it";
    EXPECT_NE(image.getPixelAt(5, 26).getARGB(), 0xFF00FF00u) << "16 pixels in from the sides";
    // The ratio 26 / 50 = 0.52 is kept, so at height 100 the bar is 52 pixels high. Row 45 would
    // lie below a bar fixed at 26.
    window->setSize(200, 100);
    image = paint();
    EXPECT_EQ(image.getPixelAt(50, 45).getARGB(), 0xFF0000FFu) << "twice as high";
    EXPECT_EQ(image.getPixelAt(50, 52).getARGB(), 0xFF00FF00u);

    AWindow* noLine = One(R"(window-title="" title-separator-color="00000000" show-close-button="0")",
                          R"(x="0" y="0" w="200" h="50")");
    ASSERT_NE(noLine, nullptr) << Error();
    const juce::Image plain =
        PaintImage(200, 50, [&](juce::Graphics& g) { noLine->Draw(g); });
    // With a separator of zero alpha, the row under the bar shows the plain window background.
    EXPECT_EQ(plain.getPixelAt(50, 26).getARGB(),
              JuceVelquinLib::AColour::Instance().GetColour(JuceVelquinLib::kWindowBg).getARGB());
}

} // namespace
} // namespace Velquin::Testing
