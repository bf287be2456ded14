#pragma once
// A component another widget may keep from drawing with the mouse: the range selector clears the flag
// while one of its handles is held and sets it again at the release.
// Thread: message.
namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IDrawableComponent
{
public:
    bool mDrawingEnabled = true;

protected:
    ~IDrawableComponent() = default;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
