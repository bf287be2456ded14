// The compositions of every view and type: the compositions' gallery (gallery/sliders-compositions.xml) built
// through the factory, each cell the composition of its view and type recording its kind; each composition's
// table; the first error of a slider with several faults; the hooks of a view joined with one feature.
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "jucevelquinlib/src/widgets/sliders/SliderTypes.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsText.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace Velquin::Testing {
namespace {

namespace Lib = JuceVelquinLib;

// The type names in the factory's order.
const std::vector<std::string> kTypeNames = {
    "",          "fader",          "double",        "modulation",         "feedback",
    "ghost",     "ghostfader",     "magnetic",      "doublemagnetic",     "magneticfader",
    "magneticmodulation", "hiddenandvarying", "mapped_sensitivity", "doubleandmod", "modfader",
    "doublemodfader", "constrained", "customreset", "switch",        "discretized",
    "highlight", "modulationhighlight", "magneticmodulationhighlight", "mouseupnotifier", "magneticswitch",
    "magneticfaderswitch"};

// The entries each type adds after "type".
const std::map<std::string, std::set<std::string>> kTypeEntries = {
    {"", {}},
    {"fader",
     {"fader-image", "fader-size", "fader-moustache-box-external-size", "fader-shape", "fader-color", "fader-glow",
      "fader-glow-size", "fader-inner-shadow-radius", "fader-corners-size", "jump-to-mouse", "fader-with-text"}},
    {"double", {"show-both-params", "secondary-color", "hide-secondary-tooltip"}},
    {"feedback",
     {"feedback-hide-main-param", "feedback-color", "feedback-reverse", "feedback-history-size",
      "feedback-smooth-window", "feedback-data-type", "feedback-data-offset", "feedback-data-size",
      "feedback-over-modulation"}},
    {"ghost", {"ghost-color"}},
    {"magnetic", {}},
    {"hiddenandvarying", {"hidding-color", "min-alpha", "max-alpha", "alpha-origin"}},
    {"mapped_sensitivity", {"bipolar-sensitivity"}},
    {"constrained", {"constrain-upper-margin", "constrain-lower-margin"}},
    {"customreset", {"custom-reset-value"}},
    {"discretized", {"steps"}},
    {"mouseupnotifier", {}},
    {"modulation",
     {"mod-color", "mod-inactive-color", "mod-no-amount-color", "mod-hover-color", "mod-amount-click",
      "mod-base-click", "mod-reverse", "mod-range-multiplier", "mod-dead-zone", "show-empty-amount",
      "use-dest-index-as-feedback-offset", "mod-assign-always-on"}},
    {"switch", {"switch-img", "switch-sensitivity", "switch-on-min", "switch-on-state", "tooltip-on", "tooltip-off"}},
    {"highlight", {"highlight-color", "highlight-edit-range"}},
};

// A type's entries: those of its features.
std::set<std::string> EntriesOfType(const std::string& type)
{
    // The types made of several features, given by the parts whose entries they add up. For
    // "ghostfader" that is 1 entry of ghost, 11 of fader and 1 of discretized, 13 in all. The
    // magnets have no entries, so "magneticfader" has the same set as "fader".
    const std::map<std::string, std::vector<std::string>> joined = {
        {"ghostfader", {"ghost", "fader", "discretized"}},
        {"doublemagnetic", {"double", "magnetic"}},
        {"magneticfader", {"magnetic", "fader"}},
        {"modulation", {"feedback", "modulation"}},
        {"magneticmodulation", {"magnetic", "feedback", "modulation"}},
        {"doubleandmod", {"feedback", "modulation", "double"}},
        {"modfader", {"feedback", "modulation", "fader"}},
        {"doublemodfader", {"feedback", "modulation", "fader", "double"}},
        {"modulationhighlight", {"feedback", "modulation", "highlight"}},
        {"magneticmodulationhighlight", {"magnetic", "feedback", "modulation", "highlight"}},
        {"magneticswitch", {"magnetic", "switch"}},
        {"magneticfaderswitch", {"magnetic", "fader", "switch"}},
    };
    // The joined table is asked first because "modulation" is in both maps. As a type it means 9
    // feedback entries plus 12 of its own; as a part it stands for those 12 alone. Parts are
    // looked up in kTypeEntries directly, so the name does not lead back here.
    const auto found = joined.find(type);
    if (found == joined.end())
        return kTypeEntries.at(type);
    std::set<std::string> entries;
    for (const std::string& part : found->second)
        entries.insert(kTypeEntries.at(part).begin(), kTypeEntries.at(part).end());
    return entries;
}

// Collects the entry names as a set, so that two tables can be compared whatever the order of
// their entries.
std::set<std::string> Keys(const UI::AttributeRegistry& registry)
{
    std::set<std::string> keys;
    for (const auto& [name, accessor] : registry.GetAccessors())
        keys.insert(name);
    return keys;
}

// One present composition: its view and type names, its class and its table.
struct Pair
{
    // The pointers refer to objects that live as long as the program's type information and
    // tables, so a Pair can be copied freely and owns just its two strings.
    std::string view;
    std::string type;
    // Compared later with the dynamic type of the slider built by the factory.
    const std::type_info* composition;
    const UI::AttributeRegistry* table;
    const UI::AttributeRegistry* viewTable;
};

// The table a composition is expected to extend. ImageTextSlider is measured against the table of
// ImageSlider, so the comparison also states that this view brings no entries beyond those.
template <typename View>
const UI::AttributeRegistry& ViewTable()
{
    if constexpr (std::is_same_v<View, ISlider>)
        return ISlider::GetAttributeTable();
    else if constexpr (std::is_same_v<View, Lib::ImageTextSlider>)
        return Lib::ImageSlider::GetAttributeTable();
    else
        return View::GetAttributeTable();
}

// The last parameter is unnamed and exists to let the compiler deduce Types from the library's
// type list. Its value is not used.
template <typename View, typename... Types>
void AddPairs(std::vector<Pair>& pairs, std::vector<std::string>& names, Lib::SliderTypes<Types...>)
{
    // The tag carries a type into the lambda and its value is ignored, but each type must be
    // default constructible for the fold below. That comma fold runs from left to right, so names
    // and pairs grow in the order of the type list.
    const auto add = [&](auto tag) {
        using Type = decltype(tag);
        using Composition = typename Type::template Composition<View>;
        names.push_back(Type::kName);
        pairs.push_back({View::kViewName, Type::kName, &typeid(Composition), &Composition::GetCompositionRegistry(),
                         &ViewTable<View>()});
    };
    (add(Types{}), ...);
}

// Runs AddPairs for one view after another and appends to the same two lists. Entry i of names
// thus belongs to pair i, and the types of one view lie together.
template <typename... Views>
std::vector<Pair> AllPairs(std::vector<std::string>& names)
{
    std::vector<Pair> pairs;
    (AddPairs<Views>(pairs, names, Lib::SliderTypeList{}), ...);
    return pairs;
}

class SliderCompositionsTest : public SliderFixture
{
protected:
    // Fills the table with the parameters that the elements of these tests refer to by name, and
    // makes the gallery folder known so that image paths such as "views/dial.png" can be given
    // relative to it.
    void SetUp() override
    {
        SliderFixture::SetUp();
        AddParam(1, "CompValue", 0.65f);
        AddParam(2, "CompSecond", 0.3f);
        AddParam(3, "CompFeedback", 0.85f);
        AddParam(4, "CompUpper", 0.8f);
        AddParam(5, "CompLower", 0.2f);
        AddParam(7, "CompAmount", 0.75f);
        AddParam(8, "CompActivated", 1.0f);
        AddParam(9, "CompSwitch", 0.0f);
        // A data parameter holding two floats, 0.3 and 0.6, as raw bytes. The buffer must have its
        // 8 bytes before memcpy writes into it.
        TestParam& region = AddParam(10, "CompRegion");
        region.data = true;
        const float edges[2] = {0.3f, 0.6f};
        region.bytes.resize(sizeof(edges));
        std::memcpy(region.bytes.data(), edges, sizeof(edges));
        // Ten items divide the range into nine steps, so 7/9 falls on the item "7".
        AddParam(6, "CompDigit", 7.0f / 9.0f).items = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // The path is joined from adjacent string literals, so the macro must expand to a literal.
        // It has no slash at its end; the users of mFolder add their own.
        mFolder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/sliders/tests/gallery";
        Resources::Instance().AddNewResourcesPath(mFolder + "/");
    }

