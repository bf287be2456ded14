#pragma once
// A GUI file for controller tests: knobs and value texts bound to Macro1 and its destinations, Depth and Mix.

namespace Velquin::Testing {

inline constexpr char kBoundControlsGui[] = R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <knob title="DepthKnob" x="0" y="0" w="50" h="50" param="Depth"/>
    <knob title="MixKnob" x="60" y="0" w="50" h="50" param="Mix"/>
    <knob title="Macro1Knob" x="120" y="0" w="50" h="50" param="Macro1"/>
    <paramtext title="DepthValue" x="0" y="60" w="120" h="24" param="Depth"/>
    <paramtext title="MixValue" x="0" y="90" w="120" h="24" param="Mix"/>
    <paramtext title="Macro1Value" x="0" y="120" w="120" h="24" param="Macro1"/>
  </components>
</rootnode>)";

} // namespace Velquin::Testing
