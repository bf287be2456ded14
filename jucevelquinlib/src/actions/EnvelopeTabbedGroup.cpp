/*
 * Opens one component of a group after a selector parameter and, in synced mode, a second on/off
 * parameter. Positions 0 and 1 are plain components; in synced mode the selector's index 2 stands
 * for two components, free at position 2 and synced at position 3. Create resolves the components
 * in document order, and UpdateViewFromModel handles both parameters. The two share mSyncedOn and
 * mShown: the switch stores its state even when neither variant is visible, and the selector uses
 * it later.
 */
#include "jucevelquinlib/src/actions/EnvelopeTabbedGroup.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/EnvelopePanelManager.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

// Enough for synced mode: two plain components, then the free and the synced variant.
constexpr std::size_t kMaxComponents = 4;

} // namespace

std::unique_ptr<EnvelopeTabbedGroup> EnvelopeTabbedGroup::Create(XmlNode* node, const std::string& name,
                                                                 DeclarativeUI::XmlBuildContext& context)
{
    const std::vector<std::int32_t> ids = BoundParameterIds(node, name, context);
    const bool synced = ActionXml::Bool(node, "synced-param", name, true);
    // The selector alone, or the selector followed by the sync switch. The later accesses to
    // mParamIds[1] depend on this count.
    const std::size_t expected = synced ? 2 : 1;
    if (ids.size() != expected)
        VTHROW("[Envelope tabbed group] Wrong number of parameters, expected : "
               + ActionXml::IntText(static_cast<std::int64_t>(expected))
               + ", actual : " + ActionXml::IntText(static_cast<std::int64_t>(ids.size())));
    auto group = std::make_unique<EnvelopeTabbedGroup>(name, context.mBuilder, ids, synced);
    for (XmlNode* child = node->first_node("envelope"); child != nullptr; child = child->next_sibling("envelope"))
    {
        const std::string componentName =
            ApplyStringAliases(ActionXml::Required(child, "component"), context.mStringConstants);
        SmartComponent* component = context.mRootComponent == nullptr
                                        ? nullptr
                                        : context.mRootComponent->GetChildByName(componentName, true);
        if (component == nullptr)
            VTHROW("[EnvTabbedGroup] Component " + componentName + " does not exist.");
        // Elements past the fourth are still looked up, so an unknown name throws, but they are
        // neither stored nor listened to.
        if (group->mComponents.size() < kMaxComponents)
        {
            group->mComponents.push_back(component);
            group->mListening.Listen(component);
        }
    }
    return group;
}

EnvelopeTabbedGroup::EnvelopeTabbedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<std::int32_t>& ids, bool syncedParam)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mParamIds(ids), mHasSyncedParam(syncedParam)
{
}

void EnvelopeTabbedGroup::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    // Nulling keeps the remaining components at their positions. Erasing would shift the variants
    // and make the size test in UpdateViewFromModel fail.
    std::replace(mComponents.begin(), mComponents.end(), component, static_cast<SmartComponent*>(nullptr));
}

void EnvelopeTabbedGroup::InitAfterAllGUILoaded()
{
    // The switch goes first so that mSyncedOn is known when the selector picks a variant. In the
    // other order the free variant could open briefly before being replaced.
    if (mHasSyncedParam && mParamIds.size() > 1)
        UpdateViewFromModel(mParamIds[1]);
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds[0]);
}

// Opens one variant and closes the other: with sync on, position 2 gets 0 and position 3 gets 1.
// It indexes up to 3 unchecked, so callers must first ensure four components, as
// UpdateViewFromModel does.
void EnvelopeTabbedGroup::ShowSyncVariant()
{
    for (std::size_t i : {std::size_t{2}, std::size_t{3}})
        if (SmartComponent* component = mComponents[i])
            component->OpenOrClose((i == 3) == mSyncedOn ? 1 : 0);
}

void EnvelopeTabbedGroup::UpdateViewFromModel(std::int32_t paramId)
{
    // Without the switch, position 3 is never touched, even if a fourth component was given.
    const std::size_t addressed = mHasSyncedParam ? 4 : 3;
    DeclarativeUI::IParameterController* parameter = GetParameterController(paramId);
    if (parameter == nullptr || (paramId != mParamIds[0] && !(mHasSyncedParam && paramId == mParamIds[1])))
        return;
    if (mComponents.size() < addressed)
    {
        VLOG(LogChannel::kGui, CLog::kError, GetName() + ": " + ActionXml::IntText(static_cast<int>(mComponents.size()))
                                                 + " envelope components for " + ActionXml::IntText(static_cast<int>(addressed))
                                                 + " positions");
        return;
    }
    if (paramId != mParamIds[0])
    {
        // The switch counts as on from the middle of its range. The components change only if the
        // third envelope is showing (mShown 2 or 3); otherwise the new state waits for the
        // selector.
        mSyncedOn = parameter->GetValue() >= 0.5f;
        if (mShown >= 2)
            ShowSyncVariant();
        return;
    }
    const int k = parameter->GetDiscreteIndex();
    // In synced mode index 2 means the third envelope, not a position, so it cannot use the
    // general loop below. Other indexes outside 0 and 1 leave the view as it is.
    if (mHasSyncedParam && (k >= 2 || k < 0))
    {
        if (k != 2)
            return;
        for (std::size_t i : {std::size_t{0}, std::size_t{1}})
            if (mComponents[i] != nullptr)
                mComponents[i]->Hide(std::string());
        ShowSyncVariant();
        mShown = mSyncedOn ? 3 : 2;
        return;
    }
    // In synced mode this covers all four positions, so choosing index 0 or 1 also closes both
    // variants. Without it, an index outside 0 to 2 closes all three components.
    for (std::size_t i = 0; i < addressed; ++i)
        if (mComponents[i] != nullptr)
            mComponents[i]->OpenOrClose(static_cast<int>(i) == k ? 1 : 0);
    mShown = k;
}

} // namespace Velquin::JuceVelquinLib
