// The curve views' gallery (gallery/curve_view_gallery.xml) over parameters set here: trails and the
// tracking gradient of the small view, its quantised curve, the editor's trails, dots and area, and a
// quantised editor previewing a sine stroke; compared with the approved PNG.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/CurveEditor.h"

#include <boost/any.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CurveEditor;
using JuceVelquinLib::CurveSmallView;

class CurveViewGallery : public WidgetFixture
{
protected:
    void Data(std::int32_t id, const std::string& name, const std::vector<float>& values)
    {
        TestParam& param = AddParam(id, name);
        param.data = true;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
        param.bytes.assign(bytes, bytes + values.size() * sizeof(float));
    }
    void Steps(std::int32_t id, const std::string& name, int index)
    {
        TestParam& param = AddParam(id, name, static_cast<float>(index) / 8.0f + 0.001f);
        for (int i = 0; i < 8; ++i)
            param.items.push_back(std::to_string(i));
    }

    ShippedFontsFolder mFonts;
};

TEST_F(CurveViewGallery, LooksOfTheViewAndTheEditor)
{
    std::vector<float> curve(48);
    for (int i = 0; i < 48; ++i)
        curve[static_cast<std::size_t>(i)] =
            0.75f * std::sin(static_cast<float>(i) * 0.2f) * (1.0f - static_cast<float>(i) / 96.0f);
    Data(1, "Shape", curve);
    // Two play positions moving forwards over their last 4 steps (newest first), and one that turned back.
    std::vector<float> trails(32 * 4, 0.0f);
    const float histories[][4] = {{38, 35, 32, 29}, {19, 17, 14, 12}, {44, 43, 45, 46}};
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 4; ++l)
            trails[static_cast<std::size_t>(j * 4 + l)] = histories[j][l];
    Data(2, "Trails", trails);
    AddParam(3, "Track", 0.0f);
    AddParam(4, "On", 1.0f);
    Steps(5, "Steps8", 3);
    Steps(6, "Steps16", 1);

    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(820, 440);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/curve_view_gallery.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    // The tracking position runs forward from index 25 round to index 34, three updates at each index: the
    // ages fade behind it (one more per update) until the curve is gone far behind.
    for (int k = 1; k <= 58; ++k)
        for (int hold = 0; hold < 3; ++hold)
            mTable.SetValue(0, 3, 100.0f + static_cast<float>((24 + k) % 48) / 23.5f - 1.0f + 0.0001f * static_cast<float>(hold));
    auto* view = Find<CurveSmallView>("ViewA");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTrackingPosition(), 34);
    EXPECT_EQ(Find<CurveSmallView>("ViewB")->GetQuantizationSteps(), 8);

    auto* editor = Find<CurveEditor>("EditorD");
    ASSERT_NE(editor, nullptr);
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(editor->GetSlot("SetActive", entry));
    boost::any_cast<std::function<void(int)>>(entry.value)(3);
    editor->mouseDown(MouseEventAt(*editor, 80.0f, 90.0f));
    editor->mouseDrag(MouseEventAt(*editor, 320.0f, 30.0f));
    EXPECT_TRUE(editor->IsPreviewActive());

    const juce::Image image = PaintImage(820, 440, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "curve_view_gallery", 12, 200));
    editor->mouseUp(MouseEventAt(*editor, 320.0f, 30.0f));
}

} // namespace
} // namespace Velquin::Testing
