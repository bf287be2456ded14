#include "jucevelquinlib/src/widgets/DebugToolbar.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/BaseView.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/SmartComponentMover.h"
#include "jucevelquinlib/src/widgets/SmartComponentParamEditor.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::SmartComponent;

namespace {

constexpr char kListenerName[] = "Debug Toolbar Listener";
constexpr char kToolbarName[] = "Debug Toolbar";
constexpr int kFirstButtonX = 900;
constexpr int kButtonStep = 102;
constexpr int kButtonWidth = 100;
constexpr int kToolWidth = 700;
constexpr float kButtonFontHeight = 14.0f;

} // namespace

DebugToolbar::DebugToolbar() : ISmartComponentListener(kListenerName), SmartComponent(kToolbarName)
{
    SetAttribute("bg-color", AColour::Instance().GetColour(kBgDarkblue));
    setSize(kWidth, kHeight);
}

DebugToolbar::~DebugToolbar()
{
    AttachListener(nullptr);
    if (mSelected != nullptr)
        mSelected->SetDebugSelected(false);
    StopListening();
}

void DebugToolbar::StopListening()
{
    for (SmartComponent* component : mHeard)
        component->RemoveListener(this);
    mHeard.clear();
}

void DebugToolbar::AttachListener(ISmartComponentListener* listener)
{
    if (mListener != nullptr || !mButtons.empty())
    {
        for (const auto& button : mButtons)
        {
            button->RemoveListener(this);
            if (mListener != nullptr)
                button->RemoveListener(mListener);
            // A selected button goes with the others.
            if (button.get() == mSelected)
                Select(nullptr);
            removeChildComponent(button.get());
        }
        if (mSelected != nullptr)
        {
            if (mMover)
                mSelected->RemoveListener(mMover.get());
            if (mParamEditor)
                mSelected->RemoveListener(mParamEditor.get());
        }
        mButtons.clear();
    }
    mListener = listener;
    if (listener == nullptr)
    {
        // Detached: no tools.
        if (mMover)
            removeChildComponent(mMover.get());
        if (mParamEditor)
            removeChildComponent(mParamEditor.get());
        mMover.reset();
        mParamEditor.reset();
        return;
    }
    AddButton("Save");
    AddButton("Rebuild");

    if (mMover)
        removeChildComponent(mMover.get());
    mMover = std::make_unique<SmartComponentMover>(SmartComponentMover::kName);
    addAndMakeVisible(mMover.get());
    if (mParamEditor)
        removeChildComponent(mParamEditor.get());
    mParamEditor = std::make_unique<SmartComponentParamEditor>(SmartComponentParamEditor::kName);
    mParamEditor->SetDescriptionPathSource(mDescriptionPath);
    addAndMakeVisible(mParamEditor.get());

    mMover->setBounds(0, 0, kToolWidth, kHeight);
    mParamEditor->setBounds(0, kHeight / 2, kToolWidth, kHeight / 2);
    for (SmartComponent* tool : {static_cast<SmartComponent*>(mParamEditor.get()),
                                 static_cast<SmartComponent*>(mMover.get())})
    {
        tool->UpdateAfterChildrenLoading();
        tool->UpdateChildrenBounds();
        tool->repaint();
    }
    UpdateAfterChildrenLoading();
    // New tools show what is selected.
    RefreshTools();
    if (mSelected != nullptr)
        mSelected->AddListener(mMover.get());
}

void DebugToolbar::ListenToComponents(const std::map<std::string, SmartComponent*>& components)
{
    // A selection the toolbar no longer hears could go unnoticed.
    const bool ownButton = std::any_of(mButtons.begin(), mButtons.end(),
                                       [this](const auto& button) { return button.get() == mSelected; });
    if (mSelected != nullptr && !ownButton &&
        std::none_of(components.begin(), components.end(),
                     [this](const auto& entry) { return entry.second == mSelected; }))
        Select(nullptr);
    StopListening();
    for (const auto& [name, component] : components)
        if (component != nullptr && component != this)
        {
            component->AddListener(this);
            mHeard.insert(component);
        }
}

