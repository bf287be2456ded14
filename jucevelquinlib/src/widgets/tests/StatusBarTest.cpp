// The status bars built from GUI XML: the bound forms' type checks, their texts and when they show and
// hide (the hide delay and the polling run by calling the timer callbacks), the indeterminate span at an
// injected clock, and the unbound bars driven through SetProgress.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/StatusBar.h"

#include <cstdint>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CircularStatusBar;
using JuceVelquinLib::IStatusBar;
using JuceVelquinLib::ProgressBar;
using JuceVelquinLib::StatusBar;
using JuceVelquinLib::StatusBarControlled;

// Builds one status bar at a time from XML and checks its binding, text, visibility, timers and
// pixels. Both parameters are registered before the build, because the factory checks their kinds.
// A bound bar then takes its values from the table, while an unbound one is driven through
// SetProgress, ShowStatus and Hide. Hiding and polling have a timer each; the tests ask whether it
// runs and call timerCallback by hand, so they wait for nothing. Progress from 0 to 1 is a
// fraction, and a value outside, such as -1 or 1.5, is indeterminate.
constexpr std::int32_t kProgress = 1;
constexpr std::int32_t kStatus = 2;
// The order of the children decides the roles: the first is the progress, the second the status.
constexpr char kBothParams[] =
    R"(<multiple_params param="Progress"/><multiple_params param="Status"/>)";

class StatusBarTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kProgress, "Progress");
        // Has to be marked as data before a bar is built, since the factory refuses any other kind
        // as status.
        AddParam(kStatus, "Status").data = true;
    }

    // One bar of that tag titled "B", 200 x 20.
    template <typename T>
    T* One(const std::string& tag, const std::string& attributes, const std::string& children = std::string())
    {
        // T also serves as a check: a bar titled B of another class is not found, so null means
        // either a refused build or the wrong class.
        if (!Build("<" + tag + " title=\"B\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" " + attributes + ">" + children +
                   "</" + tag + ">"))
            return nullptr;
        return Find<T>("B");
    }

    // An empty text is stored as zero bytes, which the bars take as no status.
    void SetStatus(const std::string& text) { mTable.SetData(0, kStatus, text.data(), text.size()); }
};

TEST_F(StatusBarTest, EachTagBuildsItsBoundFormOnlyWithAParameter)
{
    EXPECT_NE(One<StatusBar>("statusbar", ""), nullptr) << Error();
    // The plain bar must not be found under the bound class; this is how the test tells the two
    // forms apart.
    EXPECT_EQ(Find<StatusBarControlled<StatusBar>>("B"), nullptr);
    auto* bound = One<StatusBarControlled<StatusBar>>("statusbar", R"(param="Progress")");
    ASSERT_NE(bound, nullptr) << Error();
    // These are the values without attributes and with a single parameter: hiding after 1000 ms,
    // and -1 for no status parameter.
    EXPECT_EQ(bound->GetTimeToHide(), 1000);
    EXPECT_EQ(bound->GetStatusParamId(), -1);

    auto* progress =
        One<StatusBarControlled<ProgressBar>>("progressbar", R"(time-to-hide="250" full-hide="1")", kBothParams);
    ASSERT_NE(progress, nullptr) << Error();
    EXPECT_EQ(progress->GetProgressParamId(), kProgress);
    EXPECT_EQ(progress->GetStatusParamId(), kStatus);
    EXPECT_EQ(progress->GetTimeToHide(), 250);
    EXPECT_TRUE(progress->GetFullHide());

    auto* circle = One<CircularStatusBar>("circularstatusbar", R"(radius="8" thickness="2.5")");
    ASSERT_NE(circle, nullptr) << Error();
    EXPECT_FLOAT_EQ(circle->GetRadius(), 8.0f);
    EXPECT_FLOAT_EQ(circle->GetThickness(), 2.5f);
}

