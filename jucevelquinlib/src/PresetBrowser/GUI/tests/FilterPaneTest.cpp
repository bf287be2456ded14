// The filter panes over a real catalogue: clicks that filter the browser and the look of the values that
// no longer match in the three modes, the layouts, the title colours, the cursor and the expansion the
// controller drives, the bank menu with its question, the combobox's menu, the variants, the build errors,
// and a hostile catalogue.
#include "FilterPaneTestSupport.h"
#include "SearchDialogXml.h"

#include "jucevelquinlib/src/PresetBrowser/FilterTokenList.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include "basictools/Resources.h"
#include "platform/tests/MessageLoop.h"

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using BrowserViews::FilterItem;
using BrowserViews::SmartFilledBank;
using BrowserViews::SmartFilledComponent;
namespace fs = std::filesystem;

// The bank pane gets three buttons a row; the two component panes have no "elem-by-row", so their
// buttons flow in wrapped rows. All three share the one "not-matching" mode, so a test switches
// the look of the whole set with a single word.
std::string Panes(const std::string& notMatching)
{
    const std::string mode = "not-matching=\"" + notMatching + "\"";
    return PaneXml("smartfilledbank", "Packs Filter", 10, "elem-by-row=\"3\" " + mode) +
           PaneXml("smartfilledcomponent", "Types Filter", 90, mode) +
           PaneXml("smartfilledcomponent", "Characteristics Filter", 170, mode);
}

// The search bar over the panes, 400 wide.
std::string SearchBarXml()
{
    return "<smartsearchbarpresetbrowser title=\"searchbar\" x=\"10\" y=\"260\" w=\"400\" h=\"28\" editable=\"1\""
           " fontsize=\"13\" bg-color=\"30000000\" text-color=\"FFF0F0F0\"/>";
}

// The signal is looked up by name and comes back type-erased. The cast needs the exact signature:
// a different Sig makes any_cast throw instead of returning null. An unknown name fails the
// expectation first but does not stop the function. The pointer refers to a signal of the
// component, so it must not be used after the pane is rebuilt.
template <typename Sig>
boost::signals2::signal<Sig>* SignalOf(DeclarativeUI::SmartComponent& component, const std::string& name)
{
    DeclarativeUI::SignalSlotEntry entry;
    EXPECT_TRUE(component.GetSignal(name, entry)) << name;
    return boost::any_cast<boost::signals2::signal<Sig>*>(entry.value);
}

// The tests run on the fixture's default catalogue of five presets: Glass Keys, Mono Lead, My
// Mono, Warm Bass and Wide Pad. The bank name "Mono" is used twice, by a factory bank holding Mono
// Lead and a user bank holding My Mono, and several deletion and token checks depend on that pair.
class FilterPaneTest : public PaneFixture
{
};

// ------------------------------------------------------------------------------------- filtering

TEST_F(FilterPaneTest, AClickFiltersTheListAndTheOtherPanesShowObscureOrHideWhatNoLongerMatches)
{
    // One row for each mode, with the state of the bank pane expected after "Lead" is clicked in
    // the types pane.
    struct Case
    {
        std::string mode;
        Names packsShown;
        // Hidden buttons are asked too. In "hide" mode Factory and Stereo leave the view but stay
        // enabled, so this list has three names while packsShown has one.
        Names packsEnabled;
    };
    const std::vector<Case> cases = {
        {"show", {"Factory", "Mono", "Stereo"}, {"Factory", "Mono", "Stereo"}},
        {"obscure", {"Factory", "Mono", "Stereo"}, {"Mono"}},
        {"hide", {"Mono"}, {"Factory", "Mono", "Stereo"}},
        {"anything", {"Factory", "Mono", "Stereo"}, {"Mono"}}, // keeps obscure
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Attach(Panes(c.mode));
        SmartFilledComponent* types = Find("Types Filter");
        SmartFilledBank* packs = Find<SmartFilledBank>("Packs Filter");
        ASSERT_NE(types, nullptr);
        ASSERT_NE(packs, nullptr);
        EXPECT_EQ(Shown(*types), (Names{"Bass", "Keys", "Lead", "Pad"}));
        // Mono is shown once although a factory and a user bank both carry the name.
        EXPECT_EQ(Shown(*packs), (Names{"Factory", "Mono", "Stereo"}));

        Click(*types, "Lead");
        // Both Lead presets lie in banks called Mono, which is why Mono is the one bank that still
        // matches in the rows above.
        EXPECT_EQ(Listed(), (Names{"Mono Lead", "My Mono"}));
        EXPECT_EQ(types->GetSelectedNames(), Names{"Lead"});
        EXPECT_TRUE(ItemOf(*types, "Lead")->GetToggleState());
        EXPECT_EQ(Shown(*packs), c.packsShown);
        Names enabled;
        for (const std::string& name : {"Factory", "Mono", "Stereo"})
            if (ItemOf(*packs, name)->isEnabled())
                enabled.push_back(name);
        EXPECT_EQ(enabled, c.packsEnabled);
        if (c.mode == "obscure")
        {
            // Alpha 0x66 is 102 of 255, so the text of a value that no longer matches is drawn at
            // 40 percent.
            FilterItem* stereo = ItemOf(*packs, "Stereo");
            EXPECT_EQ(stereo->GetTextColour().getAlpha(), 0x66);
            // Its background stays the pane's item colour: no disable tint over the dimmed text.
            const juce::Image shot = stereo->createComponentSnapshot(stereo->getLocalBounds());
            EXPECT_EQ(shot.getPixelAt(2, 2), juce::Colour(0xFF30303Au));
        }

        // A second type replaces the first; clicking it again deselects it.
        Click(*types, "Pad");
        EXPECT_EQ(Listed(), Names{"Wide Pad"});
        EXPECT_FALSE(ItemOf(*types, "Lead")->GetToggleState());
        Click(*types, "Pad");
        // With no type selected nothing is filtered, so the full catalogue is back and the turn
        // ends without a selection.
        EXPECT_EQ(Listed().size(), 5u);
        EXPECT_TRUE(types->GetSelectedNames().empty());
    }
}

TEST_F(FilterPaneTest, CtrlKeepsOtherValuesOnlyWhereThePaneAllowsIt)
{
    Attach(Panes("obscure") + PaneXml("smartfilledcomponent", "Variations Filter", 250,
                                      "multiple-selection-using-command=\"0\""));
    SmartFilledComponent* types = Find("Types Filter");
    ASSERT_NE(types, nullptr);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // The real-time modifiers are the test's too: the click sees no Ctrl held, so it replaces.
    Click(*types, "Bass");
    Click(*types, "Keys", ctrl);
    EXPECT_EQ(types->GetSelectedNames(), Names{"Keys"});
    // Keys is deselected again so that the listing checked at the end depends on the styles alone.
    Click(*types, "Keys");
    // Styles select several values by configuration.
    SmartFilledComponent* styles = Find("Characteristics Filter");
    Click(*styles, "Dark");
    Click(*styles, "Wide");
    // Two plain clicks add up in this pane, where the second click in the types pane replaced the
    // first.
    EXPECT_EQ(styles->GetSelectedNames(), (Names{"Dark", "Wide"}));
    EXPECT_EQ(Listed(), Names{"Mono Lead"});
}

