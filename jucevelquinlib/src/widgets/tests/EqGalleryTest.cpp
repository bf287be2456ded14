// The EQ editors' galleries over parameters set here, compared with the approved PNGs:
// gallery/eq_gallery.xml (the parametric editor with boosted, cut and narrow bands and a selected band; the
// multiband editor with its grid lines) and gallery/eq_gallery_tavik.xml (the older parametric editor, built
// as a secondary view of "Tavik").
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/MultiBandEQ.h"
#include "jucevelquinlib/src/widgets/ParamEQEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedParamEQ.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::DeprecatedParamEQ;
using JuceVelquinLib::MultiBandEQ;
using JuceVelquinLib::ParamEQ;

// The tests add their parameters first, then build a gallery file through a WidgetBuilder made
// here, because slot and product differ between the two galleries. BuildGallery leaves the widgets
// under mRoot, FindIn reaches them by name, and the whole root is painted for the comparison.
class EqGallery : public WidgetFixture
{
protected:
    void TearDown() override
    {
        // The builder was handed mRoot's raw pointer, the table and the extras, so it goes before
        // the base fixture tears down.
        mSlotBuilder.reset();
        WidgetFixture::TearDown();
    }

    bool BuildGallery(const std::string& file, int width, int height, std::uint32_t slot, const std::string& product)
    {
        // A builder left from an earlier call goes first, since the next line destroys the root it
        // was given.
        mSlotBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(width, height);
        mSlotBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras, slot);
        mSlotBuilder->names = mNames;
        const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/" + file;
        return mSlotBuilder->BuildUI(gallery, product, false);
    }

    template <typename T>
    T* FindIn(const std::string& name) const
    {
        // Gives null for a component of another type too, so a test that asserts the result also
        // checks the class the XML produced.
        return dynamic_cast<T*>(mSlotBuilder->GetContext().FindComponent(name));
    }

    ShippedFontsFolder mFonts;
    std::unique_ptr<WidgetBuilder> mSlotBuilder;
};

TEST_F(EqGallery, BothEditors)
{
    // Low shelf cut, peak 1 boosted, peak 2 cut and narrow, peak 3 off, high shelf boosted; band 2 selected.
    const float eq[19] = {0.15f, 0.3f, 1, 0.3f, 0.8f, 0.5f, 1, 0.55f, 0.25f, 0.9f, 1, 0.75f, 0.5f, 0.5f, 0, 0.85f, 0.7f, 1, 0.5f};
    // Ids 100 to 118 hold three values for each shelf, four for each peak and the selected band
    // last. The 0 at index 14, id 114, switches peak 3 off and hides its point below.
    for (int k = 0; k < 19; ++k)
        AddParam(100 + k, "G" + std::to_string(k), eq[k]);
    // With five items the stored 0.5 stands for the middle one, 0.5 * 4 = 2, the band expected
    // below.
    mTable.Get(118).items = {"0", "1", "2", "3", "4"};
    const float mb[3][4] = {{0.005f, 0.6f, 0.07f, 1}, {0.05f, 0.7f, 0.2f, 1}, {0.4f, 0.3f, 0.07f, 1}};
    for (int b = 0; b < 3; ++b)
    {
        // Bands start ten ids apart, so band 1's second value is id 211, named M1G.
        const std::int32_t id = 200 + 10 * b;
        const std::string p = "M" + std::to_string(b);
        AddParam(id, p + "F", mb[b][0]);
        AddParam(id + 1, p + "G", mb[b][1]);
        AddParam(id + 2, p + "Q", mb[b][2]);
        AddParam(id + 3, p + "A", mb[b][3]);
        mExtras.mappings[id] = MappingTools::Mapping(20.0f, 20000.0f);
        mExtras.mappings[id + 1] = MappingTools::Mapping(-15.0f, 15.0f);
        mExtras.mappings[id + 2] = MappingTools::Mapping(0.1f, 10.0f);
    }
    AddParam(250, "MEdited", 0.0f).items = {"0", "1", "2"};

    ASSERT_TRUE(BuildGallery("eq_gallery.xml", 640, 520, 0, "")) << mSlotBuilder->GetLastError();
    auto* a = FindIn<ParamEQ>("EqA");
    auto* b = FindIn<MultiBandEQ>("MbB");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    a->UpdateViewFromModel(118);
    EXPECT_EQ(a->GetSelectedBand(), 2u);
    EXPECT_FALSE(a->GetPoint(3)->isVisible());

    const juce::Image image = PaintImage(640, 520, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "eq_gallery", 12, 200));
}

TEST_F(EqGallery, OlderEditorOnTaviksSecondaryView)
{
    const float old[14] = {0.2f, 0.65f, 1, 0.35f, 0.3f, 0.6f, 1, 0.6f, 0.8f, 0.2f, 1, 0.85f, 0.4f, 1};
    for (int k = 0; k < 14; ++k)
        AddParam(300 + k, "O" + std::to_string(k), old[k]);
    ASSERT_TRUE(BuildGallery("eq_gallery_tavik.xml", 640, 280, 1, "Tavik")) << mSlotBuilder->GetLastError();
    // Checked apart from the image, so that a build without this editor class fails here and not
    // as a picture difference.
    ASSERT_NE(FindIn<DeprecatedParamEQ>("EqC"), nullptr);
    const juce::Image image = PaintImage(640, 280, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "eq_gallery_tavik", 12, 200));
}

} // namespace
} // namespace Velquin::Testing