// The name in parentheses is the role to be filled, not the parameter that was given: Status in
// first place is reported with (Progress), and Other in second place with (Status).
TEST_F(StatusBarTest, BuildErrorsNameTheirCause)
{
    AddParam(3, "Other");
    const struct
    {
        std::string tag;
        std::string attributes;
        std::string children;
        std::string error;
    } cases[] = {
        {"statusbar", R"(param="Status")", "", "StatusBar first param should be a float (Progress)"},
        {"progressbar", "", R"(<multiple_params param="Progress"/><multiple_params param="Other"/>)",
         "StatusBar second param should be a data parameter (Status)"},
        {"circularstatusbar", R"(thickness="2")", "", "B: Attribute (radius) required not defined"},
        {"circularstatusbar", R"(radius="2")", "", "B: Attribute (thickness) required not defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build("<" + c.tag + " title=\"B\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" " + c.attributes + ">" +
                           c.children + "</" + c.tag + ">"))
            << c.error;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
    // Three ids: no status parameter, whatever the others are.
    auto* bar = One<StatusBarControlled<ProgressBar>>(
        "progressbar", "", std::string(kBothParams) + R"(<multiple_params param="Other"/>)");
    ASSERT_NE(bar, nullptr) << Error();
    // A status is taken from exactly two ids. With three, the result is -1 although Status still
    // stands in second place, just as with one.
    EXPECT_EQ(bar->GetStatusParamId(), -1);
}

// Between 0 and 1 the percentage is the text, with the status before it if asked for, and halves
// round up: 0.125 is 12.5, so 13%. At 0, 1 or -1 a status text stands alone, even when
// concatenation is on. With 0 or 1 and no status there is nothing to show, and the bar is not
// shown although its hide timer runs.
TEST_F(StatusBarTest, BoundProgressBarTextsAndHiding)
{
    const struct
    {
        float progress;
        std::string status;
        bool concatenate;
        std::string text;
        bool shown;
        bool hiding;
    } cases[] = {
        {0.5f, "", false, "50%", true, false},
        {0.5f, "Scanning", true, "Scanning: 50%", true, false},
        {0.5f, "Scanning", false, "50%", true, false},
        {0.125f, "", false, "13%", true, false},
        {1.0f, "Done", false, "Done", true, true},
        {1.0f, "Done", true, "Done", true, true},
        {0.0f, "Waiting", false, "Waiting", true, false},
        {-1.0f, "Waiting", false, "Waiting", true, false},
        {1.0f, "", false, "", false, true},
        {0.0f, "", false, "", false, true},
    };
    for (const auto& c : cases)
    {
        // The table outlives the bar of each case, so both values are reset before the next one is
        // built; otherwise it would start from the last case's progress and status.
        mTable.Get(kProgress).value = 0.0f;
        mTable.Get(kStatus).bytes.clear();
        auto* bar = One<StatusBarControlled<ProgressBar>>(
            "progressbar", c.concatenate ? R"(concatenate-percent-and-status="1" time-to-hide="300")"
                                         : R"(time-to-hide="300")",
            kBothParams);
        ASSERT_NE(bar, nullptr) << Error();
        // The status goes first, so the update that the checks look at is the progress arriving
        // with its text already in place.
        SetStatus(c.status);
        mTable.SetValue(0, kProgress, c.progress);
        const std::string label = std::to_string(c.progress) + " '" + c.status + "'";
        EXPECT_EQ(bar->GetText(), c.text) << label;
        EXPECT_EQ(bar->IsShown(), c.shown) << label;
        EXPECT_EQ(bar->isTimerRunning(IStatusBar::kHideTimer), c.hiding) << label;
        if (c.hiding)
        {
            EXPECT_EQ(bar->getTimerInterval(IStatusBar::kHideTimer), 300) << label;
            // Stands in for the 300 ms passing. Afterwards the bar must be hidden, with no polling
            // left running behind it.
            bar->timerCallback(IStatusBar::kHideTimer);
            EXPECT_FALSE(bar->IsShown()) << label;
            EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollTimer)) << label;
        }
    }
}

