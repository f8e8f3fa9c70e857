#pragma once
// The check, at each start, that the stored version in use still holds every
// file its manifest lists. A file deleted or cut short since it was installed
// would otherwise stay missing for good, because the server's version is not
// newer. The check only looks at each file's size (one stat each, no
// reading), so it costs nothing noticeable at start-up. Internal to the
// network module.

#include <optional>
#include <string>

#include "engine/platform/network/AssetManifest.h"
#include "engine/platform/network/PackageUpdateJob.h"

namespace engine {

/// The version in use, to be assembled again with the files it lacks.
struct VersionRepair {
    /// The stored manifest, pointed at the package URL override when there is one.
    AssetManifest manifest;
    /// Its text as stored, which the repaired version keeps.
    std::string manifestText;
};

/// What repairing the stored version in use (in `currentFolder`) takes; none
/// when that version is whole, or when the package in use is the bundled one.
/// A file is whole when it is a regular file of the listed size; files listed
/// unchanged in the bundled manifest are read from the application and are
/// not looked for. Logs one line naming the missing files.
std::optional<VersionRepair> findVersionRepair(const PackageUpdateInput& input, const std::string& currentFolder);

} // namespace engine
