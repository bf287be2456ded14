/*
 * Keeps a target component next to a reference component by trying a list of rules in order.
 * Create builds the rules from "condition" children, or from the node itself when it has none, and
 * Reposition hands them to ApplyRule until one reports that it took charge. The slot and the
 * listener callbacks all lead to Reposition, which recomputes the bounds from the components'
 * present state. The rules hold plain pointers, so the destruction of a listened component clears
 * them and stops the object.
 */
#include "jucevelquinlib/src/actions/RelativePositionner.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

// The position in this table is the direction code: ApplyRule treats 0 and 1 as vertical and 2 and
// 3 as horizontal, so the order must not change.
constexpr const char* kDirections[] = {"top", "bottom", "left", "right"};

// An absent attribute gives null, which callers treat as "not set", whereas a name that matches no
// component throws. Aliases are replaced before the search.
SmartComponent* Lookup(const XmlNode* node, const char* attribute, const std::string& name,
                       DeclarativeUI::XmlBuildContext& context, const char* where)
{
    if (ActionXml::Find(node, attribute) == nullptr)
        return nullptr;
    const std::string title = ApplyStringAliases(ActionXml::Text(node, attribute), context.mStringConstants);
    SmartComponent* component = context.FindComponent(title);
    if (component == nullptr)
        throw CException("Component " + title + " not found for Positionner " + name, where, __LINE__);
    return component;
}

} // namespace

RepositionRule RelativePositionner::GetInfo(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    RepositionRule rule;
    rule.reference = Lookup(node, "reference_comp", name, context, "GetInfo");
    rule.condition = Lookup(node, "if_comp", name, context, "GetInfo");
    if (ActionXml::Find(node, "direction") != nullptr)
    {
        const std::string direction = ApplyStringAliases(ActionXml::Text(node, "direction"), context.mStringConstants);
        const auto* found = std::find(std::begin(kDirections), std::end(kDirections), direction);
        if (found == std::end(kDirections))
            throw CException("Direction " + direction + " unknown for Positionner " + name, "GetInfo", __LINE__);
        rule.direction = static_cast<std::int32_t>(found - std::begin(kDirections));
    }
    if (ActionXml::Find(node, "offset") != nullptr)
        rule.offset = static_cast<float>(ParseLeadingDouble(ActionXml::Text(node, "offset")));
    rule.adaptSize = ActionXml::Bool(node, "adapt_size", std::string(node->name(), node->name_size()), false);
    rule.adaptVisibility = ActionXml::Bool(node, "adapt_visibility", std::string(node->name(), node->name_size()), true);
    // Looks at whether the attributes are written, not at their values, so adapt_size="false" also
    // demands a reference. A rule with just "if_comp" passes and then never applies.
    const bool positioning = ActionXml::Find(node, "direction") || ActionXml::Find(node, "offset")
        || ActionXml::Find(node, "adapt_size") || ActionXml::Find(node, "adapt_visibility");
    if (positioning && ActionXml::Find(node, "reference_comp") == nullptr)
        throw CException("reference_comp is mandatory for repositionner " + name, "GetInfo", __LINE__);
    return rule;
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener> RelativePositionner::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    // Called for its exception alone, since Lookup would quietly return null for a missing "comp".
    ActionXml::Required(node, "comp");
    SmartComponent* target = Lookup(node, "comp", name, context, "RelativePositionner::Create");
    std::vector<RepositionRule> rules;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && std::string(child->name(), child->name_size()) == "condition")
            rules.push_back(GetInfo(child, name, context));
    // The node's own rule attributes are read just in this case; with one or more "condition"
    // children they are ignored.
    if (rules.empty())
        rules.push_back(GetInfo(node, name, context));
    return std::make_unique<RelativePositionner>(name, target, std::move(rules));
}

RelativePositionner::RelativePositionner(const std::string& name, SmartComponent* target,
                                         std::vector<RepositionRule> rules)
    : ISmartComponentListener(name), mTarget(target), mRules(std::move(rules))
{
    RegisterSlot<void()>("reposition", [this] { Reposition(); });
    for (const RepositionRule& rule : mRules)
    {
        mListening.Listen(rule.reference);
        mListening.Listen(rule.condition);
    }
}

void RelativePositionner::Reposition()
{
    // The order in the XML is the priority: the first rule that returns true ends the search.
    for (const RepositionRule& rule : mRules)
        if (ApplyRule(rule))
            return;
}

bool RelativePositionner::ApplyRule(const RepositionRule& rule)
{
    // Without a reference there is nothing to place the target against.
    if (mStopped || mTarget == nullptr || rule.reference == nullptr)
        return false;
    if (rule.condition != nullptr && !rule.condition->isVisible())
        return false;
    // Must come before the visibility test below, so that a target shown again by its reference is
    // also placed in the same call.
    if (rule.adaptVisibility)
        mTarget->setVisible(rule.reference->isVisible());
    // True although nothing moved: the rule has taken charge, and a later rule must not place the
    // hidden target.
    if (!mTarget->isVisible())
        return true;
    // JUCE bounds are relative to the parent, so the two rectangles compare directly when both
    // components share one.
    const juce::Rectangle<int> t = mTarget->getBounds();
    const juce::Rectangle<int> r = rule.reference->getBounds();
    int x = t.getX();
    int y = t.getY();
    int w = t.getWidth();
    int h = t.getHeight();
    // The offset is a fraction of the target's own size, rounded with halves going up: size 25
    // with offset 0.5 shifts by 13, with -0.5 by -12.
    const auto shift = [&](int size) { return static_cast<int>(std::floor(static_cast<float>(size) * rule.offset + 0.5f)); };
    if (rule.direction <= 1)
    {
        // A positive shift always moves down. With a reference at y 100, 30 high, a target 20 high
        // and offset 0.5, "top" gives 100 - 20 + 10 = 90, an overlap, and "bottom" gives 130 + 10
        // = 140, a gap.
        y = rule.direction == 0 ? r.getY() - h + shift(h) : r.getBottom() + shift(h);
        // Copies the reference's extent along the other axis, so the height used for the shift is
        // unaffected.
        if (rule.adaptSize)
        {
            x = r.getX();
            w = r.getWidth();
        }
    }
    else
    {
        // Same scheme sideways: a positive shift moves right, and adaptSize copies y and height.
        x = rule.direction == 2 ? r.getX() - w + shift(w) : r.getRight() + shift(w);
        if (rule.adaptSize)
        {
            y = r.getY();
            h = r.getHeight();
        }
    }
    mTarget->setBounds(x, y, w, h);
    return true;
}

void RelativePositionner::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    mListening.LeaveAll();
    // Another rule may point to the same component, so the whole list goes. The flag also makes a
    // direct call to ApplyRule return false.
    mRules.clear();
    mStopped = true;
}

} // namespace Velquin::JuceVelquinLib
