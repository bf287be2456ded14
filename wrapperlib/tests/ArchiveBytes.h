#pragma once
// Golden bytes of the portable binary archive, written out by hand for the codec tests.
#include <initializer_list>
#include <string>

namespace ArchiveBytes {

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

// Signature length 22, the signature, library version 10, flags 0: 27 bytes.
inline std::string Header()
{
    return Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0A, 0x00});
}

} // namespace ArchiveBytes
