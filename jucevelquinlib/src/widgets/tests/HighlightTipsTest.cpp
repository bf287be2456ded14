// Sound design tips: the containers' predicates, edit button and colours, the veil that leaves tips and
// indicators uncovered, the menu's choices and confirmation, and a container that goes before the veil.
#include "WidgetTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/HighlightContainer.h"
#include "jucevelquinlib/src/widgets/HighlightMenu.h"
#include "jucevelquinlib/src/widgets/HighlightOverlay.h"
#include "jucevelquinlib/src/widgets/Highlightable.h"

#include <cstring>

namespace Velquin::Testing {
namespace {

namespace Lib = JuceVelquinLib;
using Lib::HighlightContainer;
using Lib::HighlightMenu;
using Lib::HighlightOverlay;

// The switches and regions are internal parameters of the plug-in, whose ids have the top bit set: negative
// as int32, and bound all the same (only -1 is unbound).
constexpr std::int32_t Internal(std::uint32_t index)
{
    // For example, index 1 gives 0x80000001, which is -2147483647 as int32. Only index 0x7FFFFFFF
    // would give -1, far above the indices used here.
    return static_cast<std::int32_t>(0x80000000u | index);
}
// Three switches shared by the containers and the menu, then one region per container. kKnobRegion
// is bound by no XML here; it is reached only through RangeKnob.
constexpr std::int32_t kOn = Internal(1);
constexpr std::int32_t kEdit = Internal(2);
constexpr std::int32_t kHover = Internal(3);
constexpr std::int32_t kRegionA = Internal(4);
constexpr std::int32_t kRegionB = Internal(5);
constexpr std::int32_t kKnobRegion = Internal(6);

// One gesture of the journal: begin, the writes, end.
std::vector<std::string> Gesture(std::int32_t id, const std::vector<std::string>& writes)
{
    // Builds the expected journal lines for one parameter, so tests can write their values without
    // repeating the id.
    const std::string n = std::to_string(id);
    std::vector<std::string> lines{"begin " + n};
    // The id goes in after the first word: "data 8 notify" becomes "data <id> 8 notify". Each
    // write therefore needs a space, since substr throws without one. An empty list gives just
    // begin and end.
    for (const std::string& write : writes)
        lines.push_back(write.substr(0, write.find(' ')) + " " + n + write.substr(write.find(' ')));
    lines.push_back("end " + n);
    return lines;
}

// The four role bindings a container needs. The switches are the same for all callers and only the
// region's parameter name changes, so the containers react together but keep their own ranges.
std::string Roles(const std::string& region)
{
    return "<multiple_params param=\"On\" title=\"highlight-on\"/>"
           "<multiple_params param=\"Edit\" title=\"highlight-edit\"/>"
           "<multiple_params param=\"Hover\" title=\"highlight-hover\"/>"
           "<multiple_params param=\"" + region + "\" title=\"highlighted-region\"/>";
}

// A control with a range of its own, as the composed sliders offer.
class RangeKnob : public UI::SmartComponent, public Lib::Highlightable
{
public:
    RangeKnob() : SmartComponent("Knob") {}
    // Offers its own region id, which the container is expected to use in place of the one it was
    // given.
    std::uint32_t GetHighlightParamId() override { return static_cast<std::uint32_t>(kKnobRegion); }
    // Only counts the calls and writes nothing, so a journal taken around it shows what the
    // container itself adds.
    void AddHighlight() override { ++added; }
    void RemoveHighlight() override {}
    int added = 0;
};

class HighlightTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kOn, "On");
        AddParam(kEdit, "Edit");
        AddParam(kHover, "Hover");
        for (auto [id, name] : {std::pair{kRegionA, "RegionA"}, {kRegionB, "RegionB"}, {kKnobRegion, "KnobRegion"}})
        {
            // Regions are data parameters holding two floats, unlike the three switches above,
            // which hold a single value.
            AddParam(id, name).data = true;
            // A low and high of -1 means that there is no tip, so each test starts without any and
            // sets the ranges it needs.
            SetRegion(id, -1.0f, -1.0f);
        }
    }

    void SetRegion(std::int32_t id, float low, float high)
    {
        const float bounds[2] = {low, high};
        // The two floats go in as 8 raw bytes, the same size that Region() expects when it reads
        // them back.
        mTable.SetData(0, id, bounds, sizeof(bounds));
    }
    std::vector<float> Region(std::int32_t id)
    {
        std::vector<float> bounds(2, 0.0f);
        const auto& bytes = mTable.Get(id).bytes;
        // Data of any other size leaves {0, 0}, which equals neither a removed tip {-1, -1} nor
        // the full range {0, 1}, so a missing write cannot pass for either. The copy by memcpy
        // also avoids reading floats from unaligned bytes.
        if (bytes.size() == 8)
            std::memcpy(bounds.data(), bytes.data(), 8);
        return bounds;
    }
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }

    // The veil, two containers ("A bg" with its label, "B" around a bordered control) and, with `menu`,
    // the tips button, the menu and the popup.
    bool BuildTips(const std::string& aAttributes = std::string(), const std::string& extra = std::string(),
                   const std::string& sections = std::string())
    {
        // The positions matter to the pixel tests: A's control covers 30 to 110 in both
        // directions, B's covers x 210 to 290 and y 30 to 110, and Led is listed as an indicator
        // of the veil. "A bg" names neither its control nor its label, so both must be derived,
        // while B names its control and gives an empty label. aAttributes reaches only A's tag.
        return Build("<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" "
                     "bg-color=\"C0000000\" leds=\"Led\"/>"
                     "<smartcomponent title=\"Face\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" bg-color=\"FF505050\"/>"
                     "<smartcomponent title=\"Led\" x=\"360\" y=\"10\" w=\"20\" h=\"20\" bg-color=\"FF20E020\"/>"
                     "<highlightcontainer title=\"A bg\" x=\"20\" y=\"20\" w=\"100\" h=\"100\" highlight-method=\"none\" " +
                     aAttributes + ">" + Roles("RegionA") +
                     "<smartcomponent title=\"A\" x=\"10\" y=\"10\" w=\"80\" h=\"80\" bg-color=\"FF3070C0\"/>"
                     "</highlightcontainer>"
                     "<label title=\"A Text\" x=\"20\" y=\"125\" w=\"100\" h=\"20\" text=\"A\" text-color=\"FFFFFFFF\"/>"
                     "<highlightcontainer title=\"B\" comp=\"BKnob\" label=\"\" x=\"200\" y=\"20\" w=\"100\" h=\"100\" "
                     "highlight-method=\"border\" highlight-color=\"FF00FFFF\">" +
                     Roles("RegionB") +
                     "<smartcomponent title=\"BKnob\" x=\"10\" y=\"10\" w=\"80\" h=\"80\" bg-color=\"FFC07030\"/>"
                     "</highlightcontainer>" +
                     extra, sections);
    }
    // Looked up on each call and not kept, so a test that builds repeatedly does not hold a
    // container from an earlier tree.
    HighlightContainer* A() const { return Find<HighlightContainer>("A bg"); }
    HighlightContainer* B() const { return Find<HighlightContainer>("B"); }

    // Tells the listeners directly and does not flip the toggle state. A test that clicks a toggle
    // button must set its state first.
    void Click(UI::SmartComponent& component)
    {
        const juce::MouseEvent event = MouseEventAt(component, 2.0f, 2.0f);
        for (UI::ISmartComponentListener* listener : component.GetListeners())
            listener->onSmartComponentClicked(&component, event);
    }
};

