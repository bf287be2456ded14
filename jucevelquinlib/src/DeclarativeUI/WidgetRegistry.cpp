/*
 * Keeps the creators that UI libraries register and hands them back to the builder by tag hash.
 * Components, actions, shared components and tooltip arrangements each have a map of their own,
 * filled through one checking template and read through one lookup template. The slider factory
 * and the debug toolbar are single slots outside the maps. Lookups return pointers into the
 * registry itself, null when nothing fits, so callers own nothing they receive.
 */
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {

// The tag text is checked before the map is touched, so an unknown tag leaves the registry as it
// was. The map keeps hashes, not texts, so the duplicate check compares hashes.
template <typename Creator>
void Add(std::map<std::uint64_t, Creator>& creators, const std::vector<std::string_view>& tags, const char* kind,
         std::string_view tag, Creator creator)
{
    if (std::find(tags.begin(), tags.end(), tag) == tags.end())
        VTHROW(std::string("No ") + kind + " tag " + std::string(tag) + " in the factory");
    // emplace leaves an existing entry in place, so the first creator survives a refused second
    // registration.
    if (!creators.emplace(TagHash(tag), std::move(creator)).second)
        VTHROW(std::string(kind) + " tag " + std::string(tag) + " registered twice");
}

template <typename Creator>
const Creator* Find(const std::map<std::uint64_t, Creator>& creators, std::uint64_t hash)
{
    // Map nodes don't move, so the returned pointer stays valid when further tags are added.
    const auto found = creators.find(hash);
    return found == creators.end() ? nullptr : &found->second;
}

} // namespace

WidgetRegistry& WidgetRegistry::Instance()
{
    static WidgetRegistry registry;
    return registry;
}

void WidgetRegistry::AddComponent(std::string_view tag, ComponentCreator creator)
{
    // The table's tags and the slider names.
    static const std::vector<std::string_view> tags = [] {
        // Joined once, on the first call, so a slider name passes the check just as a table tag
        // does.
        std::vector<std::string_view> all = GetComponentFactoryTags();
        const std::vector<std::string_view>& sliders = GetSliderFactoryTags();
        all.insert(all.end(), sliders.begin(), sliders.end());
        return all;
    }();
    Add(mComponents, tags, "component", tag, std::move(creator));
}

void WidgetRegistry::AddAction(std::string_view tag, ActionCreator creator)
{
    Add(mActions, GetActionFactoryTags(), "action", tag, std::move(creator));
}

void WidgetRegistry::AddSharedComponent(std::string_view tag, SharedComponentCreator creator)
{
    Add(mSharedComponents, GetSharedComponentTags(), "shared component", tag, std::move(creator));
}

void WidgetRegistry::AddTooltipArrangement(std::string_view tag, TooltipArrangementCreator creator)
{
    // These two tags are spelled out here instead of coming from a factory list; any other text
    // throws.
    static const std::vector<std::string_view> tags = {"text_tooltip", "messagemanager"};
    Add(mTooltipArrangements, tags, "tooltip arrangement", tag, std::move(creator));
}

void WidgetRegistry::SetSliderFactory(SliderTagTest takesTag, SliderFactory factory)
{
    if (mSliderFactory)
        VTHROW("slider factory registered twice");
    mSliderTags = std::move(takesTag);
    mSliderFactory = std::move(factory);
}

const WidgetRegistry::SliderFactory* WidgetRegistry::FindSliderFactory(const std::string& tag) const
{
    // The factory is tested first because the tag test is empty until SetSliderFactory has run,
    // and calling an empty std::function throws.
    return mSliderFactory && mSliderTags(tag) ? &mSliderFactory : nullptr;
}

void WidgetRegistry::SetDebugToolbarCreator(DebugToolbarCreator creator)
{
    if (mDebugToolbarCreator)
        VTHROW("debug toolbar registered twice");
    mDebugToolbarCreator = std::move(creator);
}

const WidgetRegistry::DebugToolbarCreator* WidgetRegistry::FindDebugToolbarCreator() const
{
    return mDebugToolbarCreator ? &mDebugToolbarCreator : nullptr;
}

const WidgetRegistry::ComponentCreator* WidgetRegistry::FindComponent(std::uint64_t hash) const
{
    // Each kind searches its own map, so one tag may have a creator in several kinds.
    return Find(mComponents, hash);
}

const WidgetRegistry::ActionCreator* WidgetRegistry::FindAction(std::uint64_t hash) const
{
    return Find(mActions, hash);
}

const WidgetRegistry::SharedComponentCreator* WidgetRegistry::FindSharedComponent(std::uint64_t hash) const
{
    return Find(mSharedComponents, hash);
}

const WidgetRegistry::TooltipArrangementCreator* WidgetRegistry::FindTooltipArrangement(std::uint64_t hash) const
{
    return Find(mTooltipArrangements, hash);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
