// Typed attribute values, their checked conversions, and the per-class registries.
#include "UiTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::ThrownMessage;

// The conversion's result as text, or the exception's kind and message.
std::string Convert(const std::function<std::string()>& conversion)
{
    // Only the two exception kinds that the table expects become text, and the prefix lets a row
    // check the kind along with the message. Another exception type passes through and fails the
    // test.
    try
    {
        return conversion();
    }
    catch (const std::invalid_argument& e)
    {
        return std::string("invalid: ") + e.what();
    }
    catch (const std::out_of_range& e)
    {
        return std::string("range: ") + e.what();
    }
}

// A named object at namespace scope outlives the values that refer to it, and it gives the address
// check below something to compare with.
const std::string kName = "volume";

TEST(AttributeValue, ConversionsAndTheirMessages)
{
    // 2^63 is exact as a double and is the first value past the int64 range, while its negative is
    // exactly the smallest int64. Doubling it gives 2^64, the first value past uint64.
    const double two63 = 9223372036854775808.0;
    using V = AttributeValue;
    // The rows sit on both sides of a limit where there is one. 2147483648 is one past the largest
    // int and must throw, while -2147483648 is the smallest int and must pass. -3.9 drops its
    // fraction towards zero and gives -3, yet -0.5 is refused as a uint64 although dropping its
    // fraction would give 0. For ToUnsigned the message names the bound that was broken: uint64
    // for -1, unsigned for 4294967296.
    struct Case
    {
        const char* label;
        // A callable delays the conversion until Convert runs it inside its try block. Called
        // directly in the table, the first throwing row would end the test while the table is
        // being built. The rows that use two63 capture it by reference, which holds because the
        // table lives in the same scope.
        std::function<std::string()> conversion;
        // Results are compared as text, so a bool reads "1" or "0" and a double has the six
        // decimals of std::to_string. That is also why 1e39 appears as
        // 999999999999999939709166371603178586112.000000, the double nearest to it, and why red
        // reads 4294901760, which is 0xFFFF0000.
        std::string expected;
    } cases[] = {
        {"bool of a string", [] { return std::to_string(V("true").ToBool()); },
         "invalid: std::string attribute 'true' can't convert to bool."},
        {"bool of 0.5", [] { return std::to_string(V(0.5).ToBool()); }, "1"},
        {"bool of NaN", [] { return std::to_string(V(std::nan("")).ToBool()); }, "0"},
        {"bool of unsigned 0", [] { return std::to_string(V(std::uint64_t{0}).ToBool()); }, "0"},
        {"bool of a colour", [] { return std::to_string(V(juce::Colours::red).ToBool()); },
         "invalid: Colour attribute 'FFFF0000' can't convert to bool"},
        {"int of 2147483648", [] { return std::to_string(V(std::int64_t{2147483648}).ToInt()); },
         "range: Attribute value '2147483648' doesn't fit in an int."},
        {"int of -2147483648", [] { return std::to_string(V(std::int64_t{-2147483648LL}).ToInt()); }, "-2147483648"},
        {"int of -3.9", [] { return std::to_string(V(-3.9).ToInt()); }, "-3"},
        {"int of a string", [] { return std::to_string(V("7").ToInt()); },
         "invalid: std::string attribute '7' can't implicitly convert to int. Use ToInt()"},
        {"unsigned of -1", [] { return std::to_string(V(std::int64_t{-1}).ToUnsigned()); },
         "range: Attribute value '-1' doesn't fit in an uint64."},
        {"unsigned of 4294967296", [] { return std::to_string(V(std::int64_t{4294967296}).ToUnsigned()); },
         "range: Attribute value '4294967296' doesn't fit in an unsigned."},
        {"unsigned of a string", [] { return std::to_string(V("7").ToUnsigned()); },
         "invalid: std::string attribute '7' can't implicitly convert to unsigned. Use ToUnsigned()"},
        {"float of 1e39", [] { return std::to_string(V(1e39).ToFloat()); },
         "range: Attribute value '999999999999999939709166371603178586112.000000' doesn't fit in a float."},
        {"float of the largest float", [] { return std::to_string(V(3.4028234663852886e38).ToFloat() > 0); }, "1"},
        {"int64 of 2^63", [&] { return std::to_string(V(two63).ToInt64()); },
         "range: Attribute value '9223372036854775808.000000' doesn't fit in an int64."},
        {"int64 of -2^63", [&] { return std::to_string(V(-two63).ToInt64()); }, "-9223372036854775808"},
        {"int64 of NaN", [] { return std::to_string(V(std::nan("")).ToInt64()); },
         "range: Attribute value 'nan' doesn't fit in an int64."},
        {"int64 of a large unsigned", [] { return std::to_string(V(std::uint64_t{1} << 63).ToInt64()); },
         "range: Attribute value '9223372036854775808' doesn't fit in an int64."},
        {"int64 of a colour", [] { return std::to_string(V(juce::Colours::red).ToInt64()); },
         "invalid: Colour attribute 'FFFF0000' can't convert to int"},
        {"uint64 of 2^64", [&] { return std::to_string(V(2.0 * two63).ToUInt64()); },
         "range: Attribute value '18446744073709551616.000000' doesn't fit in an uint64."},
        {"uint64 of -0.5", [] { return std::to_string(V(-0.5).ToUInt64()); },
         "range: Attribute value '-0.500000' doesn't fit in an uint64."},
        {"uint64 of a colour", [] { return std::to_string(V(juce::Colours::red).ToUInt64()); },
         "invalid: Colour attribute 'FFFF0000' can't convert to int"},
        {"double of a bool", [] { return std::to_string(V(true).ToDouble()); }, "1.000000"},
        {"double of a string", [] { return std::to_string(V("x").ToDouble()); },
         "invalid: std::string attribute 'x' can't implicitly convert to double. Use ToDouble()"},
        {"double of a colour", [] { return std::to_string(V(juce::Colours::red).ToDouble()); },
         "invalid: Colour attribute 'FFFF0000' can't convert to double"},
        {"string of 5", [] { return V(std::int64_t{5}).ToString(); },
         "invalid: Number attribute '5' can't implicitly convert to string. Use ToString()."},
        {"string of 1.5", [] { return V(1.5).ToString(); },
         "invalid: Number attribute '1.500000' can't implicitly convert to string. Use ToString()."},
        {"string of a bool", [] { return V(true).ToString(); },
         "invalid: Number attribute '1' can't implicitly convert to string. Use ToString()."},
        {"string of a colour", [] { return V(juce::Colours::red).ToString(); },
         "invalid: Colour attribute 'FFFF0000' can't implicitly convert to string. Use ToString()."},
        {"string of a reference", [] { return V::Reference(kName).ToString(); }, "volume"},
        {"colour of a string", [] { return std::to_string(V("red").ToColour().getARGB()); },
         "invalid: std::string attribute 'red' can't implicitly convert to Colour. Use ToColour()"},
        {"colour of a number", [] { return std::to_string(V(std::uint64_t{3}).ToColour().getARGB()); },
         "invalid: Number attribute '3' can't convert to juce::Colour."},
        {"colour of a colour", [] { return std::to_string(V(juce::Colours::red).ToColour().getARGB()); }, "4294901760"},
    };
    // EXPECT_EQ lets the loop go on after a failing row, and the label tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.conversion), c.expected) << c.label;

    // The temporary value lives to the end of the full expression, so taking the address is valid.
    // Equal text would not be enough here, as a copy would also pass that.
    EXPECT_EQ(&AttributeValue::Reference(kName).ToString(), &kName); // no copy
}

