/*
 * Lets each voice be assigned to a group and tracks which group is being edited. A voice is a pair
 * of widgets: a combobox that shows its group and a button that selects this group for editing.
 * Clicks, parameter updates and menu answers all set mCurrentEditedGroup and then call Refresh,
 * which sets the buttons and signals the group. The menu answers later, after the click has
 * returned, so its callback first checks that the manager and the combobox still exist.
 */
#include "jucevelquinlib/src/actions/GroupVoiceManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/Combobox.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

// The order of the children decides the voice numbers, as AddChild numbers them from 0. The
// manager exists before its children are read, so if a child is refused it is destroyed again and
// leaves the components it was listening to.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> GroupVoiceManager::Create(
    XmlNode* node, const std::string& name, IPresetManager* presets, DeclarativeUI::XmlBuildContext& context)
{
    const XmlAttribute* voices = node->first_attribute("nb-voices");
    CheckRequiredAttribute(voices, __FILE__, __LINE__, "nb-voices");
    // The count may be an expression with named constants; a fractional result is cut to a whole
    // number.
    const auto voiceCount = static_cast<std::int32_t>(ArithmeticExpression::evaluate(
        std::string(voices->value(), voices->value_size()), context.mNumberConstants));
    const DeclarativeUI::ParametersAttributes parameters(node, name, context);
    auto manager = std::make_unique<GroupVoiceManager>(name, context.mBuilder, parameters.id, presets, voiceCount);
    if (const XmlAttribute* prefix = node->first_attribute("group-prefix"))
        manager->SetGroupPrefix(std::string(prefix->value(), prefix->value_size()));
    DeclarativeUI::UIBuilderUtils::ForEachExpandedChild(
        node, context, "children",
        [&](XmlNode* child) {
            const XmlAttribute* group = child->first_attribute("group_component");
            CheckRequiredAttribute(group, __FILE__, __LINE__, "group_component");
            const std::string groupName =
                ApplyStringAliases(std::string(group->value(), group->value_size()), context.mStringConstants);
            SmartComponent* groupComponent = context.FindComponent(groupName);
            if (groupComponent == nullptr)
                VTHROW("Child component " + groupName + " not found for GroupVoiceManager " + name);
            auto* combobox = dynamic_cast<Combobox*>(groupComponent);
            if (combobox == nullptr)
                VTHROW("Child component " + groupName + " should be a combobox for GroupVoiceManager " + name);
            const XmlAttribute* edit = child->first_attribute("edit_component");
            CheckRequiredAttribute(edit, __FILE__, __LINE__, "edit_component");
            const std::string editName =
                ApplyStringAliases(std::string(edit->value(), edit->value_size()), context.mStringConstants);
            SmartComponent* editComponent = context.FindComponent(editName);
            if (editComponent == nullptr)
                VTHROW("Child component " + editName + " not found for GroupVoiceManager " + name);
            auto* button = dynamic_cast<Button*>(editComponent);
            if (button == nullptr)
                VTHROW("Child component " + editComponent->getName().toStdString() +
                       " should be a button for GroupVoiceManager " + name);
            manager->AddChild(combobox, button);
        },
        0);
    return manager;
}

// The listener is registered under the name with a suffix, and GetName in the messages returns
// that longer name. mAlive holds a pointer to this object, and pending menu answers keep only weak
// references to it.
GroupVoiceManager::GroupVoiceManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                     std::int32_t paramId, IPresetManager* presets, std::int32_t voiceCount)
    : ISmartComponentListener(name + "_Listener")
    , IViewControlled(generator, paramId, nullptr)
    , mPresets(presets)
    , mVoiceCount(voiceCount)
    , mAlive(std::make_shared<GroupVoiceManager*>(this))
{
    RegisterSignal<void(int)>("CurrentEditedGroupChanged", &mEditedGroupChanged);
    RegisterSlot<void()>("EditGroup1", [this] { EditFirstVoiceGroup(); });
}

GroupVoiceManager::~GroupVoiceManager()
{
    mListening.LeaveAll();
}

