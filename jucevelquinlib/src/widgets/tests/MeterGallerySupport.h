#pragma once
// The meters' galleries: a 420 x 240 root over four level parameters named as the product's, built from a
// gallery file, each meter then driven to a maximum and down again.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::Testing {

class MeterGalleryFixture : public WidgetFixture
{
protected:
    struct Drive
    {
        std::int32_t id;
        float maximum;
        float after;
    };

    void BuildGallery(const std::string& file)
    {
        AddParam(1, "Depth");
        AddParam(2, "Mix");
        AddParam(3, "LFO_Rate");
        AddParam(4, "Feedback");
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(420, 240);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        const std::string folder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
        Resources::Instance().AddNewResourcesPath(folder + "/");
        ASSERT_TRUE(mBuilder->BuildUI(folder + "/" + file, "", false)) << mBuilder->GetLastError();
    }

    ShippedFontsFolder mFonts;
};

} // namespace Velquin::Testing
