// The joystick, the matrix line and highlight, the module manager, the XY pad and its pins, built from GUI
// XML: frames, drags as one held gesture per axis (cut by a disable or the editor going), cell clicks as
// host writes of their own, module placement and emptied slots, the pad's circle, pin glides, and every
// build error.
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/Joystick.h"
#include "jucevelquinlib/src/widgets/MatrixLine.h"
#include "jucevelquinlib/src/widgets/ModuleManager.h"
#include "jucevelquinlib/src/widgets/XYParameterPin.h"

#include <boost/any.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Joystick;
using JuceVelquinLib::MatrixHighlight;
using JuceVelquinLib::MatrixLine;
using JuceVelquinLib::ModuleManager;
using JuceVelquinLib::VocalFilterComponentXY;
using JuceVelquinLib::XYParameterPin;


// The fixture for every test below. It fills the table with parameters and writes small images,
// and the tests then build one widget from XML, send it mouse events and read back the values and
// the journal of gestures. A rebuild replaces the widget but not the parameter values, so a test
// sets the values it depends on.
class PadsTest : public WidgetFixture
{
protected:
    // The ids are also the numbers in the journal lines: "begin 1" opens a gesture on PadX.
    static constexpr std::int32_t kX = 1;
    static constexpr std::int32_t kY = 2;
    static constexpr std::int32_t kRoute = 3;  // 3 columns: 8 items
    static constexpr std::int32_t kSlotA = 4;  // modules A, B, C and the empty item
    static constexpr std::int32_t kSlotB = 5;
    static constexpr std::int32_t kSolo = 6;   // a plain value
    static constexpr std::int32_t kRoute8 = 7; // 8 columns: 256 items

    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kX, "PadX", 0.5f);
        AddParam(kY, "PadY", 0.5f);
        // A matrix parameter lists one item per combination of cells, two to the power of the
        // columns: 8 for three columns. A build with another count is refused.
        AddParam(kRoute, "Route").items = Items(8);
        // Four items make the normalised value index / 3, so the empty item, index 3, is 1.0.
        AddParam(kSlotA, "SlotA").items = {"A", "B", "C", "Empty"};
        AddParam(kSlotB, "SlotB").items = {"A", "B", "C", "Empty"};
        AddParam(kSolo, "Solo");
        AddParam(kRoute8, "Route8").items = Items(256);
        const auto square = [](juce::Graphics& g) { g.fillAll(juce::Colours::teal); };
        // A joystick's frame file is the image's base name followed by the frame number, so
        // pad_49.png leads to pad_491.png up to pad_4949.png. The 49 in the name is also where the
        // number of frames comes from.
        for (int frame = 1; frame <= 49; ++frame)
            WriteImage("pad_49" + std::to_string(frame) + ".png", 10, 10, square);
        // The layouts of 50 and 25 frames get their first image only, which is enough for tests
        // that read the frame's index and not its pixels.
        WriteImage("pad_501.png", 10, 10, square);
        WriteImage("pad1.png", 10, 10, square);
        WriteImage("cellOn.png", 10, 10, square);
        WriteImage("cellOff.png", 10, 10, square);
    }

    // The label of each item is its own index, which for a matrix is the set of lit bits.
    static std::vector<std::string> Items(int count)
    {
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i)
            items.push_back(std::to_string(i));
        return items;
    }

    // The order counts: the first parameter is the X axis and the second is Y.
    static std::string XY() { return "<multiple_params param=\"PadX\"/><multiple_params param=\"PadY\"/>"; }

    // Builds a joystick of 100 x 100 over PadX and PadY at whatever values they hold, or returns
    // null if the build fails.
    Joystick* MakeJoystick(const std::string& attributes = "image=\"pad_49.png\"")
    {
        if (!Build("<joystick title=\"J\" x=\"10\" y=\"10\" w=\"100\" h=\"100\" " + attributes + ">" + XY() +
                   "</joystick>"))
            return nullptr;
        // Cleared after the build, so the journal holds only what the test itself causes.
        mTable.journal.clear();
        return Find<Joystick>("J");
    }

    // Widgets already built follow this write, which is how the tests play the part of a host
    // moving a parameter.
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }
    float Value(std::int32_t id) { return mTable.Get(id).value; }
};

// Both gestures open before either closes, which tells a drag held on two axes from two separate
// writes; those would read begin 1, end 1, begin 2, end 2.
const std::vector<std::string> kOneGesturePerAxis = {"begin 1", "begin 2", "end 1", "end 2"};

// ---- Joystick ----

