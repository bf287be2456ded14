// The rules for the presets of single products: each looks at the parameter values of the working copy,
// reports into the warnings (or, for what it could not correct, the errors) and may correct the copy.
#include "jucevelquinlib/src/SoundDesignManager/PresetGuidelineChecker.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <array>
#include <cmath>
#include <cstring>
#include <regex>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

const char* const kGuidelineChannel = "Preset Guideline";
const std::string kTemplateType = "Template";

// Reading a value the preset lacks adds it at 0, as a saved preset would hold it.
float& Value(PresetData& preset, const std::string& name)
{
    // Because the lookup can insert, even the rules that only report need a preset they may
    // change, and a parameter that is absent cannot be told from one stored at 0. A rule that
    // corrects a value of 0 therefore also corrects a preset that never had the parameter.
    return preset.mValues[name];
}

// Writes to the log and nothing else: a rule that corrects the preset must still set its modified
// flag itself.
void LogModified(const char* tag, const PresetData& preset)
{
    CLog::Log(LogChannel::kCommon, CLog::kWarning, tag, " ", preset.mId.mName, " (modified)");
}

bool IsTemplate(const PresetData& preset)
{
    return preset.mId.mType == kTemplateType;
}

// Shared by several product rules. Any position of the wheel other than exactly 0 is reported, and
// the value is left as it is.
void ModWheelMessage(PresetGuidelineChecker& warnings, PresetData& preset, int index)
{
    const float modWheel = Value(preset, "VST3_CtrlModWheel");
    if (modWheel != 0.0f)
        warnings.ReportGuideline(preset, "Mod Wheel activated " + FormatNumber(modWheel), index);
}

// --- Product 14: five effect slots, each selecting one effect by value.
struct EffectRow
{
    // Name of the parameter that switches the effect on, which is separate from the slot that
    // holds the effect.
    const char* mOnOff;
    // Value an "FX n" parameter has when this effect sits in slot n.
    float mSlotValue;
};
// The order of the rows matters: CheckEffectSlotOrder fills the slots left over after the active
// effects in this order. The number of rows must equal kEffectSlots, since a reordering puts each
// effect in exactly one slot.
constexpr std::array<EffectRow, 5> kEffects = {{{"Flanger On/Off", 0.0f},
                                                {"Phaser On/Off", 0.25f},
                                                {"Redero On/Off", 0.5f},
                                                {"Delay On/Off", 0.75f},
                                                {"Overdrive On/Off", 1.0f}}};
constexpr int kEffectSlots = 5;

// Slots count from 1, so the names run from "FX 1" to "FX 5".
std::string EffectSlot(int slot)
{
    return "FX " + Decimal(slot);
}

// Exact comparison works because 0, 0.25, 0.5, 0.75 and 1 have exact float forms. A value in
// between, such as 0.3, selects no effect and gives null, which callers must test. A slot
// parameter the preset lacks reads as 0 and so counts as the Flanger.
const EffectRow* FindEffect(float slotValue)
{
    for (const EffectRow& row : kEffects)
        if (row.mSlotValue == slotValue)
            return &row;
    return nullptr;
}

// Returns the switch names of the effects that are on, in slot order. A slot with an unknown value
// is passed over, an effect that is on but sits in no slot is not listed, and an effect that sits
// in two slots is listed twice.
std::vector<std::string> ListActiveEffects(PresetData& preset)
{
    std::vector<std::string> active;
    for (int slot = 1; slot <= kEffectSlots; ++slot)
    {
        const EffectRow* row = FindEffect(Value(preset, EffectSlot(slot)));
        if (row && Value(preset, row->mOnOff) != 0.0f)
            active.emplace_back(row->mOnOff);
    }
    return active;
}

// A slot is on when the effect it holds is switched on. A slot value that matches no effect is
// reported as an issue and counts as off.
bool IsEffectSlotOn(PresetGuidelineChecker& warnings, PresetData& preset, int slot, int index)
{
    const EffectRow* row = FindEffect(Value(preset, EffectSlot(slot)));
    if (row)
        return Value(preset, row->mOnOff) > 0.0f;
    warnings.AddIssueForPreset(kEffectSlotValue, "[Ondrel] " + preset.mId.mName, preset, index);
    return false;
}

