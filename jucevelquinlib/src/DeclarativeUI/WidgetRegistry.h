#pragma once
// What the builder makes for the GUI XML's component, action and shared-component tags, keyed by the tag
// hash of the factory tables (TagHash). The builder includes no widget: each UI library registers its own
// classes through its registration call, and the host glue makes those calls once at start-up, in a fixed
// order, before the first view is built. A tag the registry has no creator for is built as the factory's
// placeholder (components, actions) or skipped (shared components).
// Thread: filled once before the first build (under the glue's once-only guard), then read on the message
// thread.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipServices.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class ISmartComponentListener;
class SmartComponent;

class WidgetRegistry
{
public:
    // A new component for the element, or null when the class makes none here (the factory's placeholder
    // rules then apply). Ownership passes to the caller.
    using ComponentCreator =
        std::function<SmartComponent*(XmlNode* node, const std::string& name, UIBuilder& builder)>;
    using ActionCreator = std::function<std::unique_ptr<ISmartComponentListener>(XmlNode* node, const std::string& name,
                                                                                 UIBuilder& builder)>;
    // A service of the "sharedcomponents" section; the builder owns it and adds it to the root hidden.
    using SharedComponentCreator = std::function<std::unique_ptr<SmartComponent>(UIBuilder& builder)>;
    // The tooltip arrangement of a "text_tooltip" or "messagemanager" element; the builder owns it.
    using TooltipArrangementCreator =
        std::function<std::unique_ptr<ITooltipArrangement>(XmlNode* node, UIBuilder& builder)>;

    // The slider factory, for the tags it takes: a component for the element, or null (the placeholder then
    // stands in). Ownership passes to the caller.
    using SliderFactory = std::function<SmartComponent*(XmlNode* node, const std::string& tag,
                                                        const std::string& name, UIBuilder& builder)>;
    using SliderTagTest = std::function<bool(const std::string& tag)>;
    // The designer's debug toolbar of a root view: a SmartComponent that is an IDebugToolbar.
    using DebugToolbarCreator = std::function<std::unique_ptr<SmartComponent>()>;

    static WidgetRegistry& Instance();

    // The creator of a class whose static Create(element, name, build context) reads its element; without
    // an element the factory's placeholder stands in, unless the class also takes none.
    template <typename Widget, bool withoutElement = false>
    static ComponentCreator FromElement()
    {
        return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
            if (node == nullptr && !withoutElement)
                return nullptr;
            return Widget::Create(node, name, builder.GetContext());
        };
    }

    // Each throws CException for a tag that the factory's table of that kind does not hold, or that
    // already has a creator.
    void AddComponent(std::string_view tag, ComponentCreator creator);
    void AddAction(std::string_view tag, ActionCreator creator);
    void AddSharedComponent(std::string_view tag, SharedComponentCreator creator);
    void AddTooltipArrangement(std::string_view tag, TooltipArrangementCreator creator);

    // The slider library's hook; throws CException when one is set already.
    void SetSliderFactory(SliderTagTest takesTag, SliderFactory factory);
    // Null without a factory or for a tag it does not take.
    const SliderFactory* FindSliderFactory(const std::string& tag) const;

    // Throws CException when one is set already.
    void SetDebugToolbarCreator(DebugToolbarCreator creator);
    // Null when no library registered one.
    const DebugToolbarCreator* FindDebugToolbarCreator() const;

    // Null when nothing is registered for the tag hash.
    const ComponentCreator* FindComponent(std::uint64_t hash) const;
    const ActionCreator* FindAction(std::uint64_t hash) const;
    const SharedComponentCreator* FindSharedComponent(std::uint64_t hash) const;
    const TooltipArrangementCreator* FindTooltipArrangement(std::uint64_t hash) const;

private:
    std::map<std::uint64_t, ComponentCreator> mComponents;
    std::map<std::uint64_t, ActionCreator> mActions;
    std::map<std::uint64_t, SharedComponentCreator> mSharedComponents;
    std::map<std::uint64_t, TooltipArrangementCreator> mTooltipArrangements;
    SliderTagTest mSliderTags;
    SliderFactory mSliderFactory;
    DebugToolbarCreator mDebugToolbarCreator;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
