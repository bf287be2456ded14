/*
 * Keeps the processor records in an append-only list, so that a record's id stays equal to its
 * index, and answers look-ups by index or exact name with references instead of copies.
 */
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include "basictools/Log.h"

namespace Velquin {
namespace WrapperLib {

namespace {
}

bool ProcessorDescriptors::AddProcessorDescriptor(const std::string& libraryPath, const std::string& instanceName,
                                                  bool isMain)
{
    if (libraryPath.empty() || instanceName.empty())
    {
        VLOG(LogChannel::kDescription, CLog::kError, "empty id or type of descriptor");
        return false;
    }
    ProcessorDescriptor descriptor;
    descriptor.mLibraryPath = libraryPath;
    descriptor.mProcessorInstanceName = instanceName;
    // Taken before the push, so it is the index the record is about to get: 0 for the first, 2
    // when two are already held.
    descriptor.mProcessorId = static_cast<std::int32_t>(mDescriptors.size());
    descriptor.mIsMain = isMain;
    mDescriptors.push_back(std::move(descriptor));
    return true;
}

// The reference points into the vector, so a later add may reallocate and leave it dangling. An id
// of -1 arrives as 4294967295 and misses.
const ProcessorDescriptor& ProcessorDescriptors::GetProcessorDescriptor(std::uint32_t index) const
{
    if (index < mDescriptors.size())
        return mDescriptors[index];
    VLOG(LogChannel::kDescription, CLog::kError, "parameter not found");
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::FindProcessorDescriptor(const std::string& instanceName) const
{
    // In list order, so the earliest of duplicate names wins.
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mProcessorInstanceName == instanceName)
            return descriptor;
    VLOG(LogChannel::kDescription, CLog::kError, "ProcessorDescriptors: processor not found: " + instanceName);
    return mDefaultDescriptor;
}

std::string ProcessorDescriptors::Dump() const
{
    std::string text;
    for (std::size_t i = 0; i < mDescriptors.size(); ++i)
    {
        const ProcessorDescriptor& d = mDescriptors[i];
        // The main flag is not printed.
        text += "ProcessorDescriptor idx" + std::to_string(i) + " Type:" + d.mLibraryPath +
                " Name:" + d.mProcessorInstanceName + " Id:" + std::to_string(d.mProcessorId) + "\n";
    }
    return text;
}

} // namespace WrapperLib
} // namespace Velquin
