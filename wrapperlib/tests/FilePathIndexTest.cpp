#include "ArchiveBytes.h"
#include "LogCapture.h"
#include "jucevelquinlib/src/Samples/FilePathIndexer.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velquin::WrapperLib;
using ArchiveBytes::Bytes;
using ArchiveBytes::Header;

namespace {

void SetNode(FilePathIndexer& indexer, std::size_t index, const char* name, std::int32_t parent)
{
    std::memset(indexer.nodes[index].name, 0, FilePathIndexer::kNodeNameSize);
    std::strncpy(indexer.nodes[index].name, name, FilePathIndexer::kNodeNameSize - 1);
    indexer.nodes[index].parentIndex = parent;
}

void ExpectSameIndexer(const FilePathIndexer& a, const FilePathIndexer& b)
{
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.parentId, b.parentId);
    EXPECT_EQ(a.capacity, b.capacity);
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i)
    {
        EXPECT_EQ(a.nodes[i].parentIndex, b.nodes[i].parentIndex) << i;
        EXPECT_EQ(0, std::memcmp(a.nodes[i].name, b.nodes[i].name, FilePathIndexer::kNodeNameSize)) << i;
    }
}

} // namespace

TEST(FilePathIndex, DefaultIndexArchiveIsTheGoldenBytes)
{
    const FilePathIndexer indexer(-1, 0);
    EXPECT_EQ(indexer.capacity, 16);
    ASSERT_EQ(indexer.nodes.size(), 16u);
    for (const auto& node : indexer.nodes)
    {
        EXPECT_EQ(node.parentIndex, -1);
        EXPECT_EQ(node.name[0], '\0');
    }

    // preamble, count 0, id -1, parent -1, capacity 16; vector preamble, 16 nodes, item version 0;
    // node preamble, then each node: parent -1 and 260 name bytes.
    std::string golden = Header() + Bytes({0x00, 0x00, 0x00, 0xFF, 0x01, 0xFF, 0x01, 0x01, 0x10}) +
                         Bytes({0x00, 0x00, 0x01, 0x10, 0x00}) + Bytes({0x00, 0x00});
    for (int i = 0; i < 16; ++i)
        golden += Bytes({0xFF, 0x01}) + std::string(260, '\0');
    ASSERT_EQ(golden.size(), 4235u);
    EXPECT_EQ(indexer.ToBinaryString(), golden);
}

TEST(FilePathIndex, RoundTripKeepsEveryFieldAndNode)
{
    FilePathIndexer indexer(3, 20);
    indexer.count = 2;
    indexer.parentId = 0;
    SetNode(indexer, 0, "/home/user/Samples", -1);
    SetNode(indexer, 1, "Loops/120bpm", 0);
    const std::string bytes = indexer.ToBinaryString();
    ExpectSameIndexer(FilePathIndexer::FromBinaryString(bytes), indexer);

    const FilePathIndexer copy(indexer);
    ExpectSameIndexer(copy, indexer);
}

TEST(FilePathIndex, FindPath)
{
    FilePathIndexer indexer(0, 2);
    SetNode(indexer, 0, "/a", -1);
    EXPECT_EQ(indexer.FindPath("/a"), 0);
    EXPECT_EQ(indexer.FindPath(""), 1); // first free node
    EXPECT_EQ(indexer.FindPath("/b"), -1);
    EXPECT_EQ(indexer.FindPath(std::string(261, 'x')), -1);
    SetNode(indexer, 1, "/b", -1);
    EXPECT_EQ(indexer.FindPath(""), -1); // no free node left

    // A name that fills all 260 bytes has no terminator and still compares.
    std::memset(indexer.nodes[1].name, 'y', FilePathIndexer::kNodeNameSize);
    EXPECT_EQ(indexer.FindPath(std::string(260, 'y')), 1);
}

TEST(FilePathIndex, ByteSwappedArchiveIsRead)
{
    std::string bytes = Header();
    bytes.back() = 0x40;
    // count 1, id 2, parent -1, capacity 1; one node with parent index 258 written 01 02.
    bytes += Bytes({0x00, 0x00, 0x01, 0x01, 0x01, 0x02, 0xFF, 0x01, 0x01, 0x01});
    bytes += Bytes({0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02}) + std::string(260, '\0');
    const FilePathIndexer indexer = FilePathIndexer::FromBinaryString(bytes);
    EXPECT_EQ(indexer.id, 2);
    ASSERT_EQ(indexer.nodes.size(), 1u);
    EXPECT_EQ(indexer.nodes[0].parentIndex, 258);
}

TEST(FilePathIndex, RefusedArchivesAreLoggedBeforeAnythingIsAllocated)
{
    LogCapture log;
    const std::string prefix = "[FILE PATH INDEXER]: Unable to deserialize indexer data, boost exception: ";

    // Empty bytes: defaults, told by id -1.
    FilePathIndexer empty = FilePathIndexer::FromBinaryString(std::string());
    EXPECT_EQ(empty.id, -1);
    EXPECT_EQ(empty.capacity, 16);
    EXPECT_EQ(empty.nodes.size(), 16u);
    EXPECT_TRUE(log.Contains(prefix + "input stream error"));

    // A node count of 2^40 with no bytes behind it is refused, not reserved.
    log.Clear();
    const std::string absurd = Header() + Bytes({0x00, 0x00, 0x00, 0x01, 0x05, 0xFF, 0x01, 0x01, 0x10}) +
                               Bytes({0x00, 0x00, 0x06, 0, 0, 0, 0, 0, 0x01, 0x00});
    const FilePathIndexer refused = FilePathIndexer::FromBinaryString(absurd);
    EXPECT_TRUE(log.Contains(prefix + "input stream error")) << log.All();
    EXPECT_EQ(refused.id, 5); // read before the failure
    EXPECT_TRUE(refused.nodes.empty());

    // A sample archive is no index archive: the name's first byte ('K', 75) is read as the size of
    // the count, wider than its field.
    log.Clear();
    ISamplesManager::AudioSample sample;
    sample.SetName("Kick.wav");
    const FilePathIndexer fromSample = FilePathIndexer::FromBinaryString(sample.ToBinaryString());
    EXPECT_TRUE(log.Contains(prefix + "integer cannot be represented")) << log.All();
    EXPECT_EQ(fromSample.count, 0);
    EXPECT_EQ(fromSample.id, -1);
}

TEST(FilePathIndex, CopyNeverReadsPastTheSourceNodes)
{
    // An archive whose capacity field says more nodes than it holds.
    FilePathIndexer indexer(1, 2);
    indexer.capacity = 1000000;
    FilePathIndexer read = FilePathIndexer::FromBinaryString(indexer.ToBinaryString());
    ASSERT_EQ(read.capacity, 1000000);
    ASSERT_EQ(read.nodes.size(), 2u);
    const FilePathIndexer copy(read);
    EXPECT_EQ(copy.nodes.size(), 2u);

    read.capacity = -4;
    EXPECT_EQ(FilePathIndexer(read).nodes.size(), 2u);
    read.capacity = 1;
    EXPECT_EQ(FilePathIndexer(read).nodes.size(), 1u);
}