TEST(AttributeValue, KindsAndEquality)
{
    EXPECT_EQ(AttributeValue(true).GetKind(), AttributeKind::Bool);
    EXPECT_EQ(AttributeValue(std::int32_t{1}).GetKind(), AttributeKind::Int);
    EXPECT_EQ(AttributeValue(std::uint64_t{1}).GetKind(), AttributeKind::UInt);
    EXPECT_EQ(AttributeValue(1.0).GetKind(), AttributeKind::Double);
    // A string literal converts to bool by a standard conversion, which overload resolution
    // prefers to building a std::string. This line catches a constructor set in which the literal
    // would end up as Bool.
    EXPECT_EQ(AttributeValue("a").GetKind(), AttributeKind::String);
    EXPECT_EQ(AttributeValue::Reference(kName).GetKind(), AttributeKind::String);
    EXPECT_EQ(AttributeValue(juce::Colours::red).GetKind(), AttributeKind::Colour);

    // An owned string and a reference to one compare by their text, not by how they hold it.
    EXPECT_EQ(AttributeValue(std::string("volume")), AttributeValue::Reference(kName));
    // The built-in == on doubles is false when either side is NaN, so this pins a comparison that
    // differs from it.
    EXPECT_EQ(AttributeValue(std::nan("")), AttributeValue(1.0)); // NaN counts as equal
    EXPECT_NE(AttributeValue(1.0), AttributeValue(1.5));
    EXPECT_EQ(AttributeValue(std::int64_t{2}), AttributeValue(2.0)); // the right-hand kind decides
    EXPECT_NE(AttributeValue(juce::Colours::red), AttributeValue(juce::Colours::blue));
}

