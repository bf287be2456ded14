// The filter panes' gallery (gallery/browser-panes.xml) over the test catalogue: the three looks of the
// values that no longer match, a typed name, icons, the combobox, the delete question, and the bank menu
// and the combobox menu painted as JUCE paints an open menu; compared with the approved PNG.
#include "FilterPaneTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"

#include <filesystem>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using BrowserViews::SmartFilledBank;
using BrowserViews::SmartFilledComponent;

// An open menu as JUCE's window paints it, at the top left of `area`.
void PaintMenu(juce::Graphics& g, const juce::PopupMenu& menu, juce::Point<int> at)
{
    juce::LookAndFeel& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    int height = 4;
    // The items are gathered first because the background needs the full height before a row is
    // drawn: two items give 4 + 2 * 24 + 4 = 56.
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(it.getItem());
    const int width = 190;
    const int row = 24;
    height += row * static_cast<int>(items.size()) + 4;
    juce::Graphics::ScopedSaveState state(g);
    // Moving the origin lets the rows count from 0; the saved state undoes both the shift and the
    // clip, so the next menu starts from the unshifted origin.
    g.setOrigin(at);
    g.reduceClipRegion(0, 0, width, height);
    lf.drawPopupMenuBackground(g, width, height);
    int y = 4;
    for (std::size_t i = 0; i < items.size(); ++i, y += row)
    {
        const juce::PopupMenu::Item& item = items[i];
        // The first row is drawn highlighted, as if the mouse were over it. Separator and submenu
        // flags are passed as false, so each item takes a plain row of 24.
        lf.drawPopupMenuItem(g, {0, y, width, row}, false, item.isEnabled, i == 0, item.isTicked, false, item.text,
                             {}, item.image.get(), nullptr);
    }
}

// Uses the fixture's default entries, so the bank, type and style names in the test must match
// kPaneEntries.
class PanesGalleryTest : public PaneFixture
{
};

TEST_F(PanesGalleryTest, TheGalleryMatchesItsApprovedImage)
{
    // Two icons below the GUI's images folder.
    const std::string icons = mRoot.Path() + "/gui/images/icons";
    std::filesystem::create_directories(icons);
    const juce::uint32 colours[] = {0xFFE0604Au, 0xFF4AB0E0u, 0xFF60D070u};
    for (int i = 0; i < 3; ++i)
    {
        juce::Image image(juce::Image::ARGB, 32, 32, true);
        {
            // The inner scope ends the Graphics before the image is encoded, so its drawing is
            // finished by then.
            juce::Graphics g(image);
            g.setColour(juce::Colour(colours[i]));
            g.fillEllipse(4.0f, 4.0f, 24.0f, 24.0f);
        }
        juce::FileOutputStream out(juce::File(icons + "/icon" + std::to_string(i) + ".png"));
        juce::PNGImageFormat().writeImageToStream(image, out);
    }

    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/gallery/browser-panes.xml";
    // Repeats the steps of Build() by hand, because Build() would wrap the markup in its own root
    // and add its own message popup.
    mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
    mRootComponent->setSize(1000, 540);
    mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false))
        << Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "browser-panes.xml");
    // Bind comes first: until it has the build context, FindFilterPane returns null and the
    // controller would find no panes.
    mBrowser.Bind(mBuilder->GetContext());
    mController->SetPresetBrowser(&mBrowser);
    mController->UpdateSmartFilledControllers(false);
    mController->UpdatePresetList(true, true);

    // The bank pane opens as the browser's expand slot opens it.
    mController->GetPacksController().SetExpanded(true);
    SmartFilledComponent* types = Find("Types Filter");
    SmartFilledComponent* styles = Find("Characteristics Filter");
    auto* packs = Find<SmartFilledBank>("Packs Filter");
    ASSERT_TRUE(types && styles && packs);
    // "Lead" alone leaves "Mono Lead" and "My Mono"; "Wide" alone leaves "Mono Lead" and "Wide
    // Pad". Only "Mono Lead" has both.
    Click(*types, "Lead");
    Click(*styles, "Wide");
    EXPECT_EQ(Listed(), Names{"Mono Lead"});

    auto* tags = Find<BrowserViews::EditableSmartFilledComponent>("Tags Pane");
    tags->SetContent({"Warm", "Vintage", " + "}, false, true);
    // Index 2 is the third value, " + ". Its text is replaced between switching it on and off,
    // which stands in for typing a name.
    BrowserViews::FilterItem* add = tags->GetItem(2);
    add->SetToggleState(true, true);
    add->SetFullText("Typed", 0);
    add->SetToggleState(false, true);
    tags->SetSelectedNames({"Warm"}, false);

    auto* iconPane = Find<BrowserViews::SmartFilledIcon>("Icons Pane");
    // The first three paths are relative to the GUI's images folder, where the icons were written;
    // the fourth is a device, not an icon file.
    iconPane->SetContent({"icons/icon0.png", "icons/icon1.png", "icons/icon2.png", "/dev/zero"}, false, true);

    auto* box = Find<BrowserViews::BrowserCombobox>("Bank Box");
    box->SetEditedText("Stereo");

    // The bank menu of "Stereo" and its delete question.
    PaneMenuCatcher menus;
    // A right click leaves the button's toggle state alone, so the filters set above stay as they
    // are.
    Click(*packs, "Stereo", juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE(menus.request, nullptr);
    // Copied, because the combobox's menu replaces the catcher's request further down.
    const juce::PopupMenu bankMenu = menus.request->menu;
    // Answered before the combobox is clicked, since the catcher keeps only the latest answer.
    menus.answer(SmartFilledBank::kDeleteBank);
    box->onSmartComponentClicked(
        box->GetButton(),
        juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                         juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, box->GetButton(),
                         box->GetButton(), juce::Time::getCurrentTime(), {1.0f, 1.0f}, juce::Time::getCurrentTime(), 1,
                         false));
    const juce::PopupMenu comboMenu = menus.request->menu;

    // The menus go on after the component tree, so they lie on top of it as open windows would.
    const juce::Image image = Velquin::Testing::PaintImage(1000, 540, [&](juce::Graphics& g) {
        mRootComponent->paintEntireComponent(g, false);
        PaintMenu(g, bankMenu, {720, 30});
        PaintMenu(g, comboMenu, {16, 464});
    });
    // EXPECT rather than ASSERT, so a mismatch still lets the pending menu be answered below.
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "browser_panes_gallery", 12, 200));
    // 0 is JUCE's result for a menu closed without a choice.
    menus.answer(0);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
