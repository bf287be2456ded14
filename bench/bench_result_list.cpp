// Frames of a list of 10,000 rows of two columns scrolled three rows at a time, the pointer resting over
// the view (so the row under it changes every frame): the result list with its marquee on, inside its
// zoomable view, against a juce::ListBox of the same rows and size drawing the same two texts. Each frame
// moves the view and paints the whole view into an image. Run both in one process, on an X display
// (scripts/xvfb-run.sh); the ratio of their times per frame is the figure.
#include "jucevelquinlib/src/widgets/ResultList.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace LP = Velquin::JuceVelquinLib;

constexpr int kRows = 10'000;
constexpr int kWidth = 300;
constexpr int kHeight = 400;
constexpr int kRowHeight = 22;
// 66 pixels, a whole number of rows, so every frame starts on a row boundary.
constexpr int kStep = 3 * kRowHeight;
constexpr float kFontHeight = 13.0f;

struct Row
{
    std::string name;
    std::string bank;
    // A column other than 0 or 1 gives an empty text.
    std::string GetCell(int column) const { return column == 0 ? name : column == 1 ? bank : std::string(); }
};

// Every eleventh name is too long for its column, so the marquee has work on some rows.
std::vector<Row> MakeRows()
{
    std::vector<Row> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        const juce::String number(i);
        std::string name = "Preset " + number.toStdString();
        // Rows 0, 11, 22 and so on. A view of 400 / 22, about 18 rows, therefore has at least one
        // long name in every frame.
        if (i % 11 == 0)
            name += " with a description far too long for its column";
        rows.push_back({name, i % 3 == 0 ? "Factory" : "User"});
    }
    return rows;
}

class BenchList : public LP::ResultList
{
public:
    BenchList(const LP::ResultListAttributes& attributes, LP::ISRows* rows) : ResultList("List", attributes, rows)
    {
        Columns().resize(2);
        // The 0.65 split and 0.02 padding are repeated in PlainModel::paintListBoxItem; change
        // both together, or the two lists no longer lay out the same texts alike.
        Columns()[0].widthRatio = 0.65f;
        Columns()[0].paddingRatio = 0.02f;
        Columns()[1].widthRatio = 0.35f;
        Columns()[1].justification = juce::Justification::centredRight;
        SetTextScrolling(true);
        SetForegroundColour(juce::Colour(0xFFE8E4F0u));
    }
};

void BM_ResultListScroll(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after every component and image that needs JUCE
    // running.
    juce::ScopedJuceInitialiser_GUI juce;
    LP::SRows<Row> rows;
    rows.Rows() = MakeRows();
    LP::ResultListAttributes attributes;
    attributes.fontSize = kFontHeight;
    attributes.rowHeight = static_cast<float>(kRowHeight);
    attributes.paddingX = 0.02f;
    attributes.hoverBackgroundColour = juce::Colour(0xFF33304Au);
    attributes.activeBackgroundColour = juce::Colour(0xFF6A3CA8u);
    attributes.hoverTextColour = juce::Colours::white;
    attributes.activeTextColour = juce::Colour(0xFFFFF4D0u);
    attributes.greyTextColour = juce::Colour(0xFF9890A8u);
    LP::ZoomableComponent view("View", LP::ZoomableComponent::Settings{"List", "", false});
    view.setBounds(0, 0, kWidth, kHeight);
    auto* list = new BenchList(attributes, &rows);
    list->setBounds(0, 0, kWidth - 8, kHeight);
    view.addAndMakeVisible(list);
    view.AddOwnedChild(list);
    // The rows were filled before this callback existed, so the list hears of them through the
    // explicit NotifyRowsChanged below.
    rows.SetOnChanged([list] { list->UpdateRows(); });
    list->UpdateAfterChildrenLoading();
    view.UpdateAfterChildrenLoading();
    view.GetViewport().setScrollBarsShown(true, false);
    view.UpdateChildrenBounds();
    rows.NotifyRowsChanged();
    list->SetSelection({2, 3}, false);
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    // Read only after the rows have been announced, as the scroll range depends on the list's
    // final height.
    const int end = list->getHeight() - kHeight;
    int y = 0;
    for (auto _ : state)
    {
        // The first frame is already scrolled by one step; a step that would pass the end goes
        // back to the top instead.
        y = y + kStep > end ? 0 : y + kStep;
        view.GetViewport().setViewPosition(0, y);
        // The position is in the list's coordinates, so adding y keeps the pointer 150 pixels
        // below the top of the view. At y = 66 it is at 216, in row 9; a frame later it is at 282,
        // in row 12.
        const juce::Point<float> over(40.0f, static_cast<float>(y + 150));
        list->mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), over, {}, 0.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, list, list, juce::Time(), over, juce::Time(), 0, false));
        juce::Graphics g(frame);
        // Paints the view and its children at once, without waiting for the message loop to
        // deliver a repaint.
        view.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(1, 1));
    }
    // One item is one frame, so the reported items per second are frames per second.
    state.SetItemsProcessed(state.iterations());
}