TEST_F(HighlightTest, BuildFaultsAreNamed)
{
    // Each snippet is complete except for the one fault it names, so the build gets as far as that
    // fault.
    const std::string roles = Roles("RegionA");
    const std::string child = "<smartcomponent title=\"Knob A\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    const std::string overlay = "<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    // Without a highlight-method a plain component is refused as not highlightable, while "none"
    // gets past that check and fails only on the missing name. In the leds case the list is split
    // at the comma and the space stays in the name: " B" is looked up and not found although "B"
    // exists, hence the double space in the message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<highlightcontainer title=\"A\" comp=\"Knob A\" x=\"0\" y=\"0\" w=\"50\" h=\"50\">" + roles + child + "</highlightcontainer>",
         "highlightcontainer: can't find component \"Highlight Overlay\""},
        {"<smartcomponent title=\"SD Tips Overlay\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
         "<highlightcontainer title=\"A\" comp=\"Knob A\" x=\"0\" y=\"0\" w=\"50\" h=\"50\">" + roles + child + "</highlightcontainer>",
         "highlightcontainer: component \"Highlight Overlay\" doesn't have the right type."},
        {overlay + "<highlightcontainer title=\"A\" comp=\"Knob A\" x=\"0\" y=\"0\" w=\"50\" h=\"50\" highlight-method=\"glow\">" +
             roles + child + "</highlightcontainer>",
         "A: highlight-method unknown: glow"},
        {overlay + "<highlightcontainer title=\"A\" comp=\"Knob A\" x=\"0\" y=\"0\" w=\"50\" h=\"50\" label-highlight-method=\"blink\">" +
             roles + child + "</highlightcontainer>",
         "A: highlight-method unknown: blink"},
        {overlay + "<highlightcontainer title=\"A\" comp=\"Knob A\" x=\"0\" y=\"0\" w=\"50\" h=\"50\">" + roles + child +
             "</highlightcontainer>",
         "HighlightContainer: comp 'Knob A' is not highlightable."},
        {overlay + "<highlightcontainer title=\"A\" comp=\"Z\" x=\"0\" y=\"0\" w=\"50\" h=\"50\" highlight-method=\"none\">" +
             roles + child + "</highlightcontainer>",
         "HighlightContainer: can't find component 'Z'"},
        {"<highlight_overlay title=\"Veil\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>", "highlight_overlay: must be named Highlight Overlay"},
        {"<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" leds=\"Knob A, B\"/>" + child +
             "<smartcomponent title=\"B\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>",
         "highlight_overlay: component  B not found."},
        {overlay + "<highlightmenu title=\"M\" x=\"0\" y=\"0\" w=\"10\" h=\"10\">" + Roles("RegionA") + "</highlightmenu>",
         "M: Attribute (button) required not defined"},
    };
    for (const auto& [xml, error] : cases)
    {
        EXPECT_FALSE(Build(xml)) << xml;
        // Searched for rather than compared, as the error may carry more text around the message.
        EXPECT_NE(Error().find(error), std::string::npos) << Error();
    }
}