    std::string mFolder;
};

TEST_F(SliderCompositionsTest, EveryPairOfTheGalleryIsTheCompositionOfItsViewAndTypeAndRecordsItsKind)
{
    std::vector<std::string> listed;
    const std::vector<Pair> pairs = AllPairs<ISlider, Lib::SoftBar, Lib::SoftKnob, Lib::SoftImageKnob, Lib::SlidingKnob,
                                             Lib::ImageSlider, Lib::ImageTextSlider, Lib::TextSlider>(listed);
    // Every view lists the 26 names in their order.
    ASSERT_EQ(listed.size(), 8 * kTypeNames.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i], kTypeNames[i % kTypeNames.size()]) << i;

    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(800, 460);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    // Must be set before the build, because the names checked below are recorded while the sliders
    // are being made.
    mBuilder->SetGuiDebugFlags(UI::UIBuilder::kDebugRecordUsedNames);
    ASSERT_TRUE(mBuilder->BuildUI(mFolder + "/sliders-compositions.xml", "", false)) << mBuilder->GetLastError();

    const std::set<std::string>& used = mBuilder->GetContext().mUsedNames;
    std::size_t cells = 0;
    // Counts the sliders that sit directly in the root. Together with the lookup by title below,
    // this shows that the gallery has a cell for each pair and no surplus ones.
    for (juce::Component* child : mRoot->getChildren())
        cells += dynamic_cast<ISlider*>(child) != nullptr ? 1u : 0u;
    EXPECT_EQ(cells, pairs.size());
    for (const Pair& pair : pairs)
    {
        // The titles in the gallery put the type before the view, as in "fader softbar". The empty
        // type name is written "plain".
        const std::string title = (pair.type.empty() ? std::string("plain") : pair.type) + " " + pair.view;
        ISlider* slider = Find<ISlider>(title);
        ASSERT_NE(slider, nullptr) << title;
        // typeid on the dereferenced pointer gives the dynamic type, so a slider of the right view
        // with another set of features would fail here.
        EXPECT_EQ(typeid(*slider), *pair.composition) << title;
        // The recorded kind joins type and view with an underscore. A plain slider is recorded
        // under its view name alone, without a leading underscore.
        const std::string kind = pair.type.empty() ? pair.view : pair.type + "_" + pair.view;
        EXPECT_EQ(used.count(kind), 1u) << kind;
        EXPECT_EQ(&slider->GetAttributeRegistry(), pair.table) << title;
    }
    // Two kinds written out in full. The loop builds its names from the same constants as the
    // sliders, so a changed constant could go unnoticed there, but not here.
    EXPECT_EQ(used.count("magneticmodulation_softknob"), 1u);
    EXPECT_EQ(used.count("mapped_sensitivity_textslider"), 1u);
}

