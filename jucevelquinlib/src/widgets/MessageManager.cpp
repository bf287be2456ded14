#include "jucevelquinlib/src/widgets/MessageManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr float kMinFontHeight = 0.1f;
constexpr float kMaxFontHeight = 10000.0f;
constexpr float kPopupHeightRatio = 1.5f;
constexpr char kDescriptionTemplateEnd = '@';

bool EndsWithTemplateMark(const std::string& text)
{
    return !text.empty() && text.back() == kDescriptionTemplateEnd;
}

} // namespace

// ---- MessageManager ----

void MessageManager::Notification::SetLook(juce::Colour background, juce::Colour text, std::int32_t justification)
{
    mBackgroundColour = background;
    SetForegroundColour(text);
    mJustification = justification;
}

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name), mNotification(name + "_Notif"), mPopup(name + "_Popup")
{
    mPopup.SetDefaultColour(juce::Colours::white);
    mPopup.SetAnchor({}, {TooltipComponent::kNoOffset, TooltipComponent::kNoOffset});
    RegisterSlot<void(const std::string&)>("show-msg-notif", [this](const std::string& text) { ShowMessage(text); });
    RegisterSlot<void(const std::string&)>("show-msg-window", [](const std::string&) {});
    RegisterSlot<void(int)>("ShowDescription", [this](int mode) { mShowDescription = mode; });
    setInterceptsMouseClicks(false, true);
}

MessageManager::~MessageManager()
{
    stopTimer(kEngineRequestTimer);
    stopTimer(kHoldTimer);
}

void MessageManager::SetPopupActive(bool popup, bool textPopup)
{
    mPopupActive = popup;
    mTextPopupActive = textPopup;
}

void MessageManager::SetPopupColours(juce::Colour background, juce::Colour text)
{
    mPopupBgColour = background;
    mPopupTextColour = text;
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr || parent == mTopLevel.getComponent())
        return;
    // The font keeps its size in the new parent.
    if (mTopLevel != nullptr && parent->getWidth() > 0)
        mFontRatio = mFontRatio * static_cast<float>(mTopLevel->getWidth()) / static_cast<float>(parent->getWidth());
    mTopLevel = parent;
    mNotification.setVisible(false);
    parent->addChildComponent(mNotification);
}

void MessageManager::UpdateAfterChildrenLoading()
{
    parentHierarchyChanged();
    if (mTopLevel == nullptr)
        throw CException("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent",
                         "widgets/MessageManager", 44);
    // Joined the parent before its other children were built: in front of them again.
    mNotification.toFront(false);
    mNotification.setAlwaysOnTop(false);
    mNotification.setInterceptsMouseClicks(false, false);
    mNotification.SetLook(mBackgroundColour, mTextColour, mJustification);
    mPopup.setInterceptsMouseClicks(false, false);
    mPopup.SetLook(mPopupBgColour, mPopupTextColour, mJustification);
    mPopup.SetDefaultColour(mPopupTextColour);
    mPopup.SetRenderContext(GetRenderContext());
    if (GetCurrentProductIndex() == 1)
        SetFont(AFont::Instance().GetFont("RobotoCondensed-Regular.ttf").withPointHeight(36.0f));
    const juce::Font font = GetEffectiveFont();
    mNotification.SetFont(font);
    mPopup.SetFont(font);
    mFontRatio = mTopLevel->getWidth() > 0 ? font.getHeight() / static_cast<float>(mTopLevel->getWidth()) : 0.0f;
}

float MessageManager::FollowingHeight() const
{
    return mTopLevel != nullptr ? static_cast<float>(mTopLevel->getWidth()) * mFontRatio : 0.0f;
}

void MessageManager::SetNotificationText(const std::string& text, bool refresh)
{
    if (!refresh && mNotification.GetText() == text)
        return;
    mNotification.SetText(text);
    juce::Font font = GetEffectiveFont();
    const float own = font.getHeight();
    const float following = FollowingHeight();
    const float height = juce::jlimit(kMinFontHeight, kMaxFontHeight, following);
    if (font.getHeight() != height)
        font = font.withHeight(height);
    const float scale = own > 0.0f ? following / own : 1.0f;
    mNotification.setBounds(static_cast<int>(static_cast<float>(getX()) * scale),
                            static_cast<int>(static_cast<float>(getY()) * scale),
                            static_cast<int>(static_cast<float>(getWidth()) * scale),
                            static_cast<int>(static_cast<float>(getHeight()) * scale));
    mNotification.SetFont(font);
    mNotification.repaint();
}

void MessageManager::Post(const std::string& text)
{
    SetNotificationText(text);
    mNotification.setVisible(true);
}

void MessageManager::ShowMessage(const std::string& text)
{
    if (CanPost())
        Post(text);
}

