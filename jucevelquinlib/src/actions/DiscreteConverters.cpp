#include "jucevelquinlib/src/actions/DiscreteConverters.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SignalConnector;

namespace {

constexpr const char* kTypeNames[] = {"string", "color", "int", "string_int", "int_int"};
constexpr const char* kSignalNames[] = {"StringChanged", "ColorChanged", "IntChanged", "StringIntChanged",
                                        "IntIntChanged"};

std::string Prefix(bool paramConverter)
{
    return paramConverter ? "[discrete_param_converter] " : "[discrete_signal_converter] ";
}

std::int32_t IntExpression(const XmlNode* child, const char* name, const DeclarativeUI::XmlBuildContext& context)
{
    const double value = std::trunc(ArithmeticExpression::evaluate(ActionXml::Required(child, name), context.mNumberConstants));
    return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

bool FlagWithConstants(const XmlNode* node, const char* name, const std::string& label,
                       const DeclarativeUI::XmlBuildContext& context, bool fallback)
{
    const XmlAttribute* attribute = ActionXml::Find(node, name);
    return attribute == nullptr ? fallback : GetBoolAttributeWithConstants(attribute, label, context.mNumberConstants);
}

// A style of the skin being built names a colour per skin; anything else is a colour expression.
juce::Colour ChildColour(const XmlAttribute* attribute, const DeclarativeUI::XmlBuildContext& context)
{
    const std::string text(attribute->value(), attribute->value_size());
    if (!context.mCurrentSkin.empty())
        try
        {
            return AColour::Instance().GetSkinColour(context.mCurrentSkin, text);
        }
        catch (const std::exception&)
        {
            // Not a style of this skin.
        }
    return AColour::GetColourFromAttribute(attribute, context);
}

// The index of a normalised value among n items.
std::int32_t ItemIndex(float value, std::int32_t n)
{
    if (n <= 0)
        return 0;
    return std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * value), 0, n - 1);
}

float ItemValue(std::int32_t index, std::int32_t n)
{
    return n == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
}

} // namespace

// ---- Reading ----

void DiscreteSignalConverter::GetTypeAndChildrenInfo(XmlNode* node, const std::string& name,
                                                     DeclarativeUI::XmlBuildContext& context, bool paramConverter,
                                                     DiscreteConverterType& type, std::vector<DiscreteChild>& table)
{
    table.clear();
    const std::string typeText = ActionXml::Required(node, "type");
    const auto* found = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                     [&](const char* t) { return typeText == t; });
    if (found == std::end(kTypeNames))
        VTHROW(Prefix(paramConverter) + "Unknown type " + typeText);
    type = static_cast<DiscreteConverterType>(found - std::begin(kTypeNames));
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(child->name(), child->name_size());
        if (tag != "child")
            VTHROW(Prefix(paramConverter) + "Unknown node " + tag);
        DiscreteChild entry;
        if (FlagWithConstants(child, "ignore", tag, context, false))
        {
            if (ActionXml::Find(child, "string") || ActionXml::Find(child, "int") || ActionXml::Find(child, "color"))
                VTHROW(Prefix(paramConverter) + "ignored child can't have a value." + name);
            entry.ignored = true;
            table.push_back(entry);
            continue;
        }
        if (type == kConvertString || type == kConvertStringInt)
            entry.text = ApplyStringAliases(ActionXml::Required(child, "string"), context.mStringConstants);
        if (type == kConvertColor)
        {
            const XmlAttribute* colour = ActionXml::Find(child, "color");
            if (colour == nullptr)
                VTHROW("Attribute (color) required not defined");
            entry.colour = juce::String::toHexString(ChildColour(colour, context).getARGB())
                               .paddedLeft('0', 8)
                               .toUpperCase()
                               .toStdString();
        }
        if (type == kConvertInt || type == kConvertStringInt)
            entry.first = IntExpression(child, "int", context);
        if (type == kConvertIntInt)
        {
            entry.first = IntExpression(child, "int1", context);
            entry.second = IntExpression(child, "int2", context);
        }
        table.push_back(entry);
    }
}

