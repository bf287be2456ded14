// Reading GUI XML attributes: element then style, aliases, expressions, typed limits and their messages.
#include "UiTestSupport.h"

#include "basictools/CException.h"

#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::ThrownMessage;
using Testing::Xml;
namespace U = UIBuilderUtils;

TEST(AttributeLookup, ElementWinsOverStyleEvenWhenEmptyAndStylesAreFoundThroughAliases)
{
    // The element names its style through an alias, and "label" and "w" exist on both nodes, so
    // each lookup below shows which source wins.
    Xml xml(R"(<root><style title="big" w="100" label="styled" only="s"/>
                 <e predefined-style="BIGALIAS" label="" w="7"/></root>)");
    XmlBuildContext context;
    // The map holds pointers to nodes inside `xml`, so the document has to outlive their use.
    context.mPredefinedStyles["big"] = xml.Child("style");
    context.mStringConstants["BIGALIAS"] = "big";
    XmlNode* element = xml.Child("e");

    // The attribute's value first goes through the string constants, "BIGALIAS" to "big", and only
    // then is it looked up among the styles.
    XmlNode* style = U::GetStyleNode(U::GetAttribute(kPredefinedStyleAttribute, element, nullptr),
                                     context.mPredefinedStyles, context.mStringConstants);
    ASSERT_EQ(style, xml.Child("style"));
    // Presence decides, not content: the element's empty label hides the style's "styled". "only"
    // is missing on the element and falls back to the style, and without a style to the default.
    EXPECT_EQ(U::GetStringAttribute("label", element, style, "dflt", context.mStringConstants), "");
    EXPECT_EQ(U::GetStringAttribute("only", element, style, "dflt", context.mStringConstants), "s");
    EXPECT_EQ(U::GetStringAttribute("only", element, nullptr, "dflt", context.mStringConstants), "dflt");
    EXPECT_EQ(U::GetOptionalIntAttribute("w", element, style, 0, context), 7);
    // No style attribute means no style, and that is not an error; a style name that does not
    // exist, below, is.
    EXPECT_EQ(U::GetStyleNode(nullptr, context.mPredefinedStyles, context.mStringConstants), nullptr);

    Xml unknown(R"(<e predefined-style="nope"/>)");
    EXPECT_EQ(ThrownMessage([&] {
                  U::GetStyleNode(U::GetAttribute(kPredefinedStyleAttribute, unknown.Root(), nullptr),
                                  context.mPredefinedStyles, context.mStringConstants);
              }),
              "Style nope not existing");
    // The style may be null, as above, but with neither node there is nothing to search and the
    // call throws.
    EXPECT_EQ(ThrownMessage([&] { U::GetAttribute("w", nullptr, nullptr); }), "Node null when accessing to attribute w");
}

TEST(AttributeLookup, NamesAreComparedExactly)
{
    // "Width" differs only in case, and "widt" lies between the two names asked for: one letter
    // shorter than "width", one longer than "wid". A case-blind or prefix comparison would find a
    // match.
    Xml xml(R"(<e Width="1" widt="2"/>)");
    EXPECT_EQ(U::GetAttribute("width", xml.Root(), nullptr), nullptr);
    EXPECT_EQ(U::GetAttribute("wid", xml.Root(), nullptr), nullptr);
    ASSERT_NE(U::GetAttribute("widt", xml.Root(), nullptr), nullptr);
}

TEST(StringAliases, KeysApplyInOrderAndAWholeKeyWins)
{
    // The text is checked as a whole key, and otherwise each key is replaced in turn. For "A-y",
    // "A" becomes "x", and the resulting "x-y" is itself a key, so the answer is "done".
    const StringAliasMap aliases{{"A", "x"}, {"AB", "never"}, {"K", "A and AB"}, {"x-y", "done"}};
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"ABC", "xBC"},       // "A" goes first, so "AB" never matches
        {"K", "A and AB"},    // the whole text is a key: its value, untouched
        {"A-y", "done"},      // rewritten into a key: that key's value
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyStringAliases(c.text, aliases), c.expected) << c.text;

    std::string text = "abab";
    // The replacement contains the searched text, so a search restarting inside it would never
    // end. The result tells whether anything was replaced.
    EXPECT_TRUE(U::StringReplaceAll(text, "ab", "xaby"));
    EXPECT_EQ(text, "xabyxaby"); // the search goes on after the inserted value
    EXPECT_FALSE(U::StringReplaceAll(text, "zz", "q"));
    // An empty search text matches at every position; it is refused and the text stays as it is.
    EXPECT_FALSE(U::StringReplaceAll(text, "", "q"));
}

