/*
 * Turns mouse events of registered widgets into tooltip text. A manager remembers the hovered
 * widget, shows its text at once through timerCallback and shows it again on each timer cycle, so
 * a changing value stays current; hiding stops the cycle. The type of the display, found by casts,
 * decides whether text goes to a message area or a bubble. With a controlled area, the parameter
 * manager's enter, move and drag handlers hand the binding to the area instead of starting the
 * cycle. The arrangements at the end own a display together with its managers.
 */
#include "jucevelquinlib/src/widgets/TooltipManager.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Combobox.h"
#include "jucevelquinlib/src/widgets/MessageManager.h"
#include "jucevelquinlib/src/widgets/Tooltip.h"

#include <string>
#include <type_traits>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::TooltipEntry;

namespace {

// The log line in timerCallback needs a name that differs by instantiation, so each is spelled
// out.
template <typename T>
const char* TimerCallbackName()
{
    if constexpr (std::is_same_v<T, SmartComponent>)
        return "Velquin::JuceVelquinLib::TooltipManager<class "
               "Velquin::JuceVelquinLib::DeclarativeUI::SmartComponent>::timerCallback";
    else
        return "Velquin::JuceVelquinLib::TooltipManager<class "
               "Velquin::JuceVelquinLib::DeclarativeUI::IViewControlled>::timerCallback";
}

std::string FileName(const char* path)
{
    const std::string text(path);
    const std::size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// The separator depends on the text joined so far, so empty texts at the front leave no stray
// comma: "", "A", "B" gives "A, B". If all are empty the result is empty, which ShowTooltip tests
// for.
template <typename Text>
std::string Join(const std::vector<TooltipEntry>& entries, Text text)
{
    std::string joined;
    for (const TooltipEntry& entry : entries)
        joined += (joined.empty() ? "" : ", ") + text(entry);
    return joined;
}

} // namespace

// ---- TooltipManager<T> ----

template <typename T>
TooltipManager<T>::TooltipManager(juce::Component* display)
    : ISmartComponentListener("Tooltip_Listener"), mDisplay(display)
{
}

template <typename T>
TooltipManager<T>::~TooltipManager()
{
    // Needs the display alive while a widget is hovered. The registered widgets must be alive too;
    // one that was destroyed earlier has been taken out by onSmartComponentDestroyed.
    HideTooltip(kHideDelayMs);
    for (auto& [widget, value] : mRegistered)
        widget->RemoveListener(this);
    mRegistered.clear();
}

template <typename T>
void TooltipManager<T>::RegisterTooltip(SmartComponent* widget, T* value)
{
    // A second registration of the same widget is ignored: the first value stays and the listener
    // is added only once.
    if (widget == nullptr || !mRegistered.emplace(widget, value).second)
        return;
    widget->AddListener(this);
}

template <typename T>
MessageManager* TooltipManager<T>::MessageDisplay() const
{
    return dynamic_cast<MessageManager*>(mDisplay);
}

// A non-null answer is what switches ParamTooltipManager from its timer to requests to the engine.
template <typename T>
MessageManagerControlled* TooltipManager<T>::ControlledDisplay() const
{
    return dynamic_cast<MessageManagerControlled*>(mDisplay);
}

template <typename T>
Tooltip* TooltipManager<T>::BubbleDisplay() const
{
    return dynamic_cast<Tooltip*>(mDisplay);
}

// Null means either an unregistered widget or one registered with a null value.
template <typename T>
T* TooltipManager<T>::Find(SmartComponent* widget) const
{
    const auto found = mRegistered.find(widget);
    return found == mRegistered.end() ? nullptr : found->second;
}

template <typename T>
void TooltipManager<T>::Enter(SmartComponent* widget)
{
    mHovered = widget;
    // Called directly, so the first text does not wait for a cycle; it also starts the timer.
    timerCallback();
}

template <typename T>
void TooltipManager<T>::timerCallback()
{
    if (mHovered != nullptr)
    {
        const auto found = mRegistered.find(mHovered);
        if (found == mRegistered.end())
            CLog::Log(LogChannel::kGui, CLog::kError,
                      FileName(__FILE__) + ":" + std::to_string(__LINE__) + " [ " + TimerCallbackName<T>() + " ] "
                          + "Component " + mHovered->getName().toStdString()
                          + " not found in map, should never happen");
        else
        {
            // A failure to build one text is logged here and does not leave the timer callback.
            // The timer is started again after it, so the next cycle tries once more.
            try
            {
                ShowTooltip(found->second);
            }
            catch (const std::exception& e)
            {
                VLOG(LogChannel::kGui, CLog::kError, "tooltip of ", mHovered->getName().toStdString(), ": ",
                     e.what());
            }
        }
    }
    startTimer(kCycleMs);
}

template <typename T>
void TooltipManager<T>::HideTooltip(int delayMs)
{
    // Text tooltips use the fixed delay, whatever the caller asked for.
    if constexpr (std::is_same_v<T, SmartComponent>)
        delayMs = kHideDelayMs;
    stopTimer();
    // The timer is stopped before this test, so a cycle ends even with nothing hovered. Returning
    // here keeps a repeated hide from moving the bubble's fade to a later time.
    if (mHovered == nullptr)
        return;
    if (MessageManager* area = MessageDisplay())
        area->HideNotification();
    else if (Tooltip* bubble = BubbleDisplay())
        bubble->ScheduleHide(delayMs);
    mHovered = nullptr;
}

// Unlike HideTooltip, this does not touch the display: RemoveTemporaryWindows uses it and then
// takes the windows down itself.
template <typename T>
void TooltipManager<T>::Forget()
{
    stopTimer();
    mHovered = nullptr;
}

template <typename T>
void TooltipManager<T>::onSmartComponentClicked(SmartComponent* widget, const juce::MouseEvent&)
{
    if (dynamic_cast<Combobox*>(widget) == nullptr)
    {
        Enter(widget);
        return;
    }
    // Its drop-down takes the place of the tooltip.
    HideTooltip(kHideDelayMs);
    if (mDisplay != nullptr)
    {
        // A bubble would otherwise stay over the drop-down until its delay has passed.
        mDisplay->setVisible(false);
        mDisplay->repaint();
    }
    mHovered = nullptr;
}

template <typename T>
void TooltipManager<T>::onSmartComponentDoubleClicked(SmartComponent* widget, const juce::MouseEvent&)
{
    Enter(widget);
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseEnter(SmartComponent* widget, const juce::MouseEvent&)
{
    Enter(widget);
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    HideTooltip(kHideDelayMs);
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseDrag(SmartComponent* widget, const juce::MouseEvent&)
{
    // Drag events come in quick succession, and starting the timer anew at each would keep putting
    // off its callback. A running cycle therefore goes on with the widget it already has.
    if (isTimerRunning())
        return;
    mHovered = widget;
    startTimer(kCycleMs);
}

template <typename T>
void TooltipManager<T>::onSmartComponentDestroyed(SmartComponent* widget)
{
    HideTooltip(kHideDelayMs);
    // Both steps are needed: the hide drops a hovered pointer that the timer would still use, and
    // the erase keeps the destructor from calling RemoveListener on a dead widget.
    mRegistered.erase(widget);
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here.
template class TooltipManager<SmartComponent>;
template class TooltipManager<IViewControlled>;

// ---- TextTooltipManager ----

void TextTooltipManager::onSmartComponentMouseEnter(SmartComponent* widget, const juce::MouseEvent&)
{
    MessageManager* area = MessageDisplay();
    if (area != nullptr && area->IsTextPopupActive())
    {
        const bool registered = IsRegistered(widget);
        // The popup is armed, anchored and its delay restarted before Enter, because Enter runs
        // ShowTooltip at once, and that passes entries to the popup. An unregistered widget
        // disarms it.
        area->SetPopupArmed(registered);
        if (registered)
        {
            area->SetPopupAnchor(widget);
            area->RestartPopupDelay();
        }
    }
    Enter(widget);
}

void TextTooltipManager::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&)
{
    // A click on any widget hides the text here, where the base class would show it again for all
    // but a Combobox.
    HideTooltip(kHideDelayMs);
}

void TextTooltipManager::ShowTooltip(SmartComponent* widget)
{
    if (!mEnabled || widget == nullptr)
        return;
    const std::string& text = widget->GetTooltipText();
    if (MessageManager* area = MessageDisplay())
    {
        area->ShowMessage(text);
        if (area->IsTextPopupActive())
        {
            TooltipEntry entry;
            entry.text = text;
            entry.colour = area->GetPopupTextColour().getARGB();
            area->ShowPopupEntries({entry});
        }
    }
    else if (Tooltip* bubble = BubbleDisplay())
        bubble->ShowText(mHovered, text);
}

// ---- ParamTooltipManager ----

IViewControlled* ParamTooltipManager::ShownBinding(SmartComponent* widget) const
{
    // The registered binding goes first; a widget that is itself IViewControlled serves when there
    // is none. A binding with its tooltip switched off counts as none.
    IViewControlled* binding = Find(widget);
    if (binding == nullptr)
        binding = dynamic_cast<IViewControlled*>(widget);
    return binding != nullptr && binding->GetShowTooltip() ? binding : nullptr;
}

// Call it only with a controlled display, which is used without a test. A widget that has nothing
// to show leaves the previous hovered widget and its request in place.
void ParamTooltipManager::AskEngine(SmartComponent* widget)
{
    if (IViewControlled* binding = ShownBinding(widget))
    {
        mHovered = widget;
        ControlledDisplay()->SetWaitingForEngine(binding);
    }
}

void ParamTooltipManager::onSmartComponentMouseEnter(SmartComponent* widget, const juce::MouseEvent&)
{
    MessageManager* area = MessageDisplay();
    if (area != nullptr && area->IsPopupActive())
    {
        // Only the registered binding counts here, so a widget that is merely IViewControlled
        // itself does not arm the popup.
        const IViewControlled* binding = Find(widget);
        const bool armed = binding != nullptr && binding->GetTooltipPopup();
        area->SetPopupArmed(armed);
        if (armed)
        {
            area->SetPopupAnchor(widget);
            area->RestartPopupDelay();
        }
    }
    if (ControlledDisplay() != nullptr)
        AskEngine(widget);
    else
        Enter(widget);
}

void ParamTooltipManager::onSmartComponentMouseExit(SmartComponent* widget, const juce::MouseEvent&)
{
    MessageManagerControlled* controlled = ControlledDisplay();
    if (controlled == nullptr)
    {
        HideTooltip(kHideDelayMs);
        return;
    }
    // The request is withdrawn only by the widget that made it, and only if its binding asks for
    // release; otherwise the exit changes nothing and the hovered widget is kept. An exit from
    // another widget thus cannot cancel a request that is still wanted.
    IViewControlled* shown = widget == mHovered ? ShownBinding(widget) : nullptr;
    if (shown != nullptr && shown->GetDisplayRelease())
    {
        mHovered = nullptr;
        controlled->SetWaitingForEngine(nullptr);
    }
}

void ParamTooltipManager::onSmartComponentMouseMove(SmartComponent* widget, const juce::MouseEvent&)
{
    // After an exit has released the request, moves ask for nothing until an enter or a drag sets
    // a hovered widget again.
    if (ControlledDisplay() != nullptr && mHovered != nullptr)
        AskEngine(widget);
}

void ParamTooltipManager::onSmartComponentMouseDrag(SmartComponent* widget, const juce::MouseEvent&)
{
    MessageManager* area = MessageDisplay();
    if (area == nullptr)
        return;
    // The value popup may open at the next show.
    area->StopPopupDelay();
    if (ControlledDisplay() != nullptr)
        AskEngine(widget);
    else if (!isTimerRunning())
    {
        mHovered = widget;
        startTimer(kCycleMs);
    }
}

void ParamTooltipManager::ShowTooltip(IViewControlled* binding)
{
    MessageManager* area = MessageDisplay();
    if (!mEnabled || area == nullptr || binding == nullptr || !binding->GetShowTooltip())
        return;
    // For an entry "Gain" with text "3 dB", mode 0 gives "Gain: 3 dB", or just "Gain" while the
    // popup is active. Mode 1 takes the text from the indexed entries. Mode 2 adds the indexed
    // texts in brackets, or sends only these to a controlled area.
    const std::int32_t mode = area->GetShowDescription();
    const bool popup = area->IsPopupActive();
    if (mode == 1)
        binding->AddIndexedTooltipEntries(mTextEntries);
    else
        binding->AddTooltipEntries(mTextEntries);
    // A widget with words of its own is named by them, not by its parameter's name in the description.
    if (mHovered != nullptr && !mHovered->GetTooltipText().empty() && binding->GetDisplayNameOverride().empty() &&
        !mTextEntries.empty())
        mTextEntries.front().name = mHovered->GetTooltipText();
    std::string text = Join(mTextEntries, [&](const TooltipEntry& entry) {
        // With the popup in mode 0 the value goes to the popup.
        return entry.text.empty() || (popup && mode == 0) ? entry.name : entry.name + ": " + entry.text;
    });
    if (mode == 2)
    {
        // The names are already joined into text above, since this call writes to the same vector.
        binding->AddIndexedTooltipEntries(mTextEntries);
        const std::string values = Join(mTextEntries, [](const TooltipEntry& entry) { return entry.text; });
        if (!values.empty())
            // The controlled area adds the name and the engine's description itself.
            text = ControlledDisplay() != nullptr ? values : text + " [" + values + "]";
    }
    area->ShowMessage(text);
    if (popup && binding->GetTooltipPopup())
    {
        // The popup takes the plain entries in each mode, even when the area shows the indexed
        // ones.
        binding->AddTooltipEntries(mPopupEntries);
        area->ShowPopupEntries(mPopupEntries);
    }
}

// ---- Arrangements ----

namespace {

// Offers text tooltips only, so users of the arrangement must expect null for the parameter
// registry and the message area.
class BubbleArrangement : public DeclarativeUI::ITooltipArrangement
{
public:
    BubbleArrangement() : mTexts(&mBubble) {}
    DeclarativeUI::ITextTooltipRegistry* GetTextTooltips() override { return &mTexts; }
    DeclarativeUI::IParamTooltipRegistry* GetParamTooltips() override { return nullptr; }
    DeclarativeUI::IMessageArea* GetMessageArea() override { return nullptr; }
    void RemoveTemporaryWindows() override
    {
        // The manager is stopped first, so that its cycle cannot show the bubble again; stopping
        // the bubble's own timer then drops a fade that is still waiting.
        mTexts.Forget();
        mBubble.stopTimer();
        mBubble.setVisible(false);
        if (mBubble.isOnDesktop())
            mBubble.removeFromDesktop();
    }

private:
    Tooltip mBubble;
    TextTooltipManager mTexts; // goes first
};

class MessageArrangement : public DeclarativeUI::ITooltipArrangement
{
public:
    // The area must not be null, as RemoveTemporaryWindows uses it untested. Both managers share
    // it through plain pointers, and mArea is declared first so that it is filled before they read
    // it.
    explicit MessageArrangement(std::unique_ptr<MessageManager> area)
        : mArea(std::move(area)), mParams(mArea.get()), mTexts(mArea.get())
    {
    }
    DeclarativeUI::ITextTooltipRegistry* GetTextTooltips() override { return &mTexts; }
    DeclarativeUI::IParamTooltipRegistry* GetParamTooltips() override { return &mParams; }
    DeclarativeUI::IMessageArea* GetMessageArea() override { return mArea.get(); }
    void RemoveTemporaryWindows() override
    {
        mTexts.Forget();
        mParams.Forget();
        mArea->RemoveTemporaryWindows();
    }

private:
    std::unique_ptr<MessageManager> mArea;
    // The managers leave their widgets before the area goes.
    ParamTooltipManager mParams;
    TextTooltipManager mTexts;
};

} // namespace

std::unique_ptr<DeclarativeUI::ITooltipArrangement> MakeBubbleTooltips()
{
    return std::make_unique<BubbleArrangement>();
}

std::unique_ptr<DeclarativeUI::ITooltipArrangement> MakeMessageArea(XmlNode* node,
                                                                    DeclarativeUI::XmlBuildContext& context)
{
    // The arrangement becomes the owner of the area that Create returns.
    return std::make_unique<MessageArrangement>(std::unique_ptr<MessageManager>(
        MessageManagerControlled::Create(node, DeclarativeUI::kMessageManagerName, context)));
}

} // namespace Velquin::JuceVelquinLib
