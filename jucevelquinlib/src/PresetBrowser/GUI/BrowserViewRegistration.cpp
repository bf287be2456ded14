/*
 * Fills the widget registry with the creators that turn layout tags of the preset browser, its
 * playlists and the project views into components. An AddComponent call pairs a tag with a
 * callable that takes the XML node, the component's name and the builder, and the builder supplies
 * the build context and the preset manager. A creator returns a raw pointer that its caller takes
 * over, or null to leave the tag to the factory. Registering only hands over the callables; the
 * manager and the catalogue are looked at when a creator runs. Without a catalogue the browser
 * becomes an empty component, while the live playlist panel throws.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserViewRegistration.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/Preset/GUI/PresetLoaderComponent.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/FilterItem.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetBrowserContainer.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledVariants.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SearchResultDialog.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBarPresetBrowser.h"
// The result list with its header, and the drop zones.
#include "jucevelquinlib/src/PresetBrowser/GUI/DropPresetComponent.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"
// The save popup, the simple toolbar and the multi-slot loader.
#include "jucevelquinlib/src/Preset/GUI/PresetMultiLoaderComponent.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetSavePopup.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SimpleBrowserToolbarPreset.h"
// The info panel.
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetInfoViewer.h"
// The playlists' list.
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"
// The stage view of the playlists and the drag helper around the playlists' pane.
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistLivePanel.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistWorkflowEnhancer.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
// The project panel, list, save popup and drop target.
#include "jucevelquinlib/src/Project/GUI/ProjectComponent.h"
#include "jucevelquinlib/src/Project/GUI/ProjectList.h"
#include "jucevelquinlib/src/Project/GUI/ProjectSavePopup.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

// The tags go in one by one and nothing is undone on failure: when an AddComponent call throws,
// the tags before it stay in and the ones after it are missing. The creators written as lambdas
// here capture nothing, so they can outlive this call. The tag strings mix hyphens, underscores
// and joined words; layouts refer to them by that exact spelling, so renaming one here means
// changing the layouts too.
void RegisterBrowserViews(WidgetRegistry& registry)
{
    registry.AddComponent("smartsearchbar", WidgetRegistry::FromElement<SmartSearchBar>());
    // This Create wants the preset manager and the root component besides the node, the name and
    // the context, so the tag gets a lambda that fetches them from the builder.
    registry.AddComponent("smartsearchbarpresetbrowser",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              // Without a node there is no element to read, so the creator gives
                              // up before Create is called. The other lambdas below keep the same
                              // guard.
                              if (node == nullptr)
                                  return nullptr;
                              return SmartSearchBarPresetBrowser::Create(node, name, builder.GetContext(),
                                                                         builder.GetPresetManager(),
                                                                         builder.GetRootComponent());
                          });
    registry.AddComponent("search-result-dialog",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return SearchResultDialog::Create(node, name, builder.GetContext(),
                                                                builder.GetPresetManager());
                          });

    // The browser container and the preset loader. A secondary view keeps the factory's placeholder for
    // the browser. Without a catalogue (it could not be opened) the browser stays an empty component, so
    // that the rest of the editor still opens: its children, which all need the catalogue, are not built.
    registry.AddComponent("presetbrowser",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              // Only slot 0 gets a real browser; with mSlotIndex 1, for example,
                              // the result is null. The test stands before the catalogue check, so
                              // a secondary view neither logs the error nor loses its child nodes.
                              if (node == nullptr || builder.GetContext().mSlotIndex != 0)
                                  return nullptr;
                              IPresetManager* manager = builder.GetPresetManager();
                              // A catalogue not opened yet opens when the browser first shows.
                              if (!CanReachBrowserController(manager))
                              {
                                  // The component's name goes into the message, since the view
                                  // itself gives no sign of why it is empty.
                                  VLOG(LogChannel::kBrowser, CLog::kError,
                                       "No preset catalogue: the preset browser ", name, " stays empty");
                                  // Emptying the node is what keeps the children from being built,
                                  // so it has to happen before the component is returned. It
                                  // changes the parsed document itself: whoever reads this element
                                  // later finds its attributes but no children.
                                  node->remove_all_nodes();
                                  // A component and not null, because null would bring in the
                                  // factory's placeholder that secondary views get.
                                  return new SmartComponent(name);
                              }
                              // This line is also reached while the catalogue can be opened but is
                              // not open yet, so the container has to cope with a controller that
                              // does not exist when it is constructed.
                              return new PresetBrowserContainer(name, manager);
                          });
    // There is no slot test here, unlike for the browser: secondary views get a real loader as
    // well. The manager is passed on without a catalogue check.
    registry.AddComponent("presetloader",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return PresetLoaderComponent::Create(node, name, builder.GetPresetManager());
                          });

    // The filter panes, their buttons and the browser's combobox.
    registry.AddComponent("smartfilledcomponent", WidgetRegistry::FromElement<BrowserViews::SmartFilledComponent>());
    registry.AddComponent("editablesmartfilledcomponent",
                          WidgetRegistry::FromElement<BrowserViews::EditableSmartFilledComponent>());
    registry.AddComponent("smartfilledicon", WidgetRegistry::FromElement<BrowserViews::SmartFilledIcon>());
    registry.AddComponent("smartfilledbank", WidgetRegistry::FromElement<BrowserViews::SmartFilledBank>());
    // FilterItem::Create needs no more than the node, the name and the build context, so the
    // generic FromElement creator does. A view that also needs the preset manager cannot be
    // registered this way and takes a lambda instead.
    registry.AddComponent("filteritem", WidgetRegistry::FromElement<BrowserViews::FilterItem>());
    registry.AddComponent("browsercombobox",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return BrowserViews::BrowserCombobox::Create(node, name, builder.GetContext(),
                                                                           builder.GetPresetManager());
                          });

    // The result list with its header, and the drop zones.
    registry.AddComponent("presetbrowserresultlist",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return PresetResultList::Create(node, name, builder.GetContext(),
                                                              builder.GetPresetManager());
                          });
    // The preset bar; a slot's bar only shows and loads its slot.
    registry.AddComponent("browser_toolbar_preset",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              // The whole builder is handed over here, not the context and the
                              // manager separately, so this Create can ask it for whatever else
                              // the bar needs.
                              return BrowserViews::BrowserToolbarPreset::Create(node, name, builder);
                          });

    // The header is a tag of its own and is created independently of the list, so a layout has to
    // name both.
    registry.AddComponent("presetbrowserresultlistheader", WidgetRegistry::FromElement<PresetResultListHeader>());
    registry.AddComponent("droppresetcomponent", WidgetRegistry::FromElement<DropPresetComponent>());

    // The save popup, the simple toolbar and the multi-slot loader. "Tavik"'s secondary views keep the
    // factory's plain component for the popup.
    registry.AddComponent("preset-save-popup",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              // The popup is withheld only when both conditions hold. Slot 0 gets
                              // it in every product; slot 2 gets null in the named product and a
                              // real popup in any other. The product name is compared exactly,
                              // including case.
                              if (node == nullptr
                                  || (builder.GetContext().mSlotIndex != 0 && builder.GetProductName() == "Tavik"))
                                  return nullptr;
                              return PresetSavePopup::Create(node, name, builder.GetContext(),
                                                             builder.GetPresetManager());
                          });
    registry.AddComponent("simple_browser_toolbar_preset",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return BrowserViews::SimpleBrowserToolbarPreset::Create(node, name, builder);
                          });
    registry.AddComponent("presetmultiloader",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return PresetMultiLoaderComponent::Create(node, name, builder.GetContext(),
                                                                        builder.GetPresetManager());
                          });

    // The info panel; a secondary view keeps the factory's placeholder.
    registry.AddComponent("preset-viewer",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              // The slot rule is the browser's, but the catalogue is not checked.
                              // A viewer nested inside the browser's element needs no check, since
                              // that element's children are removed when there is no catalogue.
                              if (node == nullptr || builder.GetContext().mSlotIndex != 0)
                                  return nullptr;
                              return BrowserViews::PresetInfoViewer::Create(node, name, builder.GetContext(),
                                                                            builder.GetPresetManager());
                          });

    // The playlists' list; the browser attaches it to the playlists.
    registry.AddComponent("playlistcomponent",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              // The unique_ptr owns the list until its attributes are read, so a
                              // throw from ReadAttributes frees it. Only release() hands it to the
                              // caller. The slot index is narrowed to the 32-bit type given to the
                              // constructor.
                              auto list = std::make_unique<BrowserViews::PlaylistComponent>(
                                  name, builder.GetPresetManager(),
                                  static_cast<std::int32_t>(builder.GetContext().mSlotIndex));
                              list->ReadAttributes(node, builder.GetContext());
                              return list.release();
                          });

    // The stage view of the playlists and the drag helper around the playlists' pane.
    registry.AddComponent("liveplaylistpanel",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              IPresetManager* manager = builder.GetPresetManager();
                              // Here a missing catalogue is an error and not an empty view. Inside
                              // the browser's element this is not reached, because the browser
                              // drops its children in that case; a panel placed elsewhere in a
                              // layout does throw.
                              if (!CanReachBrowserController(manager))
                                  throw std::runtime_error("The preset Browser Controller hasn't been created yet");
                              // A catalogue not opened yet: the stage page joins the playlists when it shows.
                              auto playlists = [manager]() -> PlaylistController* {
                                  // The controller is looked up afresh on each call, so the same
                                  // closure can give null now and the playlists later. It holds
                                  // the bare manager pointer, which therefore has to outlive the
                                  // panel that keeps the closure.
                                  PresetBrowserController* browser = PeekBrowserController(manager);
                                  // The cast from the interface to PlaylistController is
                                  // unchecked, so it relies on the browser's controller really
                                  // being of that type.
                                  return browser != nullptr ? &static_cast<PlaylistController&>(
                                                                  browser->GetPlaylistController())
                                                            : nullptr;
                              };
                              // The playlists are asked for once right away. If they exist, the
                              // panel is complete and needs no source; if not, the closure itself
                              // is handed over so that the panel can ask again.
                              auto panel = std::make_unique<BrowserViews::PlaylistLivePanel>(name, playlists());
                              if (panel->GetController() == nullptr)
                                  panel->SetControllerSource(playlists);
                              panel->ReadAttributes(node, builder.GetContext());
                              return panel.release();
                          });
    registry.AddComponent("playlist-workflow-enhancer",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return BrowserViews::PlaylistWorkflowEnhancer::Create(node, name, builder.GetContext());
                          });

    // The project panel, list, save popup and drop target; idle without a project manager.
    registry.AddComponent("project-panel",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              // The panel is built from its name and the manager alone; this
                              // creator reads no attributes from the node.
                              return new ProjectComponent(name, builder.GetPresetManager());
                          });
    registry.AddComponent("project-list",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              // Held by a unique_ptr for the same reason as the playlists' list:
                              // ReadListAttributes may throw before the caller owns the object.
                              auto list = std::make_unique<ProjectList>(name, builder.GetPresetManager());
                              list->ReadListAttributes(node, builder.GetContext());
                              return list.release();
                          });
    registry.AddComponent("project-save-popup",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              // Unlike the panel and the list, the popup is not given the preset
                              // manager here.
                              return ProjectSavePopup::Create(node, name, builder.GetContext());
                          });
    registry.AddComponent("project-draganddrop",
                          [](XmlNode* node, const std::string& name, UIBuilder&) -> SmartComponent* {
                              // The helper needs nothing but its name, so the builder parameter
                              // stays unnamed; the node serves only for the null test.
                              return node == nullptr ? nullptr : new ProjectDragAndDropHelper(name);
                          });
}

} // namespace Velquin::JuceVelquinLib
