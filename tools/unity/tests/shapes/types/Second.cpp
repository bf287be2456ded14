namespace {

struct TellRecord
{
    int value = 20;
};

} // namespace

namespace shapes::inner {

// Alone this is the global one; batched after First.cpp, the one of shapes::inner.
static_assert(TellRecord{}.value == 20);

} // namespace shapes::inner
