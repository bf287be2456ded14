// The walk over GUI XML children and its expansion elements.
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/Timing.h"
#include "basictools/math/ArithmeticExpression.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

const char* const kChannel = "gui";
const char* const kFor = "for";
const char* const kIf = "if";
const char* const kWith = "with";
const char* const kArray = "array";
const char* const kReplace = "replace";
const char* const kGroup = "group";
const char* const kItem = "item";
const char* const kNoArraysMessage =
    "<array> and <replace> nodes are not supported in this context. Use <for> instead.";

// rapidxml hands out names with a length, and they need not be zero-terminated.
std::string NameOf(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// The lengths are compared first, so "for" doesn't match "format" and memcmp stays inside both
// names.
bool Named(const XmlNode* node, const char* name)
{
    const std::size_t size = std::strlen(name);
    return node->name_size() == size && std::memcmp(node->name(), name, size) == 0;
}

// Text and comment nodes are skipped. The next sibling is read after the visit, so a visitor must
// not detach the child it is given.
template <typename Visit>
void ForEachElement(XmlNode* node, Visit&& visit)
{
    for (XmlNode* child = node->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            visit(child);
}

// Only direct children count. A match deeper down belongs to the element that holds it.
bool HasChild(XmlNode* node, const char* name)
{
    for (XmlNode* child = node->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && Named(child, name))
            return true;
    return false;
}

XmlAttribute* Find(const XmlNode* node, const std::string& name)
{
    return UIBuilderUtils::GetAttribute(name, node, nullptr);
}

// The first attribute has no number, so the series runs "src", "src2", "src3". An attribute named
// "src1" is never looked up.
std::string Numbered(const char* base, int index)
{
    return index == 1 ? std::string(base) : base + std::to_string(index);
}

// The cast is needed because isalpha is undefined for negative char values. "AB" and "7" are both
// refused and are then treated as expressions by the callers.
bool IsLetter(const std::string& text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]));
}

// Expressions recognise constants by prefix, so no constant name may contain another.
template <typename Map>
void CheckNewConstant(const Map& constants, const std::string& name, const std::string& equalMessage,
                      const std::string& conflictMessage)
{
    // Equality is tested on its own to give the clearer message, as the substring test below would
    // catch it too. A short name is easily refused: "I" conflicts with an existing "WIDTH".
    if (constants.count(name))
        VTHROW(equalMessage);
    for (const auto& entry : constants)
    {
        const std::string& other = entry.first;
        if (other.find(name) != std::string::npos || name.find(other) != std::string::npos)
            VTHROW(conflictMessage + name + " vs " + other + " ");
    }
}

// The whole text has to be a number: "12" passes, "12px" and " 12" do not. value may be written
// even when the result is false, so it may be used only after true.
bool ReadsAsNumber(const std::string& text, double& value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    const NumberPrefix<double> number = ParseNumberPrefix<double>(text);
    value = number.value;
    return number.length == text.size();
}

// The text is an expression over the number constants alone. A name that exists only as a string
// constant has to be replaced by the caller first.
std::int32_t EvaluateInt(const std::string& text, const std::string& attributeName, const std::string& prefix,
                         const XmlBuildContext& context)
{
    return UIBuilderUtils::CheckedInt32(ArithmeticExpression::evaluate(text, context.mNumberConstants),
                                        attributeName, prefix);
}

// The optional belongs to the caller, so the timer lives until the caller's branch ends and spans
// the expansion that follows. Without the flag or a title it stays empty.
void TimeLoop(std::optional<CTiming>& timing, XmlNode* parent, XmlNode* loop, std::uint32_t flags)
{
    if (!(flags & UIBuilderUtils::kTimeLoops))
        return;
    const XmlAttribute* title = Find(loop, "title");
    if (!title)
        return;
    const XmlAttribute* parentTitle = Find(parent, "title");
    timing.emplace("Build Array " + AttributeText(title) + " - parent : " +
                       (parentTitle ? AttributeText(parentTitle) : ""),
                   2, true);
}