// Keeps a reference to the rows, so they must outlive the model; BM_ListBoxScroll declares rows,
// model and box in that order.
class PlainModel : public juce::ListBoxModel
{
public:
    explicit PlainModel(const std::vector<Row>& rows) : mRows(rows) {}
    int getNumRows() override { return static_cast<int>(mRows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // JUCE may ask for rows past the end of the list to fill the space below the last one.
        if (row < 0 || row >= getNumRows())
            return;
        if (selected)
            g.fillAll(juce::Colour(0xFF6A3CA8u));
        const Row& r = mRows[static_cast<std::size_t>(row)];
        // At a width of 300 the padding is 6 and the split 195, which leaves 189 pixels for the
        // name and 99 for the bank.
        const int pad = width / 50;
        const int split = static_cast<int>(width * 0.65f);
        g.setFont(kFontHeight);
        g.setColour(juce::Colour(0xFFE8E4F0u));
        // The final true shortens a text that does not fit with an ellipsis, so long names stand
        // still here, unlike in the marquee list.
        g.drawText(juce::String::fromUTF8(r.name.c_str()), pad, 0, split - pad, height,
                   juce::Justification::centredLeft, true);
        g.setColour(juce::Colour(0xFF9890A8u));
        g.drawText(juce::String::fromUTF8(r.bank.c_str()), split, 0, width - split - pad, height,
                   juce::Justification::centredRight, true);
        g.setColour(juce::Colour(0x1AE8E4F0u));
        g.fillRect(pad, height - 1, width - 2 * pad, 1);
    }

private:
    const std::vector<Row>& mRows;
};

void BM_ListBoxScroll(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::vector<Row> rows = MakeRows();
    PlainModel model(rows);
    juce::ListBox box("Plain", &model);
    box.setRowHeight(kRowHeight);
    box.setMultipleSelectionEnabled(true);
    box.setBounds(0, 0, kWidth, kHeight);
    box.selectRow(2);
    // The last false keeps row 2 selected, which works only with multiple selection enabled. This
    // matches the result list's selection of rows 2 and 3.
    box.selectRow(3, false, false);
    // A software image keeps the pixels in ordinary memory, as in the other benchmark, so both are
    // timed drawing to the same kind of target.
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    // 220,000 - 400 = 219,600. The last position reached is 3,327 × 66 = 219,582; the next step
    // would pass the end, so y returns to 0.
    const int end = kRows * kRowHeight - kHeight;
    int y = 0;
    for (auto _ : state)
    {
        y = y + kStep > end ? 0 : y + kStep;
        box.getViewport()->setViewPosition(0, y);
        juce::Graphics g(frame);
        box.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(1, 1));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// No fixed iteration count: the library repeats frames until the timing is steady, and the time
// per iteration is the time per frame to compare.
BENCHMARK(BM_ResultListScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListBoxScroll)->Unit(benchmark::kMicrosecond);
