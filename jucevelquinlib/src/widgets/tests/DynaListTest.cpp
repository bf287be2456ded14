// The dynamic list: rows copied from the template with numbered names, stacked with the scaled padding,
// grown and shrunk through its slots, connections made inside each row only, the gap of a hidden row
// closed, and every error of the build and of the slots.
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/DynaList.h"
#include "jucevelquinlib/src/widgets/Shadower.h"
#include "jucevelquinlib/src/widgets/Spinner.h"

#include <boost/any.hpp>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::DynaList;

// Builds lists from one small template, a row holding a button and a label, and checks the rows'
// names, positions and visibility and the list's height. Attributes are spliced into the list's
// opening tag and connections into its signals element, so a test changes just the part it is
// about. The tests then resize the list through its slots, or toggle a button inside a row and
// look at which label closed. Refusals show up either in the build's error text or in the captured
// log.
std::string ListXml(const std::string& attributes, const std::string& connects = std::string())
{
    return "<dynalist title=\"List\" x=\"0\" y=\"0\" w=\"200\" h=\"30\" template-comp=\"Row\" " + attributes +
           ">"
           "<smartcomponent title=\"Row\" x=\"0\" y=\"0\" w=\"200\" h=\"30\">"
           "<button title=\"Button\" x=\"0\" y=\"0\" w=\"40\" h=\"30\"/>"
           "<smartcomponent title=\"Label\" x=\"50\" y=\"0\" w=\"100\" h=\"30\"/>"
           "</smartcomponent>"
           "<signals>" +
           connects + "</signals></dynalist>";
}

// Written with the template's own names, without a row number. Turning a row's button off hides a
// label, so the hidden label shows where the signal went.
const std::string kConnect = "<connect src=\"Button\" signal=\"ToggleOff\" dest=\"Label\" slot=\"CloseComponentVoid\"/>";

class DynaListTest : public WidgetFixture
{
protected:
    DynaList* BuildList(const std::string& attributes, const std::string& connects = kConnect)
    {
        // An expectation instead of an assertion, as a function returning a value cannot use
        // ASSERT; callers check the pointer themselves.
        EXPECT_TRUE(Build(ListXml(attributes, connects))) << Error();
        return Find<DynaList>("List");
    }
    static std::vector<std::string> RowNames(const DynaList& list)
    {
        std::vector<std::string> names;
        for (const UI::SmartComponent* row : list.GetElements())
            names.push_back(row->getName().toStdString());
        return names;
    }
    static std::vector<int> RowTops(const DynaList& list)
    {
        std::vector<int> tops;
        // Positions are relative to the list, the rows' parent.
        for (const UI::SmartComponent* row : list.GetElements())
            tops.push_back(row->getY());
        return tops;
    }
    // Returns a copy of the stored function. Sig must match the slot's signature exactly, or
    // any_cast throws boost::bad_any_cast.
    template <typename Sig>
    static std::function<Sig> Slot(DynaList& list, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        // Some slots may not exist until asked for: when the first lookup fails, the slot is
        // created and looked up again.
        EXPECT_TRUE(list.GetSlot(name, entry) || (list.CreateSlot(name) && list.GetSlot(name, entry))) << name;
        return boost::any_cast<std::function<Sig>>(entry.value);
    }

    LogCapture mLog{"gui error\n"};
};

TEST_F(DynaListTest, InitialRowsAreNumberedCopiesStackedWithThePadding)
{
    DynaList* list = BuildList("initial-nb-elem=\"3\" padding=\"5\"");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(RowNames(*list), (std::vector<std::string>{"0Row", "1Row", "2Row"}));
    // Each row is 30 high and followed by 5 of padding, which gives 0, 35 and 70. No padding
    // follows the last row, so the height is 70 + 30.
    EXPECT_EQ(RowTops(*list), (std::vector<int>{0, 35, 70}));
    EXPECT_EQ(list->getHeight(), 100) << "the list reaches the third row's lower edge";
    // The template serves as the pattern only and takes no place among the visible rows.
    EXPECT_FALSE(list->GetTemplate()->isVisible());
    UI::SmartComponent* row1 = list->GetElements()[1];
    // The number goes in front of every name inside the row as well, so widgets of different rows
    // never share a name.
    EXPECT_NE(row1->GetChildByName("1Button", true), nullptr);
    EXPECT_NE(row1->GetChildByName("1Label", true), nullptr);
    EXPECT_NE(dynamic_cast<Button*>(row1->GetChildByName("1Button", true)), nullptr) << "a button stays a button";
}