// Moves the active effects to the front so that slot 5 ends up with one that is off. With Flanger
// to Overdrive in slots 1 to 5 and only Phaser and Overdrive on, the new slot values are 0.25, 1,
// 0, 0.5 and 0.75, which leaves Delay, switched off, in slot 5. The on/off parameters are not
// touched.
void CheckEffectSlotOrder(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings, PresetData& preset,
                          int index, bool& modified)
{
    // Taken before any slot is rewritten, as it is both the source of the new order and the
    // reference for the check at the end.
    const std::vector<std::string> active = ListActiveEffects(preset);
    // The loop ends at the first slot that is off, so later slots are not examined here.
    bool allOn = true;
    for (int slot = 1; slot <= kEffectSlots && allOn; ++slot)
        allOn = IsEffectSlotOn(warnings, preset, slot, index);
    if (allOn)
    {
        // With five effects on, no order can free slot 5, so the preset is reported and left
        // alone.
        warnings.ReportGuideline(preset, "All slots active. Knob 5 will not be accessible on Pelmira", index);
        return;
    }
    // With slot 5 off, the order of the other slots does not matter.
    if (!IsEffectSlotOn(warnings, preset, kEffectSlots, index))
        return;
    warnings.ReportGuideline(preset, "FX 5 active will not be accessible on Pelmira - please reorder your fx", index);
    // The effects that are on come first, in their order, then the others in table order.
    std::vector<float> order;
    for (const std::string& name : active)
        for (const EffectRow& row : kEffects)
            if (name == row.mOnOff)
            {
                order.push_back(row.mSlotValue);
                break;
            }
    for (const EffectRow& row : kEffects)
        if (std::find(active.begin(), active.end(), row.mOnOff) == active.end())
            order.push_back(row.mSlotValue);
    // An active effect held by two slots enters the order twice. Flanger on in slots 1 and 2 with
    // nothing else on gives 2 entries plus the 4 other effects, 6 in all, which do not fit the
    // five slots. The preset is still unchanged at this point.
    if (order.size() != kEffectSlots)
    {
        errors.AddIssueForPreset(kAlgorithm, "[Ondrel] " + preset.mId.mName, preset, index);
        return;
    }
    for (int slot = 1; slot <= kEffectSlots; ++slot)
        Value(preset, EffectSlot(slot)) = order[static_cast<std::size_t>(slot - 1)];
    modified = true;
    // The lists can differ when an effect was on but sat in no slot: the reordering gives it a
    // slot, so it now shows up as active. The new slot values stay in the preset even when this is
    // reported.
    if (ListActiveEffects(preset) != active)
        errors.ReportFailedFix(preset, "Conversion failed", index);
}

// --- Product 12: section volumes.
void CheckSectionVolumes(PresetGuidelineChecker& warnings, PresetData& preset, int index, bool& modified)
{
    // Raising the volume alone would let instruments be heard that a volume of 0 had muted, so
    // they are switched off in the same step. Afterwards neither condition holds, and a second run
    // finds nothing to correct here.
    if ((Value(preset, "Contrabass") > 0.0f || Value(preset, "Cello") > 0.0f) && Value(preset, "Bass Volume") == 0.0f)
    {
        warnings.ReportGuideline(preset,
                                 "Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and "
                                 "set Bass Volume to 0.5 for PM integration",
                                 index);
        Value(preset, "Bass Volume") = 0.5f;
        Value(preset, "Contrabass") = 0.0f;
        Value(preset, "Cello") = 0.0f;
        modified = true;
    }
    // One list serves both the test and the reset below, so an instrument added here is covered by
    // both. The report text names them separately.
    const char* const upper[] = {"Violin", "Viola", "Trumpet", "Humana", "Horn"};
    const bool upperActive =
        std::any_of(std::begin(upper), std::end(upper), [&preset](const char* name) { return Value(preset, name) > 0.0f; });
    if (upperActive && Value(preset, "Upper Volume") == 0.0f)
    {
        warnings.ReportGuideline(preset,
                                 "Some Upper instrument active but Upper Volume is 0 => disable Violin, Viola, Trumpet, "
                                 "Horn and Humana and set Upper Volume to 0.5 for PM integration",
                                 index);
        Value(preset, "Upper Volume") = 0.5f;
        for (const char* name : upper)
            Value(preset, name) = 0.0f;
        modified = true;
    }
}

// --- Products 3 and 8: an LFO on an eight-slot modulation matrix.
struct ModulationSlot
{
    // The three values are written as they are into the parameters that ModulationFields names for
    // the same slot.
    float mSource;
    float mAmount;
    float mTarget;
};
struct ModulationFields
{
    // Endings of the parameter names, which differ by product. The SlotName function puts the slot
    // number and the product's prefix in front of them.
    const char* mSource;
    const char* mAmount;
    const char* mTarget;
};
using SlotName = std::string (*)(int slot, const char* field);

