// The combobox: orders, exclusions and submenus with their errors, the drop-down's rows and options, a
// choice as one edit gesture, stepping and SwitchToIdx at their edges, "nb-char-max" at whole UTF-8
// characters, and a drop-down answered after its combobox is gone.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/Combobox.h"
#include "jucevelquinlib/src/widgets/ComboboxCustom.h"
#include "platform/tests/MessageLoop.h"

#include <gmock/gmock.h>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Combobox;
using JuceVelquinLib::ComboboxIconItem;
using UI::AsyncPopups;
using UI::MenuRequest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
// Fills the tail of an expected order: the display list keeps one entry for each of Wave's four
// items, so an order of two ends in two of these.
constexpr std::uint32_t kNone = Combobox::kNotDisplayed;

// Keeps the last menu and its answer instead of showing JUCE's window.
class MenuCatcher : public AsyncPopups::MenuPresenter
{
public:
    // The presenter is one static slot. A catcher has to exist before the click it is to catch,
    // and its end puts nullptr back so that later tests do not call into a dead object.
    MenuCatcher() { AsyncPopups::SetMenuPresenter(this); }
    ~MenuCatcher() override { AsyncPopups::SetMenuPresenter(nullptr); }
    // Returns without answering, so the test decides when the answer comes and with which id. The
    // shared request keeps its row components alive until then. A second menu replaces the first
    // one's request and answer, while count goes on.
    void Present(const std::shared_ptr<MenuRequest>& request, juce::Component&, AsyncPopups::Answer answer) override
    {
        // The parameters hide the members of the same names, hence this->.
        this->request = request;
        this->answer = std::move(answer);
        ++count;
    }
    std::shared_ptr<MenuRequest> request;
    AsyncPopups::Answer answer;
    int count = 0;
};

// One row of a JUCE menu as the tests read it: id, text, enabled, ticked; a submenu as its title with id 0.
struct Row
{
    // The JUCE item id, with two values that Rows sets itself: -1 for a section header and 0 for a
    // submenu's title.
    int id;
    std::string text;
    bool enabled;
    bool ticked;
    bool operator==(const Row& o) const
    {
        return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace.
// Without it a failed comparison prints raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << "{" << r.id << ", " << r.text << ", " << r.enabled << ", " << r.ticked << "}";
}

std::vector<Row> Rows(const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    // The true makes the iterator go into submenus: a submenu's title row is followed directly by
    // its own rows, in one flat list. getItem is valid only after next() has returned true.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        // Headers are told apart first, because their enabled and ticked flags are not read from
        // the item but set to fixed values.
        if (item.isSectionHeader)
            rows.push_back({-1, item.text.toStdString(), true, false});
        else
            rows.push_back({item.subMenu != nullptr ? 0 : item.itemID, item.text.toStdString(), item.isEnabled,
                            item.isTicked});
    }
    return rows;
}

class ComboboxTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Four items divide 0..1 into thirds: Sine 0, Triangle 1/3, Square 2/3, Saw 1. The values
        // in the tests below follow from this order.
        AddParam(1, "Wave").items = {"Sine", "Triangle", "Square", "Saw"};
    }
    // Both arguments go into the XML unescaped, attributes inside the opening tag and children
    // between the tags. The size of 80 by 20 counts too, since the icon rows are checked against
    // it. Tests fetch Box() anew after each build instead of keeping the pointer.
    bool BuildCombobox(const std::string& attributes, const std::string& children = std::string())
    {
        return Build(R"(<combobox title="cb" x="100" y="50" w="80" h="20" param="Wave" )" + attributes + ">"
                     + children + "</combobox>");
    }
    Combobox* Box() { return Find<Combobox>("cb"); }
    // The journal's edits, without the learn selection a click makes.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        // rfind with position 0 matches only at the start of the line, which makes it a prefix
        // test. "unselect " needs its own test because it does not begin with "select ".
        for (const std::string& line : mTable.journal)
            if (line.rfind("select ", 0) != 0 && line.rfind("unselect ", 0) != 0)
                edits.push_back(line);
        return edits;
    }
    // Takes the normalised value, not an item index; 1 is the id SetUp gave Wave.
    void SetWave(float value) { mTable.SetValue(0, 1, value); }
};