// A row keeps what its template's widgets are: a shadower still casts the template's shadow at the
// template's height, a spinner turns at the template's speed.
TEST_F(DynaListTest, ShadowersAndSpinnersOfTheTemplateStayWhatTheyAreInEveryRow)
{
    ASSERT_TRUE(Build("<dynalist title=\"List\" x=\"0\" y=\"0\" w=\"200\" h=\"40\" template-comp=\"Row\" "
                      "initial-nb-elem=\"2\">"
                      "<smartcomponent title=\"Row\" x=\"0\" y=\"0\" w=\"200\" h=\"40\">"
                      "<shadower title=\"Shade\" x=\"0\" y=\"0\" w=\"80\" h=\"40\" radius=\"6\" off-x=\"4\" "
                      "off-y=\"2\" alpha=\"0.5\">"
                      "<button title=\"Inner\" x=\"0\" y=\"0\" w=\"80\" h=\"40\"/></shadower>"
                      "<spinner title=\"Spin\" x=\"100\" y=\"0\" w=\"20\" h=\"20\" text=\"*\" period=\"2\"/>"
                      "</smartcomponent></dynalist>"))
        << Error();
    DynaList* list = Find<DynaList>("List");
    ASSERT_NE(list, nullptr);
    // The template's widgets keep their names without a number, which is how the originals are
    // told from the copies.
    auto* shade = dynamic_cast<JuceVelquinLib::Shadower*>(list->GetTemplate()->GetChildByName("Shade", true));
    auto* spin = dynamic_cast<JuceVelquinLib::Spinner*>(list->GetTemplate()->GetChildByName("Spin", true));
    ASSERT_NE(shade, nullptr);
    ASSERT_NE(spin, nullptr);
    for (std::size_t row = 0; row < 2; ++row)
    {
        const std::string prefix = std::to_string(row);
        UI::SmartComponent* element = list->GetElements()[row];
        auto* shadeCopy = dynamic_cast<JuceVelquinLib::Shadower*>(element->GetChildByName(prefix + "Shade", true));
        ASSERT_NE(shadeCopy, nullptr) << "row " << row << ": the shadower became a plain component";
        const juce::DropShadow shadow = shadeCopy->GetDropShadow();
        EXPECT_EQ(shadow.radius, shade->GetDropShadow().radius) << row;
        EXPECT_EQ(shadow.offset, shade->GetDropShadow().offset) << row;
        EXPECT_EQ(shadow.colour, shade->GetDropShadow().colour) << row;
        // Fixed values beside the comparison with the template: if the template itself had lost
        // its attributes, copy and original would still agree.
        EXPECT_EQ(shadow.radius, 6) << row;
        EXPECT_EQ(shadow.offset, juce::Point<int>(4, 2)) << row;
        // The copy must also know what it wraps, here the button placed inside the shadower.
        EXPECT_TRUE(shadeCopy->IsChildAButton()) << row;
        auto* spinCopy = dynamic_cast<JuceVelquinLib::Spinner*>(element->GetChildByName(prefix + "Spin", true));
        ASSERT_NE(spinCopy, nullptr) << "row " << row << ": the spinner became a plain component";
        EXPECT_FLOAT_EQ(spinCopy->GetAngleStep(), spin->GetAngleStep()) << row;
        // For a period of 2 the step comes to about 0.0628, checked as a number for the same
        // reason as the shadow's values.
        EXPECT_FLOAT_EQ(spinCopy->GetAngleStep(), static_cast<float>(125.66370614359172 / 2000.0)) << row;
    }
}