TEST_F(FilterPaneTest, SearchBarTokensFollowTheRealPanes)
{
    Attach(Panes("obscure"));
    SmartFilledComponent* types = Find("Types Filter");
    SmartFilledBank* packs = Find<SmartFilledBank>("Packs Filter");
    // No search bar is built in this test, so the token list belongs to the test and changes only
    // when it is synced or toggled here.
    FilterTokenList tokens(mController);
    Click(*types, "Lead");
    Click(*packs, "Mono");
    // The second round repeats the same syncs on unchanged selections. It must add nothing: the
    // list below has three tokens, not six.
    for (int round = 0; round < 2; ++round)
    {
        tokens.SyncWithPane(types, FilterType::Type);
        // The bank pane is synced under two filter types because a bank name can stand for a
        // factory bank, a user bank or both. The single selected value Mono therefore yields two
        // tokens.
        tokens.SyncWithPane(packs, FilterType::Bank);
        tokens.SyncWithPane(packs, FilterType::UserBank);
    }
    Names names;
    // Each token is written as the number of its FilterType followed by its name, which keeps the
    // two Mono tokens apart in the comparison.
    for (const FilterToken& token : tokens.mTokens)
        names.push_back(std::to_string(static_cast<int>(token.mType)) + " " + token.mName);
    EXPECT_EQ(names, (Names{"1 Lead", "4 Mono", "3 Mono"}));
    Click(*types, "Lead");
    // Deselecting in the pane does not touch this list by itself; the sync drops the Lead token
    // and leaves the two for Mono.
    tokens.SyncWithPane(types, FilterType::Type);
    EXPECT_EQ(tokens.mTokens.size(), 2u);
    // A selected value whose button is disabled is switched off through its token.
    Click(*packs, "Mono");
    // Mono is off again at this point. Selecting Pad leaves Factory without a matching preset, so
    // its button becomes disabled, as the next assertion requires.
    Click(*types, "Pad");
    ASSERT_FALSE(ItemOf(*packs, "Factory")->isEnabled());
    // The value goes straight into the controller's set, because the case needs a selection whose
    // button is disabled and cannot be clicked.
    mController->GetPacksController().mSelected.insert("Factory");
    ItemOf(*packs, "Factory")->setEnabled(false);
    tokens.AddOrToggle(MakeFilterToken(FilterType::Bank, "Factory", mController, nullptr));
    tokens.SyncWithPane(packs, FilterType::Bank);
    // A count of zero shows that toggling the token reached the controller's selection, not just
    // the button or the token list.
    EXPECT_EQ(mController->GetPacksController().mSelected.count("Factory"), 0u);
}

// The search bar over the panes: what its tokens draw, and a click on one or Backspace at the start of the
// text switching its value off.
TEST_F(FilterPaneTest, TheSearchBarDrawsTheSelectedValuesAsTokensThatRemoveTheirValue)
{
    Attach(Panes("obscure") + SearchBarXml() + SearchDialogXml());
    auto* bar = dynamic_cast<SmartSearchBarPresetBrowser*>(mBrowser.GetSearchBar());
    ASSERT_NE(bar, nullptr);
    SmartFilledComponent* types = Find("Types Filter");
    SmartFilledComponent* styles = Find("Characteristics Filter");
    SmartFilledBank* packs = Find<SmartFilledBank>("Packs Filter");
    // A drawn token holds an index into the filter token list, not a name. Reading it with at()
    // makes an index left over from a longer list throw instead of reading past the end.
    const auto drawn = [&] {
        Names names;
        for (const auto& token : bar->GetDrawnTokens())
            names.push_back(bar->GetFilterTokens()->mTokens.at(token.mIndex).mName);
        return names;
    };
    // The indent without tokens is kept so the last part of the test can check that the text
    // returns exactly to it.
    const int indent = bar->GetEditor().getLeftIndent();
    EXPECT_TRUE(drawn().empty());

    // A bank has a token of each bank type, drawn once; tokens sit side by side and the text starts after them.
    Click(*types, "Lead");
    Click(*packs, "Mono");
    Click(*styles, "Dark");
    EXPECT_EQ(drawn(), (Names{"Lead", "Mono", "Dark"}));
    // Three tokens are drawn but four are held: Lead, Dark and one Mono for each of the two bank
    // types. Drawn positions and list positions therefore differ, and mIndex has to be used to get
    // from one to the other.
    EXPECT_EQ(bar->GetFilterTokens()->mTokens.size(), 4u);
    const auto& tokens = bar->GetDrawnTokens();
    // The comparison is strict, so neighbouring tokens must leave a gap and may not even touch.
    for (std::size_t i = 1; i < tokens.size(); ++i)
        EXPECT_GT(tokens[i].mBounds.getX(), tokens[i - 1].mBounds.getRight());
    // The left side is where the text starts, in the bar's coordinates. The right side is the end
    // of the last token plus that token's distance from the top of the bar, so the gap before the
    // text equals the margin above the tokens.
    EXPECT_EQ(bar->GetEditor().getX() + bar->GetEditor().getLeftIndent(),
              tokens.back().mBounds.getRight() + tokens.back().mBounds.getY());
    // A text longer than the room left scrolls within it, never under the tokens.
    EXPECT_GE(bar->GetEditor().getX(), tokens.back().mBounds.getRight());
    const juce::Image painted = bar->createComponentSnapshot(bar->getLocalBounds());
    // The sample lies two pixels inside the left edge of the first token at half its height,
    // before its label. It is compared with a pixel of the bare field near the right end of the
    // bar at the same height.
    const juce::Point<int> inside = tokens[0].mBounds.getCentre().withX(tokens[0].mBounds.getX() + 2);
    EXPECT_NE(painted.getPixelAt(inside.x, inside.y), painted.getPixelAt(bar->getWidth() - 3, inside.y))
        << "a token is painted over the field";

    // A click on the bank's token deselects the bank and removes both of its tokens.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(),
                                 tokens[1].mBounds.getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier, 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, bar, bar, juce::Time::getCurrentTime(),
                                 tokens[1].mBounds.getCentre().toFloat(), juce::Time::getCurrentTime(), 1, false);
    // The handler is called directly with an event at the centre of the second drawn token, which
    // is Mono. The event copies the position first, so it does not matter that the click changes
    // the drawn tokens.
    bar->mouseDown(click);
    EXPECT_EQ(drawn(), (Names{"Lead", "Dark"}));
    EXPECT_EQ(bar->GetFilterTokens()->mTokens.size(), 2u);
    EXPECT_TRUE(packs->GetSelectedNames().empty());
    // Lead and Dark remain. My Mono is a Lead too but drops out through the style filter.
    EXPECT_EQ(Listed(), Names{"Mono Lead"});

    // Backspace removes the last token only with the caret at the start of the text.
    bar->SetEditMode(true);
    bar->SetTextAndResetCaret("Mo");
    // The caret stands after both letters of "Mo", where Backspace belongs to the text.
    bar->GetEditor().setCaretPosition(2);
    const juce::KeyPress backspace(juce::KeyPress::backspaceKey);
    // Returning false leaves the key to the editor. Both tokens must survive; otherwise correcting
    // a typing error would remove filters.
    EXPECT_FALSE(bar->keyPressed(backspace, &bar->GetEditor()));
    EXPECT_EQ(drawn().size(), 2u);
    bar->GetEditor().setCaretPosition(0);
    // At position 0 there is no text before the caret to delete, so the bar takes the key itself
    // and drops the last token, Dark, together with its selection.
    EXPECT_TRUE(bar->keyPressed(backspace, &bar->GetEditor()));
    EXPECT_EQ(drawn(), Names{"Lead"});
    EXPECT_TRUE(styles->GetSelectedNames().empty());

    // Clearing every filter takes the remaining tokens with it, and the text goes back to the start.
    mController->ClearAllFilters(true);
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(bar->GetFilterTokens()->mTokens.empty());
    EXPECT_EQ(bar->GetEditor().getLeftIndent(), indent);
    // With no tokens to make room for, the editor covers the bar from its left edge again.
    EXPECT_EQ(bar->GetEditor().getX(), 0);
    EXPECT_EQ(Listed().size(), kPaneEntries.size());
}