void MessageManager::ShowNotification(const std::string& text)
{
    if (mTopLevel == nullptr)
        return;
    SetNotificationText(text, true);
    mNotification.setVisible(true);
}

void MessageManager::ShowHeldMessage(const std::string& text, int holdMs)
{
    stopTimer(kHoldTimer);
    ShowMessage(text);
    startTimer(kHoldTimer, std::max(1, holdMs));
}

void MessageManager::ShowPopupEntries(const std::vector<TooltipEntry>& entries)
{
    if (mTopLevel == nullptr || !(mPopupActive || mTextPopupActive) || !mPopupArmed || entries.empty())
        return;
    const bool open = !mPopup.isTimerRunning() && !mPopup.isOnDesktop();
    if (open)
    {
        const float following = FollowingHeight();
        mPopup.setBounds(mPopup.getX(), mPopup.getY(), mPopup.getWidth(),
                         static_cast<int>(following * kPopupHeightRatio));
        mPopup.SetFont(GetEffectiveFont().withHeight(juce::jlimit(kMinFontHeight, kMaxFontHeight, following)));
    }
    mPopup.SetEntries(entries);
    // A popup without a size yet would be a window of no size.
    if (open && !mPopup.getBounds().isEmpty())
    {
        mPopup.setAlwaysOnTop(true);
        mPopup.addToDesktop(kTooltipWindowFlags);
        mPopup.setVisible(true);
        mPopup.toFront(false);
    }
}

void MessageManager::HideNotification()
{
    if (isTimerRunning(kHoldTimer))
        return;
    mNotification.setVisible(false);
    mNotification.SetText(std::string());
    RemoveTemporaryWindows();
}

void MessageManager::RemoveTemporaryWindows()
{
    mPopup.stopTimer();
    mPopup.setVisible(false);
    if (mPopup.isOnDesktop())
        mPopup.removeFromDesktop();
}

namespace {

// The controls of the editor a popup beside the widget must not cover, in screen pixels: what is shown and
// takes clicks without holding other components (a container's empty area is no control), the widget,
// its containers, its own parts and layers over it left out.
void CollectObstacles(const juce::Component& component, const SmartComponent& widget,
                      std::vector<juce::Rectangle<int>>& obstacles)
{
    if (!component.isVisible() || &component == &widget)
        return;
    bool holdsComponents = false;
    for (const juce::Component* child : component.getChildren())
        if (dynamic_cast<const SmartComponent*>(child) != nullptr)
        {
            holdsComponents = true;
            CollectObstacles(*child, widget, obstacles);
        }
    bool clicks = false;
    bool children = false;
    component.getInterceptsMouseClicks(clicks, children);
    // A layer over the widget itself (a popup's veil) is no control beside it.
    const juce::Rectangle<int> bounds = component.getScreenBounds();
    if (clicks && !holdsComponents && !component.isParentOf(&widget) && !bounds.contains(widget.getScreenBounds()))
        obstacles.push_back(bounds);
}

} // namespace

void MessageManager::SetPopupAnchor(SmartComponent* widget)
{
    if (widget == nullptr)
        return;
    const auto [x, y] = widget->GetPopupPosition();
    mPopup.SetAnchor(widget->getScreenBounds(), {x, y});
    std::vector<juce::Rectangle<int>> obstacles;
    if (mTopLevel != nullptr)
        for (const juce::Component* child : mTopLevel->getChildren())
            CollectObstacles(*child, *widget, obstacles);
    mPopup.SetObstacles(std::move(obstacles));
    mPopup.UpdatePosition();
}

void MessageManager::RestartPopupDelay()
{
    mPopup.stopTimer();
    mPopup.startTimer(kPopupDelayMs);
}

void MessageManager::StopPopupDelay()
{
    mPopup.stopTimer();
}

void MessageManager::timerCallback(int timerId)
{
    if (timerId != kHoldTimer)
        return;
    stopTimer(kHoldTimer);
    mNotification.setVisible(false);
    mNotification.SetText(std::string());
}

// ---- MessageManagerControlled ----