TEST_F(StatusBarTest, AShownBarFollowsItsValueAndANewRunCancelsThePendingHide)
{
    auto* bar = One<StatusBarControlled<ProgressBar>>("progressbar", "", kBothParams);
    ASSERT_NE(bar, nullptr) << Error();
    mTable.SetValue(0, kProgress, 0.2f);
    // Its own value comes with every update: nothing to poll.
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollTimer));
    EXPECT_EQ(bar->GetText(), "20%");
    mTable.SetValue(0, kProgress, 1.0f);
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kHideTimer));
    // A new run before the delay is over must stop the timer, or the bar would vanish in the
    // middle of the run.
    mTable.SetValue(0, kProgress, 0.4f);
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kHideTimer));
    EXPECT_EQ(bar->GetText(), "40%");

    // Hidden bars keep the value for later, and show nothing.
    bar->setVisible(false);
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollTimer));
    mTable.SetValue(0, kProgress, 0.7f);
    // The parameter is a float, so the expected value is 0.7f widened to double; a plain 0.7
    // differs from it by about 1e-8 and would fail.
    EXPECT_DOUBLE_EQ(bar->GetValue(), 0.7f);
    EXPECT_EQ(bar->GetText(), "40%");
    bar->setVisible(true);
    // The text was left at 40% while the value went on to 0.7, and coming back into view starts
    // the polling, even for a bound bar.
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kPollTimer));
}

// A number handed over through SetProgress changes just when it is called again, so it needs no
// polling. Two things do: an indeterminate span, which moves with the clock, and a value that its
// owner changes without telling the bar.
TEST_F(StatusBarTest, UnboundBarsPollOnlyWhatTheyCannotKnow)
{
    auto* bar = One<ProgressBar>("progressbar", "");
    ASSERT_NE(bar, nullptr) << Error();
    EXPECT_FALSE(bar->IsShown());
    bar->SetProgress(0.3);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(bar->GetText(), "");
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollTimer));
    bar->SetProgress(-1.0);
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kPollTimer));
    bar->Hide();
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollTimer));

    // A value of someone else's is polled and its percentage follows it.
    double external = 0.1;
    // The bar keeps the address and not a copy, which is why the plain assignment below reaches it
    // at the next poll: 0.1 shows as 10%, then 0.55 as 55%. The flag asks for the percentage,
    // which SetProgress alone left empty.
    bar->ShowStatus(&external, true, "");
    EXPECT_EQ(bar->GetText(), "10%");
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kPollTimer));
    external = 0.55;
    bar->timerCallback(IStatusBar::kPollTimer);
    EXPECT_EQ(bar->GetText(), "55%");
}

TEST_F(StatusBarTest, TheStatusBarRebuildsItsChildAtEveryShow)
{
    auto* bar = One<StatusBar>("statusbar", R"(fg-color="FF00FF00")");
    ASSERT_NE(bar, nullptr) << Error();
    EXPECT_EQ(bar->getNumChildComponents(), 0);
    bar->SetProgress(0.3);
    ASSERT_NE(bar->GetBar(), nullptr);
    // In the 200 x 20 bar the child leaves one pixel free at the top, the bottom and the right.
    EXPECT_EQ(bar->GetBar()->getBounds(), juce::Rectangle<int>(0, 1, 199, 18));
    EXPECT_EQ(bar->GetBar()->findColour(juce::ProgressBar::foregroundColourId), juce::Colour(0xFF00FF00));
    bar->SetProgress(0.6);
    // A second value must not pile up a second child. A pointer from GetBar should not be kept
    // across shows or a Hide, after which it is null.
    EXPECT_EQ(bar->getNumChildComponents(), 1);
    bar->Hide();
    EXPECT_EQ(bar->GetBar(), nullptr);
    EXPECT_EQ(bar->getNumChildComponents(), 0);
}