TEST(NumberAttributes, ExpressionsOverTheNumberConstantsWithoutAliases)
{
    XmlBuildContext context;
    context.mNumberConstants["W"] = 20.0;
    context.mStringConstants["S"] = "3";
    // `error` is null for rows that must give a number. The backslash is integer division: the C++
    // literal "7\\2" is 7\2 and gives 3, not 3.5. Trailing spaces are accepted, a second number
    // after a space is not.
    struct Case
    {
        const char* text;
        double expected;
        const char* error;
    } cases[] = {
        {"10 ", 10.0, nullptr},
        {"W*2+1", 41.0, nullptr},
        {"7\\2", 3.0, nullptr},
        {"10 2", 0, "Unknown character in expression 10 2"},
        {"S", 0, "Unknown character in expression S"}, // string constants are not applied to numbers
    };
    for (const Case& c : cases)
    {
        Xml xml(std::string("<e v=\"") + c.text + "\"/>");
        if (c.error)
        {
            EXPECT_EQ(ThrownMessage([&] { U::GetNumberAttribute("v", xml.Root(), nullptr, context); }), c.error);
            continue;
        }
        const NumberResult result = U::GetNumberAttribute("v", xml.Root(), nullptr, context);
        EXPECT_TRUE(result.found) << c.text;
        EXPECT_DOUBLE_EQ(result.value, c.expected) << c.text;
    }
    Xml empty("<e/>");
    const NumberResult absent = U::GetNumberAttribute("v", empty.Root(), nullptr, context);
    // An absent attribute also has the value 0, so only `found` tells it from a written "0".
    EXPECT_FALSE(absent.found);
    EXPECT_EQ(absent.value, 0.0);
}

// One read of attribute "v" with value `text`: the result as text, or the message thrown.
using Read = std::function<std::string(const XmlNode*, const XmlBuildContext&)>;

// Floating values print with six decimals, 1.5 as "1.500000". The unary plus promotes bool and
// byte to int, so they print as numbers.
template <typename T>
std::string Text(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::to_string(value);
    else
        return std::to_string(+value);
}

// These makers fix the getter, default and limit of a table row. The default -7 appears as no
// other row's result, so reading it proves the default was used. `max` is captured by value
// because the lambda outlives this call.
Read OptInt(std::int32_t max = std::numeric_limits<std::int32_t>::max())
{
    return [max](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetOptionalIntAttribute("v", n, nullptr, -7, c, max)); };
}
// A byte is cut to its low 8 bits before the limit is applied: 300 is 256 + 44, so it reads 44 and
// fails a maximum of 40 as "44". A value beyond 32 bits is refused with its full number instead.
Read OptUInt8(std::uint8_t max = 255)
{
    return [max](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetOptionalUInt8Attribute("v", n, nullptr, 9, c, max)); };
}
// Negative values wrap, -1 giving 2^64 - 1, but the lower limit is that of a signed 64-bit
// integer. The product 65536*65536*65536*32768 is 2^63, the first value a signed conversion could
// not hold.
Read OptUInt64(std::uint64_t max = std::numeric_limits<std::uint64_t>::max())
{
    return [max](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetOptionalUInt64Attribute("v", n, nullptr, 9, c, max)); };
}
Read OptDouble(double max = std::numeric_limits<double>::max())
{
    return [max](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetOptionalDoubleAttribute("v", n, nullptr, -1.0, c, max)); };
}
Read OptFloat(float max = std::numeric_limits<float>::max())
{
    return [max](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetOptionalFloatAttribute("v", n, nullptr, -1.0f, c, max)); };
}
// Anything non-zero counts as true, so 0.5 reads 1 and is too big when the maximum is false.
// Values above 1 are refused even when the maximum is true, and the message then shows the number
// itself. Not-a-number gives false, where the integer getters throw.
Read OptBool(bool max)
{
    return [max](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetBoolAttributeWithMax("v", n, nullptr, false, c, max)); };
}
// Required getters have no default: an absent attribute throws. `component` goes in front of the
// message. Only the pointer is captured, which is fine for the string literals passed in the
// table.
Read ReqInt(const char* component, std::int32_t max = std::numeric_limits<std::int32_t>::max())
{
    return [=](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetRequiredIntAttribute("v", n, nullptr, c, component, max)); };
}
// With an empty component the limit message still begins with ": ", while the message for an
// absent attribute drops the prefix altogether.
Read ReqDouble(const char* component, double max)
{
    return [=](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetRequiredDoubleAttribute("v", n, nullptr, c, component, max)); };
}
Read ReqUInt8(const char* component, std::uint8_t max)
{
    return [=](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetRequiredUInt8Attribute("v", n, nullptr, c, component, max)); };
}
Read ReqFloat(const char* component, float max)
{
    return [=](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetRequiredFloatAttribute("v", n, nullptr, c, component, max)); };
}
Read ReqUInt64(const char* component, std::uint64_t max)
{
    return [=](const XmlNode* n, const XmlBuildContext& c) { return Text(U::GetRequiredUInt64Attribute("v", n, nullptr, c, component, max)); };
}