void DebugToolbar::SetDescriptionPathSource(std::function<std::string()> source)
{
    mDescriptionPath = std::move(source);
    if (mParamEditor)
        mParamEditor->SetDescriptionPathSource(mDescriptionPath);
}

void DebugToolbar::AddButton(const std::string& text)
{
    auto button = std::make_unique<Button>(text + "_Button", false);
    button->SetText(text);
    AColour& colours = AColour::Instance();
    Button::ToggleAttribute look;
    look.toggle = false;
    look.textColourOn = colours.GetColour(kPopupmenuText);
    look.textColourHover = colours.GetColour(kPopupmenuActiveText);
    Button::SetToggleAttributes(button.get(), look);
    button->SetForegroundColour(colours.GetColour(kPopupmenuText));
    // A fixed size: the buttons change height with the strip's width.
    button->SetAttribute("resize-font", false);
    button->SetFont(ALookAndFeel::Instance().GetTextFont().withHeight(kButtonFontHeight));
    button->SetAttribute("bg-color", colours.GetColour(kPopupmenuBg));
    button->SetHoverColour(colours.GetColour(kPopupmenuActiveBg));
    if (mListener != nullptr)
        button->AddListener(mListener);
    button->AddListener(this);
    addAndMakeVisible(button.get());
    mButtons.push_back(std::move(button));
    LayoutButtons();
    mButtons.back()->UpdateAfterChildrenLoading();
}

void DebugToolbar::LayoutButtons()
{
    const int count = static_cast<int>(mButtons.size());
    // A GUI narrower than the strip's row of buttons gets them in a column at its right edge, beside the
    // tools, where they can still be clicked.
    const bool row = getWidth() >= kFirstButtonX + kButtonStep * count;
    for (int i = 0; i < count; ++i)
    {
        if (row)
            mButtons[static_cast<std::size_t>(i)]->setBounds(kFirstButtonX + kButtonStep * i, 0, kButtonWidth, getHeight());
        else
            mButtons[static_cast<std::size_t>(i)]->setBounds(getWidth() - kButtonWidth, getHeight() * i / count, kButtonWidth,
                                   getHeight() * (i + 1) / count - getHeight() * i / count);
    }
}

void DebugToolbar::resized()
{
    SmartComponent::resized();
    LayoutButtons();
}

void DebugToolbar::RefreshTools()
{
    for (DebugToolbarComponent* tool : {static_cast<DebugToolbarComponent*>(mParamEditor.get()),
                                        static_cast<DebugToolbarComponent*>(mMover.get())})
        if (tool != nullptr)
        {
            tool->SetSelected(mSelected);
            tool->RefreshFromComponent();
        }
}

void DebugToolbar::Select(SmartComponent* component)
{
    if (mSelected != nullptr)
    {
        mSelected->SetDebugSelected(false);
        mSelected->repaint();
        if (mParamEditor)
            mSelected->RemoveListener(mParamEditor.get());
        if (mMover)
            mSelected->RemoveListener(mMover.get());
    }
    mSelected = component;
    if (mSelected != nullptr)
    {
        mSelected->SetDebugSelected(true);
        mSelected->repaint();
    }
    RefreshTools();
    if (mSelected != nullptr && mMover)
        mSelected->AddListener(mMover.get());
}

void DebugToolbar::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    const bool ownButton = std::any_of(mButtons.begin(), mButtons.end(),
                                       [component](const auto& button) { return button.get() == component; });
    if (ownButton && component->getName() == DeclarativeUI::kSaveButtonName && mParamEditor)
        mParamEditor->SaveDisplayNames();
    if (!event.mods.isAltDown())
        return;
    Select(component);
    setWantsKeyboardFocus(true);
    // Only a toolbar on the screen can hold the focus.
    if (isShowing())
        grabKeyboardFocus();
}

void DebugToolbar::onSmartComponentDestroyed(SmartComponent* component)
{
    mHeard.erase(component);
    if (component != mSelected)
        return;
    // The component is going: no flag or listener of it is touched any more.
    mSelected = nullptr;
    RefreshTools();
}

bool DebugToolbar::keyPressed(const juce::KeyPress& key)
{
    return mMover != nullptr && mMover->keyPressed(key);
}

} // namespace Velquin::JuceVelquinLib