TEST_F(HighlightTest, NamesFollowTheContainer)
{
    ASSERT_TRUE(BuildTips()) << Error();
    // The " bg" ending is taken off the title to find the control, and " Text" is added to the
    // result for the label. The edit button keeps the full title.
    EXPECT_EQ(A()->GetCompName(), "A");
    EXPECT_EQ(A()->GetLabelName(), "A Text");
    EXPECT_EQ(A()->GetEditButton()->getName(), "A bg Edit");
    // The containers are registered with the veil in the order of the XML.
    EXPECT_EQ(Find<HighlightOverlay>("Highlight Overlay")->GetContainers(),
              (std::vector<HighlightContainer*>{A(), B()}));
    // The edit button's default place.
    EXPECT_EQ(A()->GetEditButton()->getBounds(), juce::Rectangle<int>(6, 6, 24, 34));
}

// on, edit, hover, hover-only, tip -> highlighted, edit button shown (pointer away), dark box
TEST_F(HighlightTest, PredicatesTable)
{
    struct Case
    {
        float on, edit, hover;
        bool hoverOnly, tip;
        bool highlighted, editButton, box;
    };
    // In these rows a tip is needed for everything. Given one, hover or edit highlights, and the
    // "on" switch does so only without hover-only. Row four has "on" with hover-only and stays
    // dark; row six adds edit and lights up. The dark box follows hover, and the edit button
    // follows edit.
    const std::vector<Case> cases = {
        {0, 0, 0, false, true, false, false, false}, {1, 0, 0, false, true, true, false, false},
        {0, 0, 1, false, true, true, false, true},   {1, 0, 0, true, true, false, false, false},
        {0, 0, 1, true, true, true, false, true},    {1, 1, 0, true, true, true, true, false},
        {1, 1, 0, false, false, false, false, false}, {1, 1, 1, false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.on << c.edit << c.hover << c.hoverOnly << c.tip);
        // The parameters outlive each build, so each row sets all of them. They are set before the
        // build, which means the container must take up the present values while it is being built
        // and not wait for a change.
        Set(kOn, c.on);
        Set(kEdit, c.edit);
        Set(kHover, c.hover);
        // 0.2 to 0.6 stands for any real range; -1 for both bounds is the state without a tip.
        SetRegion(kRegionA, c.tip ? 0.2f : -1.0f, c.tip ? 0.6f : -1.0f);
        ASSERT_TRUE(BuildTips(c.hoverOnly ? "hover-only=\"1\"" : "")) << Error();
        EXPECT_EQ(A()->IsHighlighted(), c.highlighted);
        EXPECT_EQ(A()->GetEditButton()->isVisible(), c.editButton);
        EXPECT_EQ(A()->GetAttribute("bg-color").ToColour(),
                  juce::Colour(c.box ? HighlightContainer::kHoverBackground : 0u));
        // The toggle state mirrors the tip even while the button is hidden, so that a later click
        // starts from the right side.
        EXPECT_EQ(A()->GetEditButton()->GetToggleState(), c.tip);
    }
}

