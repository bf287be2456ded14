/*
 * Fills the fixed-size sample record from text and turns it into archive bytes and back.
 * ToBinaryString and FromBinaryString must keep the same field order, since the archive carries no
 * field names. The name travels as its whole buffer, which is why SetName leaves no stale bytes in
 * it.
 */
#include "basictools/Log.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"
#include "jucevelquinlib/src/Samples/PortableBinaryArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Velquin::WrapperLib {

using AudioSample = ISamplesManager::AudioSample;

AudioSample::AudioSample()
{
    SetName(std::string());
    indexerId = -1;
    pathIndex = -1;
}

void AudioSample::SetName(const std::string& text)
{
    // The whole buffer is cleared, or the tail of an earlier, longer name would reach the archive.
    std::memset(name, 0, sizeof(name));
    const int written = std::snprintf(name, sizeof(name), "%s", text.c_str());
    // Counts the bytes kept, not the bytes given: a text of 300 bytes gives 255.
    nameLength = written < 0 ? 0 : std::min<std::uint64_t>(std::strlen(text.c_str()), kNameSize - 1);
}

void AudioSample::SetPath(const std::string& path)
{
    std::string forward = path;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    SetName(forward);
}

std::string AudioSample::GetName() const
{
    // A name read from an archive may fill all 256 bytes without a zero, so the search is bounded
    // and nameLength is not relied on.
    const void* end = std::memchr(name, 0, sizeof(name));
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : sizeof(name);
    return std::string(name, length);
}

std::string AudioSample::ToBinaryString() const
{
    PortableBinaryWriter archive;
    archive.WriteClassPreamble();
    archive.WriteRaw(name, sizeof(name));
    archive.WriteInteger(static_cast<std::int64_t>(nameLength));
    archive.WriteInteger(indexerId);
    archive.WriteInteger(pathIndex);
    return archive.GetBytes();
}

AudioSample AudioSample::FromBinaryString(const std::string& bytes)
{
    AudioSample sample;
    try
    {
        PortableBinaryReader archive(bytes);
        archive.ReadClassPreamble();
        // ReadRaw checks the size before it copies, so a short input leaves the default empty
        // name, not half of one.
        archive.ReadRaw(sample.name, sizeof(sample.name));
        sample.nameLength = archive.ReadUInt64();
        sample.indexerId = archive.ReadInt32();
        sample.pathIndex = archive.ReadInt32();
    }
    catch (const ArchiveException& e)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError,
                  "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", e.what());
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "[AudioSample]: Unable to deserialize audio sample data with error : ",
                  e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "[AudioSample]: Unable to deserialize audio sample data");
    }
    return sample;
}

} // namespace Velquin::WrapperLib