// The children are walked as if they stood in place of the <if>, with the same filter, visitor and
// flags, or not at all.
void WalkIf(XmlNode* ifNode, XmlBuildContext& context, const std::string& tagFilter,
            const UIBuilderUtils::ChildVisitor& visitor, std::uint32_t flags)
{
    const XmlAttribute* constant = Find(ifNode, "constant");
    CheckRequiredAttribute(constant, __FILE__, __LINE__, "constant", kIf);
    const std::string text =
        ApplyStringAliases(AttributeText(constant), context.mStringConstants);
    const std::int32_t n = EvaluateInt(text, "constant", "<if>: ", context);
    bool walk = false;
    // Only the presence of the attribute matters, not its value. It admits any integer and walks
    // from 1 upwards, so 5 walks while 0 and -3 do not. Without it, a 5 throws.
    if (Find(ifNode, "positive_or_negative"))
        walk = n >= 1;
    else if (n == 1 || n == 0)
        walk = n == 1;
    else
        VTHROW("<if>: constant must evaluate to 0 or 1.");
    if (walk)
        UIBuilderUtils::ForEachExpandedChild(ifNode, context, tagFilter, visitor, flags);
}

// The same children are visited again on each pass, and only the constants differ. A visitor that
// needs the current values must therefore read them during its call.
void WalkFor(XmlNode* forNode, XmlBuildContext& context, const std::string& tagFilter,
             const UIBuilderUtils::ChildVisitor& visitor, std::uint32_t flags)
{
    std::vector<ForLoopVariable> variables = UIBuilderUtils::ReadForNode(forNode, context);
    // With a null map the variables exist only as string constants, and expressions see them only
    // after alias replacement.
    XmlConstantMap* numbers = (flags & UIBuilderUtils::kBindNumbers) ? &context.mNumberConstants : nullptr;
    for (;;)
    {
        bool all = true;
        for (ForLoopVariable& variable : variables)
            all = variable.Next(context.mStringConstants, numbers) && all;
        if (!all)
            break;
        UIBuilderUtils::ForEachExpandedChild(forNode, context, tagFilter, visitor, flags);
    }
}

void WalkWith(XmlNode* withNode, XmlBuildContext& context, const std::string& tagFilter,
              const UIBuilderUtils::ChildVisitor& visitor, std::uint32_t flags)
{
    // All values are read before any is bound, so "string2" can't refer to the name given by "src"
    // in the same <with>.
    const WithBindings bindings = UIBuilderUtils::ReadWithNode(withNode, context);
    bindings.Apply(context.mStringConstants, context.mNumberConstants);
    UIBuilderUtils::ForEachExpandedChild(withNode, context, tagFilter, visitor, flags);
    // Apply() refuses names that already exist, so erasing them restores the constants that were
    // there before. Number bindings are made and removed whatever the flags say.
    bindings.Erase(context.mStringConstants, context.mNumberConstants);
}

// Letters count from 0, so 2 gives "c", or "C" when upper is set.
std::string WriteIndex(int value, bool letter, bool upper)
{
    if (letter)
        return std::string(1, static_cast<char>((upper ? 'A' : 'a') + value));
    return std::to_string(value);
}

struct ExtraAlias
{
    std::string name;
    int start = 0;
    bool letter = false;
    bool upper = false;
};