TEST_F(SliderCompositionsTest, EachTableIsItsViewsWithTypeAndItsFeaturesEntries)
{
    std::vector<std::string> listed;
    const std::vector<Pair> pairs = AllPairs<ISlider, Lib::SoftBar, Lib::SoftKnob, Lib::SoftImageKnob, Lib::SlidingKnob,
                                             Lib::ImageSlider, Lib::ImageTextSlider, Lib::TextSlider>(listed);
    std::set<const UI::AttributeRegistry*> distinct;
    for (const Pair& pair : pairs)
    {
        const std::string title = pair.type + "_" + pair.view;
        distinct.insert(pair.table);
        EXPECT_EQ(pair.table->GetClassName(), pair.view) << title;
        std::set<std::string> expected = Keys(*pair.viewTable);
        expected.insert("type");
        const std::set<std::string> own = EntriesOfType(pair.type);
        // A set swallows duplicates, so a feature entry that repeats a name of the view would
        // vanish in the insert below. It has to be looked for before the two sets are merged.
        for (const std::string& entry : own)
            EXPECT_EQ(expected.count(entry), 0u) << title << ": the view already has " << entry;
        expected.insert(own.begin(), own.end());
        // Equality works both ways: a missing entry fails, and so does one that no list here
        // mentions.
        EXPECT_EQ(Keys(*pair.table), expected) << title;
        // The type name is the default value of the "type" entry, and it is empty for the plain
        // compositions.
        EXPECT_EQ(pair.table->GetAccessor("type").defaultValue.ToString(), pair.type) << title;
    }
    // One table per composition, none shared between views or types.
    EXPECT_EQ(distinct.size(), pairs.size());
}

