/*
 * Copies a directory tree entry by entry: it checks both ends, creates the destination folder,
 * then walks the source and recreates each entry at the same relative place.
 */
#include "jucevelquinlib/src/PresetBrowser/CopyDirectory.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

void CopyDirectory(const std::string& source, const std::string& destination)
{
    const fs::path from = fs::u8path(source);
    const fs::path to = fs::u8path(destination);
    std::error_code error;
    // symlink_status looks at the entry itself, so a source that is a link to a folder is refused
    // too.
    if (!fs::is_directory(fs::symlink_status(from, error)))
        throw std::runtime_error("Source directory " + source + " does not exist or is not a directory");
    if (fs::exists(fs::symlink_status(to, error)))
        throw std::runtime_error("Destination directory " + destination + " already exists or is not empty");
    // Makes one level only: the parent of the destination must already exist, or this throws.
    if (!fs::create_directory(to, error) || error)
        throw std::runtime_error("Cannot create destination directory " + destination);
    // The iterator visits a folder before what it holds, and does not descend into linked folders.
    for (fs::recursive_directory_iterator it(from), end; it != end; ++it)
    {
        // For source /a/b and entry /a/b/c/d.txt the relative part is c/d.txt, so the target is
        // c/d.txt under the destination.
        const fs::path target = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status();
        if (fs::is_directory(status))
        {
            if (!fs::exists(fs::symlink_status(target, error)))
                fs::create_directory(target);
        }
        else if (fs::is_symlink(status))
            fs::copy_symlink(it->path(), target);
        else
            fs::copy_file(it->path(), target, fs::copy_options::none);
    }
}

} // namespace Velquin::JuceVelquinLib