TEST_F(DynaListTest, AConnectionLinksTheWidgetsOfItsOwnRowOnly)
{
    DynaList* list = BuildList("initial-nb-elem=\"3\"");
    ASSERT_NE(list, nullptr);
    auto* button = dynamic_cast<Button*>(list->GetElements()[1]->GetChildByName("1Button", true));
    ASSERT_NE(button, nullptr);
    // The connection listens to ToggleOff, so the button has to be on before turning it off is a
    // change.
    button->SetToggleState(true);
    button->SetToggleState(false);
    for (int row = 0; row < 3; ++row)
    {
        const std::string label = std::to_string(row) + "Label";
        // Only the label of row 1 may be hidden; a connection crossing rows would also close one
        // in row 0 or 2.
        EXPECT_EQ(list->GetElements()[static_cast<std::size_t>(row)]->GetChildByName(label, true)->isVisible(),
                  row != 1)
            << label;
    }
}

TEST_F(DynaListTest, GrownAndShrunkThroughItsSlots)
{
    DynaList* list = BuildList("initial-nb-elem=\"3\" padding=\"4\"");
    ASSERT_NE(list, nullptr);
    const auto resize = Slot<void(int)>(*list, "Resize");
    const auto emplace = Slot<void()>(*list, "EmplaceBack");
    const auto remove = Slot<void()>(*list, "DeleteBack");

    // Shrinking takes rows from the end, so the first one stays.
    resize(1);
    EXPECT_EQ(RowNames(*list), std::vector<std::string>{"0Row"});
    EXPECT_EQ(list->getHeight(), 30);
    emplace();
    EXPECT_EQ(RowNames(*list), (std::vector<std::string>{"0Row", "1Row"})) << "named by position";
    EXPECT_EQ(RowTops(*list), (std::vector<int>{0, 34}));
    resize(-2);
    EXPECT_EQ(list->GetElements().size(), 2u) << "a negative count means nothing";
    resize(5);
    EXPECT_EQ(RowNames(*list), (std::vector<std::string>{"0Row", "1Row", "2Row", "3Row", "4Row"}));
    // Five rows with four gaps: four times 30 + 4, and the last row without padding, 166 in all.
    EXPECT_EQ(list->getHeight(), 4 * 34 + 30);
    // Each new row's connection works in that row.
    auto* button = dynamic_cast<Button*>(list->GetElements()[4]->GetChildByName("4Button", true));
    ASSERT_NE(button, nullptr);
    button->SetToggleState(true);
    button->SetToggleState(false);
    EXPECT_FALSE(list->GetElements()[4]->GetChildByName("4Label", true)->isVisible());

    // Six removals for five rows: the last one meets an empty list and must change nothing.
    for (int i = 0; i < 6; ++i)
        remove();
    EXPECT_TRUE(list->GetElements().empty());
    EXPECT_EQ(list->getHeight(), 1) << "an empty list is one pixel high";

    // Beyond the bound the slot is refused and logged; the rows stay.
    resize(3);
    // One above the bound is refused as a whole, not cut down to the bound, so the three rows
    // stay.
    resize(static_cast<int>(DynaList::kMaxElements) + 1);
    EXPECT_EQ(list->GetElements().size(), 3u);
    EXPECT_FALSE(mLog.Matching("refused to hold").empty());
    // The bound itself is allowed. The single row asked for after it is refused, with a log text
    // of its own.
    resize(static_cast<int>(DynaList::kMaxElements));
    emplace();
    EXPECT_EQ(list->GetElements().size(), DynaList::kMaxElements);
    EXPECT_FALSE(mLog.Matching("refused a row").empty());
}

TEST_F(DynaListTest, AHiddenRowLeavesNoGapWhenARowResizes)
{
    DynaList* list = BuildList("initial-nb-elem=\"3\" padding=\"5\"");
    ASSERT_NE(list, nullptr);
    list->GetElements()[1]->setVisible(false);
    // Hiding the row is followed by a resize, which brings the new layout. Row 0 is now 40 high,
    // so row 2 moves from 70 to 40 + 5, and the height is 45 + 30: the hidden row counts neither
    // its height nor its padding.
    list->GetElements()[0]->setSize(200, 40);
    EXPECT_EQ(list->GetElements()[2]->getY(), 45);
    EXPECT_EQ(list->getHeight(), 75);
}