TEST_F(PadsTest, JoystickFramesOfEachLayout)
{
    // Frames count from 1, left to right and from the top row down, with Y at 1 on top. On the 7 x
    // 7 grid the centre is 3 * 7 + 3 + 1 = 25 and the lower right corner is 49. With "rotate" the
    // centre stays at 25, while X at 1 and Y at 0 give frame 4, the middle of the top row.
    const struct
    {
        std::string attributes;
        float x, y;
        std::int32_t frames, frame;
    } cases[] = {
        {"image=\"pad_49.png\"", 0.0f, 1.0f, 49, 1},
        {"image=\"pad_49.png\"", 1.0f, 0.0f, 49, 49},
        {"image=\"pad_49.png\"", 0.5f, 0.5f, 49, 25},
        {"image=\"pad_49.png\" rotate=\"1\"", 0.5f, 0.5f, 49, 25},
        {"image=\"pad_49.png\" rotate=\"1\"", 1.0f, 0.0f, 49, 4},
        {"image=\"pad_50.png\"", 1.0f, 0.0f, 50, 49}, // not a square: a 7 x 7 grid
        {"image=\"pad.png\" image-nb=\"25\"", 1.0f, 0.0f, 25, 25},
        {"image=\"pad.png\" image-nb=\"25\"", 0.0f, 1.0f, 25, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        // Both values differ from those of every case at build time, so the frame checked below
        // must come from following the later changes.
        Set(kX, 0.3f);
        Set(kY, 0.3f);
        Joystick* joystick = MakeJoystick(c.attributes);
        ASSERT_NE(joystick, nullptr) << Error();
        Set(kX, c.x);
        Set(kY, c.y);
        EXPECT_EQ(joystick->GetNbImages(), c.frames);
        EXPECT_EQ(joystick->GetCurrentImageIndex(), c.frame);
    }
}

TEST_F(PadsTest, JoystickDragsMoveBothAxesInOneGestureEach)
{
    // 250 pixels cover the whole range: 125 to the right add 0.5 and 50 downward take 0.2 off.
    // With Ctrl or the right button it takes 4000, so 400 pixels add 0.1 and 250 add 0.0625. The
    // last case runs past both ends and stops at 0.
    const struct
    {
        float dx, dy;
        juce::ModifierKeys mods;
        float x, y;
    } cases[] = {
        {125.0f, 0.0f, kLeftClick, 1.0f, 0.5f}, // Y stays where it was
        {0.0f, 0.0f, kLeftClick, 0.5f, 0.5f},   // back at its start: nothing moved
        {0.0f, -25.0f, kLeftClick, 0.5f, 0.6f}, // upward raises Y
        {0.0f, 50.0f, kLeftClick, 0.5f, 0.3f},
        {400.0f, 0.0f, kCtrlClick, 0.6f, 0.5f},
        {250.0f, 0.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0.5625f, 0.5f},
        {-1000.0f, 1000.0f, kLeftClick, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Set(kX, 0.5f);
        Set(kY, 0.5f);
        Joystick* joystick = MakeJoystick();
        ASSERT_NE(joystick, nullptr) << Error();
        Drag(*joystick, {50.0f, 50.0f}, {50.0f + c.dx, 50.0f + c.dy}, c.mods);
        EXPECT_NEAR(Value(kX), c.x, 1e-6f);
        EXPECT_NEAR(Value(kY), c.y, 1e-6f);
        // Both axes open and close their gesture even when only one moved, or when the drag ended
        // where it began.
        EXPECT_EQ(GestureLines(mTable), kOneGesturePerAxis);
    }
    // A press without a drag writes nothing.
    Set(kX, 0.5f);
    Joystick* joystick = MakeJoystick();
    // The gestures open with the first drag event and not with the press, so a plain click leaves
    // no trace in the host's automation.
    joystick->mouseDown(DragEvent(*joystick, {5.0f, 5.0f}, {5.0f, 5.0f}));
    joystick->mouseUp(DragEvent(*joystick, {5.0f, 5.0f}, {5.0f, 5.0f}));
    EXPECT_TRUE(GestureLines(mTable).empty());
    EXPECT_FLOAT_EQ(Value(kX), 0.5f);
}

TEST_F(PadsTest, JoystickGesturesEndWhenDisabledOrGoneMidDrag)
{
    Joystick* joystick = MakeJoystick();
    ASSERT_NE(joystick, nullptr) << Error();
    joystick->mouseDown(DragEvent(*joystick, {50.0f, 50.0f}, {50.0f, 50.0f}));
    joystick->mouseDrag(DragEvent(*joystick, {50.0f, 50.0f}, {80.0f, 50.0f}));
    // Only X has moved, yet Y is held as well.
    EXPECT_EQ(joystick->GetOpenGestures().size(), 2u);
    // Disabling must close the gestures at once, since a host would otherwise go on believing that
    // the control is held.
    joystick->setEnabled(false);
    EXPECT_EQ(OpenGestureCount(mTable), 0);
    // The button is released after the gestures were closed; the list below shows that they are
    // not ended a second time.
    joystick->mouseUp(DragEvent(*joystick, {50.0f, 50.0f}, {80.0f, 50.0f}));
    EXPECT_EQ(GestureLines(mTable), kOneGesturePerAxis);
    // Disabled, a press and a drag write nothing.
    mTable.journal.clear();
    joystick->mouseDown(DragEvent(*joystick, {50.0f, 50.0f}, {50.0f, 50.0f}));
    joystick->mouseDrag(DragEvent(*joystick, {50.0f, 50.0f}, {90.0f, 50.0f}));
    joystick->mouseUp(DragEvent(*joystick, {50.0f, 50.0f}, {90.0f, 50.0f}));
    EXPECT_TRUE(mTable.journal.empty());

    // The editor goes mid-drag.
    joystick = MakeJoystick();
    // This joystick is a new one and enabled again, whatever was done to the one before it.
    joystick->mouseDown(DragEvent(*joystick, {50.0f, 50.0f}, {50.0f, 50.0f}));
    joystick->mouseDrag(DragEvent(*joystick, {50.0f, 50.0f}, {20.0f, 10.0f}));
    // The builder works on a plain pointer to the root, so it goes first. The joystick dies with
    // the root, and after that only the table can tell that its gestures were closed.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(GestureLines(mTable), kOneGesturePerAxis);
}

TEST_F(PadsTest, JoystickDoubleClickCentresBothWhenResetable)
{
    // Replays the order in which JUCE delivers a double click: the second press comes before
    // mouseDoubleClick, and its release after it.
    const auto doubleClick = [](Joystick& joystick, juce::ModifierKeys mods) {
        const auto at = DragEvent(joystick, {30.0f, 30.0f}, {30.0f, 30.0f}, mods);
        joystick.mouseDown(at);
        joystick.mouseUp(at);
        joystick.mouseDown(at);
        joystick.mouseDoubleClick(at);
        joystick.mouseUp(at);
    };
    Set(kX, 0.2f);
    Set(kY, 0.9f);
    Joystick* joystick = MakeJoystick();
    ASSERT_NE(joystick, nullptr) << Error();
    doubleClick(*joystick, kLeftClick);
    EXPECT_FLOAT_EQ(Value(kX), 0.5f);
    EXPECT_FLOAT_EQ(Value(kY), 0.5f);
    // The whole sequence of two presses gives a single gesture per axis, so the presses around the
    // double click add none.
    EXPECT_EQ(GestureLines(mTable), kOneGesturePerAxis);
    EXPECT_EQ(joystick->GetCurrentImageIndex(), 25);

    // One axis that may not be reset is enough to block both: X is allowed to, but stays at 0.2
    // below.
    mExtras.notResetable.insert(kY);
    Set(kX, 0.2f);
    joystick = MakeJoystick();
    doubleClick(*joystick, kLeftClick);
    EXPECT_FLOAT_EQ(Value(kX), 0.2f);
    EXPECT_TRUE(GestureLines(mTable).empty());
}

TEST_F(PadsTest, JoystickRegistryTooltipAndTexts)
{
    Set(kX, 0.25f);
    Set(kY, 0.75f);
    // The mapping turns 0..1 into 0..100 for the texts, so 0.25 reads as 25.
    Joystick* joystick = MakeJoystick("image=\"pad_49.png\" mapping-min=\"0\" mapping-max=\"100\" mapping-precision=\"1\"");
    ASSERT_NE(joystick, nullptr) << Error();
    const UI::AttributeRegistry& registry = joystick->GetAttributeRegistry();
    EXPECT_EQ(registry.GetClassName(), "joystick");
    // The XML does not give "image-nb"; the 49 was taken from the image's name.
    EXPECT_EQ(registry.GetAccessor("image-nb").getter(*joystick).ToInt(), 49);
    registry.GetAccessor("rotate").setter(*joystick, UI::AttributeValue(true));
    EXPECT_TRUE(registry.GetAccessor("rotate").getter(*joystick).ToBool());
    EXPECT_NO_THROW(registry.GetAccessor("hover-color")); // the smart component's own
    std::vector<UI::TooltipEntry> entries;
    joystick->AddTooltipEntries(entries);
    ASSERT_EQ(entries.size(), 1u);
    // The tooltip writes three decimals whatever "mapping-precision" says; the parameter texts
    // below follow it and write one.
    EXPECT_EQ(entries[0].text, "X:25.000, Y:75.000");
    EXPECT_EQ(joystick->GetParamValueAsString(kX), "25.0");
    EXPECT_EQ(joystick->GetParamValueAsString(kY), "75.0");
}

// ---- Matrix ----

std::string Line(const std::string& attributes, const std::string& param = "Route", int w = 90)
{
    // One row, 30 high, whose "img-path" of cell stands for the cellOn.png and cellOff.png written
    // in SetUp. The columns and the mask are left to the caller, and w has to be 30 per column for
    // the hit positions used in the tests.
    return "<matrixline title=\"L\" x=\"0\" y=\"0\" w=\"" + std::to_string(w) +
           "\" h=\"30\" img-path=\"cell\" param=\"" + param + "\" " + attributes + "/>";
}

TEST_F(PadsTest, MatrixMasksAndColumnHits)
{
    // The mask has one bit per column, column 0 being the lowest, while the text of changes reads
    // from column 0 on: 0xA0 has bits 5 and 7 and gives 00000101. Bits beyond the last column are
    // cut, so 0xFFFFFF becomes 0xFF with eight columns.
    const struct
    {
        std::string attributes;
        std::int32_t mask;
        std::string changed; // per column: 1 when a click there changes the bit set
    } cases[] = {
        {"nb-column=\"8\" mask=\"0x0F\"", 0x0F, "11110000"},
        {"nb-column=\"8\" mask=\"0xFFFFFF\"", 0xFF, "11111111"},
        {"nb-column=\"8\" mask=\"017\"", 0x0F, "11110000"}, // octal
        {"nb-column=\"8\" mask=\"0xA0\"", 0xA0, "00000101"},
        {"nb-column=\"8\" mask=\"junk\"", 0, "00000000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // The capture must be in place before the build, because that is when the mask is read and
        // the warning logged.
        LogCapture log("description warning\n");
        ASSERT_TRUE(Build(Line(c.attributes, "Route8", 240))) << Error();
        auto* line = Find<MatrixLine>("L");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetMask(), c.mask);
        // Only the unreadable mask ends at 0 in these cases, so that value picks out the one that
        // must warn, and exactly once.
        EXPECT_EQ(log.Matching("unknown mask :junk").size(), c.mask == 0 ? 1u : 0u);
        // Cells of 30 x 30 at x = 0, 30 ... 210: a click at x = 52 hits column (7 + 52) / 30 = 1.
        EXPECT_FLOAT_EQ(line->GetColumnSpacing(), 30.0f);
        EXPECT_EQ(line->ColumnAt(52), 1);
        std::string changed;
        for (int column = 0; column < 8; ++column)
        {
            // Each click starts from no lit cell: a column the mask allows then leaves just its
            // own bit, and a masked one leaves 0.
            Set(kRoute8, 0.0f);
            line->mouseDown(MouseEventAt(*line, 30.0f * column + 10.0f, 15.0f));
            changed += line->GetBits() == (1 << column) ? "1" : "0";
        }
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(PadsTest, MatrixClickTogglesOneBitAsAHostWriteOfItsOwn)
{
    // The normalised value is the bit set over the largest one, 7 for three columns.
    Set(kRoute, 5.0f / 7.0f); // bits 0 and 2
    ASSERT_TRUE(Build(Line("nb-column=\"3\" mask=\"7\""))) << Error();
    auto* line = Find<MatrixLine>("L");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetBits(), 5);
    mTable.journal.clear();
    // (7 + 40) / 30 gives column 1, and toggling its bit turns 5 into 7, which is 7 / 7 = 1.0 for
    // the host.
    line->mouseDown(MouseEventAt(*line, 40.0f, 15.0f)); // column 1
    EXPECT_EQ(line->GetBits(), 7);
    EXPECT_FLOAT_EQ(Value(kRoute), 1.0f); // the host sees 0..1 only
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 3", "end 3"}));
    // (7 + 75) / 30 gives column 2; its bit of 4 is lit and goes out, so 7 becomes 3.
    line->mouseDown(MouseEventAt(*line, 75.0f, 15.0f)); // column 2 off again
    EXPECT_EQ(line->GetBits(), 3);
    // Every bit set survives its trip through the normalised value, the high ones too.
    mTable.Get(kRoute8).items = Items(1 << 12);
    // Twelve columns need 4096 items, so the list had to grow before this build for the row to be
    // accepted.
    ASSERT_TRUE(Build(Line("nb-column=\"12\" mask=\"0xFFF\"", "Route8", 360))) << Error();
    line = Find<MatrixLine>("L");
    ASSERT_NE(line, nullptr) << Error();
    for (const std::int32_t bits : {0xFFF, 0xFFE, 0x801, 0x7FF, 1, 0xABC})
    {
        // A float can fall a hair short of the exact ratio, so the way back must land on the
        // nearest whole number. 0xABC is 2748, and 2748 / 4095 is about 0.67106; being off by one
        // would light and clear the wrong cells.
        Set(kRoute8, static_cast<float>(static_cast<double>(bits) / ((1 << 12) - 1)));
        EXPECT_EQ(line->GetBits(), bits) << bits;
    }
}

TEST_F(PadsTest, MatrixHighlightCrossFollowsTheRows)
{
    ASSERT_TRUE(Build("<matrixhighlight title=\"H\" x=\"0\" y=\"0\" w=\"120\" h=\"100\" columns=\"3\" "
                      "color=\"FF404040\" hl-color=\"FFFF8000\">" +
                      Line("nb-column=\"3\" mask=\"7\"") +
                      "<matrixline title=\"L2\" x=\"0\" y=\"40\" w=\"90\" h=\"30\" img-path=\"cell\" param=\"Route\" "
                      "nb-column=\"3\" mask=\"7\"/></matrixhighlight>"))
        << Error();
    auto* highlight = Find<MatrixHighlight>("H");
    auto* row = Find<MatrixLine>("L2");
    ASSERT_TRUE(highlight != nullptr && row != nullptr);
    // The centres of the row's columns, spaced by 90 / 3 = 30, and below them the top edge of each
    // row inside the highlight.
    EXPECT_EQ(highlight->GetColumnX(), (std::vector<std::int32_t>{15, 45, 75}));
    EXPECT_EQ(highlight->GetRowY(), (std::vector<std::int32_t>{0, 40}));
    EXPECT_FALSE(highlight->IsHoveredNow());
    // The events go to the row and not to the highlight, which learns of the hover through its
    // child. At x = 46 the mouse is one pixel from the centre of column 1.
    row->mouseEnter(MouseEventAt(*row, 46.0f, 10.0f));
    row->mouseMove(MouseEventAt(*row, 46.0f, 10.0f));
    EXPECT_TRUE(highlight->IsHoveredNow());
    EXPECT_EQ(highlight->GetHoveredColumn(), 1);
    EXPECT_EQ(highlight->GetHoveredRowY(), 40);
    // 91 is 16 pixels from the last centre at 75 and half a spacing is 15, so no column is marked.
    row->mouseMove(MouseEventAt(*row, 75.0f + 16.0f, 10.0f)); // beyond half a spacing of the last column
    EXPECT_EQ(highlight->GetHoveredColumn(), -1);
    row->mouseExit(MouseEventAt(*row, 200.0f, 10.0f));
    EXPECT_FALSE(highlight->IsHoveredNow());

    // Without rows, or with "columns" 0, it draws nothing.
    for (const std::string& gui : {std::string("<matrixhighlight title=\"H\" x=\"0\" y=\"0\" w=\"50\" h=\"50\" "
                                               "columns=\"3\" color=\"FFFFFFFF\"/>"),
                                   "<matrixhighlight title=\"H\" x=\"0\" y=\"0\" w=\"120\" h=\"100\" columns=\"0\" "
                                   "color=\"FFFFFFFF\">" + Line("nb-column=\"3\" mask=\"7\"") + "</matrixhighlight>"})
    {
        ASSERT_TRUE(Build(gui)) << Error();
        auto* empty = Find<MatrixHighlight>("H");
        // The image starts out cleared and the highlight's colour is opaque white, so the smallest
        // stroke would show up in the check below.
        juce::Image image(juce::Image::ARGB, empty->getWidth(), empty->getHeight(), true);
        juce::Graphics g(image);
        empty->Draw(g);
        EXPECT_TRUE(JuceVelquinLib::VelquinImageManager::IsImageFullyTransparent(image)) << gui;
    }
}

// ---- Module manager ----

class ModuleManagerTest : public PadsTest
{
protected:
    // Builds a manager 400 wide with two slots and the given number of modules, each asking for x
    // = 0 and y = 5, and records its change signal in mChanges.
    ModuleManager* Make(int modules = 3, const std::string& emptyIndex = "3")
    {
        std::string children = "<multiple_params param=\"SlotA\"/><multiple_params param=\"SlotB\"/>";
        for (int m = 0; m < modules; ++m)
            children += "<smartcomponent title=\"M" + std::to_string(m) + "\" x=\"0\" y=\"5\" w=\"150\" h=\"80\"/>";
        if (!Build("<modulemanager title=\"MM\" x=\"0\" y=\"0\" w=\"400\" h=\"100\" empty-index=\"" + emptyIndex +
                   "\">" + children + "</modulemanager>"))
            return nullptr;
        ModuleManager* manager = Find<ModuleManager>("MM");
        UI::SignalSlotEntry entry;
        // The entry carries the signal as a pointer inside a boost::any, and the cast throws
        // unless the type matches exactly. The connection is made after the build, so nothing from
        // the build itself is recorded.
        if (manager != nullptr && manager->GetSignal("ModuleChanged", entry))
            boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect(
                [this](int module, int shown) { mChanges.push_back({module, shown}); });
        mTable.journal.clear();
        return manager;
    }
    // Four items put index 0, 1, 2 and 3 at 0, 1/3, 2/3 and 1.
    void SetSlot(std::int32_t id, int index) { Set(id, static_cast<float>(index) / 3.0f); }
    // Writes the state of all modules in one line, in module order: the position of each visible
    // one and a dash for a hidden one, as in "0,5 - 200,5".
    static std::string Placement(const ModuleManager& manager)
    {
        std::string text;
        for (const UI::SmartComponent* module : manager.GetModules())
            text += (text.empty() ? "" : " ") +
                    (module->isVisible() ? std::to_string(module->getX()) + "," + std::to_string(module->getY()) : "-");
        return text;
    }
    // Module index first, then 1 when it was shown or 0 when it was hidden, in the order the
    // signals came.
    std::vector<std::pair<int, int>> mChanges;
};

TEST_F(ModuleManagerTest, PlacesModulesBySlotAndEmptiesTheSlotThatGaveOneUp)
{
    SetSlot(kSlotA, 0);
    SetSlot(kSlotB, 2);
    ModuleManager* manager = Make();
    ASSERT_NE(manager, nullptr) << Error();
    // Each slot takes half of the 400 pixels, so the second one starts at x = 200. The modules
    // keep their own y of 5.
    EXPECT_EQ(Placement(*manager), "0,5 - 200,5");
    // Reports the starting state once, for every module and the hidden one too, so listeners need
    // no first change to catch up.
    manager->InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(mChanges, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 1}}));

    // Module 0 into slot B: slot A gives it up, written as its own empty item (3 of 4 items: 1, never 3 / 2).
    mChanges.clear();
    SetSlot(kSlotB, 0);
    EXPECT_FLOAT_EQ(Value(kSlotA), 1.0f);
    // Only slot A is written by the manager. Slot B was changed from outside and gets no gesture
    // in return.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 4", "end 4"}));
    EXPECT_EQ(manager->GetSlotModuleIndex(), (std::vector<std::int32_t>{3, 0}));
    EXPECT_EQ(Placement(*manager), "200,5 - -");
    // The module that leaves is reported before the one that takes its place. Module 0 was visible
    // already and is reported again, as it changed slots.
    EXPECT_EQ(mChanges, (std::vector<std::pair<int, int>>{{2, 0}, {0, 1}}));

    // Slot A, remembered empty, takes module 1; then slot B empties and hides module 0.
    SetSlot(kSlotA, 1);
    EXPECT_EQ(Placement(*manager), "200,5 0,5 -");
    // Index 3 is the empty item: the slot's module is hidden and no other one is touched.
    SetSlot(kSlotB, 3);
    EXPECT_EQ(Placement(*manager), "- 0,5 -");
    EXPECT_EQ(manager->GetSlotModuleIndex(), (std::vector<std::int32_t>{1, 3}));
}

