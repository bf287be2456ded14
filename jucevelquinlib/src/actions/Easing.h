#pragma once
// The named easing curves of the animated actions: a curve is chosen by name in the GUI XML ("easing")
// and evaluated at every animation step. The curves hold no state.
// Thread: any.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Velquin::JuceVelquinLib {

// 0 to 30, the position of the curve's name in GetEasingNames(); anything else is Linear.
using EasingType = std::int32_t;

inline constexpr EasingType kEasingLinear = 0;
inline constexpr std::size_t kEasingCount = 31;

const std::array<std::string_view, kEasingCount>& GetEasingNames();

// The whole name, case-sensitive; any other text (the empty one included) gives Linear.
EasingType GetEasingTypeFromName(const std::string& name);

// The eased value of x (not clamped); an unknown type returns x.
float ComputeEasing(float x, EasingType type);

// The four-parabola bounce the bounce curves are made of.
float ComputeBounceEaseOut(float x);

} // namespace Velquin::JuceVelquinLib
