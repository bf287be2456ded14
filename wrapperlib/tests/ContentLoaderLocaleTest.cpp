// Descriptions read where the host set a German locale (a GTK host on a German desktop): every number
// of the file reads, and every generated name is written, as in the "C" locale.
#include "DescriptionTestSupport.h"
#include "basictools/tests/GermanLocale.h"

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace Velquin::WrapperLib;
using Velquin::Testing::DescriptionTest;
using Velquin::Testing::GermanLocale;

namespace {

const std::string kShipped = std::string(VELQUIN_SOURCE_DIR) + "/resources/TESSARIN-Q.xml";

using Reading = std::tuple<std::string, float, float, float, float, float, float, std::vector<std::string>>;

class DescriptionInGermanLocale : public DescriptionTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mGerman.Enter());
        DescriptionTest::SetUp();
    }
    void TearDown() override
    {
        DescriptionTest::TearDown();
        mGerman.Leave();
    }

    // What the read gave of every parameter: name, default, reset value, range, two mapped values and
    // its items. The loader caches by path, so each read has a file of its own.
    std::vector<Reading> Read(const std::string& text, const std::string& name)
    {
        InstrumentParamDescArray::Destroy();
        ProcessorDescriptors::Destroy();
        if (LoadText(text, name) != ContentLoader::kRead)
            return {Reading{AllLog(), 0, 0, 0, 0, 0, 0, {}}};
        std::vector<Reading> read;
        for (const auto* list : {&Instrument().mVstParamDescriptors, &Instrument().mInternalParamDescriptors})
            for (const ParamDescriptor& d : *list)
                read.emplace_back(d.mName, d.mDefaultValue.IsFloat() ? d.mDefaultValue.GetFloat() : -1.0f,
                                  d.mResetValueNorm, d.mMapping.mMin, d.mMapping.mMax,
                                  d.mMapping.NormalizedToValue(0.5f), d.mMapping.NormalizedToValue(0.3f),
                                  d.mItemList ? d.mItemList->mItemNames : std::vector<std::string>());
        return read;
    }

    GermanLocale mGerman;
};

TEST_F(DescriptionInGermanLocale, ReadsTheCLocalesValues)
{
    std::ifstream file(kShipped, std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string written = Velquin::Testing::Description(
        R"xml(<param name="Blanks" defaultvalnorm=" 0.25" mapping-min="-12.5" mapping-max="+0.5e2" mapping="Exp(2.5)"/>
           <param name="Mapped" mapping-min="20" mapping-max="20000" defaultvalmapped="440.5" resetvalnorm="0.125"/>
           <param name="Steps"><item from="0.5" nb="3" step="0.25"/></param>
           <param name="Curve" mapping="BipolarX(1.5)" mapping-min="-1" mapping-max="1" defaultvalnorm="0.75x"/>)xml");
    struct Case
    {
        const char* what;
        const std::string& text;
    };
    const Case cases[] = {{"shipped", shipped}, {"written", written}};
    for (const Case& c : cases)
    {
        const std::vector<Reading> inC =
            GermanLocale::InCLocale([&] { return Read(c.text, std::string(c.what) + "-c.xml"); });
        const std::vector<Reading> german = Read(c.text, std::string(c.what) + "-de.xml");
        ASSERT_GT(german.size(), 3u) << std::get<0>(german.front());
        EXPECT_EQ(german, inC) << c.what;
    }

    // The German read left in the tables: what the host receives.
    EXPECT_EQ(Named("Steps").mItemList->mItemNames.at(1), "0.75");
    EXPECT_FLOAT_EQ(Named("Blanks").mDefaultValue.GetFloat(), 0.25f);
    EXPECT_FLOAT_EQ(Named("Curve").mDefaultValue.GetFloat(), 0.75f);

    Read(shipped, "shipped-again.xml");
    EXPECT_FLOAT_EQ(Named("Mix").mDefaultValue.GetFloat(), 0.5f);
    EXPECT_NEAR(Named("LFO_Rate").mMapping.NormalizedToValue(0.5f), 0.7071f, 1e-3f);
}

} // namespace
