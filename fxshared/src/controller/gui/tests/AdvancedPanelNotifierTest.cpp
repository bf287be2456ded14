// The advanced-panel notifier over two stand-in buttons that speak the button widget's vocabulary: its
// element and its refusals, the LED following the watched parameters, hidden while the panel is open, and
// what is left once a button is destroyed.
#include "fxshared/src/controller/gui/AdvancedPanelNotifier.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Velquin::Testing {
namespace {

using FxShared::AdvancedPanelNotifier;
using UI::SmartComponent;

constexpr std::int32_t kFeedback = 7;
constexpr std::int32_t kDepth = 8;

// A toggle button as the notifier sees one: the slot that sets its state and the signal that tells it,
// then its listeners.
class ToggleButton : public SmartComponent
{
public:
    explicit ToggleButton(const std::string& name) : SmartComponent(name)
    {
        RegisterSignal<void(int)>("ToggleStateChanged", &mStateChanged);
        RegisterSlot<void(int)>("ChangeToggleState", [this](int on) { SetToggleState(on != 0); });
    }
    void SetToggleState(bool on)
    {
        if (on == mOn)
            return;
        mOn = on;
        mStateChanged(on ? 1 : 0);
        NotifyListeners([this](UI::ISmartComponentListener& l) { l.onSmartComponentStateChanged(this); });
    }
    bool mOn = false;

private:
    boost::signals2::signal<void(int)> mStateChanged;
};

class AdvancedPanelNotifierTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kFeedback, "Feedback", 0.2f).defaultValue = 0.2f;
        AddParam(kDepth, "Depth", 0.5f).defaultValue = 0.5f;
        ASSERT_TRUE(Build("")) << Error();
        mLed = Add(new ToggleButton("Led"));
        mOpen = Add(new ToggleButton("Open"));
        Add(new SmartComponent("Text"));
        mBuilder->GetContext().mStringConstants["$LED"] = "Led";
    }

    template <typename T>
    T* Add(T* component)
    {
        mRoot->addAndMakeVisible(component);
        mRoot->AddOwnedChild(component);
        mBuilder->GetContext().mComponents[component->getName().toStdString()] = component;
        return component;
    }

    std::unique_ptr<AdvancedPanelNotifier> Create(const std::string& attributes)
    {
        mXml = std::make_unique<Xml>("<advancedpanelnotifier title=\"Advanced\" " + attributes +
                                     "><multiple_params param=\"Depth\"/></advancedpanelnotifier>");
        return std::unique_ptr<AdvancedPanelNotifier>(
            AdvancedPanelNotifier::Create(mXml->Root(), "Advanced", mBuilder->GetContext()));
    }

    static constexpr char kGood[] = R"(param="Feedback" open-led="$LED" open-button="Open")";
    ToggleButton* mLed = nullptr;
    ToggleButton* mOpen = nullptr;
    std::unique_ptr<Xml> mXml;
};

TEST_F(AdvancedPanelNotifierTest, RefusesMissingAttributesAndComponentsThatAreNoButtons)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(param="Feedback" open-button="Open")", "Attribute (open-led) required not defined"},
        {R"(param="Feedback" open-led="Led")", "Attribute (open-button) required not defined"},
        {R"(param="Feedback" open-led="Lamp" open-button="Open")", "Advanced: LED or Open button not found."},
        {R"(param="Feedback" open-led="Led" open-button="Gone")", "Advanced: LED or Open button not found."},
        {R"(param="Feedback" open-led="Text" open-button="Open")", "Advanced: LED or Open Button is not a button."},
        {R"(param="Feedback" open-led="Led" open-button="Text")", "Advanced: LED or Open Button is not a button."},
    };
    for (const auto& [attributes, error] : cases) {
        const char* given = attributes;
        EXPECT_EQ(ThrownMessage([&] { Create(given); }), error) << given;
    }
    EXPECT_TRUE(mLed->GetListeners().empty());
    EXPECT_TRUE(mOpen->GetListeners().empty());
}

TEST_F(AdvancedPanelNotifierTest, TheLedIsOnWhileAnyWatchedParameterDiffersFromItsDefault)
{
    auto notifier = Create(kGood);
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->GetName(), "Advanced");
    EXPECT_EQ(notifier->GetLed(), mLed);
    EXPECT_FALSE(mLed->mOn);

    mTable.SetValue(0, kFeedback, 0.8f);
    EXPECT_TRUE(mLed->mOn);
    mTable.SetValue(0, kDepth, 0.1f);
    EXPECT_TRUE(mLed->mOn);
    mTable.SetValue(0, kFeedback, 0.2f); // back, but Depth still differs
    EXPECT_TRUE(mLed->mOn);
    mTable.SetValue(0, kDepth, 0.5f);
    EXPECT_FALSE(mLed->mOn);
    // Not a number is no difference.
    mTable.SetValue(0, kDepth, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(mLed->mOn);
}

TEST_F(AdvancedPanelNotifierTest, ValuesSetBeforeItWasMadeLightTheLed)
{
    // A state or the host set Feedback before the editor opened.
    mTable.SetValue(0, kFeedback, 0.8f);
    auto notifier = Create(kGood);
    EXPECT_TRUE(notifier->AnyChanged());
    EXPECT_TRUE(mLed->mOn);
    mTable.SetValue(0, kFeedback, 0.2f);
    EXPECT_FALSE(mLed->mOn);
}

TEST_F(AdvancedPanelNotifierTest, TheLedHidesWhileThePanelIsOpen)
{
    auto notifier = Create(kGood);
    mTable.SetValue(0, kFeedback, 0.9f);
    ASSERT_TRUE(mLed->mOn);
    ASSERT_TRUE(mLed->isVisible());
    mOpen->SetToggleState(true);
    EXPECT_FALSE(mLed->isVisible());
    mOpen->SetToggleState(false);
    EXPECT_TRUE(mLed->isVisible());
    EXPECT_TRUE(mLed->mOn); // shown again with its state
}

TEST_F(AdvancedPanelNotifierTest, ADestroyedButtonIsForgottenAndNeverTouchedAgain)
{
    auto notifier = Create(kGood);
    mRoot->RemoveOwnedChild(mLed); // deletes the LED
    EXPECT_EQ(notifier->GetLed(), nullptr);
    EXPECT_EQ(notifier->GetOpenButton(), nullptr);
    // The surviving button no longer reports to the notifier, and a change reaches no LED.
    EXPECT_TRUE(mOpen->GetListeners().empty());
    mTable.SetValue(0, kFeedback, 0.9f);
    EXPECT_TRUE(notifier->AnyChanged());
    mOpen->SetToggleState(true);
    notifier.reset();

    // Destroyed before its buttons, it leaves none of them a listener.
    auto second = Create(R"(param="Feedback" open-led="Open" open-button="Open")");
    EXPECT_FALSE(mOpen->GetListeners().empty());
    second.reset();
    EXPECT_TRUE(mOpen->GetListeners().empty());
}

} // namespace
} // namespace Velquin::Testing