// Adds one copy per <item>. The map is taken by value and then shared by all items of this call,
// so a name set by one item stays set for the following ones unless they set it again.
void AddItemCopies(XmlNode* replace, XmlNode* source, StringAliasMap aliases, std::vector<AliasCopy>& copies)
{
    ForEachElement(replace, [&](XmlNode* item) {
        if (!Named(item, kItem))
            return;
        std::string firstSource;
        std::string firstDest;
        for (int k = 1;; ++k)
        {
            const std::string srcName = Numbered("src", k);
            const std::string destName = Numbered("dest", k);
            const XmlAttribute* src = Find(item, srcName);
            // The first pair is required, so a missing "src" throws below. From the second pair
            // on, a missing one ends the list.
            if (k > 1 && !src)
                break;
            CheckRequiredAttribute(src, __FILE__, __LINE__, srcName);
            const XmlAttribute* dest = Find(item, destName);
            CheckRequiredAttribute(dest, __FILE__, __LINE__, destName);
            aliases[AttributeText(src)] =
                ApplyStringAliases(AttributeText(dest), aliases);
            if (k == 1)
            {
              firstSource = AttributeText(src);
              firstDest = AttributeText(dest);
            }
        }
        copies.push_back({aliases, source});
        VLOG(kChannel, CLog::kNotice, "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ", firstSource,
             " Dest = ", firstDest);
    });
}

// Adds one copy per index from "from" to "to", or one per index and item when there are items.
// Three indexes and two items give six copies, all pointing at the same source node.
void AddReplaceCopies(XmlNode* replace, XmlNode* source, const XmlBuildContext& context,
                      std::vector<AliasCopy>& copies)
{
    const XmlAttribute* srcAttribute = Find(replace, "src");
    const std::string mainName =
        srcAttribute ? AttributeText(srcAttribute) : std::string();
    const XmlAttribute* from = Find(replace, "from");
    const XmlAttribute* to = Find(replace, "to");
    // Letters are used only when both ends are single letters. With any other mix, both texts are
    // evaluated as expressions.
    const bool letters = from && to && IsLetter(AttributeText(from)) &&
                         IsLetter(AttributeText(to));
    bool upper = false;
    int first = 0;
    int last = 0;
    if (letters)
    {
      // The case of "from" decides for the whole range, as both ends are reduced to offsets from
      // "a". From "A" to "c" gives A, B, C.
      upper =
          std::isupper(static_cast<unsigned char>(AttributeText(from)[0])) != 0;
      first = std::tolower(static_cast<unsigned char>(AttributeText(from)[0])) -
              'a';
      last =
          std::tolower(static_cast<unsigned char>(AttributeText(to)[0])) - 'a';
    }
    else
    {
      first = from ? EvaluateInt(AttributeText(from), "from",
                                 "<replace>: ", context)
                   : 0;
      last =
          to ? EvaluateInt(AttributeText(to), "to", "<replace>: ", context) : 0;
    }

    std::vector<ExtraAlias> extras;
    for (int k = 2;; ++k)
    {
        // The list ends at the first gap, so a "src4" without a "src3" is ignored.
        const XmlAttribute* extraSource = Find(replace, Numbered("src", k));
        if (!extraSource)
            break;
        ExtraAlias extra;
        extra.name = AttributeText(extraSource);
        const std::string fromName = Numbered("from", k);
        if (const XmlAttribute* extraFrom = Find(replace, fromName))
        {
          const std::string text = AttributeText(extraFrom);
          if (IsLetter(text)) {
            extra.letter = true;
            extra.upper =
                std::isupper(static_cast<unsigned char>(text[0])) != 0;
            extra.start =
                std::tolower(static_cast<unsigned char>(text[0])) - 'a';
            // The last letter of the series must not go past offset 25, which is "z". For a main
            // range of 1 to 3, a start at "x" is 23 + 2 = 25 and fits, while "y" gives 26 and
            // throws.
            if (extra.start + (last - first) > 25)
              VTHROW("Can't use letters in array node because it would go "
                     "after Z.");
            }
            else
            {
                extra.start = EvaluateInt(text, fromName, "<replace>: ", context);
            }
        }
        extras.push_back(extra);
    }

    // Found once before the loop, because it decides for each index whether the items or the index
    // itself make the copies.
    const bool hasItems = [&] {
        bool found = false;
        ForEachElement(replace, [&](XmlNode* child) { found = found || Named(child, kItem); });
        return found;
    }();
    const bool ascending = last >= first;
    for (int i = std::min(first, last); i <= std::max(first, last); ++i)
    {
        StringAliasMap aliases;
        // The loop counts upwards, so a descending range is mirrored to keep the order from "from"
        // to "to". For 3 down to 1, i = 1, 2, 3 is written as 3, 2, 1.
        if (!mainName.empty())
            aliases[mainName] = WriteIndex(ascending ? i : first + last - i, letters, upper);
        // Further aliases are offset from their own start. With a main range of 1 to 3 and a
        // "from2" of 10, they become 10, 11, 12.
        for (const ExtraAlias& extra : extras)
            aliases[extra.name] = WriteIndex(extra.start + (i - first), extra.letter, extra.upper);
        if (hasItems)
        {
            AddItemCopies(replace, source, aliases, copies);
        }
        else
        {
            copies.push_back({aliases, source});
            VLOG(kChannel, CLog::kNotice, "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ",
                 mainName, " Dest = ", i);
        }
    }
}

} // namespace

