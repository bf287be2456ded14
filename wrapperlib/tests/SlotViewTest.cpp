// Slot views: another product's GUI file built by a builder of its own into the main GUI's "Slot 1 View",
// its toolbar parts moved into the main toolbar and given back, the root's connections into it cut when it
// goes, "GUI Visible" of the slot following, removal twice, a rebuild of the main GUI, and the choice made
// when the slot is shown again.
#include "ControllerTestSupport.h"
#include "DescriptionTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <stdexcept>
#include <string>

namespace Velquin::Testing {
namespace {

using WrapperLib::ScopedMessageThreadAccess;
namespace UI = JuceVelquinLib::DeclarativeUI;

// Builds the GUI of a second product inside the main GUI and checks where its parts go, what comes
// back on removal and which signals the root sends. SetUp writes both GUI files, fills slot 1 by
// hand and builds the main GUI, leaving the slot view to each test. Main and Slot look names up in
// two separate builders, so a toolbar part stays known to the slot's builder even after it has
// moved under a main GUI parent. BuildSlotView builds directly, while UpdateSlotGui first decides
// whether a view is due. A changed main GUI file takes effect only after another BuildGui.
constexpr std::int32_t kSlot1Product = 5;

// %TOOLBAR% is filled in by WriteMainGui. The placeholder starts at 10 by 10, so a test can see it
// grow to the slot GUI's 300 by 200.
constexpr char kMainGui[] = R"(<rootnode>
  <components x="0" y="0" w="800" h="500">
    <smartcomponent title="Slot 1 Toolbar_Specific" x="0" y="0" w="%TOOLBAR%" h="40"/>
    <smartcomponent title="Slot 1 Toolbar_bottom_Specific" x="0" y="460" w="100" h="40"/>
    <smartcomponent title="Toolbar_bottom_Instruments_1" x="300" y="460" w="100" h="40"/>
    <button title="Close Instrument View 1" x="700" y="0" w="40" h="40"/>
    <smartcomponent title="Holder" x="0" y="50" w="10" h="10">
      <smartcomponent title="Slot 1 View" x="0" y="0" w="10" h="10"/>
    </smartcomponent>
  </components>
</rootnode>)";

// Toolbar_Specific declares a width of 120, but its children end at 90: the button spans 10 to 60
// and the label 30 to 90. The tests rely on that difference. The connection at the end leads from
// the root component, which outlives the slot view, to a panel inside the view.
constexpr char kSlotGui[] = R"(<rootnode>
  <constants><color name="BROWSER_SPEC_COLOR_1" value="FF112233"/>
    <color name="BROWSER_SPEC_COLOR_2" value="FF445566"/></constants>
  <components x="0" y="0" w="300" h="200">
    <smartcomponent title="toolbarfile" x="0" y="0" w="300" h="40">
      <smartcomponent title="Toolbar_BG" x="0" y="0" w="300" h="40">
        <smartcomponent title="Toolbar_Specific" x="0" y="0" w="120" h="20">
          <button title="SlotButton" x="10" y="0" w="50" h="20"/>
          <smartcomponent title="SlotLabel" x="30" y="0" w="60" h="20"/>
        </smartcomponent>
      </smartcomponent>
    </smartcomponent>
    <smartcomponent title="bottomtoolbarfile" x="0" y="160" w="300" h="40">
      <smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="300" h="40">
        <smartcomponent title="Toolbar_bottom_Specific" x="0" y="5" w="80" h="30"/>
      </smartcomponent>
    </smartcomponent>
    <smartcomponent title="Message Manager" x="0" y="100" w="100" h="20"/>
    <smartcomponent title="Panel" x="0" y="40" w="300" h="60"/>
  </components>
  <actions>
    <connect title="c" src="View Component" signal="GuiLoaded" slot="SetDisabledVoid" dest="Panel"/>
  </actions>
</rootnode>)";

// Replaces the first occurrence only. The text must contain it: otherwise find gives npos and
// replace throws std::out_of_range.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

