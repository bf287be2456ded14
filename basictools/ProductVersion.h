#pragma once
// The product's version, as hosts and its about box show it.
// Thread: any.

namespace Velquin {

inline constexpr char kCurrentProductVersion[] = "1.0.0.2146";

} // namespace Velquin
