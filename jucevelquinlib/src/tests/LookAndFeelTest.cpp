// The look and feel: the "lookandfeel" element, JUCE's colour identifiers, font fallbacks, and JUCE widgets
// drawn through it compared with their approved images.
#include "ImageCheck.h"
#include "ShippedFontsSupport.h"
#include "UiTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <gtest/gtest.h>

namespace Velquin::JuceVelquinLib {
namespace {

using DeclarativeUI::XmlBuildContext;
using Testing::MatchesApproved;
using Testing::PaintImage;
using Testing::ThrownMessage;

// Look() creates the shared instance on first use and TearDown destroys it, so a test starts from
// the built-in settings and may change them freely.
class LookAndFeelTest : public ::testing::Test
{
protected:
    // JUCE's own default is put back before the instance goes, so that no component is left
    // drawing through a look and feel that is being deleted.
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        ALookAndFeel::Destroy();
    }
    ALookAndFeel& Look() { return ALookAndFeel::Instance(); }
    // Wraps the children in the root element and applies them to the shared instance. Repeated
    // calls within a test add to one another, and an exception from a bad element reaches the
    // caller.
    void Read(const std::string& children)
    {
        const Testing::Xml xml("<lookandfeel>" + children + "</lookandfeel>");
        Look().InitFromXML(xml.Root(), mContext);
    }
    XmlBuildContext mContext;
};

TEST_F(LookAndFeelTest, TheElementSetsMetricsColoursSkinsAndTheToggleDrawing)
{
    // The defaults are checked before the first Read, since the instance keeps what it reads until
    // TearDown.
    EXPECT_EQ(Look().GetMetric(kComboRoundedCorner), 5.0f);
    EXPECT_EQ(Look().GetMetric(kPopupMenuItemHeight), 42.0f);
    EXPECT_TRUE(Look().UsesJuceToggleDrawing());
    Read(R"(<constants name="combo-roundedcorner" value="3"/><colour name="popupmenu-bg" value="FF123456"/>)"
         R"(<skin name="night"><style name="title" color="FF00FF00"/></skin><user_togglebutton/>)");
    EXPECT_EQ(Look().GetMetric(kComboRoundedCorner), 3.0f);
    // The named colour is looked up through JUCE's identifier, which shows that reading it also
    // updates the colour table JUCE's widgets use.
    EXPECT_EQ(Look().findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xFF123456u));
    EXPECT_EQ(AColour::Instance().GetSkins().at("night").at("title"), juce::Colour(0xFF00FF00u));
    EXPECT_FALSE(Look().UsesJuceToggleDrawing());
    Read(R"(<constants name="scrollbar-thumbindent" value="x"/>)"); // a second file keeps what the first set
    // Text that is not a number reads as 0 and raises no exception.
    EXPECT_EQ(Look().GetMetric(kScrollbarThumbIndent), 0.0f);
    EXPECT_FALSE(Look().UsesJuceToggleDrawing());
    EXPECT_EQ(Look().GetMetric(kComboRoundedCorner), 3.0f);
}

TEST_F(LookAndFeelTest, ReportsBadElements)
{
    // A row is read inside a root element of its own and compared with the whole message, so a
    // reworded exception has to be changed here too.
    const struct
    {
        const char* children;
        const char* message;
    } cases[] = {
        {R"(<constants name="combo-size" value="3"/>)", "Attribute combo-size not initialized on lookandfeel CTOR"},
        {R"(<constants value="3"/>)", "Attribute (name) required not defined"},
        {R"(<colour name="window-bg"/>)", "Attribute (value) required not defined"},
        {R"(<colour name="no-such-colour" value="FF000000"/>)", "Colour no-such-colour not defined."},
        {R"(<skin/>)", "Attribute (name) required not defined"},
        {R"(<font name="x"/>)", "[XML] Invalid Node in LookAndFeel: font"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Read(c.children); }), c.message) << c.children;
}

TEST_F(LookAndFeelTest, SetsJucesColoursFromTheNamedColours)
{
    // The first two checks follow whatever the named colours are; the three after them pin fixed
    // values, so a palette change has to be repeated there.
    EXPECT_EQ(Look().findColour(juce::ComboBox::backgroundColourId), AColour::Instance().GetColour(kComboboxBg));
    EXPECT_EQ(Look().findColour(juce::ScrollBar::thumbColourId), AColour::Instance().GetColour(kScrollbarThumb));
    EXPECT_EQ(Look().findColour(juce::TextButton::textColourOnId), juce::Colour(0xFF99B9E7u));
    EXPECT_EQ(Look().findColour(juce::TooltipWindow::outlineColourId), juce::Colour(0xFF9AE6FFu));
    EXPECT_EQ(Look().findColour(juce::TextEditor::shadowColourId), juce::Colour(0xFF555555u));
}