class SlotView : public ControllerTest
{
protected:
    // The main GUI file has to be written before the BuildGui at the end reads it. The slot is
    // given its product through its fields, without loading an engine.
    void SetUp() override
    {
        ControllerTest::SetUp();
        CaptureLog("gui notice\n");
        WriteMainGui(300);
        mEnv.WriteFile("product/resources/Fixture_gui.xml", kSlotGui);
        mController = &CreateInitialized();
        // Slot 1 holds a product of its own with its reserved parameters.
        // Its engine processor is the one the product's description made known.
        const std::string path = mEnv.WriteFile(
            "other/slot.xml", Replace(Description("<param name=\"Level\" paramid=\"0\"/>"), "\"Main\"", "\"TessarinQ\""));
        // The product number given to the loader is the one used below to create the slot's
        // parameters and to mark the slot, so the three must agree.
        WrapperLib::ContentLoader loader(static_cast<std::uint32_t>(kSlot1Product));
        ASSERT_EQ(loader.Load(path, std::string()), WrapperLib::ContentLoader::kRead);
        const ScopedMessageThreadAccess access;
        mController->CreateAndAddAllParameters(1, kSlot1Product);
        mController->mSlots[1].mProductIndex = kSlot1Product;
        // The name selects the GUI file: "Fixture" stands for the Fixture_gui.xml written above.
        mController->mSlots[1].mProductName = "Fixture";
        ASSERT_TRUE(mController->BuildGui(false)) << mController->GetSlot0Builder()->GetLastError();
    }

    // Writes the file and nothing else; the GUI already built keeps its old toolbar width until
    // BuildGui runs again.
    void WriteMainGui(int toolbarWidth)
    {
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml",
                       Replace(kMainGui, "%TOOLBAR%", std::to_string(toolbarWidth)));
    }

    UI::SmartComponent* Main(const std::string& name) const
    {
        return mController->GetSlot0Builder()->GetContext().FindComponent(name);
    }

    // Null once the slot view is removed, so callers may dereference the result only while the
    // slot has a builder.
    UI::SmartComponent* Slot(const std::string& name) const
    {
        UI::UIBuilder* builder = mController->GetSlotBuilder(1);
        return builder ? builder->GetContext().FindComponent(name) : nullptr;
    }

    // Gives -1 when the slot has no such parameter, which cannot be taken for the 0 and 1 the
    // tests expect.
    float GuiVisible(std::uint32_t slot) const
    {
        const std::int32_t id = mController->GetReservedInternalParamId(slot, 12);
        return id == -1 ? -1.0f : mController->GetParamFloat(static_cast<std::uint32_t>(id));
    }

    TestController* mController = nullptr;
};

