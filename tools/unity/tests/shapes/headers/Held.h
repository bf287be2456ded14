#pragma once

namespace shapes {

constexpr int kTellHeld = 1;

} // namespace shapes