// Sets the first of the eight slots whose source is `free` to the connection; false when none is free.
bool ConnectFirstSlot(PresetData& preset, const ModulationFields& fields, SlotName slot, float free,
                      const ModulationSlot& connection, const char* tag, bool& modified)
{
    // The source alone decides whether a slot is free. Amount and target left over in a free slot
    // are overwritten, so nothing stale remains in the new connection.
    for (int n = 1; n <= 8; ++n)
    {
        if (Value(preset, slot(n, fields.mSource)) != free)
            continue;
        Value(preset, slot(n, fields.mSource)) = connection.mSource;
        Value(preset, slot(n, fields.mAmount)) = connection.mAmount;
        Value(preset, slot(n, fields.mTarget)) = connection.mTarget;
        LogModified(tag, preset);
        modified = true;
        return true;
    }
    // Nothing has been written when no slot is free, and modified keeps its value. The caller
    // reports the failure.
    return false;
}

void CheckModulationInputLfo(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings, PresetData& preset,
                             int index, bool& modified)
{
    // Both values are compared exactly, so they must keep these digits.
    constexpr float kLfo = 0.53333336f;
    // In this product a free slot holds this value and not 0. A slot whose input the preset lacks
    // reads as 0 and is therefore not taken as free.
    constexpr float kFree = 0.8000001f;
    const SlotName slot = [](int n, const char* field) { return "MODULATION0" + Decimal(n) + field; };
    // One slot with the LFO as input is enough, whatever its amount or target.
    for (int n = 1; n <= 8; ++n)
        if (Value(preset, slot(n, "_INPUT")) == kLfo)
            return;
    warnings.ReportGuideline(preset, "LFO not connected on modulation matrix", index);
    const ModulationSlot lfo = {kLfo, 0.5f, 0.31428573f};
    if (!ConnectFirstSlot(preset, {"_INPUT", "_AMOUNT", "_OUTPUT"}, slot, kFree, lfo, "[Orlo]", modified))
        errors.ReportFailedFix(preset, "LFO not connected - no empty slot", index);
    ModWheelMessage(warnings, preset, index);
}

// --- Product 8: an LFO on the matrix, the filter or an oscillator.
void CheckModulationSourceLfo(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings, PresetData& preset,
                              int index, bool& modified)
{
    const SlotName slot = [](int n, const char* field) { return "Modulation " + Decimal(n) + field; };
    // Any source on the filter settles the matter, and the matrix is not looked at.
    if (Value(preset, "VCF Modulation Source") != 0.0f)
        return;
    // A source on an oscillator counts only when that oscillator's mix is away from 0.5. With a
    // source set and the mix at exactly 0.5, the search goes on.
    if (Value(preset, "VCO1 Modulation Source") != 0.0f && Value(preset, "VCO1 Mix") != 0.5f)
        return;
    if (Value(preset, "VCO2 Modulation Source") != 0.0f && Value(preset, "VCO2 Mix") != 0.5f)
        return;
    // Either of two source values counts as an LFO on the matrix. The connection made further down
    // uses the first, 0.875, so a second run finds it here and returns.
    for (const float lfo : {0.875f, 1.0f})
        for (int n = 1; n <= 8; ++n)
            if (Value(preset, slot(n, " Source")) == lfo)
                return;
    warnings.ReportGuideline(preset, "LFO not connected on modulation matrix / filter / vco1 / vco2", index);
    const ModulationSlot lfo = {0.875f, 0.5f, 0.30769232f};
    // In this product a source of 0 marks a free slot, which includes slots the preset has no
    // parameter for.
    if (!ConnectFirstSlot(preset, {" Source", " Amount", " Destination"}, slot, 0.0f, lfo, "[Tulk]", modified))
        errors.ReportFailedFix(preset, "LFO not connected - no empty slot", index);
}

// --- Product 6.
void CheckMatrixLineLfo(PresetGuidelineChecker& warnings, PresetData& preset, int index, bool& modified)
{
    if (Value(preset, "SYNTH_MODE") != 0.0f && Value(preset, "MATRIX_LINE_1") == 0.0f)
    {
        warnings.ReportGuideline(preset, "LFO not connected", index);
        Value(preset, "MATRIX_LINE_1") = 64.0f;
        // The amount is set to 0 explicitly, so that an old amount does not take effect through
        // the line just assigned.
        Value(preset, "MATRIX_AMOUNT1") = 0.0f;
        LogModified("[Savran]", preset);
        modified = true;
    }
    ModWheelMessage(warnings, preset, index);
}

