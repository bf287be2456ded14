/*
 * FirstRecord() returns 10, the default value in shapes::inner's own TellRecord.
 */
namespace shapes::inner {
namespace {

struct TellRecord
{
    int value = 10;
};

} // namespace

int FirstRecord()
{
    return TellRecord{}.value;
}

} // namespace shapes::inner