TEST_F(HighlightTest, EditModeShowsTheButtonOfATiplessContainerUnderThePointer)
{
    Set(kOn, 1.0f);
    Set(kEdit, 1.0f);
    ASSERT_TRUE(BuildTips()) << Error();
    EXPECT_FALSE(A()->GetEditButton()->isVisible());
    // Sets the pointer state directly; no real mouse position is involved. Without a tip, the
    // pointer is what brings the button up in edit mode.
    A()->SetMouseOver(true);
    EXPECT_TRUE(A()->GetEditButton()->isVisible());
    A()->SetMouseOver(false);
    EXPECT_FALSE(A()->GetEditButton()->isVisible());
}

// With the shipped fonts: the edit button's glyph comes from them.
class HighlightEditButtonTest : public HighlightTest
{
protected:
    void SetUp() override
    {
        // The fonts are dropped before the base fixture starts and again after it has ended, so
        // the buttons here load theirs from the shipped folder and nothing loaded here is left for
        // the next test.
        Lib::AFont::Destroy();
        HighlightTest::SetUp();
    }
    void TearDown() override
    {
        HighlightTest::TearDown();
        Lib::AFont::Destroy();
    }
    // Pixels of the button's area that differ between the button shown and hidden.
    int GlyphPixels(HighlightContainer& container)
    {
        // Paints the whole tree into a fresh software image each time, so two calls differ only by
        // what changed in between.
        const auto paint = [&] {
            juce::Image image(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
            juce::Graphics g(image);
            mRoot->paintEntireComponent(g, false);
            return image;
        };
        Lib::Button* edit = container.GetEditButton();
        // The button's area is translated into the root's coordinates, because the images show the
        // root and not the container.
        const juce::Rectangle<int> area = mRoot->getLocalArea(edit, edit->getLocalBounds());
        const juce::Image shown = paint();
        edit->setVisible(false);
        const juce::Image hidden = paint();
        // The button is left visible whatever it was before, so the caller must have it shown on
        // entry. Hidden on entry, both images would be the same and the count would be 0.
        edit->setVisible(true);
        int differ = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                differ += shown.getPixelAt(x, y) != hidden.getPixelAt(x, y) ? 1 : 0;
        return differ;
    }

    // As a member it is created before SetUp runs and destroyed after TearDown, so the folder is
    // there for the whole life of the fonts.
    ShippedFontsFolder mFonts;
};

// The edit button's glyph is drawn where it stands, and a press anywhere on the button reaches it: it has
// neither image nor background for a hit test by alpha to find.
TEST_F(HighlightEditButtonTest, TheEditButtonShowsAndTakesThePress)
{
    Set(kOn, 1.0f);
    Set(kEdit, 1.0f);
    ASSERT_TRUE(BuildTips()) << Error();
    for (HighlightContainer* container : {A(), B()})
    {
        SCOPED_TRACE(container->getName());
        // Neither container has a tip, so edit mode alone would leave the button hidden.
        container->SetMouseOver(true);
        Lib::Button* edit = container->GetEditButton();
        ASSERT_TRUE(edit->isVisible());
        EXPECT_GT(GlyphPixels(*container), 40);
        // The button covers x 6 to 29 and y 6 to 39. The points are one near the middle, one by
        // the top left corner and the very last pixel at the bottom right.
        for (const juce::Point<int> at : {juce::Point<int>(18, 23), juce::Point<int>(7, 7), juce::Point<int>(29, 39)})
            EXPECT_EQ(container->getComponentAt(at), edit) << at.toString();
        // x = 31 lies just past the right edge, so the button must not take presses outside its
        // bounds.
        EXPECT_NE(container->getComponentAt(juce::Point<int>(31, 23)), edit);
    }
}

TEST_F(HighlightTest, EditButtonSetsTheFullRangeThenRemovesItInOneGestureEach)
{
    Set(kOn, 1.0f);
    Set(kEdit, 1.0f);
    ASSERT_TRUE(BuildTips()) << Error();
    std::vector<std::int64_t> signalled;
    boost::signals2::signal<void(int)>* has = nullptr;
    // This signal has to be created on the container before it can be fetched and connected.
    ASSERT_TRUE(B()->CreateSignal("HasHighlight"));
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(B()->GetSignal("HasHighlight", entry));
    has = boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value);
    has->connect([&](int v) { signalled.push_back(v); });

