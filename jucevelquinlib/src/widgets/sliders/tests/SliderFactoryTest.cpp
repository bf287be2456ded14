// The slider factory through the builder: which composition an element's tag, "view" and "type" give, the
// kind it records among the used names, and the exact error of a pair that names no composition.
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::NoFeature;
using JuceVelquinLib::SliderComposer;
using JuceVelquinLib::WithNoFeature;

// The elements in these tests all bind to the one parameter "Depth", so a row expected to fail
// does so over its view or type and not over a missing parameter.
class SliderFactoryTest : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        AddParam(1, "Depth", 0.5f);
    }
};

// Views add their rows as they join the factory.
TEST_F(SliderFactoryTest, TagViewAndTypeGiveTheCompositionOrTheError)
{
    struct Row
    {
        const char* element;
        const std::type_info* composition; // null: the build fails with `outcome`
        const char* outcome;               // the kind recorded, or the error
    };
    // These styles give a row its view or type indirectly: "typed" supplies type="slider",
    // "knobview" supplies view="knob" and $PLAIN stands for "slider". Such rows expect the same
    // results as rows that write the attribute out, so both must be resolved before the factory
    // compares names.
    const std::string styles = R"(<predefined-styles><predefined-style title="typed" type="slider"/>
        <predefined-style title="knobview" view="knob"/></predefined-styles>
        <constants><string name="$PLAIN" value="slider"/></constants>)";
    // The recorded kind is the view's name, preceded by the type and an underscore when a type is
    // given: type "slider" on a softbar gives "slider_softbar". An empty type counts as none. The
    // softknob tag settles the view, so view="textslider" on it changes nothing. An unknown view
    // without a type gets the short message; with a type, the message names the pair.
    const std::vector<Row> rows = {
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200"/>)", &typeid(SliderComposer<ISlider, NoFeature, WithNoFeature>), "slider"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" type="slider"/>)",
         &typeid(SliderComposer<ISlider, NoFeature, WithNoFeature>), "slider_slider"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" view="slider" type=""/>)",
         &typeid(SliderComposer<ISlider, NoFeature, WithNoFeature>), "slider"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" predefined-style="typed"/>)",
         &typeid(SliderComposer<ISlider, NoFeature, WithNoFeature>), "slider_slider"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" type="$PLAIN" view="$PLAIN"/>)",
         &typeid(SliderComposer<ISlider, NoFeature, WithNoFeature>), "slider_slider"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" view="knob"/>)", nullptr, "ISlider: view unknown:'knob'"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" predefined-style="knobview"/>)", nullptr, "ISlider: view unknown:'knob'"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" view="knob" type="fader"/>)", nullptr,
         "ISlider: slider unknown. view:'knob', type='fader'"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" type="Fader"/>)", nullptr,
         "ISlider: slider unknown. view:'slider', type='Fader'"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" type="mapped-sensitivity"/>)", nullptr,
         "ISlider: slider unknown. view:'slider', type='mapped-sensitivity'"},
        // softknob and softbar
        {R"(<softknob title="S" param="Depth" x="0" y="0" w="40" h="40"/>)",
         &typeid(SliderComposer<JuceVelquinLib::SoftKnob, NoFeature, WithNoFeature>), "softknob"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="40" view="softknob"/>)",
         &typeid(SliderComposer<JuceVelquinLib::SoftKnob, NoFeature, WithNoFeature>), "softknob"},
        {R"(<softknob title="S" param="Depth" x="0" y="0" w="40" h="40" view="textslider"/>)",
         &typeid(SliderComposer<JuceVelquinLib::SoftKnob, NoFeature, WithNoFeature>), "softknob"},
        {R"(<softbar title="S" param="Depth" x="0" y="0" w="20" h="100" type="slider"/>)",
         &typeid(SliderComposer<JuceVelquinLib::SoftBar, NoFeature, WithNoFeature>), "slider_softbar"},
        {R"(<slider title="S" param="Depth" x="0" y="0" w="20" h="100" view="softbar"/>)",
         &typeid(SliderComposer<JuceVelquinLib::SoftBar, NoFeature, WithNoFeature>), "softbar"},
        {R"(<softknob title="S" param="Depth" x="0" y="0" w="40" h="40" type="Fader"/>)", nullptr,
         "ISlider: slider unknown. view:'softknob', type='Fader'"},
    };
    for (const Row& row : rows)
    {
        const bool built = BuildRecording(row.element, styles);
        if (row.composition == nullptr)
        {
            EXPECT_FALSE(built) << row.element;
            EXPECT_EQ(Error(), row.outcome) << row.element;
            // The names are a set, so a count is 0 or 1. Finding 0 after a row that built holds
            // only if BuildRecording starts each row without the names of the one before.
            EXPECT_EQ(mBuilder->GetContext().mUsedNames.count("ISlider"), 0u) << row.element;
            continue;
        }
        // A row that wrongly fails to build ends the whole test, because the lines below
        // dereference its slider.
        ASSERT_TRUE(built) << row.element << ": " << Error();
        ISlider* slider = Find<ISlider>("S");
        ASSERT_NE(slider, nullptr) << row.element;
        // typeid of the dereferenced pointer gives the object's actual class, so a class derived
        // from the expected composition would fail here, where a dynamic_cast would accept it.
        EXPECT_EQ(typeid(*slider), *row.composition) << row.element;
        const std::set<std::string>& used = mBuilder->GetContext().mUsedNames;
        EXPECT_EQ(used.count("ISlider"), 1u) << row.element;
        EXPECT_EQ(used.count(row.outcome), 1u) << row.element;
    }
}

TEST_F(SliderFactoryTest, TheBuilderHandsItsSliderTagsToTheFactoryAndKeepsTheSimpleSlider)
{
    EXPECT_TRUE(JuceVelquinLib::IsSliderViewName("softknob"));
    EXPECT_TRUE(JuceVelquinLib::IsSliderViewName("imagetextslider"));
    // "softbar" gets false although the table above builds it as a tag, so this function is not
    // the list of tags the factory accepts.
    for (const char* name : {"slider", "softbar", "knob", "SoftKnob", ""})
        EXPECT_FALSE(JuceVelquinLib::IsSliderViewName(name)) << name;

    ASSERT_TRUE(Build(R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" x="0" y="0" w="40" h="200"/>
                         <knob title="K" param="Depth" style="kDraggableText" x="50" y="0" w="40" h="20"/>)"))
        << Error();
    EXPECT_NE(Find<ISlider>("S"), nullptr);
    // Null alone could also mean that no "K" was built; the next check finds it as a
    // SmartComponent and so rules that out.
    EXPECT_EQ(Find<ISlider>("K"), nullptr);
    EXPECT_NE(Find<JuceVelquinLib::DeclarativeUI::SmartComponent>("K"), nullptr);
}

} // namespace
} // namespace Velquin::Testing