TEST_F(SliderCompositionsTest, TheFirstFaultInReadingOrderIsTheOneReported)
{
    struct Row
    {
        const char* element;
        const char* error;
    };
    // Many of these elements have more than one fault, and the expected message names the one met
    // first. Some rows mend that fault to bring out the next: "doublemagnetic" first lacks its
    // secondary parameter and, once that is given, its zones. For "ghostfader" the step count
    // 3000000000, above the limit 2147483647, is reported only once the thumb has a size.
    const std::vector<Row> rows = {
        // Features in template order: the secondary parameter before the magnets.
        {R"(<softknob title="S" param="CompValue" w="40" h="40" type="doublemagnetic"/>)",
         "(S) WithSecondaryParam requires a multiple-param with title \"secondary\" "},
        {R"(<softknob title="S" param="CompValue" w="40" h="40" type="doublemagnetic">
              <multiple_params param="CompSecond" title="secondary"/></softknob>)",
         "(S) WithMagnetism: need at least one <zone>."},
        // Magnets before the thumb.
        {R"(<softbar title="S" param="CompValue" w="14" h="40" type="magneticfader"/>)",
         "(S) WithMagnetism: need at least one <zone>."},
        // The thumb before the steps.
        {R"(<textslider title="S" param="CompValue" w="40" h="18" type="ghostfader" steps="3000000000"/>)",
         "Fader S needs a fader-image or a fader-size"},
        {R"(<textslider title="S" param="CompValue" w="40" h="18" type="ghostfader" fader-size="8"
              steps="3000000000"/>)",
         "attribute steps too big: 3000000000 (max 2147483647)"},
        // The modulation display first, its feedback part before its own amount.
        {R"(<softbar title="S" param="CompValue" w="14" h="40" type="doublemodfader"/>)",
         "(S) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" "},
        {R"(<softknob title="S" param="CompValue" w="40" h="40" type="modfader" feedback-data-type="word"/>)",
         "S: feedback-data-type unknown: word"},
        {R"(<slider title="S" param="CompValue" w="14" h="40" type="magneticmodulation"/>)",
         "(S) WithMagnetism: need at least one <zone>."},
        // The magnets, the thumb, then the switch.
        {R"(<softknob title="S" param="CompValue" w="40" h="40" type="magneticfaderswitch"><zone from="0" to="1"
              val-from="0" val-to="1"/></softknob>)",
         "Fader S needs a fader-image or a fader-size"},
        {R"(<softknob title="S" param="CompValue" w="40" h="40" type="magneticfaderswitch" fader-size="6"><zone
              from="0" to="1" val-from="0" val-to="1"/></softknob>)",
         "Can't find switch parameter for component S"},
        // The modulation display before the region.
        {R"(<textslider title="S" param="CompValue" w="40" h="18" type="modulationhighlight"/>)",
         "(S) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" "},
        {R"(<textslider title="S" param="CompValue" w="40" h="18" type="modulationhighlight">
              <multiple_params param="CompAmount" title="mod-amount"/></textslider>)",
         "WithHighlightedRegion: Can't find highlighted-region parameter for component S"},
        // The view's own attributes before any feature's.
        {R"(<softimageknob title="S" param="CompValue" w="40" h="40" type="double" center-image="none.png"/>)",
         "Can't find center-image none.png for component S"},
        {R"(<slidingknob title="S" param="CompValue" w="40" h="40" type="constrained"/>)",
         "(S) WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or "
         "\"constrain-lower\""},
        {R"(<imagetextslider title="S" param="CompDigit" w="30" h="20" type="mouseupnotifier"
              image="views/glyphs.png"/>)",
         "(S) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" "},
        {R"(<imageslider title="S" param="CompValue" w="40" h="40" type="hiddenandvarying" image="views/dial.png"
              image-nb="24" min-alpha="2"/>)",
         "(S) WithVaryingColor: Invalid min alpha"},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(Build(row.element)) << row.element;
        // The whole text is compared, including trailing spaces, so the messages here must match
        // the library's exactly.
        EXPECT_EQ(Error(), row.error) << row.element;
    }
}

