#pragma once
// Hover and drag feedback of the GUI XML: a component drawn over its children, a group that reports the
// mouse entering and leaving a component together with all its descendants (one enter and one exit per
// crossing, through an asynchronous update that merges the exit and enter of moving onto a child), and a
// drag-and-drop target that reports drags entering and leaving it.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

// "smartcomponentover": draws itself over its children.
class SmartComponentOver : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void Draw(juce::Graphics&) override {}
    void PaintOverlay(juce::Graphics& g) override;
};

class MouseEnterGroup
{
public:
    explicit MouseEnterGroup(SmartComponent* component);
    virtual ~MouseEnterGroup();
    MouseEnterGroup(const MouseEnterGroup&) = delete;
    MouseEnterGroup& operator=(const MouseEnterGroup&) = delete;

    virtual void OnGroupMouseEnter(const juce::MouseEvent&) {}
    virtual void OnGroupMouseExit(const juce::MouseEvent&) {}

    bool IsMouseInsideGroup() const { return mMouseInside; }

    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& group) : mGroup(group) {}
        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void handleAsyncUpdate() override;

    private:
        MouseEnterGroup& mGroup;
    };

private:
    void Record(bool inside, const juce::MouseEvent& event);

    SmartComponent* mComponent;
    Helper mListener;
    bool mMouseInside = false;
    bool mPendingInside = false;
    std::unique_ptr<juce::MouseEvent> mLastEvent;
};

// "smartcomponentmousegroup": the group's enter and exit as signals.
class SmartComponentMouseGroup : public SmartComponent, public MouseEnterGroup
{
public:
    explicit SmartComponentMouseGroup(const std::string& name);
    ~SmartComponentMouseGroup() override;

    void OnGroupMouseEnter(const juce::MouseEvent& event) override;
    void OnGroupMouseExit(const juce::MouseEvent& event) override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    bool CreateSignal(const std::string& name) override;

private:
    std::unique_ptr<boost::signals2::signal<void()>> mEnterVoid;
    std::unique_ptr<boost::signals2::signal<void()>> mExitVoid;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsOver;
};

// "dropcomponentmousegroup": drags entering and leaving as signals.
class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    using SmartComponent::SmartComponent;
    ~DropComponentMouseGroup() override;

    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDropped(const SourceDetails&) override {}
    void itemDragMove(const SourceDetails&) override {}
    bool shouldDrawDragImageWhenOver() override { return true; }
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;

    void InitAfterAllGUILoaded(juce::Component* root) override;
    bool CreateSignal(const std::string& name) override;
    bool IsItemOver() const { return mItemOver; }

private:
    bool mItemOver = false;
    std::unique_ptr<boost::signals2::signal<void()>> mEnterVoid;
    std::unique_ptr<boost::signals2::signal<void()>> mExitVoid;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsOver;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