// One build with its expected outcome. When error is set the build has to fail with that text
// somewhere in its message, and the three expected values before it are not looked at.
struct ModelCase
{
    const char* attributes;
    const char* children;
    // Indexed by display position, holding the parameter's item index: main rows first, then the
    // submenus' rows in their order in the XML.
    std::vector<std::uint32_t> displayToParam;
    // Positions in the main menu alone; the submenus' positions start at this index.
    std::size_t mainMenu;
    // Positions in use, main menu and submenus together; from here on the list holds kNone.
    std::uint32_t used;
    const char* error; // empty: builds
};

TEST_F(ComboboxTest, OrdersExclusionsAndSubmenus)
{
    // Example: order 0_1 with a submenu 3_2 gives {0, 1, 3, 2}, two main rows and four in use.
    // With submenus A, B and an untitled one, only A adds a row: B's order is empty and the third
    // has no title. An order of -1 is reported as 4294967295, its unsigned 32-bit form. A submenu
    // without a main order finds all four positions taken, hence indexDisplay 4.
    const std::vector<ModelCase> cases = {
        {"", "", {0, 1, 2, 3}, 4, 4, ""},
        {R"(display-order="2_0")", "", {2, 0, kNone, kNone}, 2, 2, ""},
        {R"(exclude-elements="Triangle,Saw")", "", {0, 2, kNone, kNone}, 2, 2, ""},
        {R"(display-order="0_1")", R"(<submenu title="More" display-order="3_2"/>)", {0, 1, 3, 2}, 2, 4, ""},
        {R"(display-order="0")",
         R"(<submenu title="A" display-order="1"/><submenu title="B" display-order=""/><submenu display-order="2"/>)",
         {0, 1, kNone, kNone}, 1, 2, ""},
        {R"(display-order="0_1_2_3_0")", "", {}, 0, 0,
         "display-order 0_1_2_3_0 attribute on component cb not well formed (idxVstX_idxVstY_...)"},
        {R"(display-order="5")", "", {}, 0, 0, "display-order attribute on component cb out of order for indexParam 5"},
        {R"(display-order="-1")", "", {}, 0, 0,
         "display-order attribute on component cb out of order for indexParam 4294967295"},
        {R"(display-order="a")", "", {}, 0, 0, "invalid stoi argument"},
        {R"(display-order="0" exclude-elements="Saw")", "", {}, 0, 0,
         "cb: display-order and exclude-elements are not compatible"},
        {R"(exclude-elements="Noise")", "", {}, 0, 0, "cb: exclude-elements: 'Noise' not found in text array."},
        {R"(disable-elements="Sine,Noise")", "", {}, 0, 0, "cb: disable-elements: 'Noise' not found in text array."},
        {"", R"(<submenu title="More" display-order="1"/>)", {}, 0, 0,
         "display-order 1 attribute on component cb out of order for indexDisplay 4"},
        {R"(display-order="0")", R"(<submenu title="More" display-order="9"/>)", {}, 0, 0,
         "display-order 9 attribute on component cb out of order for indexParam 9"},
        {R"(display-order="0")", R"(<submenu title="More" display-order="1_2_3_0_1"/>)", {}, 0, 0,
         "display-order 1_2_3_0_1 attribute on component cb not well formed (idxVstX_idxVstY_...)"},
        {R"(display-drop-down="1")", "", {}, 0, 0, "Attribute (drop-down-color) required not defined"},
        {R"(item-height="3$")", "", {}, 0, 0, "Unknown character in expression 3$"},
    };
    for (const ModelCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + c.children);
        // Kept instead of asserted, as the rows with an error expect false.
        const bool built = BuildCombobox(c.attributes, c.children);
        if (*c.error != '\0')
        {
            EXPECT_FALSE(built);
            EXPECT_THAT(Error(), HasSubstr(c.error));
            continue;
        }
        ASSERT_TRUE(built) << Error();
        EXPECT_EQ(Box()->GetDisplayToParam(), c.displayToParam);
        EXPECT_EQ(Box()->GetNbMainMenuValues(), c.mainMenu);
        EXPECT_EQ(Box()->GetNbDisplayValues(), c.used);
        // Checks that the two maps are inverse: for {2, 0}, item 2 is at position 0 and item 0 at
        // position 1. The loop stops at used because the entries after it hold kNone, which is no
        // index into the other map.
        for (std::uint32_t p = 0; p < c.used; ++p)
            EXPECT_EQ(Box()->GetParamToDisplay()[c.displayToParam[p]], p) << "position " << p;
        EXPECT_EQ(mBuilder->GetContext().FindComponent("More"), nullptr) << "a submenu is no component";
    }
}

