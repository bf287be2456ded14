// The composition template with features and a view written for the tests: the order in which hooks are
// asked and answers win, the composition's table, and a creator that fails at each step after the slider
// exists (it leaves nothing allocated, registered or open).
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipServices.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ComputedValue;
using JuceVelquinLib::FeedbackStats;
using JuceVelquinLib::NoFeature;
using JuceVelquinLib::SliderComposer;
using JuceVelquinLib::SliderFeature;
using JuceVelquinLib::WithNoFeature;

// Both ids appear as plain numbers in the expected logs and journals: "p1 update 1" concerns
// Depth, and "begin 2" concerns Mix.
constexpr std::int32_t kDepth = 1;
constexpr std::int32_t kMix = 2;

// What the hooks did, in order.
std::vector<std::string> gCalls;
// Live test features.
int gLiveProbes = 0;

// The point at which the creator is made to throw. Apart from None, each value is tested for in
// one place: the constructor, attribute reading or update of probe 2, the attribute reading of the
// test view, or the tooltip registration.
enum class Step
{
    None,
    FeatureConstruction,
    TooltipRegistration,
    ViewAttributes,
    FeatureAttributes,
    FirstUpdate,
};
// Shared by the probes, the view and the tooltip registry. A value left set would make later
// creations throw, so SetUp, TearDown and the failure test itself put it back to None.
Step gFailAt = Step::None;

// A feature with every hook, answering what the test sets.
template <int N>
class Probe : public SliderFeature
{
public:
    // The throw comes before the count is raised. No destructor runs for an object whose
    // constructor threw, so counting first would leave gLiveProbes one too high. Probe 1 does not
    // throw, so a composition that has already built it must destroy it to bring the count back to
    // 0.
    Probe()
    {
        if (N == 2 && gFailAt == Step::FeatureConstruction)
            VTHROW("probe 2 cannot be built");
        ++gLiveProbes;
    }
    ~Probe() override { --gLiveProbes; }
    // A compiler-made copy would skip the increment yet still run the destructor, so the count
    // would fall below the number of live probes.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The entry holds a member pointer and no object, so one table can serve all sliders of a
    // composition. The number in the name keeps "probe1" and "probe2" apart when both features add
    // to the same table.
    static void AddAttributes(UI::AttributeRegistry& registry)
    {
        registry.AddFloatMember("probe" + std::to_string(N), &Probe::mLevel, 0.5f);
    }
    void ReadAttributes(XmlNode*, const std::string& name, UI::XmlBuildContext&, const UI::ParametersAttributes&)
    {
        // The name is the one handed to the composition's Create: a slider with the title "S" that
        // is created as "Knob" logs "p1 read Knob". Logging comes before the possible throw, so a
        // failing read still leaves its trace.
        Log("read " + name);
        if (N == 2 && gFailAt == Step::FeatureAttributes)
            VTHROW("probe 2 cannot read");
    }
    void Paint(juce::Graphics&) { Log("paint"); }
    // The log shows paramId as it arrived, before this probe changes it, so the line of the next
    // hook tells whether a redirect was passed on. Redirecting and consuming are independent: with
    // sConsumed = {3} and sRedirectTo = 2, an event of kind 3 returns true and also leaves paramId
    // at 2.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent&, std::int32_t& paramId)
    {
        Log("intercept " + std::to_string(kind) + " " + std::to_string(paramId));
        if (sRedirectTo != -1 && (sRedirectKind == -1 || sRedirectKind == kind))
            paramId = sRedirectTo;
        return sConsumed.count(kind) != 0;
    }
    float GetSensitivity(const juce::MouseEvent&, std::int32_t)
    {
        Log("sensitivity");
        return sSensitivity;
    }
    // Logs what it was asked and returns the preset answer whatever the inputs are. A result that
    // differs from both presets must therefore have been worked out by the slider.
    ComputedValue ComputeNewValue(float value, float delta, std::int32_t)
    {
        Log("value " + TestController::Short(value) + " " + TestController::Short(delta));
        return sValue;
    }
    void UpdateViewFromModel(std::int32_t paramId)
    {
        Log("update " + std::to_string(paramId));
        if (N == 2 && gFailAt == Step::FirstUpdate)
            VTHROW("probe 2 cannot update");
    }
    void UpdateViewFromModelValue(std::int32_t, float value) { Log("ghost " + TestController::Short(value)); }
    // Adds one line whose id the test can choose. The default ids are 101 and 102, which match
    // neither Depth nor Mix, so these lines stay unmarked until a test changes sTooltipId.
    void AddTooltipEntries(std::vector<UI::TooltipEntry>& entries)
    {
        UI::TooltipEntry entry;
        entry.id = sTooltipId;
        entry.text = "probe" + std::to_string(N);
        entries.push_back(entry);
    }