TEST_F(LookAndFeelTest, MissingFontFilesFallBack)
{
    // Capturing has to begin before the first font is asked for. This fixture registers no folder
    // of shipped fonts, so the lookup fails and the fallback is used.
    Testing::LogCapture log("description debug\n");
    EXPECT_EQ(Look().GetIconFont().getHeight(), 15.0f);
    // The repeated call has to log again: two matches below mean that a missing file is looked for
    // anew and the failure is not remembered.
    EXPECT_EQ(Look().GetIconFont().getHeight(), 15.0f);
    EXPECT_EQ(log.Matching("Font fontawesome-webfont.ttf not existing on folder fonts/").size(), 2u);
    EXPECT_EQ(Look().GetBrandFont().getHeight(), 15.0f);
    // Measured in points, not in the pixel height used above. The tolerance absorbs the rounding
    // of the conversion.
    EXPECT_FLOAT_EQ(Look().GetTextFont().getHeightInPoints(), 42.0f);
}

TEST_F(LookAndFeelTest, TheCloseButtonShowsItsGlyphInThreeShades)
{
    // The factory hands over a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<juce::Button> button(Look().createDocumentWindowButton(juce::DocumentWindow::closeButton));
    auto* drawable = dynamic_cast<juce::DrawableButton*>(button.get());
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->getName(), "Close");
    // Casting to a reference throws std::bad_cast when the image is not text, where a pointer cast
    // would give null and be dereferenced.
    const auto colourOf = [](juce::Drawable* image) { return dynamic_cast<juce::DrawableText&>(*image).getColour(); };
    // U+E905 lies in the range that ShippedFontsTest.cpp takes from the brand font.
    EXPECT_EQ(dynamic_cast<juce::DrawableText&>(*drawable->getNormalImage()).getText(),
              juce::String::charToString(0xE905));
    EXPECT_EQ(colourOf(drawable->getNormalImage()), juce::Colours::white);
    EXPECT_EQ(colourOf(drawable->getOverImage()), juce::Colour(0xFFC4C4C4u));
    EXPECT_EQ(colourOf(drawable->getDownImage()), juce::Colour(0xFF9F9F9Fu));
}

TEST_F(LookAndFeelTest, ScrollbarAndLinearBarGeometry)
{
    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&Look());
    bar.setColour(juce::ScrollBar::backgroundColourId, juce::Colour(0x00000000u));
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::white);
    const juce::Image scroll = PaintImage(10, 60, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        // The thumb starts at 10 and is 30 long, so it covers rows 10 to 39: row 25 crosses it and
        // row 5 lies above it. Across the width of 10, an indent of 2 on either side leaves
        // columns 2 to 7 white.
        Look().drawScrollbar(g, bar, 0, 0, 10, 60, true, 10, 30, false, false);
    });
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(scroll.getPixelAt(x, 25) == juce::Colours::white, x >= 2 && x < 8) << x;
    EXPECT_EQ(scroll.getPixelAt(5, 5), juce::Colours::black); // no track: transparent background colour
    bar.setLookAndFeel(nullptr);

    juce::Slider slider(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setColour(juce::Slider::thumbColourId, juce::Colours::white);
    const juce::Image bar40 = PaintImage(100, 10, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        // The slider position is a pixel coordinate, not a value. The bar runs from the left edge
        // 10 up to but not including 40, which makes 30 white columns; 10 and 90 are the two ends
        // of the travel.
        Look().drawLinearSlider(g, 10, 0, 80, 10, 40.0f, 10.0f, 90.0f, juce::Slider::LinearBar, slider);
    });
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(bar40.getPixelAt(x, 5) == juce::Colours::white, x >= 10 && x < 40) << x;
}

// ---- JUCE widgets drawn through the look and feel ----

// Drawn with the shipped fonts.
class LookAndFeelImages : public LookAndFeelTest
{
protected:
    // Fonts already loaded are dropped, so that they come from the folder mFonts has registered.
    // The default look and feel is cleared again by the inherited TearDown.
    void SetUp() override
    {
        AFont::Destroy();
        juce::LookAndFeel::setDefaultLookAndFeel(&Look());
    }
    // As a member it is built before SetUp runs, so the copied fonts are in place when the first
    // one is loaded.
    Testing::ShippedFontsFolder mFonts;
    // Draws the component without a window. The canvas takes its size from the component, so
    // bounds must be set first.
    static juce::Image Snapshot(juce::Component& component)
    {
        return PaintImage(component.getWidth(), component.getHeight(),
                          [&](juce::Graphics& g) { component.paintEntireComponent(g, false); });
    }
};

