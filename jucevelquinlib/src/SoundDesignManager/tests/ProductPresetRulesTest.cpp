#include "GuidelineTestSupport.h"

#include "basictools/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;

struct RuleResult
{
    std::vector<std::string> mWarnings; // the texts after "[product] name - "
    std::vector<std::string> mErrors;   // the texts after "[product] name (failed). "
    std::set<int> mErrorCodes;
    std::set<int> mWarningCodes;
    bool mModified = false;
};

// The rule texts without the product and preset prefix and the final ".".
std::vector<std::string> Texts(const PresetGuidelineChecker& checker, const PresetData& preset, const std::string& separator)
{
    const std::string prefix = "[" + GetProductName(preset.mId.mInstrument) + "] " + preset.mId.mName + separator;
    std::vector<std::string> texts;
    for (const std::string& detail : Details(checker, kGuideline))
        if (detail.compare(0, prefix.size(), prefix) == 0)
            texts.push_back(detail.substr(prefix.size(), detail.size() - prefix.size() - 1));
    return texts;
}

RuleResult RunRules(PresetData& preset)
{
    PresetGuidelineChecker errors("/root");
    PresetGuidelineChecker warnings("/root");
    RuleResult result;
    errors.RunProductRules(warnings, preset, 0, result.mModified);
    result.mWarnings = Texts(warnings, preset, " - ");
    result.mErrors = Texts(errors, preset, " (failed). ");
    result.mErrorCodes = Codes(errors);
    result.mWarningCodes = Codes(warnings);
    return result;
}

PresetData MakeProductPreset(std::int32_t product, const std::map<std::string, float>& values = {})
{
    PresetData preset = MakeGoodPreset(product);
    preset.mValues = values;
    return preset;
}

using Strings = std::vector<std::string>;

// --- Product 14: effect slots.

std::map<std::string, float> Slots(std::array<float, 5> values, std::array<float, 5> onOff)
{
    const char* const names[] = {"Flanger On/Off", "Phaser On/Off", "Redero On/Off", "Delay On/Off", "Overdrive On/Off"};
    std::map<std::string, float> map;
    for (int i = 0; i < 5; ++i)
    {
        map["FX " + std::string(1, static_cast<char>('1' + i))] = values[static_cast<std::size_t>(i)];
        map[names[i]] = onOff[static_cast<std::size_t>(i)];
    }
    return map;
}