    // The settings are static and outlive sliders and tests, so without this a redirect set in one
    // test would still act in the next. mLevel belongs to the slider and needs no reset.
    static void Reset()
    {
        sConsumed.clear();
        sRedirectTo = -1;
        sRedirectKind = -1;
        sSensitivity = 1000.0f;
        sValue = ComputedValue{};
        sTooltipId = 100 + N;
    }

    // Being statics of a template, the settings exist once per N. Probe 1 and probe 2 are set
    // independently, but all live sliders with Probe<1> share its settings, and a change reaches
    // sliders that already exist.
    static inline std::set<std::int32_t> sConsumed;
    // -1 leaves the parameter id as it came, whatever sRedirectKind holds.
    static inline std::int32_t sRedirectTo = -1;
    static inline std::int32_t sRedirectKind = -1; // -1: every kind
    // 1000 is the answer that passes the question on to the next feature. Its negative, -1000,
    // counts as a real answer.
    static inline float sSensitivity = 1000.0f;
    static inline ComputedValue sValue;
    static inline std::int32_t sTooltipId = 100 + N;
    float mLevel = 0.5f;

private:
    static void Log(const std::string& what) { gCalls.push_back("p" + std::to_string(N) + " " + what); }
};

// A feature without hooks takes no part.
class Silent : public SliderFeature
{
};

// A view that logs its own hooks.
class TestView : public ISlider
{
public:
    static constexpr char kViewName[] = "testview";
    using ISlider::ISlider;

    // The static local is filled once, on the first call, starting from the entries of ISlider
    // under this view's own name. Later calls return the same object, so its address can stand for
    // its identity.
    static const UI::AttributeRegistry& GetAttributeTable()
    {
        static const UI::AttributeRegistry table = [] {
            UI::AttributeRegistry own(kViewName, ISlider::GetAttributeTable());
            own.AddFloatMember("view-level", &TestView::mLevel, 1.0f);
            return own;
        }();
        return table;
    }
    void Draw(juce::Graphics&) override { gCalls.push_back("view draw"); }
    void ReadViewAttributes(XmlNode*, UI::XmlBuildContext&) override
    {
        gCalls.push_back("view read");
        if (gFailAt == Step::ViewAttributes)
            VTHROW("view cannot read");
    }
    // Neither consumes nor redirects, so the result and the id seen after a full chain come from
    // the probes.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent&, std::int32_t& paramId) override
    {
        gCalls.push_back("view intercept " + std::to_string(kind) + " " + std::to_string(paramId));
        return false;
    }
    // When this is false the probes are not asked about mouse events at all, but the view's own
    // InterceptMouseEvent still is.
    bool FeaturesInterceptMouse(const juce::MouseEvent&) override { return sFeaturesIntercept; }

    static inline bool sFeaturesIntercept = true;
    float mLevel = 1.0f;
};

// The name becomes the value of the slider's "type" attribute; the table's class name comes from
// the view instead.
struct ProbeType
{
    static constexpr char kName[] = "probe";
};
struct OtherType
{
    static constexpr char kName[] = "other";
};

