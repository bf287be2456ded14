/*
 * Turns a button press into an asynchronous popup menu and writes the chosen tip switches as
 * parameter values. InitAfterAllGUILoaded has to run first: it looks up the watched component,
 * whose enter, exit and click events drive the hover switch, and the message popup that confirms a
 * removal. This class keeps no copy of the switches, so building the menu and handling a choice
 * both read the parameters afresh through IsOn. The menu's answer and the popup's Ok may arrive
 * after the button is gone, so both hold it through a SafePointer.
 */
#include "jucevelquinlib/src/widgets/HighlightMenu.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/HighlightContainer.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {
// The order is that of HighlightContainer::Role: the ids found for these names are indexed with
// kOn, kEdit and kHover, so a swap here would write the wrong switch.
const std::vector<std::string> kRoles = {"highlight-on", "highlight-edit", "highlight-hover"};
constexpr HighlightContainer::Role kOn = HighlightContainer::kOn;
constexpr HighlightContainer::Role kEdit = HighlightContainer::kEdit;
constexpr HighlightContainer::Role kHover = HighlightContainer::kHover;
} // namespace

HighlightMenu* HighlightMenu::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ToggleAttribute toggle = GetToggleAttribute(node, context);
    ParametersAttributes parameters(node, name, context);
    const XmlAttribute* button = node->first_attribute("button");
    CheckRequiredAttribute(button, __FILE__, __LINE__, "button", name);
    const std::string watched =
        ApplyStringAliases(std::string(button->value(), button->value_size()), context.mStringConstants);
    // A unique_ptr holds the menu until the toggle attributes are set, so an exception there frees
    // it; the caller then takes the raw pointer.
    auto menu = std::make_unique<HighlightMenu>(name, toggle.toggle, context.mBuilder,
                                                ParamListSpec(std::move(parameters)), watched);
    SetToggleAttributes(menu.get(), toggle);
    return menu.release();
}

HighlightMenu::HighlightMenu(const std::string& name, bool toggle, IParameterControllerGenerator* generator,
                             ParamListSpec&& spec, const std::string& watchedName)
    : Button(name, toggle),
      IViewControlledWithParamList(generator, this, ParamListSpec::CopyAppendingNames(spec, kRoles)),
      ISmartComponentListener(name), mWatchedName(watchedName)
{
    // HandleChoice and SetHover index the ids without a bounds check, so a missing role has to
    // fail here.
    CheckRequiredParams(kRoles.size());
    RegisterSignal<void()>("RemoveAll", &mRemoveAll);
}

HighlightMenu::~HighlightMenu()
{
    if (mWatched != nullptr)
        mWatched->RemoveListener(this);
}

void HighlightMenu::InitAfterAllGUILoaded(juce::Component* root)
{
    Button::InitAfterAllGUILoaded(root);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    if (smartRoot == nullptr)
        return;
    // On a repeated call the menu leaves the earlier component first, so it is not registered with
    // two of them.
    if (mWatched != nullptr)
        mWatched->RemoveListener(this);
    // A name that matches nothing is tolerated and leaves the hover switch undriven, while the
    // popup below is mandatory.
    mWatched = smartRoot->GetChildByName(mWatchedName, true);
    if (mWatched != nullptr)
        mWatched->AddListener(this);
    mMessagePopup = dynamic_cast<MessagePopup*>(smartRoot->GetChildByName("MessagePopup", true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
}

// An unbound role reads as off, since RoleController gives null for it. The comparison is strict:
// exactly 0.5 is off.
bool HighlightMenu::IsOn(Role role)
{
    const std::int32_t id = GetRoleIds().at(role);
    IParameterController* controller = HighlightContainer::RoleController(*this, id);
    return controller != nullptr && controller->GetValue() > 0.5f;
}

void HighlightMenu::mouseDown(const juce::MouseEvent& event)
{
    Button::mouseDown(event);
    ShowMenu();
}

juce::PopupMenu HighlightMenu::MakeMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Sound Design Tips");
    menu.addItem(kShowTips, "Show Tips", true, IsOn(kOn));
    menu.addItem(kEditTips, "(Advanced) Edit Tips", true, IsOn(kEdit));
    menu.addSeparator();
    menu.addItem(kRemoveAll, "Remove All", true, false);
    return menu;
}

void HighlightMenu::ShowMenu()
{
    auto request = std::make_unique<MenuRequest>();
    request->menu = MakeMenu();
    request->targetArea = getScreenBounds();
    juce::Component::SafePointer<HighlightMenu> self(this);
    AsyncPopups::ShowMenu(*this, std::move(request), [self](int result) {
        if (self != nullptr)
            self->HandleChoice(result);
    });
}

// A dismissed menu gives 0, which is no item, and changes nothing.
void HighlightMenu::HandleChoice(int item)
{
    const std::vector<std::int32_t>& ids = GetRoleIds();
    switch (item)
    {
    case kShowTips:
        HighlightContainer::WriteValue(*this, ids[kOn], IsOn(kOn) ? 0.0f : 1.0f);
        break;
    case kEditTips:
        if (IsOn(kEdit))
            HighlightContainer::WriteValue(*this, ids[kEdit], 0.0f);
        else
        {
            // Switching editing on also shows the tips, while switching it off leaves them shown.
            // From on = 0, edit = 0 the first choice gives 1 and 1, the second on = 1, edit = 0.
            HighlightContainer::WriteValue(*this, ids[kEdit], 1.0f);
            HighlightContainer::WriteValue(*this, ids[kOn], 1.0f);
        }
        break;
    case kRemoveAll:
        // The popup pointer is null when the root was no SmartComponent or the popup has been
        // deleted since; the choice then does nothing.
        if (MessagePopup* popup = mMessagePopup.getComponent())
        {
            juce::Component::SafePointer<HighlightMenu> self(this);
            popup->Reset();
            popup->SetTitle(kRemoveTitle);
            popup->SetMessage(kRemoveMessage);
            popup->SetButton(
                0, "Ok",
                [self] {
                    if (self != nullptr)
                        self->mRemoveAll();
                    return true;
                },
                true);
            popup->SetButton(1, "Cancel", [] { return true; }, true);
            popup->Show(std::string());
        }
        break;
    default:
        break;
    }
}

// Besides writing the parameter, sends 1 or 0 to the button's value signal if that signal exists.
void HighlightMenu::SetHover(float value)
{
    HighlightContainer::WriteValue(*this, GetRoleIds()[kHover], value);
    if (mDiscreteParameterValueChanged != nullptr)
        (*mDiscreteParameterValueChanged)(value > 0.5f ? 1 : 0);
}

void HighlightMenu::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The hover switch takes the state of the tips switch at the click, so with tips off it goes
    // to 0 though the pointer is still over the component. The null test matters when nothing is
    // watched, as two null pointers would compare equal.
    if (component == mWatched && component != nullptr)
        HighlightContainer::WriteValue(*this, GetRoleIds()[kHover], IsOn(kOn) ? 1.0f : 0.0f);
}

void HighlightMenu::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mWatched && component != nullptr)
        SetHover(1.0f);
}

void HighlightMenu::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mWatched && component != nullptr)
        SetHover(0.0f);
}

void HighlightMenu::onSmartComponentDestroyed(SmartComponent* component)
{
    // Dropping the pointer keeps the destructor and a later lookup from calling RemoveListener on
    // a deleted component.
    if (component == mWatched)
        mWatched = nullptr;
}

} // namespace Velquin::JuceVelquinLib
