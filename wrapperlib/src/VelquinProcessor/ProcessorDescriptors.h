#pragma once
// The engine processors that the main description names: library path, instance name, position and
// whether it is the main one. Filled once per process by the description reader, then only read.
// Thread: filled under the description loader's lock; read by the controller and the slot mixer after.
#include "basictools/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

struct ProcessorDescriptor
{
    std::string mLibraryPath;
    std::string mProcessorInstanceName; // unique in the list; empty marks a failed lookup
    std::int32_t mProcessorId = -1;     // position in the list
    bool mIsMain = false;
};

class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    ~ProcessorDescriptors() override = default;

    // Refuses (and logs) an empty path or name. Duplicate names are the caller's to refuse.
    bool AddProcessorDescriptor(const std::string& libraryPath, const std::string& instanceName, bool isMain);
    // Failed lookups log and answer the default record (empty name, index -1).
    const ProcessorDescriptor& GetProcessorDescriptor(std::uint32_t index) const;
    const ProcessorDescriptor& FindProcessorDescriptor(const std::string& instanceName) const;
    // One line per record: "ProcessorDescriptor idx<i> Type:<path> Name:<name> Id:<index>".
    std::string Dump() const;

    const std::vector<ProcessorDescriptor>& GetDescriptors() const { return mDescriptors; }

private:
    friend class CSingleton<ProcessorDescriptors>;
    ProcessorDescriptors() = default;

    std::vector<ProcessorDescriptor> mDescriptors;
    ProcessorDescriptor mDefaultDescriptor;
};

} // namespace WrapperLib
} // namespace Velquin
