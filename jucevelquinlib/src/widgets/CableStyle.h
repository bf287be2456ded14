#pragma once
// The patch cables of the cable manager: a rope of 40 point masses joined by springs, its two ends pinned,
// the masses falling under gravity, slowed by the air and pushed away by the pointer (the finger), stepped
// from the manager's 25 ms timer. CableStyle draws the rope as a polyline stroked several times through a
// shading table, darkest and widest first, so that it looks like a round tube. With the finger push off, a
// cable under the pointer fades instead so the user sees through it.
// A step works in place on the fixed nodes and allocates nothing.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

// One record per manager; every cable of the manager reads it (not owned by the cables).
struct CablePhysicsAttributes
{
    double gravity = 500.0;
    double springDamping = 2.0; // kept; no step reads it
    double airDamping = 0.04;
    double springStrength = 15.0;
    double deltaTime = 0.01;
    double mass = 0.01;
    bool fingerActive = true;
    double fingerX = -40.0; // the pointer in the manager's coordinates, written by the manager's timer
    double fingerY = -40.0;
    double fingerStrength = 50.0;
    double fingerSize = 20.0;
    double cableTension = 1.3; // kept; the drawing does not use it
};

struct CableNode
{
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double mass = 0.0;
    double inverseMass = 0.0;
    bool movable = true;
    const CableNode* previous = nullptr;
    const CableNode* next = nullptr;

    // Springs to the neighbours, air damping, gravity and the finger's push, applied to the velocity.
    void ComputeForces(const CablePhysicsAttributes& physics);
};

inline constexpr std::size_t kCableNodeCount = 40;

class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    explicit CableStyle(const std::string& name);

    // The width of a cable is its thickness; its bounds follow the path.
    void SetWidth(int width) override { SetThickness(width); }
    void SetThickness(int thickness) { mThickness = thickness; }
    int GetThickness() const { return mThickness; }
    // Rebuilds the shading table from a base colour: entry 0 dark, entry 255 light.
    void SetColour(juce::Colour colour);
    const juce::Colour& GetGradient(std::size_t index) const { return mGradient[index]; }
    // Copies the node positions, moves the component round them and repaints what changed.
    void UpdatePath(const std::array<CableNode, kCableNodeCount>& nodes);
    const std::array<juce::Point<int>, kCableNodeCount>& GetPoints() const { return mPoints; }
    const juce::Path& GetPath() const { return mPath; }

    // One stroke of the tube: its shading entry and its line width.
    struct Stroke
    {
        std::size_t entry = 0;
        float width = 0.0f;
    };
    // The strokes for a thickness, outermost first. A thickness of 2 or less has one stroke, entry 0.
    static std::vector<Stroke> StrokesFor(int thickness);

    void Draw(juce::Graphics& g) override;

private:
    std::array<juce::Colour, 256> mGradient;
    int mThickness = 5;
    std::array<juce::Point<int>, kCableNodeCount> mPoints{};
    juce::Path mPath;
};

class Cable
{
public:
    Cable(const std::string& name, double x1, double y1, double x2, double y2, const CablePhysicsAttributes& physics);

    // Lays the rope out straight between the two points, at rest; its ends stay where they are put.
    void Reset(double x1, double y1, double x2, double y2);
    // Advances the simulation to `now` (milliseconds): one sub-step per 10 ms, at least 1 and at most 100.
    void Step(std::int32_t now);
    // Rebuilds the drawing once the nodes have moved far enough from the drawn points.
    void UpdateShapeIfMoved();

    CableStyle& GetStyle() { return mStyle; }
    std::array<CableNode, kCableNodeCount>& GetNodes() { return mNodes; }
    const std::array<CableNode, kCableNodeCount>& GetNodes() const { return mNodes; }
    void SetHeld(bool held) { mHeld = held; }
    bool IsHeld() const { return mHeld; }

private:
    void Fade(std::int32_t now);

    CableStyle mStyle;
    std::int32_t mLastStepTime = 0;
    std::int32_t mLastNearTime = 0;
    std::array<CableNode, kCableNodeCount> mNodes;
    const CablePhysicsAttributes& mPhysics;
    bool mHeld = false;
};

} // namespace Velquin::JuceVelquinLib
