// Drag steps of the point editors in a window on the display, against the same curve stroked in plain JUCE
// code. Each step is timed from the mouse event to the end of the repaint of the changed columns (between
// the dragged point's neighbours), painted in software as the window's repaint paints:
// - a point of a 32-point glowing multisegment editor of 800 x 300 (the point moved, the curve path rebuilt,
//   the changed area repainted; the editor also draws its fill and the glow's four strokes) against a
//   component of the same size that moves one of 32 points, rebuilds the polyline and strokes it with
//   PathStrokeType, repainting the same columns;
// - a point of a 32-point note curve editor of 800 x 300 (the same, plus its 384-byte block and its 512-byte
//   note table written at each step) against the plain stroke with a 128-entry table computed from it.
// Counters: mean and slowest step of each, their ratio, and the steps over 20 ms. Run in one process on one
// Xvfb display (scripts/xvfb-run.sh).
#include "bench/BenchDragSupport.h"
#include "bench/BenchEditorWindow.h"
#include "bench/BenchStepTimes.h"
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/NoteCurveEditor.h"
#include "platform/tests/MessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace LP = Velquin::JuceVelquinLib;

constexpr int kWidth = 800;
constexpr int kHeight = 300;
constexpr int kPoints = 32;
constexpr int kSteps = 200;
constexpr int kDragged = kPoints / 2;
constexpr int kNote0 = 1000;
constexpr int kCurve = 1200;
constexpr int kTable = 1201;

using Velquin::Bench::DragEvent;
using Velquin::Bench::NowMs;
using Velquin::Bench::Number;
using Velquin::Bench::ReportAgainstPlain;
using Velquin::Bench::Settle;
using Velquin::Bench::StepTimes;

// Up and down by up to 40 px around where the drag started, never twice the same offset in a row.
juce::Point<float> Offset(int step)
{
    return {static_cast<float>((step % 7) - 3), static_cast<float>(((step * 13) % 81) - 40)};
}

// What the window's repaint of the area does, into a software image as the window's own: the X server's
// asynchronous blits would make a flush of the window's pending repaints skip most steps.
void PaintArea(juce::Component& window, juce::Rectangle<int> area)
{
    static juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.reduceClipRegion(area);
    window.paintEntireComponent(g, false);
}

// The columns between the dragged point's neighbours, widened by a point's size (its ring and the glow).
juce::Rectangle<int> ChangedArea(LP::IMultiPointEnvelopeEditor& editor)
{
    const int left = editor.GetPointCentre(kDragged - 1).x - editor.PointSize();
    const int right = editor.GetPointCentre(kDragged + 1).x + editor.PointSize();
    return {left, 0, right - left, kHeight};
}

// Presses the editor's middle point, times each drag step with the repaint of the changed area, releases it.
StepTimes DragPoint(LP::IMultiPointEnvelopeEditor& editor, juce::Component& window)
{
    return Velquin::Bench::DragSteps(*editor.GetPoint(kDragged), kSteps, Offset,
                                     [&] { PaintArea(window, ChangedArea(editor)); });
}

// The floor: 32 points joined by a stroked polyline, one of them moved per step; with `table`, the 128
// notes' values are read off the polyline as the note curve's table is.
class PlainCurve : public juce::Component
{
public:
    explicit PlainCurve(bool table) : mTable(table)
    {
        for (int i = 0; i < kPoints; ++i)
            mPoints.push_back({kWidth * static_cast<float>(i) / (kPoints - 1), kHeight * (0.3f + 0.4f * static_cast<float>(i % 3) / 2.0f)});
        Rebuild();
        setSize(kWidth, kHeight);
        setOpaque(true);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
        // The window is mapped before the first timed step.
        Settle();
    }
    ~PlainCurve() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(juce::Colour(0xFF1F2129));
        g.setColour(juce::Colour(0xFF3ED1A0));
        g.strokePath(mPath, juce::PathStrokeType(2.0f));
    }

    void Move(int index, juce::Point<float> to)
    {
        const float left = mPoints[static_cast<std::size_t>(std::max(0, index - 1))].x;
        const float right = mPoints[static_cast<std::size_t>(std::min(kPoints - 1, index + 1))].x;
        mPoints[static_cast<std::size_t>(index)] = {juce::jlimit(left, right, to.x), juce::jlimit(0.0f, static_cast<float>(kHeight), to.y)};
        Rebuild();
        const auto widen = static_cast<float>(margin);
        mChanged = juce::Rectangle<float>(left - widen, 0.0f, right - left + 2.0f * widen, static_cast<float>(kHeight))
                       .getSmallestIntegerContainer();
    }

    juce::Rectangle<int> Changed() const { return mChanged; }

    int paints = 0;
    int margin = 8; // the editor's point size: the same columns are repainted

    juce::Point<float> PointAt(int index) const { return mPoints[static_cast<std::size_t>(index)]; }

private:
    void Rebuild()
    {
        mPath.clear();
        mPath.startNewSubPath(mPoints.front());
        for (std::size_t i = 1; i < mPoints.size(); ++i)
            mPath.lineTo(mPoints[i]);
        if (!mTable)
            return;
        std::size_t segment = 0;
        for (int note = 0; note < 128; ++note)
        {
            const float x = kWidth * static_cast<float>(note) / 127.0f;
            while (segment + 2 < mPoints.size() && mPoints[segment + 1].x < x)
                ++segment;
            const juce::Point<float> a = mPoints[segment];
            const juce::Point<float> b = mPoints[segment + 1];
            const float t = b.x > a.x ? juce::jlimit(0.0f, 1.0f, (x - a.x) / (b.x - a.x)) : 0.0f;
            mNotes[note] = 1.0f - (a.y + t * (b.y - a.y)) / kHeight;
        }
    }

    bool mTable;
    juce::Rectangle<int> mChanged;
    std::vector<juce::Point<float>> mPoints;
    juce::Path mPath;
    float mNotes[128] = {};
};

