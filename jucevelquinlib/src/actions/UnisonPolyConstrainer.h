#pragma once
// Keeps unison voices × poly voices within the voice budget (the voice list's last entry): while unison is
// on, a larger unison count lowers the poly-voice choice to the largest entry that fits, and "DisableItem"
// reports position by position which entries are out of reach; unison switched off brings the user's
// earlier poly choice back. Each of its writes reaches the host as a gesture of its own.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public DeclarativeUI::Signals
{
public:
    // The parameters' roles, in the order of the "param" attributes.
    enum Role : std::size_t
    {
        kPolyMode,
        kUnisonVoices,
        kPolyVoices,
        kHold,
        kUnisonOn,
        kRoleCount
    };

    // Throws CException: not five parameters, a voice list with a count below 1 or an unreadable piece, voice
    // parameters whose items are not the list's entries, "max-unison-voices" below 1.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    UnisonPolyConstrainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<std::int32_t>& ids, std::vector<std::int32_t> voices,
                          bool invertPolyMode, std::int32_t maxUnisonVoices);

    static std::vector<std::int32_t> DefaultVoices() { return {1, 2, 3, 4, 5, 6, 7, 8, 16, 32}; }

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    std::int32_t GetPolyVoices() const { return mPolyVoices; }
    std::int32_t GetSavedPolyVoices() const { return mSavedPolyVoices; }
    std::int32_t GetUnisonVoices() const { return mUnisonVoices; }
    const std::vector<std::int32_t>& GetVoices() const { return mVoices; }

private:
    void ApplyConstraint();
    // The voice-list position of an item index reported by a parameter, within the list.
    std::int32_t VoiceAt(std::int32_t index) const;
    void WritePolyPosition(std::size_t position);

    boost::signals2::signal<void(int, int)> mDisableItem;
    bool mPolyMode = false;
    bool mInvertPolyMode;
    bool mUnisonOff = false;
    std::int32_t mMaxUnisonVoices;
    bool mHold = false;
    std::int32_t mUnisonVoices = 1;
    std::int32_t mPolyVoices = 1;
    std::int32_t mSavedPolyVoices = 1;
    bool mPolyVoicesUntouched = true;
    std::vector<std::int32_t> mIds;
    std::vector<std::int32_t> mVoices;
};

} // namespace Velquin::JuceVelquinLib