TEST_F(SlotView, BuildsIntoItsPlaceholderAndTakesOverTheToolbarParts)
{
    const ScopedMessageThreadAccess access;
    ASSERT_TRUE(mController->BuildSlotView(1, "Fixture", false)) << mController->GetSlotBuildError(1) << AllLog();
    // The building state must have ended by the time BuildSlotView returns.
    EXPECT_FALSE(mController->IsSlotViewBuilding(1));
    EXPECT_EQ(mController->GetSlotBuildError(1), "");

    UI::SmartComponent* place = Main("Slot 1 View");
    ASSERT_NE(place, nullptr);
    UI::SmartComponent* adapter = place->GetChildByName("Slot 1 View Comp", false);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getParentComponent(), place);
    // The placeholder has taken the size of the slot's GUI, 300 by 200, instead of its declared 10
    // by 10, and the adapter fills it.
    EXPECT_EQ(place->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    EXPECT_EQ(adapter->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));

    // The toolbar part right-aligned with a margin of a quarter of its height, as wide as its content.
    UI::SmartComponent* toolbar = Slot("Toolbar_Specific");
    ASSERT_NE(toolbar, nullptr);
    // The part has a new parent, so its bounds now count from the main toolbar's place. There x is
    // 300 - 5 - 90 = 205, and y is (40 - 20) / 2 = 10, which centres it vertically.
    EXPECT_EQ(toolbar->getParentComponent(), Main("Slot 1 Toolbar_Specific"));
    EXPECT_EQ(toolbar->getBounds(), juce::Rectangle<int>(300 - 20 / 4 - 90, 10, 90, 20));
    EXPECT_FALSE(Slot("toolbarfile")->isVisible());
    EXPECT_EQ(Slot("Toolbar_bottom_Specific")->getParentComponent(), Main("Slot 1 Toolbar_bottom_Specific"));
    // At the bottom the place itself changes width: declared as 100, it ends at 79.
    EXPECT_EQ(Main("Slot 1 Toolbar_bottom_Specific")->getWidth(), 79);
    EXPECT_FALSE(Slot("bottomtoolbarfile")->isVisible());
    EXPECT_EQ(Slot("Message Manager")->getParentComponent(), Main("Toolbar_bottom_Instruments_1"));
    // The slot GUI's colour constants reach both GUIs: BROWSER_SPEC_COLOR_2 colours the slot's own
    // button, and BROWSER_SPEC_COLOR_1 the close button that belongs to the main GUI.
    EXPECT_EQ(Slot("SlotButton")->GetTextColour(), juce::Colour(0xFF445566u));
    EXPECT_EQ(Main("Close Instrument View 1")->GetTextColour(), juce::Colour(0xFF112233u));

    // Visibility is kept in two places, the controller's answer and the slot's parameter, and both
    // must agree.
    EXPECT_TRUE(mController->IsSlotGuiVisible(1));
    EXPECT_EQ(GuiVisible(1), 1.0f);
    // The main GUI's builder is slot 0's; a slot without a builder has no error to give.
    EXPECT_EQ(mController->GetSlotBuildError(0), "");
    EXPECT_THROW(mController->GetSlotBuildError(2), std::runtime_error);
}

TEST_F(SlotView, RemovingGivesTheToolbarBackCutsTheRootsConnectionsAndIsHarmlessTwice)
{
    const ScopedMessageThreadAccess access;
    ASSERT_TRUE(mController->BuildSlotView(1, "Fixture", false)) << mController->GetSlotBuildError(1);
    WrapperLib::DarovViewComp* root = mController->GetRootViewComponent();
    // Shows first that the connection works: the signal disables the panel. Without this, the
    // silent second emission after the removal would prove nothing.
    root->mGuiLoaded();
    EXPECT_FALSE(Slot("Panel")->isEnabled());

    mController->RemoveSlotView(1);
    EXPECT_EQ(mController->GetSlotBuilder(1), nullptr);
    // Counts the children the placeholder owns, so the adapter has to be released and not just
    // hidden.
    EXPECT_EQ(Main("Slot 1 View")->GetOwnedChildCount(), 0u);
    // The moved parts have to leave the main toolbar with the view, or the main GUI would keep
    // children of a GUI that is gone.
    EXPECT_EQ(Main("Slot 1 Toolbar_Specific")->getNumChildComponents(), 0);
    EXPECT_EQ(Main("Slot 1 Toolbar_bottom_Specific")->getNumChildComponents(), 0);
    EXPECT_EQ(Main("Toolbar_bottom_Instruments_1")->getNumChildComponents(), 0);
    EXPECT_FALSE(mController->IsSlotGuiVisible(1));
    EXPECT_EQ(GuiVisible(1), 0.0f);
    // The panel is gone: the root's signal reaches nothing any more.
    root->mGuiLoaded();

    // With the view already gone, both ways of removing must leave the flag at 0 and the shown
    // product empty.
    mController->RemoveSlotView(1);
    mController->RemoveAllSlotViews();
    EXPECT_EQ(GuiVisible(1), 0.0f);
    EXPECT_EQ(mController->GetShownSlotProduct(1), "");
}

