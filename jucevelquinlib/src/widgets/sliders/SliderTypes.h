/*
 * Leads from the name of a slider type to the function that creates it. Each tag inherits from
 * SliderType, which holds the name to compare and, for a given view, the composed class.
 * FindNamedSliderType hands the type list to a search that is unrolled at compile time and yields
 * the address of the matching Create; no slider is built on the way. A new type needs a name, a
 * tag and an entry in the list, since a tag outside the list can't be found by its name.
 */
#pragma once
// The slider types: one tag per composition kind, its name (the "type" attribute that selects it) and its
// features in template order. Every view has every type, each composition being SliderComposer of the view,
// the tag and the tag's features. The factory compares a named type with the names along SliderTypeList,
// byte for byte; the compositions of each view are instantiated in the SliderCompositions*.cpp files, one
// group of views per file, so that no single file builds all of them.
// Thread: message.
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

#include <string>

namespace Velquin::JuceVelquinLib {

// A tag with its features: Composition<View> is the slider of that view and this type.
template <const char* Name, typename Tag, typename... Features>
struct SliderType
{
    // The pointer is a template argument, so it must refer to an object with static storage and
    // can't be a string literal.
    static constexpr const char* kName = Name;
    template <typename View>
    using Composition = SliderComposer<View, Tag, Features...>;
};

namespace SliderTypeNames {
// Inline gives each array one address in the whole program. As these addresses are template
// arguments, every file that includes the header therefore sees the same SliderType classes.
inline constexpr char kFader[] = "fader";
inline constexpr char kDouble[] = "double";
inline constexpr char kFeedback[] = "feedback";
inline constexpr char kGhost[] = "ghost";
inline constexpr char kGhostFader[] = "ghostfader";
inline constexpr char kMagnetic[] = "magnetic";
inline constexpr char kDoubleMagnetic[] = "doublemagnetic";
inline constexpr char kMagneticFader[] = "magneticfader";
inline constexpr char kHiddenAndVarying[] = "hiddenandvarying";
inline constexpr char kMappedSensitivity[] = "mapped_sensitivity";
inline constexpr char kConstrained[] = "constrained";
inline constexpr char kCustomReset[] = "customreset";
inline constexpr char kDiscretized[] = "discretized";
inline constexpr char kMouseUpNotifier[] = "mouseupnotifier";
inline constexpr char kModulation[] = "modulation";
inline constexpr char kMagneticModulation[] = "magneticmodulation";
inline constexpr char kDoubleAndModulation[] = "doubleandmod";
inline constexpr char kModulationFader[] = "modfader";
inline constexpr char kDoubleModulationFader[] = "doublemodfader";
inline constexpr char kSwitch[] = "switch";
inline constexpr char kHighlight[] = "highlight";
inline constexpr char kModulationHighlight[] = "modulationhighlight";
inline constexpr char kMagneticModulationHighlight[] = "magneticmodulationhighlight";
inline constexpr char kMagneticSwitch[] = "magneticswitch";
inline constexpr char kMagneticFaderSwitch[] = "magneticfaderswitch";
} // namespace SliderTypeNames

// Each tag passes itself to its own base. It is still incomplete at that point, which is fine
// because SliderType only hands it on as a type.
struct Fader : SliderType<SliderTypeNames::kFader, Fader, WithFader>
{
};
struct Double : SliderType<SliderTypeNames::kDouble, Double, WithSecondaryParam>
{
};
struct Feedback : SliderType<SliderTypeNames::kFeedback, Feedback, WithFeedback>
{
};
struct Ghost : SliderType<SliderTypeNames::kGhost, Ghost, WithGhost>
{
};
// WithDiscretization reads "steps". When that is left out the count is -1 and values move without
// snapping.
struct GhostFader : SliderType<SliderTypeNames::kGhostFader, GhostFader, WithGhost, WithFader, WithDiscretization>
{
};
// Needs at least one zone in the node or its style, or WithMagnetism throws while it reads the
// attributes. The same goes for the other tags that list this feature.
struct Magnetic : SliderType<SliderTypeNames::kMagnetic, Magnetic, WithMagnetism>
{
};
struct DoubleMagnetic
    : SliderType<SliderTypeNames::kDoubleMagnetic, DoubleMagnetic, WithSecondaryParam, WithMagnetism>
{
};
struct MagneticFader : SliderType<SliderTypeNames::kMagneticFader, MagneticFader, WithMagnetism, WithFader>
{
};
// The two features belong together: WithHideOnDefaultValue also registers the alpha attributes
// that WithVaryingColor reads.
struct HiddenAndVarying
    : SliderType<SliderTypeNames::kHiddenAndVarying, HiddenAndVarying, WithHideOnDefaultValue, WithVaryingColor>
{
};
struct MappedSensitivity
    : SliderType<SliderTypeNames::kMappedSensitivity, MappedSensitivity, WithMappedSensitivity>
{
};
// Reading fails unless a parameter is titled "constrain-upper" or "constrain-lower".
struct Constrained : SliderType<SliderTypeNames::kConstrained, Constrained, WithParamConstrainer>
{
};
struct CustomReset : SliderType<SliderTypeNames::kCustomReset, CustomReset, WithCustomResetValue>
{
};
struct Discretized : SliderType<SliderTypeNames::kDiscretized, Discretized, WithDiscretization>
{
};
// Reading fails unless a parameter is titled "secondary", as that is where the value is copied.
struct MouseUpNotifier : SliderType<SliderTypeNames::kMouseUpNotifier, MouseUpNotifier, WithNotifyOnMouseUp>
{
};

struct Modulation : SliderType<SliderTypeNames::kModulation, Modulation, WithModulationDisplay>
{
};
struct MagneticModulation
    : SliderType<SliderTypeNames::kMagneticModulation, MagneticModulation, WithMagnetism, WithModulationDisplay>
{
};
struct DoubleAndModulation : SliderType<SliderTypeNames::kDoubleAndModulation, DoubleAndModulation,
                                        WithModulationDisplay, WithSecondaryParam>
{
};
struct ModulationFader
    : SliderType<SliderTypeNames::kModulationFader, ModulationFader, WithModulationDisplay, WithFader>
{
};
struct DoubleModulationFader : SliderType<SliderTypeNames::kDoubleModulationFader, DoubleModulationFader,
                                          WithModulationDisplay, WithFader, WithSecondaryParam>
{
};

struct Switch : SliderType<SliderTypeNames::kSwitch, Switch, WithSwitch>
{
};
struct Highlight : SliderType<SliderTypeNames::kHighlight, Highlight, WithHighlightedRegion>
{
};
struct ModulationHighlight : SliderType<SliderTypeNames::kModulationHighlight, ModulationHighlight,
                                        WithModulationDisplay, WithHighlightedRegion>
{
};
struct MagneticModulationHighlight
    : SliderType<SliderTypeNames::kMagneticModulationHighlight, MagneticModulationHighlight, WithMagnetism,
                 WithModulationDisplay, WithHighlightedRegion>
{
};
struct MagneticSwitch : SliderType<SliderTypeNames::kMagneticSwitch, MagneticSwitch, WithMagnetism, WithSwitch>
{
};
struct MagneticFaderSwitch : SliderType<SliderTypeNames::kMagneticFaderSwitch, MagneticFaderSwitch, WithMagnetism,
                                        WithFader, WithSwitch>
{
};

// Has no content of its own. It carries the tags as template arguments, so that a function can
// deduce them from an empty object.
template <typename... Types>
struct SliderTypes
{
};

// The types in their fixed order, the plain one first.
using SliderTypeList = SliderTypes<NoFeature,
                                   Fader,
                                   Double,
                                   Modulation,
                                   Feedback,
                                   Ghost,
                                   GhostFader,
                                   Magnetic,
                                   DoubleMagnetic,
                                   MagneticFader,
                                   MagneticModulation,
                                   HiddenAndVarying,
                                   MappedSensitivity,
                                   DoubleAndModulation,
                                   ModulationFader,
                                   DoubleModulationFader,
                                   Constrained,
                                   CustomReset,
                                   Switch,
                                   Discretized,
                                   Highlight,
                                   ModulationHighlight,
                                   MagneticModulationHighlight,
                                   MouseUpNotifier,
                                   MagneticSwitch,
                                   MagneticFaderSwitch>;

namespace SliderTypeSearch {

template <typename View, typename Type, typename... Rest>
SliderCreator Find(const std::string& type)
{
    // The first match ends the search, so of two tags with the same name the later one could not
    // be reached. Taking the address of Create makes the compiler build the whole composition for
    // this view, whichever name is asked for at run time.
    if (type == Type::kName)
        return &Type::template Composition<View>::Create;
    // Has to be a compile-time test: with a plain "if" the call would also be compiled for an
    // empty Rest, where no tag is left to fill Type.
    if constexpr (sizeof...(Rest) > 0)
        return Find<View, Rest...>(type);
    else
        return nullptr;
}

// A named type is any but the plain one.
template <typename View, typename... Rest>
SliderCreator FindNamed(const std::string& type, SliderTypes<NoFeature, Rest...>)
{
    // The unnamed parameter only serves to deduce Rest. It accepts a list that begins with
    // NoFeature and drops that entry, so moving the plain type from the front of the list stops
    // the call from compiling.
    return Find<View, Rest...>(type);
}

} // namespace SliderTypeSearch

// The creator of the view's composition of the named type, null when no type has that name.
template <typename View>
SliderCreator FindNamedSliderType(const std::string& type)
{
    return SliderTypeSearch::FindNamed<View>(type, SliderTypeList{});
}

// Each view's compositions are built in one of the SliderCompositions*.cpp files.
class SoftBar;
// Declarations are enough here, because the lines below only name the views as template arguments.
// Files that include this header need not pull in the view classes for it.
class SoftKnob;
class SoftImageKnob;
class SlidingKnob;
class ImageSlider;
class ImageTextSlider;
class TextSlider;
// Keeps the including files from instantiating the search, and with it all compositions, on their
// own. A view added here also needs its explicit instantiation in exactly one source file, or the
// program fails to link; a view without such a line would be built wherever it is used.
extern template SliderCreator FindNamedSliderType<ISlider>(const std::string&);
extern template SliderCreator FindNamedSliderType<SoftBar>(const std::string&);
extern template SliderCreator FindNamedSliderType<SoftKnob>(const std::string&);
extern template SliderCreator FindNamedSliderType<SoftImageKnob>(const std::string&);
extern template SliderCreator FindNamedSliderType<SlidingKnob>(const std::string&);
extern template SliderCreator FindNamedSliderType<ImageSlider>(const std::string&);
extern template SliderCreator FindNamedSliderType<ImageTextSlider>(const std::string&);
extern template SliderCreator FindNamedSliderType<TextSlider>(const std::string&);

} // namespace Velquin::JuceVelquinLib