// --- Product 4.
void CheckSustainAndRedero(PresetGuidelineChecker& warnings, PresetData& preset, int index, bool& modified)
{
    // This case and the next exclude each other, as one needs a sustain time other than 0 and the
    // other a time of 0. The first is reported without a correction.
    if (Value(preset, "SUSTAIN_TIME") != 0.0f && Value(preset, "PEDALE_SUSTAIN_ON") == 0.0f)
        warnings.ReportGuideline(preset, "Sustain Time defined but Pedal not activated", index);
    if (Value(preset, "SUSTAIN_TIME") == 0.0f)
    {
        warnings.ReportGuideline(preset, "Sustain Time = 0, No Sustain Effect", index);
        LogModified("[Kestrin]", preset);
        // Both parameters are set together: a time of 1 with the pedal still at 0 would be
        // reported by the check above on the next run.
        Value(preset, "SUSTAIN_TIME") = 1.0f;
        Value(preset, "PEDALE_SUSTAIN_ON") = 1.0f;
        modified = true;
    }
    // All three must be 0 for the report. It is advice, and the depth is not changed.
    if (Value(preset, "ON_REDERO") == 0.0f && Value(preset, "TYPE_REDERO") == 0.0f && Value(preset, "DEPTH_REDERO") == 0.0f)
        warnings.ReportGuideline(
            preset, "Redero Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve efficiency into Pelmira",
            index);
    ModWheelMessage(warnings, preset, index);
}

// --- Product 5.
void CheckFmAmounts(PresetGuidelineChecker& warnings, PresetData& preset, int index)
{
    const char* const amounts[] = {"AMOUNT_FM3_OSC1", "AMOUNT_FM3_OSC2", "AMOUNT_FM3_OSC3", "AMOUNT_FM2_FILTER",
                                   "AMOUNT_AM_EXP_VCA"};
    // A single amount other than 0, negative ones included, is enough to pass.
    if (std::all_of(std::begin(amounts), std::end(amounts),
                    [&preset](const char* name) { return Value(preset, name) == 0.0f; }))
        warnings.ReportGuideline(preset, "Amount ADSR empty", index);
    ModWheelMessage(warnings, preset, index);
}

// --- Product 13: forty modulation slots of voice 1.
class VoiceModulation
{
public:
    static constexpr int kSlots = 40;
    // Destinations on the filter are compared exactly, while kVca2 is compared with a small
    // tolerance.
    static constexpr float kFilterFrequency = 0.14893617f;
    static constexpr float kFilterResonance = 0.17021276f;
    static constexpr float kVca2 = 0.21276595f;

    explicit VoiceModulation(PresetData& preset)
        : mPreset(preset)
    {
    }

    // Envelopes are sources 11 to 15 of 27, LFOs 16 to 20, computed in float as the product stores them.
    static float Envelope(int k) { return static_cast<float>(10 + k) * 0.037037037f; }
    // Lfo(1) is 16 times the step, about 0.5926, and Lfo(5) is 20 times the step, about 0.7407.
    // The results are compared with stored values by ==, so a change to the step's digits or to
    // the type of the calculation could make the matches fail.
    static float Lfo(int k) { return static_cast<float>(15 + k) * 0.037037037f; }

    // These return references into the preset, so assigning to them edits the working copy
    // directly.
    float& Source(int slot) { return Field(slot, "_src"); }
    float& Destination(int slot) { return Field(slot, "_dest"); }
    float& Amount(int slot) { return Field(slot, "_amount"); }

    // Looks at each place the rule knows that can take a source: the forty slots, the lag input,
    // two track inputs and four LFO inputs. The correction overwrites settings of the envelope or
    // LFO it picks, so one that already drives something must not be offered as unused.
    bool IsInUse(float source)
    {
        for (int slot = 1; slot <= kSlots; ++slot)
            if (Source(slot) == source)
                return true;
        if (Value(mPreset, "Voice1_Lag_In") == source)
            return true;
        for (int t = 1; t <= 2; ++t)
            if (Value(mPreset, "Voice1_Track" + Decimal(t) + "_Input") == source)
                return true;
        for (int l = 1; l <= 4; ++l)
            if (Value(mPreset, "Voice1_LFO" + Decimal(l) + "_Input") == source)
                return true;
        return false;
    }

    // 0 when none.
    int FirstFreeSlot()
    {
        // A slot is free when its source is 0, even if a destination or amount is still stored in
        // it.
        for (int slot = 1; slot <= kSlots; ++slot)
            if (Source(slot) == 0.0f)
                return slot;
        return 0;
    }

    // The first of the five sources (1 to 5) not in use; 0 when all are.
    int FirstUnused(float (*source)(int))
    {
        // Takes Envelope or Lfo as the function, so one search serves both kinds. If Envelope(1)
        // and Envelope(2) are in use and Envelope(3) is not, the result is 3.
        for (int k = 1; k <= 5; ++k)
            if (!IsInUse(source(k)))
                return k;
        return 0;
    }