// ---- ForLoopVariable and WithBindings ----

void ForLoopVariable::Erase(StringAliasMap& stringConstants, XmlConstantMap* numberConstants) const
{
    stringConstants.erase(mName);
    // Next() writes a number only for numeric variables, so a letter variable has nothing to
    // remove here.
    if (numberConstants && mNumeric)
        numberConstants->erase(mName);
}

// Binds the next value and returns true, or unbinds the variable and returns false. An empty
// mCurrent means not started. For 1 to 3 the calls give 1, 2, 3, false when inclusive and 1, 2,
// false when not. After the end mCurrent stays at the last value, so further calls keep returning
// false.
bool ForLoopVariable::Next(StringAliasMap& stringConstants, XmlConstantMap* numberConstants)
{
    // The end is tested before stepping so that an inclusive last value is delivered once.
    // Comparing text is enough because ReadForNode writes both ends with to_string, as the
    // stepping below does.
    if (!mCurrent.empty() && mCurrent == mLast)
    {
        Erase(stringConstants, numberConstants);
        return false;
    }
    if (mCurrent.empty())
    {
        mCurrent = mFirst;
        const std::string conflict = "Conflict in constant names in <for> node (one is a substring of the other): ";
        // The name is checked on the first call only, since from then on the variable's own entry
        // is in the map.
        CheckNewConstant(stringConstants, mName, "<for>: constant " + mName + " must not exist !!", conflict);
        if (numberConstants)
        {
            CheckNewConstant(*numberConstants, mName, "<for>: constant " + mName + " must not exist !", conflict);
            if (mNumeric)
                (*numberConstants)[mName] = std::stoi(mCurrent);
        }
    }
    else if (mNumeric)
    {
        // Only an exact hit on mLast ends the loop, which relies on the step dividing the
        // distance. From 10 down to 4 with step 3 the values are 10, 7, 4.
        const int value = std::stoi(mCurrent) + (mDescending ? -mStep : mStep);
        mCurrent = std::to_string(value);
        if (numberConstants)
            (*numberConstants)[mName] = value;
    }
    else
    {
        mCurrent[0] = static_cast<char>(mCurrent[0] + (mDescending ? -mStep : mStep));
    }
    // Without inclusive the last value is dropped as soon as it is reached. If the first value
    // equals the last, not even the first pass takes place. Erase() also removes the number bound
    // just above.
    if (!mInclusive && mCurrent == mLast)
    {
        Erase(stringConstants, numberConstants);
        return false;
    }
    stringConstants[mName] = mCurrent;
    return true;
}