// A small class line with registries: Base, then Derived that replaces "title" and adds its own.
class Base : public AttributesHolder
{
public:
    const AttributeRegistry& GetAttributeRegistry() const override { return Registry(); }
    // Static, so that Derived can start its own table from this one without having a Base object.
    static const AttributeRegistry& Registry()
    {
        // The table is built on the first call and lives until the program ends, so references to
        // it can be kept. Filling it in a lambda lets the finished object be const.
        static const AttributeRegistry registry = [] {
            AttributeRegistry r("base");
            r.AddStringMember("title", &Base::mTitle);
            // This takes a copy of the accessor that AddStringMember made, changes its flags and
            // stores it again under the same name, which replaces the first entry. Getter and
            // setter stay as they were.
            AttributeAccessor title = r.GetAccessor("title");
            title.flags = AttributeAccessor::kNotCopied;
            r.Set("title", title);
            r.AddStringMember("label", &Base::mLabel);
            // The default repeats the initialiser of mSize, so a new holder starts at its
            // registered default. The attribute's kind is Double even though the member is a
            // float.
            r.AddFloatMember("size", &Base::mSize, 2.5f);
            r.AddColourMember("tint", &Base::mTint);
            // No member stands behind this one. Setting it to 9 is accepted without an exception,
            // and reading it still gives 3.
            r.AddAttribute("version", std::int32_t{3});
            // Written out by hand instead of with an Add helper, because the setter also has to
            // count its calls.
            r.Set("count", {AttributeKind::Int, std::int32_t{0},
                            [](const AttributesHolder& h) { return AttributeValue(AttributeRegistry::Cast<Base>(h).mCount); },
                            [](AttributesHolder& h, const AttributeValue& v) {
                                Base& self = AttributeRegistry::Cast<Base>(h);
                                // ToInt comes before the counter, so a value that throws leaves
                                // both mCount and mSets unchanged.
                                self.mCount = v.ToInt();
                                ++self.mSets;
                            },
                            nullptr, 0});
            return r;
        }();
        return registry;
    }
    // In a Derived object this stays untouched by "title", which leads to mOther there.
    std::string mTitle;
    std::string mLabel;
    float mSize = 2.5f;
    // White with zero alpha, the same value the test expects as the default of "tint", for which
    // no default is passed.
    juce::Colour mTint{0x00FFFFFFu};
    std::int32_t mCount = 0;
    // Counts completed runs of the "count" setter. Writing mCount directly does not change it, so
    // a test can tell whether copying went through the setter.
    int mSets = 0;
};

class Derived : public Base
{
public:
    const AttributeRegistry& GetAttributeRegistry() const override
    {
        static const AttributeRegistry registry = [] {
            // The second argument fills the new table with Base's entries. The calls below then
            // replace "title" and "count" and add "glow", so the table ends up one entry larger
            // than Base's.
            AttributeRegistry r("derived", Base::Registry());
            // The replacement is a fresh entry with flags 0, so the not-copied mark that Base puts
            // on "title" does not carry over.
            r.AddStringMember("title", &Derived::mOther);
            r.AddColourMemberWithDefault("glow", &Derived::mGlow, juce::Colours::green);
            r.AddFloatMember("count", &Derived::mFloatCount, 0.0f); // same name, another kind
            return r;
        }();
        return registry;
    }
    std::string mOther;
    juce::Colour mGlow{0xFF00FF00u};
    // Behind "count" in Derived's table. The inherited mCount is then no longer reached through
    // that table.
    float mFloatCount = 0.0f;
};

// Outside the holder's own line of bases: reached through a checked cast.
struct Outside
{
    virtual ~Outside() = default;
    bool mFlag = false;
};

// Outside is not related to AttributesHolder by inheritance; the two meet only in this class. A
// static_cast from one to the other would not compile, so the accessors depend on Cast finding the
// way through the complete object.
class WithOutside : public AttributesHolder, public Outside
{
public:
    const AttributeRegistry& GetAttributeRegistry() const override
    {
        static const AttributeRegistry registry = [] {
            AttributeRegistry r("outside");
            r.Set("flag", {AttributeKind::Bool, false,
                           [](const AttributesHolder& h) { return AttributeValue(AttributeRegistry::Cast<Outside>(h).mFlag); },
                           [](AttributesHolder& h, const AttributeValue& v) { AttributeRegistry::Cast<Outside>(h).mFlag = v.ToBool(); },
                           nullptr, 0});
            return r;
        }();
        return registry;
    }
};

