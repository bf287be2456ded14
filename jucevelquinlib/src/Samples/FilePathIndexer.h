#pragma once
// The value of an indexer parameter: a small table of folder paths whose nodes may refer to nodes
// of a parent indexer, so that sample paths can be stored relative to a folder.
// Thread: any (plain value; the samples manager owns and changes its indexers on the message thread).
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::WrapperLib {

class FilePathIndexer
{
public:
    static constexpr std::int32_t kDefaultCapacity = 16;
    static constexpr std::size_t kNodeNameSize = 260;

    struct PathNode
    {
        std::int32_t parentIndex = -1; // -1: a root node, whose name is a full folder path
        char name[kNodeNameSize] = {}; // empty: a free node
    };

    // A capacity of 0 or less gives 16.
    FilePathIndexer(std::int32_t id, std::int32_t capacity);
    FilePathIndexer(const FilePathIndexer& other);
    FilePathIndexer(FilePathIndexer&& other) = default;
    FilePathIndexer& operator=(const FilePathIndexer& other) = default;
    FilePathIndexer& operator=(FilePathIndexer&& other) = default;
    virtual ~FilePathIndexer() = default;

    // Count 0, id -1, parent -1, capacity 16 and 16 free nodes, then the archive read from the bytes;
    // a failure is logged and keeps what was read before it (an id of -1 tells an unreadable value).
    static FilePathIndexer FromBinaryString(const std::string& bytes);
    std::string ToBinaryString() const;

    // Index of the first node whose name equals the text; -1 when none or the text is too long.
    // The empty text finds the first free node.
    std::int32_t FindPath(const std::string& text) const;

    std::int32_t count = 0;
    std::int32_t id;
    std::int32_t parentId = -1;
    std::int32_t capacity;
    std::vector<PathNode> nodes;
};

} // namespace Velquin::WrapperLib
