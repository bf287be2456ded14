#pragma once
// What the typeahead parameter field offers: the names of the parameters presets store, collected anew at
// each click while the selected pack holds presets of one product ("Check" found it), and among them those
// holding the typed text. Without one product a click offers the hint instead, and shows it.
// Thread: message.
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;

class TypeaheadNames
{
public:
    static constexpr const char* kHint = "Press Check ! The instrument must be the same for all presets";

    explicit TypeaheadNames(SoundDesigner& designer)
        : mDesigner(designer)
    {
    }

    // The slot whose parameters are collected; 0: every slot.
    void SetSlot(std::int32_t slot) { mSlot = slot; }
    std::int32_t GetSlot() const { return mSlot; }

    // A click on the field; true when it collected the names (one product), false when it offered the hint.
    bool OnClick();
    // The names holding typed, in the names' order; case is ignored for A to Z only. "" matches every name.
    std::vector<std::string> Match(const std::string& typed) const;
    const std::vector<std::string>& GetNames() const { return mNames; }

private:
    SoundDesigner& mDesigner;
    std::vector<std::string> mNames;
    std::int32_t mSlot = 1;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