    // Passes source and destination to the test but not the amount, so a connection with an amount
    // of 0 still counts.
    template <typename Match>
    bool AnySlot(Match match)
    {
        for (int slot = 1; slot <= kSlots; ++slot)
            if (match(Source(slot), Destination(slot)))
                return true;
        return false;
    }

    // Matches only the exact floats that Envelope produces for 1 to 5.
    static bool IsEnvelope(float source)
    {
        for (int k = 1; k <= 5; ++k)
            if (source == Envelope(k))
                return true;
        return false;
    }

    static bool IsLfo(float source)
    {
        for (int k = 1; k <= 5; ++k)
            if (source == Lfo(k))
                return true;
        return false;
    }

private:
    // Slot numbers start at 1 and are not padded, as in "Voice1_ModSlot7_src".
    float& Field(int slot, const char* field) { return Value(mPreset, "Voice1_ModSlot" + Decimal(slot) + field); }

    // Refers to the caller's preset, which must outlive this object.
    PresetData& mPreset;
};

// Three checks in a row: an envelope on the filter, an envelope on VCA2 and an LFO as a source.
// The first and the last can be corrected, while a missing envelope on VCA2 is only reported as an
// error. Each check looks at the preset as the one before it left it.
void CheckVoiceModulationSlots(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings, PresetData& preset,
                               int index, bool& modified)
{
    VoiceModulation slots(preset);
    const std::string& name = preset.mId.mName;
    const bool envelopeOnFilter = slots.AnySlot([](float source, float destination) {
        return (destination == VoiceModulation::kFilterFrequency || destination == VoiceModulation::kFilterResonance) &&
               VoiceModulation::IsEnvelope(source);
    });
    if (!envelopeOnFilter)
    {
        warnings.ReportGuideline(preset, "No Envelope assigned to filter", index);
        const int slot = slots.FirstFreeSlot();
        const int envelope = slots.FirstUnused(&VoiceModulation::Envelope);
        // A correction needs both a free slot and an unused envelope. If either is missing nothing
        // is written, and the remaining checks still run.
        if (slot == 0 || envelope == 0)
            errors.ReportFailedFix(preset, "No Env mapped on Filter Freq/Res - no Env available", index);
        else
        {
            CLog::Log(LogChannel::kCommon, CLog::kWarning, "[Dalvek] ", name, " (failed). Assign unused Env ",
                      Decimal(envelope), " to Filter Freq on modulation slot ", Decimal(slot));
            slots.Source(slot) = VoiceModulation::Envelope(envelope);
            slots.Destination(slot) = VoiceModulation::kFilterFrequency;
            slots.Amount(slot) = 0.5f;
            // The chosen envelope may hold any old settings, so each stage listed here is given a
            // fixed value. Only the decay and the level are above 0.
            const std::string env = "Voice1_Env" + Decimal(envelope);
            for (const char* stage : {"_Delay", "_Attack", "_Sustain", "_Release"})
                Value(preset, env + stage) = 0.0f;
            Value(preset, env + "_Decay") = 0.41269842f;
            Value(preset, env + "_Amp") = 1.0f;
            modified = true;
        }
    }
    const bool envelopeOnVca2 = slots.AnySlot([](float source, float destination) {
        // The tolerance accepts a stored destination that differs from the constant in the last
        // digits. The envelope itself must still match exactly.
        return std::fabs(destination - VoiceModulation::kVca2) < 0.00001f && VoiceModulation::IsEnvelope(source);
    });
    if (!envelopeOnVca2)
        errors.ReportFailedFix(preset, "No Env mapped on VCA2", index);
    const bool lfoInput = slots.AnySlot([](float source, float) { return VoiceModulation::IsLfo(source); });
    if (lfoInput)
        return;
    warnings.ReportGuideline(preset, "No LFO as input on modulation", index);
    // Searched again because the envelope correction may have taken a slot. If slots 8 and 9 were
    // the first two free, the envelope is now in 8 and the LFO gets 9.
    const int slot = slots.FirstFreeSlot();
    const int lfo = slots.FirstUnused(&VoiceModulation::Lfo);
    if (slot == 0 || lfo == 0)
    {
        errors.ReportFailedFix(preset, "No LFO as input", index);
        return;
    }
    CLog::Log(LogChannel::kCommon, CLog::kWarning, "[Dalvek] ", name, " (failed). Assign unused Lfo ", Decimal(lfo),
              " to VCA2 Freq on modulation slot ", Decimal(slot));
    slots.Source(slot) = VoiceModulation::Lfo(lfo);
    slots.Destination(slot) = VoiceModulation::kVca2;
    slots.Amount(slot) = 1.0f;
    // The slot has the full amount, but the LFO's own level is set to 0.
    Value(preset, "Voice1_LFO" + Decimal(lfo) + "_Amp") = 0.0f;
    modified = true;
}

