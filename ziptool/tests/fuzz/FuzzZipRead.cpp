// libFuzzer target: the zip reader on arbitrary bytes. Reading may fail with CException, but never
// crash, over-read or allocate beyond the input; what reads successfully writes back to an archive that
// reads again to the same entries.
#include "ziptool/src/ZipFile.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using Velquin::zip::ZipFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZipFile zip;
    try
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        zip.Read(in);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    if (zip.GetDatas().size() > size)
        std::abort(); // more entries than bytes
    std::ostringstream out;
    zip.Write(out);
    ZipFile again;
    std::istringstream in(out.str());
    again.Read(in);
    if (again.GetDatas() != zip.GetDatas())
        std::abort();
    return 0;
}
