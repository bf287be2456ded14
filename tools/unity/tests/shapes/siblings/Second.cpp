namespace shapes::right {
namespace {

constexpr int kTellSide = 2;

} // namespace

// Batched or not, lookup from here never reaches shapes::left.
static_assert(kTellSide == 2);

} // namespace shapes::right