TEST_F(ModuleManagerTest, AnIndexBeyondTheModulesIsLoggedAndIgnored)
{
    SetSlot(kSlotA, 0);
    SetSlot(kSlotB, 1);
    // Two modules but still four items, which leaves index 2 as neither a module nor the empty
    // item.
    ModuleManager* manager = Make(2, "3");
    ASSERT_NE(manager, nullptr) << Error();
    LogCapture log("parameters error\n");
    SetSlot(kSlotB, 2); // no module 2
    EXPECT_EQ(log.Matching("Module Manager - Incorrect index value").size(), 1u);
    EXPECT_EQ(Placement(*manager), "0,5 200,5");
    // The slot goes on remembering module 1 although its parameter now says 2, and the manager
    // does not write the parameter back.
    EXPECT_EQ(manager->GetSlotModuleIndex(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(mTable.journal.empty());
}

// ---- Pad and pin ----

TEST_F(PadsTest, PadKeepsTheDotInsideItsCircle)
{
    // The circle has its centre at 100,100 and a radius of 100. The corner at 200,200 is pulled
    // back along the diagonal to 0.5 + 0.5 * 0.7071 = 0.8536 for X, and Y, which grows upward,
    // gets 0.1464. The point 150,20 is about 94 pixels out, inside the circle, and stays as it is.
    const struct
    {
        float x, y;
        float valueX, valueY;
    } cases[] = {
        {200.0f, 100.0f, 1.0f, 0.5f},
        {200.0f, 200.0f, 0.85355339f, 0.14644661f},
        {100.0f, 100.0f, 0.5f, 0.5f},
        {150.0f, 20.0f, 0.75f, 0.9f},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Build("<vocalfilter title=\"P\" x=\"0\" y=\"0\" w=\"200\" h=\"200\">" + XY() + "</vocalfilter>"))
            << Error();
        auto* pad = Find<VocalFilterComponentXY>("P");
        mTable.journal.clear();
        // The values of the case before are still set, so the third case shows that the pad
        // follows the pointer's place and not its distance from the press: ending at the centre
        // gives 0.5 from anywhere.
        Drag(*pad, {100.0f, 100.0f}, {c.x, c.y});
        EXPECT_NEAR(Value(kX), c.valueX, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(Value(kY), c.valueY, 1e-5f) << c.x << "," << c.y;
        EXPECT_EQ(GestureLines(mTable), kOneGesturePerAxis);
    }
}

TEST_F(PadsTest, PadInitAndResetWriteInGestures)
{
    Set(kX, 0.5f);
    Set(kY, 0.5f);
    // Defaults that differ from the start and from what the init writes, so the reset at the end
    // cannot be mistaken for either.
    mTable.Get(kX).defaultValue = 0.25f;
    mTable.Get(kY).defaultValue = 0.75f;
    // The pin sits inside the pad and shares its two parameters, so a reset that goes down to the
    // children writes each of them twice.
    const std::string gui = "<vocalfilter title=\"P\" x=\"0\" y=\"0\" w=\"220\" h=\"220\">" + XY() +
                            "<xyparameterpin title=\"Pin\" x=\"0\" y=\"0\" w=\"20\" h=\"20\">" + XY() +
                            "</xyparameterpin></vocalfilter>";
    ASSERT_TRUE(Build(gui)) << Error();
    auto* pad = Find<VocalFilterComponentXY>("P");
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(pad->GetSlot("initcurrentxy", slot));
    mTable.journal.clear();
    // The slot is a plain function inside a boost::any. Calling it while both values stand at the
    // middle moves them to 0.6 and 0.4, one finished gesture after the other.
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_FLOAT_EQ(Value(kX), 0.6f);
    EXPECT_FLOAT_EQ(Value(kY), 0.4f);
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2"}));

    // A pad that shows a moved position is left alone.
    juce::Component window;
    window.setSize(400, 300);
    window.addAndMakeVisible(mRoot.get());
    // The pad takes up its parameters only while it shows, so the window has to be up before the
    // values below are set.
    window.addToDesktop(0);
    window.setVisible(true);
    Set(kX, 0.5f);
    Set(kY, 0.7f);
    mTable.journal.clear();
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_TRUE(mTable.journal.empty());
    // The dot is measured from the top, so Y at 0.7 puts it at 0.3.
    EXPECT_FLOAT_EQ(pad->GetDotY(), 0.3f);

    // The reset reaches the pad's parameters and its pin's, each write a gesture of its own.
    pad->ResetToDefault(true);
    EXPECT_FLOAT_EQ(Value(kX), 0.25f);
    EXPECT_FLOAT_EQ(Value(kY), 0.75f);
    EXPECT_EQ(GestureLines(mTable),
              (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2", "begin 1", "end 1", "begin 2", "end 2"}));
    // The window is local while the root belongs to the fixture, so the two are parted before the
    // window goes out of scope.
    window.removeFromDesktop();
    window.removeChildComponent(mRoot.get());
}

class PinTest : public PadsTest
{
protected:
    // Puts the pin in a box of 220 x 220. What it can travel is the box less its own size, 200
    // pixels for a pin of 20, and the parameters are spread over that.
    XYParameterPin* Make(const std::string& pinAttributes, int pinSize = 20)
    {
        const std::string size = std::to_string(pinSize);
        if (!Build("<smartcomponent title=\"Box\" x=\"0\" y=\"0\" w=\"220\" h=\"220\"><xyparameterpin title=\"Pin\" "
                   "x=\"0\" y=\"0\" w=\"" + size + "\" h=\"" + size + "\" " + pinAttributes + ">" + XY() +
                   "</xyparameterpin></smartcomponent>"))
            return nullptr;
        XYParameterPin* pin = Find<XYParameterPin>("Pin");
        if (pin != nullptr)
        {
            // The pin's clock counts nanoseconds while the tests think in milliseconds.
            pin->SetClock([this] { return mNowMs * 1000000; });
            pin->UpdatePosition(false);
        }
        mTable.journal.clear();
        return pin;
    }
    std::int64_t mNowMs = 1000;
};

TEST_F(PinTest, PlacedByItsParametersAndDraggedInOneGesturePerAxis)
{
    Set(kX, 0.5f);
    Set(kY, 1.0f);
    XYParameterPin* pin = Make("");
    ASSERT_NE(pin, nullptr) << Error();
    // X at 0.5 is half of the 200 pixels of travel; Y at 1 is the top.
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(100, 0));
    Set(kX, 0.0f); // no "time-ms": it jumps
    EXPECT_EQ(pin->getX(), 0);
    EXPECT_FALSE(pin->IsGliding());
    // The drag is 395 to the right and 100 down from 0,0. X stops at 200 and gives 1.0, and Y
    // becomes 1 - 100 / 200 = 0.5.
    Drag(*pin, {5.0f, 5.0f}, {400.0f, 105.0f}); // past the right edge
    EXPECT_FLOAT_EQ(Value(kX), 1.0f);
    EXPECT_FLOAT_EQ(Value(kY), 0.5f);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(200, 100));
    EXPECT_EQ(GestureLines(mTable), kOneGesturePerAxis);

    // As large as its parent: no room, the values stay.
    Set(kX, 0.3f);
    Set(kY, 0.8f);
    // A pin of 220 has no travel left, so there is no distance to turn into a value, and the drag
    // must leave both parameters alone.
    pin = Make("", 220);
    Drag(*pin, {5.0f, 5.0f}, {60.0f, 70.0f});
    EXPECT_FLOAT_EQ(Value(kX), 0.3f);
    EXPECT_FLOAT_EQ(Value(kY), 0.8f);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 0));
}

