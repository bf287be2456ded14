#pragma once
// The feedback stream a stream parameter names: the address in the first 8 bytes of its data block.
// Thread: any (it only reads the bytes given).
#include "basictools/IFeedbackStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Velquin::JuceVelquinLib::StreamAddress {

// Null for a block shorter than an address or holding a null one.
inline IFeedbackStream* Read(const void* data, std::size_t size)
{
    std::uint64_t bits = 0;
    if (data == nullptr || size < sizeof(bits))
        return nullptr;
    std::memcpy(&bits, data, sizeof(bits));
    return reinterpret_cast<IFeedbackStream*>(static_cast<std::uintptr_t>(bits));
}

} // namespace Velquin::JuceVelquinLib::StreamAddress