    Lib::Button* edit = B()->GetEditButton();
    mTable.journal.clear();
    // The click handler reads the toggle state: on writes the full range and off removes it.
    edit->SetToggleState(true, false);
    Click(*edit);
    EXPECT_EQ(Region(kRegionB), (std::vector<float>{0.0f, 1.0f}));
    // One write of 8 bytes, the two floats together, so a listener never sees a new low bound with
    // an old high one.
    EXPECT_EQ(mTable.journal, Gesture(kRegionB, {"data 8 notify"}));
    // The border takes the highlight colour while the tip shows.
    EXPECT_EQ(Find<UI::SmartComponent>("BKnob")->GetAttribute("border-color").ToColour(), juce::Colour(0xFF00FFFFu));
    edit->SetToggleState(false, false);
    Click(*edit);
    EXPECT_EQ(Region(kRegionB), (std::vector<float>{-1.0f, -1.0f}));
    // Alpha is zero here, so the border is invisible again.
    EXPECT_EQ(Find<UI::SmartComponent>("BKnob")->GetAttribute("border-color").ToColour(), juce::Colour(0x00FFFFFFu));
    // Sent on changes only.
    Set(kOn, 1.0f);
    // One entry for the tip appearing and one for it going. Setting "on" to the value it already
    // has adds none.
    EXPECT_EQ(signalled, (std::vector<std::int64_t>{1, 0}));
}

TEST_F(HighlightTest, TheLabelBlendsTowardsItsOwnColour)
{
    // The tip exists before the build but all switches are off, so the label must still have its
    // own colour.
    SetRegion(kRegionA, 0.1f, 0.5f);
    ASSERT_TRUE(BuildTips()) << Error();
    auto* label = Find<UI::SmartComponent>("A Text");
    EXPECT_EQ(label->GetTextColour(), juce::Colours::white);
    Set(kOn, 1.0f);
    // Yellow towards white by 51/256 of the way.
    EXPECT_EQ(label->GetTextColour(), juce::Colour(0xFFFFFF32u));
    Set(kOn, 0.0f);
    EXPECT_EQ(label->GetTextColour(), juce::Colours::white);
}