TEST_F(ComboboxTest, TheDropDownListsMainRowsThenSubmenusWithTheirFlags)
{
    // Positions: 0 Square, 1 Sine, then in the submenu 2 Saw, 3 Triangle. The menu ids are the
    // positions plus one, which leaves 0 free for a menu closed without a choice.
    ASSERT_TRUE(BuildCombobox(R"(display-order="2_0" disable-elements="Sine" header-name="Shape")",
                              R"(<submenu title="More" display-order="3_1"/>)"))
        << Error();
    SetWave(1.0f); // Saw, in the submenu
    // The menu is a snapshot of the value and attributes at this moment, so the test makes a new
    // one after changing them.
    std::unique_ptr<MenuRequest> menu = Box()->MakeMenu();
    EXPECT_EQ(Rows(menu->menu), (std::vector<Row>{{-1, "Shape", true, false},
                                                  {1, "Square", true, false},
                                                  {2, "Sine", false, false},
                                                  {0, "More", true, false},
                                                  {3, "Saw", true, true},
                                                  {4, "Triangle", true, false}}));
    // No column limit and no row height are requested here; the icon rows below set both.
    EXPECT_EQ(menu->maxColumns, 0);
    EXPECT_EQ(menu->standardItemHeight, 0);
    EXPECT_EQ(menu->targetArea, Box()->getScreenBounds());

    // Without a header; the disabled current row stays enabled and ticked.
    Box()->SetAttribute("header", UI::AttributeValue(false));
    // Value 0 is Sine, the item that disable-elements names.
    SetWave(0.0f);
    menu = Box()->MakeMenu();
    // With the header row gone every row moves up by one: Sine was at index 2 before.
    EXPECT_EQ(Rows(menu->menu)[1], (Row{2, "Sine", true, true}));
    EXPECT_EQ(Rows(menu->menu)[0], (Row{1, "Square", true, false}));
}

TEST_F(ComboboxTest, IconRowsOneColumnAndTheRowHeightFromItemHeight)
{
    ASSERT_TRUE(BuildCombobox(R"(uses-icon="1" bg-active-color="FF00FF00" item-height="30")")) << Error();
    SetWave(1.0f / 3.0f);
    std::unique_ptr<MenuRequest> menu = Box()->MakeMenu();
    ASSERT_EQ(menu->rows.size(), 4u);
    // The cast gives nullptr for a row of another type, so the check after it has to come before
    // the first use.
    const auto* current = dynamic_cast<ComboboxIconItem*>(menu->rows[1].get());
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->mCurrent);
    EXPECT_EQ(current->GetText(), "Triangle");
    EXPECT_FALSE(dynamic_cast<ComboboxIconItem*>(menu->rows[0].get())->mCurrent);
    // The width is the combobox's; the height is the 30 of item-height, not the combobox's own 20.
    EXPECT_EQ(current->getWidth(), 80);
    EXPECT_EQ(current->getHeight(), 30);
    EXPECT_EQ(menu->maxColumns, 1);
    // The menu's row height is in scaled pixels, cut to a whole number, while the row component
    // above keeps its unscaled 30.
    EXPECT_EQ(menu->standardItemHeight, static_cast<int>(Box()->GetScale() * 30.0f));
}