// --- Product 26: ten voice slots, of which the host instrument reaches eight.
void CheckVoiceSlots(PresetGuidelineChecker& warnings, PresetData& preset, int index)
{
    constexpr std::size_t kVoiceSlots = 10;
    constexpr int kFirstSlots = 4;
    // A preset with any other number of children is skipped without a report.
    if (preset.mChildren.size() != kVoiceSlots)
        return;
    // Positions count from 0, so -1 can stand for no empty slot seen yet.
    int latestEmpty = -1;
    int voices = 0;
    for (int position = 0; position < static_cast<int>(kVoiceSlots); ++position)
    {
        if (preset.mChildren[static_cast<std::size_t>(position)].mName == "Empty")
        {
            latestEmpty = position;
            continue;
        }
        ++voices;
        if (position >= kFirstSlots && latestEmpty >= 0 && latestEmpty < kFirstSlots)
        {
            // This finding goes to the log alone and does not reach the warnings.
            CLog::Log(LogChannel::kCommon, CLog::kWarning, "[Quorra] ", preset.mId.mName,
                      " (failed). There is an empty slot on the 4 first slot, but more than 4 slot defined.");
            break;
        }
    }
    if (voices > 8)
        warnings.ReportGuideline(
            preset, "More than 8 Voices defined, cannot access all voices level in Pelmira (8 faders available)", index);
}

// --- Product 25.
void CheckDefaultMacroNames(PresetGuidelineChecker& warnings, PresetData& preset, int index)
{
    // Either of the two names, matched exactly, is enough for the report.
    if (GetPresetStringValue(preset, "Macro 3 Name") == "Carr Env RM" ||
        GetPresetStringValue(preset, "Macro 4 Name") == "Mods Env RM")
        warnings.ReportGuideline(preset,
                                 "Default Macro. Probably no real effect => please make sure the macros are well "
                                 "connected and update the name to what the macro do",
                                 index);
}

// --- Product 28.
void CheckEqualizerBands(PresetGuidelineChecker& warnings, PresetData& preset, int index, bool& modified)
{
    for (int band = 1; band <= 3; ++band)
    {
        const std::string prefix = "Equalizer Band " + Decimal(band);
        // A band counts as in use only when its gain is away from 0.5 and it is active. Such a
        // band may have any Q. A band with gain 0.5, active 1 and Q 0.3 is not in use and gets Q
        // 0.1.
        const bool inUse = Value(preset, prefix + " Gain") != 0.5f && Value(preset, prefix + " Active") != 0.0f;
        if (inUse || Value(preset, prefix + " Q") == 0.1f)
            continue;
        warnings.ReportGuideline(preset, "Bad Equalizer Band " + Decimal(band) + " Q default value -> set to 0.1f", index);
        Value(preset, prefix + " Q") = 0.1f;
        modified = true;
    }
    if (modified)
        CLog::Log(LogChannel::kCommon, CLog::kWarning, "[Tavik] ", preset.mId.mName, " (modified).");
}