TEST(AttributeRegistry, AccessorsByExactNameWithTheirDefaultsAndFlags)
{
    const AttributeRegistry& registry = Base::Registry();
    EXPECT_EQ(registry.GetClassName(), "base");
    // Names are case-sensitive: "title" exists, "Title" does not.
    EXPECT_EQ(ThrownMessage([&] { registry.GetAccessor("Title"); }), "attribute Title not found.");
    EXPECT_EQ(registry.GetAccessor("size").kind, AttributeKind::Double);
    EXPECT_EQ(registry.GetAccessor("size").defaultValue.ToDouble(), 2.5);
    EXPECT_EQ(registry.GetAccessor("tint").defaultValue.ToColour().getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(registry.GetAccessor("label").defaultValue.ToString(), "");
    // 3 contains the bit 2 that kNotCopied sets on "title", so the constant is marked as not
    // copied too.
    EXPECT_EQ(registry.GetAccessor("version").flags, 3u);
    EXPECT_EQ(registry.GetAccessor("label").flags, 0u);

    Base holder;
    holder.SetAttribute("label", AttributeValue("knob"));
    EXPECT_EQ(holder.mLabel, "knob");
    // The getter refers to the member itself, so a string obtained this way follows the holder's
    // lifetime.
    EXPECT_EQ(&holder.GetAttribute("label").ToString(), &holder.mLabel);
    holder.SetAttribute("size", AttributeValue(std::int64_t{4}));
    EXPECT_EQ(holder.mSize, 4.0f);
    EXPECT_EQ(ThrownMessage([&] { holder.SetAttribute("size", AttributeValue(1e39)); }),
              "Attribute value '999999999999999939709166371603178586112.000000' doesn't fit in a float.");
    holder.SetAttribute("version", AttributeValue(std::int32_t{9}));
    EXPECT_EQ(holder.GetAttribute("version").ToInt(), 3);

    // The temporary Derived is gone after this statement, but the reference stays valid because
    // the table is a function-local static.
    const AttributeRegistry& derived = Derived().GetAttributeRegistry();
    EXPECT_EQ(derived.GetClassName(), "derived");
    EXPECT_EQ(derived.GetAccessors().size(), registry.GetAccessors().size() + 1);
    Derived d;
    d.SetAttribute("title", AttributeValue("mine"));
    EXPECT_EQ(d.mOther, "mine");
    EXPECT_EQ(d.mTitle, ""); // the base keeps its own accessor
    EXPECT_EQ(registry.GetAccessor("title").flags, 2u);
    EXPECT_EQ(derived.GetAccessor("title").flags, 0u);

    WithOutside outside;
    outside.SetAttribute("flag", AttributeValue(true));
    EXPECT_TRUE(outside.mFlag);
}

TEST(AttributeRegistry, CopyingSetsOnlySharedCopyableValuesThatDiffer)
{
    Base source;
    // The members are written directly, past the setters, so only the copying can raise mSets.
    source.mTitle = "src";
    source.mLabel = "same";
    source.mSize = 8.0f;
    source.mCount = 5;
    Base target;
    target.mTitle = "dst";
    target.mLabel = "same";
    // "title" differs but is marked as not copied, "label" is equal, and "size" and "count"
    // differ. The "count" setter therefore runs exactly once.
    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.mTitle, "dst");
    EXPECT_EQ(target.mSize, 8.0f);
    EXPECT_EQ(target.mCount, 5);
    EXPECT_EQ(target.mSets, 1);
    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.mSets, 1); // nothing differs: no setter runs

    // Between classes: only the names both tables hold with the same kind.
    Derived derived;
    // Derived's own "title" has no not-copied mark. That plain.mTitle stays empty below shows that
    // the mark in the target's table is enough to stop the copy.
    derived.mOther = "other";
    // 3.0 would convert to an int without loss, so it is the differing kind, not the value, that
    // keeps "count" from being copied.
    derived.mFloatCount = 3.0f;
    derived.mLabel = "from derived";
    Base plain;
    plain.CopyAttributesFrom(derived);
    EXPECT_EQ(plain.mLabel, "from derived");
    EXPECT_EQ(plain.mTitle, ""); // not copied
    EXPECT_EQ(plain.mCount, 0);  // "count" is a Double in Derived's table
    EXPECT_EQ(plain.mSets, 0);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