TEST_F(LookAndFeelImages, WidgetsMatchApprovedImages)
{
    juce::ComboBox combo;
    combo.setBounds(0, 0, 140, 26);
    combo.addItem("Item", 1);
    combo.setSelectedId(1);
    EXPECT_TRUE(MatchesApproved(Snapshot(combo), "laf_combo_box"));
    // The constant stays on the shared instance, so the snapshot with one triangle has to be taken
    // before this.
    Read(R"(<constants name="combo-two-triangles" value="1"/>)");
    combo.repaint();
    EXPECT_TRUE(MatchesApproved(Snapshot(combo), "laf_combo_box_two_triangles"));

    juce::TextButton text("Press");
    text.setBounds(0, 0, 80, 28);
    // Forces the hover look, since no mouse takes part in the test.
    text.setState(juce::Button::buttonOver);
    EXPECT_TRUE(MatchesApproved(Snapshot(text), "laf_text_button_highlighted"));

    juce::ToggleButton juceToggle("Juce");
    juceToggle.setBounds(0, 0, 100, 24);
    juceToggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(MatchesApproved(Snapshot(juceToggle), "laf_toggle_button_juce"));
    // Switches the shared instance to its own toggle drawing. The same button, still ticked, then
    // gives the second picture, so the two differ only by the drawing routine.
    Read("<user_togglebutton/>");
    EXPECT_TRUE(MatchesApproved(Snapshot(juceToggle), "laf_toggle_button_own"));

    const juce::Image menu = PaintImage(160, 100, [&](juce::Graphics& g) {
        Look().drawPopupMenuBackground(g, 160, 100);
        // The flags are, in order: separator, active, highlighted, ticked, has submenu. The rows
        // of 30, 10, 30 and 30 pixels fill the canvas height of 100 exactly.
        Look().drawPopupMenuItem(g, {0, 0, 160, 30}, false, true, true, true, false, "Highlighted", "", nullptr,
                                 nullptr);
        Look().drawPopupMenuItem(g, {0, 30, 160, 10}, true, true, false, false, false, "", "", nullptr, nullptr);
        Look().drawPopupMenuItem(g, {0, 40, 160, 30}, false, false, false, false, true, "Inactive", "", nullptr,
                                 nullptr);
        Look().drawPopupMenuItem(g, {0, 70, 160, 30}, false, true, false, false, false, "Plain", "Ctrl+P", nullptr,
                                 nullptr);
    });
    EXPECT_TRUE(MatchesApproved(menu, "laf_popup_menu_items"));

    const juce::Image small = PaintImage(120, 40, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        // The first flag is the open state, so this box is drawn closed and the next one open.
        Look().drawTreeviewPlusMinusBox(g, {4.0f, 4.0f, 14.0f, 14.0f}, juce::Colours::white, false, false);
        Look().drawTreeviewPlusMinusBox(g, {24.0f, 4.0f, 14.0f, 14.0f}, juce::Colours::white, true, false);
        // The resizer draws from its own origin, so the origin is moved to x = 80, where its 40
        // pixels end at the canvas edge. Restoring the state undoes the shift.
        g.saveState();
        g.setOrigin(80, 0);
        Look().drawCornerResizer(g, 40, 40, false, false);
        g.restoreState();
    });
    EXPECT_TRUE(MatchesApproved(small, "laf_tree_boxes_and_resizer"));

    // juce::BubbleComponent is abstract, so both methods must exist for an object to be made.
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize(int& w, int& h) override { w = h = 10; }
        void paintContent(juce::Graphics&, int, int) override {}
    } bubbleComponent;
    const juce::Image bubble = PaintImage(120, 60, [&](juce::Graphics& g) {
        // The tip at y = 56 lies below the body, which ends at y = 44, so the arrow points down.
        Look().drawBubble(g, bubbleComponent, {60.0f, 56.0f}, {10.0f, 4.0f, 100.0f, 40.0f});
    });
    EXPECT_TRUE(MatchesApproved(bubble, "laf_bubble"));

    // The last argument keeps the window off the desktop, so no native window is opened.
    juce::DocumentWindow window("Window title", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setUsingNativeTitleBar(false);
    window.setBounds(0, 0, 200, 80);
    const juce::Image title = PaintImage(200, 26, [&](juce::Graphics& g) {
        // The title gets 150 pixels starting at x = 4, without an icon and aligned to the left.
        Look().drawDocumentWindowTitleBar(window, g, 200, 26, 4, 150, nullptr, true);
    });
    EXPECT_TRUE(MatchesApproved(title, "laf_title_bar"));

    std::unique_ptr<juce::Button> close(Look().createDocumentWindowButton(juce::DocumentWindow::closeButton));
    close->setBounds(0, 0, 24, 24);
    const juce::Image closeStates = PaintImage(72, 24, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        // setOrigin is relative to the current origin, so the shifts add up and the three states
        // land at x = 0, 24 and 48 of the 72 pixels.
        for (const auto state : {juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown})
        {
            close->setState(state);
            close->paintEntireComponent(g, false);
            g.setOrigin(24, 0);
        }
    });
    EXPECT_TRUE(MatchesApproved(closeStates, "laf_close_button_states"));
}

} // namespace
} // namespace Velquin::JuceVelquinLib
