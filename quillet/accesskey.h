#pragma once

#include <quillet/export.h>

#include <QString>

namespace toolkit {

// A caption without its access-key marker: "Print Set&up..." gives "Print Setup...";
// "&&" stays a single "&".
QUILLET_PRIVATE_EXPORT QString withoutAccessKey(const QString &caption);

} // namespace toolkit
