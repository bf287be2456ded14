/*
 * Finds which MIDI input and output ports belong to a given device, either by the device's name
 * within the port names or by sending an identity request and checking the reply. One callback
 * object serves all the open inputs: it checks the first reply, keeps its verdict and raises a
 * flag, while the identity search sends to one output at a time and polls that flag. The identity
 * search opens no inputs itself and relies on those left open by the constructor or by the name
 * search. Result indices are positions in the port lists held by the detector.
 */
#include "jucevelquinlib/src/MidiDevices/HWDetector.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <cstring>
#include <sstream>
#include <thread>

namespace Velquin {
namespace JuceVelquinLib {

namespace {

constexpr int kNamePasses = 5;
constexpr int kRequestsPerOutput = 5;
// Ten steps of 100 ms give each request one second, so a silent output costs five seconds in all.
constexpr int kWaitSteps = 10;
constexpr std::chrono::milliseconds kStep{100};
constexpr std::size_t kReplySize = 16; // up to the end of the software revision

void Notice(const std::string& text)
{
    CLog::Log(LogChannel::kMidi, CLog::kNotice, text);
}

} // namespace

MidiDevices::MidiCallback::MidiCallback(const Device& source)
{
    device.name = source.name;
    device.kind = source.kind;
    device.vendorId = source.vendorId;
    device.productIds = source.productIds;
    device.altProductIds = source.altProductIds;
    device.connectedProductId = source.connectedProductId;
    device.label = source.label;
    device.identity = source.identity;
    device.deviceId = source.deviceId;
    device.softwareRevision = source.softwareRevision;
}

// Takes the first reply after ClearReplied and ignores the rest until the flag is cleared again.
void MidiDevices::MidiCallback::HandleIncomingMidi(MidiInputPort& source, const juce::MidiMessage& message)
{
    if (replied.load())
        return;
    const std::uint8_t* bytes = message.getRawData();
    const std::size_t size = static_cast<std::size_t>(message.getRawDataSize());
    // A reply too short to hold the identity and revision is no reply.
    if (size < kReplySize || bytes[0] != 0xF0 || bytes[4] != 0x02)
        return;
    std::ostringstream info;
    // The casts print numbers; a std::uint8_t would be streamed as a character.
    info << "Device info : " << int(bytes[8]) << ' ' << int(bytes[9]) << ' ' << int(bytes[10]) << ' ' << int(bytes[11]);
    Notice(info.str());
    if (std::memcmp(bytes + 5, kMakerSysExId, 3) != 0 || std::memcmp(bytes + 8, device.identity.data(), 4) != 0)
    {
        // SysEx data bytes stay below 0x80, so 0xFF can't be mistaken for a device id.
        verdict.store(0xFF);
    }
    else
    {
        verdict.store(bytes[2]);
        replyingInput.store(&source);
        Notice("Good detection for device " + source.GetName());
        std::memcpy(device.softwareRevision.data(), bytes + 12, 4);
    }
    // Raised last: the waiting thread reads the verdict and the replying input once it sees this
    // flag.
    replied.store(true);
}

juce::MidiMessage HWDetector::IdentityRequest()
{
    // The third byte, 0x7F, addresses all device ids, so the request needs no knowledge of the
    // device's own.
    static const std::uint8_t request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    return juce::MidiMessage(request, sizeof(request));
}

HWDetector::HWDetector(const MidiDevices::Device& device) : replyCallback(device)
{
    MidiPortLayer& layer = MidiPortLayer::Get();
    outputNames = layer.ListOutputs();
    inputNames = layer.ListInputs();
    OpenAllInputs(true);
}

HWDetector::~HWDetector()
{
    // The inputs were opened with replyCallback, so they are stopped before that member is
    // destroyed.
    CloseAllInputs();
}

void HWDetector::OpenAllInputs(bool logFailures)
{
    MidiPortLayer& layer = MidiPortLayer::Get();
    openInputs.clear();
    for (std::size_t i = 0; i < inputNames.size(); ++i)
    {
        std::unique_ptr<MidiInputPort> input = layer.OpenInput(inputNames[i], replyCallback);
        const std::string where = std::to_string(i) + " : " + inputNames[i].mName;
        if (input)
        {
            input->Start();
            Notice("[Detection] Open device " + where);
        }
        else if (logFailures)
        {
            Notice("[Detection] Unable to open " + where);
        }
        // A failed input is kept as null, so that positions in openInputs match those in
        // inputNames; DetectByIdentity reports such a position as the input index.
        openInputs.push_back(std::move(input));
    }
}

void HWDetector::CloseAllInputs()
{
    for (std::unique_ptr<MidiInputPort>& input : openInputs)
    {
        if (!input)
            continue;
        input->Stop();
        Notice("[Detection] Close device : " + input->GetName());
        input.reset();
    }
    openInputs.clear();
}

// Makes up to five passes, listing the ports afresh each time so that a device appearing late can
// still be found. A port matches when its name contains the device's name, case included. Both
// directions are needed: finding only one ends in an empty result.
HWDetector::Result HWDetector::DetectByName()
{
    MidiPortLayer& layer = MidiPortLayer::Get();
    const std::string& name = replyCallback.device.name;
    Result result;
    bool outputFound = false;
    bool inputFound = false;
    for (int pass = 0; pass < kNamePasses; ++pass)
    {
        outputNames = layer.ListOutputs();
        inputNames = layer.ListInputs();
        for (std::size_t i = 0; i < outputNames.size() && !outputFound; ++i)
        {
            // Opened only to prove that the port is usable; it closes again at the end of this
            // round.
            std::unique_ptr<MidiOutputPort> output = layer.OpenOutput(outputNames[i]);
            if (output && outputNames[i].mName.find(name) != std::string::npos)
            {
                result.outputIndex = static_cast<std::int64_t>(i);
                outputFound = true;
            }
        }
        // Drops the inputs of the constructor or the previous pass, so that openInputs is rebuilt
        // in step with the new inputNames.
        CloseAllInputs();
        for (std::size_t i = 0; i < inputNames.size(); ++i)
        {
            const std::string where = std::to_string(i) + " : " + inputNames[i].mName;
            std::unique_ptr<MidiInputPort> input = layer.OpenInput(inputNames[i], replyCallback);
            if (!input)
            {
                Notice("[Detection] Unable to open " + where);
                openInputs.push_back(nullptr);
                continue;
            }
            input->Start();
            Notice("[Detection] Open device " + where);
            openInputs.push_back(std::move(input));
            if (inputNames[i].mName.find(name) != std::string::npos)
            {
                result.inputIndex = static_cast<std::int64_t>(i);
                inputFound = true;
                // Later inputs stay unopened; the matching one remains open and started.
                break;
            }
        }
        if (outputFound && inputFound)
        {
            result.found = true;
            return result;
        }
        if (pass + 1 < kNamePasses)
            std::this_thread::sleep_for(kStep);
    }
    return Result{};
}

HWDetector::Result HWDetector::DetectByIdentity(std::uint8_t expectedDeviceId)
{
    MidiPortLayer& layer = MidiPortLayer::Get();
    for (std::size_t i = 0; i < outputNames.size(); ++i)
    {
        std::unique_ptr<MidiOutputPort> output = layer.OpenOutput(outputNames[i]);
        if (!output)
            continue;
        for (int request = 0; request < kRequestsPerOutput; ++request)
        {
            // Cleared before sending, or a quick reply could be wiped out and the wait would run
            // to its end.
            replyCallback.ClearReplied();
            output->SendMessageNow(IdentityRequest());
            for (int step = 0; step < kWaitSteps && !replyCallback.replied.load(); ++step)
                std::this_thread::sleep_for(kStep);
            if (!replyCallback.replied.load())
            {
                Notice("No product responded !");
                continue;
            }
            const std::uint8_t verdict = replyCallback.verdict.load();
            if (verdict == 0xFF)
            {
                Notice("Bad product responded !");
                // Another product answers on this output, so repeating the request is pointless
                // and the search moves to the next one.
                break;
            }
            // A reply carrying 0x7F, the id for all devices, is accepted whatever id was expected.
            // With any other id the request is sent again, up to the limit.
            if (verdict == expectedDeviceId || verdict == 0x7F)
            {
                Result result;
                result.found = true;
                result.outputIndex = static_cast<std::int64_t>(i);
                // The pointer is only compared with the open inputs, to turn the replying port
                // into its index.
                const MidiInputPort* replying = replyCallback.replyingInput.load();
                for (std::size_t k = 0; k < openInputs.size(); ++k)
                    if (openInputs[k] && openInputs[k].get() == replying)
                        result.inputIndex = static_cast<std::int64_t>(k);
                return result;
            }
            Notice("Good Product - Bad id !");
        }
    }
    return Result{};
}

} // namespace JuceVelquinLib
} // namespace Velquin