TEST_F(HighlightTest, TheKnobMethodSharesTheControlsRange)
{
    // The container made by hand below needs the veil of this tree and its builder.
    ASSERT_TRUE(BuildTips()) << Error();
    UI::ParamListSpec spec;
    // ids and names are parallel lists: the entry at one index in names gives the role of the id
    // at the same index.
    spec.ids = {kOn, kEdit, kHover, kRegionA};
    spec.names = {"highlight-on", "highlight-edit", "highlight-hover", "highlighted-region"};
    HighlightContainer container("Knob bg", "Knob", "", mBuilder.get(), std::move(spec));
    auto* knob = new RangeKnob();
    container.setSize(100, 100);
    container.addAndMakeVisible(knob);
    // From here the container owns the knob, so the test does not delete it.
    container.AddOwnedChild(knob);
    // Must come after the knob has been added, as this is where the container finds its control by
    // name and takes over the control's region id.
    container.UpdateAfterChildrenLoading();
    EXPECT_EQ(container.GetRoleIds()[HighlightContainer::kRegion], kKnobRegion);
    // RegionA is no longer consulted: HasTip() follows the knob's own parameter, which still holds
    // -1 for both bounds.
    EXPECT_FALSE(container.HasTip());
    SetRegion(kKnobRegion, 0.5f, 0.75f);
    EXPECT_TRUE(container.HasTip());
    // The control starts the range itself, inside one gesture.
    mTable.journal.clear();
    container.GetEditButton()->SetToggleState(true, false);
    Click(*container.GetEditButton());
    EXPECT_EQ(knob->added, 1);
    // The container opens and closes the gesture and leaves the write to the control. RangeKnob
    // writes nothing, so only begin and end appear.
    EXPECT_EQ(mTable.journal, Gesture(kKnobRegion, {}));
}

TEST_F(HighlightTest, TheVeilLeavesTipsAndIndicatorsUncovered)
{
    // Hover is on and only A has a range, so A is the one container that the veil should spare.
    Set(kHover, 1.0f);
    SetRegion(kRegionA, 0.1f, 0.5f);
    ASSERT_TRUE(BuildTips()) << Error();
    auto* overlay = Find<HighlightOverlay>("Highlight Overlay");
    overlay->Show(std::string());
    // The veil comes first in the XML and would be painted beneath the rest, so it is brought to
    // the front before the picture is taken.
    overlay->toFront(false);
    juce::Image image(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        mRoot->paintEntireComponent(g, false);
    }
    // (60, 60) lies inside A's control. An exact colour match shows that no part of the
    // half-transparent veil was blended over it.
    const juce::Colour knob = image.getPixelAt(60, 60);
    EXPECT_EQ(knob, juce::Colour(0xFF3070C0u)) << "the tip's control stays clear";
    EXPECT_EQ(image.getPixelAt(370, 20), juce::Colour(0xFF20E020u)) << "the indicator stays clear";
    EXPECT_LT(image.getPixelAt(250, 60).getBrightness(), juce::Colour(0xFFC07030u).getBrightness())
        << "a container without a tip is dimmed";
    // A point on the bare face, away from the containers and the indicator.
    EXPECT_LT(image.getPixelAt(200, 250).getBrightness(), juce::Colour(0xFF505050u).getBrightness());
}

TEST_F(HighlightTest, AContainerThatGoesLeavesTheVeilAndTheDesktop)
{
    Set(kOn, 1.0f);
    Set(kEdit, 1.0f);
    ASSERT_TRUE(BuildTips()) << Error();
    auto* overlay = Find<HighlightOverlay>("Highlight Overlay");
    HighlightContainer* a = A();
    // The pointer state is set first, so the container goes while it is in its most active state,
    // with its edit button showing.
    a->SetMouseOver(true);
    mRoot->removeChildComponent(a);
    // Taken out of the tree first, then released by its owner. The pointer is not used after this
    // line.
    mRoot->RemoveOwnedChild(a);
    EXPECT_EQ(overlay->GetContainers(), (std::vector<HighlightContainer*>{B()}));
    // A mouse move reaches the global listeners; none is left dangling.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({5.0f, 5.0f});
    // The condition is never true, so messages are dispatched for the full 30 ms and the mouse
    // move has time to arrive.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(30));
    overlay->repaint();
}

