namespace shapes::inner {
namespace {

constexpr int kTellHeld = 2;

} // namespace
} // namespace shapes::inner