using Probed = SliderComposer<TestView, ProbeType, Probe<1>, Silent, Probe<2>>;
using ProbedSlider = SliderComposer<ISlider, ProbeType, Probe<1>, Probe<2>>;
using OtherSlider = SliderComposer<ISlider, OtherType, Silent>;
using PlainSlider = SliderComposer<ISlider, NoFeature, WithNoFeature>;

// The parameter tooltip registry of the build: it watches what registers.
class WatchingTooltips : public UI::IParamTooltipRegistry, public UI::ISmartComponentListener
{
public:
    // The widget is recorded and listened to before the throw. A refused registration thus leaves
    // an entry that goes away when the widget is destroyed. Throwing first would leave the set
    // empty even if the slider were leaked.
    void RegisterTooltip(UI::SmartComponent* widget, UI::IViewControlled*) override
    {
        registered.insert(widget);
        widget->AddListener(this);
        if (gFailAt == Step::TooltipRegistration)
            VTHROW("the tooltip manager refuses");
    }
    void HideTooltip(int) override {}
    void onSmartComponentClicked(UI::SmartComponent*, const juce::MouseEvent&) override {}
    // The pointer serves purely as a key here, which matters because the widget is already being
    // destroyed.
    void onSmartComponentDestroyed(UI::SmartComponent* widget) override { registered.erase(widget); }

    std::set<UI::SmartComponent*> registered;
};

class SliderComposerTest : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        AddParam(kDepth, "Depth", 0.25f);
        AddParam(kMix, "Mix", 0.5f);
        // A failed build returns from SetUp here, before mBuilder is dereferenced below.
        ASSERT_TRUE(Build(""));
        mBuilder->GetContext().mParamTooltipManager = &mTooltips;
        gCalls.clear();
        gFailAt = Step::None;
        Probe<1>::Reset();
        Probe<2>::Reset();
        TestView::sFeaturesIntercept = true;
    }
    void TearDown() override
    {
        gFailAt = Step::None;
        // mTooltips dies with this class, before the members of the base fixture. The context must
        // therefore let go of it first, or it would hold a pointer to a destroyed registry.
        mBuilder->GetContext().mParamTooltipManager = nullptr;
        SliderFixture::TearDown();
    }

    // Builds a slider of the given composition and passes its ownership to the caller. The default
    // element has Depth as its main parameter and Mix as a second one. The log is emptied at the
    // end, so a test sees just the calls made after creation.
    template <typename Composition>
    std::unique_ptr<ISlider> Create(const std::string& element = R"(<slider title="S" param="Depth">
        <multiple_params param="Mix" title="mix"/></slider>)")
    {
        // Kept in the fixture so that the document outlives this call. The next Create replaces it
        // while sliders made earlier may still be alive.
        mXml = std::make_unique<Xml>(element);
        std::unique_ptr<ISlider> slider(Composition::Create(mXml->Root(), "S", nullptr, mBuilder->GetContext()));
        slider->setSize(40, 200);
        gCalls.clear();
        return slider;
    }

    WatchingTooltips mTooltips;
    std::unique_ptr<Xml> mXml;
};