TEST_F(ComboboxTest, AChoiceIsOneEditAndEscapeChangesNothing)
{
    MenuCatcher catcher;
    // The reversed order keeps the numbers apart: Square is item 2 of the parameter but at display
    // position 1, so a mix-up of the two would show.
    ASSERT_TRUE(BuildCombobox(R"(display-order="3_2_1_0")")) << Error();
    std::vector<int> clicks;
    Box()->CreateSignal("ClickOnItem");
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(Box()->GetSignal("ClickOnItem", entry));
    // any_cast needs the exact stored type, here a pointer to the signal, and throws on any other.
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int p) { clicks.push_back(p); });

    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    ASSERT_EQ(catcher.count, 1);
    // Cleared after the click, so what the journal holds next comes from the answer.
    mTable.journal.clear();
    catcher.answer(0); // Escape or a click outside
    EXPECT_TRUE(Edits().empty());
    EXPECT_TRUE(clicks.empty());

    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    // The answer's way: id 2, position 1, item 2, value 2/3.
    catcher.answer(2); // position 1: Square
    EXPECT_THAT(Edits(), ElementsAre("begin 1", "set 1 0.666667 notify", "end 1"));
    EXPECT_EQ(Box()->GetText(), "Square");
    // The signal carries the display position 1, neither the menu id nor the item index, which are
    // both 2.
    EXPECT_THAT(clicks, ElementsAre(1));

    // The current row again: the gesture without a value.
    mTable.journal.clear();
    Box()->ShowPopup(); // the "OpenDropDown" road
    catcher.answer(2);
    // The whole journal is compared, not Edits(): without a mouse click there are no selection
    // lines to leave out.
    EXPECT_THAT(mTable.journal, ElementsAre("begin 1", "end 1"));
}

TEST_F(ComboboxTest, ClicksThatOpenNothing)
{
    MenuCatcher catcher;
    ASSERT_TRUE(BuildCombobox(R"(show-popup="0")")) << Error();
    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    EXPECT_EQ(catcher.count, 0) << "show-popup off";
    ASSERT_TRUE(BuildCombobox("")) << Error();
    Box()->setEnabled(false);
    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    EXPECT_EQ(catcher.count, 0) << "disabled";
    // Enabled again, so that learn mode is the one thing left that can hold the click back.
    Box()->setEnabled(true);
    Box()->GetEntries().front().midi.mMidiLearnOn = true;
    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    EXPECT_EQ(catcher.count, 0) << "learn takes the click";
}

// Each case calls the slot the way a connected signal would, and compares the whole journal.
TEST_F(ComboboxTest, StepsWrapOverUsedPositionsAndDoNothingWithoutOne)
{
    struct Case
    {
        const char* attributes;
        float start;
        bool next;
        // Empty means that not even a gesture without a value may be written.
        std::vector<std::string> journal;
    };
    // With order 2_0 only positions 0 (Square) and 1 (Sine) are in use. From Sine the next one
    // wraps to Square, 0.666667; from Square the previous one wraps to Sine, 0. Triangle has no
    // position, so a step forward from -1 lands on position 0. With all four items excluded there
    // is nowhere to go.
    const std::vector<Case> cases = {
        {"", 1.0f, true, {"begin 1", "set 1 0 notify", "end 1"}},
        {"", 0.0f, false, {"begin 1", "set 1 1 notify", "end 1"}},
        {R"(display-order="2_0")", 0.0f, true, {"begin 1", "set 1 0.666667 notify", "end 1"}},
        {R"(display-order="2_0")", 1.0f / 3.0f, true, {"begin 1", "set 1 0.666667 notify", "end 1"}}, // not shown: -1
        {R"(display-order="2_0")", 2.0f / 3.0f, false, {"begin 1", "set 1 0 notify", "end 1"}},
        {R"(exclude-elements="Sine,Triangle,Square,Saw")", 0.0f, true, {}},
        {R"(exclude-elements="Sine,Triangle,Square,Saw")", 0.0f, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + (c.next ? " next" : " previous"));
        ASSERT_TRUE(BuildCombobox(c.attributes)) << Error();
        SetWave(c.start);
        // A slot has to be created by name before GetSlot can hand it out.
        ASSERT_TRUE(Box()->CreateSlot(c.next ? "SetNextItem" : "SetPreviousItem"));
        UI::SignalSlotEntry slot;
        ASSERT_TRUE(Box()->GetSlot(c.next ? "SetNextItem" : "SetPreviousItem", slot));
        // Cleared last, so that setting the start value cannot count as a write of the slot.
        mTable.journal.clear();
        boost::any_cast<std::function<void()>>(slot.value)();
        EXPECT_EQ(mTable.journal, c.journal);
    }
}