MessageManager* MessageManagerControlled::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    std::unique_ptr<MessageManager> area;
    if (node->first_attribute("multiple_params") != nullptr)
    {
        const ParametersAttributes parameters(node, name, context);
        std::vector<std::int32_t> ids = parameters.ids;
        if (ids.empty())
            ids.push_back(parameters.id);
        area = std::make_unique<MessageManagerControlled>(name, context.mBuilder, ids);
    }
    else
        area = std::make_unique<MessageManager>(name);
    SmartComponent::GetSmartComponentAttribute(node, area.get(), context);

    const std::string label = name;
    area->SetShowDescription(UIBuilderUtils::GetOptionalIntAttribute("show-description", node, nullptr, 0, context));
    const bool popup = node->first_attribute("popup-active") == nullptr
                           || GetBoolAttributeWithDefines(node->first_attribute("popup-active"), label,
                                                          context.mNumberConstants, context.mStringConstants);
    const bool textPopup = UIBuilderUtils::GetBoolAttributeWithMax("text-popup-active", node, nullptr, false, context);
    area->SetPopupActive(popup, textPopup);

    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const XmlAttribute* background = UIBuilderUtils::GetAttribute("popup-bg-color", node, style);
    const XmlAttribute* text = UIBuilderUtils::GetAttribute("popup-text-color", node, style);
    area->SetPopupColours(background != nullptr ? AColour::GetColourFromAttribute(background, context)
                                                : juce::Colours::black,
                          text != nullptr ? AColour::GetColourFromAttribute(text, context) : area->GetTextColour());
    return area.release();
}

MessageManagerControlled::MessageManagerControlled(const std::string& name, IParameterControllerGenerator* generator,
                                                   const std::vector<std::int32_t>& ids)
    : MessageManager(name), IViewControlled(generator, ids, this)
{
}

void MessageManagerControlled::SetWaitingForEngine(IViewControlled* binding)
{
    if (binding != nullptr)
    {
        const std::int32_t id = binding->GetParamIntA(binding->GetCurrentParamIdx());
        if (id == mHoveredEngineId)
            return;
        mHoveredEngineId = id;
        mDescription = kWaitingForEngine;
        mHoveredName = binding->GetDisplayName(-1);
        startTimer(kEngineRequestTimer, kEngineRequestMs);
        return;
    }
    const std::int32_t previous = mHoveredEngineId;
    mHoveredEngineId = -1;
    mDescription.clear();
    if (previous != -1)
    {
        if (!IsPopupActive() && !IsTextPopupActive())
            ShowMessage(std::string());
        else
            HideNotification();
    }
    stopTimer(kEngineRequestTimer);
}

void MessageManagerControlled::timerCallback(int timerId)
{
    if (timerId != kEngineRequestTimer)
    {
        MessageManager::timerCallback(timerId);
        return;
    }
    try
    {
        // Sent again on every tick while the parameter stays hovered.
        SetParamValue(GetParamIdFromIdx(std::size_t{0}), static_cast<float>(mHoveredEngineId), true);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "engine description request failed: ", e.what());
    }
}

void MessageManagerControlled::UpdateViewFromModel(std::int32_t paramId)
{
    if (mHoveredEngineId == -1 || GetEntries().size() < 2 || paramId != GetEntries()[1].paramId)
        return;
    mDescription = GetParameterController(paramId)->GetDataAsString();
    if (mDescription.empty() || EndsWithTemplateMark(mDescription))
        return;
    if (!IsPopupActive() && !IsTextPopupActive())
    {
        if (GetShowDescription() == 0)
            ShowNotification(mHoveredName + ": " + mDescription);
        return;
    }
    TooltipEntry entry;
    entry.id = mHoveredEngineId;
    entry.name = mHoveredName;
    entry.text = mDescription;
    MessageManager::ShowPopupEntries({entry});
    if (GetShowDescription() == 0)
        ShowNotification(mHoveredName);
}

void MessageManagerControlled::ShowPopupEntries(const std::vector<TooltipEntry>& entries)
{
    if (EndsWithTemplateMark(mDescription))
    {
        std::vector<TooltipEntry> all;
        TooltipEntry first;
        first.id = mHoveredEngineId;
        first.name = mHoveredName;
        first.text = mDescription.substr(0, mDescription.size() - 1);
        all.push_back(first);
        all.insert(all.end(), entries.begin(), entries.end());
        MessageManager::ShowPopupEntries(all);
    }
    else if (mHoveredEngineId == -1 || mDescription.empty())
        MessageManager::ShowPopupEntries(entries);
}

void MessageManagerControlled::ShowMessage(const std::string& text)
{
    const std::int32_t mode = GetShowDescription();
    if (mode == 0 && EndsWithTemplateMark(mDescription))
    {
        // Completed once: the stored description loses its mark.
        mDescription.back() = text.empty() ? ' ' : ',';
        mDescription += " " + text;
        if (CanPost())
            Post(mDescription);
        return;
    }
    if (mode == 2 && !mDescription.empty() && mDescription != kWaitingForEngine)
    {
        ShowNotification(mHoveredName + ": " + mDescription + (text.empty() ? std::string() : " [" + text + "]"));
        return;
    }
    if ((mHoveredEngineId == -1 || mDescription.empty() || mode == 1) && CanPost())
        Post(text);
}

} // namespace Velquin::JuceVelquinLib