TEST_F(SliderComposerTest, CreatorBuildsInOrderWithTheMainParameterFirst)
{
    mXml = std::make_unique<Xml>(R"(<slider title="S" param="Depth"><multiple_params param="Mix" title="mix"/></slider>)");
    std::unique_ptr<ISlider> slider(Probed::Create(mXml->Root(), "Knob", nullptr, mBuilder->GetContext()));
    // The view reads first, then the features in template order, then the first update runs for
    // the main parameter alone. Silent stands between the two probes and leaves no trace.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"view read", "p1 read Knob", "p2 read Knob", "p1 update 1",
                                                "p2 update 1"}));
    ASSERT_EQ(slider->GetEntries().size(), 2u);
    EXPECT_EQ(slider->GetEntries()[0].paramId, kDepth);
    EXPECT_EQ(slider->GetEntries()[1].paramId, kMix);
    EXPECT_EQ(mTooltips.registered.count(slider.get()), 1u);
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.25f);

    UI::ParametersAttributes parameters;
    parameters.id = 7;
    parameters.ids = {3, 7};
    parameters.names = {"a", "b"};
    parameters.nameEntries = {0, 1};
    JuceVelquinLib::PutMainParameterFirst(parameters);
    // The main id 7 is already in the list but not at its head, so it is put in front and the
    // later 7 stays. The names gain an empty one at index 0, so the old name entries 0 and 1 move
    // up to 1 and 2.
    EXPECT_EQ(parameters.ids, (std::vector<std::int32_t>{7, 3, 7}));
    EXPECT_EQ(parameters.names, (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(parameters.nameEntries, (std::vector<std::size_t>{0, 1, 2}));
    // With the main id already at the head, a second call must change nothing.
    JuceVelquinLib::PutMainParameterFirst(parameters);
    EXPECT_EQ(parameters.ids.size(), 3u);
}

TEST_F(SliderComposerTest, DrawingIsTheViewsThenEveryPaintUnlessOnlyFeaturesPaint)
{
    std::unique_ptr<ISlider> slider = Create<Probed>();
    juce::Image image(juce::Image::ARGB, 40, 200, true);
    juce::Graphics g(image);
    slider->Draw(g);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"view draw", "p1 paint", "p2 paint"}));
    gCalls.clear();
    // With this state the view's own drawing is skipped while both paint hooks still run.
    slider->mDisplayState = 1;
    slider->Draw(g);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p1 paint", "p2 paint"}));

    // The plain slider draws nothing of the smart component's own (its background here).
    std::unique_ptr<ISlider> plain =
        Create<PlainSlider>(R"(<slider title="S" param="Depth" bg-color="FFFF0000"/>)");
    plain->SetAttribute("bg-color", juce::Colour(0xFFFF0000u));
    juce::Image painted(juce::Image::ARGB, 40, 200, true);
    {
        // The inner scope ends the Graphics before the pixel is read. The image starts out
        // transparent, so alpha 0 at its centre means the opaque red background was not drawn.
        juce::Graphics pg(painted);
        plain->paintEntireComponent(pg, false);
    }
    EXPECT_EQ(painted.getPixelAt(20, 100).getAlpha(), 0);
}

TEST_F(SliderComposerTest, MouseHooksAskFeaturesInOrderThenTheView)
{
    std::unique_ptr<ISlider> slider = Create<Probed>();
    const juce::MouseEvent event = MouseEventAt(*slider, 20, 100);
    std::int32_t id = kDepth;

    EXPECT_FALSE(slider->InterceptMouseEvent(0, event, id));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p1 intercept 0 1", "p2 intercept 0 1", "view intercept 0 1"}));

    // A redirect without consuming reaches the later hooks.
    gCalls.clear();
    // The redirect kind is still -1 from Reset, so this applies to all kinds of event. Probe 1
    // logs the id 1 it was given; probe 2 and the view then log 2.
    Probe<1>::sRedirectTo = kMix;
    EXPECT_FALSE(slider->InterceptMouseEvent(2, event, id));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p1 intercept 2 1", "p2 intercept 2 2", "view intercept 2 2"}));
    EXPECT_EQ(id, kMix);

    // The first that consumes ends the chain.
    gCalls.clear();
    id = kDepth;
    Probe<1>::sConsumed = {3};
    EXPECT_TRUE(slider->InterceptMouseEvent(3, event, id));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p1 intercept 3 1"}));
    EXPECT_EQ(id, kMix);

    // A view that keeps the event from the features still answers.
    gCalls.clear();
    // Probe 1 is still set to consume kind 3 and to redirect it to Mix. The false result and the
    // id 1 in the view's line show that it was not asked.
    TestView::sFeaturesIntercept = false;
    id = kDepth;
    EXPECT_FALSE(slider->InterceptMouseEvent(3, event, id));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"view intercept 3 1"}));
}

