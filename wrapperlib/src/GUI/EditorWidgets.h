#pragma once
// The editor's widget libraries, registered with the declarative UI's widget registry once per process, in
// a fixed order: basic widgets and dialogs, behaviours and local presets, then the preset browser's views.
// The controller's start-up calls it, and so does every builder of ours (views built without a
// controller); calls after the first do nothing.
// Thread: any (once-only guard); before the first view is built.
namespace Velquin::WrapperLib {

void RegisterEditorWidgets();

} // namespace Velquin::WrapperLib
