// make-factory-presets: writes the product's factory presets as preset archives, from the preset
// definitions in resources/presets/factory-presets.xml and the product's description, into
// <output>/<product>/Factory/<pack>/<name>, with the featured-presets file beside them.
//
// Every preset holds every parameter a saved preset holds (the description's "saved in preset"
// parameters, stream parameters excepted) at its default, then the values the definition gives.
// A value outside its parameter's range, an unknown item or parameter, a featured item that names no
// generated preset, or a default pack without a featured preset stops the tool with an error.
#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "basictools/XMLReader/XMLReader.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/InitialPreset.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velquin {
namespace Tools {
namespace {

namespace fs = std::filesystem;
using JuceVelquinLib::PresetData;
using WrapperLib::ParamDescriptor;

// Printed by main, with exit code 2, when ParseOptions rejects the command line.
const char* const kUsage =
    "usage: make-factory-presets --description <product.xml> --definitions <factory-presets.xml>\n"
    "                            --featured <presets.featured.xml> --output <folder>\n";

// The packs whose default preset the plug-in looks up by name.
const char* const kDefaultPacks[] = {"Stereo", "Mono", "MonoToStereo", "Factory"};

// The four command-line values. Every one is required, and an empty string means the option was
// not given.
struct Options
{
    std::string description;
    std::string definitions;
    std::string featured;
    // The folder that holds the product folder. Run deletes and rebuilds <output>/<product>, so
    // anything else kept in there is lost.
    std::string output;
};

// Ends the run: main catches the exception, prints the message and returns 1. Because it is
// [[noreturn]], a value-returning function such as Normalised can end a branch with it and needs
// no dummy return.
[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// The fallback applies only when the attribute is absent. One that is present but empty yields an
// empty string, so designer="" on a preset overrides the root's designer instead of inheriting it.
std::string Attribute(const XmlNode* node, const char* name, const std::string& fallback = std::string())
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute ? std::string(attribute->value(), attribute->value_size()) : fallback;
}

double ParseNumber(const std::string& text, const std::string& context)
{
    const NumberPrefix<double> number = ParseNumberPrefix<double>(text);
    const double value = number.value;
    // The number must span the whole text. "12abc" has a numeric prefix of length 2 in a text of
    // 5, so it is refused instead of being read as 12. Infinities and NaN are refused as well,
    // which lets callers compare ranges without a special case.
    if (text.empty() || number.length != text.size() || !std::isfinite(value))
        Fail(context + ": \"" + text + "\" is not a number");
    return value;
}

// Empty pieces are dropped: "Dark,,Soft" gives two parts and an empty text gives none.
// CheckFeatured counts path parts with this, so a leading or doubled slash does not change its
// count.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    // The extra separator at the end flushes the last piece, which would otherwise stay in part
    // and be lost.
    for (char c : text + separator)
    {
        if (c != separator)
        {
            part += c;
            continue;
        }
        if (!part.empty())
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

// The parameters a saved preset holds, by name.
std::map<std::string, const ParamDescriptor*> SavedParameters(const WrapperLib::InstrumentParamDesc& instrument)
{
    std::map<std::string, const ParamDescriptor*> saved;
    // Parameters that are reset on load are left out too. Internal parameters come second, so one
    // that shares a name with a VST parameter replaces it in the map.
    for (const auto* list : {&instrument.mVstParamDescriptors, &instrument.mInternalParamDescriptors})
        for (const ParamDescriptor& descriptor : *list)
            if (descriptor.mFlags.test(WrapperLib::kSavedInPreset) && !descriptor.mIsStream &&
                !descriptor.mFlags.test(WrapperLib::kResetOnLoad))
                saved[descriptor.mName] = &descriptor;
    // The map points into the instrument's own lists, so the instrument must outlive it and its
    // lists must not change meanwhile.
    return saved;
}

void PutDefault(PresetData& preset, const ParamDescriptor& descriptor)
{
    const ParamValue& value = descriptor.mDefaultValue;
    // A float goes straight into mValues, already in the form the preset stores. Anything else is
    // copied as raw bytes with an explicit size, so zero bytes inside the data do not cut it
    // short.
    if (value.IsFloat())
        preset.mValues[descriptor.mName] = value.GetFloat();
    else
        preset.SetStringValue(descriptor.mName,
                              std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize()));
}

// The normalised value a "value" element asks for.
float Normalised(const XmlNode* node, const ParamDescriptor& descriptor, const std::string& context)
{
    const std::string item = Attribute(node, "item");
    const std::string display = Attribute(node, "value");
    const std::string norm = Attribute(node, "norm");
    // An empty attribute counts as not given, so item="" with norm="0.5" passes as one value,
    // while value="3" with norm="0.5" stops the tool.
    const int given = int(!item.empty()) + int(!display.empty()) + int(!norm.empty());
    if (given != 1)
        Fail(context + ": give exactly one of item, value and norm");
    if (!descriptor.mDefaultValue.IsFloat())
        Fail(context + ": a data parameter takes no value here");

    if (!item.empty())
    {
        const std::vector<std::string>& names = descriptor.GetItems().mItemNames;
        // The item's position in the list, together with the list's length, determines the stored
        // value. Adding or reordering items therefore changes what a definition produces, although
        // its text stays the same. The comparison is exact, including case.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == item)
                return MappingTools::Mapping::IndexToNormalized(static_cast<std::int32_t>(i),
                                                                static_cast<std::int32_t>(names.size()));
        Fail(context + ": no item \"" + item + "\"");
    }
    // Only value or norm can get this far, so a parameter with items cannot be set by a bare
    // number.
    if (descriptor.GetNbItemNames() > 0)
        Fail(context + ": a parameter with items takes an item");
    if (!norm.empty())
    {
        const double value = ParseNumber(norm, context);
        // Both ends are allowed: 0 and 1 pass, 1.01 stops the tool.
        if (value < 0.0 || value > 1.0)
            Fail(context + ": norm " + norm + " is outside 0..1");
        return static_cast<float>(value);
    }
    const double value = ParseNumber(display, context);
    const MappingTools::Mapping& mapping = descriptor.mMapping;
    // A mapping may run downwards, with mMin above mMax. Sorting the two ends first makes the
    // range test work either way: for 10 to -10 the accepted values are -10 to 10, ends included.
    const double low = std::min(mapping.mMin, mapping.mMax);
    const double high = std::max(mapping.mMin, mapping.mMax);
    if (value < low || value > high)
        Fail(context + ": value " + display + " is outside " + std::to_string(low) + " .. " + std::to_string(high));
    return mapping.ValueToNormalized(static_cast<float>(value));
}

PresetData MakePreset(const XmlNode* node, const XmlNode* root,
                      const std::map<std::string, const ParamDescriptor*>& saved)
{
    PresetData preset;
    JuceVelquinLib::PresetDataId& id = preset.mId;
    id.mPack = GetRequiredStringAttribute(node, "pack");
    id.mName = GetRequiredStringAttribute(node, "name");
    // Prefixes the error messages, so that a failure can be traced to its preset in the
    // definitions.
    const std::string context = id.mPack + "/" + id.mName;
    // Both strings become parts of the path that Run writes to, so they are checked before any
    // path is built from them.
    if (!JuceVelquinLib::IsSafePathPart(id.mPack) || !JuceVelquinLib::IsSafePathPart(id.mName))
        Fail(context + ": the pack and the name must be plain file names");
    id.mInstrument = GetCurrentProductIndex();
    // The preset's own designer wins; the root's is the default for presets that name none.
    id.mDesigner = Attribute(node, "designer", Attribute(root, "designer"));
    id.mType = Attribute(node, "type", id.mType);
    id.mCharacteristics = Split(Attribute(node, "characteristics"), ',');
    id.mComment = Attribute(node, "comment");
    id.mIsFactory = true;
    // The date is read from the definitions' root and not from the clock, so all presets share it
    // and a repeated run gives them the same one.
    id.mDate = static_cast<std::uint64_t>(ParseNumber(GetRequiredStringAttribute(root, "date"), "date"));
    id.mVersion = JuceVelquinLib::kPluginProductVersion;

    // Defaults go in before the definition's values. In the other order they would overwrite what
    // the definition asks for.
    for (const auto& [name, descriptor] : saved)
        PutDefault(preset, *descriptor);
    // The float defaults are already in preset.mValues, so that map cannot show whether the
    // definition names a parameter twice. This set records only the names given here.
    std::set<std::string> given;
    for (const XmlNode* value = node->first_node("value"); value; value = value->next_sibling("value"))
    {
        const std::string param = GetRequiredStringAttribute(value, "param");
        const std::string where = context + " " + param;
        // Looking the name up among the saved parameters catches misspelt names as well as real
        // parameters that presets leave out.
        const auto found = saved.find(param);
        if (found == saved.end())
            Fail(where + ": not a parameter that presets hold");
        if (!given.insert(param).second)
            Fail(where + ": given twice");
        preset.mValues[param] = Normalised(value, *found->second, where);
    }
    preset.ComputeModeIndex();
    return preset;
}

// Every featured item names a generated preset, and every default pack has its own item.
void CheckFeatured(const std::string& output, const std::string& product, const std::set<std::string>& written)
{
    // Reads the copy in the output folder, not the source file, so Run must have copied it before
    // this is called.
    XMLReader reader(output + "/" + product + "/" + WrapperLib::kFeaturedPresetsFileName);
    if (!reader.IsValid())
        Fail("the featured presets file does not read");
    for (const XmlNode* item = reader.GetRoot()->first_node(WrapperLib::kFeaturedItemNode); item;
         item = item->next_sibling(WrapperLib::kFeaturedItemNode))
    {
        const std::string path = GetRequiredStringAttribute(item, WrapperLib::kFeaturedPathAttribute);
        // Featured paths are relative to the output folder. They match only if normalised the same
        // way as the paths Run put in written, since the set compares plain strings.
        if (!written.count(fs::path(output + "/" + path).lexically_normal().string()))
            Fail("featured item " + path + " names no factory preset");
    }
    for (const char* pack : kDefaultPacks)
    {
        // Asks the same lookup helper for each pack, then checks that the answer really lies in
        // that pack. For Mono, "<product>/Factory/Mono/<name>" splits into four parts with "Mono"
        // at index 2. A preset from another pack fails the test, and so does an empty path, whose
        // zero parts are caught by the size check before parts[2] is read.
        const std::string path = WrapperLib::FindInitPresetPath(product, output, WrapperLib::kFeaturedPresetsFileName, pack);
        const std::vector<std::string> parts = Split(path, '/');
        if (parts.size() != 4 || parts[2] != pack)
            Fail(std::string("no featured preset for the default pack ") + pack);
    }
}

void Run(const Options& options)
{
    // Loading fills the shared InstrumentParamDescArray that is read just below, so it has to come
    // first. The pointers in saved lead into that array, which main destroys only after Run has
    // returned.
    WrapperLib::ContentLoader loader(0);
    if (loader.Load(options.description, "make-factory-presets") != WrapperLib::ContentLoader::kRead)
        Fail("the description " + options.description + " does not read");
    const WrapperLib::InstrumentParamDesc* instrument = WrapperLib::InstrumentParamDescArray::Instance().GetInstrumentAt(0);
    if (!instrument)
        Fail("the description holds no parameters");
    const auto saved = SavedParameters(*instrument);

    XMLReader definitions(options.definitions);
    if (!definitions.IsValid())
        Fail("the definitions " + options.definitions + " do not read");
    const XmlNode* root = definitions.GetRoot();
    const std::string product = GetRequiredStringAttribute(root, "product");
    // This name becomes part of the folder that is removed below, so it must match the current
    // product before anything is deleted.
    if (product != kCurrentProductDisplayName)
        Fail("the definitions are for " + product + ", not " + kCurrentProductDisplayName);

    // Start afresh, so that a renamed preset leaves no stale file behind.
    const fs::path productFolder = fs::path(options.output) / product;
    // A folder that does not exist yet is no error here. The featured file goes too, which is why
    // it is copied after this step.
    fs::remove_all(productFolder);
    std::set<std::string> written;
    for (const XmlNode* node = root->first_node("preset"); node; node = node->next_sibling("preset"))
    {
        const PresetData preset = MakePreset(node, root, saved);
        const std::string path = fs::path(preset.mId.GetFilePath(productFolder.string())).lexically_normal().string();
        // Checked before writing, so a second definition with the same path stops the tool instead
        // of overwriting the first preset.
        if (!written.insert(path).second)
            Fail(preset.mId.mPack + "/" + preset.mId.mName + ": defined twice");
        if (!PresetData::WritePresetFile(path, preset))
            Fail("cannot write " + path);
        std::cout << "make-factory-presets: " << path << '\n';
    }
    fs::copy_file(options.featured, productFolder / WrapperLib::kFeaturedPresetsFileName,
                  fs::copy_options::overwrite_existing);
    CheckFeatured(options.output, product, written);
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    // Takes arguments in key and value pairs; the bound on i + 1 keeps the value inside argv. A
    // repeated key keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--description")
            options.description = value;
        else if (key == "--definitions")
            options.definitions = value;
        else if (key == "--featured")
            options.featured = value;
        else if (key == "--output")
            options.output = value;
        else
            return false;
    }
    // argv[0] plus whole pairs makes argc odd, 9 for the four options. An even argc means that a
    // last key has no value.
    return argc % 2 == 1 && !options.description.empty() && !options.definitions.empty() &&
           !options.featured.empty() && !options.output.empty();
}

} // namespace
} // namespace Tools
} // namespace Velquin

int main(int argc, char** argv)
{
    Velquin::Tools::Options options;
    if (!Velquin::Tools::ParseOptions(argc, argv, options))
    {
        std::cerr << Velquin::Tools::kUsage;
        return 2;
    }
    // Kept in a variable instead of returning from the handler, so that both outcomes reach the
    // clean-up below.
    int status = 0;
    try
    {
        Velquin::Tools::Run(options);
    }
    catch (const std::exception& e)
    {
        std::cerr << "make-factory-presets: " << e.what() << '\n';
        status = 1;
    }
    // Must follow Run, whose parameter map points into these descriptors.
    Velquin::WrapperLib::InstrumentParamDescArray::Destroy();
    Velquin::WrapperLib::ProcessorDescriptors::Destroy();
    return status;
}