TEST_F(SliderComposerTest, FirstRealAnswerWinsForSensitivityAndValue)
{
    std::unique_ptr<ISlider> slider = Create<Probed>();
    const juce::MouseEvent event = MouseEventAt(*slider, 20, 100);
    struct Case
    {
        float first, second, expected;
        std::vector<std::string> calls;
    };
    // A 1000 moves on to the next feature, and if both give it, 1000 is returned. Both other
    // answers end the search at once: -1000 wins over the 0.5 of probe 2, and 0.25 does the same.
    const std::vector<Case> sensitivities = {
        {1000.0f, 1000.0f, 1000.0f, {"p1 sensitivity", "p2 sensitivity"}},
        {1000.0f, 0.5f, 0.5f, {"p1 sensitivity", "p2 sensitivity"}},
        {-1000.0f, 0.5f, -1000.0f, {"p1 sensitivity"}},
        {0.25f, 0.5f, 0.25f, {"p1 sensitivity"}},
    };
    for (const Case& c : sensitivities)
    {
        gCalls.clear();
        Probe<1>::sSensitivity = c.first;
        Probe<2>::sSensitivity = c.second;
        EXPECT_EQ(slider->GetSensitivity(event, kDepth), c.expected) << c.first << " " << c.second;
        EXPECT_EQ(gCalls, c.calls);
    }
    // -1000 asks for the default sensitivity the other way round.
    Probe<1>::sSensitivity = -1000.0f;
    EXPECT_FLOAT_EQ(slider->GetDragSensitivity(event, kDepth), -0.004f);

    struct ValueCase
    {
        ComputedValue first, second, expected;
        std::vector<std::string> calls;
    };
    // An answer of -1 passes, even when its snapped flag is set, as the second row shows. If both
    // pass, the slider adds value and delta without limiting the sum: 0.9 + 0.6 gives 1.5. A real
    // answer is taken whole, together with its own flag.
    const std::vector<ValueCase> values = {
        {{-1.0f, false}, {-1.0f, false}, {1.5f, false}, {"p1 value 0.9 0.6", "p2 value 0.9 0.6"}},
        {{-1.0f, true}, {0.3f, true}, {0.3f, true}, {"p1 value 0.9 0.6", "p2 value 0.9 0.6"}},
        {{0.7f, true}, {0.3f, false}, {0.7f, true}, {"p1 value 0.9 0.6"}},
    };
    for (const ValueCase& c : values)
    {
        gCalls.clear();
        Probe<1>::sValue = c.first;
        Probe<2>::sValue = c.second;
        const ComputedValue answer = slider->ComputeNewValue(0.9f, 0.6f, kDepth);
        EXPECT_FLOAT_EQ(answer.value, c.expected.value);
        EXPECT_EQ(answer.snapped, c.expected.snapped);
        EXPECT_EQ(gCalls, c.calls);
    }
}

