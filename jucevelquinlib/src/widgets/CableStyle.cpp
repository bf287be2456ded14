/*
 * Moves and draws one hanging cable. Cable::Step first adjusts the opacity, then runs sub-steps
 * that change the node velocities through ComputeForces and only afterwards the positions.
 * UpdateShapeIfMoved compares the nodes with the points last drawn and, when they differ enough,
 * passes them to CableStyle::UpdatePath, which rebuilds the path that Draw strokes. The physics
 * record is held by reference, so a change to it acts from the next step, except for the mass,
 * which Reset copies into the nodes.
 */
#include "jucevelquinlib/src/widgets/CableStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

namespace {

// Adding and taking away a tiny value flushes results too small to survive the addition to exact zeros.
constexpr double kFlush = 1e-50;

} // namespace

// ---- Node ----

void CableNode::ComputeForces(const CablePhysicsAttributes& physics)
{
    // The pinned ends keep the zero velocity given by Reset, so the position pass in Step leaves
    // them where they are.
    if (!movable)
        return;
    double fx = 0.0;
    double fy = 0.0;
    for (const CableNode* neighbour : {previous, next})
        if (neighbour != nullptr)
        {
            fx += (neighbour->x - x) * physics.springStrength;
            fy += (neighbour->y - y) * physics.springStrength;
        }
    fx -= physics.airDamping * vx;
    // Y grows downwards, so positive gravity pulls down. With the defaults the weight is 500 *
    // 0.01 = 5.
    fy = physics.gravity * mass + (fy - vy * physics.airDamping);
    if (physics.fingerActive && previous != nullptr && next != nullptr)
    {
        const double dx = physics.fingerX - x;
        const double dy = physics.fingerY - y;
        const double d2 = dx * dx + dy * dy;
        // The reach grows with the stretch of the cable: neighbours 4 pixels apart on one axis
        // give sqrt(4) * 20 = 40 pixels.
        const double reach =
            std::sqrt(std::abs(previous->y - next->y) + std::abs(previous->x - next->x)) * physics.fingerSize;
        // The lower limit prevents a division by zero when the pointer is exactly on the node. A
        // reach of zero fails the first test, so it is never divided by.
        if (d2 < reach * reach && d2 > 1e-25)
        {
            const double d = std::sqrt(d2);
            // The push falls linearly from the full strength at the pointer to zero at the reach:
            // with strength 50 and reach 40, a node 20 pixels away gets 25.
            const double push = physics.fingerStrength - physics.fingerStrength / reach * d;
            fx += (x - physics.fingerX) * push / d;
            fy += (y - physics.fingerY) * push / d;
        }
    }
    vx = ((inverseMass * fx * physics.deltaTime + kFlush) + vx) - kFlush;
    vy = ((inverseMass * fy * physics.deltaTime + kFlush) + vy) - kFlush;
}

// ---- Style ----

CableStyle::CableStyle(const std::string& name) : SmartComponent(name)
{
    // Clicks pass through the cable to whatever lies beneath it.
    setInterceptsMouseClicks(false, false);
    mGradient.fill(juce::Colour());
}

void CableStyle::SetColour(juce::Colour colour)
{
    const float h = colour.getHue();
    const float s = colour.getSaturation();
    const float b = colour.getBrightness();
    const float a = colour.getFloatAlpha();
    // Brightness is doubled here and halved for the dark end: 0.6 gives 1.0 after the cap and 0.3.
    // The light end also loses half its saturation.
    const juce::Colour bright(h, s, std::min(2.0f * b, 1.0f), a);
    const juce::Colour light(bright.getHue(), std::min(bright.getSaturation() / 2.0f, 1.0f), bright.getBrightness(),
                             bright.getFloatAlpha());
    const juce::Colour dark(h, s, std::min(b / 2.0f, 1.0f), a);
    // Blends from light (f = 0, entry 255) to dark (f = 1, entry 0). The difference is taken in
    // float because it is negative when the dark channel is the larger.
    const auto channel = [](juce::uint8 l, juce::uint8 d, float f) {
        return static_cast<juce::uint8>(static_cast<int>(l) - static_cast<int>((static_cast<float>(l) - d) * f));
    };
    for (std::size_t i = 0; i < mGradient.size(); ++i)
    {
        const float f = static_cast<float>(255 - static_cast<int>(i)) * (1.0f / 255.0f);
        mGradient[i] = juce::Colour(channel(light.getRed(), dark.getRed(), f),
                                    channel(light.getGreen(), dark.getGreen(), f),
                                    channel(light.getBlue(), dark.getBlue(), f), light.getAlpha());
    }
}

