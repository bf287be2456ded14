#pragma once
// The older piano-product velocity profile browser ("browsablevelocityeditor"): an older velocity curve
// editor (child "<name> Editor") and a list button (child "<name> List Button") whose menu lists the
// velocity-curve profiles (".vel" files), the factory's first, then the user's, and ends with "Save As".
// Choosing a profile puts its points on the curve and writes the curve's parameters as one undo step; a
// click on a user entry's delete mark removes its file and reopens the menu; "Save As" asks for a name (one
// safe path part) and writes the curve into the user folder. Factory profiles lie in the resources'
// "resources/vel_profiles/Factory", user profiles in the user's data folder, "vel_profiles/User".
// The menu and the dialog answer by callback; an answer after the widget went does nothing.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/tavik1/VelocityProfileFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class DeprecatedVelocityCurveEditor;
class IPresetManager;
class OkCancelDialog;
class VelquinDialog;
class VelocityCurvePresetMenu;

namespace DeclarativeUI {
class XmlBuildContext;
}

// One entry of the profile menu, named after its profile.
class VelocityCurvePopupItem : public DeclarativeUI::SmartComponent
{
public:
    VelocityCurvePopupItem(const std::string& profileName, bool deletable, bool current, VelocityCurvePresetMenu& menu);
    ~VelocityCurvePopupItem() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void Draw(juce::Graphics& g) override;

    bool IsDeletable() const { return mDeletable; }
    bool IsCurrent() const { return mCurrent; }

private:
    bool mDeletable;
    bool mCurrent;
    juce::Colour mHighlightTextColour;
    VelocityCurvePresetMenu* mMenu;
};

// The profile menu of one click on the list button: the header, the profile entries (ids 1..n), a
// separator and "Save As" (id n + 1).
class VelocityCurvePresetMenu
{
public:
    struct Look
    {
        juce::Font font;
        juce::Colour hoverColour;
        juce::Colour textColour;
        juce::Colour highlightTextColour;
        int itemHeight = 52;
    };

    VelocityCurvePresetMenu(std::string userFolder, Look look);

    void AddProfileItem(int id, const std::string& profileName, bool deletable, bool current);
    // The menu to show; the entries stay with this object, which must outlive the showing.
    std::unique_ptr<DeclarativeUI::MenuRequest> BuildRequest(juce::Rectangle<int> target) const;
    int GetSaveAsId() const { return static_cast<int>(mItems.size()) + 1; }
    // Removes the user profile's file and its entry; false for a factory entry or an unknown id.
    bool DeleteUserProfile(int id);

    void RequestDelete() { mDeleteRequested = true; }
    bool IsDeleteRequested() const { return mDeleteRequested; }
    const Look& GetLook() const { return mLook; }
    const std::vector<std::unique_ptr<VelocityCurvePopupItem>>& GetItems() const { return mItems; }

private:
    std::string mUserFolder;
    std::vector<std::unique_ptr<VelocityCurvePopupItem>> mItems;
    bool mDeleteRequested = false;
    Look mLook;
};

class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr char kHeader[] = "Velocity Curve Presets";
    static constexpr char kExtension[] = "vel";

    static BrowsableVelocityEditor* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                           IPresetManager* presetManager);

    BrowsableVelocityEditor(const std::string& name, std::string resourcesFolder, IPresetManager* presetManager);
    ~BrowsableVelocityEditor() override;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    void RefreshProfiles();
    // Puts the profile's points on the curve and writes the curve's parameters; logged failures leave
    // the curve as it was.
    void LoadProfile(const std::string& profileName, bool isUserProfile, int index);
    // The Save As dialog's OK: writes the curve under the typed name; false keeps the dialog open.
    bool SaveVelocityCurveFile(VelquinDialog* dialog);
    // The menu as a click on the list button opens it.
    void ShowProfileMenu();
    // What the menu's answer does (0: dismissed).
    void OnMenuAnswer(const std::shared_ptr<VelocityCurvePresetMenu>& menu, int result);
    void ShowSaveAsDialog();

    // ---- Read access ----
    const std::vector<std::string>& GetProfileNames() const { return mProfileNames; }
    const std::vector<bool>& GetProfileIsUser() const { return mProfileIsUser; }
    const std::string& GetCurrentProfileName() const { return mCurrentProfileName; }
    int GetCurrentProfileIndex() const { return mCurrentProfileIndex; }
    DeprecatedVelocityCurveEditor* GetCurveEditor() const { return mCurveEditor; }
    OkCancelDialog* GetSaveDialog() const { return mSaveDialog.get(); }
    std::string GetFactoryFolder() const;
    // Empty when the user's data folder is unknown.
    const std::string& GetUserFolder() const { return mUserFolder; }
    void SetUserFolder(std::string folder) { mUserFolder = std::move(folder); }

    juce::Colour mHighlightTextColour{0x00000000u};
    juce::Colour mHoverColour{0x00000000u};

private:
    void ListProfiles(const std::string& folder, bool isUser);
    void ClearCurrentProfile();

    std::string mWidgetName;
    std::string mResourcesFolder;
    std::string mUserFolder;
    IPresetManager* mPresetManager;
    DeprecatedVelocityCurveEditor* mCurveEditor = nullptr;
    Button* mListButton = nullptr;
    std::vector<std::string> mProfileNames;
    std::vector<bool> mProfileIsUser;
    std::string mCurrentProfileName;
    int mCurrentProfileIndex = -1;
    float mItemHeightFactor = 1.0f;
    std::unique_ptr<OkCancelDialog> mSaveDialog;
};

} // namespace Velquin::JuceVelquinLib