// A text typed longer than the room the tokens leave scrolls beside them: its end stays in view, its start
// goes out at the tokens' right, and nothing of it is painted under them.
TEST_F(FilterPaneTest, ALongSearchTextScrollsBesideTheTokens)
{
    Attach(Panes("obscure") + SearchBarXml() + SearchDialogXml());
    auto* bar = dynamic_cast<SmartSearchBarPresetBrowser*>(mBrowser.GetSearchBar());
    ASSERT_NE(bar, nullptr);
    Click(*Find("Types Filter"), "Lead");
    Click(*Find<SmartFilledBank>("Packs Filter"), "Mono");
    Click(*Find("Characteristics Filter"), "Dark");
    const auto& tokens = bar->GetDrawnTokens();
    ASSERT_EQ(tokens.size(), 3u);
    // The right edge is copied as a number before any typing, so the later checks measure against
    // the layout that existed when the text was still empty.
    const int tokensRight = tokens.back().mBounds.getRight();
    juce::TextEditor& editor = bar->GetEditor();
    // Edit mode is switched on before the first snapshot, so whatever it changes in the look is in
    // both pictures and only the typed text can make them differ.
    bar->SetEditMode(true);
    const juce::Rectangle<int> underTokens(0, 0, tokensRight, bar->getHeight());
    const juce::Image bare = bar->createComponentSnapshot(underTokens);

    // Wide letters, as many as the box takes.
    const std::string text = "MAXIMUM WARMTH WOMBAT MOVEMENTS";
    // Each letter is sent as a key press rather than setting the whole text, so the editor follows
    // the caret and scrolls as it does under real typing. The third argument is the character that
    // gets inserted.
    for (const char c : text)
        editor.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
    // This would fail if the editor limited the text to fewer than these 31 characters, in which
    // case the scrolling checks below would prove nothing.
    ASSERT_EQ(editor.getText().toStdString(), text);
    ASSERT_GT(editor.getTextWidth(), bar->getWidth() - tokensRight) << "the text is longer than the room left";
    const juce::Rectangle<int> caret = editor.getCaretRectangle();
    // JUCE clips a child to its own bounds. Keeping the editor's left edge at or beyond the last
    // token is therefore what keeps scrolled text from being painted under them.
    EXPECT_GE(editor.getX(), tokensRight);
    // Caret rectangles are relative to the editor, so a negative x means that the first letter has
    // moved out past its left edge.
    EXPECT_LT(editor.getCaretRectangleForCharIndex(0).getX(), 0) << "the start of the text scrolled out";
    EXPECT_GT(caret.getX(), 0);
    // The editor's position is added to bring the caret into the bar's coordinates before
    // comparing it with the bar's width.
    EXPECT_LE(editor.getX() + caret.getRight(), bar->getWidth()) << "the end of the text shows";
    const juce::Image typed = bar->createComponentSnapshot(underTokens);
    int changed = 0;
    // The two snapshots cover the same area and are compared pixel by pixel. Counting the
    // differences gives a failure message that shows how much text leaked.
    for (int y = 0; y < underTokens.getHeight(); ++y)
        for (int x = 0; x < underTokens.getWidth(); ++x)
            changed += typed.getPixelAt(x, y) != bare.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0) << "pixels of the text under the tokens";
}

// ------------------------------------------------------------------------------------- look and layout

// The drawables declared in a pane decorate every button, laid out for one grid cell; the bank pane scrolls in
// its viewport, a refresh leaves it where the user scrolled it and a browser attached anew starts at the top.
TEST_F(FilterPaneTest, PaneDrawablesDecorateEachButtonAndAScrolledPaneKeepsItsPlace)
{
    // The view is 30 pixels high and the bank pane grows with its rows, so it can scroll. Three
    // banks at two a row give two rows. The button width is (206 - 3) / 2, rounded down to 101.
    Attach("<zoomablecomponent title=\"Filter Viewport\" x=\"10\" y=\"10\" w=\"214\" h=\"30\""
           " attached_comp=\"Packs Filter\" show-scrollbar=\"vertical\" zooming=\"0\" scroll-x-on-drag=\"0\""
           " scrollbar-width=\"6\">"
           "<smartfilledbank title=\"Packs Filter\" x=\"0\" y=\"0\" w=\"206\" h=\"22\" item-h=\"22\" padding=\"3\""
           " elem-by-row=\"2\" item-bg-color=\"FF30303A\" text-color=\"FFC8C8C8\">"
           "<graphics><drawable title=\"Mark\" x=\"0\" y=\"0\" w=\"4\" h=\"22\" bg-color=\"FFB07CE8\"/></graphics>"
           "</smartfilledbank></zoomablecomponent>" +
           PaneXml("smartfilledcomponent", "Types Filter", 90));
    SmartFilledBank* packs = Find<SmartFilledBank>("Packs Filter");
    SmartFilledComponent* types = Find("Types Filter");
    ASSERT_TRUE(packs && types);
    // A collapsed pane with nothing selected is hidden, so it is expanded to have all three banks
    // laid out before the buttons are measured.
    mController->GetPacksController().SetExpanded(true);
    ASSERT_EQ(Shown(*packs), (Names{"Factory", "Mono", "Stereo"}));

    // The pane paints no drawable of its own; each button has a copy, 4 of its 101 pixels wide.
    EXPECT_EQ(packs->GetExtraDrawableCount(), 0u);
    // The whole pool is checked, not just the buttons in view, because pooled buttons are reused
    // for later content and must carry the decoration as well.
    for (std::size_t i = 0; i < packs->GetPoolSize(); ++i)
    {
        FilterItem* item = packs->GetItem(i);
        ASSERT_EQ(item->GetExtraDrawableCount(), 1u) << i;
        auto* mark = dynamic_cast<ADrawable*>(item->GetExtraDrawable(0));
        ASSERT_NE(mark, nullptr);
        // The drawable's size is held relative to the button: 4 of 101 pixels is about 0.0396 in
        // width, and 22 of 22 pixels is the full height.
        EXPECT_NEAR(mark->GetRelWidth(), 4.0f / 101.0f, 1e-4f);
        EXPECT_EQ(mark->GetRelHeight(), 1.0f);
    }
    FilterItem* mono = ItemOf(*packs, "Mono");
    EXPECT_EQ(mono->getWidth(), 101);
    const juce::Image button = mono->createComponentSnapshot(mono->getLocalBounds());
    // Column 1 lies inside the mark, which covers columns 0 to 3, and column 10 lies outside.
    // Together they show that the mark kept its width and was not stretched over the button.
    EXPECT_EQ(button.getPixelAt(1, mono->getHeight() / 2), juce::Colour(0xFFB07CE8u));
    EXPECT_NE(button.getPixelAt(10, mono->getHeight() / 2), juce::Colour(0xFFB07CE8u));

    // Two rows (53 pixels) in a 30-pixel view: scrolled to the second row, a click elsewhere keeps it there.
    auto* viewport = packs->findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE(viewport, nullptr);
    // Two rows of 22 and three gaps of 3 give 44 + 9 = 53.
    EXPECT_EQ(packs->getHeight(), 53);
    // The view can scroll by at most 53 - 30 = 23 pixels, so 20 is accepted unchanged and any
    // later difference comes from a refresh.
    viewport->setViewPosition(0, 20);
    ASSERT_EQ(viewport->getViewPositionY(), 20);
    // Selecting a type refreshes the bank pane as well, and so does deselecting it below. Neither
    // may move the view.
    Click(*types, "Lead");
    EXPECT_EQ(viewport->getViewPositionY(), 20);
    Click(*types, "Lead");
    EXPECT_EQ(viewport->getViewPositionY(), 20);
    // Setting the browser again counts as a new attachment, which puts the pane back at the top
    // even though the pane itself is the same.
    mController->SetPresetBrowser(&mBrowser);
    EXPECT_EQ(viewport->getViewPositionY(), 0);
}