void WithBindings::Apply(StringAliasMap& stringConstants, XmlConstantMap& numberConstants) const
{
    const std::string conflict = "Conflict in constant names in <with> node (one is a substring of the other): ";
    for (const auto& [name, text] : mStrings)
    {
        // Each name is checked against a map that already holds the bindings before it, so two
        // overlapping names within one <with> are refused too. Strings and numbers are checked
        // only against their own kind.
        CheckNewConstant(stringConstants, name, "<with>: constant " + name + " must not exist !!", conflict);
        stringConstants[name] = text;
    }
    for (const auto& [name, value] : mNumbers)
    {
        CheckNewConstant(numberConstants, name, "<with>: constant " + name + " must not exist !", conflict);
        numberConstants[name] = value;
    }
}

// To be called only after Apply() with the same maps. It erases by name without looking at the
// value.
void WithBindings::Erase(StringAliasMap& stringConstants, XmlConstantMap& numberConstants) const
{
    for (const auto& binding : mStrings)
        stringConstants.erase(binding.first);
    for (const auto& binding : mNumbers)
        numberConstants.erase(binding.first);
}

// ---- Readers ----

namespace UIBuilderUtils {

// Turns the numbered attributes into variables that Next() can step together. Bounds are evaluated
// here, before any variable is bound, so "to2" can't depend on the value of "src".
std::vector<ForLoopVariable> ReadForNode(XmlNode* forNode, const XmlBuildContext& context)
{
    std::vector<ForLoopVariable> variables;
    const XmlAttribute* inclusiveAttribute = Find(forNode, "inclusive");
    // One setting applies to all variables of the node, and the last value is included by default.
    const bool inclusive =
        inclusiveAttribute ? GetBoolAttributeWithConstants(inclusiveAttribute, kFor, context.mNumberConstants) : true;
    std::int64_t previousCount = 0;
    for (int k = 1;; ++k)
    {
        const std::string srcName = Numbered("src", k);
        const XmlAttribute* src = Find(forNode, srcName);
        if (!src)
            break;
        const std::string fromName = Numbered("from", k);
        const std::string toName = Numbered("to", k);
        const std::string incName = Numbered("inc", k);
        const XmlAttribute* from = Find(forNode, fromName);
        const XmlAttribute* to = Find(forNode, toName);
        // A "src" without both bounds is an error and does not end the list, unlike a missing
        // "src".
        if (!from || !to)
            VTHROW("<for>: " + srcName + " needs " + fromName + " and " + toName + ".");

        ForLoopVariable variable;
        variable.mName = AttributeText(src);
        variable.mInclusive = inclusive;
        variable.mStep = GetOptionalIntAttribute(incName, forNode, nullptr, 1, context);
        const std::string fromText = AttributeText(from);
        const std::string toText = AttributeText(to);
        std::int64_t distance = 0;
        // A letter paired with anything else is not a letter range. Both texts are then evaluated
        // as expressions.
        if (IsLetter(fromText) && IsLetter(toText))
        {
            variable.mNumeric = false;
            const bool upper = std::isupper(static_cast<unsigned char>(fromText[0])) != 0;
            // The end takes the case of the start, so "A" to "d" runs to D. Stepping through
            // character codes would otherwise cross the characters between the two cases.
            const auto lastLetter = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(toText[0]))
                                                            : std::tolower(static_cast<unsigned char>(toText[0])));
            variable.mFirst = fromText;
            variable.mLast = std::string(1, lastLetter);
            variable.mDescending = lastLetter < fromText[0];
            distance = std::abs(static_cast<int>(lastLetter) - static_cast<int>(fromText[0]));
        }
        else
        {
            const std::int32_t first = EvaluateInt(fromText, fromName, "<for>: ", context);
            const std::int32_t last = EvaluateInt(toText, toName, "<for>: ", context);
            variable.mFirst = std::to_string(first);
            variable.mLast = std::to_string(last);
            variable.mDescending = last < first;
            // The subtraction is done in 64 bits because the distance between two 32-bit values
            // may not fit in 32 bits, for example from -2000000000 to 2000000000.
            distance = std::abs(static_cast<std::int64_t>(last) - first);
        }
        // The loop ends only when its value reaches the last one exactly.
        if (variable.mStep <= 0 || distance % variable.mStep != 0)
            VTHROW("<for>: " + incName + " " + std::to_string(variable.mStep) + " of " + variable.mName +
                   " must be a positive step that divides the distance from " + variable.mFirst + " to " +
                   variable.mLast + ".");
        // The last value is counted even when the loop excludes it, which doesn't matter as the
        // setting is shared by all variables. 1 to 3 and "a" to "c" both give 3 and may be
        // combined, while "a" to "d" gives 4 and throws.
        const std::int64_t count = distance / variable.mStep + 1;
        if (previousCount >= 1 && count != previousCount)
            VTHROW("<for>: All src must have the same number of values (" + std::to_string(count) + " values for " +
                   variable.mName + " conflicts with " + std::to_string(previousCount) + " for previous srcs.");
        previousCount = count;
        variables.push_back(std::move(variable));
    }
    // With no variables the loop in WalkFor would never see a false from Next() and would not end.
    if (variables.empty())
        VTHROW("<for>: requires at least one src.");
    return variables;
}