TEST_F(ComboboxTest, SwitchToIdxRefusesIndexesOutsideTheItems)
{
    ASSERT_TRUE(BuildCombobox("")) << Error();
    ASSERT_TRUE(Box()->CreateSlot("SwitchToIdx"));
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(Box()->GetSlot("SwitchToIdx", slot));
    const auto switchTo = boost::any_cast<std::function<void(int)>>(slot.value);
    // Valid indexes are 0 to 3 and 4 is the first one refused. The value is the index divided by
    // 3, so 2 gives 0.666667. Unlike a choice in the menu, the slot writes a bare set without
    // begin and end.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {-1, {}}, {4, {}}, {1000, {}}, {0, {"set 1 0 notify"}}, {3, {"set 1 1 notify"}}, {2, {"set 1 0.666667 notify"}}};
    for (const auto& [index, journal] : cases)
    {
        mTable.journal.clear();
        switchTo(index);
        EXPECT_EQ(mTable.journal, journal) << index;
    }
    // A parameter of one item: every choice sends 0.
    AddParam(2, "One").items = {"Only"};
    ASSERT_TRUE(Build(R"(<combobox title="one" x="0" y="0" w="80" h="20" param="One"/>)")) << Error();
    mTable.journal.clear();
    EXPECT_TRUE(Find<Combobox>("one")->SetParamIdx(0));
    EXPECT_THAT(mTable.journal, ElementsAre("set 2 0 notify"));
}

TEST_F(ComboboxTest, NbCharMaxCutsWholeUtf8Characters)
{
    struct Case
    {
        const char* item;
        // Kept as text, so that reading the attribute is tested along with the cut.
        const char* max;
        const char* shown;
    };
    // The limit counts bytes and drops a character that does not fit whole. "Säge" has S in byte 1
    // and ä in bytes 2 and 3: a limit of 2 leaves "S", 3 leaves "Sä". A limit of -1 cuts nothing
    // and 0 leaves nothing.
    const std::vector<Case> cases = {
        {"Säge", "2", "S"},          // "ä" is two bytes: not split
        {"Säge", "3", "Sä"},
        {"Säge", "-1", "Säge"},
        {"Säge", "0", ""},
        {"Ωmega", "1", ""},
        {"Sine", " 3x", "Sin"},      // C's leading number
        {"\xE2\x82\xAC" "uro", "2", ""}, // a three-byte character
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.item) + " / " + c.max);
        // The items are replaced before the build, and value 0 then selects the first of them.
        mTable.Get(1).items = {c.item, "Other"};
        ASSERT_TRUE(BuildCombobox(std::string("nb-char-max=\"") + c.max + "\"")) << Error();
        SetWave(0.0f);
        EXPECT_EQ(Box()->GetText(), c.shown);
    }
}

TEST_F(ComboboxTest, DefaultTextAndItemTextsAndTheAttributeRegistry)
{
    ASSERT_TRUE(BuildCombobox(R"(default-text="Pick")")) << Error();
    EXPECT_EQ(Box()->GetText(), "Pick");
    ASSERT_TRUE(BuildCombobox("")) << Error();
    ASSERT_TRUE(Box()->CreateSlot("SetItemText"));
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(Box()->GetSlot("SetItemText", slot));
    // The function type has to match the stored one exactly: the new text first, then the index.
    boost::any_cast<std::function<void(const std::string&, int)>>(slot.value)("Sinus", 0);
    EXPECT_EQ(Box()->GetText(), "Sinus");
    // Row 0 is the header, which is shown unless switched off, so the first item is row 1. The
    // temporary request lives to the end of this statement, and Rows copies the text out of it.
    EXPECT_EQ(Rows(Box()->MakeMenu()->menu)[1].text, "Sinus");

    EXPECT_EQ(Box()->GetAttributeRegistry().GetClassName(), "combobox");
    Box()->SetAttribute("nb-char-max", UI::AttributeValue(std::int32_t(3)));
    EXPECT_EQ(Box()->GetNbCharMax(), 3);
    // Attributes the XML leaves out read as their defaults: -1 for the height and an empty header.
    EXPECT_EQ(Box()->GetAttribute("item-height").ToInt(), -1);
    EXPECT_EQ(Box()->GetAttribute("header-name").ToString(), "");
}