TEST_F(FilterPaneTest, LayoutsPlaceButtonsInAGridOrInWrappedRows)
{
    struct Case
    {
        std::string attributes;
        int names;
        std::vector<juce::Rectangle<int>> first; // bounds of the first buttons
        int height;
    };
    // Grid of 3 in 300 pixels with a gap of 2: buttons of 98, the remainder goes to the gaps (3 each).
    const std::vector<Case> cases = {
        {"elem-by-row=\"3\"", 5, {{0, 0, 98, 20}, {101, 0, 98, 20}, {202, 0, 98, 20}, {0, 23, 98, 20}}, 46},
        {"elem-by-row=\"1\"", 2, {{0, 0, 300, 20}, {0, 22, 300, 20}}, 46},
        {"elem-by-row=\"2\"", 3, {{0, 0, 149, 20}, {151, 0, 149, 20}, {0, 22, 149, 20}}, 46},
        {"elem-by-row=\"3\"", 0, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + " " + std::to_string(c.names));
        ASSERT_TRUE(Build(PaneXml("smartfilledcomponent", "Pane", 10, c.attributes))) << Error();
        SmartFilledComponent* pane = Find("Pane");
        ASSERT_NE(pane, nullptr);
        // The starting value -1 is neither of the two values the signal sends, so a signal that
        // never fires fails the check.
        int empty = -1;
        // The signal carries an int, 1 for empty and 0 for filled. Asking for a bool signature
        // here would make the cast in SignalOf throw.
        SignalOf<void(int)>(*pane, "IsEmpty")->connect([&](int value) { empty = value; });
        Names names;
        for (int i = 0; i < c.names; ++i)
            names.push_back("Name " + std::to_string(i));
        pane->SetContent(names, false, true);
        EXPECT_EQ(empty, c.names == 0 ? 1 : 0);
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(pane->GetItem(i)->getBounds(), c.first[i]) << i;
        EXPECT_EQ(pane->getHeight(), c.height);
    }

    // Flow: buttons at least twice as wide as high, rows wrap within the width, surplus buttons hide and
    // keep their pool names.
    ASSERT_TRUE(Build(PaneXml("smartfilledcomponent", "Flow", 10))) << Error();
    SmartFilledComponent* flow = Find("Flow");
    flow->SetContent({"A", "Longer name here", "B", "Another long name", "C", "Wraps to the next row",
                      "And one more name", "Last"},
                     false, true);
    int rows = 0;
    int lastY = -1;
    for (std::size_t i = 0; i < 8; ++i)
    {
        const juce::Rectangle<int> b = flow->GetItem(i)->getBounds();
        // The lower limit is twice the item height of 20, so even the one-letter names get a
        // button 40 wide.
        EXPECT_GE(b.getWidth(), 40) << i;
        EXPECT_LE(b.getRight(), 300) << i;
        // Buttons are placed in index order, so a new y means that a new row has begun.
        if (b.getY() != lastY)
            ++rows, lastY = b.getY();
    }
    EXPECT_GE(rows, 2);
    // Each row adds 20 and there is one gap more than there are rows. Three rows, for example,
    // give 2 * 4 + 60 = 68.
    EXPECT_EQ(flow->getHeight(), 2 * (rows + 1) + 20 * rows);
    flow->SetContent({"A"}, false, true);
    EXPECT_EQ(Shown(*flow), Names{"A"});
    // The seven buttons no longer needed are hidden and kept for the next fill, so the pool size
    // says nothing about how many values are shown.
    EXPECT_EQ(flow->GetPoolSize(), 8u);
    flow->SetContent({"X", "Y"}, false, true);
    // The component name comes from the pane's title and the position in the pool, not from the
    // content. Button 1 shows "Y" now, but its name stays the same across refills.
    EXPECT_EQ(flow->GetItem(1)->getName(), "Flow filters button 1");
    EXPECT_EQ(Shown(*flow), (Names{"X", "Y"}));
}

TEST_F(FilterPaneTest, ButtonsFilledIntoAnEmptyPaneTakeThePanesFont)
{
    // Built empty, the pane lays itself out one pixel high; what fills it later still reads at the
    // written size, however often it is refilled.
    for (const std::string& attributes : {std::string(), std::string("elem-by-row=\"2\"")})
    {
        SCOPED_TRACE(attributes);
        ASSERT_TRUE(Build(PaneXml("smartfilledcomponent", "Pane", 10, attributes))) << Error();
        SmartFilledComponent* pane = Find("Pane");
        ASSERT_EQ(pane->getHeight(), 1);
        // The first round fills the pane while it is still one pixel high; the second refills
        // buttons that already exist. Both paths have to end with the same font.
        for (int round = 0; round < 2; ++round)
        {
            pane->SetContent({"A rather long style name", "B"}, false, true);
            for (std::size_t i = 0; i < 2; ++i)
                EXPECT_NEAR(pane->GetItem(i)->GetEffectiveFont().getHeightInPoints(), 12.0f, 0.01f) << round << " " << i;
        }
        // Only the flow layout sizes a button by its text, so a width above 100 confirms that the
        // long name was measured at the written size. In the grid the width follows from the pane
        // and would prove nothing.
        if (attributes.empty())
            EXPECT_GT(pane->GetItem(0)->getWidth(), 100);
    }
}

