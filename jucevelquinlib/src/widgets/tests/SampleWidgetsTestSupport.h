#pragma once
// The sample widgets' tests: signals and slots reached by name, a shared message popup, and the sample
// parameters' fixture (a data parameter for the sample record and one of 16 bytes for the short name).
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/Samples/tests/SampleWavs.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <string>

namespace Velquin::Testing {

// The component's signal of that signature, null when it has none under the name.
template <typename Sig>
boost::signals2::signal<Sig>* SignalOf(UI::SmartComponent& component, const std::string& name)
{
    UI::SignalSlotEntry entry;
    if (!component.GetSignal(name, entry))
        return nullptr;
    return boost::any_cast<boost::signals2::signal<Sig>*>(entry.value);
}

// The component's slot of that signature, empty when it has none under the name.
template <typename Sig>
std::function<Sig> SlotOf(UI::SmartComponent& component, const std::string& name)
{
    UI::SignalSlotEntry entry;
    if (!component.GetSlot(name, entry))
        return {};
    return boost::any_cast<std::function<Sig>>(entry.value);
}

// The editor's shared popup: title, message and three buttons.
inline std::string SharedPopupXml()
{
    std::string xml = R"(<message-popup title="MessagePopup" x="20" y="20" w="300" h="160" hide="1">)"
                      R"(<icon-button title="MessagePopup Title" x="0" y="0" w="300" h="30" icon-font="Velquin.ttf"/>)"
                      R"(<smartcomponent title="MessagePopup Message" x="0" y="40" w="300" h="60" fontsize="14"/>)";
    for (int i = 1; i <= 3; ++i)
        xml += "<button title=\"MessagePopup Buttons " + std::to_string(i) + "\" x=\"" + std::to_string(10 + 95 * (i - 1)) +
               "\" y=\"125\" w=\"90\" h=\"30\"/>";
    return xml + "</message-popup>";
}

// Makes the data parameter `id` hold `size` zero bytes.
inline void MakeDataParam(TestParam& param, std::size_t size)
{
    param.data = true;
    param.bytes.assign(size, 0);
}

// Sets VELQUIN_TEST_SNDFILE for its life: libsndfile cannot be loaded meanwhile.
class NoSndFile
{
public:
    NoSndFile() { ::setenv("VELQUIN_TEST_SNDFILE", "/nonexistent/libsndfile.so.1", 1); }
    ~NoSndFile() { ::unsetenv("VELQUIN_TEST_SNDFILE"); }
    NoSndFile(const NoSndFile&) = delete;
    NoSndFile& operator=(const NoSndFile&) = delete;
};

} // namespace Velquin::Testing
