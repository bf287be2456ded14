#pragma once
// Typed attributes: a value of six kinds with checked conversions, and the per-class registry through
// which an object's attributes are read, written and copied by name. The values stay in the object's own
// members; an accessor only knows how to reach them.
// Thread: registries are built under thread-safe static initialisation and read-only afterwards (any
// thread); getters and setters touch components and run on the message thread.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <variant>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

enum class AttributeKind : std::int32_t
{
    Bool = 0,
    Int = 1,
    UInt = 2,
    Double = 3,
    String = 4,
    Colour = 5,
};

// A string that lives in the holder whose getter produced the value: valid while the holder lives and
// the member is unchanged.
struct StringReference
{
    const std::string* text;
};

// Conversions throw std::invalid_argument for a kind they refuse and std::out_of_range for a value that
// does not fit the requested type.
class AttributeValue
{
public:
    using Storage = std::variant<bool, std::int64_t, std::uint64_t, double, std::string, StringReference, juce::Colour>;

    AttributeValue() : mValue(false) {}
    AttributeValue(bool value) : mValue(value) {}
    AttributeValue(std::int64_t value) : mValue(value) {}
    AttributeValue(std::int32_t value) : mValue(static_cast<std::int64_t>(value)) {}
    AttributeValue(std::uint64_t value) : mValue(value) {}
    AttributeValue(double value) : mValue(value) {}
    AttributeValue(std::string value) : mValue(std::move(value)) {}
    AttributeValue(const char* value) : mValue(std::string(value)) {}
    AttributeValue(StringReference value) : mValue(value) {}
    AttributeValue(juce::Colour value) : mValue(value) {}

    static AttributeValue Reference(const std::string& text) { return AttributeValue(StringReference{&text}); }

    AttributeKind GetKind() const;
    std::size_t GetIndex() const { return mValue.index(); }

    bool ToBool() const;
    std::int64_t ToInt64() const;
    std::uint64_t ToUInt64() const;
    double ToDouble() const;
    const std::string& ToString() const;
    juce::Colour ToColour() const;

    std::int32_t ToInt() const;
    std::uint32_t ToUnsigned() const;
    float ToFloat() const;

    // The right-hand value's kind decides; doubles are equal unless one is less or greater than the other.
    bool operator==(const AttributeValue& other) const;
    bool operator!=(const AttributeValue& other) const { return !(*this == other); }

    // The value as it appears in the conversion messages.
    std::string Describe() const;

private:
    Storage mValue;
};

class AttributesHolder;

struct AttributeAccessor
{
    enum Flags : std::uint32_t
    {
        kConstant = 1u << 0,
        kNotCopied = 1u << 1,
        kImage = 1u << 2,
    };

    AttributeKind kind = AttributeKind::Bool;
    AttributeValue defaultValue = false;
    std::function<AttributeValue(const AttributesHolder&)> getter;
    std::function<void(AttributesHolder&, const AttributeValue&)> setter;
    std::function<AttributeValue(const std::string& text, const std::string& owner)> fromText;
    std::uint32_t flags = 0;
};

// An accessor from its parts (no text reader).
AttributeAccessor MakeAccessor(AttributeKind kind, AttributeValue defaultValue,
                               std::function<AttributeValue(const AttributesHolder&)> getter,
                               std::function<void(AttributesHolder&, const AttributeValue&)> setter,
                               std::uint32_t flags = 0);

class AttributeRegistry
{
public:
    explicit AttributeRegistry(std::string className) : mClassName(std::move(className)) {}
    // A derived class's table: a copy of the base's accessors under the class's own name.
    AttributeRegistry(std::string className, const AttributeRegistry& base)
        : mClassName(std::move(className)), mAccessors(base.mAccessors)
    {
    }

    const std::string& GetClassName() const { return mClassName; }
    const std::unordered_map<std::string, AttributeAccessor>& GetAccessors() const { return mAccessors; }

    // Throws std::out_of_range "attribute <name> not found.".
    const AttributeAccessor& GetAccessor(const std::string& name) const;

    // Adds or replaces the accessor of a name.
    AttributeRegistry& Set(const std::string& name, AttributeAccessor accessor);

    // An image of a smart component under the key `name`: the resolved path it holds, "" when none; setting
    // adds or replaces the entry, and an image that cannot be found changes nothing. Defined with
    // SmartComponent, whose holders it reaches.
    AttributeRegistry& AddImageAttribute(const std::string& name);

    // A constant: its getter answers the value, its setter does nothing; never copied.
    AttributeRegistry& AddAttribute(const std::string& name, const AttributeValue& value);

