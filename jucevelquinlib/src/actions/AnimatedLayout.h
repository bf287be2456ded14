#pragma once
// A layout whose items glide to their new places, linearly in time over "time-ms", a tick every
// time-ms / nb-step. Driven by a tabbed group, it refuses to hide a page at once: the following items
// slide into its room and the page disappears when every move is over. A shrinking layout keeps its size
// until a move ends; a growing one grows at once. Also the movement engine of `ComponentAnimator`.
// When one of its components goes the moves go too and the timer stops.
// Thread: message.
#include "jucevelquinlib/src/actions/Layout.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class AnimatedLayout : public Layout, public juce::Timer
{
public:
    struct ItemMove
    {
        int fromX = -1;
        int fromY = -1;
        int toX = -1;
        int toY = -1;
        int steps = -1;
        int itemIndex = -1;
        std::int64_t lastTick = 0;
        double elapsed = 0.0;
    };

    // An "animated-layout" node. Throws CException (a "time-ms" or "nb-step" under 1 too).
    static std::unique_ptr<AnimatedLayout> Create(XmlNode* node, const std::string& name,
                                                  DeclarativeUI::XmlBuildContext& context);

    AnimatedLayout(const std::string& name, const LayoutConfig& config);
    ~AnimatedLayout() override;

    bool canSmartComponentChangeVisibility(DeclarativeUI::SmartComponent* component, bool visible) override;
    void ResizeLayout(DeclarativeUI::SmartComponent* changed) override;
    void SetItemBounds(DeclarativeUI::SmartComponent* component, int x, int y, int w, int h) override;
    void SetLayoutSize(int w, int h) override;
    void timerCallback() override;

    int GetTimeMs() const { return mTimeMs; }
    int GetNbStep() const { return mNbStep; }
    const std::vector<ItemMove>& GetMoves() const { return mMoves; }

protected:
    // The node's "time-ms" and "nb-step", each at least 1.
    void SetTiming(int timeMs, int nbStep, const std::string& tag);
    // The "smartcomponent" children that give "title", "time-ms" and "nb-step" for an item: the timing
    // becomes the layout's (the last one wins), then `each` gets the child and the item's name. Any other
    // element throws `unknownNode` + its name.
    void ReadItemTimings(XmlNode* node, DeclarativeUI::XmlBuildContext& context, const std::string& tag,
                         const std::string& unknownNode,
                         const std::function<void(XmlNode*, const std::string&)>& each = {});
    void Forget() override;
    // Appends the move and ticks as soon as possible.
    void StartMove(const ItemMove& move);
    // The items one after the other along the axis at their own sizes, each put by `place`.
    void Arrange(const std::function<void(DeclarativeUI::SmartComponent*, int, int, int, int)>& place);

    int mPendingWidth = -1;
    int mPendingHeight = -1;
    int mTimeMs = 500;
    int mNbStep = 10;
    std::vector<ItemMove> mMoves;

private:
    // False when the move at that index is finished.
    bool Advance(std::size_t index, std::int64_t now);
    void ApplyPendingSize();
    // Every move is over: the items take their wanted visibility.
    void FinishMoves();
};

} // namespace Velquin::JuceVelquinLib
