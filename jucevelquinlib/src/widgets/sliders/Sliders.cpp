// The slider factory: the composition of an element's view and type, found by comparing names along the
// list of views and, inside the matching view, the list of types.
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"
#include "jucevelquinlib/src/widgets/sliders/SliderTypes.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

// The views' headers, each replacing its comment line (see SliderViewList below).
// softbar:
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"
// softknob:

// softimageknob:
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"
// slidingknob:
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"

// imageslider:
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"
// textslider:
#include "jucevelquinlib/src/widgets/sliders/SliderViewsText.h"
// imagetextslider:
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"

#include <array>
#include <string_view>
#include <type_traits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kViewAttribute[] = "view";
constexpr char kTypeAttribute[] = "type";
constexpr char kSoftBarName[] = "softbar";
// "softbar" is not in this list, so IsSliderViewName answers false for it and RegisterSliders
// tests that tag separately. The list decides which tags are accepted, while SliderViewList
// decides which views can be built. A name present only here is therefore accepted as a tag and
// then ends in the "view unknown" or "slider unknown" error.
constexpr std::array<std::string_view, 6> kViewNames = {"softknob",    "softimageknob", "slidingknob",
                                                        "imageslider", "textslider",    "imagetextslider"};

// Holds the place of a view that is not built yet; the factory passes over it.
template <int N>
struct AbsentView
{
};
template <typename T>
struct IsAbsentView : std::false_type
{
};
// Matches a placeholder of whatever N; the number only serves to make several placeholders
// distinct types.
template <int N>
struct IsAbsentView<AbsentView<N>> : std::true_type
{
};

template <typename... Views>
struct ViewList
{
};

// The views in the order the factory tries them. A view takes its place by replacing its AbsentView line
// (and includes its header on its line above).
using SliderViewList = ViewList<ISlider,
                                // softbar:
                                SoftBar,
                                // softknob:
                                SoftKnob,
                                // softimageknob:
                                SoftImageKnob,
                                // slidingknob:
                                SlidingKnob,
                                // imageslider:
                                ImageSlider,
                                // textslider:
                                TextSlider,
                                // imagetextslider:
                                ImageTextSlider>;

// Tries one view per instantiation and recurses on the rest, so the list order is the search
// order. The first view whose name matches settles the result: whatever its type search returns is
// final, and later views are not tried. Null means that no creator was found.
template <typename View, typename... Rest>
SliderCreator FindView(const std::string& view, const std::string& type, bool named)
{
    // The test has to be made at compile time: AbsentView has no kViewName, so the comparison
    // below would not compile for it.
    if constexpr (!IsAbsentView<View>::value)
        if (view == View::kViewName)
            return named ? FindNamedSliderType<View>(type)
                         : &NoFeature::template Composition<View>::Create;
    // Ends the recursion at compile time, since FindView cannot be instantiated without a View.
    if constexpr (sizeof...(Rest) > 0)
        return FindView<Rest...>(view, type, named);
    else
        return nullptr;
}

// The unnamed ViewList argument carries no data; it only lets the compiler deduce the pack of
// views.
template <typename... Views>
SliderCreator FindCreator(ViewList<Views...>, const std::string& view, const std::string& type, bool named)
{
    return FindView<Views...>(view, type, named);
}

} // namespace

bool IsSliderViewName(const std::string& name)
{
    for (const std::string_view view : kViewNames)
        if (view == name)
            return true;
    return false;
}

void PutMainParameterFirst(ParametersAttributes& parameters)
{
    // Afterwards ids is never empty and starts with the main id, which the composer relies on when
    // it calls ids.front(). Only the front is checked: with id 7, ids {3, 7} become {7, 3, 7}.
    if (!parameters.ids.empty() && parameters.ids.front() == parameters.id)
        return;
    parameters.ids.insert(parameters.ids.begin(), parameters.id);
    parameters.names.insert(parameters.names.begin(), std::string());
    // The empty name put in front moves each name up by one, so the entries that index them
    // follow. This must precede the insertion of the new 0: {0, 1} becomes {1, 2}, then {0, 1, 2}.
    for (std::size_t& entry : parameters.nameEntries)
        ++entry;
    parameters.nameEntries.insert(parameters.nameEntries.begin(), 0);
}

IParameterControllerGenerator* ParameterGeneratorOf(XmlBuildContext& context)
{
    return context.mBuilder;
}

ISlider* ISlider::Create(XmlNode* node, const std::string& name, IMidiAssignmentManager* midi,
                         XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::string tag(node->name(), node->name_size());
    std::string view = tag;
    // Only the generic tag reads the "view" attribute; an element tagged with a view's own name
    // keeps that view. A generic element without the attribute keeps its tag as the view and so
    // gets ISlider itself.
    if (tag == kViewName)
        if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(kViewAttribute, node, style))
          view = ApplyStringAliases(AttributeText(attribute),
                                    context.mStringConstants);
    std::string type;
    if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(kTypeAttribute, node, style))
      type = ApplyStringAliases(AttributeText(attribute),
                                context.mStringConstants);

    // An empty type and the generic slider name both select the view's plain composition, without
    // a type search.
    const bool named = !type.empty() && type != kViewName;
    const SliderCreator creator = FindCreator(SliderViewList{}, view, type, named);
    if (creator == nullptr)
    {
        // With a named type, either the view or the type may be the one not found, so the message
        // gives both. Without one, only the view can be missing.
        if (named)
            VTHROW("ISlider: slider unknown. view:'" + view + "', type='" + type + "'");
        VTHROW("ISlider: view unknown:'" + view + "'");
    }
    ISlider* slider = creator(node, name, midi, context);
    // Names are recorded after the creator has returned, so a slider whose construction throws
    // leaves no entry.
    if (context.mRecordUsedNames)
    {
        context.mUsedNames.insert("ISlider");
        // Type "a" on "softknob" is recorded as "a_softknob", and an empty type as "softknob". The
        // test is on the text rather than on named, so the generic name used as a type still
        // appears as a prefix.
        context.mUsedNames.insert(type.empty() ? view : type + "_" + view);
    }
    return slider;
}

void RegisterSliders(WidgetRegistry& registry)
{
    registry.SetSliderFactory(
        [](const std::string& tag) { return tag == ISlider::kViewName || tag == kSoftBarName || IsSliderViewName(tag); },
        [](XmlNode* node, const std::string&, const std::string& name, UIBuilder& builder) -> SmartComponent* {
            // Create reads the node's name and attributes straight away, so a null node has to be
            // answered here.
            if (node == nullptr)
                return nullptr;
            return ISlider::Create(node, name, builder.GetMidiAssignmentManager(), builder.GetContext());
        });
}

} // namespace Velquin::JuceVelquinLib