// The moving span is 40% of the width, and in 2000 ms its right end travels 140% of it, from just
// outside the left edge until its left end reaches the right one. At 200 wide and 1000 ms the
// right end is at 140 and the left at 60. Both ends are clamped to the bar: at 500 ms the left end
// would be -10 and becomes 0. 2500 ms equals 500 ms of the next cycle.
TEST_F(StatusBarTest, TheIndeterminateSpanSlidesEveryTwoSeconds)
{
    // Ticks of 100 ns: 10 000 per millisecond.
    const struct
    {
        double value;
        std::int64_t ms;
        float x0;
        float x1;
    } cases[] = {
        {0.3, 0, 0.0f, 60.0f},        {1.5, 0, 0.0f, 0.0f},        {1.5, 500, 0.0f, 70.0f},
        {-1.0, 1000, 60.0f, 140.0f},  {-1.0, 1900, 186.0f, 200.0f}, {-1.0, 2500, 0.0f, 70.0f},
    };
    for (const auto& c : cases)
    {
        const auto [x0, x1] = ProgressBar::FilledSpan(c.value, 200.0f, c.ms * 10'000);
        EXPECT_NEAR(x0, c.x0, 0.01f) << c.value << " at " << c.ms;
        EXPECT_NEAR(x1, c.x1, 0.01f) << c.value << " at " << c.ms;
    }

    auto* bar = One<ProgressBar>("progressbar", R"(bg-color="FF000000" fg-color="FFFFFFFF")");
    ASSERT_NE(bar, nullptr) << Error();
    // Fixes the clock at 1000 ms, so the span is 60 to 140: x = 100 is inside it, while 50 and 150
    // show the background.
    bar->SetClock([] { return std::int64_t{1000} * 10'000; });
    bar->SetProgress(-1.0);
    const juce::Image image = PaintImage(200, 20, [&](juce::Graphics& g) { bar->Draw(g); });
    EXPECT_EQ(image.getPixelAt(50, 10).getRed(), 0);
    EXPECT_EQ(image.getPixelAt(100, 10).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(150, 10).getRed(), 0);
}

TEST_F(StatusBarTest, AFullyHiddenBarDrawsNothingAndACircleOnlyItsTextWhileIndeterminate)
{
    auto* bar = One<ProgressBar>("progressbar", R"(full-hide="1" bg-color="FF000000")");
    ASSERT_NE(bar, nullptr) << Error();
    // An untouched canvas from the same helper, so the comparisons do not depend on what
    // background PaintImage starts with. It serves the circle too, which has the same size.
    const juce::Image blank = PaintImage(200, 20, [](juce::Graphics&) {});
    EXPECT_TRUE(SameImage(PaintImage(200, 20, [&](juce::Graphics& g) { bar->Draw(g); }), blank));
    bar->SetProgress(0.5);
    EXPECT_FALSE(SameImage(PaintImage(200, 20, [&](juce::Graphics& g) { bar->Draw(g); }), blank));

    auto* circle = One<CircularStatusBar>("circularstatusbar", R"(radius="6" thickness="3" fg-color="FFFFFFFF")");
    ASSERT_NE(circle, nullptr) << Error();
    circle->SetProgress(-1.0);
    // An unbound bar has no text after SetProgress, so while indeterminate the circle leaves the
    // canvas as it was.
    EXPECT_TRUE(SameImage(PaintImage(200, 20, [&](juce::Graphics& g) { circle->Draw(g); }), blank));
    circle->SetProgress(0.5);
    const juce::Image half = PaintImage(200, 20, [&](juce::Graphics& g) { circle->Draw(g); });
    // The right half of the ring, from twelve o'clock to six.
    EXPECT_EQ(half.getPixelAt(106, 10), juce::Colours::white);
    EXPECT_EQ(half.getPixelAt(94, 10), blank.getPixelAt(94, 10));
}

} // namespace
} // namespace Velquin::Testing