std::unique_ptr<DiscreteSignalConverter> DiscreteSignalConverter::Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context)
{
    DiscreteConverterType type = kConvertString;
    std::vector<DiscreteChild> table;
    GetTypeAndChildrenInfo(node, name, context, false, type, table);
    if (std::string(node->name(), node->name_size()) != "discrete_constant_converter")
        return std::make_unique<DiscreteSignalConverter>(name, type, std::move(table));
    if (ActionXml::Find(node, "constant") == nullptr)
        VTHROW("Attribute (constant) required not defined");
    const std::uint64_t constant =
        DeclarativeUI::UIBuilderUtils::GetRequiredUInt64Attribute("constant", node, nullptr, context, "", table.size());
    auto converter = std::make_unique<DiscreteConstantConverter>(name, type, std::move(table));
    converter->SetConstant(static_cast<std::int32_t>(constant));
    return converter;
}

// ---- Converter ----

DiscreteSignalConverter::DiscreteSignalConverter(const std::string& name, DiscreteConverterType type,
                                                 std::vector<DiscreteChild> table)
    : ISmartComponentListener(name), mType(type), mTable(std::move(table))
{
    RegisterSlot<void(int)>("Convert", [this](int index) { Convert(index); });
    RegisterSlot<void()>("ConvertVoid", [this] {
        for (std::size_t index = 0; index < mTable.size(); ++index)
            Convert(static_cast<std::int32_t>(index));
    });
    if (mType == kConvertString || mType == kConvertColor)
        RegisterSlot<void(const std::string&, int)>(
            "ChangeChildValue", [this](const std::string& text, int index) { ChangeChildValue(index, &text, 0); });
    else if (mType == kConvertInt)
        RegisterSlot<void(int, int)>("ChangeChildValue",
                                     [this](int value, int index) { ChangeChildValue(index, nullptr, value); });
    RegisterSignal<void(int, int)>("IntIntChanged", &mIntIntChanged);
    RegisterSignal<void(const std::string&, int)>("StringIntChanged", &mStringIntChanged);
    RegisterSignal<void(const std::string&)>("StringChanged", &mStringChanged);
    RegisterSignal<void(const std::string&)>("ColorChanged", &mColorChanged);
    RegisterSignal<void(int)>("IntChanged", &mIntChanged);
}

DiscreteSignalConverter::~DiscreteSignalConverter() = default;

const char* DiscreteSignalConverter::ElementName() const
{
    return mParamConverter ? "discrete_param_converter" : "discrete_signal_converter";
}

void DiscreteSignalConverter::ChangeChildValue(std::int32_t index, const std::string* text, std::int32_t value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mTable.size())
    {
        VLOG(LogChannel::kGui, CLog::kError, "[", ElementName(), "] ChangeChildValue: no child ", index, " in ",
             GetName());
        return;
    }
    DiscreteChild& entry = mTable[static_cast<std::size_t>(index)];
    if (text == nullptr)
        entry.first = value;
    else if (mType == kConvertColor)
        entry.colour = *text;
    else
        entry.text = *text;
}

void DiscreteSignalConverter::Convert(std::int32_t index)
{
    if (mTable.empty() && mType == kConvertString)
    {
        mStringChanged(ActionXml::IntText(index));
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= mTable.size())
        return;
    const DiscreteChild& entry = mTable[static_cast<std::size_t>(index)];
    if (entry.ignored)
        return;
    // Copies: a slot may edit the table.
    const DiscreteChild value = entry;
    switch (mType)
    {
    case kConvertString: mStringChanged(value.text); break;
    case kConvertColor: mColorChanged(value.colour); break;
    case kConvertInt: mIntChanged(value.first); break;
    case kConvertStringInt: mStringIntChanged(value.text, value.first); break;
    case kConvertIntInt: mIntIntChanged(value.first, value.second); break;
    }
}

std::string DiscreteSignalConverter::GetSignalName() const
{
    if (mType < kConvertString || mType > kConvertIntInt)
        VTHROW(std::string("[") + ElementName() + "] Unknown type ");
    return kSignalNames[mType];
}

bool DiscreteSignalConverter::ConnectInputSignal(DeclarativeUI::Signals* source, const std::string& signalName)
{
    DeclarativeUI::SignalSlotEntry entry;
    if (source == nullptr || !source->GetSignal(signalName, entry))
        VTHROW("this signal is not registered: " + signalName);
    return SignalConnector(source, this).Connect(signalName, entry.type == DeclarativeUI::e_void_void ? "ConvertVoid" : "Convert");
}

bool DiscreteSignalConverter::ConnectOutputSignal(DeclarativeUI::Slots* target, const std::string& slotName)
{
    return SignalConnector(this, target).Connect(GetSignalName(), slotName);
}

bool DiscreteConstantConverter::ConnectOutputSignal(DeclarativeUI::Slots* target, const std::string& slotName)
{
    const bool connected = DiscreteSignalConverter::ConnectOutputSignal(target, slotName);
    Convert(mConstant);
    return connected;
}