TEST_F(SlotView, AToolbarPartWiderThanItsPlaceIsShownButTheBuildFails)
{
    // SetUp built the main GUI with a toolbar 300 wide, so the file is rewritten and built again.
    WriteMainGui(60);
    const ScopedMessageThreadAccess access;
    ASSERT_TRUE(mController->BuildGui(false));
    EXPECT_FALSE(mController->BuildSlotView(1, "Fixture", false));
    // The check compares the declared width of 120 with the place's 60, while the placement below
    // uses the content's width of 90.
    EXPECT_NE(AllLog().find("Error when loading specific toolbar - w:120 must be < 60"), std::string::npos)
        << AllLog();
    UI::SmartComponent* toolbar = Slot("Toolbar_Specific");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->getParentComponent(), Main("Slot 1 Toolbar_Specific"));
    // That is -35: the part stays right-aligned and sticks out on the left.
    EXPECT_EQ(toolbar->getX(), 60 - 5 - 90);
    EXPECT_TRUE(toolbar->isVisible());
}

TEST_F(SlotView, WithoutItsFileOrItsPlaceholderNothingIsBuilt)
{
    const ScopedMessageThreadAccess access;
    // There is no Nowhere_gui.xml, so the build fails before the slot gets a builder.
    EXPECT_FALSE(mController->BuildSlotView(1, "Nowhere", false));
    EXPECT_EQ(mController->GetSlotBuilder(1), nullptr);

    // The second case has the slot's file but a main GUI without "Slot 1 View", which again needs
    // a new BuildGui.
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml",
                   R"(<rootnode><components x="0" y="0" w="400" h="300"/></rootnode>)");
    ASSERT_TRUE(mController->BuildGui(false));
    EXPECT_FALSE(mController->BuildSlotView(1, "Fixture", false));
    EXPECT_NE(AllLog().find("The GUI file does not contain any instrument View"), std::string::npos);
    // A failed build must end the building state too.
    EXPECT_FALSE(mController->IsSlotViewBuilding(1));
}

TEST_F(SlotView, ShowingTheSlotBuildsItsProductOnceAndNotInTheMinimalisticView)
{
    const ScopedMessageThreadAccess access;
    WrapperLib::DarovViewComp* root = mController->GetRootViewComponent();
    std::vector<std::string> emitted;
    // The listeners write into one list, so the comparisons check the order of the signals as well
    // as their number.
    root->mCurrentSlotEdited.connect([&](int slot) { emitted.push_back("edited " + std::to_string(slot)); });
    root->mCurrentGuiNotActivated.connect([&] { emitted.push_back("not activated"); });
    root->mCurrentGuiBuildInvalid.connect([&] { emitted.push_back("invalid"); });

    mController->UpdateSlotGui(1);
    EXPECT_EQ(mController->GetShownSlotProduct(1), "Fixture");
    UI::UIBuilder* builder = mController->GetSlotBuilder(1);
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(root->GetSlotViewMap()[1]);
    // The same product again: the view stays as it is.
    mController->UpdateSlotGui(1);
    // The same builder pointer shows that the second call kept the view; "edited 1" is still sent
    // for each call.
    EXPECT_EQ(mController->GetSlotBuilder(1), builder);
    EXPECT_EQ(emitted, (std::vector<std::string>{"edited 1", "edited 1"}));

    // Another product while the minimalistic view is on: removed and not built again.
    emitted.clear();
    ASSERT_TRUE(mController->SetMinimalisticView(true));
    // Only the name changes and the index stays at 5, so it is the name that makes this another
    // product.
    mController->mSlots[1].mProductName = "Other";
    mController->UpdateSlotGui(1);
    EXPECT_EQ(mController->GetSlotBuilder(1), nullptr);
    EXPECT_FALSE(root->GetSlotViewMap()[1]);
    EXPECT_EQ(emitted, (std::vector<std::string>{"edited 1", "not activated"}));

    // A product whose GUI file does not build.
    emitted.clear();
    ASSERT_TRUE(mController->SetMinimalisticView(false));
    // The XML breaks off inside a tag, so the file is found but cannot be parsed.
    mEnv.WriteFile("product/resources/Broken_gui.xml", "<rootnode><components");
    mController->mSlots[1].mProductName = "Broken";
    mController->UpdateSlotGui(1);
    // A failed build leaves no product recorded as shown, and it is reported as "invalid" rather
    // than "not activated", which stands for a view that was not attempted.
    EXPECT_EQ(mController->GetShownSlotProduct(1), "");
    EXPECT_NE(AllLog().find("Building gui failed for Broken"), std::string::npos);
    EXPECT_EQ(emitted, (std::vector<std::string>{"edited 1", "invalid"}));
    EXPECT_EQ(Main("Slot 1 View")->GetOwnedChildCount(), 0u);
}