TEST_F(ComboboxTest, ADropDownAnsweredAfterItsComboboxIsGoneDoesNothing)
{
    MenuCatcher catcher;
    ASSERT_TRUE(BuildCombobox(R"(uses-icon="1")")) << Error();
    Box()->CreateSlot("OpenDropDown");
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(Box()->GetSlot("OpenDropDown", slot));
    boost::any_cast<std::function<void()>>(slot.value)();
    ASSERT_EQ(catcher.count, 1);
    // The builder holds a plain pointer to the root, so it goes first.
    mBuilder.reset();
    mRoot.reset();
    // The rows live until the answer.
    ASSERT_EQ(catcher.request->rows.size(), 4u);
    // A cast to a reference throws on a wrong type instead of giving nullptr. Row 2 is Square, as
    // the items stand in their plain order.
    EXPECT_EQ(dynamic_cast<UI::SmartComponent&>(*catcher.request->rows[2]).GetText(), "Square");
    mTable.journal.clear();
    // Id 3 would choose Square if the combobox were still there.
    catcher.answer(3);
    EXPECT_TRUE(mTable.journal.empty());
}

// No MenuCatcher here: the real JUCE menu opens, and the message loop has to run for it to appear
// and to close. Even cycles use icon rows, odd ones plain rows.
TEST_F(ComboboxTest, FiftyBuildsDestroyedWithTheirDropDownOpen)
{
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(BuildCombobox(cycle % 2 == 0 ? R"(uses-icon="1")" : "")) << Error();
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        mTable.journal.clear();
        Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
        // Waits on the condition for up to five seconds instead of a fixed time; a timeout fails
        // the test.
        ASSERT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 1; }, std::chrono::seconds(5)));
        mBuilder.reset();
        mRoot.reset();
        // The menu watches its owner: it closes by itself, and its answer reaches nobody.
        ASSERT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 0; }, std::chrono::seconds(5)));
        // Edits() rather than the whole journal, because the click itself may leave selection
        // lines.
        EXPECT_TRUE(Edits().empty());
    }
}

// The gallery file of the comboboxes with what a static rendering cannot show: a hovered combobox, the
// custom panel opened by its combobox, and the icon rows of a drop-down.
class ComboboxGallery : public WidgetFixture
{
protected:
    ShippedFontsFolder mFonts;
};

TEST_F(ComboboxGallery, LooksOfEveryState)
{
    AddParam(1, "LFO_Waveform").items = {"Sine", "Triangle", "Square"};
    // Value 1 selects the last item, Mono, which the short combobox below shows as "Mon".
    AddParam(2, "Variations", 1.0f).items = {"Stereo", "Mono"};
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(480, 300);
    // The interface comes from a file, so the test sets up root and builder itself. The root has
    // to exist first, as the builder takes its plain pointer.
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/combobox.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    Find<Combobox>("ComboHover")->SetForcedHover(true);
    auto* custom = Find<JuceVelquinLib::ComboboxCustom>("ComboCustom");
    // With three items the middle one is at 1 / 2.
    mTable.SetValue(0, 1, 0.5f); // Triangle
    custom->OpenCustomComponent();
    EXPECT_EQ(Find<Combobox>("ComboDefault")->GetText(), "Shape");
    EXPECT_EQ(Find<Combobox>("ComboShort")->GetText(), "Mon");

    auto* icons = Find<Combobox>("ComboIcons");
    // Has to stay alive until the image is painted, since the drawing code below reads its rows.
    std::unique_ptr<MenuRequest> menu = icons->MakeMenu();
    ASSERT_EQ(menu->rows.size(), 2u) << "Square excluded";
    const juce::Image image = PaintImage(480, 300, [&](juce::Graphics& g) {
        mRoot->paintEntireComponent(g, false);
        // The drop-down's rows under their combobox, on the menu's background, as the menu shows them.
        int y = icons->getBottom() + 2;
        // Made opaque, so that what was painted underneath does not show through the rows.
        g.setColour(icons->getLookAndFeel().findColour(juce::PopupMenu::backgroundColourId).withAlpha(1.0f));
        g.fillRect(icons->getX(), y, icons->getWidth(), 2 * icons->getHeight());
        for (const auto& row : menu->rows)
        {
            // setOrigin adds to the current origin. Restoring the state after each row keeps the
            // offsets from piling up, so y can count from the root's top.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(icons->getX(), y);
            row->paintEntireComponent(g, false);
            y += row->getHeight();
        }
    });
    EXPECT_TRUE(MatchesApproved(image, "combobox_gallery", 12, 120));
}

} // namespace
} // namespace Velquin::Testing