TEST_F(PinTest, GlidesInTwentyMillisecondSteps)
{
    Set(kX, 0.0f);
    Set(kY, 1.0f);
    XYParameterPin* pin = Make("time-ms=\"200\"");
    ASSERT_NE(pin, nullptr) << Error();
    EXPECT_EQ(pin->GetTimeMs(), 200);
    Set(kX, 1.0f);
    EXPECT_TRUE(pin->IsGliding());
    // The change only starts the glide; the pin moves with the first step after it.
    EXPECT_EQ(pin->getX(), 0);
    std::vector<int> steps;
    bool going = true;
    // The glide started at 1000 ms, so each step of 20 ms is a tenth of its 200 ms and moves the
    // pin 20 pixels. The tenth step reaches the target and returns false, which ends the loop.
    for (int t = 20; going; t += 20)
    {
        going = pin->Step((1000 + t) * std::int64_t{1000000});
        steps.push_back(pin->getX());
    }
    EXPECT_EQ(steps, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200}));
    // A new change starts again from where the pin stands.
    mNowMs = 5000;
    // The glide takes its start time from the clock when the value changes, which is why mNowMs is
    // set first. It runs from 200 to 100 this time, and 100 ms is half way: 150.
    Set(kX, 0.5f);
    // The product has to be 64 bits wide: 5100 ms are 5.1 billion nanoseconds, more than an int
    // holds.
    EXPECT_TRUE(pin->Step(5100 * std::int64_t{1000000}));
    EXPECT_EQ(pin->getX(), 150);
}