TEST_F(SliderComposerTest, UpdatesAndTooltipLinesFollowTheView)
{
    std::unique_ptr<ISlider> slider = Create<Probed>();
    // The change goes through the parameter table and not through the slider, so the logged
    // updates show that the slider follows the table.
    mTable.SetValue(0, kDepth, 0.75f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p1 update 1", "p2 update 1"}));
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.75f);
    gCalls.clear();
    slider->UpdateViewFromModelValue(kDepth, 0.125f);
    EXPECT_EQ(slider->mGhostValue, 0.125f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p1 ghost 0.125", "p2 ghost 0.125"}));

    // Returns the text of the tooltip lines, with "*" after a line whose flags are set. It asks
    // the slider anew on each call, so it follows the changes to mLastMouseParamId below.
    const auto lines = [&] {
        std::vector<UI::TooltipEntry> entries;
        slider->AddTooltipEntries(entries);
        std::vector<std::string> texts;
        for (const UI::TooltipEntry& entry : entries)
            texts.push_back(entry.text + (entry.flags != 0 ? "*" : ""));
        return texts;
    };
    EXPECT_EQ(lines(), (std::vector<std::string>{"75%", "probe1", "probe2"}));
    slider->mLastMouseParamId = kDepth;
    EXPECT_EQ(lines(), (std::vector<std::string>{"75%*", "probe1", "probe2"}));
    // Both probe lines now carry the id of Mix, and just the first match gets the mark. An id that
    // no line has, such as 99, marks nothing.
    Probe<1>::sTooltipId = kMix;
    Probe<2>::sTooltipId = kMix;
    slider->mLastMouseParamId = kMix;
    EXPECT_EQ(lines(), (std::vector<std::string>{"75%", "probe1*", "probe2"}));
    slider->mLastMouseParamId = 99;
    EXPECT_EQ(lines(), (std::vector<std::string>{"75%", "probe1", "probe2"}));

    // The first mouse move over the slider marks the main parameter.
    std::unique_ptr<ISlider> fresh = Create<ProbedSlider>();
    EXPECT_EQ(fresh->mLastMouseParamId, -1);
    fresh->mouseMove(MouseEventAt(*fresh, 20, 100, juce::ModifierKeys()));
    EXPECT_EQ(fresh->mLastMouseParamId, kDepth);
}

TEST_F(SliderComposerTest, EachCompositionHasOneTableOfItsViewTypeAndFeatures)
{
    std::unique_ptr<ISlider> first = Create<Probed>();
    std::unique_ptr<ISlider> second = Create<Probed>();
    std::unique_ptr<ISlider> other = Create<ProbedSlider>();
    std::unique_ptr<ISlider> plain = Create<PlainSlider>();
    std::unique_ptr<ISlider> otherType = Create<OtherSlider>();
    // Comparing addresses tells a shared table from two tables with equal content. The pairs below
    // differ in features or in type name, and either is enough for a separate table.
    EXPECT_EQ(&first->GetAttributeRegistry(), &second->GetAttributeRegistry());
    EXPECT_NE(&other->GetAttributeRegistry(), &plain->GetAttributeRegistry());
    EXPECT_NE(&otherType->GetAttributeRegistry(), &plain->GetAttributeRegistry());
    EXPECT_EQ(first->GetAttributeRegistry().GetClassName(), "testview");
    EXPECT_EQ(plain->GetAttributeRegistry().GetClassName(), "slider");
    EXPECT_EQ(otherType->GetAttributeRegistry().GetClassName(), "slider");

    EXPECT_EQ(first->GetAttribute("type").ToString(), "probe");
    // Writing the type has no effect: the name stays the one fixed by the composition.
    first->SetAttribute("type", std::string("fader"));
    EXPECT_EQ(first->GetAttribute("type").ToString(), "probe");
    EXPECT_EQ(plain->GetAttribute("type").ToString(), "");
    EXPECT_EQ(first->GetAttribute("view-level").ToDouble(), 1.0);
    first->SetAttribute("probe2", 0.75);
    EXPECT_EQ(first->GetAttribute("probe2").ToDouble(), 0.75);
    // Reads the member through the feature base, which shows that the attribute was written into
    // this slider's own Probe<2>.
    EXPECT_EQ(dynamic_cast<Probe<2>&>(*first).mLevel, 0.75f);
    EXPECT_EQ(plain->GetAttributeRegistry().GetAccessors().count("probe1"), 0u);
    EXPECT_EQ(first->GetAttribute("reverse").ToBool(), false);
}

TEST_F(SliderComposerTest, GesturesPairWhateverTheHooksConsume)
{
    struct Case
    {
        const char* name;
        std::set<std::int32_t> consumed;
        std::int32_t redirect;
        std::vector<std::string> edits;
    };
    // Kind 0 is the press, 1 the release and 2 the drag. A consumed press still yields a begin as
    // long as the drag gets through; with both consumed nothing is edited. In the last row the
    // press opens parameter 1, the redirected drag opens 2, and the release closes both.
    const std::vector<Case> cases = {
        {"nothing consumed", {}, -1, {"begin 1", "end 1"}},
        {"release consumed", {1}, -1, {"begin 1", "end 1"}},
        {"press consumed", {0}, -1, {"begin 1", "end 1"}},
        {"press and drag consumed", {0, 2}, -1, {}},
        {"drag moved to Mix", {}, kMix, {"begin 1", "begin 2", "end 1", "end 2"}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ISlider> slider = Create<ProbedSlider>(R"(<slider title="S" param="Depth" unbounded-drag="0">
            <multiple_params param="Mix" title="mix"/></slider>)");
        mTable.journal.clear();
        Probe<1>::sConsumed = c.consumed;
        Probe<1>::sRedirectTo = c.redirect;
        // Limits the redirect to drags, so that the press still begins on Depth. In the rows whose
        // redirect is -1 it has no effect.
        Probe<1>::sRedirectKind = 2;
        Gesture(*slider, {20, 150}, {{20, 150}, {20, 100}});
        EXPECT_EQ(Edits(), c.edits) << c.name;
        EXPECT_EQ(JournalFault(), "") << c.name;
        EXPECT_EQ(slider->GetOpenGestureCount(), 0u) << c.name;
    }
}

TEST_F(SliderComposerTest, CreatorFailingAfterAllocationLeavesNothingBehind)
{
    struct Case
    {
        Step step;
        const char* message;
    };
    const std::vector<Case> cases = {
        {Step::FeatureConstruction, "probe 2 cannot be built"},
        {Step::TooltipRegistration, "the tooltip manager refuses"},
        {Step::ViewAttributes, "view cannot read"},
        {Step::FeatureAttributes, "probe 2 cannot read"},
        {Step::FirstUpdate, "probe 2 cannot update"},
    };
    for (const Case& c : cases)
    {
        gFailAt = c.step;
        mTable.journal.clear();
        const Xml xml(R"(<slider title="S" param="Depth"><multiple_params param="Mix" title="mix"/></slider>)");
        // The delete runs if Create returns after all, so an unexpected success is reported as a
        // wrong message and does not leak a slider.
        EXPECT_EQ(ThrownMessage([&] { delete Probed::Create(xml.Root(), "S", nullptr, mBuilder->GetContext()); }),
                  c.message);
        // For a failure in the constructor of probe 2 this covers probe 1; for the later steps it
        // covers both probes.
        EXPECT_EQ(gLiveProbes, 0) << c.message;
        EXPECT_TRUE(mTooltips.registered.empty()) << c.message;
        EXPECT_EQ(JournalFault(), "") << c.message;
    }
    gFailAt = Step::None;

    // Errors before the slider exists pass through as they are.
    const Xml noParam(R"(<slider title="S" mapping="linear"/>)");
    // The element lacks "param" as well as "mapping-min", and the missing mapping bound is what
    // gets reported.
    EXPECT_EQ(ThrownMessage([&] { delete PlainSlider::Create(noParam.Root(), "S", nullptr, mBuilder->GetContext()); }),
              "Attribute (mapping-min) required not defined");
    EXPECT_TRUE(mTooltips.registered.empty());
}

TEST_F(SliderComposerTest, DestroyedMidDragEndsItsGestures)
{
    std::unique_ptr<ISlider> slider = Create<ProbedSlider>(R"(<slider title="S" param="Depth" unbounded-drag="0">
        <multiple_params param="Mix" title="mix"/></slider>)");
    mTable.journal.clear();
    // The press opens a gesture on Depth and the redirected drags open one on Mix. No release
    // follows, so both ends in the journal must come from destroying the slider, in the order in
    // which the gestures began.
    Probe<1>::sRedirectTo = kMix;
    Probe<1>::sRedirectKind = 2;
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    slider->mouseDrag(MouseEventAt(*slider, 20, 150));
    slider->mouseDrag(MouseEventAt(*slider, 20, 120));
    slider.reset();
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 2"}));
    EXPECT_EQ(JournalFault(), "");
    EXPECT_TRUE(mTooltips.registered.empty());
}

} // namespace
} // namespace Velquin::Testing
