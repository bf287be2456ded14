/*
 * Places a set of components according to the current value of a discrete parameter. Create reads
 * the XML into layouts of items plus an ordered list of layout names, and the constructor checks
 * that list against the parameter's values and starts listening. From then on UpdateViewFromModel
 * does the placing, and the resize and GUI-loaded callbacks simply call it again. The link between
 * value and layout is the position in the name list, not the order in which the layouts are
 * defined. The component pointers are not owned, so the destruction callback clears them.
 */
#include "jucevelquinlib/src/actions/Positionner.h"

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

// Compares by name_size because rapidxml names are not guaranteed to end with a zero. The type
// test keeps text and comment nodes from matching.
bool Named(const XmlNode* node, const char* name)
{
    return node->type() == rapidxml::node_element && std::string(node->name(), node->name_size()) == name;
}

// A position as a fraction of the parent's size; a parent without size keeps the pixels.
void Place(float pixels, int parentSize, float& value, bool& isPixels)
{
    // The test also guards the division: 50 pixels in a parent 200 wide give 0.25, while a parent
    // of width 0 stores 50 and sets the flag.
    isPixels = parentSize <= 0;
    value = isPixels ? pixels : pixels / static_cast<float>(parentSize);
}

// Inverse of Place with the parent's current size: 0.25 in a parent now 301 wide gives 75.25, cut
// to 75. The flag comes from creation, so a position kept in pixels stays in pixels even after the
// parent gets a size.
int Apply(float value, bool isPixels, int parentSize)
{
    return static_cast<int>(isPixels ? value : static_cast<float>(parentSize) * value);
}

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> Positionner::Create(XmlNode* node, const std::string& name,
                                                                           DeclarativeUI::XmlBuildContext& context)
{
    const std::string parentName = ActionXml::Required(node, "parent");
    SmartComponent* parent = context.FindComponent(parentName);
    if (parent == nullptr)
        throw CException(name + ": Component " + parentName + " not found.", "Positionner::Create", __LINE__);
    const DeclarativeUI::ParametersAttributes param(node, name, context);
    std::vector<PositionnerLayout> layouts;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Other children are skipped here, among them the "layouts" list that is read after the
        // loop.
        if (!Named(child, "layout"))
            continue;
        PositionnerLayout layout;
        layout.name = ActionXml::Required(child, "name");
        // Layouts are later found by name and the first match wins, so a duplicate could never be
        // reached.
        if (std::any_of(layouts.begin(), layouts.end(), [&](const PositionnerLayout& l) { return l.name == layout.name; }))
            throw CException("[Positionner] " + name + " - layout " + layout.name + " already found",
                             "Positionner::Create", __LINE__);
        for (XmlNode* element = child->first_node(); element != nullptr; element = element->next_sibling())
        {
            if (!Named(element, "component"))
                continue;
            PositionnerItem item;
            item.componentName = ActionXml::Required(element, "name");
            // Uniqueness holds within one layout; the same component may well appear in several
            // layouts with different positions.
            if (std::any_of(layout.items.begin(), layout.items.end(),
                            [&](const PositionnerItem& i) { return i.componentName == item.componentName; }))
                throw CException("[Positionner] " + name + " - layout " + layout.name + " - component "
                                     + item.componentName + " already found",
                                 "Positionner::Create", __LINE__);
            item.component = context.FindComponent(item.componentName);
            if (item.component == nullptr)
                throw CException("Component " + item.componentName + " not found for Positionner " + name,
                                 "Positionner::Create", __LINE__);
            // The fraction is taken against the item's own parent, which need not be the "parent"
            // component of the action. Its size is read now, so it has to be the size for which
            // the XML positions were written.
            const juce::Component* itemParent = item.component->getParentComponent();
            const auto x = static_cast<float>(
                ArithmeticExpression::evaluate(ActionXml::Required(element, "x"), context.mNumberConstants));
            Place(x, itemParent == nullptr ? 0 : itemParent->getWidth(), item.x, item.xPixels);
            const auto y = static_cast<float>(
                ArithmeticExpression::evaluate(ActionXml::Required(element, "y"), context.mNumberConstants));
            Place(y, itemParent == nullptr ? 0 : itemParent->getHeight(), item.y, item.yPixels);
            item.visible = !ActionXml::Bool(element, "hide", "component", false);
            layout.items.push_back(item);
        }
        layouts.push_back(std::move(layout));
    }
    // One "item" per parameter value, in value order. A layout may be listed more than once: items
    // A, B, A serve a parameter with three values from two layouts.
    XmlNode* list = node->first_node("layouts");
    if (list == nullptr)
        VTHROW("Node (layouts) required not defined ");
    std::vector<std::string> names;
    for (XmlNode* item = list->first_node(); item != nullptr; item = item->next_sibling())
        if (Named(item, "item"))
            names.push_back(ActionXml::Required(item, "name"));
    return std::make_unique<Positionner>(name, context.mBuilder, param.id, std::move(layouts), std::move(names), parent);
}

