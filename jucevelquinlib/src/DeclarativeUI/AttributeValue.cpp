#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "basictools/StringUtils.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

enum Alternative : std::size_t
{
    kBool = 0,
    kInt = 1,
    kUInt = 2,
    kDouble = 3,
    kString = 4,
    kStringRef = 5,
    kColour = 6,
};

std::string ColourText(juce::Colour colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(colour.getARGB()));
    return buffer;
}

[[noreturn]] void Refuse(const std::string& message)
{
    throw std::invalid_argument(message);
}

[[noreturn]] void OutOfRange(const std::string& text, const char* type)
{
    throw std::out_of_range("Attribute value '" + text + "' doesn't fit in " + type + ".");
}

constexpr double kTwo63 = 9223372036854775808.0;

} // namespace

AttributeKind AttributeValue::GetKind() const
{
    switch (mValue.index())
    {
    case kBool: return AttributeKind::Bool;
    case kInt: return AttributeKind::Int;
    case kUInt: return AttributeKind::UInt;
    case kDouble: return AttributeKind::Double;
    case kString:
    case kStringRef: return AttributeKind::String;
    default: return AttributeKind::Colour;
    }
}

std::string AttributeValue::Describe() const
{
    switch (mValue.index())
    {
    case kBool: return std::get<kBool>(mValue) ? "1" : "0";
    case kInt: return std::to_string(std::get<kInt>(mValue));
    case kUInt: return std::to_string(std::get<kUInt>(mValue));
    case kDouble: return FormatNumber(std::get<kDouble>(mValue));
    case kString:
    case kStringRef: return ToString();
    default: return ColourText(std::get<kColour>(mValue));
    }
}

bool AttributeValue::ToBool() const
{
    switch (mValue.index())
    {
    case kBool: return std::get<kBool>(mValue);
    case kInt: return std::get<kInt>(mValue) != 0;
    case kUInt: return std::get<kUInt>(mValue) != 0;
    case kDouble: {
        const double v = std::get<kDouble>(mValue);
        return v < 0.0 || v > 0.0;
    }
    case kString:
    case kStringRef: Refuse("std::string attribute '" + Describe() + "' can't convert to bool.");
    default: Refuse("Colour attribute '" + Describe() + "' can't convert to bool");
    }
}

std::int64_t AttributeValue::ToInt64() const
{
    switch (mValue.index())
    {
    case kBool: return std::get<kBool>(mValue) ? 1 : 0;
    case kInt: return std::get<kInt>(mValue);
    case kUInt: {
        const std::uint64_t v = std::get<kUInt>(mValue);
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            OutOfRange(Describe(), "an int64");
        return static_cast<std::int64_t>(v);
    }
    case kDouble: {
        const double v = std::get<kDouble>(mValue);
        if (!(v >= -kTwo63 && v < kTwo63))
            OutOfRange(Describe(), "an int64");
        return static_cast<std::int64_t>(v);
    }
    case kString:
    case kStringRef: Refuse("std::string attribute '" + Describe() + "' can't implicitly convert to int. Use ToInt()");
    default: Refuse("Colour attribute '" + Describe() + "' can't convert to int");
    }
}

std::uint64_t AttributeValue::ToUInt64() const
{
    switch (mValue.index())
    {
    case kBool: return std::get<kBool>(mValue) ? 1 : 0;
    case kInt: {
        const std::int64_t v = std::get<kInt>(mValue);
        if (v < 0)
            OutOfRange(Describe(), "an uint64");
        return static_cast<std::uint64_t>(v);
    }
    case kUInt: return std::get<kUInt>(mValue);
    case kDouble: {
        const double v = std::get<kDouble>(mValue);
        if (!(v >= 0.0 && v < 2.0 * kTwo63))
            OutOfRange(Describe(), "an uint64");
        return static_cast<std::uint64_t>(v);
    }
    case kString:
    case kStringRef:
        Refuse("std::string attribute '" + Describe() + "' can't implicitly convert to unsigned. Use ToUnsigned()");
    default: Refuse("Colour attribute '" + Describe() + "' can't convert to int");
    }
}

double AttributeValue::ToDouble() const
{
    switch (mValue.index())
    {
    case kBool: return std::get<kBool>(mValue) ? 1.0 : 0.0;
    case kInt: return static_cast<double>(std::get<kInt>(mValue));
    case kUInt: return static_cast<double>(std::get<kUInt>(mValue));
    case kDouble: return std::get<kDouble>(mValue);
    case kString:
    case kStringRef:
        Refuse("std::string attribute '" + Describe() + "' can't implicitly convert to double. Use ToDouble()");
    default: Refuse("Colour attribute '" + Describe() + "' can't convert to double");
    }
}

