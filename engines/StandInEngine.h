#pragma once
// The engine the product ships with: a stereo chorus (a modulated delay with feedback) whose LFO
// restarts on every note-on. It is a separate shared object that the plug-in loads by name at run
// time; this header only names its parameters for the description XML and the tests.
//
// Interface version 4, 2 inputs, 2 outputs, no side-chain, 3 feedback streams, one value per sample:
// 0 the LFO in 0..1, 1 the left output, 2 the left input (for the scope and the tracer).
// Block size 64 samples up to 50 kHz, 128 up to 100 kHz, 256 above.
// Latency: kLatencySamples inside the engine (the dry path is tapped from the same delay line as the
// wet path, at its shortest delay, so dry and wet stay aligned), plus one block for the plug-in's
// rebuffering; GetLatencySamples answers both together.
//
// Parameters (engine id, name, values; every value the engine receives is normalised 0..1):
//   100 "Rate"      continuous  LFO rate, 0.05 Hz * 200^x (0.05 .. 10 Hz)
//   101 "Depth"     continuous  sweep of the wet delay, 0 .. 5 ms
//   102 "Mix"       continuous  0 dry .. 1 wet
//   103 "Feedback"  continuous  wet feedback, 0 .. 0.9
//   104 "Waveform"  3 values    sine, triangle, square (x = value / 2)
//   110 "LFO"       output      the LFO at the end of the last block (one output parameter per
//                               collection)
//   111 "InputLevel"  output    the last block's input peak, |sample| of either channel, 0..1
//   112 "OutputLevel" output    the last block's output peak, the same way
//   120 "Report"    data        setting it asks for a report: the next block answers with one output
//                               message on the same id holding "rate=R depth=D mix=M feedback=F wave=W"
// MIDI: every input event is echoed to the MIDI output (same offset in its block); a note-on with
// velocity restarts the LFO at its offset.
// Outputs (parameters, messages, MIDI) gather until the plug-in collects them and stay valid until
// the next block after that.
// Thread: one handler drives the engine; parameters may be set from another thread between blocks.
#include <cstdint>

namespace TessarinQEngine {

constexpr uint32_t kRate = 100;
constexpr uint32_t kDepth = 101;
constexpr uint32_t kMix = 102;
constexpr uint32_t kFeedback = 103;
constexpr uint32_t kWaveform = 104;
constexpr uint32_t kLfoOut = 110;
constexpr uint32_t kInputLevel = 111;
constexpr uint32_t kOutputLevel = 112;
constexpr uint32_t kReport = 120;

constexpr uint32_t kLfoStream = 0;
constexpr uint32_t kOutputStream = 1;
constexpr uint32_t kInputStream = 2;
constexpr uint32_t kFeedbackStreamCount = 3;

constexpr uint32_t kParameterCount = 9;
constexpr uint32_t kWaveformValues = 3;
constexpr uint32_t kLatencySamples = 16;
constexpr uint32_t kMaxOutputEvents = 256;
constexpr uint32_t kOutputParameterCount = 3; // LFO, input level, output level

// Defaults (normalised).
constexpr float kDefaultRate = 0.5f;
constexpr float kDefaultDepth = 0.5f;
constexpr float kDefaultMix = 0.5f;
constexpr float kDefaultFeedback = 0.f;
constexpr float kDefaultWaveform = 0.f;

// Shortest wet delay beyond the latency, in seconds; the sweep adds up to kSweepSeconds.
constexpr double kBaseDelaySeconds = 0.007;
constexpr double kSweepSeconds = 0.005;

inline uint32_t BlockSizeForRate(float sampleRate)
{
    return sampleRate <= 50000.f ? 64u : (sampleRate <= 100000.f ? 128u : 256u);
}

} // namespace TessarinQEngine
