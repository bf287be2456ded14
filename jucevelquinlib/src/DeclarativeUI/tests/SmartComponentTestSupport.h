#pragma once
// Smart component tests: mouse events as JUCE builds them, a listener that records what it hears, and a
// destination that records what connected signals deliver.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include "platform/tests/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {

using JuceVelquinLib::DeclarativeUI::ISmartComponentListener;
using JuceVelquinLib::DeclarativeUI::SmartComponent;

// An event on the component at (x, y), from the desktop's main mouse.
inline juce::MouseEvent MouseAt(juce::Component& component, float x = 1.0f, float y = 2.0f, int clicks = 1)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, juce::ModifierKeys(), 0.0f,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, now, {x, y}, now, clicks, false);
}

// Writes "<name> <notice>" into a shared journal; a hook may act from inside any notice.
class RecordingListener : public ISmartComponentListener
{
public:
    RecordingListener(std::string name, std::vector<std::string>& journal)
        : ISmartComponentListener(name), mName(std::move(name)), mJournal(journal)
    {
    }

    void onSmartComponentClicked(SmartComponent* c, const juce::MouseEvent&) override { Note("clicked", c); }
    void onSmartComponentDoubleClicked(SmartComponent* c, const juce::MouseEvent&) override { Note("double", c); }
    void onSmartComponentMouseEnter(SmartComponent* c, const juce::MouseEvent&) override { Note("enter", c); }
    void onSmartComponentMouseExit(SmartComponent* c, const juce::MouseEvent&) override { Note("exit", c); }
    void onSmartComponentMouseDown(SmartComponent* c, const juce::MouseEvent& e) override
    {
        mLastEvent = std::make_unique<juce::MouseEvent>(e);
        Note("down", c);
    }
    void onSmartComponentMouseUp(SmartComponent* c, const juce::MouseEvent&) override { Note("up", c); }
    void onSmartComponentMouseDrag(SmartComponent* c, const juce::MouseEvent&) override { Note("drag", c); }
    void onSmartComponentMouseMove(SmartComponent* c, const juce::MouseEvent&) override { Note("move", c); }
    void onSmartComponentResized(SmartComponent* c) override { Note("resized", c); }
    void onSmartComponentMoved(SmartComponent* c) override { Note("moved", c); }
    bool canSmartComponentChangeVisibility(SmartComponent* c, bool visible) override
    {
        Note(visible ? "may show" : "may hide", c);
        return mAllowVisibility;
    }
    void onSmartComponentVisibilityChanged(SmartComponent* c, bool showing) override
    {
        Note(showing ? "showing" : "not showing", c);
    }
    void onSmartComponentDestroyed(SmartComponent* c) override { Note("destroyed", c); }

    std::function<void(const std::string& notice, SmartComponent*)> mHook;
    bool mAllowVisibility = true;
    std::unique_ptr<juce::MouseEvent> mLastEvent;

private:
    void Note(const char* notice, SmartComponent* component)
    {
        mJournal.push_back(mName + " " + notice);
        if (mHook)
            mHook(notice, component);
    }

    std::string mName;
    std::vector<std::string>& mJournal;
};

// Records what a component's connected signals deliver: "<signal>" or "<signal> <value>".
class SignalJournal : public JuceVelquinLib::DeclarativeUI::Slots
{
public:
    explicit SignalJournal(std::vector<std::string>& journal) : mJournal(journal) {}

    // Connects the named signal of the source to a recording slot of the same name; false when refused.
    bool Watch(JuceVelquinLib::DeclarativeUI::Signals& source, const std::string& name)
    {
        using namespace JuceVelquinLib::DeclarativeUI;
        SignalSlotEntry entry;
        if (!source.GetSignal(name, entry))
            return false;
        switch (entry.type)
        {
        case e_void_void:
            RegisterSlot<void()>(name, [this, name] { mJournal.push_back(name); });
            break;
        case e_void_int:
            RegisterSlot<void(int)>(name, [this, name](int v) { mJournal.push_back(name + " " + std::to_string(v)); });
            break;
        case e_void_string:
            RegisterSlot<void(const std::string&)>(
                name, [this, name](const std::string& v) { mJournal.push_back(name + " " + v); });
            break;
        default:
            return false;
        }
        return SignalConnector(&source, this).Connect(name, name);
    }

private:
    std::vector<std::string>& mJournal;
};

// A desktop window holding one component; moves and clicks go through its peer as the windowing system's
// would.
class Window
{
public:
    explicit Window(juce::Component& content) : mContent(content)
    {
        content.addToDesktop(0);
        content.setVisible(true);
    }
    ~Window() { mContent.removeFromDesktop(); }

    void Move(float x, float y) { Send(x, y, juce::ModifierKeys()); }
    void Press(float x, float y) { Send(x, y, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)); }
    void Release(float x, float y) { Send(x, y, juce::ModifierKeys()); }
    // Lets the queued asynchronous updates run.
    static void Settle()
    {
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(30));
    }

private:
    void Send(float x, float y, juce::ModifierKeys mods)
    {
        mTime += 1000; // far apart: never a double click
        mContent.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, mods, 0.0f, 0.0f,
                                             mTime);
    }

    juce::Component& mContent;
    juce::int64 mTime = juce::Time::currentTimeMillis();
};

} // namespace Velquin::Testing