StepTimes DragPlain(PlainCurve& plain)
{
    StepTimes times;
    const juce::Point<float> start = plain.PointAt(kDragged);
    for (int step = 0; step < kSteps; ++step)
    {
        const double begin = NowMs();
        plain.Move(kDragged, start + Offset(step));
        PaintArea(plain, plain.Changed());
        times.ms.push_back(NowMs() - begin);
    }
    return times;
}

// Shows the GUI, finds the editor and times its drag against the plain curve's (with its table or not).
void DragAgainstPlain(benchmark::State& state, Velquin::Bench::BenchEditorWindow& window, const std::string& editorXml,
                      bool table)
{
    window.Show("<rootnode><components x=\"0\" y=\"0\" w=\"" + Number(kWidth) + "\" h=\"" + Number(kHeight) +
                    "\">" + editorXml + "</components></rootnode>",
                kWidth, kHeight);
    Settle();
    auto* editor = dynamic_cast<LP::IMultiPointEnvelopeEditor*>(window.builder->GetContext().FindComponent("E"));
    if (editor == nullptr || editor->GetN() != kPoints)
    {
        state.SkipWithError("the editor was not built with 32 points");
        return;
    }
    PlainCurve plain(table);
    plain.margin = editor->PointSize();
    StepTimes editorTimes;
    StepTimes plainTimes;
    for (auto _ : state)
    {
        editorTimes = DragPoint(*editor, *window.root);
        plainTimes = DragPlain(plain);
    }
    ReportAgainstPlain(state, editorTimes, plainTimes);
    state.counters["plain_paints"] = plain.paints;
}

void BM_MultisegmentDragAgainstPlainStroke(benchmark::State& state)
{
    Velquin::Bench::BenchEditorWindow window;
    std::string children;
    for (int i = 0; i < kPoints; ++i)
    {
        window.table.Add(100 + 2 * i, "P" + Number(100 + 2 * i), static_cast<float>(i) / (kPoints - 1));
        window.table.Add(101 + 2 * i, "P" + Number(101 + 2 * i), 0.3f + 0.2f * static_cast<float>(i % 3));
        children += "<multiple_params param=\"P" + Number(100 + 2 * i) + "\"/><multiple_params param=\"P" +
                    Number(101 + 2 * i) + "\"/>";
    }
    for (int j = 0; j + 1 < kPoints; ++j)
    {
        window.table.Add(200 + j, "P" + Number(200 + j), 0.5f + 0.1f * static_cast<float>(j % 3 - 1));
        children += "<multiple_params param=\"P" + Number(200 + j) + "\"/>";
    }
    // The editor finds its count by the parameter's name.
    auto& count = window.table.Add(300, "EnvelopLastActivePointIndex", 1.0f);
    for (int i = 0; i < kPoints; ++i)
        count.items.push_back(Number(i));
    children += "<multiple_params param=\"P300\" title=\"EnvelopLastActivePointIndex\"/>";
    DragAgainstPlain(state, window,
                     "<multisegment title=\"E\" x=\"0\" y=\"0\" w=\"" + Number(kWidth) + "\" h=\"" + Number(kHeight) +
                         "\" segment-color=\"FF3ED1A0\" max-points=\"" + Number(kPoints) +
                         "\" draw-glow=\"1\" bg-color=\"FF1F2129\">" + children + "</multisegment>",
                     false);
}

void BM_NoteCurveDragAgainstPlainStroke(benchmark::State& state)
{
    Velquin::Bench::BenchEditorWindow window;
    std::string children;
    for (int k = 0; k < 128; ++k)
    {
        window.table.Add(kNote0 + k, "P" + Number(kNote0 + k), 0.0f);
        children += "<multiple_params param=\"P" + Number(kNote0 + k) + "\"/>";
    }
    LP::NoteCurveEditor::Block block;
    block.count = kPoints;
    for (int i = 0; i < kPoints; ++i)
    {
        block.x[i] = static_cast<float>(i) / (kPoints - 1);
        block.y[i] = 0.3f + 0.2f * static_cast<float>(i % 3);
    }
    auto& curve = window.table.Add(kCurve, "P" + Number(kCurve), 0.0f);
    curve.data = true;
    curve.bytes.resize(sizeof(block));
    std::memcpy(curve.bytes.data(), &block, sizeof(block));
    window.table.Add(kTable, "P" + Number(kTable), 0.0f).data = true;
    children += "<multiple_params param=\"P" + Number(kCurve) + "\"/><multiple_params param=\"P" + Number(kTable) + "\"/>";
    DragAgainstPlain(state, window,
                     "<notecurveeditor title=\"E\" x=\"0\" y=\"0\" w=\"" + Number(kWidth) + "\" h=\"" +
                         Number(kHeight) + "\" segment-color=\"FF4BB8F2\" max-points=\"" + Number(kPoints) +
                         "\" bg-color=\"FF1F2129\">" + children + "</notecurveeditor>",
                     true);
    state.counters["table_bytes"] = static_cast<double>(window.table.Get(kTable).bytes.size());
}

BENCHMARK(BM_MultisegmentDragAgainstPlainStroke)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteCurveDragAgainstPlainStroke)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
