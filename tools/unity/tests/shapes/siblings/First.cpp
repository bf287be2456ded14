namespace shapes::left {
namespace {

constexpr int kTellSide = 1;

} // namespace
} // namespace shapes::left
