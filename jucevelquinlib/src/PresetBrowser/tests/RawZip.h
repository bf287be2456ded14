#pragma once
// Stored zip archives written byte by byte, for tests of archive readers.
#include <Poco/Checksum.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace Velquin::JuceVelquinLib::Testing {

// Writes a stored (uncompressed) zip byte by byte, so that a test can say anything an attacker can.
class RawZip
{
public:
    // unixMode: the entry's Unix file mode (0120777 for a link); declared: the size claimed, when not the real one.
    void Add(const std::string& name, const std::string& data, std::uint32_t unixMode = 0100644,
             std::int64_t declared = -1)
    {
        Poco::Checksum crc(Poco::Checksum::TYPE_CRC32);
        crc.update(data.data(), static_cast<unsigned>(data.size()));
        const auto size = static_cast<std::uint32_t>(declared < 0 ? data.size() : declared);
        const std::uint32_t offset = static_cast<std::uint32_t>(mLocal.size());
        std::string header;
        Put(header, 0x04034b50, 4), Put(header, 20, 2), Put(header, 0, 2), Put(header, 0, 2), Put(header, 0, 4);
        Put(header, crc.checksum(), 4), Put(header, static_cast<std::uint32_t>(data.size()), 4), Put(header, size, 4);
        Put(header, static_cast<std::uint32_t>(name.size()), 2), Put(header, 0, 2);
        mLocal += header + name + data;
        std::string central;
        Put(central, 0x02014b50, 4), Put(central, 0x031e, 2), Put(central, 20, 2), Put(central, 0, 2);
        Put(central, 0, 2), Put(central, 0, 4), Put(central, crc.checksum(), 4);
        Put(central, static_cast<std::uint32_t>(data.size()), 4), Put(central, size, 4);
        Put(central, static_cast<std::uint32_t>(name.size()), 2), Put(central, 0, 2), Put(central, 0, 2);
        Put(central, 0, 2), Put(central, 0, 2), Put(central, unixMode << 16, 4), Put(central, offset, 4);
        mCentral += central + name;
        ++mCount;
    }
    void Write(const std::string& path) const
    {
        std::string end;
        Put(end, 0x06054b50, 4), Put(end, 0, 2), Put(end, 0, 2), Put(end, mCount, 2), Put(end, mCount, 2);
        Put(end, static_cast<std::uint32_t>(mCentral.size()), 4), Put(end, static_cast<std::uint32_t>(mLocal.size()), 4);
        Put(end, 0, 2);
        std::ofstream(path, std::ios::binary) << mLocal << mCentral << end;
    }

private:
    static void Put(std::string& out, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    std::string mLocal;
    std::string mCentral;
    std::uint32_t mCount = 0;
};

} // namespace Velquin::JuceVelquinLib::Testing