    template <typename C>
    AttributeRegistry& AddStringMember(const std::string& name, std::string C::*member)
    {
        return Set(name, {AttributeKind::String, std::string(),
                          [member](const AttributesHolder& h) { return AttributeValue::Reference(Cast<C>(h).*member); },
                          [member](AttributesHolder& h, const AttributeValue& v) { Cast<C>(h).*member = v.ToString(); },
                          nullptr, 0});
    }

    template <typename C>
    AttributeRegistry& AddColourMember(const std::string& name, juce::Colour C::*member)
    {
        return AddColourMemberWithDefault(name, member, juce::Colour(0x00FFFFFFu));
    }

    template <typename C>
    AttributeRegistry& AddColourMemberWithDefault(const std::string& name, juce::Colour C::*member,
                                                  juce::Colour defaultColour)
    {
        return Set(name, {AttributeKind::Colour, defaultColour,
                          [member](const AttributesHolder& h) { return AttributeValue(Cast<C>(h).*member); },
                          [member](AttributesHolder& h, const AttributeValue& v) { Cast<C>(h).*member = v.ToColour(); },
                          nullptr, 0});
    }

    template <typename C>
    AttributeRegistry& AddFloatMember(const std::string& name, float C::*member, float defaultValue)
    {
        return Set(name, {AttributeKind::Double, static_cast<double>(defaultValue),
                          [member](const AttributesHolder& h) {
                              return AttributeValue(static_cast<double>(Cast<C>(h).*member));
                          },
                          [member](AttributesHolder& h, const AttributeValue& v) { Cast<C>(h).*member = v.ToFloat(); },
                          nullptr, 0});
    }

    template <typename C>
    AttributeRegistry& AddBoolMember(const std::string& name, bool C::*member, bool defaultValue)
    {
        return Set(name, {AttributeKind::Bool, defaultValue,
                          [member](const AttributesHolder& h) { return AttributeValue(Cast<C>(h).*member); },
                          [member](AttributesHolder& h, const AttributeValue& v) { Cast<C>(h).*member = v.ToBool(); },
                          nullptr, 0});
    }

    template <typename C>
    AttributeRegistry& AddIntMember(const std::string& name, std::int32_t C::*member, std::int32_t defaultValue)
    {
        return Set(name, {AttributeKind::Int, defaultValue,
                          [member](const AttributesHolder& h) { return AttributeValue(Cast<C>(h).*member); },
                          [member](AttributesHolder& h, const AttributeValue& v) { Cast<C>(h).*member = v.ToInt(); },
                          nullptr, 0});
    }

    // An int member that may also be set from a keyword; `converter` turns the text (and the name of the
    // element it came from) into the int and throws for a text it does not know.
    template <typename C>
    AttributeRegistry& AddIntMemberWithConverter(
        const std::string& name, std::int32_t C::*member, std::int32_t defaultValue,
        std::function<std::int32_t(const std::string& text, const std::string& owner)> converter)
    {
        return Set(name, {AttributeKind::Int, defaultValue,
                          [member](const AttributesHolder& h) { return AttributeValue(Cast<C>(h).*member); },
                          [member](AttributesHolder& h, const AttributeValue& v) { Cast<C>(h).*member = v.ToInt(); },
                          [converter](const std::string& text, const std::string& owner) {
                              return AttributeValue(converter(text, owner));
                          },
                          0});
    }

    // The holder as the class that declares a member: a plain cast within the holder's own line of bases,
    // a checked one (std::bad_cast) for a class outside it.
    template <typename C>
    static C& Cast(AttributesHolder& holder);
    template <typename C>
    static const C& Cast(const AttributesHolder& holder);

private:
    std::string mClassName;
    std::unordered_map<std::string, AttributeAccessor> mAccessors;
};

class AttributesHolder
{
public:
    virtual ~AttributesHolder() = default;
    virtual const AttributeRegistry& GetAttributeRegistry() const = 0;

    // Sets every attribute that both holders share (same name and kind, not flagged as not copied) and
    // whose value differs. Errors pass to the caller; what was set before stays set.
    void CopyAttributesFrom(const AttributesHolder& source);

    // Reading and writing one attribute by name through the holder's registry.
    AttributeValue GetAttribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const AttributeValue& value);
};

template <typename C>
C& AttributeRegistry::Cast(AttributesHolder& holder)
{
    if constexpr (std::is_base_of_v<AttributesHolder, C>)
        return static_cast<C&>(holder);
    else
        return dynamic_cast<C&>(holder);
}

template <typename C>
const C& AttributeRegistry::Cast(const AttributesHolder& holder)
{
    if constexpr (std::is_base_of_v<AttributesHolder, C>)
        return static_cast<const C&>(holder);
    else
        return dynamic_cast<const C&>(holder);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