TEST(TypedGetters, ConversionsLimitsAndMessages)
{
    // Each row reads one attribute and compares either the value as text or the complete message.
    // Limits are inclusive: 5 passes a maximum of 5, and 6 does not. Division by zero arrives as
    // an infinity and fails the range check, while 0/0 has a message of its own.
    struct Case
    {
        const char* label;
        Read read;
        const char* value; // nullptr: the attribute is absent
        std::string expected;
    } cases[] = {
        {"int truncates", OptInt(), "2.9", "2"},
        {"int truncates toward zero", OptInt(), "-2.9", "-2"},
        {"int absent keeps the default", OptInt(3), nullptr, "-7"},
        {"int equal to the maximum", OptInt(5), "5", "5"},
        {"int above the maximum", OptInt(5), "6", "attribute v too big: 6 (max 5)"},
        {"int at the type's top", OptInt(), "2147483647", "2147483647"},
        {"int beyond the type", OptInt(), "2147483648", "attribute v too big: 2147483648 (max 2147483647)"},
        {"int division by zero", OptInt(), "1/0", "attribute v too big: inf (max 2147483647)"},
        {"int below the type", OptInt(), "-2147483649", "attribute v too small: -2147483649 (min -2147483648)"},
        {"int minus infinity", OptInt(), "-1/0", "attribute v too small: -inf (min -2147483648)"},
        {"int not a number", OptInt(), "0/0", "attribute v is not a number"},
        {"byte keeps its low bits", OptUInt8(), "300", "44"},
        {"byte above a maximum shows the byte", OptUInt8(40), "300", "attribute v too big: 44 (max 40)"},
        {"byte of a negative value", OptUInt8(), "-1", "255"},
        {"byte beyond 32 bits", OptUInt8(), "5000000000", "attribute v too big: 5000000000 (max 255)"},
        {"uint64 of a negative value wraps", OptUInt64(), "-1", "18446744073709551615"},
        {"uint64 from 2^63 converts directly", OptUInt64(), "65536*65536*65536*32768", "9223372036854775808"},
        {"uint64 beyond the type", OptUInt64(), "18446744073709551616",
         "attribute v too big: 18446744073709551616 (max 18446744073709551615)"},
        {"uint64 above the maximum", OptUInt64(10), "11", "attribute v too big: 11 (max 10)"},
        {"uint64 not a number", OptUInt64(), "0/0", "attribute v is not a number"},
        {"double above the maximum", OptDouble(1.0), "1.5", "attribute v too big: 1.500000 (max 1.000000)"},
        {"double equal to the maximum", OptDouble(1.5), "1.5", "1.500000"},
        {"float above the maximum", OptFloat(3.0f), "3.5", "attribute v too big: 3.500000 (max 3.000000)"},
        {"float beyond the float range", OptFloat(), "1/0", "attribute v too big: inf (max 340282346638528859811704183484516925440.000000)"},
        {"bool 0.5 against false", OptBool(false), "0.5", "attribute v too big: 1 (max 0)"},
        {"bool 0.5 against true", OptBool(true), "0.5", "1"},
        {"bool 1 against true", OptBool(true), "1", "1"},
        {"bool 2 against true", OptBool(true), "2", "attribute v too big: 2 (max 1)"},
        {"bool 1.5 against true", OptBool(true), "1.5", "attribute v too big: 1.5 (max 1)"},
        {"bool zero", OptBool(false), "0", "0"},
        {"bool not a number is false", OptBool(false), "0/0", "0"},
        {"required absent", ReqInt("knob"), nullptr, "knob: Attribute (v) required not defined"},
        {"required absent, no component", ReqInt(""), nullptr, "Attribute (v) required not defined"},
        {"required above the maximum", ReqInt("knob", 3), "4", "knob: attribute v too big: 4 (max 3)"},
        {"required double, no component", ReqDouble("", 1.0), "2", ": attribute v too big: 2.000000 (max 1.000000)"},
        {"required byte", ReqUInt8("k", 255), "256", "0"},
        {"required float", ReqFloat("k", 2.0f), "2", "2.000000"},
        {"required uint64 below the type", ReqUInt64("k", 5), "-9223372036854777856",
         "k: attribute v too small: -9223372036854777856 (min -9223372036854775808)"},
        {"required int not a number", ReqInt("k"), "0/0", "k: attribute v is not a number"},
    };
    // Left empty, since the expressions in the table use only literals.
    XmlBuildContext context;
    for (const Case& c : cases)
    {
        // A null value leaves the attribute out entirely, which is different from an empty one.
        Xml xml(c.value ? std::string("<e v=\"") + c.value + "\"/>" : std::string("<e/>"));
        // Evaluated on the spot: `value` is used only when nothing was thrown, otherwise the
        // message is the result.
        const std::string result = [&] {
            std::string value;
            const std::string thrown = ThrownMessage([&] { value = c.read(xml.Root(), context); });
            return thrown == "<nothing thrown>" ? value : thrown;
        }();
        EXPECT_EQ(result, c.expected) << c.label;
    }
}