// Each "src" takes either a text, in which aliases are replaced now, or an expression, which is
// evaluated now. With no "src" at all the bindings are empty and the children are simply walked
// once.
WithBindings ReadWithNode(XmlNode* withNode, const XmlBuildContext& context)
{
    WithBindings bindings;
    for (int k = 1;; ++k)
    {
        const std::string srcName = Numbered("src", k);
        const XmlAttribute* src = Find(withNode, srcName);
        if (!src)
            break;
        const std::string stringName = Numbered("string", k);
        const std::string doubleName = Numbered("double", k);
        const XmlAttribute* text = Find(withNode, stringName);
        const XmlAttribute* number = Find(withNode, doubleName);
        if (text && number)
            VTHROW("<with>: " + srcName + " can't have both " + stringName + " and " + doubleName + ".");
        if (!text && !number)
            VTHROW("<with>: " + srcName + " needs " + stringName + " or " + doubleName + ".");
        if (text)
          bindings.mStrings.emplace_back(
              AttributeText(src), ApplyStringAliases(AttributeText(text),
                                                     context.mStringConstants));
        else
          bindings.mNumbers.emplace_back(
              AttributeText(src),
              ArithmeticExpression::evaluate(AttributeText(number),
                                             context.mNumberConstants));
    }
    return bindings;
}

// Only existing constants can be overridden, so a mistyped alias throws and does not create a new
// name. The old values are not kept, and the new ones stay after the caller has finished.
void OverrideConstants(const StringAliasMap& values, StringAliasMap& stringConstants)
{
    for (const auto& [key, text] : values)
    {
        const auto found = stringConstants.find(key);
        if (found == stringConstants.end())
            VTHROW("Constants " + key + " has not be defined in constants");
        // Texts that follow in the map are expanded with the values already overridden in this
        // call.
        found->second = ApplyStringAliases(text, stringConstants);
    }
}

// ---- The walk ----

void ForEachChild(XmlNode* node, XmlBuildContext& context, const ChildVisitor& visitor, std::uint32_t flags)
{
    ForEachExpandedChild(node, context, std::string(), visitor, flags);
}

