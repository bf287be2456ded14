#pragma once
// The one road to MIDI ports: list, open and send on an output; open, start and stop an input. The
// process uses JUCE's ports (the ALSA sequencer) unless a test installed another layer, such as the
// in-process loopback with scripted devices.
// Thread: listing and opening on the message thread; an output sends from any thread; an input's handler
// is called on the thread that delivers its MIDI (JUCE's input thread, or the loopback's sender).
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {

// The maker's SysEx manufacturer id, three-byte form: it follows F0 in every System Exclusive message to
// and from the maker's hardware.
inline constexpr std::uint8_t kMakerSysExId[3] = {0x00, 0x21, 0x7C};

struct MidiPortInfo
{
    std::string mName;
    std::string mIdentifier; // how the layer opens the port
};

class MidiInputPort;

// Receives everything a started input delivers.
class MidiInputHandler
{
public:
    virtual ~MidiInputHandler() = default;
    virtual void HandleIncomingMidi(MidiInputPort& source, const juce::MidiMessage& message) = 0;
};

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default; // closes the port
    virtual const std::string& GetName() const = 0;
    virtual void SendMessageNow(const juce::MidiMessage& message) = 0;
};

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default; // stops and closes the port
    virtual const std::string& GetName() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

class MidiPortLayer
{
public:
    virtual ~MidiPortLayer() = default;
    virtual std::vector<MidiPortInfo> ListOutputs() = 0;
    virtual std::vector<MidiPortInfo> ListInputs() = 0;
    // Null when the port can't be opened.
    virtual std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& port) = 0;
    virtual std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& port, MidiInputHandler& handler) = 0;

    // The process's layer: JUCE's, or the one installed last.
    static MidiPortLayer& Get();
    // nullptr puts JUCE's back. The installed layer must outlive its use.
    static void Install(MidiPortLayer* layer);
};

// The names of a port list, in port order.
std::vector<std::string> PortNames(const std::vector<MidiPortInfo>& ports);

// The layer on JUCE's MIDI devices.
class JuceMidiPorts : public MidiPortLayer
{
public:
    std::vector<MidiPortInfo> ListOutputs() override;
    std::vector<MidiPortInfo> ListInputs() override;
    std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& port) override;
    std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& port, MidiInputHandler& handler) override;
};

} // namespace JuceVelquinLib
} // namespace Velquin
