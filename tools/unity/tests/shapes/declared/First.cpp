/*
 * FirstDeclared() returns 1 through an internal-linkage TellDeclared that takes an int.
 */
namespace {

constexpr int TellDeclared(int value)
{
    return value;
}

} // namespace

int FirstDeclared()
{
    return TellDeclared(1);
}