// ---- The menu ----

class HighlightMenuTest : public HighlightTest, public UI::AsyncPopups::MenuPresenter
{
protected:
    void SetUp() override
    {
        HighlightTest::SetUp();
        // The fixture itself becomes the presenter, so each menu request arrives in Present() and
        // no popup is shown.
        UI::AsyncPopups::SetMenuPresenter(this);
        // The menu's RemoveAll signal is connected to A's slot only, so B's range plays no part in
        // the removal test.
        ASSERT_TRUE(BuildTips("", "<button title=\"Tips\" x=\"300\" y=\"250\" w=\"40\" h=\"20\"/>"
                                  "<highlightmenu title=\"Menu\" button=\"Tips\" x=\"350\" y=\"250\" w=\"40\" h=\"20\">"
                                  "<multiple_params param=\"On\" title=\"highlight-on\"/>"
                                  "<multiple_params param=\"Edit\" title=\"highlight-edit\"/>"
                                  "<multiple_params param=\"Hover\" title=\"highlight-hover\"/></highlightmenu>" +
                                  MessagePopup(),
                               "<actions><connect title=\"RemoveAllA\" src=\"Menu\" signal=\"RemoveAll\" "
                               "dest=\"A bg\" slot=\"RemoveHighlight\"/></actions>"))
            << Error();
    }
    void TearDown() override
    {
        // Cleared before the base fixture ends, as the presenter pointer would otherwise outlive
        // this object.
        UI::AsyncPopups::SetMenuPresenter(nullptr);
        HighlightTest::TearDown();
    }
    // The popup that the menu uses for its question: hidden at first, with a title, a message and
    // two buttons at x = 105 and x = 200.
    static std::string MessagePopup()
    {
        std::string xml = "<message-popup title=\"MessagePopup\" x=\"20\" y=\"20\" w=\"300\" h=\"160\" hide=\"1\">"
                          "<button title=\"MessagePopup Title\" x=\"0\" y=\"0\" w=\"300\" h=\"30\"/>"
                          "<smartcomponent title=\"MessagePopup Message\" x=\"0\" y=\"40\" w=\"300\" h=\"60\"/>";
        for (int i = 1; i <= 2; ++i)
            xml += "<button title=\"MessagePopup Buttons " + std::to_string(i) + "\" x=\"" + std::to_string(10 + 95 * i) +
                   "\" y=\"125\" w=\"90\" h=\"30\"/>";
        return xml + "</message-popup>";
    }
    void Present(const std::shared_ptr<UI::MenuRequest>& request, juce::Component&, UI::AsyncPopups::Answer answer) override
    {
        // The request is kept for reading its items and the answer for replying later, so the menu
        // stays open in between as a real one would.
        mShown = request;
        mAnswer = std::move(answer);
    }
    void Choose(int item)
    {
        Menu()->ShowMenu();
        ASSERT_NE(mAnswer, nullptr);
        // Emptied before the call, so an answer is used once, and a menu presented while it runs
        // can store its own without being overwritten.
        auto answer = std::exchange(mAnswer, nullptr);
        answer(item);
    }
    HighlightMenu* Menu() const { return Find<HighlightMenu>("Menu"); }
    float Value(std::int32_t id) { return mTable.Get(id).value; }

    std::shared_ptr<UI::MenuRequest> mShown;
    UI::AsyncPopups::Answer mAnswer;
};