// Thickness 5 gives three strokes: entries 0, 170 and 255 with widths of about 3.3, 2.3 and 1.3.
// The loop stops at half the thickness, so widths stay positive; a thickness of zero or less gives
// no stroke.
std::vector<CableStyle::Stroke> CableStyle::StrokesFor(int thickness)
{
    std::vector<Stroke> strokes;
    const float t = static_cast<float>(thickness);
    for (int i = 0; static_cast<float>(i) < t / 2.0f; ++i)
    {
        // Thin cables have no room for shading (the index would divide by zero or less): the outline only.
        std::size_t entry = 0;
        if (thickness > 2)
            entry = static_cast<std::size_t>(
                std::min(255.0f, std::trunc(static_cast<float>(i) * 512.0f / static_cast<float>(thickness - 2))));
        strokes.push_back({entry, t * 0.6666667f - static_cast<float>(i)});
    }
    return strokes;
}

void CableStyle::Draw(juce::Graphics& g)
{
    if (mPath.isEmpty())
        return;
    const juce::PathStrokeType::JointStyle joints = juce::PathStrokeType::beveled;
    bool first = true;
    for (const Stroke& stroke : StrokesFor(mThickness))
    {
        juce::Colour colour = mGradient[stroke.entry];
        // The outermost stroke is half transparent whatever alpha the table holds, which softens
        // the edge. Later strokes are narrower and cover its middle.
        if (first)
            colour = colour.withAlpha(static_cast<juce::uint8>(127));
        first = false;
        g.setColour(colour);
        g.strokePath(mPath, juce::PathStrokeType(stroke.width, joints, juce::PathStrokeType::rounded));
    }
}

void CableStyle::UpdatePath(const std::array<CableNode, kCableNodeCount>& nodes)
{
    const auto segments = [this](juce::Point<int> origin) {
        juce::RectangleList<int> area;
        for (std::size_t i = 0; i + 1 < mPoints.size(); ++i)
        {
            // A level or upright segment has a box without area; growing it by the thickness gives
            // it one and leaves room for the widest stroke.
            const juce::Rectangle<int> box =
                juce::Rectangle<int>(mPoints[i] - origin, mPoints[i + 1] - origin).expanded(mThickness);
            if (!box.isEmpty())
                area.add(box);
        }
        return area;
    };
    // Must come before the loop below overwrites mPoints, because it covers the segments as they
    // were last drawn.
    juce::RectangleList<int> dirty = segments(getPosition());

    int minX = std::numeric_limits<int>::max();
    int minY = minX;
    int maxX = std::numeric_limits<int>::min();
    int maxY = maxX;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const juce::Point<int> p(static_cast<int>(nodes[i].x + 0.5), static_cast<int>(nodes[i].y + 0.5));
        mPoints[i] = p;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The 10 pixel margin and the 5 pixel tolerance below belong together: bounds that lag by up
    // to 5 pixels still leave 5 around the points, and small swings do not resize the component.
    const juce::Rectangle<int> wanted(minX - 10, minY - 10, maxX - minX + 20, maxY - minY + 20);
    const juce::Rectangle<int> bounds = getBounds();
    if (std::abs(wanted.getX() - bounds.getX()) > 5 || std::abs(wanted.getY() - bounds.getY()) > 5 ||
        std::abs(wanted.getRight() - bounds.getRight()) > 5 || std::abs(wanted.getBottom() - bounds.getBottom()) > 5)
        setBounds(wanted);

    // Read again because setBounds may have moved the component, and the path is in its local
    // coordinates.
    const juce::Point<int> origin = getPosition();
    mPath.clear();
    mPath.startNewSubPath((mPoints[0] - origin).toFloat());
    for (std::size_t i = 1; i < mPoints.size(); ++i)
        mPath.lineTo((mPoints[i] - origin).toFloat());
    dirty.add(segments(origin));
    if (isVisible())
        for (const juce::Rectangle<int>& area : dirty)
            repaint(area);
}

// ---- Cable ----

Cable::Cable(const std::string& name, double x1, double y1, double x2, double y2, const CablePhysicsAttributes& physics)
    : mStyle(name), mPhysics(physics)
{
    Reset(x1, y1, x2, y2);
}

