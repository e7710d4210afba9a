#pragma once

/// @file
/// Captions with Windows access-key markers.

#include <quillet/export.h>

#include <QString>

namespace quillet {

/// A caption without its access-key marker: "Print Set&up..." gives "Print Setup...";
/// "&&" stays a single "&".
QUILLET_EXPORT QString withoutAccessKey(const QString &caption);

} // namespace quillet