// --- Product 1: sends and macros of the host instrument.
bool IsMacroAssigned(const PresetData& preset, int macro)
{
    // One target with an id is enough for the macro to count as assigned.
    for (int target = 1; target <= 4; ++target)
    {
        const auto found = preset.mStringValues.find("Macro" + Decimal(macro) + "_Mapped" + Decimal(target));
        // A text shorter than four bytes cannot hold an id and counts as unassigned. The test also
        // keeps the byte reads below within the text.
        if (found == preset.mStringValues.end() || found->second.size() < 4)
            continue;
        // Read as unsigned so that a byte of 0x80 or more does not become negative and spill into
        // the higher bits.
        const auto* bytes = reinterpret_cast<const unsigned char*>(found->second.data());
        // The id is stored with the lowest byte first, and putting it together by shifts gives the
        // same result on any machine. The bytes 03 01 00 00 give 259.
        const std::uint32_t raw = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                  (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
        std::int32_t id = 0;
        // Copies the bits unchanged into the signed type, so FF FF FF FF becomes -1, which means
        // no target. An id of 0 counts as assigned.
        std::memcpy(&id, &raw, sizeof id);
        if (id != -1)
            return true;
    }
    return false;
}

void CheckSendsAndMacros(PresetGuidelineChecker& warnings, PresetData& preset, int index)
{
    // One send at 0 is enough for the report, and a send parameter the preset lacks reads as 0
    // too.
    if (Value(preset, "SLOT1_SEND1_PREPOST") == 0.0f || Value(preset, "SLOT1_SEND2_PREPOST") == 0.0f ||
        Value(preset, "SLOT2_SEND1_PREPOST") == 0.0f)
        warnings.ReportGuideline(preset, "All Pelmira Factory presets should have PrePost to Post", index);
    for (int macro = 1; macro <= 8; ++macro)
    {
        // Name and assignment must agree. A macro with both or with neither passes, so at most one
        // of the two reports is made for each macro.
        const bool named = !GetPresetStringValue(preset, "Macro" + Decimal(macro) + "_Name").empty();
        const bool assigned = IsMacroAssigned(preset, macro);
        if (named && !assigned)
            warnings.ReportGuideline(preset, "Macro " + Decimal(macro) + " has a defined name but no assigned paramaters",
                                     index);
        if (!named && assigned)
            warnings.ReportGuideline(
                preset, "Macro " + Decimal(macro) + " has an empty name but has defined assigned paramaters", index);
    }
}

// --- Product 22: highlighted parameters, mod wheel, macros and effects.
void CheckHighlightsAndModulations(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings,
                                   PresetData& preset, int index)
{
    // The patterns are static so that they are built once and not for every preset. They are used
    // with regex_match, which must cover the whole name: one without a trailing .* has to end
    // where the pattern ends.
    static const std::regex highlight("^Highlight_.*");
    static const std::regex modWheelAmount("^Modulations_.*?_MW_Amount.*");
    static const std::regex sideChain("^Modulations_.*?_SideChain");
    static const std::regex combinateSource("^Combinate.*?_Source");
    static const std::regex macroAmount("^Modulations_.*?_Macro ([1-4])_Amount.*");

    int highlighted = 0;
    for (const auto& [name, value] : preset.mStringValues)
        if (std::regex_match(name, highlight))
            ++highlighted;

    int modWheel = 0;
    std::array<int, 4> macroUses{};
    bool fx1 = false;
    bool fx2 = false;
    bool versionMissing = false;
    // Only the first three characters count, so "1.2.5" is read as 1.2. A shorter text is taken
    // whole.
    const std::string version = preset.mId.mVersion.substr(0, 3);
    const NumberPrefix<double> versionNumber = ParseNumberPrefix<double>(version);
    // Value must not be used inside this loop, since it can add an entry to the container being
    // walked.
    for (const auto& [name, value] : preset.mValues)
    {
        std::smatch match;
        if (std::regex_match(name, modWheelAmount))
            ++modWheel;
        if (std::regex_match(name, sideChain) || std::regex_match(name, combinateSource))
        {
            // A version text that holds no number is no version.
            if (versionNumber.length == 0)
                versionMissing = true;
            else
            {
                // The number of sources depends on the version, so the same stored value can mean
                // different sources. With 26 sources 0.7 gives 18.2 and so source 18, the mod
                // wheel; with 25 it gives 17.5 and so source 17.
                const int sources = versionNumber.value >= 1.2 ? 26 : 25;
                // A value of 1 would give an index one past the last source, and the clamp brings
                // it back to the last.
                const int source = std::clamp(static_cast<int>(value * static_cast<float>(sources)), 0, sources - 1);
                if (source == 18)
                    ++modWheel;
                // Sources 12 to 15 are macros 1 to 4. A value of 0.5 with 26 sources gives 13,
                // which counts for macro 2.
                if (source >= 12 && source <= 15)
                    ++macroUses[static_cast<std::size_t>(source - 12)];
            }
        }
        // The pattern admits only the digits 1 to 4, so the index stays between 0 and 3.
        if (std::regex_match(name, match, macroAmount))
            ++macroUses[static_cast<std::size_t>(match[1].str()[0] - '1')];
        if (name == "FX1_ModuleType" && value > 0.0f)
            fx1 = true;
        if (name == "FX2_ModuleType" && value > 0.0f)
            fx2 = true;
    }
    // Reported once after the loop, however many entries needed the version. A preset with no side
    // chain or combinate source never needs it and is not reported.
    if (versionMissing)
    {
        CLog::Log(kGuidelineChannel, CLog::kError, "No Ostrel version in the preset");
        errors.ReportFailedFix(preset, "ERROR : No Ostrel version in the preset", index);
    }
    if (highlighted < 2 || highlighted > 8)
        warnings.ReportGuideline(
            preset, ": Invalid number (2-8) of highlighted parameters. Current: " + Decimal(highlighted), index);
    if (modWheel == 0)
        warnings.ReportGuideline(preset, ": Modwheel is not assigned", index);
    for (int macro = 1; macro <= 4; ++macro)
        if (macroUses[static_cast<std::size_t>(macro - 1)] == 0)
            warnings.ReportGuideline(preset, ": Macro" + Decimal(macro) + " is not assigned", index);
    if (!fx1 || !fx2)
        warnings.ReportGuideline(preset, ": Invalid FX configuration", index);
}

// --- Product 51.
void CheckMatrixFxAndVoices(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings, PresetData& preset,
                            int index)
{
    bool modWheel = false;
    // A single connection is enough: an amount away from 0.5 and a destination other than 0 with
    // the same number. The loop stops at the first one.
    for (int i = 5; i <= 10 && !modWheel; ++i)
        modWheel = Value(preset, "ModMatrixAmount_Src8_Dest" + Decimal(i)) != 0.5f &&
                   Value(preset, "ModMatrixDest" + Decimal(i)) != 0.0f;
    if (!modWheel)
        errors.ReportFailedFix(preset, ": Modwheel is not assigned", index);
    for (int fx = 1; fx <= 2; ++fx)
    {
        const std::string prefix = "FX" + Decimal(fx);
        if (Value(preset, prefix + "_ModuleType") == 0.0f)
            errors.ReportFailedFix(preset, ": No FX is selected on slot " + Decimal(fx), index);
        if (Value(preset, prefix + "_Bypass") == 0.0f)
            errors.ReportFailedFix(preset, ": FX " + Decimal(fx) + " is bypassed", index);
    }
    // The stored value is cut to a whole step and then turned into a count from 1 to 8. A value of
    // 0.4 gives 3.2, so u is 3 and unison is 4.
    const int u = static_cast<int>(Value(preset, "UnisonNb") * 8.0f);
    const int unison = u < 1 ? 1 : (u < 7 ? u + 1 : 8);
    // The same conversion with ten steps. A value of 0.35 gives p 3 and poly 4.
    const int p = static_cast<int>(Value(preset, "Polyphony") * 10.0f);
    const int poly = p < 1 ? 1 : (p < 9 ? p + 1 : 10);
    // Unison is at most 8, so with a poly of 9 or 10 neither of the reports below could apply.
    if (poly >= 9)
        return;
    if (poly < unison)
        warnings.ReportGuideline(preset,
                                 "Uni = " + Decimal(unison) + " and poly = " + Decimal(poly) +
                                     ". You should consider changing the poly to " + Decimal(poly * unison),
                                 index);
    // p is the step and not the count, so 3 here means a poly of 4. Together with unison == poly
    // this selects exactly the 4/4 case.
    if (Value(preset, "UnisonOn") <= 0.5f && p == 3 && unison == poly)
        warnings.ReportGuideline(preset, "Poly and unison are equal to 4. Maybe switch to 8/8 configuration", index);
}

} // namespace

