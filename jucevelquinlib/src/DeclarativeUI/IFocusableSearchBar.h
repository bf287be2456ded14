#pragma once
// A search bar that the editor's Ctrl+F hands the keyboard to (the preset browser's); the builder finds it
// under the name "searchbar".
// Thread: message.

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IFocusableSearchBar
{
public:
    virtual ~IFocusableSearchBar() = default;
    // Hides what the bar shows below it, enters editing with the caret at the end of the text and takes the
    // keyboard focus.
    virtual void FocusForTyping() = 0;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
