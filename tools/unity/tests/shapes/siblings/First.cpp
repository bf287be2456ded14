namespace shapes::left {
namespace {

constexpr int kTellSide = 1;

} // namespace

int FirstSide()
{
    return kTellSide;
}

} // namespace shapes::left