TEST_F(FilterPaneTest, TitleColourFollowsTheSelection)
{
    struct Case
    {
        std::string attributes;
        bool selected;
        std::string colour;
    };
    // The first two rows set both title colours, the next two set none and fall back to the pane's
    // own text colours. The expected strings are eight hex digits, as the signal sends them.
    const std::vector<Case> cases = {
        {"title-text-color=\"FF101010\" title-text-selected-color=\"FF202020\"", false, "FF101010"},
        {"title-text-color=\"FF101010\" title-text-selected-color=\"FF202020\"", true, "FF202020"},
        {"", false, "FFC8C8C8"},                                 // the pane's text colour
        {"", true, "FFFFFFFF"},                                  // "text-color-active"
        {"title-text-color=\"80FF0000\"", false, "80FF0000"},    // alpha first
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + (c.selected ? " selected" : ""));
        ASSERT_TRUE(Build(PaneXml("smartfilledcomponent", "Pane", 10, c.attributes))) << Error();
        SmartFilledComponent* pane = Find("Pane");
        // It starts empty for each case, so a colour that is never reported cannot pass as the one
        // expected.
        std::string reported;
        SignalOf<void(const std::string&)>(*pane, "UpdateListenersColor")->connect([&](const std::string& colour) {
            reported = colour;
        });
        pane->SetContent({"One", "Two"}, false, true);
        if (c.selected)
            pane->SetSelectedNames({"Two"}, false);
        // The report is asked for explicitly after the selection is set, so the last colour
        // received describes the final state.
        pane->NotifyTitleColour();
        EXPECT_EQ(reported, c.colour);
    }
}

TEST_F(FilterPaneTest, SlotsFillSelectAndClearAPaneWithoutController)
{
    ASSERT_TRUE(Build(PaneXml("smartfilledcomponent", "Pane", 10,
                              "last-element=\"1\" last-element-name=\"More\" enable-icon=\"1\""))) << Error();
    SmartFilledComponent* pane = Find("Pane");
    Names selections;
    SignalOf<void(const std::string&)>(*pane, "SelectedNames")->connect([&](const std::string& names) {
        selections.push_back(names);
    });
    int lastClicked = 0;
    SignalOf<void()>(*pane, "LastAdditionalElementClicked")->connect([&] { ++lastClicked; });
    DeclarativeUI::SignalSlotEntry fill;
    ASSERT_TRUE(pane->GetSlot("FillWithNames", fill));
    // The slot takes one comma-separated string and both fills the pane and selects every name in
    // it. As with signals, the std::function type in the cast has to match exactly.
    boost::any_cast<std::function<void(const std::string&)>>(fill.value)("Factory,Dark");
    // The last element comes from the pane's attributes, is added after the filled names and is
    // not part of the selection.
    EXPECT_EQ(Shown(*pane), (Names{"Factory", "Dark", "More"}));
    // Selected names come back sorted, while the buttons keep the order in which they were given.
    EXPECT_EQ(pane->GetSelectedNames(), (Names{"Dark", "Factory"}));
    // Icons for "Factory" and "More" only.
    EXPECT_EQ(ItemOf(*pane, "Factory")->GetIcon().iconText, "\xEE\xA4\x80");
    EXPECT_EQ(ItemOf(*pane, "More")->GetIcon().iconText, "\xEE\xA7\x87");
    EXPECT_EQ(ItemOf(*pane, "Dark")->GetIcon().iconText, "");
    Click(*pane, "Dark");
    // The click switched Dark off, and the signal carries the names that are still selected rather
    // than the one clicked.
    EXPECT_EQ(selections.back(), "Factory");
    // The last element acts as a plain button: it fires its own signal and leaves the selection as
    // it was.
    Click(*pane, "More");
    EXPECT_EQ(lastClicked, 1);
    EXPECT_EQ(pane->GetSelectedNames(), Names{"Factory"});
    DeclarativeUI::SignalSlotEntry clear;
    ASSERT_TRUE(pane->GetSlot("ClearSelection", clear));
    boost::any_cast<std::function<void()>>(clear.value)();
    EXPECT_TRUE(pane->GetSelectedNames().empty());
}

// ------------------------------------------------------------------------------------- controller's view side

TEST_F(FilterPaneTest, TheCursorRedrawsBothItemsAndAStaleIndexIsLoggedNotThrown)
{
    Attach(Panes("obscure"));
    SmartFilledComponent* types = Find("Types Filter");
    SmartFilledController& controller = mController->GetTypesController();
    const juce::Colour cursor(0x66FFFFFFu);
    controller.SetCurrentIndex(1);
    EXPECT_EQ(types->GetItem(1)->GetShownBackground(), cursor);
    controller.SetCurrentIndex(2);
    // Moving the cursor has to redraw the item it left as well as the one it reaches, or two items
    // would show the cursor colour.
    EXPECT_NE(types->GetItem(1)->GetShownBackground(), cursor);
    EXPECT_EQ(types->GetItem(2)->GetShownBackground(), cursor);
    // The cursor is on index 2 of Bass, Keys, Lead and Pad, so the toggle selects Lead.
    controller.ToggleCurrent();
    EXPECT_EQ(types->GetSelectedNames(), Names{"Lead"});
    EXPECT_NO_THROW(controller.SetCurrentIndex(99));
    EXPECT_TRUE(mLog.Contains("SmartFilledComponent: index out of range"));
    EXPECT_NO_THROW(controller.SetCurrentIndex(-1));
    // Asked directly, the pane throws for an index it does not have. The call through the
    // controller ends in a log line instead, so code that calls UpdateItem itself must keep the
    // index within the pane.
    EXPECT_THROW(types->UpdateItem(99), std::out_of_range);
}

TEST_F(FilterPaneTest, SetExpandedOpensShowsAndGreys)
{
    Attach(Panes("obscure"));
    SmartFilledComponent* types = Find("Types Filter");
    SmartFilledController& controller = mController->GetTypesController();
    controller.SetExpanded(true);
    EXPECT_TRUE(types->isVisible());
    EXPECT_FALSE(types->IsGreyedOut());
    // Collapsing with nothing selected hides the pane altogether, as there would be no value left
    // to show.
    controller.SetExpanded(false);
    EXPECT_FALSE(types->isVisible());
    Click(*types, "Keys");
    // The same call now meets a selected value: the pane stays visible, greyed and reduced to the
    // selection, so an active filter is never out of sight.
    controller.SetExpanded(false);
    EXPECT_TRUE(types->isVisible());
    EXPECT_TRUE(types->IsGreyedOut());
    EXPECT_EQ(Shown(*types), Names{"Keys"});
    controller.SetExpanded(true);
    EXPECT_FALSE(types->IsGreyedOut());
    EXPECT_EQ(Shown(*types).size(), 4u);
}

TEST_F(FilterPaneTest, AGonePaneDetachesFromItsController)
{
    Attach(Panes("obscure"));
    EXPECT_NE(mController->GetTypesController().mView, nullptr);
    mBuilder.reset();
    mRootComponent.reset();
    // The controller outlives the pane and holds a plain pointer to it. The pane has to clear that
    // pointer when it goes, and the toggle below must then work without any view.
    EXPECT_EQ(mController->GetTypesController().mView, nullptr);
    EXPECT_NO_THROW(mController->GetTypesController().ToggleItem("Bass", false, true, true));
}