void Cable::Reset(double x1, double y1, double x2, double y2)
{
    const double last = static_cast<double>(kCableNodeCount - 1);
    for (std::size_t i = 0; i < kCableNodeCount; ++i)
    {
        CableNode& node = mNodes[i];
        // Nodes are spaced evenly: ends at x = 0 and x = 390 put them 10 pixels apart.
        const double at = static_cast<double>(i) * (1.0 / last);
        node.x = (x2 - x1) * at + x1;
        node.y = (y2 - y1) * at + y1;
        node.vx = 0.0;
        node.vy = 0.0;
        node.mass = mPhysics.mass;
        // A mass of practically zero gives an inverse of zero, so no force changes the velocity
        // and the cable stays still instead of dividing by zero.
        node.inverseMass = mPhysics.mass > 1e-25 ? 1.0 / mPhysics.mass : 0.0;
        node.movable = i != 0 && i + 1 != kCableNodeCount;
        node.previous = i == 0 ? nullptr : &mNodes[i - 1];
        node.next = i + 1 == kCableNodeCount ? nullptr : &mNodes[i + 1];
    }
}

void Cable::Step(std::int32_t now)
{
    // 64 bits: a counter that wrapped round gives a large negative gap, i.e. one sub-step.
    const std::int64_t elapsed = static_cast<std::int64_t>(now) - mLastStepTime;
    // A gap of 25 ms gives 2 sub-steps and the remaining 5 ms are dropped, since the whole gap
    // counts as used. The cap of 100 bounds the work after a long pause.
    const std::int64_t steps = std::clamp<std::int64_t>(static_cast<std::int64_t>(static_cast<double>(elapsed) * 0.1),
                                                        1, 100);
    mLastStepTime = now;
    if (!mPhysics.fingerActive && !mHeld)
        Fade(now);
    for (std::int64_t s = 0; s < steps; ++s)
    {
        // Positions do not change during the two passes, so node order does not matter. Velocity
        // is advanced twice for each move, the second time with damping taken from the updated
        // velocity.
        for (int pass = 0; pass < 2; ++pass)
            for (CableNode& node : mNodes)
                node.ComputeForces(mPhysics);
        for (CableNode& node : mNodes)
        {
            node.x = ((mPhysics.deltaTime * node.vx + kFlush) + node.x) - kFlush;
            node.y = ((mPhysics.deltaTime * node.vy + kFlush) + node.y) - kFlush;
        }
    }
}

void Cable::Fade(std::int32_t now)
{
    const float fx = static_cast<float>(mPhysics.fingerX);
    const float fy = static_cast<float>(mPhysics.fingerY);
    float nearest = 2147483648.0f;
    for (const CableNode& node : mNodes)
        nearest = std::min(nearest, std::hypot(fx - static_cast<float>(node.x), fy - static_cast<float>(node.y)));
    const auto squared = [&](const CableNode& node) {
        const double dx = mPhysics.fingerX - node.x;
        const double dy = mPhysics.fingerY - node.y;
        return dx * dx + dy * dy;
    };
    // The distance limit is the finger strength, 50 by default. Within 20 pixels of either end
    // (400 squared) the cable does not fade, so it stays visible near its endpoints.
    const bool overBody = nearest < static_cast<float>(mPhysics.fingerStrength) && squared(mNodes.front()) > 400.0 &&
                          squared(mNodes.back()) > 400.0;
    const float alpha = mStyle.getAlpha();
    float next = alpha;
    if (overBody)
    {
        // mLastNearTime holds the last time the pointer was not over the body, so dimming starts
        // after more than 300 ms of hovering. It then loses 0.1 per call down to 0.2.
        if (static_cast<std::int64_t>(now) - mLastNearTime <= 300)
            return;
        next = std::max(alpha - 0.1f, 0.2f);
    }
    else
    {
        mLastNearTime = now;
        next = std::min(alpha + 0.1f, 0.8f);
    }
    mStyle.setAlpha(next);
}

void Cable::UpdateShapeIfMoved()
{
    const auto& drawn = mStyle.GetPoints();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < kCableNodeCount; ++i)
    {
        const auto rx = static_cast<std::int64_t>(mNodes[i].x + 0.5);
        const auto ry = static_cast<std::int64_t>(mNodes[i].y + 0.5);
        // Each node adds the truncated root of its offset: 1 pixel adds 1, 4 pixels add 2. Eleven
        // nodes off by one pixel are enough to redraw. Slow drift adds up too, because the
        // comparison is with the drawn points, not with the previous step.
        sum += static_cast<std::int64_t>(
            std::sqrt(static_cast<double>(std::abs(ry - drawn[i].y) + std::abs(rx - drawn[i].x))));
        if (sum > 10)
        {
            mStyle.UpdatePath(mNodes);
            return;
        }
    }
}

} // namespace Velquin::JuceVelquinLib
