/*
 * FirstReturned() returns 2 through an unnamed-namespace TellReturned that takes an int.
 */
namespace {

int TellReturned(int value)
{
    return value + 1;
}

} // namespace

int FirstReturned()
{
    return TellReturned(1);
}