// Picks the rule by the preset's instrument number. Call it on the checker that collects the
// errors, as that object is passed on as errors beside the separate warnings. The rules only ever
// set modified to true, so the caller must give it a starting value and can gather several steps
// in it. Products without a case pass with no check.
void PresetGuidelineChecker::RunProductRules(PresetGuidelineChecker& warnings, PresetData& preset, int presetIndex,
                                             bool& modified)
{
    PresetGuidelineChecker& errors = *this;
    const std::int32_t product = preset.mId.mInstrument;
    // Templates of these products are empty on purpose.
    if (IsTemplate(preset) && (product == 3 || product == 6 || product == 7 || product == 8))
        return;
    switch (product)
    {
    case 14: CheckEffectSlotOrder(errors, warnings, preset, presetIndex, modified); break;
    case 12: CheckSectionVolumes(warnings, preset, presetIndex, modified); break;
    case 3: CheckModulationInputLfo(errors, warnings, preset, presetIndex, modified); break;
    case 7: ModWheelMessage(warnings, preset, presetIndex); break;
    case 8: CheckModulationSourceLfo(errors, warnings, preset, presetIndex, modified); break;
    case 6: CheckMatrixLineLfo(warnings, preset, presetIndex, modified); break;
    case 4: CheckSustainAndRedero(warnings, preset, presetIndex, modified); break;
    case 5: CheckFmAmounts(warnings, preset, presetIndex); break;
    case 13: CheckVoiceModulationSlots(errors, warnings, preset, presetIndex, modified); break;
    case 26: CheckVoiceSlots(warnings, preset, presetIndex); break;
    case 25: CheckDefaultMacroNames(warnings, preset, presetIndex); break;
    case 28: CheckEqualizerBands(warnings, preset, presetIndex, modified); break;
    case 1: CheckSendsAndMacros(warnings, preset, presetIndex); break;
    case 22: CheckHighlightsAndModulations(errors, warnings, preset, presetIndex); break;
    case 51:
        // The preset named "Default" is exempt from this product's rule.
        if (preset.mId.mName != "Default")
            CheckMatrixFxAndVoices(errors, warnings, preset, presetIndex);
        break;
    default: break;
    }
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