Positionner::Positionner(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         std::int32_t paramId, std::vector<PositionnerLayout> layouts,
                         std::vector<std::string> layoutNames, SmartComponent* parent)
    : ISmartComponentListener(name), IViewControlled(generator, paramId, nullptr), mParamId(paramId),
      mLayouts(std::move(layouts)), mLayoutNames(std::move(layoutNames)), mParent(parent)
{
    // The value picks a name by index, so the parameter must be discrete and have as many values
    // as there are names.
    DeclarativeUI::IParameterController* controller = GetParameterController(paramId);
    if (controller->IsDiscrete() == 0)
        throw CException("[Positionner] " + name + " : associated parameter should be discrete",
                         "Positionner::Positionner", __LINE__);
    const std::int32_t count = controller->GetNbDiscreteValues();
    if (static_cast<std::size_t>(count) != mLayoutNames.size())
        throw CException("[Positionner] " + name + " : expected " + ActionXml::IntText(count) + " layouts children",
                         "Positionner::Positionner", __LINE__);
    // Checks the names in one direction: a listed name needs a layout, while a layout that is not
    // listed is accepted and is never applied.
    for (const std::string& layoutName : mLayoutNames)
        if (std::none_of(mLayouts.begin(), mLayouts.end(), [&](const PositionnerLayout& l) { return l.name == layoutName; }))
            throw CException("[Positionner] " + name + " - layout " + layoutName + " not found",
                             "Positionner::Positionner", __LINE__);
    mListening.Listen(mParent);
    // The placed components too, to forget those that go.
    for (const PositionnerLayout& layout : mLayouts)
        for (const PositionnerItem& item : layout.items)
            mListening.Listen(item.component);
}

// Ignores its argument and reads the bound parameter, so the other callbacks can call it at any
// time to apply the current layout again.
void Positionner::UpdateViewFromModel(std::int32_t)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, mParamId);
    if (controller == nullptr || mLayoutNames.empty())
        return;
    // The empty list was ruled out above because the clamp needs an upper bound of at least 0.
    // With three names, index 5 becomes 2 and index -1 becomes 0.
    const auto index = static_cast<std::size_t>(
        std::clamp(controller->GetDiscreteIndex(), 0, static_cast<std::int32_t>(mLayoutNames.size()) - 1));
    const auto layout = std::find_if(mLayouts.begin(), mLayouts.end(),
                                     [&](const PositionnerLayout& l) { return l.name == mLayoutNames[index]; });
    if (layout == mLayouts.end())
        return;
    for (const PositionnerItem& item : layout->items)
    {
        // Null once the component has been destroyed; the rest of the layout is still applied.
        if (item.component == nullptr)
            continue;
        item.component->setVisible(item.visible);
        // Looked up again on each call, so the position follows the parent's present size.
        const juce::Component* parent = item.component->getParentComponent();
        const int width = parent == nullptr ? 0 : parent->getWidth();
        const int height = parent == nullptr ? 0 : parent->getHeight();
        // Moves the component without changing its size.
        item.component->setTopLeftPosition(Apply(item.x, item.xPixels, width), Apply(item.y, item.yPixels, height));
    }
}

void Positionner::onSmartComponentResized(SmartComponent* component)
{
    // The placed components are listened to as well, so their resize notices arrive here and must
    // be filtered out. The null test matters once mParent has itself been cleared.
    if (component != nullptr && component == mParent)
        UpdateViewFromModel(mParamId);
}

void Positionner::InitAfterAllGUILoaded()
{
    // First placement: the constructor validates and listens but moves nothing.
    UpdateViewFromModel(mParamId);
}

void Positionner::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    // Losing the parent ends the reaction to its resizes, but parameter changes still apply the
    // layouts to the components that remain.
    if (component == mParent)
        mParent = nullptr;
    // Goes through all the layouts without stopping at a match, since one component can be an item
    // in several of them.
    for (PositionnerLayout& layout : mLayouts)
        for (PositionnerItem& item : layout.items)
            if (item.component == component)
                item.component = nullptr;
}

} // namespace Velquin::JuceVelquinLib