// Visits the plain children in document order and replaces expansion elements by what they
// produce. The walkers for <for>, <if> and <with> call back into this function, so these elements
// can be nested in each other.
void ForEachExpandedChild(XmlNode* node, XmlBuildContext& context, const std::string& tagFilter,
                          const ChildVisitor& visitor, std::uint32_t flags)
{
    // The walk keeps its own copy, so the callable stays valid even if the object behind the
    // reference changes during a visit.
    const ChildVisitor own = visitor;
    if (HasChild(node, kReplace) || HasChild(node, kGroup))
    {
        if (flags & kNoArrays)
            VTHROW(kNoArraysMessage);
        if (HasChild(node, kFor))
            VTHROW("Can't mix <for> and <replace> inside the same node");
        ExpandArrayNode(node, context, tagFilter, own, (flags & kBindNumbers) != 0);
        return;
    }
    // The filter applies to plain elements only. Expansion elements are always entered, and the
    // filter is passed on to their children.
    ForEachElement(node, [&](XmlNode* child) {
        if (Named(child, kFor))
        {
            std::optional<CTiming> timing;
            TimeLoop(timing, node, child, flags);
            WalkFor(child, context, tagFilter, own, flags);
        }
        else if (Named(child, kIf))
        {
            WalkIf(child, context, tagFilter, own, flags);
        }
        else if (Named(child, kWith))
        {
            WalkWith(child, context, tagFilter, own, flags);
        }
        else if (Named(child, kArray))
        {
            if (flags & kNoArrays)
                VTHROW(kNoArraysMessage);
            std::optional<CTiming> timing;
            TimeLoop(timing, node, child, flags);
            ExpandArrayNode(child, context, tagFilter, own, (flags & kBindNumbers) != 0);
        }
        else if (tagFilter.empty() || Named(child, tagFilter.c_str()))
        {
            own(child);
        }
    });
}

// Sets the aliases of each copy as constants and visits the source's own children again. No nodes
// are copied, and the constants keep the values of the last copy afterwards.
void ExpandArrayNode(XmlNode* node, XmlBuildContext& context, const std::string& tagFilter,
                     const ChildVisitor& visitor, bool bindNumbers)
{
    for (const AliasCopy& copy : ReplaceNodeGetListOfAliasMap(node, context))
    {
        OverrideConstants(copy.mAliases, context.mStringConstants);
        if (bindNumbers)
        {
            // Only aliases that read fully as a number are bound, so a letter index stays text. An
            // existing number constant of that name is overwritten without a conflict check.
            for (const auto& [name, text] : copy.mAliases)
            {
                double value = 0.0;
                if (ReadsAsNumber(text, value))
                    context.mNumberConstants[name] = value;
            }
        }
        // Children go straight to the visitor. A <for>, <if>, <with> or <array> among them is not
        // expanded here, but passed on as it is or left out by the filter.
        ForEachElement(copy.mSource, [&](XmlNode* child) {
            if (Named(child, kReplace))
                return;
            if (tagFilter.empty() || Named(child, tagFilter.c_str()))
                visitor(child);
        });
    }
}

} // namespace UIBuilderUtils

// Works out the copies without touching the tree: each entry pairs a set of aliases with a pointer
// to the node whose children are to be repeated. The pointers are valid only as long as the
// document is.
std::vector<AliasCopy> ReplaceNodeGetListOfAliasMap(XmlNode* node, const XmlBuildContext& context)
{
    // The node itself is always the first source, and its groups follow in document order.
    std::vector<XmlNode*> sources{node};
    bool groupSeen = false;
    ForEachElement(node, [&](XmlNode* child) {
        if (Named(child, kGroup))
        {
            groupSeen = true;
            sources.push_back(child);
        }
        else if (groupSeen)
        {
            // Other elements may stand before the first group but not after it.
            throw CException("Group failed in " + NameOf(node) +
                                 ": as soon as there is a group, we cant have different children - move it to a "
                                 "group wihtout replace",
                             "Velquin::JuceVelquinLib::DeclarativeUI::ReplaceNodeGetListOfAliasMap", __LINE__);
        }
    });

    std::vector<AliasCopy> copies;
    for (XmlNode* source : sources)
    {
        if (!HasChild(source, kReplace))
        {
            copies.push_back({StringAliasMap(), source});
            continue;
        }
        ForEachElement(source, [&](XmlNode* replace) {
            if (Named(replace, kReplace))
                AddReplaceCopies(replace, source, context, copies);
        });
    }
    VLOG(kChannel, CLog::kNotice, "[XML] Array - Duplicate node ", copies.size(), " times.");
    return copies;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
