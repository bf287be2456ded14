/*
 * Holds the path table's copying, lookup and archive form. The count, capacity and number of nodes
 * are stored separately and may disagree after FromBinaryString, so the loops here run over the
 * node vector itself. ToBinaryString and FromBinaryString mirror each other field by field, and a
 * change to one needs the same change in the other.
 */
#include "jucevelquinlib/src/Samples/FilePathIndexer.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/Samples/PortableBinaryArchive.h"

#include <algorithm>
#include <cstring>

namespace Velquin::WrapperLib {

FilePathIndexer::FilePathIndexer(std::int32_t indexerId, std::int32_t maxPaths)
    : id(indexerId), capacity(maxPaths > 0 ? maxPaths : kDefaultCapacity)
{
    // Sized from the corrected capacity, not from maxPaths: a maxPaths of 0 gives 16 nodes.
    nodes.resize(static_cast<std::size_t>(capacity));
}

FilePathIndexer::FilePathIndexer(const FilePathIndexer& other)
    : count(other.count), id(other.id), parentId(other.parentId), capacity(other.capacity)
{
    // A value read from a preset may hold fewer nodes than its capacity field (or a nonsense
    // capacity): never read past the source's nodes nor size the copy from an unchecked number.
    const std::size_t available = other.nodes.size();
    const bool capacityFits = other.capacity >= 0 && static_cast<std::size_t>(other.capacity) <= available;
    // With 5 nodes, a capacity of 2 copies the first 2, while a capacity of 16 or -1 copies all 5.
    // The capacity field itself is copied unchanged.
    nodes.resize(capacityFits ? static_cast<std::size_t>(other.capacity) : available);
    std::copy_n(other.nodes.begin(), std::min(nodes.size(), available), nodes.begin());
}

std::int32_t FilePathIndexer::FindPath(const std::string& text) const
{
    // A name of exactly 260 bytes fits, as it needs no closing zero; 261 bytes cannot match.
    if (text.size() > kNodeNameSize)
        return -1;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const char* name = nodes[i].name;
        const void* end = std::memchr(name, 0, kNodeNameSize);
        // Without a zero the name fills the whole field. Comparing lengths first keeps "a/b" from
        // matching a node named "a/bc".
        const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : kNodeNameSize;
        if (length == text.size() && std::memcmp(name, text.data(), length) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::string FilePathIndexer::ToBinaryString() const
{
    PortableBinaryWriter archive;
    archive.WriteClassPreamble();
    archive.WriteInteger(count);
    archive.WriteInteger(id);
    archive.WriteInteger(parentId);
    archive.WriteInteger(capacity);
    archive.WriteClassPreamble(); // the node vector
    archive.WriteInteger(static_cast<std::int64_t>(nodes.size()));
    archive.WriteInteger(0); // item version
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        // The item class is described once, ahead of the first node; an empty table has no such
        // preamble. The reader makes the same test.
        if (i == 0)
            archive.WriteClassPreamble();
        archive.WriteInteger(nodes[i].parentIndex);
        archive.WriteRaw(nodes[i].name, kNodeNameSize);
    }
    return archive.GetBytes();
}

FilePathIndexer FilePathIndexer::FromBinaryString(const std::string& bytes)
{
    FilePathIndexer indexer(-1, kDefaultCapacity);
    try
    {
        PortableBinaryReader archive(bytes);
        archive.ReadClassPreamble();
        indexer.count = archive.ReadInt32();
        indexer.id = archive.ReadInt32();
        indexer.parentId = archive.ReadInt32();
        indexer.capacity = archive.ReadInt32();
        archive.ReadClassPreamble();
        // Drops the 16 default nodes, or the nodes read would be appended after them. A failure
        // before this point keeps those defaults; a later one leaves just the nodes read in full.
        indexer.nodes.clear();
        const std::uint64_t nodeCount = archive.ReadUInt64();
        archive.ReadInteger(4); // item version
        // Each node takes at least its size byte and its name: refuse a count the bytes cannot
        // hold before reserving anything for it.
        if (nodeCount > archive.GetRemaining() / (1 + kNodeNameSize))
            throw ArchiveException("input stream error");
        // A node takes at least 261 bytes, so with 1000 bytes remaining a count above 3 has
        // already been refused.
        indexer.nodes.reserve(static_cast<std::size_t>(nodeCount));
        for (std::uint64_t i = 0; i < nodeCount; ++i)
        {
            if (i == 0)
                archive.ReadClassPreamble();
            PathNode node;
            node.parentIndex = archive.ReadInt32();
            archive.ReadRaw(node.name, kNodeNameSize);
            // Added only once both fields are read, so a node cut short is not kept.
            indexer.nodes.push_back(node);
        }
    }
    catch (const ArchiveException& e)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError,
                  "[FILE PATH INDEXER]: Unable to deserialize indexer data, boost exception: ", e.what());
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError,
                  "[FILE PATH INDEXER]: Unable to deserialize indexer data with error : ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "[FILE PATH INDEXER]: Unable to deserialize indexer data");
    }
    // Built in place or moved, so the copy constructor does not trim the nodes to the capacity
    // read.
    return indexer;
}

} // namespace Velquin::WrapperLib
