#pragma once
// Saving a file through a temporary beside it and a rename, so that no reader ever sees it half-written,
// and what the name stands for stays what it is: a symbolic link stays a link and its final target is
// replaced; a device or FIFO already there is written in place, never replaced (a rename over /dev/null
// would turn the machine's into a plain file), and a FIFO without a reader is refused rather than waited
// for; anything else that is no regular file (a folder, a socket) is refused.
// Thread: any.
#include <string>

namespace Velquin {

// What a save to `path` writes: `target` is the path with every link followed (a new file's path when
// nothing is there), `inPlace` tells a device or FIFO. False, with `error`, when it can't be written at all.
bool ResolveSaveTarget(const std::string& path, std::string& target, bool& inPlace, std::string& error);

// A fresh temporary beside `target` ("<target>.tmp<pid>_<n>"), created (mode 0600) and closed; "" with
// `error` when it can't be.
std::string MakeTemporaryBeside(const std::string& target, std::string& error);

// Puts the finished `temporary` (beside the target, as MakeTemporaryBeside makes it) where `path` says:
// renamed over the link-resolved target, keeping a replaced file's permissions (a new file gets those the
// umask leaves), or copied into a device or FIFO. The temporary is gone afterwards, whatever the outcome.
bool ReplaceWithTemporary(const std::string& temporary, const std::string& path, std::string& error);

// The whole save: `bytes` written to a temporary, synced, then put in place as above. On failure the file
// that was there is left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

} // namespace Velquin
