#pragma once
// The state of one filter pane of the preset browser: its descriptor, whether it is in use and expanded,
// its values and the selected ones. The pane's view attaches later; without one the state stands alone.
// Thread: message.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class PresetBrowserController;

struct FilterPaneDescriptor
{
    std::string mTable;
    std::string mLinkColumn;
    std::string mTitle;
    std::string mText4;
    std::string mText5;
    std::int32_t mInteger = 0;
    bool mFlag1 = false;
    bool mFlag2 = false;
};

class SmartFilledController
{
public:
    virtual ~SmartFilledController() = default;

    void Init(const FilterPaneDescriptor& descriptor, PresetBrowserController* browser)
    {
        mDescriptor = descriptor;
        mBrowser = browser;
        mTitle = descriptor.mTitle;
        mInUse = true;
    }
    void SetExpanded(bool expanded) { mExpanded = expanded; }
    bool IsExpanded() const { return mExpanded; }
    const FilterPaneDescriptor& GetDescriptor() const { return mDescriptor; }
    std::vector<std::string> GetSelectedItems() const { return {mSelected.begin(), mSelected.end()}; }

    FilterPaneDescriptor mDescriptor;
    PresetBrowserController* mBrowser = nullptr;
    bool mInUse = false;
    bool mExpanded = false;
    std::int32_t mCurrentIndex = -1;
    std::vector<std::string> mValues;
    std::set<std::string> mSelected;
    std::set<std::string> mMatching;
    std::string mTitle;
    void* mView = nullptr; // the pane's view, once the browser views exist
};

class PacksController : public SmartFilledController
{
};
class FilterCharacteristicsController : public SmartFilledController
{
};
class FilterTagsController : public SmartFilledController
{
};

} // namespace Velquin::JuceVelquinLib
