#pragma once

/// @file
/// The export macro of Quillet::Testing, which is built with hidden visibility: only what is
/// marked QUILLET_TESTING_EXPORT is reached from outside it.

#include <QtCore/qcompilerdetection.h>

/// @def QUILLET_TESTING_EXPORT
/// Marks what Quillet::Testing exports.
#if defined(QUILLET_BUILDING_TESTING)
#define QUILLET_TESTING_EXPORT Q_DECL_EXPORT
#else
#define QUILLET_TESTING_EXPORT Q_DECL_IMPORT
#endif
