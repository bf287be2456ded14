namespace shapes::inner {
namespace {

constexpr int kTellLevel = 10;

} // namespace

int FirstLevel()
{
    return kTellLevel;
}

} // namespace shapes::inner