// The padding scales with the GUI.
class ScaledList : public DynaList
{
public:
    using DynaList::DynaList;
    // A fixed scale makes the expected padding independent of the GUI the list sits in.
    float GetScale() const override { return 1.5f; }
};

TEST_F(DynaListTest, PaddingScalesWithTheGui)
{
    // This list with no rows is built only to get a finished template to copy.
    ASSERT_NE(BuildList("initial-nb-elem=\"0\""), nullptr);
    UI::SmartComponent* row = Find<DynaList>("List")->GetTemplate();
    JuceVelquinLib::DynaListAttributes attributes;
    attributes.mPadding = 5;
    attributes.mTemplateName = "Row";
    ScaledList scaled("Scaled", attributes);
    scaled.setSize(200, 30);
    // The empty prefix keeps the name "Row", which has to equal mTemplateName for the new list to
    // find its template.
    auto* copy = scaled.CloneComponent(row, "");
    scaled.addAndMakeVisible(copy);
    scaled.AddOwnedChild(copy);
    // Here the test does by hand what a build would do. The template must already be a child at
    // this point, and Resize comes after it because rows are copied from that template.
    scaled.UpdateAfterChildrenLoading();
    scaled.Resize(2);
    // 5 times 1.5 is 7.5, cut to 7, so the second row starts at 30 + 7.
    EXPECT_EQ(RowTops(scaled), (std::vector<int>{0, 37})) << "a padding of 5 at 1.5 leaves 7 pixels";
}

TEST_F(DynaListTest, EveryBuildErrorNamesItsCause)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    const std::string missingTemplate =
        "<dynalist title=\"List\" x=\"0\" y=\"0\" w=\"200\" h=\"30\" template-comp=\"Nowhere\">"
        "<smartcomponent title=\"Row\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"/></dynalist>";
    // "Inner" exists but sits one level too deep, inside "Row"; the template is looked for among
    // the list's direct children.
    const std::string nestedTemplate =
        "<dynalist title=\"List\" x=\"0\" y=\"0\" w=\"200\" h=\"30\" template-comp=\"Inner\">"
        "<smartcomponent title=\"Row\" x=\"0\" y=\"0\" w=\"200\" h=\"30\">"
        "<smartcomponent title=\"Inner\" x=\"0\" y=\"0\" w=\"20\" h=\"30\"/></smartcomponent></dynalist>";
    // The cases cover a required attribute left out, a template not found, connections naming an
    // unknown widget or lacking their slot, and numbers out of range. 3000000000 does not even fit
    // a 32-bit int, whose largest value is 2147483647.
    const Case cases[] = {
        {"<dynalist title=\"List\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"/>",
         "List: Attribute (template-comp) required not defined"},
        {missingTemplate, "List: can't find template_comp 'Nowhere'. Must be a direct child of List."},
        {nestedTemplate, "List: can't find template_comp 'Inner'. Must be a direct child of List."},
        {ListXml("", "<connect src=\"Nothing\" signal=\"ToggleOff\" dest=\"Label\" slot=\"CloseComponentVoid\"/>"),
         "List: can't find signal src Nothing"},
        {ListXml("", "<connect src=\"Button\" signal=\"ToggleOff\" dest=\"Gone\" slot=\"CloseComponentVoid\"/>"),
         "List: can't find signal dest Gone"},
        {ListXml("", "<connect src=\"Button\" signal=\"ToggleOff\" dest=\"Label\"/>"),
         "connect: Attribute (slot) required not defined"},
        {ListXml("initial-nb-elem=\"257\""), "attribute initial-nb-elem too big"},
        {ListXml("padding=\"3000000000\""), "attribute padding too big"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // An expectation, so one failing case does not keep the others from running; the trace
        // above tells which case it was.
        EXPECT_FALSE(Build(c.xml));
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
