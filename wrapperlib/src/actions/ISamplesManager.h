#pragma once
// The value of a sample parameter. The samples manager's own operations join this interface with
// the samples manager; the record is what data parameters and presets carry.
// Thread: any (plain value).
#include <cstdint>
#include <string>

namespace Velquin::WrapperLib {

class ISamplesManager
{
public:
    virtual ~ISamplesManager() = default;

    // One sample file: a path relative to node pathIndex of indexer indexerId, or a full path when
    // pathIndex is -1.
    struct AudioSample
    {
        static constexpr std::size_t kNameSize = 256;

        char name[kNameSize];
        std::uint64_t nameLength;
        std::int32_t indexerId;
        std::int32_t pathIndex;

        AudioSample();
        // Default record, then the archive read from the bytes; a failure is logged and keeps
        // what was read before it.
        static AudioSample FromBinaryString(const std::string& bytes);

        // At most 255 bytes are kept; the ids are not touched.
        void SetName(const std::string& text);
        // Backslashes become '/'.
        void SetPath(const std::string& path);
        // The name up to its first zero byte.
        std::string GetName() const;

        std::string ToBinaryString() const;
    };
};

} // namespace Velquin::WrapperLib