// A knob splits centre and ring only for a feature that takes the ring for another parameter: a custom reset
// or a release copy acts over a drawn centre as on the ring, "features-intercept-center" or not.
TEST_F(SliderCompositionsTest, SingleParameterFeaturesActOverADrawnKnobCentre)
{
    // One knob, one place to click and the values expected afterwards. The rows of a type differ
    // only in the place and in the "features-intercept-center" flag, and expect equal results.
    struct Row
    {
        const char* type;
        const char* intercept;
        juce::Point<float> at;
        float main;   // after a double-click
        float second; // after a click
    };
    // The ordinary default, chosen to differ from the custom reset value 0.2 and from the start
    // value 0.65, so that the result of a double-click tells which reset took place.
    mTable.Get(1).defaultValue = 0.4f;
    // On a knob of 40 by 40 the first point is the exact middle, and the second lies 2 pixels
    // below the top edge, on the ring.
    const juce::Point<float> centre{20.0f, 20.0f};
    const juce::Point<float> ring{20.0f, 2.0f};
    for (const Row& row : {
             Row{"customreset", "0", centre, 0.2f, 0.3f},
             Row{"customreset", "1", centre, 0.2f, 0.3f},
             Row{"customreset", "0", ring, 0.2f, 0.3f},
             Row{"mouseupnotifier", "0", centre, 0.4f, 0.65f},
             Row{"mouseupnotifier", "1", centre, 0.4f, 0.65f},
             Row{"mouseupnotifier", "0", ring, 0.4f, 0.65f},
         })
    {
        const std::string where = std::string(row.type) + " intercept " + row.intercept + " at y " +
                                  std::to_string(static_cast<int>(row.at.y));
        mTable.journal.clear();
        // The rows share one table, so both values are put back before the knob is built.
        // Otherwise the 0.2 or 0.4 left by the previous double-click would be the start value of
        // this row.
        mTable.Get(1).value = 0.65f;
        mTable.Get(2).value = 0.3f;
        // Both types get the same element. The custom reset value has no effect on
        // "mouseupnotifier", whose double-click goes to the default 0.4, and "customreset" leaves
        // the secondary parameter at 0.3.
        ISlider* knob = BuildSlider(std::string(R"(<softknob title="S" param="CompValue" x="0" y="0" w="40" h="40"
            center-color="FF2A2630" custom-reset-value="0.2" unbounded-drag="0" type=")") + row.type +
                                    R"(" features-intercept-center=")" + row.intercept + R"("><multiple_params
            param="CompSecond" title="secondary"/></softknob>)");
        ASSERT_NE(knob, nullptr) << where;
        knob->mouseMove(MouseEventAt(*knob, row.at.x, row.at.y, juce::ModifierKeys()));
        // No drag points are given, so this is a plain click that leaves the main value at 0.65.
        // On release "mouseupnotifier" copies that value to the second parameter, which is why
        // 0.65 is expected there.
        Gesture(*knob, row.at, {});
        EXPECT_FLOAT_EQ(Value(2), row.second) << where;
        // The last argument is the click count of the event. This comes after the check of the
        // second parameter, because the double-click changes the main value.
        knob->mouseDoubleClick(MouseEventAt(*knob, row.at.x, row.at.y,
                                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 2));
        EXPECT_FLOAT_EQ(Value(1), row.main) << where;
        EXPECT_EQ(JournalFault(), "") << where;
    }
}

} // namespace
} // namespace Velquin::Testing