void GroupVoiceManager::AddChild(Combobox* combobox, Button* button)
{
    mListening.Listen(button);
    mListening.Listen(combobox);
    VoiceWidgets entry;
    entry.voice = static_cast<std::int32_t>(mChildren.size());
    entry.edit = button;
    entry.group = combobox;
    mChildren.push_back(entry);
    // Checked after the entry is added, so the size includes it: with "nb-voices" at 8, the ninth
    // child throws.
    if (static_cast<std::int64_t>(mChildren.size()) > mVoiceCount)
        VTHROW("Too many children [" + ActionXml::IntText(static_cast<std::int64_t>(mChildren.size())) +
               "] for component " + GetName() + "[Max=" + ActionXml::IntText(mVoiceCount) + "]");
}

// Falls back to group 0 in each doubtful case, so callers can use the result as a group without a
// check. Groups run from 0 to mVoiceCount - 1, since there can be no more groups than voices.
std::int32_t GroupVoiceManager::GetVoiceGroupIdx(std::int32_t voice)
{
    if (voice < 0 || voice >= mVoiceCount || static_cast<std::size_t>(voice) >= mChildren.size())
    {
        VLOG(LogChannel::kParameters, CLog::kError, "GroupVoiceManager : Invalid Voice Idx : ", voice);
        return 0;
    }
    Combobox* combobox = mChildren[static_cast<std::size_t>(voice)].group;
    if (combobox == nullptr)
        return 0;
    const std::int32_t group = combobox->GetParamIdxDisplayed();
    if (group >= 0 && group < mVoiceCount)
        return group;
    VLOG(LogChannel::kParameters, CLog::kError, "GroupVoiceManager : Invalid Value for GroupID recorded for combobox ",
         combobox->getName().toStdString(), " : ", group);
    return 0;
}

// Several buttons can be on at once: with voices 0 and 2 both in group 1, editing group 1 switches
// both on. The signal goes out at each call, even if the group is the same as before.
void GroupVoiceManager::Refresh()
{
    VLOG(LogChannel::kGui, CLog::kNotice, "GroupVoiceManager : GroupChanged ");
    for (const VoiceWidgets& entry : mChildren)
        if (entry.edit != nullptr && entry.group != nullptr)
            // The button's own state only: an edit button bound to a parameter does not write it.
            entry.edit->Button::SetToggleState(entry.group->GetParamIdxDisplayed() == mCurrentEditedGroup);
    mEditedGroupChanged(mCurrentEditedGroup);
}

void GroupVoiceManager::UpdateViewFromModel(std::int32_t paramId)
{
    DeclarativeUI::IParameterController* controller = GetParameterController(paramId);
    const std::int32_t group = controller->GetDiscreteIndex();
    // An update that brings the group already being edited ends here, so it sends no second
    // signal.
    if (group == mCurrentEditedGroup)
        return;
    mCurrentEditedGroup = group;
    Refresh();
}

void GroupVoiceManager::InitAfterAllGUILoaded()
{
    // The parameter's group, not the first voice's: a restored edited group may have reached the parameter
    // before the GUI was built, and is then never reported again.
    DeclarativeUI::IParameterController* controller = GetParameterController(GetParamIdFromIdx(std::size_t{0}));
    if (controller == nullptr)
        return EditFirstVoiceGroup();
    mCurrentEditedGroup = controller->GetDiscreteIndex();
    // Runs even if the group equals the initial one, because the buttons must be set and the
    // receivers told a first time.
    Refresh();
}

void GroupVoiceManager::EditFirstVoiceGroup()
{
    // Without children the edited group stays as it is, but it is still signalled.
    if (!mChildren.empty())
        mCurrentEditedGroup = GetVoiceGroupIdx(0);
    Refresh();
}

void GroupVoiceManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    for (std::size_t i = 0; i < mChildren.size(); ++i)
    {
        const VoiceWidgets& entry = mChildren[i];
        if (entry.edit.getComponent() == component)
        {
            // Follows the group the voice has now, read from its combobox; no parameter is written
            // here.
            mCurrentEditedGroup = GetVoiceGroupIdx(static_cast<std::int32_t>(i));
            Refresh();
        }
        else if (entry.group.getComponent() == component)
        {
            // Any click: a voice's combobox is meant to have "show-popup" off, the group menu being its list.
            ShowVoiceMenu(static_cast<std::int32_t>(i), *entry.group);
            return;
        }
    }
}