TEST(BuildContext, StartsEmptyWithItsDefaults)
{
    // The managers, the root and the builder start as null pointers and the parameter resolver is
    // empty, so whoever builds from a context has to set the ones it needs. Of the flags checked
    // here only mCheckPositions starts on.
    const XmlBuildContext context;
    EXPECT_EQ(context.mScale, 1.0f);
    EXPECT_EQ(context.mGuiSizeParameter, -1);
    EXPECT_TRUE(context.mCheckPositions);
    EXPECT_EQ(context.mSlotIndex, 0u);
    EXPECT_TRUE(context.mNumberConstants.empty() && context.mStringConstants.empty() && context.mNamedColours.empty());
    EXPECT_TRUE(context.mPredefinedStyles.empty() && context.mComponents.empty() && context.mActions.empty());
    EXPECT_TRUE(context.mResolutions.empty() && context.mUsedNames.empty());
    EXPECT_EQ(context.mRootComponent, nullptr);
    EXPECT_EQ(context.mMessageManager, nullptr);
    EXPECT_EQ(context.mParamTooltipManager, nullptr);
    EXPECT_EQ(context.mTextTooltipManager, nullptr);
    EXPECT_EQ(context.mSamplesManager, nullptr);
    EXPECT_EQ(context.mBuilder, nullptr);
    EXPECT_FALSE(context.mParameterResolver);
    EXPECT_FALSE(context.mHosted || context.mNksHost || context.mStandalone || context.mStrictParameters ||
                 context.mRecordUsedNames || context.mDebugToolbar);
}

// An action that only listens. It has no Signals base, so GetSignalSource must refuse it although
// the name is found.
class SilentAction : public ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

// Both a listener and a Signals, so it can be stored as an action and still serve as a signal
// source.
class SignallingAction : public ISmartComponentListener, public Signals
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

TEST(BuildContext, LooksNamesUpExactlyAndFindsSignalSourcesAmongActions)
{
    XmlBuildContext context;
    SilentAction silent;
    SignallingAction signalling;
    // The context keeps plain pointers to these local objects.
    context.mActions["silent"] = &silent;
    context.mActions["talker"] = &signalling;
    context.mStringConstants["GREETING"] = "hello GREETING";

    EXPECT_EQ(context.FindAction("talker"), &signalling);
    EXPECT_EQ(context.FindAction("Talker"), nullptr);
    EXPECT_EQ(context.FindComponent("talker"), nullptr);
    // The action is stored as a listener, but what comes back is its Signals base. That base need
    // not share the object's address, hence the cast before comparing.
    EXPECT_EQ(&context.GetSignalSource("talker"), static_cast<Signals*>(&signalling));
    // A name that exists but cannot send signals and a name found nowhere give different messages.
    EXPECT_EQ(ThrownMessage([&] { context.GetSignalSource("silent"); }), "Action 'silent' can't send signals.");
    EXPECT_EQ(ThrownMessage([&] { context.GetSignalSource("ghost"); }), "'ghost' not found in components and actions.");

    // The value contains its own key and comes back untouched, so this is a single lookup without
    // replacement inside the text.
    EXPECT_EQ(GetConstStringAlias(context, "GREETING"), "hello GREETING");
    // "GREET" is only the beginning of an existing key and must not match it.
    EXPECT_EQ(ThrownMessage([&] { GetConstStringAlias(context, "GREET"); }), "String constant is missing : GREET");
    try
    {
        GetConstStringAlias(context, "GREET");
    }
    catch (const CException& e)
    {
        // what() also carries the qualified name of the throwing function, which the ThrownMessage
        // result compared above does not contain.
        EXPECT_NE(std::string(e.what()).find("(Velquin::JuceVelquinLib::GetConstStringAlias:"), std::string::npos);
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