const std::string& AttributeValue::ToString() const
{
    switch (mValue.index())
    {
    case kString: return std::get<kString>(mValue);
    case kStringRef: return *std::get<kStringRef>(mValue).text;
    case kColour:
        Refuse("Colour attribute '" + Describe() + "' can't implicitly convert to string. Use ToString().");
    default: Refuse("Number attribute '" + Describe() + "' can't implicitly convert to string. Use ToString().");
    }
}

juce::Colour AttributeValue::ToColour() const
{
    switch (mValue.index())
    {
    case kColour: return std::get<kColour>(mValue);
    case kString:
    case kStringRef:
        Refuse("std::string attribute '" + Describe() + "' can't implicitly convert to Colour. Use ToColour()");
    default: Refuse("Number attribute '" + Describe() + "' can't convert to juce::Colour.");
    }
}

std::int32_t AttributeValue::ToInt() const
{
    const std::int64_t v = ToInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        OutOfRange(std::to_string(v), "an int");
    return static_cast<std::int32_t>(v);
}

std::uint32_t AttributeValue::ToUnsigned() const
{
    const std::uint64_t v = ToUInt64();
    if (v > std::numeric_limits<std::uint32_t>::max())
        OutOfRange(std::to_string(v), "an unsigned");
    return static_cast<std::uint32_t>(v);
}

float AttributeValue::ToFloat() const
{
    const double v = ToDouble();
    constexpr double kMax = std::numeric_limits<float>::max();
    if (!(v >= -kMax && v <= kMax))
        OutOfRange(FormatNumber(v), "a float");
    return static_cast<float>(v);
}

bool AttributeValue::operator==(const AttributeValue& other) const
{
    switch (other.GetKind())
    {
    case AttributeKind::Bool: return ToBool() == other.ToBool();
    case AttributeKind::Int: return ToInt64() == other.ToInt64();
    case AttributeKind::UInt: return ToUInt64() == other.ToUInt64();
    case AttributeKind::Double: {
        const double a = ToDouble();
        const double b = other.ToDouble();
        return !(a < b || a > b);
    }
    case AttributeKind::String: return ToString() == other.ToString();
    case AttributeKind::Colour: return ToColour().getARGB() == other.ToColour().getARGB();
    }
    return false;
}

// ---- AttributeRegistry ----

const AttributeAccessor& AttributeRegistry::GetAccessor(const std::string& name) const
{
    const auto found = mAccessors.find(name);
    if (found == mAccessors.end())
        throw std::out_of_range("attribute " + name + " not found.");
    return found->second;
}

AttributeRegistry& AttributeRegistry::Set(const std::string& name, AttributeAccessor accessor)
{
    mAccessors[name] = std::move(accessor);
    return *this;
}

AttributeRegistry& AttributeRegistry::AddAttribute(const std::string& name, const AttributeValue& value)
{
    AttributeAccessor accessor;
    accessor.kind = value.GetKind();
    accessor.defaultValue = value;
    accessor.getter = [value](const AttributesHolder&) { return value; };
    accessor.setter = [](AttributesHolder&, const AttributeValue&) {};
    accessor.flags = AttributeAccessor::kConstant | AttributeAccessor::kNotCopied;
    return Set(name, std::move(accessor));
}

// ---- AttributesHolder ----

AttributeValue AttributesHolder::GetAttribute(const std::string& name) const
{
    return GetAttributeRegistry().GetAccessor(name).getter(*this);
}

void AttributesHolder::SetAttribute(const std::string& name, const AttributeValue& value)
{
    GetAttributeRegistry().GetAccessor(name).setter(*this, value);
}

void AttributesHolder::CopyAttributesFrom(const AttributesHolder& source)
{
    const AttributeRegistry& own = GetAttributeRegistry();
    const AttributeRegistry& theirs = source.GetAttributeRegistry();
    for (const auto& [name, accessor] : own.GetAccessors())
    {
        if (accessor.flags & AttributeAccessor::kNotCopied)
            continue;
        const AttributeAccessor* sourceAccessor = &accessor;
        if (&own != &theirs)
        {
            const auto found = theirs.GetAccessors().find(name);
            if (found == theirs.GetAccessors().end() || found->second.kind != accessor.kind)
                continue;
            sourceAccessor = &found->second;
        }
        const AttributeValue wanted = sourceAccessor->getter(source);
        const AttributeValue current = accessor.getter(*this);
        if (current.GetKind() != wanted.GetKind() || !(current == wanted))
            accessor.setter(*this, wanted);
    }
}

AttributeAccessor MakeAccessor(AttributeKind kind, AttributeValue defaultValue,
                               std::function<AttributeValue(const AttributesHolder&)> getter,
                               std::function<void(AttributesHolder&, const AttributeValue&)> setter,
                               std::uint32_t flags)
{
    AttributeAccessor accessor;
    accessor.kind = kind;
    accessor.defaultValue = std::move(defaultValue);
    accessor.getter = std::move(getter);
    accessor.setter = std::move(setter);
    accessor.flags = flags;
    return accessor;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