void GroupVoiceManager::ShowVoiceMenu(std::int32_t voice, Combobox& combobox)
{
    // The set removes duplicates and sorts, so each group in use appears once, in rising order.
    std::set<std::int32_t> used;
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        used.insert(GetVoiceGroupIdx(static_cast<std::int32_t>(i)));
    auto request = std::make_unique<DeclarativeUI::MenuRequest>();
    request->menu.addSectionHeader("Assign To");
    // Item ids are the group plus one, because a JUCE menu answers 0 when it is dismissed. The
    // labels count from 1 as well.
    for (std::int32_t group : used)
        request->menu.addItem(group + 1, mGroupPrefix + ActionXml::IntText(group + 1));
    std::int32_t fresh = -1;
    // A new group is offered only while one is free. With 4 voices in groups 0, 0, 2 and 0, the
    // items are 1 and 3, the new entry has id 5, and the loop stops at group 1, the lowest free
    // one. Used groups lie below mVoiceCount, so no id clashes with the new entry and the loop
    // ends within range.
    if (static_cast<std::int64_t>(used.size()) < mVoiceCount)
    {
        request->menu.addSeparator();
        request->menu.addItem(mVoiceCount + 1, "Create New group", true, false);
        fresh = 0;
        while (used.count(fresh) != 0)
            ++fresh;
    }
    // What the answer acts on is taken now: the voice, the new group and the group being edited.
    const std::int32_t edited = mCurrentEditedGroup;
    const std::int32_t voiceCount = mVoiceCount;
    // The callback must not capture this: the manager or the combobox may be gone when the menu is
    // answered.
    std::weak_ptr<GroupVoiceManager*> alive = mAlive;
    juce::Component::SafePointer<Combobox> target(&combobox);
    DeclarativeUI::AsyncPopups::ShowMenu(
        combobox, std::move(request), [alive, target, voice, fresh, edited, voiceCount](int result) {
            const std::shared_ptr<GroupVoiceManager*> manager = alive.lock();
            if (manager == nullptr || target == nullptr)
                return;
            // Undoes the shift of the ids: a dismissed menu becomes -1, which Assign ignores apart
            // from a log line. With 4 voices, the answer 5 becomes 4, equal to the voice count,
            // and means the new group.
            const std::int32_t chosen = result - 1;
            if (chosen == voiceCount)
                (*manager)->Assign(voice, target.getComponent(), fresh, true, edited);
            else
                (*manager)->Assign(voice, target.getComponent(), chosen, false, edited);
        });
}

// Takes the group that was being edited when the menu opened, so a change made while it was open
// does not alter the source of the copy.
void GroupVoiceManager::Assign(std::int32_t voice, Combobox* combobox, std::int32_t group, bool created,
                               std::int32_t edited)
{
    if (created)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "Assign Voice ", voice, " to NEW group ", group);
        if (mPresets == nullptr)
            VLOG(LogChannel::kGui, CLog::kError, "GroupVoiceManager : no preset manager to copy group ", edited);
        else
            mPresets->CopyChildToChild(edited, group);
    }
    else
        VLOG(LogChannel::kGui, CLog::kNotice, "Assign Voice ", voice, " to group ", group);
    // A dismissed menu ends here, before the parameter or the edited group is touched.
    if (group < 0)
        return;
    DeclarativeUI::IParameterController* controller = combobox->GetParameterController(-1);
    // The begin and end calls bracket the change, so that it forms a single edit.
    controller->BeginEdit();
    combobox->SetParamIdx(group);
    controller->EndEdit();
    // Editing moves along with the voice: the group just assigned becomes the edited one.
    mCurrentEditedGroup = group;
    Refresh();
}

void GroupVoiceManager::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    // Losing one component drops the whole list. Clicks then match no voice, and Refresh sets no
    // button but still signals the group.
    mChildren.clear();
}

} // namespace Velquin::JuceVelquinLib