void DiscreteSignalConverter::FillTableIfEmpty(const std::vector<std::string>& items)
{
    if (!mTable.empty() || (mType != kConvertString && mType != kConvertInt))
        return;
    for (std::size_t index = 0; index < items.size(); ++index)
    {
        DiscreteChild entry;
        if (mType == kConvertString)
            entry.text = items[index];
        else
            entry.first = static_cast<std::int32_t>(index);
        mTable.push_back(entry);
    }
}

// ---- Parameter converter ----

std::unique_ptr<DiscreteParamConverter> DiscreteParamConverter::Create(XmlNode* node, const std::string& name,
                                                                       DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes first(node, name, context);
    std::vector<std::int32_t> ids{first.id};
    if (const XmlAttribute* second = ActionXml::Find(node, "param2"))
    {
        const DeclarativeUI::ParametersAttributes other(node, name, second, context);
        if (other.id != -1)
            ids.push_back(other.id);
    }
    DiscreteConverterType type = kConvertString;
    std::vector<DiscreteChild> table;
    GetTypeAndChildrenInfo(node, name, context, true, type, table);
    auto converter = std::make_unique<DiscreteParamConverter>(name, context.mBuilder, ids, type, std::move(table));
    converter->SetSignalOnParamChanged(FlagWithConstants(node, "signal_on_param_changed", "discrete_param_converter",
                                                         context, true));
    return converter;
}

DiscreteParamConverter::DiscreteParamConverter(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<std::int32_t>& ids, DiscreteConverterType type,
                                               std::vector<DiscreteChild> table)
    : IViewControlled(generator, ids, nullptr), DiscreteSignalConverter(name, type, std::move(table)), mIds(ids)
{
    mParamConverter = true;
    for (std::int32_t id : mIds)
    {
        CheckParamIsDiscrete(id);
        FillTableIfEmpty(GetParameterController(id)->GetItemList());
        CheckDiscreteValueCount(id, static_cast<std::int32_t>(mTable.size()));
    }
    RegisterSlot<void(int)>("SetParamValue", [this](int index) { SetParamValueFromIndex(index); });
    const std::int32_t n = CountOf(0);
    for (std::int32_t k = 0; k < n; ++k)
        RegisterSlot<void()>("SetParamValue_" + ActionXml::IntText(k), [this, k] { SetParamValueFromIndex(k); });
    RegisterSlot<void()>("ConvertAndSignalParam", [this] { ConvertParams(); });
}

std::int32_t DiscreteParamConverter::CountOf(std::size_t entry)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, mIds[entry]);
    return controller == nullptr ? 0 : controller->GetNbDiscreteValues();
}

std::int32_t DiscreteParamConverter::IndexOf(std::size_t entry)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, mIds[entry]);
    return controller == nullptr ? 0 : ItemIndex(controller->GetValue(), controller->GetNbDiscreteValues());
}

void DiscreteParamConverter::ConvertParams()
{
    if (mIds.size() == 1)
    {
        Convert(IndexOf(0));
        return;
    }
    if (mIds.size() != 2 || GetType() != kConvertIntInt)
        return;
    const std::int32_t k1 = IndexOf(0);
    const std::int32_t k2 = IndexOf(1);
    const auto n = static_cast<std::int32_t>(mTable.size());
    if (k1 < 0 || k1 >= n || k2 < 0 || k2 >= n)
        return;
    const DiscreteChild& a = mTable[static_cast<std::size_t>(k1)];
    const DiscreteChild& b = mTable[static_cast<std::size_t>(k2)];
    if (a.ignored || b.ignored)
        return;
    mIntIntChanged(a.first, b.second);
}

void DiscreteParamConverter::UpdateViewFromModel(std::int32_t)
{
    if (mSignalOnChange)
        ConvertParams();
}

void DiscreteParamConverter::InitAfterAllGUILoaded()
{
    for (std::int32_t id : mIds)
        UpdateViewFromModel(id);
}

void DiscreteParamConverter::SetParamValueFromIndex(std::int32_t index)
{
    for (std::size_t entry = 0; entry < mIds.size(); ++entry)
    {
        const std::int32_t n = CountOf(entry);
        if (index >= 0 && index < n)
            ParamWrites::WriteValue(*this, mIds[entry], ItemValue(index, n), true);
    }
}

} // namespace Velquin::JuceVelquinLib