TEST_F(HighlightMenuTest, ChoicesDriveTheSwitches)
{
    Menu()->ShowMenu();
    ASSERT_NE(mShown, nullptr);
    std::vector<std::string> texts;
    // Headers get "# " and separators "-", so the one list of strings checks kinds, texts and
    // order at once.
    for (juce::PopupMenu::MenuItemIterator it(mShown->menu); it.next();)
        texts.push_back((it.getItem().isSectionHeader ? "# " : it.getItem().isSeparator ? "-" : "") +
                        it.getItem().text.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"# Sound Design Tips", "Show Tips", "(Advanced) Edit Tips", "-",
                                               "Remove All"}));
    // From both off, edit mode turns both on; again, only edit mode goes.
    Choose(HighlightMenu::kEditTips);
    // Tips cannot be edited while hidden, so turning edit mode on also sets "on"; turning it off
    // leaves "on" as it is.
    EXPECT_EQ(Value(kEdit), 1.0f);
    EXPECT_EQ(Value(kOn), 1.0f);
    Choose(HighlightMenu::kEditTips);
    EXPECT_EQ(Value(kEdit), 0.0f);
    EXPECT_EQ(Value(kOn), 1.0f);
    mTable.journal.clear();
    Choose(HighlightMenu::kShowTips);
    EXPECT_EQ(Value(kOn), 0.0f);
    // Switching off is a gesture of its own with a single write, and edit mode, already off, is
    // not written again.
    EXPECT_EQ(mTable.journal, Gesture(kOn, {"set 0 notify"}));
    // 0 is what a menu returns when it is dismissed without a choice, so nothing may change.
    Choose(0);
    EXPECT_EQ(Value(kOn), 0.0f);
}

TEST_F(HighlightMenuTest, RemoveAllAsksFirst)
{
    SetRegion(kRegionA, 0.2f, 0.4f);
    auto* popup = Find<Lib::MessagePopup>("MessagePopup");
    // The order matters: 1 is "Cancel" and has to leave the range intact for the second round, in
    // which 0, "Ok", removes it.
    for (int button : {1, 0})
    {
        Choose(HighlightMenu::kRemoveAll);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetTitle()->GetText(), "Remove Tips");
        EXPECT_EQ(popup->GetMessage()->GetText(),
                  "Are you sure you want to remove all Sound Design Tips from this preset ?");
        // Calls the popup's handler as if its button had been clicked. Buttons are counted from 0
        // here, while their titles count from 1.
        popup->onSmartComponentClicked(popup->GetButton(button), MouseEventAt(*popup->GetButton(button), 2, 2));
        EXPECT_FALSE(popup->isVisible());
        // "Cancel" first: the tip stays; "Ok": it goes.
        EXPECT_EQ(Region(kRegionA), button == 1 ? (std::vector<float>{0.2f, 0.4f}) : (std::vector<float>{-1.0f, -1.0f}));
    }
}

TEST_F(HighlightMenuTest, TheTipsButtonDrivesHover)
{
    auto* tips = Find<Lib::Button>("Tips");
    const juce::MouseEvent event = MouseEventAt(*tips, 2, 2);
    // Entering the button previews the tips through the hover switch, without touching "Show
    // Tips".
    Menu()->onSmartComponentMouseEnter(tips, event);
    EXPECT_EQ(Value(kHover), 1.0f);
    // A click copies "Show Tips" (off) into hover.
    Menu()->onSmartComponentClicked(tips, event);
    EXPECT_EQ(Value(kHover), 0.0f);
    // Entered again so that hover is 1 before the exit; after the click it was already 0 and the
    // exit would prove nothing.
    Menu()->onSmartComponentMouseEnter(tips, event);
    Menu()->onSmartComponentMouseExit(tips, event);
    EXPECT_EQ(Value(kHover), 0.0f);
    // The button goes first: the menu forgets it.
    mRoot->removeChildComponent(tips);
    // The menu outlives the button it watches, so it must drop its pointer when the button goes.
    mRoot->RemoveOwnedChild(tips);
    EXPECT_EQ(Menu()->GetWatched(), nullptr);
}

} // namespace
} // namespace Velquin::Testing
