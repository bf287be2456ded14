#include "jucevelquinlib/src/widgets/SmartComponentMover.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr const char* kFields[] = {"x", "y", "w", "h"};

// The area the component may take: its parent's, else its display's.
juce::Rectangle<int> Room(const juce::Component& component)
{
    if (const juce::Component* parent = component.getParentComponent())
        return parent->getLocalBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(component.getScreenBounds());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

} // namespace

SmartComponentMover::SmartComponentMover(const std::string& name) : DebugToolbarComponent(name)
{
    AddAttributeEditor("title", 215, 150, true);
    for (const char* field : kFields)
        AddAttributeEditor(field, kMinEditorWidth, 0, true);
}

void SmartComponentMover::RefreshFromComponent()
{
    if (mSelected == nullptr)
    {
        SetFieldText("title", "Undefined");
        for (const char* field : kFields)
            SetFieldText(field, std::string());
        return;
    }
    const juce::Rectangle<int> bounds = mSelected->getBounds();
    const int values[] = {bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight()};
    SetFieldText("title", mSelected->getName().toStdString());
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        SetFieldText(kFields[i], juce::String(values[i]).toStdString());
}

void SmartComponentMover::onSmartComponentMouseDown(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr || component != mSelected)
        return;
    if (event.mods.isAltDown())
    {
        // The arrow keys reach the mover from now on.
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
        mSavedX = mSelected->getX();
        mSavedY = mSelected->getY();
    }
    else
    {
        setWantsKeyboardFocus(false);
        if (isShowing())
            grabKeyboardFocus();
    }
    RefreshFromComponent();
}

void SmartComponentMover::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!event.mods.isAltDown() || component == nullptr)
        return;
    if (auto* parent = dynamic_cast<SmartComponent*>(component->getParentComponent()))
    {
        // Both points are in the component's coordinates of now: their distance is the pointer's travel.
        const juce::Point<float> moved = event.position - event.mouseDownPosition;
        const int x = std::max(0, std::min(mSavedX + juce::roundToInt(moved.x), parent->getWidth() - component->getWidth()));
        const int y =
            std::max(0, std::min(mSavedY + juce::roundToInt(moved.y), parent->getHeight() - component->getHeight()));
        component->setBounds(x, y, component->getWidth(), component->getHeight());
        parent->SetChildRelativeBounds(component, x, y, component->getWidth(), component->getHeight());
    }
    RefreshFromComponent();
}

void SmartComponentMover::onSmartComponentDestroyed(SmartComponent* component)
{
    if (component != mSelected)
        return;
    mSelected = nullptr;
    RefreshFromComponent();
}

void SmartComponentMover::MoveSelectedTo(int x, int y)
{
    const juce::Rectangle<int> room = Room(*mSelected);
    const int w = mSelected->getWidth();
    const int h = mSelected->getHeight();
    x = std::max(0, std::min(x, room.getWidth() - w));
    y = std::max(0, std::min(y, room.getHeight() - h));
    mSelected->setBounds(x, y, w, h);
    if (auto* parent = dynamic_cast<SmartComponent*>(mSelected->getParentComponent()))
        parent->SetChildRelativeBounds(mSelected, x, y, w, h);
    RefreshFromComponent();
}

bool SmartComponentMover::keyPressed(const juce::KeyPress& key)
{
    if (mSelected == nullptr)
        return false;
    const int code = key.getKeyCode();
    const int x = mSelected->getX();
    const int y = mSelected->getY();
    if (code == juce::KeyPress::leftKey)
        MoveSelectedTo(x - 1, y);
    else if (code == juce::KeyPress::rightKey)
        MoveSelectedTo(x + 1, y);
    else if (code == juce::KeyPress::upKey)
        MoveSelectedTo(x, y - 1);
    else if (code == juce::KeyPress::downKey)
        MoveSelectedTo(x, y + 1);
    else
        return false;
    return true;
}

void SmartComponentMover::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (mSelected == nullptr)
        return;
    try
    {
        int values[std::size(kFields)];
        for (std::size_t i = 0; i < std::size(kFields); ++i)
            values[i] = GetIntValue(kFields[i]);
        if (values[2] < 0 || values[3] < 0)
        {
            VLOG(LogChannel::kGui, CLog::kError,
                 "Component Mover: a negative size is refused for " + mSelected->getName().toStdString());
            return;
        }
        mSelected->setBounds(values[0], values[1], values[2], values[3]);
    }
    catch (const std::exception& e)
    {
        // Thrown out of JUCE's key callback it would end the editor: the bounds stay as they are.
        VLOG(LogChannel::kGui, CLog::kError,
             "Component Mover: the bounds of " + mSelected->getName().toStdString() + " stay: " + e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
