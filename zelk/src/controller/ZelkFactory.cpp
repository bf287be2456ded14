#include "zelk/src/controller/ZelkFactory.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "zelk/src/controller/ZelkController.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <exception>

namespace Velquin {
namespace Zelk {

namespace {

const char* const kVendor = "Velquin";
const char* const kVendorUrl = "https://www.velquin.example";
const char* const kVendorEmail = "support@velquin.example";
const char* const kSubCategories = "Fx|Modulation";
const char* const kSdkVersion = "VST 3.6.13";

// Four ASCII letters each, read as big-endian numbers: the maker, "AVIS", the product code, "Proc".
// The class id is these four values. The SDK lays them out in memory per platform (here each value
// big-endian, so the 16 bytes read "VelqAVISZelkProc"); hosts that match a plug-in across platforms
// compare the four values, which are the same everywhere.
constexpr Steinberg::uint32 kClassIdMaker = 0x56656C71;   // "Velq"
constexpr Steinberg::uint32 kClassIdAvis = 0x41564953;    // "AVIS"
constexpr Steinberg::uint32 kClassIdProduct = 0x5A656C6B; // "Zelk"
constexpr Steinberg::uint32 kClassIdProc = 0x50726F63;    // "Proc"

} // namespace

const Steinberg::PFactoryInfo& GetZelkFactoryInfo()
{
    static const Steinberg::PFactoryInfo info(kVendor, kVendorUrl, kVendorEmail, Steinberg::PFactoryInfo::kUnicode);
    return info;
}

const Steinberg::PClassInfo2& GetZelkClassInfo()
{
    // Filled once per process; the initialisation of a local static is safe against concurrent first calls.
    static const Steinberg::PClassInfo2 info(
        Steinberg::FUID(kClassIdMaker, kClassIdAvis, kClassIdProduct, kClassIdProc), Steinberg::PClassInfo::kManyInstances,
        kVstAudioEffectClass, kCurrentProductDisplayName, 0, kSubCategories, "", WrapperLib::kPluginVersion, kSdkVersion);
    return info;
}

Steinberg::FUnknown* CreateZelkController(void*)
{
    try
    {
        return static_cast<Steinberg::Vst::IEditController*>(new ZelkController);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "could not create instance of controller\n", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "could not create instance of controller\n");
    }
    return nullptr;
}

void RegisterZelkClasses(Steinberg::CPluginFactory& factory)
{
    factory.registerClass(&GetZelkClassInfo(), CreateZelkController);
}

} // namespace Zelk
} // namespace Velquin