TEST_F(SlotView, EveryShowingOfTheSlotSaysItsVariationAndWhetherItHasAView)
{
    const ScopedMessageThreadAccess access;
    WrapperLib::DarovViewComp* root = mController->GetRootViewComponent();
    std::vector<std::string> emitted;
    root->mCurrentSlotEdited.connect([&](int slot) { emitted.push_back("edited " + std::to_string(slot)); });
    root->mCurrentGuiVariation.connect([&](int offset) { emitted.push_back("variation " + std::to_string(offset)); });
    root->mCurrentGuiNotActivated.connect([&] { emitted.push_back("not activated"); });
    ASSERT_TRUE(mController->GetPresetManager()->HasPresetBrowserController());

    // The minimalistic view builds no view: each showing says so.
    ASSERT_TRUE(mController->SetMinimalisticView(true));
    const std::vector<std::string> notActivated = {"edited 1", "variation 0", "not activated"};
    // Two showings, because the second one finds nothing changed and must still send all three
    // signals.
    for (int showing = 0; showing < 2; ++showing)
    {
        emitted.clear();
        mController->UpdateSlotGui(1);
        EXPECT_EQ(emitted, notActivated) << showing;
    }
    // A slot that holds nothing has no view either, on its first showing as on the next ones.
    ASSERT_TRUE(mController->SetMinimalisticView(false));
    // Name and index are both cleared to make the slot empty.
    mController->mSlots[1].mProductName.clear();
    mController->mSlots[1].mProductIndex = 0;
    for (int showing = 0; showing < 2; ++showing)
    {
        emitted.clear();
        mController->UpdateSlotGui(1);
        EXPECT_EQ(emitted, notActivated) << showing;
    }
    // A slot whose view is built is shown again without a word of its own.
    mController->mSlots[1].mProductName = "Fixture";
    mController->mSlots[1].mProductIndex = kSlot1Product;
    // This call builds the view. Its signals are dropped by the clear below, so the comparison
    // covers the repeated showing alone.
    mController->UpdateSlotGui(1);
    ASSERT_EQ(mController->GetShownSlotProduct(1), "Fixture");
    emitted.clear();
    mController->UpdateSlotGui(1);
    EXPECT_EQ(emitted, (std::vector<std::string>{"edited 1", "variation 0"}));
}

// What the widgets of a slot view set while the view is built is no edit of the preset.
TEST_F(SlotView, ValuesSetWhileASlotViewIsBuiltLeaveThePresetUnmodified)
{
    const ScopedMessageThreadAccess access;
    // Plays a widget that writes a value back when it is notified. It answers origin 2 only and
    // writes with origin 10, so its own change does not set it off again.
    class Setter : public IParamListener
    {
    public:
        explicit Setter(TestController& controller) : mController(controller) {}
        void ParamChangedNotification(std::uint32_t id, const ParamValue&, std::int32_t origin) override
        {
            if (origin != 2)
                return;
            // Switches between 0.25 and 0.75, starting from 0.5, so each write differs from the
            // one before and is a real change.
            mValue = mValue == 0.25f ? 0.75f : 0.25f;
            mController.SetParamValue(10, id, ParamValue(mValue));
            ++mCalls;
        }
        int mCalls = 0;

    private:
        TestController& mController;
        float mValue = 0.5f;
    } setter(*mController);
    // Parameter 0 of slot 1 is the "Level" from the description loaded in SetUp.
    WrapperLib::BaseParameter* level = mController->FindParamInterface(MakeGlobalParamId(1, 0));
    ASSERT_NE(level, nullptr);
    level->AddListener(&setter);
    JuceVelquinLib::IPresetManager* manager = mController->GetPresetManager();
    // Cleared right before the build, so that a flag found set afterwards could only come from it.
    manager->SetModified(false);

    ASSERT_TRUE(mController->BuildSlotView(1, "Fixture", false));
    // The listener must have written during the build; otherwise the unmodified preset below would
    // show nothing.
    EXPECT_GT(setter.mCalls, 0);
    EXPECT_FALSE(manager->IsModified());
    // Once the view is built, the same change is an edit.
    mController->RefreshSlotParams(1, 2);
    EXPECT_TRUE(manager->IsModified());
    // The setter lives on this function's stack, so it has to be taken off the parameter before it
    // goes out of scope.
    level->RemoveListener(&setter);
}