// ---- Build errors ----

TEST_F(PadsTest, BuildErrors)
{
    const std::string one = "<multiple_params param=\"PadX\"/>";
    const std::string xy = XY();
    const std::string box = "x=\"0\" y=\"0\" w=\"50\" h=\"50\"";
    // Each GUI comes with a part of the error it must give. An image name without a trailing
    // number leaves "image-nb" required, while none_9.png passes that check and fails on its
    // missing file. A mapping attribute makes both limits required. A row without "nb-column" has
    // 24 columns and so asks for 2^24 = 16777216 items, where Route lists 8. The two stoi messages
    // are the standard library's wording, passed on unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<joystick title=\"J\" " + box + " image=\"pad.png\">" + xy + "</joystick>",
         "Attribute (image-nb) required not defined"},
        {"<joystick title=\"J\" " + box + " image=\"pad_49.png\" mapping-min=\"0\">" + xy + "</joystick>",
         "Attribute (mapping-max) required not defined"},
        {"<joystick title=\"J\" " + box + " image=\"pad_49.png\" mapping=\"linear\">" + xy + "</joystick>",
         "Attribute (mapping-min) required not defined"},
        {"<joystick title=\"J\" " + box + " image=\"none_9.png\">" + xy + "</joystick>",
         "Can't find image none_9.png for joystick J"},
        {"<joystick title=\"J\" " + box + " image=\"pad_49.png\">" + one + "</joystick>",
         "Joystick J needs two parameters (X and Y), 1 given"},
        {"<vocalfilter title=\"P\" " + box + " param=\"PadX\"/>", "XY pad P needs two parameters (X and Y), 1 given"},
        {"<xyparameterpin title=\"Q\" " + box + ">" + one + "</xyparameterpin>",
         "XY pin Q needs two parameters (X and Y), 1 given"},
        {"<xyparameterpin title=\"Q\" " + box + " time-ms=\"soon\">" + xy + "</xyparameterpin>", "invalid stoi argument"},
        {"<xyparameterpin title=\"Q\" " + box + " time-ms=\"99999999999\">" + xy + "</xyparameterpin>",
         "stoi argument out of range"},
        {"<xyparameterpin title=\"Q\" " + box + " time-ms=\"-5\">" + xy + "</xyparameterpin>", "XY pin Q: time-ms -5 below 0"},
        {Line("nb-column=\"1\" mask=\"1\""), "Matrix line L: nb-column 1 outside 2..24"},
        {Line("nb-column=\"25\" mask=\"1\""), "Matrix line L: nb-column 25 outside 2..24"},
        {Line("mask=\"1\""), "Matrix line L: parameter Route must list 16777216 items (one per bit set of 24 columns), "
                             "it lists 8"},
        {Line("nb-column=\"3\"", "Solo"), "Matrix line L: parameter Solo must list 8 items"},
        {"<matrixline title=\"L\" " + box + " param=\"Route\" nb-column=\"3\" img-on=\"nope.png\"/>",
         "Can't find image nope.png for matrixline L"},
        {"<matrixline title=\"L\" " + box + " param=\"Route\" nb-column=\"3\" img-off=\"nope.png\"/>",
         "Can't find image nope.png for matrixline L"},
        {"<modulemanager title=\"MM\" " + box + " param=\"SlotA\"/>",
         "Module Manager - This component must contain at least two modules"},
    };
    for (const auto& [gui, message] : cases)
    {
        // A build that fails must return false as well as leave its message, so both are checked
        // for every GUI.
        EXPECT_FALSE(Build(gui)) << gui;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