TEST(EffectSlotOrder, AllSlotsOnAreOnlyReported)
{
    PresetData preset = MakeProductPreset(14, Slots({0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {1, 1, 1, 1, 1}));
    const RuleResult result = RunRules(preset);
    EXPECT_EQ(result.mWarnings, Strings{"All slots active. Knob 5 will not be accessible on Pelmira"});
    EXPECT_FALSE(result.mModified);
    EXPECT_EQ(preset.mValues["FX 1"], 0.0f);
}

TEST(EffectSlotOrder, AnActiveFifthSlotIsMovedForward)
{
    PresetData preset = MakeProductPreset(14, Slots({0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {0, 0, 0, 1, 1}));
    const RuleResult result = RunRules(preset);
    EXPECT_EQ(result.mWarnings, Strings{"FX 5 active will not be accessible on Pelmira - please reorder your fx"});
    EXPECT_TRUE(result.mErrors.empty());
    EXPECT_TRUE(result.mModified);
    const float expected[] = {0.75f, 1.0f, 0.0f, 0.25f, 0.5f};
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_EQ(preset.mValues["FX " + std::string(1, static_cast<char>('0' + slot))], expected[slot - 1]) << slot;
}

TEST(EffectSlotOrder, AnUnknownSlotValueIsRecordedEachTimeItIsTested)
{
    PresetData preset = MakeProductPreset(14, Slots({0.0f, 0.25f, 0.5f, 0.75f, 0.3f}, {1, 1, 1, 1, 1}));
    PresetGuidelineChecker errors("/root");
    PresetGuidelineChecker warnings("/root");
    bool modified = false;
    errors.RunProductRules(warnings, preset, 0, modified);
    EXPECT_EQ(Details(warnings, kEffectSlotValue), (Strings{"[Ondrel] Warm Pad", "[Ondrel] Warm Pad"}));
    EXPECT_FALSE(modified);
}

// --- The other products, one table: values in, texts and corrected values out.

struct RuleCase
{
    const char* mWhat;
    std::int32_t mProduct;
    std::function<void(PresetData&)> mSetUp;
    Strings mWarnings;
    Strings mErrors;
    std::map<std::string, float> mAfter; // values after the rules
};

class ProductRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(ProductRules, ReportAndCorrect)
{
    Velquin::Testing::LogCapture log("common warning\n");
    const RuleCase& c = GetParam();
    PresetData preset = MakeProductPreset(c.mProduct);
    c.mSetUp(preset);
    const RuleResult result = RunRules(preset);
    EXPECT_EQ(result.mWarnings, c.mWarnings);
    EXPECT_EQ(result.mErrors, c.mErrors);
    for (const auto& [name, value] : c.mAfter)
        EXPECT_EQ(preset.mValues[name], value) << name;
    EXPECT_EQ(result.mModified, !c.mAfter.empty());
}

void SetSlotFree(PresetData& preset, int slot)
{
    preset.mValues["MODULATION0" + std::string(1, static_cast<char>('0' + slot)) + "_INPUT"] = 0.8000001f;
}

std::string VoiceSlot(int slot, const char* field)
{
    std::string number = slot >= 10 ? std::string(1, static_cast<char>('0' + slot / 10)) : std::string();
    number += static_cast<char>('0' + slot % 10);
    return "Voice1_ModSlot" + number + field;
}

float Env(int k)
{
    return static_cast<float>(10 + k) * 0.037037037f;
}

float Lfo(int k)
{
    return static_cast<float>(15 + k) * 0.037037037f;
}

void UseSlot(PresetData& preset, int slot, float source, float destination)
{
    preset.mValues[VoiceSlot(slot, "_src")] = source;
    preset.mValues[VoiceSlot(slot, "_dest")] = destination;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ProductRules, ::testing::Values(
    RuleCase{"12 bass section silent", 12, [](PresetData& p) {
        p.mValues = {{"Cello", 0.3f}, {"Bass Volume", 0.0f}, {"Upper Volume", 0.4f}};
    }, {"Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and set Bass Volume to 0.5 for PM integration"},
       {}, {{"Bass Volume", 0.5f}, {"Cello", 0.0f}, {"Contrabass", 0.0f}}},
    RuleCase{"12 upper section silent", 12, [](PresetData& p) {
        p.mValues = {{"Horn", 0.3f}, {"Upper Volume", 0.0f}};
    }, {"Some Upper instrument active but Upper Volume is 0 => disable Violin, Viola, Trumpet, Horn and Humana and set Upper Volume to 0.5 for PM integration"},
       {}, {{"Upper Volume", 0.5f}, {"Horn", 0.0f}}},
    RuleCase{"12 sections silent and off", 12, [](PresetData&) {}, {}, {}, {}},
    RuleCase{"3 first free slot is six", 3, [](PresetData& p) {
        SetSlotFree(p, 6); SetSlotFree(p, 7); p.mValues["VST3_CtrlModWheel"] = 0.5f;
    }, {"LFO not connected on modulation matrix", "Mod Wheel activated 0.500000"}, {},
       {{"MODULATION06_INPUT", 0.53333336f}, {"MODULATION06_AMOUNT", 0.5f}, {"MODULATION06_OUTPUT", 0.31428573f},
        {"MODULATION07_INPUT", 0.8000001f}}},
    RuleCase{"3 no free slot", 3, [](PresetData& p) { p.mValues["MODULATION01_INPUT"] = 0.8f; },
       {"LFO not connected on modulation matrix"}, {"LFO not connected - no empty slot"}, {}},
    RuleCase{"3 connected LFO: no mod wheel message", 3, [](PresetData& p) {
        p.mValues["MODULATION03_INPUT"] = 0.53333336f; p.mValues["VST3_CtrlModWheel"] = 1.0f;
    }, {}, {}, {}},
    RuleCase{"3 template", 3, [](PresetData& p) { p.mId.mType = "Template"; }, {}, {}, {}},
    RuleCase{"6 template", 6, [](PresetData& p) { p.mId.mType = "Template"; p.mValues["SYNTH_MODE"] = 1.0f; }, {}, {}, {}},
    RuleCase{"7 template", 7, [](PresetData& p) { p.mId.mType = "Template"; p.mValues["VST3_CtrlModWheel"] = 1.0f; }, {}, {}, {}},
    RuleCase{"8 template", 8, [](PresetData& p) { p.mId.mType = "Template"; }, {}, {}, {}},
    RuleCase{"7 mod wheel", 7, [](PresetData& p) { p.mValues["VST3_CtrlModWheel"] = 0.25f; },
       {"Mod Wheel activated 0.250000"}, {}, {}},
    RuleCase{"8 first zero source", 8, [](PresetData& p) {
        p.mValues["Modulation 1 Source"] = 0.5f;
    }, {"LFO not connected on modulation matrix / filter / vco1 / vco2"}, {},
       {{"Modulation 2 Source", 0.875f}, {"Modulation 2 Amount", 0.5f}, {"Modulation 2 Destination", 0.30769232f}}},
    RuleCase{"8 oscillator source at half mix", 8, [](PresetData& p) {
        p.mValues["VCO1 Modulation Source"] = 0.2f; p.mValues["VCO1 Mix"] = 0.5f;
        for (int n = 1; n <= 8; ++n) p.mValues["Modulation " + std::string(1, static_cast<char>('0' + n)) + " Source"] = 0.1f;
    }, {"LFO not connected on modulation matrix / filter / vco1 / vco2"}, {"LFO not connected - no empty slot"}, {}},
    RuleCase{"8 filter source", 8, [](PresetData& p) { p.mValues["VCF Modulation Source"] = 0.1f; }, {}, {}, {}},
    RuleCase{"6 matrix line", 6, [](PresetData& p) { p.mValues["SYNTH_MODE"] = 1.0f; },
       {"LFO not connected"}, {}, {{"MATRIX_LINE_1", 64.0f}, {"MATRIX_AMOUNT1", 0.0f}}},
    RuleCase{"4 no sustain", 4, [](PresetData& p) { p.mValues["ON_REDERO"] = 1.0f; },
       {"Sustain Time = 0, No Sustain Effect"}, {}, {{"SUSTAIN_TIME", 1.0f}, {"PEDALE_SUSTAIN_ON", 1.0f}}},
    RuleCase{"4 pedal off", 4, [](PresetData& p) { p.mValues["SUSTAIN_TIME"] = 0.4f; p.mValues["DEPTH_REDERO"] = 0.2f; },
       {"Sustain Time defined but Pedal not activated"}, {}, {}},
    RuleCase{"4 redero off", 4, [](PresetData& p) { p.mValues["SUSTAIN_TIME"] = 0.4f; p.mValues["PEDALE_SUSTAIN_ON"] = 1.0f; },
       {"Redero Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve efficiency into Pelmira"}, {}, {}},
    RuleCase{"5 empty amounts", 5, [](PresetData&) {}, {"Amount ADSR empty"}, {}, {}},
    RuleCase{"5 one amount", 5, [](PresetData& p) { p.mValues["AMOUNT_FM2_FILTER"] = 0.1f; }, {}, {}, {}},
    RuleCase{"13 every envelope in use, none on the filter", 13, [](PresetData& p) {
        for (int k = 1; k <= 5; ++k) UseSlot(p, k, Env(k), 0.9f);
        UseSlot(p, 6, Env(1), 0.212770f); // VCA2 within the tolerance
        UseSlot(p, 7, Lfo(1), 0.9f);
    }, {"No Envelope assigned to filter"}, {"No Env mapped on Filter Freq/Res - no Env available"}, {}},
    RuleCase{"13 envelope and LFO go to the first free slots", 13, [](PresetData& p) {
        UseSlot(p, 1, Env(1), 0.21276595f);
        UseSlot(p, 2, Env(2), 0.5f);
        UseSlot(p, 3, 0.01f, 0.5f);
        p.mValues["Voice1_LFO1_Input"] = Lfo(1); // in use, though on no slot
    }, {"No Envelope assigned to filter", "No LFO as input on modulation"}, {},
       {{VoiceSlot(4, "_src"), Env(3)}, {VoiceSlot(4, "_dest"), 0.14893617f}, {VoiceSlot(4, "_amount"), 0.5f},
        {"Voice1_Env3_Decay", 0.41269842f}, {"Voice1_Env3_Amp", 1.0f}, {"Voice1_Env3_Attack", 0.0f},
        {VoiceSlot(5, "_src"), Lfo(2)}, {VoiceSlot(5, "_dest"), 0.21276595f}, {VoiceSlot(5, "_amount"), 1.0f},
        {"Voice1_LFO2_Amp", 0.0f}}},
    RuleCase{"25 default macro", 25, [](PresetData& p) { p.SetStringValue("Macro 4 Name", "Mods Env RM"); },
       {"Default Macro. Probably no real effect => please make sure the macros are well connected and update the name to what the macro do"}, {}, {}},
    RuleCase{"28 inactive band with a wrong Q", 28, [](PresetData& p) {
        for (const char* band : {"1", "2", "3"}) {
            p.mValues[std::string("Equalizer Band ") + band + " Q"] = 0.1f;
            p.mValues[std::string("Equalizer Band ") + band + " Gain"] = 0.7f;
            p.mValues[std::string("Equalizer Band ") + band + " Active"] = 1.0f;
        }
        p.mValues["Equalizer Band 2 Active"] = 0.0f;
        p.mValues["Equalizer Band 2 Q"] = 0.3f;
    }, {"Bad Equalizer Band 2 Q default value -> set to 0.1f"}, {}, {{"Equalizer Band 2 Q", 0.1f}}},
    RuleCase{"1 sends and macros", 1, [](PresetData& p) {
        p.mValues = {{"SLOT1_SEND1_PREPOST", 1.0f}, {"SLOT1_SEND2_PREPOST", 0.0f}, {"SLOT2_SEND1_PREPOST", 1.0f}};
        p.SetStringValue("Macro1_Mapped2", std::string("\x07\0\0\0", 4));
        p.SetStringValue("Macro2_Name", "Cutoff");
        p.SetStringValue("Macro2_Mapped1", std::string("\xff\xff\xff\xff", 4));
        p.SetStringValue("Macro3_Name", "Drive");
        p.SetStringValue("Macro3_Mapped4", std::string("\x01\0\0\0", 4));
        p.SetStringValue("Macro4_Mapped1", std::string("\x01\0", 2)); // too short: not assigned
    }, {"All Pelmira Factory presets should have PrePost to Post",
        "Macro 1 has an empty name but has defined assigned paramaters",
        "Macro 2 has a defined name but no assigned paramaters"}, {}, {}},
    RuleCase{"22 version 1.0 side chain is macro 1", 22, [](PresetData& p) {
        p.mId.mVersion = "1.0.3";
        p.mValues = {{"Modulations_A_SideChain", 0.5f}, {"Modulations_B_MW_Amount", 0.2f},
                     {"Modulations_C_Macro 2_Amount", 0.1f}, {"Modulations_D_Macro 3_Amount", 0.1f},
                     {"Combinate1_Source", 0.7f}, {"FX1_ModuleType", 0.2f}, {"FX2_ModuleType", 0.0f}};
        p.SetStringValue("Highlight_1", "a");
    }, {": Invalid number (2-8) of highlighted parameters. Current: 1", ": Macro4 is not assigned", ": Invalid FX configuration"},
       {}, {}},
    RuleCase{"22 version 1.2 side chain is macro 2", 22, [](PresetData& p) {
        p.mId.mVersion = "1.2.0";
        p.mValues = {{"Modulations_A_SideChain", 0.5f}, {"FX1_ModuleType", 0.2f}, {"FX2_ModuleType", 0.3f}};
        p.SetStringValue("Highlight_1", "a");
        p.SetStringValue("Highlight_2", "b");
    }, {": Modwheel is not assigned", ": Macro1 is not assigned", ": Macro3 is not assigned", ": Macro4 is not assigned"}, {}, {}},
    RuleCase{"22 no version", 22, [](PresetData& p) {
        p.mId.mVersion = "";
        p.mValues = {{"Modulations_A_SideChain", 0.5f}, {"Modulations_B_MW_Amount", 0.2f}, {"FX1_ModuleType", 1.0f},
                     {"FX2_ModuleType", 1.0f}};
        for (const char* name : {"Highlight_1", "Highlight_2"}) p.SetStringValue(name, "x");
        for (const char* name : {"Modulations_A_Macro 1_Amount", "Modulations_A_Macro 2_Amount",
                                 "Modulations_A_Macro 3_Amount", "Modulations_A_Macro 4_Amount"}) p.mValues[name] = 0.1f;
    }, {}, {"ERROR : No Ostrel version in the preset"}, {}},
    RuleCase{"51 poly equals unison at four", 51, [](PresetData& p) {
        p.mValues = {{"Polyphony", 0.35f}, {"UnisonNb", 0.4f}, {"UnisonOn", 0.0f}, {"ModMatrixAmount_Src8_Dest7", 0.2f},
                     {"ModMatrixDest7", 0.3f}, {"FX1_ModuleType", 0.5f}, {"FX1_Bypass", 1.0f}, {"FX2_ModuleType", 0.5f},
                     {"FX2_Bypass", 1.0f}};
    }, {"Poly and unison are equal to 4. Maybe switch to 8/8 configuration"}, {}, {}},
    RuleCase{"51 more unison than poly", 51, [](PresetData& p) {
        p.mValues = {{"Polyphony", 0.35f}, {"UnisonNb", 0.6f}, {"FX1_ModuleType", 0.5f}, {"FX2_Bypass", 1.0f}};
    }, {"Uni = 5 and poly = 4. You should consider changing the poly to 20"},
       {": Modwheel is not assigned", ": FX 1 is bypassed", ": No FX is selected on slot 2"}, {}},
    RuleCase{"51 default preset", 51, [](PresetData& p) { p.mId.mName = "Default"; }, {}, {}, {}},
    RuleCase{"other products have no rule", 2, [](PresetData& p) { p.mValues["VST3_CtrlModWheel"] = 1.0f; }, {}, {}, {}}));
// clang-format on

TEST(VoiceSlots, AnEmptySlotAmongTheFirstFourIsLoggedAndMoreThanEightVoicesReported)
{
    Velquin::Testing::LogCapture log("common warning\n");
    const auto run = [](const std::vector<std::string>& names) {
        PresetData preset = MakeProductPreset(26);
        for (const std::string& name : names)
            preset.mChildren.emplace_back("Pack", name, "Pad", "Designer");
        return RunRules(preset).mWarnings;
    };
    EXPECT_TRUE(run({"A", "Empty", "B", "C", "D", "E", "Empty", "Empty", "Empty", "Empty"}).empty());
    EXPECT_TRUE(log.Contains("[Quorra] Warm Pad (failed). There is an empty slot on the 4 first slot, but more than 4 slot defined."));
    EXPECT_EQ(run({"A", "B", "C", "D", "E", "F", "G", "H", "I", "Empty"}),
              Strings{"More than 8 Voices defined, cannot access all voices level in Pelmira (8 faders available)"});
    // Only a preset of exactly ten slots is looked at.
    EXPECT_TRUE(run({"A", "B", "C", "D", "E", "F", "G", "H", "I"}).empty());
}

TEST(ProductRulesLog, CorrectionsAreLoggedWithTheProductTag)
{
    Velquin::Testing::LogCapture log("common warning\n");
    PresetData preset = MakeProductPreset(3);
    SetSlotFree(preset, 2);
    RunRules(preset);
    EXPECT_TRUE(log.Contains("[Orlo] Warm Pad (modified)"));
    PresetData bands = MakeProductPreset(28);
    bands.mValues["Equalizer Band 1 Q"] = 0.4f;
    RunRules(bands);
    EXPECT_TRUE(log.Contains("[Tavik] Warm Pad (modified)."));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