TEST_F(SlotView, TheEditorsAttachAndRemoveReachTheViewOfTheCurrentSlotOnly)
{
    const ScopedMessageThreadAccess access;
    // Making slot 1 current is enough to build its view, as the next line checks.
    mController->GetPresetManager()->SetCurrentSlot(1);
    ASSERT_NE(mController->GetSlotBuilder(1), nullptr);
    // One call of the editor: whether it attaches or is removed, the slot current at that moment,
    // and the value slot 1's flag must have afterwards.
    struct Step
    {
        bool attach;
        std::int32_t currentSlot;
        float slot1;
    };
    // On another current slot the slot's view is not on screen: its flag stays as the last edit left it.
    for (const Step& step : {Step{false, 1, 0.0f}, Step{true, 1, 1.0f}, Step{false, 0, 1.0f}, Step{false, 1, 0.0f}})
    {
        // Traced through: removal on slot 1 gives 0 and attaching gives 1. Removal on slot 0
        // leaves slot 1 at 1, and the last removal, on slot 1 again, brings it to 0.
        mController->GetPresetManager()->SetCurrentSlot(step.currentSlot);
        if (step.attach)
            mController->editorAttached(nullptr);
        else
            mController->editorRemoved(nullptr);
        // Slot 0 holds the main GUI, so its flag follows the editor in every step, whichever slot
        // is current.
        EXPECT_EQ(GuiVisible(0), step.attach ? 1.0f : 0.0f);
        EXPECT_EQ(mController->IsSlotGuiVisible(1), step.slot1 == 1.0f) << step.attach << step.currentSlot;
        EXPECT_EQ(GuiVisible(1), step.slot1) << step.attach << step.currentSlot;
    }
    // Without a view in the current slot nothing of the slot changes.
    mController->RemoveSlotView(1);
    mController->editorAttached(nullptr);
    EXPECT_FALSE(mController->IsSlotGuiVisible(1));
    EXPECT_EQ(GuiVisible(1), 0.0f);
}

TEST_F(SlotView, ANewMainGuiRemovesTheSlotViewsFirst)
{
    const ScopedMessageThreadAccess access;
    ASSERT_TRUE(mController->BuildSlotView(1, "Fixture", false));
    // Built while a slot view stands in the old placeholder, which goes away with the old main
    // GUI.
    ASSERT_TRUE(mController->BuildGui(false));
    EXPECT_EQ(mController->GetSlotBuilder(1), nullptr);
    EXPECT_FALSE(mController->IsSlotGuiVisible(1));
    // The root's signal is sent once more, because a connection left over from the removed view
    // would now lead to a panel that no longer exists.
    mController->GetRootViewComponent()->mGuiLoaded();
    // The view is built again so that ReleaseGui has one to remove; it also shows that the new
    // main GUI's placeholder can be used.
    ASSERT_TRUE(mController->BuildSlotView(1, "Fixture", false));
    mController->ReleaseGui();
    EXPECT_EQ(mController->GetSlotBuilder(1), nullptr);
}

} // namespace
} // namespace Velquin::Testing