// ------------------------------------------------------------------------------------- bank pane

TEST_F(FilterPaneTest, TheBankMenuOffersDeleteAndForUserBanksExport)
{
    Attach(Panes("obscure"));
    SmartFilledBank* packs = Find<SmartFilledBank>("Packs Filter");
    struct Case
    {
        std::string bank;
        Names rows;
    };
    // Each row is the menu id followed by the text. Factory gets no menu at all, not an empty one.
    const std::vector<Case> cases = {
        {"Factory", {}},
        {"Stereo", {"1 Delete bank Stereo", "2 Export bank Stereo"}},
        {"Mono", {"1 Delete bank Mono", "2 Export bank Mono"}}, // a user bank carries this name too
    };
    for (const Case& c : cases)
    {
        // A new catcher for each bank starts with a count of zero and no answer, so a menu left
        // from the previous turn cannot be mistaken for this one.
        PaneMenuCatcher menus;
        Click(*packs, c.bank, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ(menus.Rows(), c.rows) << c.bank;
        EXPECT_EQ(menus.count, c.rows.empty() ? 0 : 1);
        if (!menus.answer)
            continue;
        EXPECT_TRUE(ItemOf(*packs, c.bank)->GetToggleState()) << "on while the menu is open";
        // JUCE reports 0 when a menu is dismissed without a choice. The button must fall back to
        // off, since a right click only marks the bank and does not select it.
        menus.answer(0);
        EXPECT_FALSE(ItemOf(*packs, c.bank)->GetToggleState());
        EXPECT_TRUE(packs->GetSelectedNames().empty());
    }
    mManager.soundDesign = false;
    mController->GetPacksController().mSelected.clear();
    // A controller that was never connected to a browser controller has no catalogue to ask, and
    // it answers false for every bank instead of failing.
    auto onlyFactory = std::make_unique<PacksController>();
    EXPECT_FALSE(onlyFactory->IsUserPack("Stereo")) << "no browser controller";
}

TEST_F(FilterPaneTest, DeletingAsksFirstAndOutsideSoundDesignLeavesTheFactoryBankOfTheSameName)
{
    Attach(Panes("obscure"));
    SmartFilledBank* packs = Find<SmartFilledBank>("Packs Filter");
    auto* popup = dynamic_cast<MessagePopup*>(mBuilder->GetContext().FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    Names exported;
    SignalOf<void(const std::string&)>(*packs, "ExportPack")->connect([&](const std::string& bank) {
        exported.push_back(bank);
    });
    PaneMenuCatcher menus;
    Click(*packs, "Stereo", juce::ModifierKeys::rightButtonModifier);
    menus.answer(SmartFilledBank::kExportBank);
    EXPECT_EQ(exported, Names{"Stereo"});
    // The log uses the button's pool name: Stereo is the third bank, hence button 2.
    EXPECT_TRUE(mLog.Contains("Right-Click - Export Packs Filter filters button 2"));

    // Cancel deletes nothing.
    Click(*packs, "Mono", juce::ModifierKeys::rightButtonModifier);
    // Choosing the delete row only records the bank and opens the question; the deletion itself
    // starts with DeleteCurrentBank.
    menus.answer(SmartFilledBank::kDeleteBank);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetMessage()->GetText(), "Are you sure you want to delete bank Mono ? This will delete any "
                                              "presets it contains. This process cannot be undone.");
    EXPECT_EQ(popup->GetTitle()->GetText(), "Delete");
    EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
    Click(*packs, "Mono", juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(packs->GetBankToDelete(), "Mono");
    // All five presets are still listed, so neither the menu nor the open question has removed
    // anything.
    EXPECT_EQ(Listed().size(), 5u);

    // The rows and files go on the deletion's job; its presets are listed nowhere meanwhile.
    const auto deleted = [&] {
        // This runs the message loop until the deletion, the pane values and the list rows have
        // all finished, or gives up after 20 seconds and returns false. Waiting for the deletion
        // alone would allow a check on panes that are still being refreshed.
        return VelquinTest::DispatchUntil(
            [&] {
                return !mController->AreDeletionsPending() && !mController->ArePaneValuesPending() &&
                       mController->AreListRowsComplete();
            },
            std::chrono::seconds(20));
    };
    // Ok: the user's "Mono" goes, the factory "Mono" stays.
    ASSERT_TRUE(packs->DeleteCurrentBank());
    // The list is right at once, before the job has run. The same comparison after the wait makes
    // sure the deleted preset does not come back when the rows are reloaded.
    EXPECT_EQ(Listed(), (Names{"Glass Keys", "Mono Lead", "Warm Bass", "Wide Pad"}));
    ASSERT_TRUE(deleted());
    EXPECT_EQ(Listed(), (Names{"Glass Keys", "Mono Lead", "Warm Bass", "Wide Pad"}));
    EXPECT_TRUE(fs::exists(ProductFolder() + "/Factory/Mono/Mono Lead"));
    EXPECT_FALSE(fs::exists(ProductFolder() + "/User/Mono/My Mono"));
    // Mono remains in the pane because the factory bank of that name still exists.
    EXPECT_EQ(Shown(*packs), (Names{"Factory", "Mono", "Stereo"}));

    // An answer about a bank that went meanwhile does nothing.
    Click(*packs, "Stereo", juce::ModifierKeys::rightButtonModifier);
    // The menu for Stereo is still open while the bank is deleted through the controller, which
    // makes the later answer refer to a bank that is gone.
    mController->GetPacksController().DeletePack("Stereo");
    ASSERT_TRUE(deleted());
    // The popup is closed first, so the visibility check after the stale answer can only be about
    // a newly opened question.
    popup->Hide(std::string());
    menus.answer(SmartFilledBank::kDeleteBank);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(mLog.Contains("no longer listed"));
    // "Factory" and names that are no bank are never deleted.
    mController->GetPacksController().DeletePack("Factory");
    mController->GetPacksController().DeletePack("Nothing");
    // Four presets were left and the one in Stereo has gone. The two refused calls change nothing,
    // which the list would show at once.
    EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(FilterPaneTest, InSoundDesignModeTheFactoryBankOfThatNameGoesToo)
{
    Attach(Panes("obscure"));
    mManager.soundDesign = true;
    mController->GetPacksController().DeletePack("Mono");
    // Both banks called Mono are removed, so Mono Lead and My Mono go together. No wait is needed,
    // because deleted presets leave the list before the job finishes.
    EXPECT_EQ(Listed(), (Names{"Glass Keys", "Warm Bass", "Wide Pad"}));
}

// ------------------------------------------------------------------------------------- variants

TEST_F(FilterPaneTest, TheEditablePaneAddsATypedNameOnce)
{
    ASSERT_TRUE(Build(PaneXml("editablesmartfilledcomponent", "Tags", 10, "edit-width=\"120\""))) << Error();
    auto* pane = Find<BrowserViews::EditableSmartFilledComponent>("Tags");
    ASSERT_NE(pane, nullptr);
    pane->SetContent({"Warm", "Old", " + "}, false, true);
    // The second fill is shorter than the first, so the pool now holds one button more than the
    // pane shows.
    pane->SetContent({"Warm", " + "}, false, true);
    const auto type = [&](const std::string& text) {
        // The add button is the last item shown, not the last one in the pool, so its position is
        // taken from the item count.
        FilterItem* add = pane->GetItem(static_cast<std::size_t>(pane->GetItemCount() - 1));
        // The assertion leaves only this lambda; the calling test goes on. It also checks that the
        // button has its " + " text back after each earlier entry.
        ASSERT_EQ(add->GetFullText(), " + ");
        // Switching the button on opens it for typing at the width given by "edit-width", and
        // switching it off below commits the text.
        add->SetToggleState(true, true);
        EXPECT_EQ(add->getWidth(), 120);
        add->SetFullText(text, 0);
        add->SetToggleState(false, true);
    };
    type("Soft");
    EXPECT_EQ(Shown(*pane), (Names{"Warm", "Soft", " + "}));
    // A name already in the pane is ignored, and so is the empty text that follows. An accepted
    // name goes in before the add button, which stays last.
    type("Warm");
    EXPECT_EQ(Shown(*pane), (Names{"Warm", "Soft", " + "}));
    type("");
    EXPECT_EQ(Shown(*pane), (Names{"Warm", "Soft", " + "}));
    EXPECT_TRUE(pane->GetSelectedNames().empty()) << "added names are not selected without a controller";
}

TEST_F(FilterPaneTest, IconsAreReadOnlyFromRegularFilesBelowTheImagesFolder)
{
    const std::string images = ::Velquin::Resources::Instance().GetResourcesFolder() + "/images";
    fs::create_directories(images + "/icons");
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    // JUCE's file stream appends to an existing file, so a picture left by an earlier run is
    // removed first.
    juce::File(images + "/icons/ok.png").deleteFile();
    {
        // The stream is confined to this block so that the file is flushed and closed before
        // anything reads it.
        juce::FileOutputStream out(juce::File(images + "/icons/ok.png"));
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    struct Case
    {
        std::string name;
        bool read;
    };
    // The resolved place decides, not the spelling: an absolute path and one containing ".." are
    // accepted as long as they end inside the images folder. Folders, devices, missing files and
    // the empty name are refused.
    const std::vector<Case> cases = {
        {"icons/ok.png", true},        {images + "/icons/ok.png", true}, {"icons/../icons/ok.png", true},
        {"../../etc/passwd", false},    {"/dev/zero", false},             {"icons", false},
        {"icons/missing.png", false},   {"", false},
    };
    for (const Case& c : cases)
    {
        std::string why;
        EXPECT_EQ(!BrowserViews::SmartFilledIcon::ResolveIconFile(c.name, why).empty(), c.read) << c.name << why;
    }
    ASSERT_TRUE(Build(PaneXml("smartfilledicon", "Icons", 10, "elem-by-row=\"2\""))) << Error();
    auto* pane = Find<BrowserViews::SmartFilledIcon>("Icons");
    pane->SetContent({"icons/ok.png", "/dev/zero"}, false, true);
    EXPECT_TRUE(pane->GetItem(0)->HasImage(DeclarativeUI::kBgImageKey));
    EXPECT_FALSE(pane->GetItem(1)->HasImage(DeclarativeUI::kBgImageKey));
    EXPECT_TRUE(mLog.Contains("No icon for \"/dev/zero\""));
    // The same two buttons are refilled the other way round. The first must lose the picture it
    // had, or a value without an icon would show the previous one's.
    pane->SetContent({"/dev/zero", "icons/ok.png"}, false, true);
    EXPECT_FALSE(pane->GetItem(0)->HasImage(DeclarativeUI::kBgImageKey));
    EXPECT_TRUE(pane->GetItem(1)->HasImage(DeclarativeUI::kBgImageKey));
}

// ------------------------------------------------------------------------------------- combobox

std::string ComboboxXml(const std::string& type, const std::string& children = "")
{
    // The first argument is the attribute as written, so an empty string leaves it out for the
    // error cases. Children given by the caller replace both the default text box and button.
    return "<browsercombobox title=\"Bank Box\" x=\"10\" y=\"10\" w=\"200\" h=\"24\" " + type + ">" +
           (children.empty() ? "<textbox title=\"Bank text\" x=\"0\" y=\"0\" w=\"176\" h=\"24\" editable=\"1\"/>"
                               "<button title=\"Bank button\" x=\"176\" y=\"0\" w=\"24\" h=\"24\"/>"
                             : children) +
           "</browsercombobox>";
}

TEST_F(FilterPaneTest, TheComboboxMenuTicksTheTextAndTakesOnlyAListedAnswer)
{
    struct Case
    {
        std::string type;
        bool soundDesign;
        std::string text;
        Names rows;
    };
    // Outside sound design the Packs list offers user banks only, so Factory is missing; in sound
    // design all three are offered. A trailing plus marks the row that equals the text in the box.
    const std::vector<Case> cases = {
        {"item-type=\"Packs\"", false, "Stereo", {"1 Stereo +", "2 Mono"}},
        {"item-type=\"Packs\"", true, "", {"1 Factory", "2 Mono", "3 Stereo"}},
        {"item-type=\"Types\"", false, "Keys", {"1 Bass", "2 Keys +", "3 Lead", "4 Pad"}},
        {"item-type=\"Other\"", false, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        mManager.soundDesign = c.soundDesign;
        ASSERT_TRUE(Build(ComboboxXml(c.type))) << Error();
        auto* box = Find<BrowserViews::BrowserCombobox>("Bank Box");
        ASSERT_NE(box, nullptr);
        box->SetEditedText(c.text);
        Names finished;
        // A struct inside a function cannot use that function's locals, so the listener is given a
        // pointer to the list it should fill.
        struct Listener : DeclarativeUI::ISmartComponentListener
        {
            Names* out;
            void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
            void onSmartComponentEditFinished(DeclarativeUI::SmartComponent* c, bool ok) override
            {
                out->push_back(c->getName().toStdString() + (ok ? " ok" : ""));
            }
        } listener;
        listener.out = &finished;
        box->AddListener(&listener);
        PaneMenuCatcher menus;
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                                     juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     box->GetButton(), box->GetButton(), juce::Time::getCurrentTime(), {1.0f, 1.0f},
                                     juce::Time::getCurrentTime(), 1, false);
        box->onSmartComponentClicked(box->GetButton(), event);
        EXPECT_EQ(menus.Rows(), c.rows);
        // This holds even for the unknown item type, whose menu has no rows: the button waits for
        // an answer in every case.
        EXPECT_TRUE(box->GetButton()->GetToggleState()) << "on until the answer";
        if (c.rows.size() >= 2)
        {
            menus.answer(2);
            // The expected name is cut out of the row text. "2 Mono" loses its first two
            // characters; "2 Keys +" has 8 characters and keeps 8 - 4 = 4 from position 2, which
            // is "Keys".
            EXPECT_EQ(box->GetEditedText(), c.rows[1].substr(2, c.rows[1].find(" +") == std::string::npos
                                                                     ? std::string::npos
                                                                     : c.rows[1].size() - 4));
            // Menu ids start at 1 because 0 means dismissed, so answer 2 is index 1.
            EXPECT_EQ(box->GetCurrentIndex(), 1);
            EXPECT_EQ(finished, Names{"Bank Box ok"});
        }
        else
        {
            // There is no first row to pick, so the answer is out of range and the text stays as
            // it was.
            menus.answer(1);
            EXPECT_EQ(box->GetEditedText(), c.text);
        }
        EXPECT_FALSE(box->GetButton()->GetToggleState());
        // The box keeps only a pointer to the listener, which ends with this turn of the loop, so
        // it has to be removed here.
        box->RemoveListener(&listener);
    }
    // The lists changed while the menu was open: the stale answer is dropped.
    mManager.soundDesign = false;
    ASSERT_TRUE(Build(ComboboxXml("item-type=\"Types\""))) << Error();
    auto* box = Find<BrowserViews::BrowserCombobox>("Bank Box");
    box->GetPort().SetItems({"Bass", "Keys"});
    // Row 2 of the list passed in is Lead, but the port now has Keys in that place, so nothing is
    // taken over. The next call has matching lists but an id beyond them.
    box->HandleMenuAnswer(2, {"Bass", "Lead"});
    box->HandleMenuAnswer(7, {"Bass", "Keys"});
    EXPECT_EQ(box->GetEditedText(), "");
    EXPECT_EQ(box->GetPort().GetListKind(), BrowserCombobox::kTypeNames);
}

// ------------------------------------------------------------------------------------- errors

TEST_F(FilterPaneTest, BuildErrorsNameTheirCause)
{
    struct Case
    {
        std::string xml;
        std::string error;
        // Only the last case turns this off. The controller is not put back afterwards, so such a
        // case has to stay at the end of the table.
        bool withController = true;
    };
    const std::string pane = "<smartfilledcomponent title=\"P\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" ";
    const std::vector<Case> cases = {
        {pane + "/>", "Attribute (item-h) required not defined"},
        {pane + "item-h=\"20x\"/>", "Unknown character in expression"},
        {pane + "item-h=\"20\" nb-char-before-ellipsize=\"1e3\"/>", "Attribute nb-char-before-ellipsize malformed 1e3"},
        {"<editablesmartfilledcomponent title=\"E\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" item-h=\"20\" "
         "edit-width=\"-4\"/>",
         "Attribute edit-width malformed -4"},
        {ComboboxXml(""), "Attribute (item-type) required not defined"},
        {ComboboxXml("item-type=\"Packs\"", "<button title=\"Box text\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"),
         "TextBox is nullptr"},
        {ComboboxXml("item-type=\"Packs\"", "<textbox title=\"Box button\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"),
         "button is nullptr"},
        {ComboboxXml("item-type=\"Packs\""), "The preset Browser Controller hasn't been created yet", false},
    };
    for (const Case& c : cases)
    {
        if (!c.withController)
            mManager.SetPresetBrowserController(nullptr);
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        // The expected text only has to occur somewhere in the error, which may name more of the
        // context.
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.error << " / " << Error();
    }
    mController = nullptr;

    // Without the editor's message popup the panes stop the build.
    const std::string path = mRoot.Path() + "/lone.xml";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // complete on disk before the builder opens it.
    std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\" w=\"200\" h=\"100\">" << pane
                        << "item-h=\"20\"/></components></rootnode>";
    mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
    EXPECT_FALSE(mBuilder->BuildUI(path, "", false));
    EXPECT_NE(mBuilder->GetLastError().find("Mandatory component MessagePopup not found"), std::string::npos)
        << mBuilder->GetLastError();
}

// ------------------------------------------------------------------------------------- hostile catalogue

const std::string kLongName = "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 " + std::string(40, 'x') + " \xF0\x9F\x8E\xB9";

class HostilePaneTest : public PaneFixture
{
protected:
    // Each entry gives the preset, its bank, whether that is a factory bank, its type and its
    // styles. The types are chosen to double as awkward file names, because one pane in the test
    // treats its values as icons.
    HostilePaneTest()
        : PaneFixture({{"Quote", "O'Brien", false, "It's", {"a,b"}},
                       {"Dots", "..", false, "/dev/zero", {"'; DROP TABLE Preset_Id; --"}},
                       {"Long", "Factory", true, kLongName, {kLongName}},
                       {"Plain", "Factory", true, "Bass", {}}})
    {
    }
};

TEST_F(HostilePaneTest, HostileNamesShowInThePanesAndFilterWithoutBreakingAQueryOrHanging)
{
    const auto started = std::chrono::steady_clock::now();
    // The types pane is the icon variant on purpose: it tries each type name as a picture, and
    // "/dev/zero" would never finish reading if it were opened.
    Attach(PaneXml("smartfilledbank", "Packs Filter", 10, "elem-by-row=\"2\"") +
           PaneXml("smartfilledicon", "Types Filter", 90, "nb-char-before-ellipsize=\"10\"") +
           PaneXml("smartfilledcomponent", "Characteristics Filter", 170));
    SmartFilledComponent* types = Find("Types Filter");
    SmartFilledComponent* packs = Find("Packs Filter");
    SmartFilledComponent* styles = Find("Characteristics Filter");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(Shown(*types).size(), 4u);
    EXPECT_NE(ItemOf(*types, "/dev/zero"), nullptr);
    EXPECT_NE(ItemOf(*types, "It's"), nullptr);
    // Long names are cut at whole characters: the first six, "...", the last four.
    FilterItem* longItem = ItemOf(*types, kLongName);
    ASSERT_NE(longItem, nullptr);
    // The limit of 10 is split into 6 and 4 characters, counted as whole characters rather than
    // bytes, so no multi-byte letter is cut in half. Only the shown text is shortened; the full
    // name stays available for filtering.
    EXPECT_EQ(longItem->GetStoredText(), "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 ...xx \xF0\x9F\x8E\xB9");
    EXPECT_EQ(longItem->GetFullText(), kLongName);
    EXPECT_NE(ItemOf(*packs, "O'Brien"), nullptr);
    EXPECT_NE(ItemOf(*packs, ".."), nullptr);

    struct Case
    {
        SmartFilledComponent* pane;
        std::string value;
        Names listed;
    };
    // The style "a,b" has to stay one value although commas separate names elsewhere, and quotes
    // in a name have to reach the query as data.
    const std::vector<Case> cases = {
        {types, "It's", {"Quote"}},
        {types, "/dev/zero", {"Dots"}},
        {types, kLongName, {"Long"}},
        {packs, "O'Brien", {"Quote"}},
        {styles, "a,b", {"Quote"}},
        {styles, "'; DROP TABLE Preset_Id; --", {"Dots"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Click(*c.pane, c.value);
        EXPECT_EQ(Listed(), c.listed);
        Click(*c.pane, c.value);
        // Deselecting must bring back all four presets, which also shows that the catalogue is
        // intact after each of these names went through a query.
        EXPECT_EQ(Listed().size(), 4u);
    }
    // The bank named ".." is refused as a folder, nothing outside the presets root goes.
    mController->GetPacksController().DeletePack("..");
    EXPECT_EQ(Listed().size(), 4u);
    // The limit is generous because it is only meant to catch an operation that crawls, not to
    // measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
