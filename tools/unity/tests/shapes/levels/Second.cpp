namespace {

constexpr int kTellLevel = 20;

} // namespace

namespace shapes::inner {

// Alone this reads the global one; batched after First.cpp, the one of shapes::inner.
static_assert(kTellLevel == 20);

} // namespace shapes::inner
