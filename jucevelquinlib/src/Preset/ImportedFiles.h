#pragma once
// Writing the additional files that an import brings (samples and the like) below a root.
// Thread: any.
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <filesystem>
#include <vector>

namespace Velquin::JuceVelquinLib {

// Writes the files below the root (or a record's own root). Every path is checked, links inside the
// root resolved, before any folder or file is created: a hostile record throws std::runtime_error and
// creates nothing at all.
void WriteImportedFiles(const std::vector<FileToImport>& files, const std::filesystem::path& root);
// WriteImportedFiles' check alone: throws std::runtime_error when a record would lead outside its root.
void CheckImportedFiles(const std::vector<FileToImport>& files, const std::filesystem::path& root);

} // namespace Velquin::JuceVelquinLib
